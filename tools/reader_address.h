// A reader's address as the user writes it: HOST, HOST:PORT or [IPv6]:PORT.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rfidlink::tool {

struct ReaderAddress {
    std::string host;
    uint32_t port = 0; // 0: the library's default LLRP port
};

// nullopt for an empty host or a port that is not a number from 1 to 65535.
std::optional<ReaderAddress> ParseReaderAddress(const std::string &text);

} // namespace rfidlink::tool
