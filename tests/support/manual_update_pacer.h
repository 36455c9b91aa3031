// An update pacer that tests drive pass by pass instead of by the clock.
//
// Each ManualUpdatePacer shares a ManualPacerControl with the test (for a
// monitor the test makes itself: std::make_unique<ManualUpdatePacer>(control)).
// Step(n) lets n more waits return, WaitUntilWaiting blocks until the monitor
// thread is parked in a wait with no step left, WaitUntilEnded until monitor
// threads have ended n times in all. A signalled stop event ends a wait at
// once, steps or not. ManualUpdatePacers installs a factory so that every
// monitor made without a pacer gets a manual one (the API tests' handlers),
// and gives the control of the most recent one.
#pragma once

#include "platform/event_object.h"
#include "rm/update_pacer.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace rfidlink::rm::testing {

class ManualPacerControl {
public:
    ManualPacerControl() : m_wake(platform::EventObject::CreateRequired(false)) {}

    // Lets `count` more waits of the monitor return.
    void Step(uint32_t count = 1)
    {
        {
            const std::lock_guard guard(m_mutex);
            m_steps += count;
        }
        m_wake->Set();
    }
    // Blocks until the monitor is parked in a wait and every step was taken.
    void WaitUntilWaiting()
    {
        std::unique_lock guard(m_mutex);
        m_changed.wait(guard, [this] { return m_parked && m_steps == 0; });
    }
    // Blocks until `runs` monitor threads in all have ended.
    void WaitUntilEnded(uint32_t runs = 1)
    {
        std::unique_lock guard(m_mutex);
        m_changed.wait(guard, [this, runs] { return m_ended >= runs; });
    }
    // Waits that returned for a pass (not those ended by the stop event).
    uint32_t Passes() const
    {
        const std::lock_guard guard(m_mutex);
        return m_passes;
    }
    uint32_t Ended() const
    {
        const std::lock_guard guard(m_mutex);
        return m_ended;
    }

    // The monitor thread's side.
    bool Wait(platform::EventObject &stop)
    {
        platform::EventObject *const events[] = {&stop, m_wake.get()};
        for (;;) {
            {
                std::unique_lock guard(m_mutex);
                if (stop.IsSignalled())
                    return Unpark(std::move(guard), false);
                if (m_steps > 0) {
                    --m_steps;
                    ++m_passes;
                    return Unpark(std::move(guard), true);
                }
                m_parked = true;
            }
            m_changed.notify_all();
            // The stop event comes first, so it wins over a step signalled at the same time.
            const uint32_t woken = platform::EventObject::WaitMultiple(events, false, INFINITE);
            if (woken != RFID_WAIT_OBJECT_0 + 1)
                return Unpark(std::unique_lock(m_mutex), false);
        }
    }
    void MonitorEnded()
    {
        {
            const std::lock_guard guard(m_mutex);
            ++m_ended;
        }
        m_changed.notify_all();
    }

private:
    bool Unpark(std::unique_lock<std::mutex> guard, bool pass)
    {
        m_parked = false;
        guard.unlock();
        m_changed.notify_all();
        return pass;
    }

    const std::shared_ptr<platform::EventObject> m_wake; // auto-reset: set by Step
    mutable std::mutex m_mutex;                          // guards the members below
    std::condition_variable m_changed;
    uint32_t m_steps = 0;
    uint32_t m_passes = 0;
    uint32_t m_ended = 0;
    bool m_parked = false;
};

class ManualUpdatePacer final : public rm::UpdatePacer {
public:
    explicit ManualUpdatePacer(std::shared_ptr<ManualPacerControl> control) : m_control(std::move(control)) {}

    bool WaitForNextPass(platform::EventObject &stop) override { return m_control->Wait(stop); }
    void MonitorEnded() override { m_control->MonitorEnded(); }

private:
    const std::shared_ptr<ManualPacerControl> m_control;
};

// While it lives, every monitor made without a pacer gets a manual one; the
// previous factory comes back when it goes.
class ManualUpdatePacers {
public:
    ManualUpdatePacers()
        : m_state(std::make_shared<State>()), m_previous(rm::SetUpdatePacerFactory([state = m_state] {
              auto control = std::make_shared<ManualPacerControl>();
              {
                  const std::lock_guard guard(state->mutex);
                  state->latest = control;
              }
              return std::unique_ptr<rm::UpdatePacer>(std::make_unique<ManualUpdatePacer>(control));
          }))
    {
    }
    ~ManualUpdatePacers() { rm::SetUpdatePacerFactory(std::move(m_previous)); }
    ManualUpdatePacers(const ManualUpdatePacers &) = delete;
    ManualUpdatePacers &operator=(const ManualUpdatePacers &) = delete;

    // The control of the most recently made pacer; nullptr before the first.
    std::shared_ptr<ManualPacerControl> Latest() const
    {
        const std::lock_guard guard(m_state->mutex);
        return m_state->latest;
    }

private:
    struct State {
        std::mutex mutex; // guards latest
        std::shared_ptr<ManualPacerControl> latest;
    };
    std::shared_ptr<State> m_state;
    rm::UpdatePacerFactory m_previous;
};

} // namespace rfidlink::rm::testing
