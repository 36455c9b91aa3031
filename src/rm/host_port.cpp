// Splitting "host:port" (see host_port.h).
#include "rm/host_port.h"

#include <algorithm>

namespace rfidlink::rm {

namespace {

std::optional<uint16_t> ParsePort(std::wstring_view digits)
{
    // Five digits at most keep the value at or below 99999, so the sum below cannot overflow.
    // Leading zeros count: "00080" is 80, "000080" is refused.
    if (digits.empty() || digits.size() > 5)
        return std::nullopt;
    uint32_t value = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - L'0');
    }
    if (value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

} // namespace

std::optional<HostPort> SplitHostPort(std::wstring_view text)
{
    HostPort result;
    if (!text.empty() && text.front() == L'[') {
        const std::size_t close = text.find(L']');
        // A missing ']' and the empty "[]" are both refused. For "[fe80::1]:8443" `close` is 8,
        // the host is the 7 characters before it and `rest` is ":8443".
        if (close == std::wstring_view::npos || close == 1)
            return std::nullopt;
        result.host.assign(text.substr(1, close - 1));
        const std::wstring_view rest = text.substr(close + 1);
        if (rest.empty())
            return result;
        if (rest.front() != L':')
            return std::nullopt;
        const std::optional<uint16_t> port = ParsePort(rest.substr(1));
        if (!port)
            return std::nullopt;
        result.port = *port;
        return result;
    }
    const auto colons = std::count(text.begin(), text.end(), L':');
    // Only a single colon separates a port. "reader1" has none and "fe80::1" has two, so each is
    // taken whole as the host with port 0.
    if (colons != 1) {
        if (text.empty())
            return std::nullopt;
        result.host.assign(text);
        return result;
    }
    const std::size_t colon = text.find(L':');
    if (colon == 0)
        return std::nullopt;
    // "reader1:" fails here, as an empty port is not the same as no port.
    const std::optional<uint16_t> port = ParsePort(text.substr(colon + 1));
    if (!port)
        return std::nullopt;
    result.host.assign(text.substr(0, colon));
    result.port = *port;
    return result;
}

} // namespace rfidlink::rm
