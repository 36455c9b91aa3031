// What the emulated reader is: its capabilities (reported by
// GET_READER_CAPABILITIES and used to check requests) and its initial tags,
// read from a JSON file or left at the defaults of a four-antenna reader.
//
// A reader has vendor (161) capabilities only when `vendor` is set: then it
// reports the vendor capability parameters and keeps the vendor configuration
// parameters. Without them (the default) it is a plain LLRP reader that
// refuses every vendor parameter and message. "vendor": null in JSON takes a
// profile's vendor capabilities away; "profile" (first in "capabilities")
// starts from a named capability set (see ProfileCapabilities).
//
// File shape (every key optional):
//   { "capabilities": { "manufacturer": 161, "model": 7000, "firmware": "5.2.0",
//       "antennas": 4, "gpis": 4, "gpos": 4, "utc_clock": true,
//       "can_set_antenna_properties": true, "country_code": 840,
//       "communications_standard": 1, "hopping": true,
//       "receive_sensitivity": [-80, -70], "transmit_power": [1000, 1500, 3000],
//       "hop_tables": [{"id": 1, "frequencies": [902750, 903250]}],
//       "fixed_frequencies": [865700],
//       "rf_modes": [{"id": 1, "dr": 1, "m": 2, "forward_link": 2, "spectral_mask": 2,
//                     "bdr": 320000, "pie": 1500, "min_tari": 6250, "max_tari": 25000,
//                     "step_tari": 6250, "epc_hag_tc": false}],
//       "block_erase": true, "block_write": true, "max_select_filters": 2,
//       "state_aware_singulation": true, "max_rospecs": 8, "max_accessspecs": 16,
//       "max_opspecs_per_accessspec": 8, "omit": ["UHFBandCapabilities"],
//       "vendor": { "radio_power_state": true, "tag_events": true, "rssi_filter": true,
//                   "find_item": true, "portal_directionality": false, "recommission": true,
//                   "block_permalock": true, "write_umi": true, "nxp": true, "fujitsu": false,
//                   "impinj": true, "duty_cycles": [100, 50],
//                   "versions": [{"module": "RFID", "version": "1.0.4"}] } },
//     "generate_tags": 10,
//   (and "profile": "fixed" | "handheld" | "plain" | "many-antennas" as the
//    first key of "capabilities")
//     "tags": [{ "epc": "300011112222333344445555", "tid": "E2801160200000010000",
//                "user": "0000...", "user_words": 32, "kill_password": 0,
//                "access_password": 0, "antennas": {"1": -50, "2": -60},
//                "locks": {"user": "locked"}, "eas": true, "relative_distance": 40,
//                "distance": 2.5,
//                "chip": "generic" | "nxp" | "fujitsu" | "impinj" }] }
// A tag's chip decides which chip commands it answers (generic when left out);
// its "distance" (metres from the antennas, 1 when left out) decides the
// transmit power that wakes it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/gen2_tag.h"

