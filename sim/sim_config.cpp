// Reading the emulator's JSON configuration into capabilities and tags.
#include "sim/sim_config.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "sim/tag_population.h"

namespace rfidlink::sim {
namespace {

using nlohmann::json;

// Copies a key when present; the json library checks the type and range.
template <class T> void Take(const json &object, const char *key, T &out)
{
    // An absent key leaves `out` as it was, so the caller's default or the profile's value
    // survives. A key that is present with a null is not absent: it goes to get<T>() and is
    // refused there for numbers, booleans and strings.
    if (auto it = object.find(key); it != object.end())
        out = it->get<T>();
}

// A missing key gives an empty vector rather than an error, so a caller that needs the field tests
// for emptiness, as ReadTag does for "epc". Malformed text throws and names the key.
std::vector<uint16_t> HexField(const json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end())
        return {};
    auto words = HexToWords(it->get<std::string>());
    if (!words)
        throw std::invalid_argument(std::string("\"") + key + "\" must be hex text of whole 16-bit words");
    return *words;
}

// The match is exact and case-sensitive, so "Locked" is refused. The exception reaches the user as
// the error text of ParseConfig.
LockState ParseLockState(const std::string &text)
{
    if (text == "unlocked")
        return LockState::Unlocked;
    if (text == "locked")
        return LockState::Locked;
    if (text == "permalocked")
        return LockState::Permalocked;
    if (text == "permaunlocked")
        return LockState::Permaunlocked;
    throw std::invalid_argument("lock state \"" + text +
                                "\" is not one of unlocked, locked, permalocked, permaunlocked");
}

void ReadVendor(const json &v, VendorCapabilities &vendor)
{
    Take(v, "radio_power_state", vendor.radioPowerState);
    Take(v, "tag_events", vendor.tagEvents);
    Take(v, "rssi_filter", vendor.rssiFilter);
    Take(v, "find_item", vendor.findItem);
    Take(v, "portal_directionality", vendor.portalDirectionality);
    Take(v, "recommission", vendor.recommission);
    Take(v, "block_permalock", vendor.blockPermalock);
    Take(v, "write_umi", vendor.writeUmi);
    Take(v, "nxp", vendor.nxp);
    Take(v, "fujitsu", vendor.fujitsu);
    Take(v, "impinj", vendor.impinj);
    Take(v, "duty_cycles", vendor.dutyCycles);
    // A "versions" array replaces the profile's list instead of adding to it; an empty array
    // leaves no versions, and leaving the key out keeps what the profile set.
    if (auto it = v.find("versions"); it != v.end()) {
        vendor.versions.clear();
        for (const json &entry : *it) {
            VendorCapabilities::Version version;
            Take(entry, "module", version.module);
            Take(entry, "version", version.version);
            vendor.versions.push_back(std::move(version));
        }
    }
}

// Works in layers: the profile first, then single keys over it, then checks on the merged result.
// For example {"profile": "handheld", "antennas": 2} keeps model 3190 and the handheld frequencies
// but ends with 2 antennas.
void ReadCapabilities(const json &c, Capabilities &caps)
{
    if (auto it = c.find("profile"); it != c.end()) {
        auto profile = ProfileCapabilities(it->get<std::string>());
        if (!profile)
            throw std::invalid_argument("\"profile\" \"" + it->get<std::string>() +
                                        "\" is not a known profile");
        // This replaces the whole struct, so it has to stay ahead of the Take calls; after them it
        // would wipe the values they had read.
        caps = std::move(*profile);
    }
    Take(c, "manufacturer", caps.manufacturer);
    Take(c, "model", caps.model);
    Take(c, "firmware", caps.firmware);
    Take(c, "antennas", caps.antennas);
    Take(c, "gpis", caps.gpis);
    Take(c, "gpos", caps.gpos);
    Take(c, "utc_clock", caps.utcClock);
    Take(c, "can_set_antenna_properties", caps.canSetAntennaProperties);
    Take(c, "country_code", caps.countryCode);
    Take(c, "communications_standard", caps.communicationsStandard);
    Take(c, "hopping", caps.hopping);
    Take(c, "receive_sensitivity", caps.receiveSensitivity);
    Take(c, "transmit_power", caps.transmitPower);
    Take(c, "fixed_frequencies", caps.fixedFrequencies);
    Take(c, "block_erase", caps.blockErase);
    Take(c, "block_write", caps.blockWrite);
    Take(c, "max_select_filters", caps.maxSelectFilters);
    Take(c, "state_aware_singulation", caps.stateAwareSingulation);
    Take(c, "max_rospecs", caps.maxRoSpecs);
    Take(c, "max_accessspecs", caps.maxAccessSpecs);
    Take(c, "max_opspecs_per_accessspec", caps.maxOpSpecsPerAccessSpec);
    Take(c, "omit", caps.omit);
    // As with the vendor versions, the given tables replace the profile's as a whole. Each entry
    // starts from a fresh HopTable, so a key left out takes that type's default and not the value
    // of the entry before it.
    if (auto it = c.find("hop_tables"); it != c.end()) {
        caps.hopTables.clear();
        for (const json &table : *it) {
            HopTable hop;
            Take(table, "id", hop.id);
            Take(table, "frequencies", hop.frequencies);
            caps.hopTables.push_back(std::move(hop));
        }
    }
    if (auto it = c.find("rf_modes"); it != c.end()) {
        caps.rfModes.clear();
        for (const json &mode : *it) {
            RfModeEntry entry;
            Take(mode, "id", entry.id);
            Take(mode, "dr", entry.dr);
            Take(mode, "m", entry.m);
            Take(mode, "forward_link", entry.forwardLink);
            Take(mode, "spectral_mask", entry.spectralMask);
            Take(mode, "epc_hag_tc", entry.epcHagTc);
            Take(mode, "bdr", entry.bdr);
            Take(mode, "pie", entry.pie);
            Take(mode, "min_tari", entry.minTari);
            Take(mode, "max_tari", entry.maxTari);
            Take(mode, "step_tari", entry.stepTari);
            caps.rfModes.push_back(entry);
        }
    }
    // Three cases: without the key the profile's vendor part stays, an explicit null removes it,
    // and an object is laid over it. The emplace is needed for a profile that has no vendor part,
    // because dereferencing an empty optional is undefined.
    if (auto it = c.find("vendor"); it != c.end()) {
        if (it->is_null()) {
            caps.vendor.reset();
        } else {
            if (!caps.vendor)
                caps.vendor.emplace();
            ReadVendor(*it, *caps.vendor);
        }
    }
    // Checked last so that the rules hold for the combination of defaults, profile and file. An
    // empty "rf_modes" array, for instance, clears the list above and is refused here.
    if (caps.antennas == 0)
        throw std::invalid_argument("\"antennas\" must be at least 1");
    if (caps.receiveSensitivity.empty() || caps.transmitPower.empty() || caps.rfModes.empty())
        throw std::invalid_argument(
            "\"receive_sensitivity\", \"transmit_power\" and \"rf_modes\" need at least one entry");
}

Gen2Tag ReadTag(const json &t, uint16_t antennas)
{
    static const std::pair<const char *, LockField> kLockKeys[] = {
        {"kill_password", LockField::KillPassword},
        {"access_password", LockField::AccessPassword},
        {"epc", LockField::Epc},
        {"tid", LockField::Tid},
        {"user", LockField::User}};
    Gen2Tag::Options options;
    options.epc = HexField(t, "epc");
    if (options.epc.empty())
        throw std::invalid_argument("every tag needs an \"epc\"");
    options.tid = HexField(t, "tid");
    // The data is kept apart from the options because it can only be written once the tag exists;
    // here its length just sets the default size of the user bank. Data of 2 words with
    // "user_words" 8 gives a bank of 8 words, with the data written from word 0.
    const std::vector<uint16_t> user = HexField(t, "user");
    options.userWords = static_cast<uint16_t>(user.size());
    Take(t, "user_words", options.userWords);
    // Also catches data too long for the 16-bit count: 65537 words would be cut to 1 by the cast
    // above, and 1 is smaller than 65537, so it throws.
    if (options.userWords < user.size())
        throw std::invalid_argument("\"user_words\" is smaller than the \"user\" data");
    Take(t, "kill_password", options.killPassword);
    Take(t, "access_password", options.accessPassword);
    // The default of 32 words applies only when neither key is present, which is why it tests the
    // keys and not the size: an explicit "user_words" of 0 stays 0.
    if (!t.contains("user") && !t.contains("user_words"))
        options.userWords = 32;
    Gen2Tag tag(std::move(options));
    if (!user.empty())
        tag.Write(MemoryBank::User, 0, user, 0);
    // The keys are antenna numbers written as JSON strings and the values are RSSI, as in {"2":
    // -60}. Antennas that are not named get no SetVisible call, so an empty object makes none. The
    // range is checked before the cast to 16 bits, which would otherwise turn 65537 into antenna
    // 1.
    if (auto it = t.find("antennas"); it != t.end()) {
        for (const auto &[key, rssi] : it->items()) {
            const unsigned long antenna = std::stoul(key);
            if (antenna == 0 || antenna > antennas)
                throw std::invalid_argument("tag antenna " + key + " is not an antenna of the reader");
            tag.SetVisible(static_cast<uint16_t>(antenna), rssi.get<int8_t>());
        }
    } else {
        for (uint16_t antenna = 1; antenna <= antennas; ++antenna)
            tag.SetVisible(antenna, -55);
    }
    if (auto it = t.find("chip"); it != t.end()) {
        const std::optional<ChipKind> chip = ChipKindFromName(it->get<std::string>());
        if (!chip)
            throw std::invalid_argument("tag \"chip\" must be generic, nxp, fujitsu or impinj");
        tag.SetChip(*chip);
    }
    bool eas = false;
    Take(t, "eas", eas);
    tag.SetEas(eas);
    // Set only when the key is present, so that a tag without a relative distance stays distinct
    // from one at 0. The EAS flag above differs: a missing key sets it to false.
    if (t.contains("relative_distance")) {
        int16_t distance = 0;
        Take(t, "relative_distance", distance);
        tag.SetRelativeDistance(distance);
    }
    // The range test below is written as a negation because every comparison with NaN is false;
    // asking for "metres <= 0 || metres > 1000" instead would let NaN through.
    if (t.contains("distance")) {
        double metres = 0;
        Take(t, "distance", metres);
        // Beyond a few hundred metres no UHF reader reaches; NaN and negatives are typos.
        if (!(metres > 0 && metres <= 1000))
            throw std::invalid_argument("tag \"distance\" must be metres above 0 and at most 1000");
        tag.SetDistance(metres);
    }
    // Locks are set after the user data, so the initial write is done before any lock from the
    // file applies. The loop goes by the table of known names, so other keys inside "locks" are
    // not looked at.
    if (auto it = t.find("locks"); it != t.end()) {
        for (const auto &[key, field] : kLockKeys) {
            if (auto lock = it->find(key); lock != it->end())
                tag.ForceLock(field, ParseLockState(lock->get<std::string>()));
        }
    }
    return tag;
}

} // namespace

