// Building vendor LLRP frames byte by byte for tests, with the lengths
// computed, so that a case states only the bytes it is about.
#pragma once

#include "llrp_vendor/vendor_ids.h"
#include "support/llrp_samples.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace rfidlink::llrp_vendor::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes Hex(const char *hex)
{
    return llrp::testing::FromHex(hex);
}

inline void Put16(Bytes &out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

inline void Put32(Bytes &out, uint32_t value)
{
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A TLV parameter of the given type around the body.
inline Bytes Tlv(uint16_t type, const Bytes &body)
{
    // Sized up front: growing by insert trips a false overread warning of
    // optimised GCC 12 builds.
    Bytes out(4 + body.size());
    out[0] = static_cast<uint8_t>(type >> 8);
    out[1] = static_cast<uint8_t>(type);
    out[2] = static_cast<uint8_t>(out.size() >> 8);
    out[3] = static_cast<uint8_t>(out.size());
    std::copy(body.begin(), body.end(), out.begin() + 4);
    return out;
}

// A Custom parameter of a vendor and subtype around the body.
inline Bytes Custom(uint32_t subtype, const Bytes &body, uint32_t vendor = kVendorId)
{
    Bytes inner;
    Put32(inner, vendor);
    Put32(inner, subtype);
    inner.insert(inner.end(), body.begin(), body.end());
    return Tlv(1023, inner);
}

// A whole message frame of the given type (version 1) around the body.
inline Bytes Frame(uint16_t type, uint32_t id, const Bytes &body)
{
    Bytes out;
    Put16(out, 0x0400u | type);
    Put32(out, static_cast<uint32_t>(10 + body.size()));
    Put32(out, id);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// SET_READER_CONFIG (no factory reset) whose Custom extensions are `params`.
inline Bytes InSetReaderConfig(const Bytes &params, uint32_t id = 1)
{
    return Frame(3, id, Cat({Hex("00"), params}));
}

} // namespace rfidlink::llrp_vendor::testing
