// Parsing of `config set` arguments. Only the form is checked here (numbers
// that fit the library's fields, known keys); whether an index exists in the
// reader's tables is the library's check, made against the capabilities.
#include "config_args.h"

#include "power_table.h"

#include <charconv>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace rfidlink::tool {
namespace {

// Decimal digits only: a sign or a hex prefix is more likely a mistake than
// a way of writing an index.
std::optional<uint32_t> Number(std::string_view text, uint32_t min, uint32_t max)
{
    // Testing all characters up front keeps out "+5", "-1" and "0x10", and an empty text is
    // refused as well. Leading zeros pass, so "007" is 7.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    uint32_t value = 0;
    const auto [next, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports an error for a number beyond 32 bits, so 4294967296 is refused here and
    // does not wrap to 0. Both min and max are themselves allowed.
    if (error != std::errc() || next != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

// The parts are views into text, so they last only as long as the caller's string. There is at
// least one part, and empty pieces are kept: "gpo." gives "gpo" and "", and an empty text gives
// one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        // After a trailing separator, start equals text.size(); find then returns npos and substr
        // gives the empty last part.
        start = end + 1;
    }
}

// kU16 bounds the numbers that are later narrowed to uint16_t. With kU32 the comparison with max
// cannot fail, and the overflow check of from_chars is the limit.
constexpr uint32_t kU16 = std::numeric_limits<uint16_t>::max();
constexpr uint32_t kU32 = std::numeric_limits<uint32_t>::max();

struct AntennaKey {
    std::string_view name;
    SettingKey key;
};
// Names are matched exactly, case included. A new row also needs a case in ParseValue, which
// decides the form of its value.
constexpr AntennaKey kAntennaKeys[] = {
    {"power", SettingKey::AntennaPower},         {"sensitivity", SettingKey::AntennaSensitivity},
    {"frequency", SettingKey::AntennaFrequency}, {"rfmode", SettingKey::AntennaRfMode},
    {"session", SettingKey::AntennaSession},     {"population", SettingKey::AntennaPopulation},
};

// The value's form for each key, as the message states it.
std::optional<std::string> ParseValue(ConfigSetting &setting, std::string_view value)
{
    auto take = [&](uint32_t min, uint32_t max, const char *expected) -> std::optional<std::string> {
        const std::optional<uint32_t> number = Number(value, min, max);
        if (!number)
            return std::string(expected);
        setting.value = *number;
        return std::nullopt;
    };
    switch (setting.key) {
    case SettingKey::AntennaPower:
        if (value.size() > 3 && (value.ends_with("dBm") || value.ends_with("dbm"))) {
            setting.centiDbm = ParseDbm(value);
            if (!setting.centiDbm)
                return std::string("a power from -100dBm to 100dBm with at most two decimals (30dBm)");
            return std::nullopt;
        }
        return take(0, kU16, "a table index from 0 to 65535, or a power in dBm (30dBm)");
    case SettingKey::AntennaSensitivity:
    case SettingKey::AntennaFrequency:
    case SettingKey::DutyCycle:
        return take(0, kU16, "a table index from 0 to 65535");
    case SettingKey::AntennaPopulation:
        return take(0, kU16, "a tag population from 0 to 65535");
    case SettingKey::AntennaSession:
        return take(0, 3, "a session from 0 to 3");
    case SettingKey::Gpo:
    case SettingKey::GpiEnabled:
        return take(0, 1, "0 or 1");
    case SettingKey::Radio:
        if (value != "on" && value != "off")
            return std::string("on or off");
        setting.value = value == "on" ? 1 : 0;
        return std::nullopt;
    case SettingKey::AntennaRfMode: {
        const std::size_t colon = value.find(':');
        const std::optional<uint32_t> index = Number(value.substr(0, colon), 0, kU32);
        const std::optional<uint32_t> tari = colon == std::string_view::npos
                                                 ? std::optional<uint32_t>(0)
                                                 : Number(value.substr(colon + 1), 0, kU32);
        if (!index || !tari)
            return std::string(
                "INDEX or INDEX:TARI (an RF mode table index, a tari in ns, 0 for the mode's own)");
        setting.value = *index;
        setting.tari = *tari;
        return std::nullopt;
    }
    }
    return std::string("a value");
}

} // namespace

const char *ConfigSettingKeys()
{
    return "antenna.N.power=INDEX|DBMdBm, antenna.N.sensitivity=INDEX, antenna.N.frequency=INDEX, "
           "antenna.N.rfmode=INDEX[:TARI], antenna.N.session=0..3, antenna.N.population=N, "
           "gpo.N=0|1, gpi.N.enabled=0|1, dutycycle=INDEX, radio=on|off (antenna 0: every antenna)";
}

Parsed<ConfigSetting> ParseConfigSetting(std::string_view text)
{
    const std::string quoted = "'" + std::string(text) + "'";
    auto refuse = [&](const std::string &reason) {
        return Parsed<ConfigSetting>{std::nullopt, quoted + " " + reason};
    };
    // Only the first '=' separates key from value; a later one stays in the value, where it fails
    // the value check.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return refuse("is not KEY=VALUE; the settings are " + std::string(ConfigSettingKeys()));
    const std::string_view name = text.substr(0, equals);
    const std::string_view value = text.substr(equals + 1);
    ConfigSetting setting;
    // An own copy, since the setting outlives the view it was parsed from.
    setting.text = std::string(text);
    const std::vector<std::string_view> parts = Split(name, '.');
    bool known = false;
    if (parts.size() == 3 && parts[0] == "antenna") {
        for (const AntennaKey &k : kAntennaKeys) {
            if (parts[2] == k.name) {
                setting.key = k.key;
                known = true;
            }
        }
        // The key name is settled before the number is read, so "antenna.x.power=1" is refused for
        // its antenna and "antenna.x.foo=1" for its key.
        if (known) {
            const std::optional<uint32_t> antenna = Number(parts[1], 0, kU16);
            if (!antenna)
                return refuse("names no antenna: N must be a number from 0 (every antenna) to 65535");
            setting.port = static_cast<uint16_t>(*antenna);
        }
    } else if ((parts.size() == 2 && parts[0] == "gpo") ||
               (parts.size() == 3 && parts[0] == "gpi" && parts[2] == "enabled")) {
        setting.key = parts[0] == "gpo" ? SettingKey::Gpo : SettingKey::GpiEnabled;
        known = true;
        const std::optional<uint32_t> port = Number(parts[1], 1, kU16);
        if (!port)
            return refuse("names no port: N must be a number from 1 to 65535");
        setting.port = static_cast<uint16_t>(*port);
    } else if (parts.size() == 1 && (parts[0] == "dutycycle" || parts[0] == "radio")) {
        setting.key = parts[0] == "radio" ? SettingKey::Radio : SettingKey::DutyCycle;
        known = true;
    }
    if (!known)
        return refuse("has an unknown key '" + std::string(name) + "'; the settings are " +
                      std::string(ConfigSettingKeys()));
    // This has to follow the test of known: setting.key starts as DutyCycle, so an unrecognised
    // key would otherwise have its value judged as a duty cycle index.
    if (std::optional<std::string> expected = ParseValue(setting, value))
        return refuse("has a bad value: expected " + *expected);
    return {std::move(setting), {}};
}

} // namespace rfidlink::tool