// Each profile is a set of changes to a default Capabilities. "plain" returns before the vendor
// part is created; the others share it and adjust it. An unknown name gives nullopt, which
// ReadCapabilities turns into an error.
std::optional<Capabilities> ProfileCapabilities(std::string_view name)
{
    Capabilities caps;
    if (name == "plain")
        return caps;
    caps.vendor.emplace();
    if (name == "fixed")
        return caps;
    if (name == "handheld") {
        caps.model = 3190;
        caps.antennas = 1;
        caps.gpis = 1; // the trigger
        caps.gpos = 0;
        caps.utcClock = false;
        caps.canSetAntennaProperties = false;
        caps.countryCode = 276;
        caps.communicationsStandard = 2; // ETSI 302 208
        caps.hopping = false;
        caps.hopTables.clear();
        caps.fixedFrequencies = {865700, 866300, 866900, 867500};
        caps.transmitPower = {1000, 1500, 2000, 2700};
        caps.vendor->findItem = true;
        caps.vendor->dutyCycles = {100, 50, 25};
        caps.vendor->versions = {{"Engine", "3.0.1"}, {"Radio Firmware", "2.0.7"}};
        return caps;
    }
    if (name == "many-antennas") {
        caps.model = 7500;
        caps.antennas = 32;
        caps.vendor->portalDirectionality = false;
        return caps;
    }
    return std::nullopt;
}

