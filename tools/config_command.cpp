// rfidlink config HOST[:PORT] [--json]: a reader's current settings, readable
// or as one JSON object. rfidlink config HOST set KEY=VALUE...: changes them
// one by one, in the order given.
#include "commands.h"
#include "config_args.h"
#include "connected_reader.h"
#include "diagnostics.h"
#include "json_output.h"
#include "reader_settings.h"

#include "log/printable_text.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rfidlink::tool {
namespace {

using nlohmann::ordered_json;

// Shows or changes a reader's settings over one connection. Without `set`, RunShow collects the
// readings through ReadSettings and prints them; with `set`, the callback first parses the texts
// into ConfigSetting values, and RunSet then passes them one at a time to Apply. Both paths read
// the capabilities first, because these hold the antenna count and the tables that give the
// reported indexes a meaning. The readings travel as one JSON object in which a failed one is null
// with an `_error` text beside it: Put writes that pair and Shown reads it.
struct ConfigArguments {
    ReaderArguments reader;
    bool json = false;
    std::vector<std::string> settings;
};

// Lets a table be indexed or walked without a null check at each use: a null pointer counts as an
// empty table even if its count is not zero.
template <class T, class Count> std::span<const T> View(const T *values, Count count)
{
    return values != nullptr ? std::span<const T>(values, count) : std::span<const T>();
}

// A table value beside its index; null when the reader's table has no such entry.
template <class T> ordered_json At(std::span<const T> table, std::size_t index)
{
    // The index is checked against the table because it comes from the reader: with 10 entries, 9
    // is the last valid index and 10 gives null.
    return index < table.size() ? ordered_json(table[index]) : ordered_json(nullptr);
}

// One reading under `key`. A reading the reader cannot give is null with the
// status beside it, so one unsupported setting does not hide the others. The
// status is described at once, while the last-error record is still its own.
void Put(ordered_json &out, const std::string &key, RFID_STATUS status, RFID_HANDLE32 handle,
         const std::function<ordered_json()> &value)
{
    // value is called only after success, because the variables it captures are meant to be filled
    // by the call whose status this is.
    if (status == RFID_API_SUCCESS) {
        out[key] = value();
        return;
    }
    // The key is set on failure too: Shown looks it up in a const object, where a missing key is
    // not allowed.
    out[key] = nullptr;
    out[key + "_error"] = DescribeStatus(status, handle);
}

// Collects the readings of one antenna, numbered from 1. A failed library call costs only the keys
// that depend on it. caps must come from the same reader, since the indexes are resolved against
// its tables.
ordered_json ReadAntenna(RFID_HANDLE32 handle, const READER_CAPSA &caps, uint16_t antenna)
{
    ordered_json out;
    out["antenna"] = antenna;
    BOOLEAN connected = 0;
    int32_t gain = 0;
    // The library call is an argument, so it has finished before Put can run the lambda; the
    // lambda captures by reference and therefore sees the values the call stored.
    Put(out, "properties", RFID_GetPhysicalAntennaProperties(handle, antenna, &connected, &gain), handle,
        [&] {
            return ordered_json{{"connected", connected != 0}, {"gain", gain}};
        });

    uint16_t sensitivity = 0, power = 0, frequency = 0;
    // One call delivers three settings, so the next three readings share its status; if it fails,
    // each of them becomes null with an error text of its own.
    const RFID_STATUS rf = RFID_GetAntennaConfig(handle, antenna, &sensitivity, &power, &frequency);
    Put(out, "receive_sensitivity", rf, handle, [&] {
        const auto &table = caps.receiveSensitivityTable;
        return ordered_json{
            {"index", sensitivity},
            {"db", At(View(table.pReceiveSensitivityValueList, table.numValues), sensitivity)}};
    });
    Put(out, "transmit_power", rf, handle, [&] {
        const auto &table = caps.transmitPowerLevelTable;
        // The table holds hundredths of a dBm. Dividing by 100.0 and not by 100 keeps the
        // fraction: 3000 becomes 30.0 and 2525 becomes 25.25.
        const ordered_json centi = At(View(table.pPowerValueList, table.numValues), power);
        return ordered_json{{"index", power},
                            {"dbm", centi.is_null() ? centi : ordered_json(centi.get<int>() / 100.0)}};
    });
    Put(out, "frequency", rf, handle, [&] {
        ordered_json f{{"index", frequency}};
        // The key that is present tells Print how to word the index: hop_table_frequencies on a
        // hopping reader, even if it is null because no table has that identifier, and
        // frequency_khz otherwise.
        if (caps.hoppingEnabled) {
            // On a hopping reader the index is a hop table's identifier, not a position.
            f["hop_table_frequencies"] = nullptr;
            for (const FREQ_HOP_TABLE &t : View(caps.freqHopInfo.pFreqTables, caps.freqHopInfo.numTables))
                if (t.hopTableID == frequency)
                    f["hop_table_frequencies"] = t.numFreq;
        } else {
            // A fixed channel counts from 1.
            f["frequency_khz"] =
                frequency == 0
                    ? ordered_json(nullptr)
                    : At(View(caps.fixedFreqInfo.pFreqList, caps.fixedFreqInfo.numFreq), frequency - 1u);
        }
        return f;
    });

    uint32_t mode = 0, tari = 0;
    Put(out, "rf_mode", RFID_GetRFMode(handle, antenna, &mode, &tari), handle, [&] {
        ordered_json identifier = nullptr;
        // The mode index is looked up in the first UHF table only. With no table, or an index past
        // its end, the identifier stays null while the index and tari are still reported.
        if (caps.rfModes.numTables > 0 && caps.rfModes.pUHFTables != nullptr) {
            const RF_MODE_TABLE &table = caps.rfModes.pUHFTables[0];
            if (table.pTableEntries != nullptr && mode < table.numEntries)
                identifier = table.pTableEntries[mode].modeIdentifier;
        }
        return ordered_json{{"index", mode}, {"tari", tari}, {"mode", identifier}};
    });

    SINGULATION_CONTROL control{};
    Put(out, "singulation", RFID_GetSingulationControl(handle, antenna, &control), handle, [&] {
        return ordered_json{{"session", control.session},
                            {"tag_population", control.tagPopulation},
                            {"tag_transit_time", control.tagTransitTime},
                            {"state_aware", control.stateAware != 0},
                            {"inventory_state", control.inventoryState},
                            {"sl_flag", control.slFlag}};
    });
    return out;
}

// The default covers GPI_PORT_STATE_UNKNOWN and any value other than the two named.
const char *GpiStateName(GPI_PORT_STATE state)
{
    switch (state) {
    case GPI_PORT_STATE_LOW:
        return "low";
    case GPI_PORT_STATE_HIGH:
        return "high";
    default:
        return "unknown";
    }
}

// Walks the antennas, outputs and inputs, then the reader-wide settings. It has no failure result
// of its own: a reading that cannot be had is recorded as such in its place.
ordered_json ReadSettings(RFID_HANDLE32 handle, const READER_CAPSA &caps)
{
    ordered_json out;
    ordered_json antennas = ordered_json::array();
    // The test against 0 catches the counter wrapping round: with a count of 65535, the step after
    // the last antenna gives 0, which still satisfies <= and would keep the loop going. The port
    // loops below need it for the same reason.
    for (uint16_t antenna = 1; antenna <= caps.numAntennas && antenna != 0; ++antenna)
        antennas.push_back(ReadAntenna(handle, caps, antenna));
    out["antennas"] = std::move(antennas);

    ordered_json gpos = ordered_json::array();
    for (uint16_t port = 1; port <= caps.numGPOs && port != 0; ++port) {
        ordered_json gpo{{"port", port}};
        BOOLEAN state = 0;
        Put(gpo, "state", RFID_GetGPOState(handle, port, &state), handle, [&] { return state != 0; });
        gpos.push_back(std::move(gpo));
    }
    out["gpos"] = std::move(gpos);

    ordered_json gpis = ordered_json::array();
    for (uint16_t port = 1; port <= caps.numGPIs && port != 0; ++port) {
        ordered_json gpi{{"port", port}};
        BOOLEAN enabled = 0;
        GPI_PORT_STATE state = GPI_PORT_STATE_UNKNOWN;
        // One call answers both keys, so enabled and state are either both present or both null.
        const RFID_STATUS status = RFID_GetGPIState(handle, port, &enabled, &state);
        Put(gpi, "enabled", status, handle, [&] { return enabled != 0; });
        Put(gpi, "state", status, handle, [&] { return GpiStateName(state); });
        gpis.push_back(std::move(gpi));
    }
    out["gpis"] = std::move(gpis);

    uint16_t duty = 0;
    Put(out, "duty_cycle", RFID_GetDutyCycle(handle, &duty), handle, [&] {
        const ordered_json percent =
            caps.pDutyCycleTable != nullptr
                ? At(View(caps.pDutyCycleTable->pDutyCycleValueList, caps.pDutyCycleTable->numValues), duty)
                : ordered_json(nullptr);
        return ordered_json{{"index", duty}, {"percent", percent}};
    });
    BOOLEAN radio = 0;
    Put(out, "radio_power", RFID_GetRadioPowerState(handle, &radio), handle,
        [&] { return radio != 0 ? "on" : "off"; });
    return out;
}

std::string Text(const ordered_json &value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// The reading under `key` formatted, or "n/a" with the reason it is missing.
std::string Shown(const ordered_json &object, const std::string &key,
                  const std::function<std::string(const ordered_json &)> &format)
{
    // Relies on Put having written the key. format is not called for a null reading, so the
    // formatters can read its members without testing first.
    const ordered_json &value = object[key];
    if (!value.is_null())
        return format(value);
    const auto error = object.find(key + "_error");
    return error != object.end() ? "n/a (" + Text(*error) + ")" : "n/a";
}

// For index 12 with the value 30.0 and the unit " dBm", the result is "index 12 (30.0 dBm)". A
// null value means the index found no table entry; the index itself is still shown.
std::string WithValue(const ordered_json &reading, const char *valueKey, const char *unit)
{
    const ordered_json &value = reading[valueKey];
    return "index " + Text(reading["index"]) +
           (value.is_null() ? " (not in the reader's table)" : " (" + Text(value) + unit + ")");
}

// Readable form: one line per reading. Status texts may carry the reader's
// own words, so every line goes through the tool's escaping.
void Print(const ordered_json &settings)
{
    auto line = [](const std::string &label, const std::string &value) {
        std::printf("%-28s %s\n", log::Printable(label).c_str(), log::Printable(value).c_str());
    };
    for (const ordered_json &a : settings["antennas"]) {
        std::printf("Antenna %s\n", Text(a["antenna"]).c_str());
        line("  Connected", Shown(a, "properties", [](const ordered_json &p) {
                 return std::string(p["connected"].get<bool>() ? "yes" : "no") + " (gain " + Text(p["gain"]) +
                        ")";
             }));
        line("  Receive sensitivity", Shown(a, "receive_sensitivity",
                                            [](const ordered_json &r) { return WithValue(r, "db", " dB"); }));
        line("  Transmit power",
             Shown(a, "transmit_power", [](const ordered_json &r) { return WithValue(r, "dbm", " dBm"); }));
        line("  Frequency", Shown(a, "frequency", [](const ordered_json &f) {
                 if (f.contains("hop_table_frequencies"))
                     return "hop table " + Text(f["index"]) +
                            (f["hop_table_frequencies"].is_null()
                                 ? std::string(" (not in the reader's tables)")
                                 : " (" + Text(f["hop_table_frequencies"]) + " frequencies)");
                 return "channel " + Text(f["index"]) +
                        (f["frequency_khz"].is_null() ? std::string(" (not in the reader's table)")
                                                      : " (" + Text(f["frequency_khz"]) + " kHz)");
             }));
        line("  RF mode", Shown(a, "rf_mode", [](const ordered_json &m) {
                 return "index " + Text(m["index"]) +
                        (m["mode"].is_null() ? "" : " (mode " + Text(m["mode"]) + ")") + ", tari " +
                        Text(m["tari"]) + " ns";
             }));
        line("  Singulation", Shown(a, "singulation", [](const ordered_json &s) {
                 return "session " + Text(s["session"]) + ", population " + Text(s["tag_population"]) +
                        ", transit time " + Text(s["tag_transit_time"]) + " ms, state-aware " +
                        (s["state_aware"].get<bool>() ? "yes" : "no");
             }));
    }
    for (const ordered_json &g : settings["gpos"])
        line("GPO " + Text(g["port"]), Shown(g, "state", [](const ordered_json &s) {
                 return std::string(s.get<bool>() ? "high" : "low");
             }));
    for (const ordered_json &g : settings["gpis"])
        line("GPI " + Text(g["port"]), Shown(g, "enabled",
                                             [](const ordered_json &e) {
                                                 return std::string(e.get<bool>() ? "enabled" : "disabled");
                                             }) +
                                           ", " + Shown(g, "state", Text));
    line("Duty cycle",
         Shown(settings, "duty_cycle", [](const ordered_json &d) { return WithValue(d, "percent", " %"); }));
    line("Radio power", Shown(settings, "radio_power", Text));
}

bool ReadCaps(const ConfigArguments &args, RFID_HANDLE32 handle, READER_CAPSA &caps)
{
    const RFID_STATUS status = RFID_GetReaderCapsA(handle, &caps);
    if (status == RFID_API_SUCCESS)
        return true;
    Diagnostic("cannot read the capabilities of %s: %s", args.reader.address.c_str(),
               DescribeStatus(status, handle).c_str());
    return false;
}

// Returns 1 only when the capabilities cannot be read. Single settings that could not be read are
// shown as missing, and the result is still 0.
int RunShow(const ConfigArguments &args, ConnectedReader &reader)
{
    READER_CAPSA caps{};
    if (!ReadCaps(args, reader.Handle(), caps))
        return 1;
    const ordered_json settings = ReadSettings(reader.Handle(), caps);
    if (args.json)
        PrintJson(settings);
    else
        Print(settings);
    return 0;
}

int RunSet(const ConfigArguments &args, const std::vector<ConfigSetting> &settings, ConnectedReader &reader)
{
    READER_CAPSA caps{};
    if (!ReadCaps(args, reader.Handle(), caps))
        return 1;
    int exitCode = 0;
    // With --json the outcome of every setting is one object, printed once all were tried.
    ordered_json outcomes = ordered_json::array();
    for (const ConfigSetting &setting : settings) {
        const std::string name = log::Printable(setting.text);
        std::string chosen;
        const std::optional<std::string> error = ApplySetting(setting, reader.Handle(), caps, chosen);
        if (error) {
            Diagnostic("cannot set %s on %s: %s", name.c_str(), args.reader.address.c_str(),
                       log::Printable(*error).c_str());
            exitCode = 1;
        } else if (!args.json) {
            std::printf("set %s%s\n", name.c_str(), chosen.empty() ? "" : (" (" + chosen + ")").c_str());
        }
        ordered_json outcome = {{"setting", setting.text}, {"ok", !error}};
        if (error)
            outcome["error"] = *error;
        if (!chosen.empty())
            outcome["chosen"] = chosen;
        outcomes.push_back(std::move(outcome));
    }
    if (args.json)
        PrintJson({{"reader", args.reader.address}, {"settings", std::move(outcomes)}});
    return exitCode;
}

} // namespace

void AddConfigCommand(CLI::App &app, int &exitCode)
{
    auto args = std::make_shared<ConfigArguments>();
    CLI::App *command =
        app.add_subcommand("config", "Print a reader's current settings, or change them with `set`");
    AddReaderArguments(*command, args->reader);
    command->add_flag("--json", args->json,
                      "Print the settings (with set: the outcome of each change) as one JSON object");
    CLI::App *set = command->add_subcommand("set", "Change settings, in the order given");
    set->add_option("settings", args->settings, std::string("KEY=VALUE... : ") + ConfigSettingKeys())
        ->required();
    // The options of `config` are taken after `set` and its settings too.
    set->fallthrough();
    command->callback([args, set, &exitCode] {
        if (!set->parsed()) {
            exitCode =
                WithReader(args->reader, [&](ConnectedReader &reader) { return RunShow(*args, reader); });
            return;
        }
        // Every setting is checked before connecting: a typo must not leave
        // the reader half configured.
        std::vector<ConfigSetting> settings;
        bool bad = false;
        for (const std::string &text : args->settings) {
            Parsed<ConfigSetting> parsed = ParseConfigSetting(text);
            if (!parsed) {
                UsageError(log::Printable(parsed.error), "config");
                bad = true;
            } else {
                settings.push_back(std::move(*parsed.value));
            }
        }
        if (bad) {
            exitCode = 2;
            return;
        }
        exitCode = WithReader(args->reader,
                              [&](ConnectedReader &reader) { return RunSet(*args, settings, reader); });
    });
}

} // namespace rfidlink::tool
