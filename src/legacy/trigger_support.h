// A handle's trigger support: the trigger library, and the trigger thread
// that waits for the library's named event "RFIDTriggerEvent", reads the
// trigger status and hands it to the application (its callback, else its
// window). The thread is owned here: Stop() (or the destructor) ends and
// joins it.
#pragma once

#include "legacy/trigger_library.h"

#include <rfidlink/legacy.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace rfidlink::legacy {

class TriggerSupport {
public:
    // Where a trigger status goes: the callback when set, else the window message.
    struct Delivery {
        RFID_TRIGGER_CALLBACK callback = nullptr;
        RFID_WINDOW window = nullptr;
        uint32_t message = 0;
    };

    TriggerSupport() = default;
    ~TriggerSupport();
    TriggerSupport(const TriggerSupport &) = delete;
    TriggerSupport &operator=(const TriggerSupport &) = delete;

    // At RFID_Open and RFID_Close (the thread is stopped first).
    void LoadLibrary();
    void UnloadLibrary();
    bool HasLibrary() const { return m_library.IsLoaded(); }

    bool Running() const { return m_thread.joinable(); }
    // Starts the thread and waits until it registered with the library (or
    // failed to). `onRelease` runs on the thread each time the trigger is
    // released. False when the thread could not be made or one runs.
    bool Start(uint32_t mask, Delivery delivery, std::function<void()> onRelease);
    // Ends the thread and waits for it. False when none runs, or when called
    // from the thread itself (a callback cannot wait for its own return).
    bool Stop();

    // The library's registration (0 when it failed or there is no library).
    uint32_t Registration() const { return m_registration.load(); }
    // RFID_SUCCESS, or RFID_UNKNOWN_ERROR when the registration failed.
    RFID_STATUS RegistrationStatus() const { return m_registrationStatus.load(); }
    uint32_t LastStatus() const { return m_lastStatus.load(); }

private:
    void Run(uint32_t mask);
    void Deliver(uint32_t status) const;

    TriggerLibrary m_library;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    Delivery m_delivery; // set before the thread starts, cleared after it ended
    std::function<void()> m_onRelease;
    std::mutex m_startLock;              // with m_started: the thread's registration is done
    std::condition_variable m_startDone; // also wakes a thread without an event for the stop
    bool m_started = false;
    std::atomic<uint32_t> m_registration{0};
    std::atomic<RFID_STATUS> m_registrationStatus{RFID_SUCCESS};
    std::atomic<uint32_t> m_lastStatus{0};
};

} // namespace rfidlink::legacy
