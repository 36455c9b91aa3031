// Fuzz target: frames found in arbitrary bytes by the frame extractor go
// through the decoder with three registries: the standard types alone, a small
// vendor table of its own, and the client's (the standard and every vendor
// type the session enrols), all at the client's frame limit. Whatever decodes
// is encoded, decoded again and must give the same tree and the same bytes.
#include "llrp/codec/codec.h"
#include "llrp/llrp_fw.h"
#include "llrp/wire/frame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

using namespace rfidlink::llrp;

constexpr std::size_t kMaxFrame = kClientFrameBufferBytes;

// A small vendor table, so the vendor paths of the decoder are fuzzed too:
// a parameter with bit fields and text that nests a vendor child, and a
// message carrying a standard status.
constexpr uint32_t kVendor = 161;
constexpr Field kFlag{kFirstVendorField + 1};
constexpr Field kName{kFirstVendorField + 2};
constexpr FieldDef kInnerFields[] = {{kName, FieldKind::Utf8V, EnumId::None, FieldFormat::Utf8, 0, "Name"}};
constinit const TypeDef kInner = VendorParameter("FuzzInner", kVendor, 2, kInnerFields);
constexpr FieldDef kOuterFields[] = {{kFlag, FieldKind::U1, EnumId::None, FieldFormat::Normal, 0, "Flag"},
                                     Reserved(7)};
constexpr ChildRule kOuterChildren[] = {{&kInner, nullptr, 0, kMany}};
constinit const TypeDef kOuter = VendorParameter("FuzzOuter", kVendor, 1, kOuterFields, kOuterChildren);
constexpr ChildRule kMessageChildren[] = {{&defs::LLRPStatus, nullptr, 1, 1}, {&kOuter, nullptr, 0, 1}};
constinit const TypeDef kMessage = VendorMessage("FUZZ_VENDOR_MESSAGE", kVendor, 3, {}, kMessageChildren);
constexpr const TypeDef *kTypes[] = {&kInner, &kOuter, &kMessage};

const TypeRegistry &VendorRegistry()
{
    static const TypeRegistry registry = [] {
        TypeRegistry r;
        if (!r.Enrol(kTypes).ok())
            std::abort();
        return r;
    }();
    return registry;
}

// What a session decodes with.
const TypeRegistry &ClientRegistry()
{
    static const TypeRegistry registry = [] {
        TypeRegistry r;
        if (!EnrolDefaultVendorTypes(r).ok())
            std::abort();
        return r;
    }();
    return registry;
}

void CheckFrame(std::span<const uint8_t> frame, const TypeRegistry &registry, const DecodeOptions &options)
{
    Message message;
    if (!Decode(frame, message, registry, options).ok())
        return;
    // A reader's enumeration value this version does not list decodes as its
    // number; the tree is written back as it came.
    EncodeOptions asItCame;
    asItCame.checkEnumerations = false;
    std::vector<uint8_t> encoded;
    if (!Encode(message, encoded, asItCame).ok())
        std::abort(); // a tree the decoder accepted must encode
    Message again;
    if (!Decode(encoded, again, registry, options).ok())
        std::abort();
    std::vector<uint8_t> twice;
    if (!Encode(again, twice, asItCame).ok() || twice != encoded || ToText(again) != ToText(message))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    std::span<const uint8_t> rest(data, size);
    DecodeOptions options;
    options.maxFrameSize = kMaxFrame;
    while (!rest.empty()) {
        FrameResult found = ExtractFrame(rest, kMaxFrame);
        if (!found.ready())
            break;
        std::span<const uint8_t> frame = rest.first(found.header.length);
        rest = rest.subspan(found.header.length);

        CheckFrame(frame, TypeRegistry::Standard(), options);
        CheckFrame(frame, VendorRegistry(), options);
        CheckFrame(frame, ClientRegistry(), options);
    }
    return 0;
}
