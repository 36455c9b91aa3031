// The trace file of one reader or reader-management session.
//
// Lines are written only for the levels whose bit is set in the mask the
// application chose (0, nothing, for a new object); the mask is checked
// before anything is formatted, and the RFIDLINK_TRACE_* macros check it
// before their arguments are even evaluated. Each line reads
//
//   MM-DD-YYYY, hh:mm:ss.mmmmm (nnnnnnms)<TAB>LVL<TAB>Function (padded to 35)<TAB>[line]<TAB>message
//
// with "(Begin   )" in place of the milliseconds since the previous line on
// the object's first line. The message is written through Printable()
// (log/printable_text.h): control characters and invalid UTF-8 in it come
// out as visible escapes, so no text, whoever sent it, can end a line early
// or start one. Files are "<base>_<n>.txt" (UTF-8), n from 0 to 19, in the
// folder RFIDLINK_TRACE_DIR names (else the current directory); when a file
// holds more than the limit, the next number is started empty, and after 19
// comes 0 again. The files hold tag data: a new one is readable and writable
// by its owner only (0600), and a symbolic link, FIFO or device found under
// a file's name is never followed or written: that file fails to open.
//
// All operations may be called from any thread; one lock serialises the
// lines of one object. Failures to open or write a file are not reported:
// tracing just stays silent (IsOpen() is false after a failed open) until
// the level is set again.
#pragma once

#include "log/call_site.h"

#include <rfidlink/error_info.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace rfidlink::log {

inline constexpr uint32_t kTraceFatal = RFID_TRACE_LEVEL_FATAL;
inline constexpr uint32_t kTraceError = RFID_TRACE_LEVEL_ERROR;
inline constexpr uint32_t kTraceWarning = RFID_TRACE_LEVEL_WARNING;
inline constexpr uint32_t kTraceInfo = RFID_TRACE_LEVEL_INFO;
inline constexpr uint32_t kTraceVerbose = RFID_TRACE_LEVEL_VERBOSE;

inline constexpr uint64_t kTraceFileLimit = 10'240'000; // characters (UTF-8 bytes) in one file
inline constexpr uint32_t kTraceFileCount = 20;

// "FTL", "ERR", "WRN", "INF", "VER", or "" for anything but a single level bit.
const char *TraceLevelTag(uint32_t level);

struct TraceOptions {
    uint64_t fileLimit = kTraceFileLimit;
    std::string folder; // empty: $RFIDLINK_TRACE_DIR when set, else the current directory
};

class TraceWriter {
public:
    explicit TraceWriter(TraceOptions options = {});
    ~TraceWriter();
    TraceWriter(const TraceWriter &) = delete;
    TraceWriter &operator=(const TraceWriter &) = delete;

    // Names the files after `baseName` (NULL: "Logger"); a '/' in it becomes
    // '_', so the files always stay in the trace folder. The next line is
    // the first of the object again. Opens nothing.
    void SetBaseName(const wchar_t *baseName);
    // Stores the mask; a non-zero mask opens the file when none is open (and
    // a base name was set), 0 closes it.
    void SetTraceLevel(uint32_t mask);
    void InitTrace(const wchar_t *baseName, uint32_t mask)
    {
        SetBaseName(baseName);
        SetTraceLevel(mask);
    }
    uint32_t GetTraceLevel() const { return m_traceLevel.load(std::memory_order_relaxed); }
    void Close();

    bool IsTracing(uint32_t level) const { return (GetTraceLevel() & level) != 0; }

    void Write(uint32_t level, CallSite site, const char *format, ...) RFIDLINK_PRINTF(4, 5);
    void VWrite(uint32_t level, CallSite site, const char *format, va_list args) RFIDLINK_PRINTF(4, 0);
    void TraceInfo(CallSite site, const char *format, ...) RFIDLINK_PRINTF(3, 4);
    void TraceWarning(CallSite site, const char *format, ...) RFIDLINK_PRINTF(3, 4);
    void TraceVerbose(CallSite site, const char *format, ...) RFIDLINK_PRINTF(3, 4);

    // The file the writer traces into (or will open next), and whether it is open.
    std::string CurrentPath() const;
    bool IsOpen() const;

protected:
    // A line whose message is `message` as it is, not a format.
    void WriteText(uint32_t level, CallSite site, std::string_view message);

private:
    struct FileCloser {
        void operator()(std::FILE *file) const { std::fclose(file); }
    };

    void WriteLine(uint32_t level, CallSite site, std::string_view message);
    void OpenLocked();
    void AdvanceLocked();
    std::string PathLocked() const;

    const TraceOptions m_options;
    std::atomic<uint32_t> m_traceLevel{0};

    mutable std::recursive_mutex m_traceLock; // guards everything below
    std::unique_ptr<std::FILE, FileCloser> m_file;
    uint64_t m_bytesWritten = 0;
    uint32_t m_fileIndex = 0;
    bool m_initialized = false;
    bool m_freshFile = false;
    bool m_haveLastLine = false; // "(Begin   )" until the first line
    uint32_t m_lastLineTick = 0;
    std::string m_folder;
    std::string m_baseName; // UTF-8, no '/'
};

} // namespace rfidlink::log

// Trace lines that cost one mask test when their level is off: the arguments
// are not evaluated then. `writer` is a TraceWriter (or CErrorManager), `name`
// the class-qualified function name as a string literal.
#define RFIDLINK_TRACE(writer, level, name, ...)                                                             \
    do {                                                                                                     \
        auto &rfidlinkTraceWriter_ = (writer);                                                               \
        if (rfidlinkTraceWriter_.IsTracing(level))                                                           \
            rfidlinkTraceWriter_.Write((level), RFIDLINK_SITE(name), __VA_ARGS__);                           \
    } while (false)
#define RFIDLINK_TRACE_WARNING(writer, name, ...)                                                            \
    RFIDLINK_TRACE(writer, ::rfidlink::log::kTraceWarning, name, __VA_ARGS__)
#define RFIDLINK_TRACE_INFO(writer, name, ...)                                                               \
    RFIDLINK_TRACE(writer, ::rfidlink::log::kTraceInfo, name, __VA_ARGS__)
#define RFIDLINK_TRACE_VERBOSE(writer, name, ...)                                                            \
    RFIDLINK_TRACE(writer, ::rfidlink::log::kTraceVerbose, name, __VA_ARGS__)