// Kept by hand beside the comparisons in ProfileCapabilities: a new profile has to be added in
// both places.
const std::vector<std::string> &ProfileNames()
{
    static const std::vector<std::string> names = {"plain", "fixed", "handheld", "many-antennas"};
    return names;
}

// The helpers above report bad input by throwing, and this is where the exceptions end: the
// message goes into `error` and the result is nullopt. On success `error` is not touched.
std::optional<SimConfig> ParseConfig(const std::string &text, std::string &error)
{
    try {
        const json root = json::parse(text);
        if (!root.is_object())
            throw std::invalid_argument("the configuration must be a JSON object");
        SimConfig config;
        // Capabilities come before the tags because the final antenna count limits which antennas
        // a tag may name. Listed tags are appended after the generated ones.
        if (auto it = root.find("capabilities"); it != root.end())
            ReadCapabilities(*it, config.capabilities);
        std::size_t generate = 0;
        Take(root, "generate_tags", generate);
        config.tags = TagPopulation::Generate(generate, config.capabilities.antennas);
        if (auto it = root.find("tags"); it != root.end())
            for (const json &tag : *it)
                config.tags.push_back(ReadTag(tag, config.capabilities.antennas));
        return config;
    } catch (const std::exception &e) {
        error = e.what();
        return std::nullopt;
    }
}

