// Transmit power as people give it, in dBm, and the reader's power table,
// whose entries are hundredths of a dBm: the entry nearest to what was asked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rfidlink::tool {

// "30", "29.5", "30dBm", "30 dBm" (at most two decimals, -100 to 100 dBm)
// as hundredths of a dBm.
std::optional<int32_t> ParseDbm(std::string_view text);

// "29.70 dBm" for 2970.
std::string DbmText(int32_t centiDbm);

struct PowerEntry {
    uint16_t index = 0;
    int32_t centiDbm = 0;
};

// The entry nearest to `centiDbm`; of two as near, the lower power (the
// safer side of a limit). nullopt for an empty table.
std::optional<PowerEntry> NearestPower(std::span<const int16_t> table, int32_t centiDbm);

} // namespace rfidlink::tool
