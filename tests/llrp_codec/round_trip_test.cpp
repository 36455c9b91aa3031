// Every standard type survives encode, decode and encode again byte for byte,
// from samples generated out of the definition tables themselves.
#include "support/llrp_samples.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rfidlink::llrp {
namespace {

using testing::SampleMessage;
using testing::SampleShape;

// Two trees are equal when their dumps are (the dump prints every field and
// child in order).
void ExpectRoundTrip(const Message &original, const std::string &label, std::set<const TypeDef *> *seen)
{
    std::vector<uint8_t> first;
    ErrorDetails encoded = Encode(original, first);
    ASSERT_TRUE(encoded.ok()) << label << ": " << encoded.text;

    Message decoded;
    ErrorDetails error = Decode(first, decoded);
    ASSERT_TRUE(error.ok()) << label << ": " << error.text;
    EXPECT_EQ(decoded.Id(), original.Id()) << label;
    EXPECT_EQ(ToText(decoded), ToText(original)) << label;

    std::vector<uint8_t> second;
    ASSERT_TRUE(Encode(decoded, second).ok()) << label;
    EXPECT_EQ(second, first) << label;

    if (seen) {
        std::vector<const Element *> stack{&decoded};
        while (!stack.empty()) {
            const Element *at = stack.back();
            stack.pop_back();
            seen->insert(&at->Def());
            for (const Element &child : at->Children())
                stack.push_back(&child);
        }
    }
}

TEST(RoundTrip, EveryMessageTypeInMinimalAndFullShape)
{
    std::set<const TypeDef *> seen;
    for (const TypeDef *def : StandardTypes()) {
        if (!def->IsMessage())
            continue;
        ExpectRoundTrip(SampleMessage(*def, SampleShape::Minimal), std::string(def->name) + " minimal",
                        &seen);
        for (unsigned variant = 0; variant < testing::kSampleVariants; ++variant)
            ExpectRoundTrip(SampleMessage(*def, SampleShape::Full, variant),
                            std::string(def->name) + " full " + std::to_string(variant), &seen);
    }
    // The full samples reach every standard type, so every parameter was
    // encoded and decoded above too.
    for (const TypeDef *def : StandardTypes())
        EXPECT_TRUE(seen.count(def)) << def->name << " never appeared in a sample";
}

TEST(RoundTrip, SampleFramesAllDecodeAndReencodeIdentically)
{
    for (const auto &frame : testing::SampleFrames()) {
        Message message;
        ErrorDetails error = Decode(frame.bytes, message);
        ASSERT_TRUE(error.ok()) << frame.name << ": " << error.text;
        std::vector<uint8_t> again;
        ASSERT_TRUE(Encode(message, again).ok()) << frame.name;
        EXPECT_EQ(again, frame.bytes) << frame.name;
    }
}

// The direct reads and writes of TV items (the tag report's hot path) give
// the same trees and bytes as the general field walk.
TEST(RoundTrip, DirectTvPathsAgreeWithTheGeneralFieldWalk)
{
    DecodeOptions general;
    general.directTvReads = false;
    EncodeOptions generalWrites;
    generalWrites.directTvWrites = false;
    for (const auto &frame : testing::SampleFrames()) {
        Message direct, walked;
        ASSERT_TRUE(Decode(frame.bytes, direct).ok()) << frame.name;
        ASSERT_TRUE(Decode(frame.bytes, walked, TypeRegistry::Standard(), general).ok()) << frame.name;
        EXPECT_EQ(ToText(direct), ToText(walked)) << frame.name;
        std::vector<uint8_t> directBytes, walkedBytes;
        ASSERT_TRUE(Encode(direct, directBytes).ok()) << frame.name;
        ASSERT_TRUE(Encode(direct, walkedBytes, generalWrites).ok()) << frame.name;
        EXPECT_EQ(directBytes, walkedBytes) << frame.name;
    }
    // And they refuse the same malformed items the same way.
    for (const char *hex : {"043D 00000010 00000001 00F0 0006 8D 00",
                            "043D 00000021 00000001 00F0 0017 8D 300833B2DDD9014000000001 81 0001 81 0002",
                            "043D 00000021 00000001 00F0 0017 8D 300833B2DDD9014000000001 88 0003 81 0001"}) {
        std::vector<uint8_t> bytes = testing::FromHex(hex);
        Message message;
        ErrorDetails direct = Decode(bytes, message);
        ErrorDetails walked = Decode(bytes, message, TypeRegistry::Standard(), general);
        EXPECT_EQ(direct.code, walked.code) << hex;
        EXPECT_EQ(direct.typeName, walked.typeName) << hex;
        EXPECT_EQ(direct.offset, walked.offset) << hex;
    }
}

} // namespace
} // namespace rfidlink::llrp
