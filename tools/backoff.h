// The pause before each reconnect to a lost reader: doubling from a first
// pause up to a cap, with jitter so that a site's tools, which lost their
// readers together, do not all come back in the same instant.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string_view>

namespace rfidlink::tool {

struct BackoffSettings {
    std::chrono::milliseconds first{500};
    std::chrono::milliseconds most{30000};
};

// "FIRST,MOST" in milliseconds (FIRST from 1, MOST at least FIRST, both at
// most an hour), the form of RFIDLINK_RECONNECT_BACKOFF_MS; nullopt otherwise.
std::optional<BackoffSettings> ParseBackoff(std::string_view text);

// The settings of RFIDLINK_RECONNECT_BACKOFF_MS when it holds a valid
// value, the defaults otherwise.
BackoffSettings BackoffFromEnvironment();

class Backoff {
public:
    Backoff(BackoffSettings settings, uint64_t seed) : m_settings(settings), m_random(seed) {}

    // The next pause: the doubled step, capped, drawn from its upper half.
    std::chrono::milliseconds Next();
    // After a success, the next loss starts again from the first pause.
    void Reset() { m_attempt = 0; }

private:
    BackoffSettings m_settings;
    std::mt19937_64 m_random;
    uint32_t m_attempt = 0;
};

} // namespace rfidlink::tool
