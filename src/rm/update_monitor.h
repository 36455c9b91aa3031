// The software update monitor of one reader-management handler.
//
// A software, radio firmware or radio configuration update takes minutes on
// the reader while the call that starts it returns at once. After the start
// the handler calls StartMonitorRMUpdate; the monitor's thread then asks the
// handler for the progress once a pass (a second by default, see
// update_pacer.h) and keeps the last answer, which GetRMUpdateStatus returns
// without talking to the reader. Once the handler reports "no update in
// progress" or 100 %, the monitor keeps the last status readable for ten more
// passes and then ends by itself; a later start runs a new thread.
//
// Locking: `m_control` serialises Start, Stop and the destructor (the thread
// object and the stop signals); `m_lock` guards the kept status, the last
// result and the running flag. The poll runs on the monitor thread with
// neither lock held, so an API thread reading the status never waits for the
// reader, and the monitor thread never waits for any lock of the handler:
// Stop may be called with the handler's lock held.
//
// Stopping does not wait for a reader that holds back its answer: the poll
// gets a stop token that Stop requests before it waits for the thread, and
// the handler's request ends when it is requested.
//
// Errors (603 on a second start, 602 when nothing is monitored) are recorded
// in the handler's error manager, which must outlive the monitor: the
// destructor stops the monitor and so records 602 when nothing runs.
#pragma once

#include "log/error_manager.h"
#include "rm/update_pacer.h"

#include <rfidlink/management.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace rfidlink::platform {
class EventObject;
}

namespace rfidlink::rm {

// Passes the monitor keeps running after the end of an update was seen.
inline constexpr uint32_t kUpdatePassesAfterEnd = 10;

class CRMSoftwareUpdate {
public:
    // The handler's progress query: fills the record and returns a status,
    // RFID_API_NO_UPDATE_IN_PROGRESS when nothing runs. Called on the monitor
    // thread only; it ends its request soon once `stop` is requested (its
    // status then no longer matters).
    using PollFunction = std::function<RFID_STATUS(UPDATE_STATUS_INFO &, const std::stop_token &stop)>;

    // `pacer` nullptr: the one the process-wide factory makes (update_pacer.h).
    CRMSoftwareUpdate(log::CErrorManager &errors, PollFunction poll,
                      std::unique_ptr<UpdatePacer> pacer = nullptr);
    ~CRMSoftwareUpdate();
    CRMSoftwareUpdate(const CRMSoftwareUpdate &) = delete;
    CRMSoftwareUpdate &operator=(const CRMSoftwareUpdate &) = delete;

    // RFID_API_SUCCESS, or RFID_API_UPDATE_IN_PROGRESS (recorded) while a
    // monitor thread runs, even when the update it watched has finished.
    RFID_STATUS StartMonitorRMUpdate();
    // While the monitor runs: the last poll's status with the kept record
    // copied into `out`. Otherwise RFID_API_NO_UPDATE_IN_PROGRESS (recorded)
    // and `out` untouched.
    RFID_STATUS GetRMUpdateStatus(UPDATE_STATUS_INFO &out);
    // Ends the monitor thread and waits for it: RFID_API_SUCCESS, or
    // RFID_API_NO_UPDATE_IN_PROGRESS (recorded) when none runs.
    RFID_STATUS StopMonitorRMUpdate();
    bool IsRunning() const;

private:
    void Run(const std::shared_ptr<platform::EventObject> &stop, const std::stop_token &stopPoll);
    // Joins a thread that already ended by itself. Under m_control.
    void JoinEnded();

    log::CErrorManager &m_errors;
    const PollFunction m_poll;
    const std::unique_ptr<UpdatePacer> m_pacer;

    std::mutex m_control; // guards m_thread, m_stopEvent and m_stopPoll
    std::thread m_thread;
    std::shared_ptr<platform::EventObject> m_stopEvent; // ends the waits between passes
    std::stop_source m_stopPoll;                        // ends a poll in progress

    mutable std::mutex m_lock; // guards the members below
    UPDATE_STATUS_INFO m_status{};
    RFID_STATUS m_lastResult = RFID_API_SUCCESS;
    bool m_running = false;
};

} // namespace rfidlink::rm
