// A reader's web address as a caller writes it: a host name or address,
// optionally followed by ":port" ("reader1:8080", "[fe80::1]:8443"). A bare
// IPv6 address (two colons or more) has no port.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rfidlink::rm {

struct HostPort {
    std::wstring host; // without brackets
    uint16_t port = 0; // 0: the service's standard port
};

// nullopt when a port is given but is no number from 1 to 65535, or the host part is empty.
std::optional<HostPort> SplitHostPort(std::wstring_view text);

} // namespace rfidlink::rm
