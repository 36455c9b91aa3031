// Fuzz target: arbitrary client bytes into one emulated reader connection.
// The input is cut into frames the way a receive loop would; each frame goes
// to the session, and simulated time moves on between frames so the timers
// (keep-alives, triggers, inventory rounds) run too. Nothing may crash, hang
// or leak, whatever the frames say.
#include <cstddef>
#include <cstdint>
#include <span>

#include "llrp/wire/frame.h"
#include "sim/reader_session.h"

using namespace rfidlink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    // A fresh population each time: access commands change tags, and inputs
    // must not depend on the ones before.
    sim::TagPopulation tags;
    tags.Set(sim::TagPopulation::Generate(3, 2));
    sim::SessionOptions options;
    options.reportBufferCapacity = 64;
    sim::Capabilities caps;
    sim::ReaderSession session(caps, tags, options);
    auto now = sim::SimClock::time_point{} + std::chrono::hours(1);
    sim::Outbox out;
    session.Start(now, out);

    std::span<const uint8_t> rest(data, size);
    constexpr std::size_t kMaxFrame = 1u << 16;
    while (!rest.empty() && !out.close) {
        out.frames.clear();
        llrp::FrameResult frame = llrp::ExtractFrame(rest, kMaxFrame);
        const std::size_t take = frame.ready() ? frame.header.length : rest.size();
        session.HandleFrame(rest.first(take), now, out);
        rest = rest.subspan(take);
        // Let up to a few timers fire before the next frame.
        now += std::chrono::milliseconds(40);
        for (int i = 0; i < 8 && session.NextDeadline() <= now && !out.close; ++i)
            session.Advance(now, out);
    }
    return 0;
}
