// The [mqtt] section: broker addresses, identity, topics, the password
// (read from its own file, never given in the configuration) and TLS.
#include "config_sections.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace rfidlink::gateway {
namespace {

// Fills MqttSettings from the [mqtt] table and checks the files it names while loading.
// ReadMqttSection drives the work: ParseBroker splits each broker URL and hands a reason back
// through `why`, which the caller turns into a fault naming the array entry. ReadPassword fetches
// the secret, and IsTopicPrefix applies IsTopicLevelName to each level. That check and FromBase
// also serve the gateway and spool sections.
std::optional<BrokerAddress> ParseBroker(const std::string &url, std::string &why)
{
    BrokerAddress broker;
    std::string rest;
    if (url.rfind("mqtt://", 0) == 0) {
        rest = url.substr(7);
    } else if (url.rfind("mqtts://", 0) == 0) {
        broker.tls = true;
        rest = url.substr(8);
    } else {
        why = "must begin with mqtt:// or mqtts://";
        return std::nullopt;
    }
    std::string port;
    // An IPv6 address needs brackets, since its colons would otherwise be taken for the port's:
    // "[::1]:1884" gives host "::1" and port "1884".
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos) {
            why = "has an unclosed '['";
            return std::nullopt;
        }
        broker.host = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') {
            why = "has text after the address";
            return std::nullopt;
        }
        port = rest.empty() ? "" : rest.substr(1);
    } else {
        // Without a colon the count is npos and the whole rest is the host. An unbracketed
        // "fe80::1" splits into "fe80" and ":1", which the port check refuses.
        const std::size_t colon = rest.find(':');
        broker.host = rest.substr(0, colon);
        port = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    // Catches "host/path" and "user@host"; in "host:1883/path" the extra text lands in the port
    // and fails there.
    if (broker.host.empty() || broker.host.find_first_of("/@?# \t") != std::string::npos) {
        why = "needs a plain host (no user, path or query)";
        return std::nullopt;
    }
    // The usual MQTT ports, 8883 with TLS and 1883 without. A trailing colon, as in "host:", also
    // ends up here.
    if (port.empty()) {
        broker.port = broker.tls ? 8883 : 1883;
        return broker;
    }
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) < 1 ||
        std::stoi(port) > 65535) {
        why = "has a port that is not 1 to 65535";
        return std::nullopt;
    }
    broker.port = static_cast<uint16_t>(std::stoi(port));
    return broker;
}

