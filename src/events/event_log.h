// How the events subsystem reports: refusals into the reader's last-error
// record and lines into its trace, through the reader's CErrorManager.
//
// Refusals come in two forms: Error records the status and writes an ERR
// line; Quiet records it without any line (for the "nothing there yet"
// answers an application polls for). Both return the status, so a refusal
// reads `return EVENTS_ERROR(...)`. Without an error manager (NULL) nothing
// is recorded or written, and the status is still returned.
#pragma once

#include "log/error_manager.h"

#include <rfidlink/status.h>
#include <rfidlink/types.h>

namespace rfidlink::events {

using ErrorManager = log::CErrorManager;

class EventLog {
public:
    explicit EventLog(ErrorManager *errors) : m_errors(errors) {}

    ErrorManager *Errors() const { return m_errors; }
    bool IsTracing(uint32_t level) const { return m_errors != nullptr && m_errors->IsTracing(level); }

    RFID_STATUS Error(RFID_STATUS status, log::CallSite site, const char *format, ...) const
        RFIDLINK_PRINTF(4, 5);
    // A refusal whose status says it all: recorded and traced without detail.
    RFID_STATUS ErrorWithoutDetail(RFID_STATUS status, log::CallSite site) const;
    RFID_STATUS Quiet(RFID_STATUS status, log::CallSite site, const char *format, ...) const
        RFIDLINK_PRINTF(4, 5);
    void Trace(uint32_t level, log::CallSite site, const char *format, ...) const RFIDLINK_PRINTF(4, 5);

private:
    ErrorManager *m_errors;
};

} // namespace rfidlink::events

// `name` is the class-qualified function name, a string literal.
#define EVENTS_ERROR(sink, status, name, ...) ((sink).Error((status), RFIDLINK_SITE(name), __VA_ARGS__))
#define EVENTS_ERROR_WITHOUT_DETAIL(sink, status, name)                                                      \
    ((sink).ErrorWithoutDetail((status), RFIDLINK_SITE(name)))
#define EVENTS_QUIET(sink, status, name, ...) ((sink).Quiet((status), RFIDLINK_SITE(name), __VA_ARGS__))
// Trace lines cost one mask test when their level is off.
#define EVENTS_TRACE(sink, level, name, ...)                                                                 \
    do {                                                                                                     \
        const auto &eventsLog_ = (sink);                                                                     \
        if (eventsLog_.IsTracing(level))                                                                     \
            eventsLog_.Trace((level), RFIDLINK_SITE(name), __VA_ARGS__);                                     \
    } while (false)
#define EVENTS_INFO(sink, name, ...) EVENTS_TRACE(sink, ::rfidlink::log::kTraceInfo, name, __VA_ARGS__)
#define EVENTS_WARNING(sink, name, ...) EVENTS_TRACE(sink, ::rfidlink::log::kTraceWarning, name, __VA_ARGS__)
