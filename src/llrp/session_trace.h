// Trace and error helpers of the LLRP session: every operation writes
// "ENTER" and "LEAVE" at the verbose level under its class-qualified name,
// and errors go to the reader's last-error record with an ERR line.
#pragma once

#include "log/error_manager.h"

namespace rfidlink::llrp::detail {

// Writes "ENTER" now and "LEAVE" when the scope ends.
class EnterLeave {
public:
    EnterLeave(log::CErrorManager &logger, log::CallSite site) : m_logger(logger), m_site(site)
    {
        if (m_logger.IsTracing(log::kTraceVerbose))
            m_logger.Write(log::kTraceVerbose, m_site, "ENTER");
    }
    ~EnterLeave()
    {
        if (m_logger.IsTracing(log::kTraceVerbose))
            m_logger.Write(log::kTraceVerbose, m_site, "LEAVE");
    }
    EnterLeave(const EnterLeave &) = delete;
    EnterLeave &operator=(const EnterLeave &) = delete;

private:
    log::CErrorManager &m_logger;
    log::CallSite m_site;
};

} // namespace rfidlink::llrp::detail

// Inside the session's classes (any with an m_pLogger): `name` is the
// operation's name as a string literal. Every line names the session as
// CLlrpFW, whichever part of it writes the line, so that traces keep one
// name per operation.
#define LLRP_ENTER_LEAVE(name)                                                                               \
    ::rfidlink::llrp::detail::EnterLeave enterLeave_(*m_pLogger, RFIDLINK_SITE("CLlrpFW::" name))
#define LLRP_ERROR(status, name, ...)                                                                        \
    (m_pLogger->SetError((status), RFIDLINK_SITE("CLlrpFW::" name), __VA_ARGS__), (status))
#define LLRP_ERROR_NO_TEXT(status, name)                                                                     \
    (m_pLogger->SetError((status), RFIDLINK_SITE("CLlrpFW::" name)), (status))
#define LLRP_WARNING(name, ...) RFIDLINK_TRACE_WARNING(*m_pLogger, "CLlrpFW::" name, __VA_ARGS__)
#define LLRP_INFO(name, ...) RFIDLINK_TRACE_INFO(*m_pLogger, "CLlrpFW::" name, __VA_ARGS__)
#define LLRP_VERBOSE(name, ...) RFIDLINK_TRACE_VERBOSE(*m_pLogger, "CLlrpFW::" name, __VA_ARGS__)
