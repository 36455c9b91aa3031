// The trigger thread and its start and stop.
#include "legacy/trigger_support.h"

#include "legacy/named_event.h"
#include "legacy/window_messages.h"

#include <chrono>
#include <condition_variable>
#include <string>
#include <system_error>

namespace rfidlink::legacy {

namespace {

// The trigger event is a word in shared memory that other processes set; it
// cannot be waited on together with the local stop request, so the thread
// waits in slices and looks at the request between them. This bounds how long
// a stop takes, nothing else.
constexpr uint32_t kWaitSliceMs = 50;
// How long Start waits for the library to take the registration.
constexpr std::chrono::seconds kRegistrationWait{5};

} // namespace

TriggerSupport::~TriggerSupport()
{
    Stop();
}

void TriggerSupport::LoadLibrary()
{
    if (!m_library.IsLoaded())
        m_library = TriggerLibrary::Load();
}

void TriggerSupport::UnloadLibrary()
{
    Stop();
    m_library = TriggerLibrary{};
}

bool TriggerSupport::Start(uint32_t mask, Delivery delivery, std::function<void()> onRelease)
{
    if (Running())
        return false;
    m_delivery = delivery;
    m_onRelease = std::move(onRelease);
    m_stop.store(false);
    m_registration.store(0);
    m_registrationStatus.store(RFID_SUCCESS);
    {
        std::lock_guard lock(m_startLock);
        m_started = false;
    }
    try {
        m_thread = std::thread([this, mask] { Run(mask); });
    } catch (const std::system_error &) {
        m_delivery = {};
        m_onRelease = nullptr;
        return false;
    }
    std::unique_lock lock(m_startLock);
    m_startDone.wait_for(lock, kRegistrationWait, [this] { return m_started; });
    return true;
}

bool TriggerSupport::Stop()
{
    if (!Running() || m_thread.get_id() == std::this_thread::get_id())
        return false;
    {
        std::lock_guard lock(m_startLock);
        m_stop.store(true);
    }
    m_startDone.notify_all();
    m_thread.join();
    m_delivery = {};
    m_onRelease = nullptr;
    return true;
}

void TriggerSupport::Run(uint32_t mask)
{
    std::unique_ptr<NamedEvent> event = NamedEvent::Open(kTriggerEventName);
    if (event)
        event->Reset();
    const uint32_t registerMask = mask & ~0xFFu;
    if (m_library.open != nullptr)
        m_library.open();
    uint32_t registration = 0;
    const std::string eventName(kTriggerEventName);
    const bool registered = event && m_library.registerEvent != nullptr &&
                            m_library.registerEvent(registerMask, 0, eventName.c_str(), &registration) == 0;
    m_registration.store(registered ? registration : 0);
    m_registrationStatus.store(registered ? RFID_SUCCESS : RFID_UNKNOWN_ERROR);
    {
        std::lock_guard lock(m_startLock);
        m_started = true;
    }
    m_startDone.notify_all();

    if (!event) {
        // Nothing can ever arrive: wait for the stop request alone.
        std::unique_lock lock(m_startLock);
        m_startDone.wait(lock, [this] { return m_stop.load(); });
    }
    while (event && !m_stop.load()) {
        if (!event->Wait(kWaitSliceMs))
            continue;
        // Reset before the status is read, so that a change after the read
        // sets the event again instead of being lost.
        event->Reset();
        uint32_t status = 0;
        if (m_library.lastStatus == nullptr || m_library.lastStatus(registration, &status) != 0)
            continue;
        m_lastStatus.store(status);
        if ((status & 0xFFFFu) == 0 && m_onRelease)
            m_onRelease();
        Deliver(status);
    }

    if (registered && m_library.deregister != nullptr)
        (void)m_library.deregister(registration);
    m_registration.store(0);
    // Closed even when the registration failed, so every open is matched.
    if (m_library.close != nullptr)
        m_library.close();
}

void TriggerSupport::Deliver(uint32_t status) const
{
    if (m_delivery.callback != nullptr)
        m_delivery.callback(status);
    else
        (void)PostWindowMessage(m_delivery.window, m_delivery.message, status, 0);
}

} // namespace rfidlink::legacy
