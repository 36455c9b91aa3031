// Inventory records as text, JSON lines or CSV (see record_writer.h).
#include "record_writer.h"

#include "json_output.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace rfidlink::tool {
namespace {

constexpr const char *kCsvHeader = "reader,epc,antenna,rssi,first_seen,last_seen,count,record\n";

// A field as RFC 4180 wants it: quoted when it holds a separator, a quote or a line break.
std::string CsvField(const std::string &text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string Format(OutputFormat format, const TagLine &line)
{
    const TagSight &tag = line.tag;
    const std::string first = SeenText(tag.first);
    const std::string last = SeenText(tag.last);
    switch (format) {
    case OutputFormat::Jsonl: {
        nlohmann::ordered_json json;
        json["reader"] = line.reader;
        json["epc"] = tag.epc;
        json["antenna"] = tag.antenna;
        json["rssi"] = tag.rssi;
        json["first_seen"] = first;
        json["last_seen"] = last;
        json["count"] = line.count;
        json["record"] = LineKindName(line.kind);
        return JsonText(json, JsonLayout::Line) + "\n";
    }
    case OutputFormat::Csv:
        return CsvField(line.reader) + "," + tag.epc + "," + std::to_string(tag.antenna) + "," +
               std::to_string(tag.rssi) + "," + first + "," + last + "," + std::to_string(line.count) + "," +
               LineKindName(line.kind) + "\n";
    case OutputFormat::Text:
        break;
    }
    char text[512];
    std::snprintf(text, sizeof text, "%-8s %s  %s  antenna %u  rssi %d  count %llu  first %s  last %s\n",
                  LineKindName(line.kind), line.reader.c_str(), tag.epc.c_str(), unsigned{tag.antenna},
                  tag.rssi, static_cast<unsigned long long>(line.count), first.c_str(), last.c_str());
    return text;
}

} // namespace

std::optional<OutputFormat> ParseOutputFormat(std::string_view name)
{
    if (name == "text")
        return OutputFormat::Text;
    if (name == "jsonl")
        return OutputFormat::Jsonl;
    if (name == "csv")
        return OutputFormat::Csv;
    return std::nullopt;
}

std::unique_ptr<RecordWriter> RecordWriter::Open(OutputFormat format, const std::string &path,
                                                 std::string &error)
{
    std::FILE *file = stdout;
    bool empty = true;
    if (!path.empty()) {
        file = std::fopen(path.c_str(), "a");
        if (file == nullptr) {
            error = "cannot open " + path + ": " + std::strerror(errno);
            return nullptr;
        }
        struct stat info {};
        empty = fstat(fileno(file), &info) != 0 || info.st_size == 0;
    }
    auto writer =
        std::make_unique<RecordWriter>(format, file, !path.empty(), path.empty() ? "standard output" : path);
    if (format == OutputFormat::Csv && empty)
        writer->Put(kCsvHeader);
    return writer;
}

RecordWriter::RecordWriter(OutputFormat format, std::FILE *file, bool owned, std::string name)
    : m_format(format), m_file(file), m_owned(owned), m_name(std::move(name))
{
}

RecordWriter::~RecordWriter()
{
    if (m_owned && m_file != nullptr)
        std::fclose(m_file);
}

bool RecordWriter::Check(bool ok)
{
    if (!ok && m_error.empty())
        m_error = "cannot write to " + m_name + ": " + std::strerror(errno != 0 ? errno : EIO);
    return ok;
}

bool RecordWriter::Put(const std::string &text)
{
    if (Failed())
        return false;
    errno = 0;
    return Check(std::fwrite(text.data(), 1, text.size(), m_file) == text.size());
}

bool RecordWriter::Write(const TagLine &line)
{
    return Put(Format(m_format, line));
}

bool RecordWriter::Flush()
{
    if (Failed())
        return false;
    errno = 0;
    return Check(std::fflush(m_file) == 0 && std::ferror(m_file) == 0);
}

bool RecordWriter::Close()
{
    const bool flushed = Flush();
    if (!m_owned || m_file == nullptr)
        return flushed;
    errno = 0;
    const bool closed = Check(std::fclose(m_file) == 0);
    m_file = nullptr;
    return flushed && closed;
}

} // namespace rfidlink::tool
