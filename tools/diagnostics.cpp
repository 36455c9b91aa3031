// The tool's stderr messages (see diagnostics.h). Reader threads of an
// inventory write them too, hence the lock.
#include "diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace rfidlink::tool {
namespace {

std::mutex g_lock;
LastDiagnostic g_last;

} // namespace

void Diagnostic(const char *format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const std::lock_guard lock(g_lock);
    std::fprintf(stderr, "rfidlink: %s\n", text);
    std::string message = text;
    // A usage error's hint is not part of what went wrong.
    if (const std::size_t hint = message.find("\nTry '"); hint != std::string::npos)
        message.erase(hint);
    g_last.message = std::move(message);
}

void NoteStatus(RFID_STATUS status)
{
    const std::lock_guard lock(g_lock);
    g_last.status = status;
}

LastDiagnostic LastDiagnosticSaid()
{
    const std::lock_guard lock(g_lock);
    return g_last;
}

} // namespace rfidlink::tool