namespace rfidlink::sim {

struct RfModeEntry {
    uint32_t id = 0;
    uint8_t dr = 1;          // 0 DRV_8, 1 DRV_64_3
    uint8_t m = 0;           // 0 FM0, 1 M2, 2 M4, 3 M8
    uint8_t forwardLink = 2; // 0 PR_ASK, 1 SSB_ASK, 2 DSB_ASK
    uint8_t spectralMask = 0;
    bool epcHagTc = false;
    uint32_t bdr = 0;
    uint32_t pie = 0;
    uint32_t minTari = 0;
    uint32_t maxTari = 0;
    uint32_t stepTari = 0;
};

struct HopTable {
    uint8_t id = 0;
    std::vector<uint32_t> frequencies; // kHz
};

// The vendor capability parameters the reader announces.
struct VendorCapabilities {
    bool radioPowerState = true; // QuonGeneralCapabilities
    bool tagEvents = true;       // QuonTagEventsGenerationCapabilities
    bool rssiFilter = true;      // QuonFilterCapabilities
    bool findItem = true;        // QuonLocationCapabilities
    bool portalDirectionality = false;
    bool recommission = true; // QuonC1G2LLRPCapabilities
    bool blockPermalock = true;
    bool writeUmi = true;
    bool nxp = true;
    bool fujitsu = false;
    bool impinj = true;
    std::vector<uint16_t> dutyCycles = {100, 75, 50}; // QuonRadioDutyCycleTable; empty: none sent
    struct Version {
        std::string module;
        std::string version;
    };
    std::vector<Version> versions = {{"Application", "5.2.0"},
                                     {"Radio Firmware", "2.1.18"}}; // QuonVersionList
};

struct Capabilities {
    uint32_t manufacturer = 161;
    uint32_t model = 7000;
    std::string firmware = "5.2.0";
    uint16_t antennas = 4;
    uint16_t gpis = 4;
    uint16_t gpos = 4;
    bool utcClock = true;
    bool canSetAntennaProperties = true;
    uint16_t countryCode = 840;
    uint16_t communicationsStandard = 1; // United States (FCC)
    bool hopping = true;
    std::vector<int16_t> receiveSensitivity = {-80, -75, -70, -65, -60};
    std::vector<int16_t> transmitPower = {1000, 1500, 2000, 2500, 3000};
    std::vector<HopTable> hopTables = {{1, {902750, 903250, 903750, 904250}}};
    std::vector<uint32_t> fixedFrequencies;
    std::vector<RfModeEntry> rfModes = {
        {1, 1, 2, 2, 2, false, 320000, 1500, 6250, 25000, 6250},
        {2, 1, 3, 2, 2, false, 160000, 2000, 12500, 25000, 6250},
    };
    bool blockErase = true;
    bool blockWrite = true;
    uint16_t maxSelectFilters = 2;
    bool stateAwareSingulation = true;
    bool canReportBufferFillWarning = true;
    bool supportsEventAndReportHolding = true;
    uint8_t maxPriorityLevels = 1;
    uint32_t maxRoSpecs = 8;
    uint32_t maxSpecsPerRoSpec = 4;
    uint32_t maxInventoryParameterSpecsPerAiSpec = 1;
    uint32_t maxAccessSpecs = 16;
    uint32_t maxOpSpecsPerAccessSpec = 8;
    std::optional<VendorCapabilities> vendor; // none: a plain LLRP reader
    // Capability parameters left out of the answer, by their LLRP names
    // (GeneralDeviceCapabilities, LLRPCapabilities, RegulatoryCapabilities,
    // UHFBandCapabilities, C1G2LLRPCapabilities: the ones a reader may leave
    // out), for a reader that announces too little.
    std::vector<std::string> omit;
};

// Named capability sets:
//   "plain"          the defaults above, without vendor capabilities;
//   "fixed"          a four-antenna fixed reader with the vendor capabilities;
//   "handheld"       a one-antenna handheld (model 3190) with vendor capabilities,
//                    fixed frequencies instead of hopping;
//   "many-antennas"  a 32-antenna fixed reader with vendor capabilities.
// nullopt for another name.
std::optional<Capabilities> ProfileCapabilities(std::string_view name);
// The names ProfileCapabilities knows, for help texts.
const std::vector<std::string> &ProfileNames();

struct SimConfig {
    Capabilities capabilities;
    std::vector<Gen2Tag> tags;
};

// One change of a GPI port's level, at a time after a connection starts.
struct GpiChange {
    std::chrono::milliseconds at{0};
    uint16_t port = 0;
    bool high = false;
};

// A GPI script: one change a line, "time_ms port state" (state 0 or 1, low
// or high), blank lines and lines starting with # left out. The changes come
// back in time order; a port beyond `gpis` or a malformed line fails.
std::optional<std::vector<GpiChange>> ParseGpiScript(const std::string &text, uint16_t gpis,
                                                     std::string &error);
std::optional<std::vector<GpiChange>> LoadGpiScript(const std::string &path, uint16_t gpis,
                                                    std::string &error);

// The most readers one emulator process serves.
inline constexpr std::size_t kMaxReaders = 4096;

// The listening ports of the readers of one emulator process: the
// comma-separated `list` when given (as many readers as it names; a reader
// count given too must match), else `readers` consecutive ports from `first`.
// Port 0 has each reader pick a free one. A port above 65535, one named twice,
// or more than kMaxReaders fails with a reason in error.
std::optional<std::vector<uint16_t>> ReaderPorts(std::size_t readers, uint16_t first, std::string_view list,
                                                 std::string &error);

// Reads a configuration file; on failure returns nullopt and a reason in error.
std::optional<SimConfig> LoadConfigFile(const std::string &path, std::string &error);
// The same from JSON text (tests).
std::optional<SimConfig> ParseConfig(const std::string &json, std::string &error);

} // namespace rfidlink::sim