std::optional<SimConfig> LoadConfigFile(const std::string &path, std::string &error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file needs no case of its own: its empty text is not valid JSON, so ParseConfig
    // fails and the path is put in front of its message.
    auto config = ParseConfig(text.str(), error);
    if (!config)
        error = path + ": " + error;
    return config;
}

} // namespace rfidlink::sim

namespace rfidlink::sim {

// Reads one change per line, such as "1500 1 high", and returns them in time order. One bad line
// rejects the whole script. A script with only blank lines and # lines is valid and gives an empty
// list, so failure shows only in the empty optional.
std::optional<std::vector<GpiChange>> ParseGpiScript(const std::string &text, uint16_t gpis,
                                                     std::string &error)
{
    // A script is typed by hand; a generous bound keeps a wrong file from
    // filling memory.
    constexpr std::size_t kMaxChanges = 100000;
    // Seven days, that is 604,800,000 ms.
    constexpr long long kMaxTimeMs = 7LL * 24 * 3600 * 1000;
    std::vector<GpiChange> changes;
    std::istringstream lines(text);
    std::string line;
    // `number` also counts the skipped lines, so the error names the line as an editor shows it.
    for (std::size_t number = 1; std::getline(lines, line); ++number) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream fields(line);
        // Read as wide signed numbers so that "-1" or "70000" arrives intact and fails the range
        // check; read straight into an unsigned type, -1 would wrap to a large value. The later
        // cast to 16 bits relies on that check.
        long long at = -1, port = 0;
        std::string state, rest;
        fields >> at >> port >> state;
        const bool high = state == "1" || state == "high";
        const bool low = state == "0" || state == "low";
        // A fourth field is an error too, so a remark after the state, as in "1500 1 1 # press",
        // is refused. A carriage return at the end counts as white space and does no harm.
        if (!fields || (fields >> rest) || at < 0 || at > kMaxTimeMs || port < 1 || port > gpis ||
            (!high && !low)) {
            error = "GPI script line " + std::to_string(number) +
                    ": expected \"time_ms port state\" with a port from 1 to " + std::to_string(gpis) +
                    " and a state of 0, 1, low or high";
            return std::nullopt;
        }
        if (changes.size() >= kMaxChanges) {
            error = "GPI script has more than " + std::to_string(kMaxChanges) + " changes";
            return std::nullopt;
        }
        changes.push_back({std::chrono::milliseconds(at), static_cast<uint16_t>(port), high});
    }
    // The sort must be stable: changes with the same time keep the order they were written in, so
    // "500 1 1" followed by "500 1 0" leaves port 1 low.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const GpiChange &a, const GpiChange &b) { return a.at < b.at; });
    return changes;
}

