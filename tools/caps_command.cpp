// rfidlink caps HOST[:PORT] [--json]: what a reader says it is and can do,
// as readable text or as one JSON object.
#include "commands.h"
#include "connected_reader.h"
#include "diagnostics.h"
#include "json_output.h"

#include "log/printable_text.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rfidlink::tool {
namespace {

using nlohmann::ordered_json;

// Reads a reader's capabilities into a wide and a narrow record and merges them into one ordered
// JSON object, the source of both output forms. RunCaps makes the two reads, ToJson copies the
// records, and then either PrintJson or Print writes the result. Print and PowerTable look values
// up by the keys ToJson sets, so a renamed key must change on both sides. AddCapsCommand only
// registers the work; it runs from the callback, inside WithReader, which hands over the reader.
struct CapsArguments {
    ReaderArguments reader;
    bool json = false;
};

// A null pointer gives an empty span whatever the count says, so callers can loop without a check
// of their own. With a non-null pointer the count must be the real number of elements. The span
// copies nothing, so the record's memory must stay valid while it is used.
template <class T, class Count> std::span<const T> View(const T *values, Count count)
{
    return values != nullptr ? std::span<const T>(values, count) : std::span<const T>();
}

// The support flags by name, in the record's order; the two flags the narrow
// record lacks come from the wide one.
ordered_json SupportFlags(const READER_CAPS &caps)
{
    const std::pair<const char *, BOOLEAN> flags[] = {
        {"utc_clock", caps.utcClockSupported},
        {"block_erase", caps.blockEraseSupported},
        {"block_write", caps.blockWriteSupported},
        {"state_aware_singulation", caps.stateAwareSingulationSupported},
        {"recommission", caps.recommissionSupported},
        {"block_permalock", caps.blockPermalockSupported},
        {"write_umi", caps.writeUMISupported},
        {"radio_power_control", caps.radioPowerControlSupported},
        {"tag_event_reporting", caps.tagEventReportingSupported},
        {"rssi_filter", caps.rssiFilterSupported},
        {"nxp_commands", caps.nxpCommandsSupported},
        {"tag_locating", caps.tagLocatingSupported},
        {"fujitsu_commands", caps.fujitsuCommandsSupported},
        {"impinj_commands", caps.impinjCommandsSupported},
        {"portal_directionality", caps.portalDirectionalitySupported},
    };
    ordered_json out = ordered_json::object();
    // The comparison stores a JSON true or false; Print reads these with get<bool>(), which throws
    // on a number.
    for (const auto &[name, value] : flags)
        out[name] = value != 0;
    return out;
}

// The order of the assignments is the order of the output, since ordered_json keeps insertion
// order. Values are copied out of the records, so the result holds no pointers into them.
ordered_json ToJson(const READER_CAPS &wide, const READER_CAPSA &caps)
{
    ordered_json out;
    // Any type other than READER_ID_EPC is written as MAC.
    out["reader_id"] = {{"type", caps.readerIDType == READER_ID_EPC ? "EPC" : "MAC"}, {"id", caps.readerID}};
    out["firmware_version"] = caps.firmWareVersion;
    out["model"] = caps.modelName;
    out["antennas"] = caps.numAntennas;
    out["gpis"] = caps.numGPIs;
    out["gpos"] = caps.numGPOs;
    out["country_code"] = caps.countryCode;
    out["communication_standard"] = caps.communicationStandard;
    out["max_prefilters"] = caps.maxNumPreFilters;
    out["max_operations_in_access_sequence"] = caps.maxNumOperationsInAccessSequence;
    out["supports"] = SupportFlags(wide);
    // Starts from array() so that an empty table becomes [] and not null.
    auto list = [](auto values) {
        ordered_json array = ordered_json::array();
        for (auto value : values)
            array.push_back(value);
        return array;
    };
    out["receive_sensitivity"] = list(View(caps.receiveSensitivityTable.pReceiveSensitivityValueList,
                                           caps.receiveSensitivityTable.numValues));
    // Kept as a view because it is walked twice: once for the raw hundredths of a dBm and once for
    // dBm.
    const auto power =
        View(caps.transmitPowerLevelTable.pPowerValueList, caps.transmitPowerLevelTable.numValues);
    out["transmit_power"] = list(power);
    ordered_json dbm = ordered_json::array();
    // Dividing by 100.0 keeps the fraction: 2950 becomes 29.5, where an integer division would
    // give 29.
    for (int16_t value : power)
        dbm.push_back(value / 100.0);
    out["transmit_power_dbm"] = std::move(dbm);
    ordered_json modes = ordered_json::array();
    for (const RF_MODE_TABLE &table : View(caps.rfModes.pUHFTables, caps.rfModes.numTables)) {
        ordered_json entries = ordered_json::array();
        // The inner list goes through View as well, so a mode table without entries still appears,
        // with an empty "entries" array.
        for (const RF_MODE_TABLE_ENTRY &e : View(table.pTableEntries, table.numEntries))
            entries.push_back({{"mode", e.modeIdentifier},
                               {"divide_ratio", e.divideRatio},
                               {"bdr", e.bdrValue},
                               {"modulation", e.modulation},
                               {"forward_link_modulation", e.forwardLinkModulation},
                               {"pie", e.pieValue},
                               {"min_tari", e.minTariValue},
                               {"max_tari", e.maxTariValue},
                               {"step_tari", e.stepTariValue},
                               {"spectral_mask", e.spectralMaskIndicator},
                               {"epc_hag_tc", e.epcHAGTCConformance != 0}});
        modes.push_back({{"protocol", table.protocol}, {"entries", std::move(entries)}});
    }
    out["rf_mode_tables"] = std::move(modes);
    out["hopping"] = caps.hoppingEnabled != 0;
    ordered_json hops = ordered_json::array();
    for (const FREQ_HOP_TABLE &table : View(caps.freqHopInfo.pFreqTables, caps.freqHopInfo.numTables))
        hops.push_back(
            {{"id", table.hopTableID}, {"frequencies_khz", list(View(table.pFreqList, table.numFreq))}});
    out["hop_tables"] = std::move(hops);
    out["fixed_frequencies_khz"] = list(View(caps.fixedFreqInfo.pFreqList, caps.fixedFreqInfo.numFreq));
    // The table itself is behind a pointer here. View checks only the list pointer, so this one
    // has to be tested before its fields are read.
    out["duty_cycles_percent"] =
        caps.pDutyCycleTable != nullptr
            ? list(View(caps.pDutyCycleTable->pDutyCycleValueList, caps.pDutyCycleTable->numValues))
            : ordered_json::array();
    ordered_json versions = ordered_json::array();
    if (caps.pVersionInfo != nullptr)
        for (const VERSION_INFOA &v : View(caps.pVersionInfo->pVersionList, caps.pVersionInfo->numModules))
            versions.push_back({{"module", v.moduleName}, {"version", v.moduleVersion}});
    out["versions"] = std::move(versions);
    return out;
}

// The power table in dBm by index; a long table of even steps (the usual
// kind, a hundred entries and more) as its range and step.
std::string PowerTable(const ordered_json &table)
{
    // The raw table holds 16-bit values; as int32_t the difference of any two fits.
    std::vector<int32_t> values;
    for (const ordered_json &value : table)
        values.push_back(value.get<int32_t>());
    auto dbm = [](int32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", value / 100.0);
        return std::string(text);
    };
    // The short form needs more than 8 entries, which also guarantees that values[0] and values[1]
    // exist below.
    bool even = values.size() > 8;
    // Compares each later gap with the first one; a single different gap ends the loop and selects
    // the full list.
    for (std::size_t i = 2; even && i < values.size(); ++i)
        even = values[i] - values[i - 1] == values[1] - values[0];
    // For 81 values from 1000 to 3000, 25 apart, this gives "10.00 to 30.00 in steps of 0.25
    // (index 0 to 80)".
    if (even)
        return dbm(values.front()) + " to " + dbm(values.back()) + " in steps of " +
               dbm(values[1] - values[0]) + " (index 0 to " + std::to_string(values.size() - 1) + ")";
    std::string out;
    // A short or uneven table is listed in full, as in "0: 10.00  1: 15.00".
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i == 0 ? "" : "  ") + std::to_string(i) + ": " + dbm(values[i]);
    return out.empty() ? "-" : out;
}

