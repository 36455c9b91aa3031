// The back-off: doubling waits with jitter under the cap, started over only
// after a connection that held for the stable period.
#include "backoff.h"

#include <gtest/gtest.h>

#include <set>

namespace rfidlink::gateway {
namespace {

using namespace std::chrono_literals;

const BackoffSettings kSettings{100ms, 1000ms, 5000ms};

TEST(GatewayBackoff, DoublesWithJitterInTheUpperHalfUpToTheCap)
{
    Backoff backoff(kSettings, 1);
    const std::chrono::milliseconds ceilings[] = {100ms, 200ms, 400ms, 800ms, 1000ms, 1000ms, 1000ms};
    for (const auto ceiling : ceilings) {
        const auto wait = backoff.NextDelay();
        EXPECT_GE(wait, ceiling / 2);
        EXPECT_LE(wait, ceiling);
    }
}

TEST(GatewayBackoff, SpreadsReadersLostTogether)
{
    std::set<int64_t> first;
    for (uint64_t seed = 0; seed < 20; ++seed)
        first.insert(Backoff(kSettings, seed).NextDelay().count());
    EXPECT_GT(first.size(), 10u);
}

TEST(GatewayBackoff, StartsOverOnlyAfterAStableConnection)
{
    Backoff backoff(kSettings, 3);
    for (int i = 0; i < 4; ++i)
        backoff.NextDelay();
    const TimePoint t0{std::chrono::hours(1)};
    backoff.Connected(t0);
    backoff.Lost(t0 + 4999ms); // too short: the waits go on growing
    EXPECT_GE(backoff.NextDelay(), 500ms);
    backoff.Connected(t0 + 10s);
    backoff.Lost(t0 + 15s);
    EXPECT_LE(backoff.NextDelay(), 100ms);
}

} // namespace
} // namespace rfidlink::gateway
