// A handle's trigger support: the trigger library, and the trigger thread
// that waits for the library's named event "RFIDTriggerEvent", reads the
// trigger status and hands it to the application (its callback, else its
// window). The thread is owned here: Stop() (or the destructor) ends and
// joins it. Only a stop from the thread itself (the application's callback
// disabling the trigger or closing the handle) cannot wait for the thread:
// the thread then ends as soon as the callback returns, holding what it
// still uses (the library included) until then.
#pragma once

#include "legacy/trigger_library.h"

#include <rfidlink/legacy.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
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
    bool HasLibrary() const { return m_library && m_library->IsLoaded(); }

    bool Running() const { return m_thread.joinable(); }
    // Starts the thread and waits until it registered with the library (or
    // failed to). `onRelease` runs on the thread each time the trigger is
    // released. False when the thread could not be made or one runs.
    bool Start(uint32_t mask, Delivery delivery, std::function<void()> onRelease);
    // Ends the thread; false when none runs.
    bool Stop();

    // The library's registration (0 when it failed, there is no library or no thread).
    uint32_t Registration() const;

    struct ThreadState;

private:
    std::shared_ptr<TriggerLibrary> m_library;
    std::shared_ptr<ThreadState> m_state; // shared with the running thread
    std::thread m_thread;
};

} // namespace rfidlink::legacy