std::optional<std::vector<GpiChange>> LoadGpiScript(const std::string &path, uint16_t gpis,
                                                    std::string &error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseGpiScript(text, gpis, error);
}

// Returns one port per reader. A non-empty `list` decides the ports and `first` is ignored;
// otherwise the ports count up from `first`. For `readers`, 0 means no number was given: the
// list's length is then taken, or 1 without a list.
std::optional<std::vector<uint16_t>> ReaderPorts(std::size_t readers, uint16_t first, std::string_view list,
                                                 std::string &error)
{
    std::vector<uint16_t> ports;
    if (!list.empty()) {
        // The bound is <= so that a trailing comma is noticed: for "5084," the second pass starts
        // at 5, the size, finds an empty item and fails. Without the comma `at` becomes 5 past a
        // size of 4 and the loop ends.
        for (std::size_t at = 0; at <= list.size();) {
            const std::size_t comma = std::min(list.find(',', at), list.size());
            const std::string_view item = list.substr(at, comma - at);
            unsigned long value = 0;
            // from_chars skips no white space and accepts no sign for an unsigned value, and it
            // stops at the first other character. Comparing `end` with the item's end therefore
            // refuses "80x" as well as " 80".
            const auto [end, failure] = std::from_chars(item.data(), item.data() + item.size(), value);
            if (item.empty() || failure != std::errc() || end != item.data() + item.size() || value > 65535) {
                error = "--ports needs port numbers from 0 to 65535, separated by commas";
                return std::nullopt;
            }
            // Port 0 may be repeated, since by socket convention it asks the system for a free
            // port and two of them do not collide.
            if (value != 0 && std::find(ports.begin(), ports.end(), value) != ports.end()) {
                error = "port " + std::to_string(value) + " is named twice";
                return std::nullopt;
            }
            if (ports.size() == kMaxReaders) {
                error = "at most " + std::to_string(kMaxReaders) + " readers";
                return std::nullopt;
            }
            ports.push_back(static_cast<uint16_t>(value));
            at = comma + 1;
        }
        if (readers != 0 && readers != ports.size()) {
            error =
                "--readers " + std::to_string(readers) + " but --ports names " + std::to_string(ports.size());
            return std::nullopt;
        }
        return ports;
    }
    if (readers == 0)
        readers = 1;
    if (readers > kMaxReaders) {
        error = "at most " + std::to_string(kMaxReaders) + " readers";
        return std::nullopt;
    }
    // By now `readers` lies between 1 and kMaxReaders, so the subtraction cannot wrap. Starting at
    // 65530, 6 readers end at 65535 and pass, while 7 would need 65536 and are refused.
    if (first != 0 && first + readers - 1 > 65535) {
        error = std::to_string(readers) + " ports from " + std::to_string(first) + " go beyond 65535";
        return std::nullopt;
    }
    // A first port of 0 is given to every reader as it is; counting up from it would ask for ports
    // 1, 2 and so on.
    for (std::size_t i = 0; i < readers; ++i)
        ports.push_back(first == 0 ? uint16_t{0} : static_cast<uint16_t>(first + i));
    return ports;
}

} // namespace rfidlink::sim
