// Sample LLRP messages for tests: built from the definition tables (every
// field filled, the required children or every allowed child) and the golden
// frames whose bytes were worked out by hand.
#pragma once

#include "llrp/codec/codec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rfidlink::llrp::testing {

struct NamedFrame {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Encoded frames: for every standard message type a minimal and a full
// sample, then every golden frame. Names are "<TYPE>.minimal",
// "<TYPE>.full<variant>" and "golden.<name>".
std::vector<NamedFrame> SampleFrames();

// Minimal: every field, and the required children only. Full: every field,
// and one of every allowed child type (for a choice allowing one, the member
// picked by `variant`), down to a depth limit.
enum class SampleShape { Minimal, Full };

// Number of variants that together pick every member of every choice.
inline constexpr unsigned kSampleVariants = 3;

Message SampleMessage(const TypeDef &def, SampleShape shape, unsigned variant = 0);
// Fills the fields and children of an element as SampleMessage does.
void FillSample(Element &element, SampleShape shape, unsigned variant, int depth = 0);

// The golden frames: bytes written out by hand, one per scenario.
std::vector<NamedFrame> GoldenFrames();

// Bytes from hex text; spaces and line breaks are ignored.
std::vector<uint8_t> FromHex(const char *hex);

} // namespace rfidlink::llrp::testing
