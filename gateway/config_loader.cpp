// The configuration file's outline: its sections, the gateway's own keys,
// the spool and the metrics listener; the broker and the readers are read
// by config_mqtt.cpp and config_readers.cpp.
#include "config_loader.h"

#include "config_fields.h"
#include "config_sections.h"

#include <filesystem>

namespace rfidlink::gateway {
namespace {

// Turns a TOML document into either a complete GatewayConfig or one ConfigError. Both load
// functions parse the text and hand the root table to Parse, which runs Read and converts a thrown
// ConfigFault into the error; syntax errors are caught in the load functions themselves. Read goes
// through the sections in a fixed order, and the gateway section must come before the default
// client id, which is built from the gateway's name.
void ReadGateway(const TableFields &gateway, GatewayConfig &out)
{
    out.name = gateway.RequiredString("name", 64);
    if (!IsTopicLevelName(out.name))
        gateway.Fail("name", "may hold only letters, digits, '_', '-' and '.'");
    // An absent key keeps the default already in `out`; the upper bound of 10000 makes the
    // narrowing cast lossless.
    out.batchMaxTags =
        static_cast<uint32_t>(gateway.Integer("batch_max_tags", 1, 10000).value_or(out.batchMaxTags));
    out.connectThreads =
        static_cast<uint32_t>(gateway.Integer("connect_threads", 1, 64).value_or(out.connectThreads));
    BackoffSettings &backoff = out.backoff;
    backoff.initial = std::chrono::milliseconds(
        gateway.Integer("backoff_initial_ms", 1, 3'600'000).value_or(backoff.initial.count()));
    backoff.max = std::chrono::milliseconds(
        gateway.Integer("backoff_max_ms", 1, 86'400'000).value_or(backoff.max.count()));
    backoff.stable = std::chrono::milliseconds(
        gateway.Integer("backoff_stable_ms", 0, 86'400'000).value_or(backoff.stable.count()));
    // Compared after both reads because either side may be a default. With only backoff_initial_ms
    // = 90000, the default cap of 60000 is too low, and the fault points at the key that is really
    // in the file.
    if (backoff.max < backoff.initial)
        gateway.Fail(gateway.Find("backoff_max_ms") ? "backoff_max_ms" : "backoff_initial_ms",
                     "backoff_max_ms must not be below backoff_initial_ms");
}

void ReadSpool(const TableFields &spool, const std::string &base, SpoolSettings &out)
{
    out.path = FromBase(base, spool.RequiredString("path", 4096));
    // The range runs from 64 KiB to 1 TiB (2^40).
    out.maxBytes = static_cast<uint64_t>(spool.Integer("max_bytes", int64_t{64} * 1024, int64_t{1} << 40)
                                             .value_or(static_cast<int64_t>(out.maxBytes)));
}

void ReadMetrics(const TableFields &metrics, MetricsSettings &out)
{
    const std::string listen = metrics.RequiredString("listen", 300);
    // The last colon splits host from port, so "[::1]:9100" gives "[::1]" and "9100".
    const std::size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == listen.size())
        metrics.Fail("listen", "must be HOST:PORT");
    std::string host = listen.substr(0, colon);
    // The brackets go, leaving "::1"; "[]" becomes empty and is refused below.
    if (host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::string port = listen.substr(colon + 1);
    // Length and digits are tested before std::stoi, which therefore sees at most 99999 and cannot
    // throw.
    if (host.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(port) < 1 || std::stoi(port) > 65535)
        metrics.Fail("listen", "must be HOST:PORT with a port from 1 to 65535");
    out.host = host;
    out.port = static_cast<uint16_t>(std::stoi(port));
}

GatewayConfig Read(const toml::table &root, const std::string &file)
{
    const TableFields top(root, "", {"gateway", "mqtt", "spool", "metrics", "reader"});
    // A bare file name has an empty parent, and FromBase then leaves relative paths as they are.
    const std::string base = std::filesystem::path(file).parent_path().string();
    GatewayConfig config;
    config.file = file;
    auto section = [&](std::string_view key) -> const toml::table & {
        const toml::table *table = top.Table(key);
        if (!table)
            throw ConfigFault(0, std::string(key), "required section [" + std::string(key) + "] is missing");
        return *table;
    };
    ReadGateway(TableFields(section("gateway"), "gateway",
                            {"name", "batch_max_tags", "connect_threads", "backoff_initial_ms",
                             "backoff_max_ms", "backoff_stable_ms"}),
                config);
    ReadMqttSection(TableFields(section("mqtt"), "mqtt",
                                {"brokers", "client_id", "qos", "protocol", "topic_prefix", "username",
                                 "password", "password_file", "ca_file", "keepalive_s"}),
                    base, config.mqtt);
    // An empty id means client_id was not given; a gateway named "dock" becomes
    // "rfidlink-gateway-dock".
    if (config.mqtt.clientId.empty())
        config.mqtt.clientId = "rfidlink-gateway-" + config.name;
    ReadSpool(TableFields(section("spool"), "spool", {"path", "max_bytes"}), base, config.spool);
    // The one optional section: without it the host stays empty, which means no listener.
    if (const toml::table *metrics = top.Table("metrics"))
        ReadMetrics(TableFields(*metrics, "metrics", {"listen"}), config.metrics);
    const toml::node *readers = root.get("reader");
    if (!readers)
        throw ConfigFault(0, "reader", "no [[reader]] is configured");
    // Also refuses a single [reader] table and an empty array, which toml++ does not count as an
    // array of tables.
    if (!readers->is_array_of_tables())
        throw ConfigFault(LineOf(*readers), "reader", "must be [[reader]] tables");
    ReadReaderSections(*readers->as_array(), config);
    return config;
}

ConfigResult Parse(const toml::table &root, const std::string &file)
{
    ConfigResult result;
    try {
        // Assigned only when Read returns, so a fault leaves `config` empty and the partly filled
        // one is discarded.
        result.config = Read(root, file);
    } catch (const ConfigFault &fault) {
        result.error = {file, fault.line, fault.key, fault.what()};
    }
    return result;
}

} // namespace

std::string ConfigError::Text() const
{
    std::string text = file;
    if (line != 0)
        text += ":" + std::to_string(line);
    text += ": ";
    if (!key.empty())
        text += key + ": ";
    return text + message;
}

ConfigResult LoadConfigFile(const std::string &path)
{
    try {
        // The parsed table is a temporary that lives until Parse has returned; the config holds
        // its own strings and does not depend on it.
        return Parse(toml::parse_file(path), path);
    } catch (const toml::parse_error &error) {
        ConfigResult result;
        const std::string_view what = error.description();
        // A file that cannot be opened has no line to point at.
        result.error = {path, error.source().begin.line, "", std::string(what)};
        return result;
    }
}

ConfigResult LoadConfigText(std::string_view text, const std::string &file)
{
    try {
        // `file` is not opened here, but password_file and ca_file named in the text are still
        // read from disk.
        return Parse(toml::parse(text, file), file);
    } catch (const toml::parse_error &error) {
        ConfigResult result;
        result.error = {file, error.source().begin.line, "", std::string(error.description())};
        return result;
    }
}

} // namespace rfidlink::gateway
