// Big-endian reads and writes of unsigned integers, the byte order of LLRP.
//
// Header-only and constexpr so the framing, the codec and tests share one
// definition. Callers check the span is long enough; these helpers do not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace rfidlink::llrp {

template <typename T> constexpr T ReadBigEndian(const uint8_t *p)
{
    static_assert(std::is_unsigned_v<T>, "unsigned integers only");
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<T>((value << 8) | p[i]);
    return value;
}

template <typename T> constexpr void WriteBigEndian(uint8_t *p, T value)
{
    static_assert(std::is_unsigned_v<T>, "unsigned integers only");
    for (std::size_t i = sizeof(T); i-- > 0;) {
        p[i] = static_cast<uint8_t>(value & 0xFFu);
        if constexpr (sizeof(T) > 1)
            value = static_cast<T>(value >> 8);
    }
}

constexpr uint16_t ReadU16(const uint8_t *p)
{
    return ReadBigEndian<uint16_t>(p);
}
constexpr uint32_t ReadU32(const uint8_t *p)
{
    return ReadBigEndian<uint32_t>(p);
}
constexpr uint64_t ReadU64(const uint8_t *p)
{
    return ReadBigEndian<uint64_t>(p);
}
constexpr void WriteU16(uint8_t *p, uint16_t v)
{
    WriteBigEndian(p, v);
}
constexpr void WriteU32(uint8_t *p, uint32_t v)
{
    WriteBigEndian(p, v);
}
constexpr void WriteU64(uint8_t *p, uint64_t v)
{
    WriteBigEndian(p, v);
}

} // namespace rfidlink::llrp