// Readable form: one line per scalar, one per table. Labels and values
// carry the reader's own texts (identifier, versions, module names), so
// both are printed with their control characters escaped.
void Print(const ordered_json &caps)
{
    auto line = [](const std::string &label, const std::string &value) {
        std::printf("%-34s %s\n", log::Printable(label).c_str(), log::Printable(value).c_str());
    };
    // Strings are taken as they are because dump() would put them in quotes; numbers and arrays go
    // through dump(), so a list prints as [1,2,3].
    auto text = [](const ordered_json &value) {
        return value.is_string() ? value.get<std::string>() : value.dump();
    };
    // caps is const, and operator[] on a const object must not be given a missing key: nothing is
    // inserted and the behaviour is undefined. Each key read in this function has to be one that
    // ToJson always sets.
    line("Reader ID", caps["reader_id"]["id"].get<std::string>() + " (" +
                          caps["reader_id"]["type"].get<std::string>() + ")");
    line("Model", text(caps["model"]));
    line("Firmware version", text(caps["firmware_version"]));
    line("Antennas / GPIs / GPOs",
         text(caps["antennas"]) + " / " + text(caps["gpis"]) + " / " + text(caps["gpos"]));
    line("Country code", text(caps["country_code"]));
    line("Communication standard", text(caps["communication_standard"]));
    line("Prefilters per antenna (max)", text(caps["max_prefilters"]));
    line("Operations per access sequence", text(caps["max_operations_in_access_sequence"]));
    std::string supported, unsupported;
    // The flag picks which string grows, and the condition asks whether that same string is still
    // empty: its first name goes in bare, later ones after a blank, as in "utc_clock block_write".
    for (const auto &[name, value] : caps["supports"].items())
        (value.get<bool>() ? supported : unsupported) +=
            (supported.empty() && value.get<bool>()) || (unsupported.empty() && !value.get<bool>())
                ? name
                : " " + name;
    line("Supports", supported.empty() ? "-" : supported);
    line("Does not support", unsupported.empty() ? "-" : unsupported);
    line("Receive sensitivity table (dB)", text(caps["receive_sensitivity"]));
    line("Transmit power table (dBm)", PowerTable(caps["transmit_power"]));
    std::size_t index = 0;
    for (const ordered_json &table : caps["rf_mode_tables"]) {
        line("RF mode table " + std::to_string(index++), std::to_string(table["entries"].size()) + " modes");
        // The strings returned by text() are temporaries that live until the printf call ends, so
        // their c_str() pointers must not be kept beyond it.
        for (const ordered_json &e : table["entries"])
            std::printf("    mode %-6s BDR %-8s M %s  tari %s-%s ns\n", text(e["mode"]).c_str(),
                        text(e["bdr"]).c_str(), text(e["modulation"]).c_str(), text(e["min_tari"]).c_str(),
                        text(e["max_tari"]).c_str());
    }
    line("Frequency hopping", caps["hopping"].get<bool>() ? "yes" : "no");
    for (const ordered_json &table : caps["hop_tables"])
        line("  Hop table " + text(table["id"]) + " (kHz)", text(table["frequencies_khz"]));
    if (!caps["fixed_frequencies_khz"].empty())
        line("Fixed frequencies (kHz)", text(caps["fixed_frequencies_khz"]));
    line("Duty cycles (%)", caps["duty_cycles_percent"].empty() ? "-" : text(caps["duty_cycles_percent"]));
    for (const ordered_json &v : caps["versions"])
        line("Version of " + text(v["module"]), text(v["version"]));
}

