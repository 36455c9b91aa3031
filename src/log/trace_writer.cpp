// The trace file writer: levels, line format, file naming and rotation.
#include "log/trace_writer.h"

#include "log/printable_text.h"
#include "log/text_format.h"
#include "platform/clock.h"
#include "platform/text.h"

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rfidlink::log {
namespace {

constexpr const char *kDefaultBaseName = "Logger";

// UTF-8 of a base name with every '/' (and anything that is no character) as '_'.
std::string FileSafeName(std::wstring_view name)
{
    std::string out;
    for (const wchar_t c : name) {
        char encoded[8];
        if (c == L'/' || platform::WideToUtf8(std::wstring_view(&c, 1), encoded, sizeof encoded) !=
                             platform::TextResult::Ok)
            out += '_';
        else
            out += encoded;
    }
    return out;
}

void Count(uint64_t &total, int written)
{
    if (written > 0)
        total += static_cast<uint64_t>(written);
}

// The message a format makes. A format that cannot be applied (a "%ls"
// argument that is no text) is its own message.
RFIDLINK_PRINTF(1, 0) std::string FormatMessage(const char *format, va_list args)
{
    Utf8FormatScope scope;
    char small[512];
    va_list sizing;
    va_copy(sizing, args);
    const int length = std::vsnprintf(small, sizeof small, format, sizing);
    va_end(sizing);
    if (length < 0)
        return format;
    if (static_cast<std::size_t>(length) < sizeof small)
        return std::string(small, static_cast<std::size_t>(length));
    std::string message(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(message.data(), message.size() + 1, format, args);
    return message;
}

// Trace files hold tag IDs and reader data, and the folder may be shared:
// a new file is readable by its owner only, and a name that someone planted
// as a symbolic link (or as a FIFO or device) is refused rather than
// followed, so that no file elsewhere is emptied or appended to. The checks
// come before the file is emptied. A refusal is an ordinary failure to open.
// `empty` starts the file from empty.
std::FILE *OpenTraceFile(const std::string &path, bool empty)
{
    // Non-blocking, so that a FIFO without a reader cannot hold the open.
    const int append = empty ? 0 : O_APPEND;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | append,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, append) != 0 ||
        (empty && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE *file = ::fdopen(fd, empty ? "w" : "a");
    if (file == nullptr)
        ::close(fd);
    return file;
}

} // namespace

const char *TraceLevelTag(uint32_t level)
{
    switch (level) {
    case kTraceFatal:
        return "FTL";
    case kTraceError:
        return "ERR";
    case kTraceWarning:
        return "WRN";
    case kTraceInfo:
        return "INF";
    case kTraceVerbose:
        return "VER";
    default:
        return "";
    }
}

TraceWriter::TraceWriter(TraceOptions options) : m_options(std::move(options)) {}

TraceWriter::~TraceWriter() = default;

void TraceWriter::SetBaseName(const wchar_t *baseName)
{
    std::lock_guard lock(m_traceLock);
    m_baseName = baseName != nullptr ? FileSafeName({baseName, platform::BoundedLength(baseName, MAX_PATH)})
                                     : kDefaultBaseName;
    if (!m_options.folder.empty()) {
        m_folder = m_options.folder;
    } else {
        const char *folder = std::getenv("RFIDLINK_TRACE_DIR");
        m_folder = folder != nullptr ? folder : "";
    }
    m_initialized = true;
    m_haveLastLine = false;
    m_lastLineTick = 0;
}

void TraceWriter::SetTraceLevel(uint32_t mask)
{
    std::lock_guard lock(m_traceLock);
    m_traceLevel.store(mask, std::memory_order_relaxed);
    if (mask == 0)
        m_file.reset();
    else if (!m_file && m_initialized)
        OpenLocked();
}

void TraceWriter::Close()
{
    std::lock_guard lock(m_traceLock);
    m_file.reset();
}

std::string TraceWriter::CurrentPath() const
{
    std::lock_guard lock(m_traceLock);
    return PathLocked();
}

bool TraceWriter::IsOpen() const
{
    std::lock_guard lock(m_traceLock);
    return m_file != nullptr;
}

std::string TraceWriter::PathLocked() const
{
    std::string name = m_baseName + "_" + std::to_string(m_fileIndex) + ".txt";
    if (m_folder.empty())
        return name;
    return m_folder + (m_folder.back() == '/' ? "" : "/") + name;
}

void TraceWriter::AdvanceLocked()
{
    m_fileIndex = (m_fileIndex + 1) % kTraceFileCount;
    m_freshFile = true;
    m_file.reset();
}

// Opens the current number, or the next ones while the one opened is full; a
// number reached by moving on is always started empty, so this ends.
void TraceWriter::OpenLocked()
{
    for (;;) {
        const bool fresh = m_freshFile;
        m_freshFile = false;
        m_bytesWritten = 0;
        std::FILE *file = OpenTraceFile(PathLocked(), fresh);
        if (file == nullptr)
            return;
        m_file.reset(file);
        struct stat info {};
        if (::fstat(::fileno(file), &info) == 0)
            m_bytesWritten = static_cast<uint64_t>(info.st_size);
        if (fresh || m_bytesWritten < m_options.fileLimit)
            return;
        AdvanceLocked();
    }
}

void TraceWriter::WriteLine(uint32_t level, CallSite site, std::string_view message)
{
    // Whatever the message holds (a reader's own text included), the line
    // stays one line and carries no control characters.
    const std::string printable = Printable(message);
    std::lock_guard lock(m_traceLock);
    if (!m_initialized || (m_traceLevel.load(std::memory_order_relaxed) & level) == 0 || !m_file)
        return;
    if (m_bytesWritten > m_options.fileLimit) {
        AdvanceLocked();
        OpenLocked();
        if (!m_file)
            return;
    }
    const SYSTEMTIME now = platform::LocalTime();
    char stamp[96];
    if (!m_haveLastLine)
        std::snprintf(stamp, sizeof stamp, "%2.2u-%2.2u-%4.4u, %2.2u:%2.2u:%2.2u.%5.5u (Begin   )",
                      now.wMonth, now.wDay, now.wYear, now.wHour, now.wMinute, now.wSecond,
                      now.wMilliseconds);
    else
        std::snprintf(stamp, sizeof stamp, "%2.2u-%2.2u-%4.4u, %2.2u:%2.2u:%2.2u.%5.5u (%6.6ums)", now.wMonth,
                      now.wDay, now.wYear, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds,
                      platform::TickCount() - m_lastLineTick);
    std::FILE *file = m_file.get();
    Count(m_bytesWritten, std::fprintf(file, "%s\t%3s\t%-35s\t[%d]\t", stamp, TraceLevelTag(level),
                                       site.function != nullptr ? site.function : "", site.line));
    m_bytesWritten += std::fwrite(printable.data(), 1, printable.size(), file);
    Count(m_bytesWritten, std::fputc('\n', file) == EOF ? 0 : 1);
    m_lastLineTick = platform::TickCount();
    m_haveLastLine = true;
    std::fflush(file);
}

void TraceWriter::VWrite(uint32_t level, CallSite site, const char *format, va_list args)
{
    if (!IsTracing(level) || format == nullptr)
        return;
    WriteLine(level, site, FormatMessage(format, args));
}

void TraceWriter::WriteText(uint32_t level, CallSite site, std::string_view message)
{
    if (!IsTracing(level))
        return;
    WriteLine(level, site, message);
}

void TraceWriter::Write(uint32_t level, CallSite site, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    VWrite(level, site, format, args);
    va_end(args);
}

#define RFIDLINK_LEVEL_WRITER(operation, level)                                                              \
    void TraceWriter::operation(CallSite site, const char *format, ...)                                      \
    {                                                                                                        \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        VWrite(level, site, format, args);                                                                   \
        va_end(args);                                                                                        \
    }
RFIDLINK_LEVEL_WRITER(TraceInfo, kTraceInfo)
RFIDLINK_LEVEL_WRITER(TraceWarning, kTraceWarning)
RFIDLINK_LEVEL_WRITER(TraceVerbose, kTraceVerbose)
#undef RFIDLINK_LEVEL_WRITER

} // namespace rfidlink::log
