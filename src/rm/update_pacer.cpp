// The default pacing of the update monitor and the process-wide factory hook.
#include "rm/update_pacer.h"

#include "platform/event_object.h"

#include <mutex>
#include <utility>

namespace rfidlink::rm {

namespace {

// Supplies the monitor's waiting strategy: an installed factory is asked first, and the one-second
// clock pacer steps in when there is none or it yields nothing. The factory is shared by the whole
// process and is reached only under its lock.
constexpr uint32_t kPassMilliseconds = 1000;

class ClockPacer final : public UpdatePacer {
public:
    bool WaitForNextPass(platform::EventObject &stop) override
    {
        // Running into the timeout is the normal case and means a pass is due; any other result of
        // the wait ends the monitor.
        return stop.Wait(kPassMilliseconds) == RFID_WAIT_TIMEOUT;
    }
};

std::mutex &FactoryLock()
{
    static std::mutex lock;
    return lock;
}

UpdatePacerFactory &Factory()
{
    static UpdatePacerFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<UpdatePacer> MakeDefaultUpdatePacer()
{
    return std::make_unique<ClockPacer>();
}

UpdatePacerFactory SetUpdatePacerFactory(UpdatePacerFactory factory)
{
    const std::lock_guard guard(FactoryLock());
    return std::exchange(Factory(), std::move(factory));
}

std::unique_ptr<UpdatePacer> MakeUpdatePacer()
{
    UpdatePacerFactory factory;
    {
        // The factory is copied under the lock but called after its release, so a factory that
        // itself calls SetUpdatePacerFactory does not deadlock on this non-recursive mutex.
        const std::lock_guard guard(FactoryLock());
        factory = Factory();
    }
    std::unique_ptr<UpdatePacer> pacer = factory ? factory() : nullptr;
    return pacer ? std::move(pacer) : MakeDefaultUpdatePacer();
}

} // namespace rfidlink::rm
