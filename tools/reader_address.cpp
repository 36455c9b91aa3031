// Parsing of HOST[:PORT] as the command line gives it.
#include "reader_address.h"

#include <charconv>

namespace rfidlink::tool {

std::optional<ReaderAddress> ParseReaderAddress(const std::string &text)
{
    ReaderAddress address;
    std::string portText;
    // Brackets separate the colons of an IPv6 address from the port's: "[::1]:5084" has its
    // bracket at index 4, giving host "::1" and port text "5084".
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos)
            return std::nullopt;
        address.host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':')
                return std::nullopt;
            portText = text.substr(close + 2);
        }
    } else if (const auto colon = text.find(':');
               colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
        // Reached only with exactly one colon. With two or more the text is taken whole as an IPv6
        // address.
        address.host = text.substr(0, colon);
        portText = text.substr(colon + 1);
    } else {
        address.host = text; // a bare name, or an IPv6 address without a port
    }
    if (address.host.empty())
        return std::nullopt;
    // "host:" leaves the port text empty, which would otherwise pass as no port given.
    if (!text.empty() && (text.back() == ':'))
        return std::nullopt;
    if (!portText.empty()) {
        uint32_t port = 0;
        const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The end check refuses trailing characters such as "80x". Zero is refused because port 0
        // in the result means that none was given.
        if (error != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 65535)
            return std::nullopt;
        address.port = port;
    }
    return address;
}

} // namespace rfidlink::tool