// Checks the text between slashes one level at a time. A leading, trailing or doubled slash yields
// an empty level and is refused, as are the wildcards '+' and '#'.
bool IsTopicPrefix(const std::string &prefix)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = prefix.find('/', start);
        if (!IsTopicLevelName(prefix.substr(start, slash == std::string::npos ? slash : slash - start)))
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// The secret of password_file: the first line; the file must not be
// readable by every user of the machine.
std::string ReadPassword(const TableFields &mqtt, const std::string &path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        mqtt.Fail("password_file", "cannot read " + path + ": " + std::strerror(errno));
    // Tested before opening, because opening something like a FIFO could block the load.
    if (!S_ISREG(info.st_mode))
        mqtt.Fail("password_file", path + " is not a regular file");
    if ((info.st_mode & S_IROTH) != 0)
        mqtt.Fail("password_file", path + " is readable by every user (chmod o-r)");
    // MQTT carries the password with a two-byte length, so 65535 is its limit. The whole file is
    // measured, not just the first line.
    if (info.st_size > 65535)
        mqtt.Fail("password_file", path + " is larger than a password can be");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        mqtt.Fail("password_file", "cannot read " + path);
    std::string secret((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With no newline the whole text is kept. "pw\r\n" becomes "pw", while other spaces stay part
    // of the password.
    secret = secret.substr(0, secret.find('\n'));
    if (!secret.empty() && secret.back() == '\r')
        secret.pop_back();
    if (secret.empty())
        mqtt.Fail("password_file", path + " holds no password");
    return secret;
}

} // namespace

// Expects `out` to hold the defaults, since absent keys keep what is there. clientId may still be
// empty on return; Read fills it in.
void ReadMqttSection(const TableFields &mqtt, const std::string &base, MqttSettings &out)
{
    const toml::array *brokers = mqtt.Array("brokers");
    if (!brokers)
        mqtt.Fail("brokers", "required key is missing");
    if (brokers->empty())
        mqtt.Fail("brokers", "must list at least one broker");
    bool anyTls = false;
    for (std::size_t i = 0; i < brokers->size(); ++i) {
        const toml::node &entry = *brokers->get(i);
        const std::string path = mqtt.KeyPath("brokers") + "[" + std::to_string(i) + "]";
        const auto *url = entry.as_string();
        // Thrown directly rather than through Fail, so the fault carries the entry's index and its
        // own line when the array spans several.
        if (!url)
            throw ConfigFault(LineOf(entry), path, "must be a string");
        std::string why;
        const std::optional<BrokerAddress> broker = ParseBroker(url->get(), why);
        if (!broker)
            throw ConfigFault(LineOf(entry), path, "'" + url->get() + "' " + why);
        anyTls = anyTls || broker->tls;
        out.brokers.push_back(*broker);
    }
    if (std::optional<std::string> id = mqtt.String("client_id", 128)) {
        // Bytes above ASCII are refused whether char is signed (negative, so below the space) or
        // unsigned (above '~').
        for (const char c : *id)
            if (c <= ' ' || c > '~')
                mqtt.Fail("client_id", "may hold only printable ASCII without spaces");
        out.clientId = *id;
    }
    out.qos = static_cast<int>(mqtt.Integer("qos", 0, 1).value_or(out.qos));
    // The value must be a quoted string: a bare 5 is an integer and faults as the wrong type.
    if (std::optional<std::string> protocol = mqtt.String("protocol", 8)) {
        if (*protocol == "3.1.1")
            out.protocol = 3;
        else if (*protocol == "5")
            out.protocol = 5;
        else
            mqtt.Fail("protocol", "must be \"3.1.1\" or \"5\"");
    }
    out.topicPrefix = mqtt.String("topic_prefix", 256).value_or(out.topicPrefix);
    if (!IsTopicPrefix(out.topicPrefix))
        mqtt.Fail("topic_prefix", "must be topic levels of letters, digits, '_', '-' and '.' joined by '/'");
    out.keepalive =
        std::chrono::seconds(mqtt.Integer("keepalive_s", 5, 3600).value_or(out.keepalive.count()));
    out.username = mqtt.String("username", 256).value_or("");
    // "password" is in the section's list of allowed keys so that it reaches this message instead
    // of "unknown key".
    if (mqtt.Find("password"))
        mqtt.Fail("password", "the password belongs in password_file, not in the configuration");
    if (std::optional<std::string> file = mqtt.String("password_file", 4096)) {
        // Relies on the username having been read just above.
        if (out.username.empty())
            mqtt.Fail("password_file", "needs username");
        out.password = ReadPassword(mqtt, FromBase(base, *file));
    }
    if (std::optional<std::string> ca = mqtt.String("ca_file", 4096)) {
        out.caFile = FromBase(base, *ca);
        // Tests only that the file opens; its contents are not looked at. This happens even when
        // no broker uses TLS.
        if (std::ifstream probe(out.caFile); !probe)
            mqtt.Fail("ca_file", "cannot read " + out.caFile);
    } else if (anyTls) {
        mqtt.Fail("brokers", "an mqtts:// broker needs ca_file to verify it against");
    }
}

// The explicit ASCII ranges do not depend on the locale. '/' is not among them, so an accepted
// name is exactly one topic level.
bool IsTopicLevelName(std::string_view name)
{
    if (name.empty())
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

// `path` must not be empty, as front() is read first; callers pass values from String or
// RequiredString, which refuse empty text. "/etc/gw" and "pw.txt" give "/etc/gw/pw.txt".
std::string FromBase(const std::string &base, const std::string &path)
{
    if (path.front() == '/' || base.empty())
        return path;
    return base + "/" + path;
}

} // namespace rfidlink::gateway
