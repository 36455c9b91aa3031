// Reconnect pauses (see backoff.h).
#include "backoff.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace rfidlink::tool {
namespace {

// Checks the pause limits given as text and draws the pauses from them. ParseBackoff has
// Milliseconds check each half, and BackoffFromEnvironment falls back to the defaults; Next
// derives its step from m_attempt, which counts calls since the last Reset.
constexpr int64_t kLongestMs = 3600000;

std::optional<int64_t> Milliseconds(std::string_view text)
{
    int64_t value = 0;
    // from_chars skips no blanks and takes no plus sign; comparing end with the text's end also
    // refuses a tail, as in "10x".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > kLongestMs)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<BackoffSettings> ParseBackoff(std::string_view text)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const std::optional<int64_t> first = Milliseconds(text.substr(0, comma));
    const std::optional<int64_t> most = Milliseconds(text.substr(comma + 1));
    if (!first || !most || *most < *first)
        return std::nullopt;
    return BackoffSettings{std::chrono::milliseconds(*first), std::chrono::milliseconds(*most)};
}

BackoffSettings BackoffFromEnvironment()
{
    const char *text = std::getenv("RFIDLINK_RECONNECT_BACKOFF_MS");
    if (text == nullptr)
        return {};
    return ParseBackoff(text).value_or(BackoffSettings{});
}

std::chrono::milliseconds Backoff::Next()
{
    // Doubling stops at the cap; the shift is bounded so it cannot overflow.
    const int64_t first = m_settings.first.count();
    const int64_t most = m_settings.most.count();
    int64_t step = first;
    for (uint32_t i = 0; i < m_attempt && step < most; ++i)
        step *= 2;
    step = std::min(step, most);
    // Stops counting at 64, so the counter cannot wrap to 0 and bring back short pauses.
    if (m_attempt < 64)
        ++m_attempt;
    // A step of 5 draws from 3 to 5, and a step of 1 gives 1.
    std::uniform_int_distribution<int64_t> jitter(step - step / 2, step);
    return std::chrono::milliseconds(jitter(m_random));
}

} // namespace rfidlink::tool
