// SessionOps: the base of the session's operation classes (the concern
// classes over the core and the receive side's handlers). It gives each the
// core and what the core is built on, under the names the operations' code
// and the trace macros (session_trace.h) use.
#pragma once

#include "events/event_manager.h"
#include "events/rfid_global_data.h"
#include "llrp/reader_data.h"
#include "llrp/session_core.h"
#include "log/error_manager.h"

namespace rfidlink::llrp {

class SessionOps {
protected:
    explicit SessionOps(SessionCore &core)
        : m_core(core), m_pLogger(&core.logger()), m_globalData(core.globalData()), m_events(core.events()),
          m_pGlobalData(&core.data())
    {
    }

    SessionCore &m_core;
    log::CErrorManager *m_pLogger;
    events::CRfidGlobalData &m_globalData;
    events::CEventManager &m_events;
    LlrpReaderData *m_pGlobalData; // the session's part of the per-reader data
};

} // namespace rfidlink::llrp
