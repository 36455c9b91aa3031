// The handler of a reader family this build cannot manage yet: the login
// itself answers RFID_API_FEATURE_NOT_SUPPORTED, recorded in the session's
// last-error record, so the caller learns why no session was opened.
#pragma once

#include "rm/command_handler.h"
#include "rm/handler_settings.h"

#include <string>

namespace rfidlink::rm {

class CUnsupportedFamilyHandler final : public CCommandHandlerBase {
public:
    CUnsupportedFamilyHandler(const std::wstring &host, const RmHandlerSettings &settings)
        : m_errors(settings.trace)
    {
        m_errors.InitTrace((host + L"_RM").c_str(), settings.initialTraceLevel);
    }
    std::recursive_mutex &Lock() override { return m_lock; }
    log::CErrorManager &Errors() override { return m_errors; }
    RFID_STATUS SetTraceLevel(uint32_t mask) override
    {
        m_errors.SetTraceLevel(mask);
        return RFID_API_SUCCESS;
    }

private:
    std::recursive_mutex m_lock;
    log::CErrorManager m_errors;
};

} // namespace rfidlink::rm
