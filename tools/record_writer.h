// Writes inventory records as readable text, JSON lines or CSV (with a
// header line), to stdout or appended to a file. A failed write (a full
// disk, a pipe whose reader went away) is remembered with its reason, so
// the run ends with a failure instead of going on writing into nothing.
#pragma once

#include "tag_line.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rfidlink::tool {

enum class OutputFormat { Text, Jsonl, Csv };

std::optional<OutputFormat> ParseOutputFormat(std::string_view name);

class RecordWriter {
public:
    // `path` empty: stdout. A file is opened for appending; the CSV header
    // goes only into a file that is empty, so appended runs stay one table.
    static std::unique_ptr<RecordWriter> Open(OutputFormat format, const std::string &path,
                                              std::string &error);
    // `file` is closed at the end when `owned`; `name` says it in messages.
    RecordWriter(OutputFormat format, std::FILE *file, bool owned, std::string name);
    ~RecordWriter();
    RecordWriter(const RecordWriter &) = delete;
    RecordWriter &operator=(const RecordWriter &) = delete;

    // False once any write failed; Error() then says why.
    bool Write(const TagLine &line);
    // Hands what was written to the system, so readers of a pipe see it now.
    bool Flush();
    // Flushes and closes a file (stdout is flushed only).
    bool Close();

    bool Failed() const { return !m_error.empty(); }
    const std::string &Error() const { return m_error; }

private:
    bool Put(const std::string &text);
    bool Check(bool ok);

    OutputFormat m_format;
    std::FILE *m_file;
    bool m_owned;
    std::string m_name;
    std::string m_error;
};

} // namespace rfidlink::tool
