// What an emulated Gen2 tag answers to an access command.
#pragma once

#include <cstdint>

namespace rfidlink::sim {

enum class Gen2Result : uint8_t {
    Success,
    NoResponse,
    InsufficientPower,
    NonspecificTagError, // also: a command the tag's chip does not have
    MemoryOverrun,
    MemoryLocked,
    IncorrectPassword, // wrong access, kill or group password: the tag goes silent
    ZeroKillPassword,  // kill refused: a tag with a zero kill password cannot be killed
};
constexpr int kGen2ResultCount = 8;

const char *Gen2ResultName(Gen2Result result);

} // namespace rfidlink::sim