// Returns the exit code: 1 when either read fails, before any capability is printed, and 0
// otherwise.
int RunCaps(const CapsArguments &args, ConnectedReader &reader)
{
    // The texts come UTF-8 in the narrow record; two flags only the wide one has.
    READER_CAPS wide{};
    READER_CAPSA caps{};
    // Both calls are made while the list is built, the wide one first, so the narrow read happens
    // even when the wide one failed. The loop then reports the first failure in that order.
    for (RFID_STATUS status :
         {RFID_GetReaderCapsW(reader.Handle(), &wide), RFID_GetReaderCapsA(reader.Handle(), &caps)}) {
        if (status != RFID_API_SUCCESS) {
            Diagnostic("cannot read the capabilities of %s: %s", args.reader.address.c_str(),
                       DescribeStatus(status, reader.Handle()).c_str());
            return 1;
        }
    }
    const ordered_json json = ToJson(wide, caps);
    if (args.json)
        PrintJson(json);
    else
        Print(json);
    return 0;
}

} // namespace

void AddCapsCommand(CLI::App &app, int &exitCode)
{
    // Shared, because the arguments must outlive this function: the parser fills them in later,
    // and the callback's copy of the pointer keeps them alive until then.
    auto args = std::make_shared<CapsArguments>();
    CLI::App *command = app.add_subcommand("caps", "Connect to a reader and print its capabilities");
    AddReaderArguments(*command, args->reader);
    command->add_flag("--json", args->json, "Print the capabilities as one JSON object");
    // exitCode is captured by reference, so the caller's variable must still exist when the
    // command line is parsed.
    command->callback([args, &exitCode] {
        exitCode = WithReader(args->reader, [&](ConnectedReader &reader) { return RunCaps(*args, reader); });
    });
}

} // namespace rfidlink::tool
