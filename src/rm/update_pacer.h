// The pacing of the software update monitor: how long its thread waits
// before the first poll and between two polls.
//
// The monitor owns one pacer and calls WaitForNextPass before every pass;
// the pacer returns false as soon as the monitor's stop event is signalled.
// Handlers get the process default, which waits one second per pass; tests
// install a factory through SetUpdatePacerFactory so that every monitor made
// afterwards is driven pass by pass instead of by the clock.
#pragma once

#include <functional>
#include <memory>

namespace rfidlink::platform {
class EventObject;
}

namespace rfidlink::rm {

class UpdatePacer {
public:
    UpdatePacer() = default;
    virtual ~UpdatePacer() = default;
    UpdatePacer(const UpdatePacer &) = delete;
    UpdatePacer &operator=(const UpdatePacer &) = delete;

    // Blocks until the next pass is due: true then, false once `stop` was
    // signalled (or could not be waited on). Called on the monitor thread only.
    virtual bool WaitForNextPass(platform::EventObject &stop) = 0;
    // Called on the monitor thread as its very last step, after the monitor
    // was marked as not running (whether it ended by itself or was stopped).
    virtual void MonitorEnded() {}
};

using UpdatePacerFactory = std::function<std::unique_ptr<UpdatePacer>()>;

// Waits 1000 ms per pass on the stop event.
std::unique_ptr<UpdatePacer> MakeDefaultUpdatePacer();

// Replaces the process-wide factory used by monitors made without a pacer and
// returns the previous one; an empty factory (or one returning nullptr) means
// the default pacer. May be called from any thread.
UpdatePacerFactory SetUpdatePacerFactory(UpdatePacerFactory factory);

// A pacer from the installed factory, or the default one.
std::unique_ptr<UpdatePacer> MakeUpdatePacer();

} // namespace rfidlink::rm
