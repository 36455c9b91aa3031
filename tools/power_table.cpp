// Transmit power in dBm against the reader's table (see power_table.h).
#include "power_table.h"

#include <cstdio>
#include <cstdlib>

namespace rfidlink::tool {

std::optional<int32_t> ParseDbm(std::string_view text)
{
    if (text.size() >= 3 && (text.substr(text.size() - 3) == "dBm" || text.substr(text.size() - 3) == "dbm"))
        text.remove_suffix(3);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    auto digits = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (whole.empty() || whole.size() > 3 || !digits(whole) || fraction.size() > 2 || !digits(fraction) ||
        (dot != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    int32_t value = 0;
    for (char c : whole)
        value = value * 10 + (c - '0');
    value *= 100;
    if (!fraction.empty())
        value += (fraction[0] - '0') * 10 + (fraction.size() > 1 ? fraction[1] - '0' : 0);
    if (value > 10000)
        return std::nullopt;
    return negative ? -value : value;
}

std::string DbmText(int32_t centiDbm)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%d.%02d dBm", centiDbm < 0 ? "-" : "", std::abs(centiDbm) / 100,
                  std::abs(centiDbm) % 100);
    return text;
}

std::optional<PowerEntry> NearestPower(std::span<const int16_t> table, int32_t centiDbm)
{
    std::optional<PowerEntry> best;
    for (std::size_t i = 0; i < table.size() && i <= UINT16_MAX; ++i) {
        const int32_t value = table[i];
        if (!best) {
            best = PowerEntry{static_cast<uint16_t>(i), value};
            continue;
        }
        const int32_t distance = std::abs(value - centiDbm);
        const int32_t bestDistance = std::abs(best->centiDbm - centiDbm);
        if (distance < bestDistance || (distance == bestDistance && value < best->centiDbm))
            best = PowerEntry{static_cast<uint16_t>(i), value};
    }
    return best;
}

} // namespace rfidlink::tool
