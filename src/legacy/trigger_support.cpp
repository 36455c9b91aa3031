// The trigger thread and its start and stop.
#include "legacy/trigger_support.h"

#include "legacy/named_event.h"
#include "legacy/window_messages.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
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

// What the thread uses; it keeps its own reference, so a thread left to end
// on its own never reaches into the handle.
struct TriggerSupport::ThreadState {
    std::shared_ptr<const TriggerLibrary> library;
    Delivery delivery;
    std::function<void()> onRelease;
    uint32_t mask = 0;
    std::mutex lock;
    std::condition_variable changed;
    bool started = false; // the registration is done, under `lock`
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> registration{0};

    bool StopRequested() { return stop.load(); }
    void Run();
    void Deliver(uint32_t status) const;
};

TriggerSupport::~TriggerSupport()
{
    Stop();
}

void TriggerSupport::LoadLibrary()
{
    if (!m_library)
        m_library = std::make_shared<TriggerLibrary>(TriggerLibrary::Load());
}

void TriggerSupport::UnloadLibrary()
{
    Stop();
    m_library.reset();
}

uint32_t TriggerSupport::Registration() const
{
    return m_state ? m_state->registration.load() : 0;
}

bool TriggerSupport::Start(uint32_t mask, Delivery delivery, std::function<void()> onRelease)
{
    if (Running())
        return false;
    auto state = std::make_shared<ThreadState>();
    state->library = m_library ? m_library : std::make_shared<TriggerLibrary>();
    state->delivery = delivery;
    state->onRelease = std::move(onRelease);
    state->mask = mask;
    try {
        m_thread = std::thread([state] { state->Run(); });
    } catch (const std::system_error &) {
        return false;
    }
    m_state = state;
    std::unique_lock lock(state->lock);
    state->changed.wait_for(lock, kRegistrationWait, [&] { return state->started; });
    return true;
}

bool TriggerSupport::Stop()
{
    if (!Running())
        return false;
    {
        std::lock_guard lock(m_state->lock);
        m_state->stop.store(true);
    }
    m_state->changed.notify_all();
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach(); // the callback that asked returns, then the thread ends
    else
        m_thread.join();
    m_state.reset();
    return true;
}

void TriggerSupport::ThreadState::Run()
{
    std::unique_ptr<NamedEvent> event = NamedEvent::Open(kTriggerEventName);
    if (event)
        event->Reset();
    if (library->open != nullptr)
        library->open();
    uint32_t handle = 0;
    const std::string eventName(kTriggerEventName);
    // The low byte of the mask is the library layer's own, not the trigger library's.
    const bool registered = event && library->registerEvent != nullptr &&
                            library->registerEvent(mask & ~0xFFu, 0, eventName.c_str(), &handle) == 0;
    registration.store(registered ? handle : 0);
    {
        std::lock_guard guard(lock);
        started = true;
    }
    changed.notify_all();

    if (!event) {
        // Nothing can ever arrive: wait for the stop request alone.
        std::unique_lock guard(lock);
        changed.wait(guard, [this] { return StopRequested(); });
    }
    while (event && !StopRequested()) {
        if (!event->Wait(kWaitSliceMs))
            continue;
        // Reset before the status is read, so that a change after the read
        // sets the event again instead of being lost.
        event->Reset();
        uint32_t status = 0;
        if (library->lastStatus == nullptr || library->lastStatus(handle, &status) != 0)
            continue;
        if ((status & 0xFFFFu) == 0 && onRelease)
            onRelease();
        Deliver(status);
    }

    if (registered && library->deregister != nullptr)
        (void)library->deregister(handle);
    registration.store(0);
    // Closed even when the registration failed, so every open is matched.
    if (library->close != nullptr)
        library->close();
}

void TriggerSupport::ThreadState::Deliver(uint32_t status) const
{
    if (delivery.callback != nullptr)
        delivery.callback(status);
    else
        (void)PostWindowMessage(delivery.window, delivery.message, status, 0);
}

} // namespace rfidlink::legacy
