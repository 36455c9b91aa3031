// EventLog: formatting of details once, then handing them to CErrorManager.
#include "events/event_log.h"

#include <cstdarg>
#include <cstdio>

namespace rfidlink::events {
namespace {

// Details and trace messages are one line of at most MAX_PATH characters;
// the buffer leaves room for multibyte characters of longer texts.
struct Formatted {
    char text[MAX_PATH * 4];
};

Formatted FormatV(const char *format, va_list args)
{
    Formatted out{};
    std::vsnprintf(out.text, sizeof out.text, format, args);
    return out;
}

} // namespace

RFID_STATUS EventLog::Error(RFID_STATUS status, log::CallSite site, const char *format, ...) const
{
    if (m_errors == nullptr)
        return status;
    va_list args;
    va_start(args, format);
    const Formatted detail = FormatV(format, args);
    va_end(args);
    m_errors->SetError(status, site, "%s", detail.text);
    return status;
}

RFID_STATUS EventLog::ErrorWithoutDetail(RFID_STATUS status, log::CallSite site) const
{
    if (m_errors != nullptr)
        m_errors->SetError(status, site);
    return status;
}

RFID_STATUS EventLog::Quiet(RFID_STATUS status, log::CallSite site, const char *format, ...) const
{
    if (m_errors == nullptr)
        return status;
    va_list args;
    va_start(args, format);
    const Formatted detail = FormatV(format, args);
    va_end(args);
    m_errors->SetFatal(status, site, log::FatalTrace::Silent, "%s", detail.text);
    return status;
}

void EventLog::Trace(uint32_t level, log::CallSite site, const char *format, ...) const
{
    if (m_errors == nullptr)
        return;
    va_list args;
    va_start(args, format);
    m_errors->VWrite(level, site, format, args);
    va_end(args);
}

} // namespace rfidlink::events
