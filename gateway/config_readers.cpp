// The [[reader]] tables: one reader each, reached at host:port or, with
// `accept`, connecting itself to the gateway's listening port.
#include "config_sections.h"

#include <algorithm>
#include <set>

namespace rfidlink::gateway {
namespace {

// Turns the configuration's reader tables into ReaderSettings and appends them to the gateway's
// configuration in table order. ReadReaderSections wraps each table in a TableFields, lets
// ReadReader fill one settings object from it, and then checks that object against the readers
// already taken. ReadReader takes the antennas before the aliases, because ReadAliases checks its
// keys against that list; an empty list there means the key was left out. A fault leaves as an
// exception, so readers appended before the faulty table stay in the output.
std::vector<uint16_t> ReadAntennas(const TableFields &reader)
{
    std::vector<uint16_t> antennas;
    const toml::array *list = reader.Array("antennas");
    if (!list)
        return antennas;
    if (list->empty())
        reader.Fail("antennas", "must list at least one antenna (leave it out for every antenna)");
    for (std::size_t i = 0; i < list->size(); ++i) {
        const toml::node &entry = *list->get(i);
        const auto *number = entry.as_integer();
        // Ends in the zero-based position, so a fault in the second entry is reported with [1].
        const std::string path = reader.KeyPath("antennas") + "[" + std::to_string(i) + "]";
        // as_integer gives null for a node of another type, so 1.0 and "1" are refused just like 0
        // and 65536. The range check also makes the cast below lossless.
        if (!number || number->get() < 1 || number->get() > 65535)
            throw ConfigFault(LineOf(entry), path, "must be an antenna number from 1 to 65535");
        const auto antenna = static_cast<uint16_t>(number->get());
        if (std::find(antennas.begin(), antennas.end(), antenna) != antennas.end())
            throw ConfigFault(LineOf(entry), path, "antenna " + std::to_string(antenna) + " is listed twice");
        antennas.push_back(antenna);
    }
    return antennas;
}

// Antenna numbers are the keys here, and TOML keys are text, so each one is checked and converted
// by hand before its value is looked at.
std::map<uint16_t, std::string> ReadAliases(const TableFields &reader, const std::vector<uint16_t> &antennas)
{
    std::map<uint16_t, std::string> aliases;
    const toml::table *table = reader.Table("aliases");
    if (!table)
        return aliases;
    for (auto &&[key, value] : *table) {
        const std::string path = reader.KeyPath("aliases") + "." + std::string(key.str());
        const uint32_t line = key.source().begin.line ? key.source().begin.line : LineOf(value);
        const std::string_view number = key.str();
        // The order matters: std::stoi throws on empty or non-numeric text and on overflow, so the
        // length and digit tests come first. Five digits give at most 99999, which fits an int and
        // is then refused by the upper bound.
        if (number.empty() || number.size() > 5 ||
            number.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(std::string(number)) < 1 || std::stoi(std::string(number)) > 65535)
            throw ConfigFault(line, path, "must be an antenna number from 1 to 65535");
        const auto antenna = static_cast<uint16_t>(std::stoi(std::string(number)));
        // Without an antenna list any number in range may have an alias. With antennas = [1, 2],
        // an alias for 3 is a fault.
        if (!antennas.empty() && std::find(antennas.begin(), antennas.end(), antenna) == antennas.end())
            throw ConfigFault(line, path, "antenna " + std::to_string(antenna) + " is not in antennas");
        const auto *location = value.as_string();
        if (!location || location->get().empty() || location->get().size() > 128)
            throw ConfigFault(line, path, "must be a location name of 1 to 128 bytes");
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
        // there, compare below 0x20 and be refused as a control character.
        for (const char c : location->get())
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                throw ConfigFault(line, path, "must not hold control characters");
        aliases[antenna] = location->get();
    }
    return aliases;
}

ReaderSettings ReadReader(const TableFields &reader)
{
    ReaderSettings settings;
    settings.name = reader.RequiredString("name", 64);
    if (!IsTopicLevelName(settings.name))
        reader.Fail("name", "may hold only letters, digits, '_', '-' and '.'");
    settings.accept = reader.Bool("accept").value_or(false);
    if (settings.accept) {
        // The port the gateway listens on for this reader; host, if given, the address it listens at.
        settings.host = reader.String("host", 255).value_or("0.0.0.0");
        // There is no default for a listening port, and the range starts at 1, while the port of a
        // reader that is dialled starts at 1024 and falls back to 5084.
        const std::optional<int64_t> port = reader.Integer("port", 1, 65535);
        if (!port)
            reader.Fail("port", "a reader with accept = true needs the port to listen on");
        settings.port = static_cast<uint16_t>(*port);
    } else {
        settings.host = reader.RequiredString("host", 255);
        settings.port = static_cast<uint16_t>(reader.Integer("port", 1024, 65535).value_or(5084));
    }
    settings.antennas = ReadAntennas(reader);
    settings.txPowerDbm = reader.Number("tx_power_dbm", -40, 50);
    // Tests whether the key is present, not its value, so session = 0 is stored too.
    if (std::optional<int64_t> session = reader.Integer("session", 0, 3))
        settings.session = static_cast<uint32_t>(*session);
    settings.aliases = ReadAliases(reader, settings.antennas);
    return settings;
}

} // namespace

void ReadReaderSections(const toml::array &readers, GatewayConfig &out)
{
    std::set<std::string> names;
    // Dialled readers are told apart by host text and port together, so one host may appear with
    // several ports. Two spellings of the same host count as different.
    std::set<std::pair<std::string, uint16_t>> endpoints;
    // Listening readers are told apart by port alone, even when their host values differ.
    std::set<uint16_t> listening;
    for (std::size_t i = 0; i < readers.size(); ++i) {
        // Each element must be a table: as_table returns null for any other node, and the result
        // is dereferenced at once.
        const toml::table &table = *readers.get(i)->as_table();
        const TableFields fields(
            table, "reader[" + std::to_string(i) + "]",
            {"name", "host", "port", "accept", "antennas", "tx_power_dbm", "session", "aliases"});
        ReaderSettings reader = ReadReader(fields);
        if (!names.insert(reader.name).second)
            fields.Fail("name", "reader '" + reader.name + "' is configured twice");
        // The two kinds use separate sets, so a reader listening on 5084 does not clash with one
        // dialled at port 5084.
        if (reader.accept ? !listening.insert(reader.port).second
                          : !endpoints.insert({reader.host, reader.port}).second)
            fields.Fail("port", reader.accept ? "another reader listens on this port"
                                              : "another reader is configured at this host and port");
        out.readers.push_back(std::move(reader));
    }
}

} // namespace rfidlink::gateway
