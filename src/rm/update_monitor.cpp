// The software update monitor: its thread, and the calls that start, read
// and stop it.
#include "rm/update_monitor.h"

#include "platform/event_object.h"

#include <system_error>
#include <utility>

namespace rfidlink::rm {

CRMSoftwareUpdate::CRMSoftwareUpdate(log::CErrorManager &errors, PollFunction poll,
                                     std::unique_ptr<UpdatePacer> pacer)
    : m_errors(errors), m_poll(std::move(poll)), m_pacer(pacer ? std::move(pacer) : MakeUpdatePacer())
{
}

CRMSoftwareUpdate::~CRMSoftwareUpdate()
{
    StopMonitorRMUpdate();
}

bool CRMSoftwareUpdate::IsRunning() const
{
    const std::lock_guard guard(m_lock);
    return m_running;
}

void CRMSoftwareUpdate::JoinEnded()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_stopEvent) {
        m_stopEvent->Close();
        m_stopEvent.reset();
    }
}

RFID_STATUS CRMSoftwareUpdate::StartMonitorRMUpdate()
{
    const std::lock_guard control(m_control);
    if (IsRunning()) {
        m_errors.SetError(RFID_API_UPDATE_IN_PROGRESS,
                          RFIDLINK_SITE("CRMSoftwareUpdate::StartMonitorRMUpdate"));
        return RFID_API_UPDATE_IN_PROGRESS;
    }
    // A thread that ended by itself has marked itself not running as its
    // last step; joining it here is short.
    JoinEnded();

    std::shared_ptr<platform::EventObject> stop = platform::EventObject::Create(false, false);
    if (!stop) {
        m_errors.SetError(RFID_API_CANNOT_ALLOC_MEM, RFIDLINK_SITE("CRMSoftwareUpdate::StartMonitorRMUpdate"),
                          "no event for the monitor");
        return RFID_API_CANNOT_ALLOC_MEM;
    }
    {
        const std::lock_guard guard(m_lock);
        m_lastResult = RFID_API_SUCCESS;
        m_running = true;
    }
    m_stopPoll = std::stop_source();
    try {
        m_thread = std::thread([this, stop, stopPoll = m_stopPoll.get_token()] { Run(stop, stopPoll); });
    } catch (const std::system_error &) {
        {
            const std::lock_guard guard(m_lock);
            m_running = false;
        }
        stop->Close();
        m_errors.SetError(RFID_API_CANNOT_ALLOC_MEM, RFIDLINK_SITE("CRMSoftwareUpdate::StartMonitorRMUpdate"),
                          "no thread for the monitor");
        return RFID_API_CANNOT_ALLOC_MEM;
    }
    m_stopEvent = std::move(stop);
    return RFID_API_SUCCESS;
}

RFID_STATUS CRMSoftwareUpdate::GetRMUpdateStatus(UPDATE_STATUS_INFO &out)
{
    {
        const std::lock_guard guard(m_lock);
        if (m_running) {
            out = m_status;
            return m_lastResult;
        }
        m_lastResult = RFID_API_NO_UPDATE_IN_PROGRESS;
    }
    m_errors.SetError(RFID_API_NO_UPDATE_IN_PROGRESS, RFIDLINK_SITE("CRMSoftwareUpdate::GetRMUpdateStatus"));
    return RFID_API_NO_UPDATE_IN_PROGRESS;
}

RFID_STATUS CRMSoftwareUpdate::StopMonitorRMUpdate()
{
    const std::lock_guard control(m_control);
    if (!IsRunning()) {
        JoinEnded();
        m_errors.SetError(RFID_API_NO_UPDATE_IN_PROGRESS,
                          RFIDLINK_SITE("CRMSoftwareUpdate::StopMonitorRMUpdate"));
        return RFID_API_NO_UPDATE_IN_PROGRESS;
    }
    m_stopPoll.request_stop();
    m_stopEvent->Set();
    JoinEnded();
    const std::lock_guard guard(m_lock);
    m_running = false;
    m_lastResult = RFID_API_RM_COMMAND_FAILED;
    return RFID_API_SUCCESS;
}

// Polls once a pass until the end of the update was seen (no update in
// progress, or 100 %), then lets ten more passes go by so the final status
// stays readable, and ends. The poll fills a copy of the kept record, so the
// lock is held only to copy it in and out.
void CRMSoftwareUpdate::Run(const std::shared_ptr<platform::EventObject> &stop,
                            const std::stop_token &stopPoll)
{
    uint32_t passesSinceEnd = 0;
    if (m_pacer->WaitForNextPass(*stop)) {
        for (;;) {
            if (passesSinceEnd == 0) {
                UPDATE_STATUS_INFO record{};
                {
                    const std::lock_guard guard(m_lock);
                    record = m_status;
                }
                record.percentComplete = 0;
                RFID_STATUS result = RFID_API_RM_COMMAND_FAILED;
                try {
                    result = m_poll(record, stopPoll);
                } catch (...) {
                    // A poll that could not even ask counts as a reader that
                    // did not answer; the next pass asks again.
                    result = RFID_API_RM_COMMAND_FAILED;
                }
                {
                    const std::lock_guard guard(m_lock);
                    m_status = record;
                    m_lastResult = result;
                }
                if (result == RFID_API_NO_UPDATE_IN_PROGRESS || record.percentComplete == 100)
                    passesSinceEnd = 1;
            } else if (passesSinceEnd > kUpdatePassesAfterEnd) {
                break;
            } else {
                ++passesSinceEnd;
            }
            if (!m_pacer->WaitForNextPass(*stop))
                break;
        }
    }
    {
        const std::lock_guard guard(m_lock);
        m_running = false;
    }
    m_pacer->MonitorEnded();
}

} // namespace rfidlink::rm
