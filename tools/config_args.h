// The KEY=VALUE settings of `rfidlink config HOST set`, parsed apart from
// the reader so a mistyped one is refused before any connection is made.
#pragma once

#include "tag_access_args.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rfidlink::tool {

enum class SettingKey {
    AntennaPower,       // antenna.N.power=INDEX or antenna.N.power=DBMdBm
    AntennaSensitivity, // antenna.N.sensitivity=INDEX
    AntennaFrequency,   // antenna.N.frequency=INDEX
    AntennaRfMode,      // antenna.N.rfmode=INDEX[:TARI]
    AntennaSession,     // antenna.N.session=0..3
    AntennaPopulation,  // antenna.N.population=N
    Gpo,                // gpo.N=0|1
    GpiEnabled,         // gpi.N.enabled=0|1
    DutyCycle,          // dutycycle=INDEX
    Radio,              // radio=on|off
};

struct ConfigSetting {
    SettingKey key = SettingKey::DutyCycle;
    uint16_t port = 0;  // the antenna (0: every antenna) or the GPIO port (from 1)
    uint32_t value = 0; // an index, session or population; 1/0 for on/off
    uint32_t tari = 0;  // RF mode only; 0 keeps the mode's own
    // Power only: the power asked for in hundredths of a dBm, in place of an
    // index; the reader's table decides the index.
    std::optional<int32_t> centiDbm;
    std::string text; // as typed, to name the setting in messages
};

// One KEY=VALUE; the message quotes the argument and says what was expected.
Parsed<ConfigSetting> ParseConfigSetting(std::string_view text);

// Every key with its value form, for messages and --help.
const char *ConfigSettingKeys();

} // namespace rfidlink::tool
