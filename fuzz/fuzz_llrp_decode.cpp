// Fuzz target: frames found in arbitrary bytes by the frame extractor go
// through the decoder; whatever decodes is encoded, decoded again and must
// give the same tree and the same bytes.
#include "llrp/codec/codec.h"
#include "llrp/codec/frame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {
constexpr std::size_t kMaxFrame = 1u << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    using namespace rfidlink::llrp;
    std::span<const uint8_t> rest(data, size);
    DecodeOptions options;
    options.maxFrameSize = kMaxFrame;
    while (!rest.empty()) {
        FrameResult found = ExtractFrame(rest, kMaxFrame);
        if (!found.ready())
            break;
        std::span<const uint8_t> frame = rest.first(found.header.length);
        rest = rest.subspan(found.header.length);

        Message message;
        if (!Decode(frame, message, TypeRegistry::Standard(), options).ok())
            continue;
        std::vector<uint8_t> encoded;
        if (!Encode(message, encoded).ok())
            std::abort(); // a tree the decoder accepted must encode
        Message again;
        if (!Decode(encoded, again, TypeRegistry::Standard(), options).ok())
            std::abort();
        std::vector<uint8_t> twice;
        if (!Encode(again, twice).ok() || twice != encoded || ToText(again) != ToText(message))
            std::abort();
    }
    return 0;
}
