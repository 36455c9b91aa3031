// Sample messages built from the definition tables, and the golden frames.
#include "support/llrp_samples.h"

#include <algorithm>
#include <array>

namespace rfidlink::llrp::testing {

namespace {

constexpr int kMaxFullDepth = 7;
// A vendor number no registry or protocol analyser decodes specially.
constexpr uint32_t kSampleVendor = 57005;

// A value for a scalar field that fits its width and, when enumerated, is
// one of its values; different fields get different values.
uint64_t ScalarSample(const FieldDef &field, std::size_t index)
{
    if (const EnumDef *enumeration = FieldEnum(field))
        return enumeration->entries[index % enumeration->entries.size()].value;
    unsigned bits = FixedBits(field);
    uint64_t value = 0x1234567890ABCDEFull + index * 0x1111;
    return bits >= 64 ? value : value & ((uint64_t{1} << bits) - 1);
}

void FillFields(Element &element)
{
    const TypeDef &def = element.Def();
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef &field = def.fields[i];
        Field id = field.id;
        switch (field.kind) {
        case FieldKind::Reserved:
            break;
        case FieldKind::S8:
            element.Set(id, static_cast<int8_t>(-5 - static_cast<int>(i)));
            break;
        case FieldKind::S16:
            element.Set(id, static_cast<int16_t>(-300 - static_cast<int>(i)));
            break;
        case FieldKind::S32:
            element.Set(id, static_cast<int32_t>(-70000 - static_cast<int>(i)));
            break;
        case FieldKind::U96: {
            std::array<uint8_t, 12> epc{0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9,
                                        0x01, 0x40, 0x00, 0x00, 0x00, 0x01};
            element.SetBytes(id, epc);
            break;
        }
        case FieldKind::U1V: {
            std::array<uint8_t, 2> bits{0xE2, 0x80};
            element.SetBits(id, bits, 12);
            break;
        }
        case FieldKind::U8V: {
            if (const EnumDef *enumeration = FieldEnum(field)) {
                std::vector<uint8_t> values;
                for (const EnumEntry &entry : enumeration->entries)
                    values.push_back(static_cast<uint8_t>(entry.value));
                element.SetBytes(id, values);
            } else {
                std::array<uint8_t, 3> bytes{0x01, 0x02, 0xA3};
                element.SetBytes(id, bytes);
            }
            break;
        }
        case FieldKind::U16V: {
            std::array<uint16_t, 2> values{1, 0xBEEF};
            element.SetU16s(id, values);
            break;
        }
        case FieldKind::U32V: {
            std::array<uint32_t, 2> values{902750, 927250};
            element.SetU32s(id, values);
            break;
        }
        case FieldKind::Utf8V:
            element.SetText(id, "sample \xC3\xA9");
            break;
        case FieldKind::BytesToEnd: {
            std::array<uint8_t, 3> bytes{0xDE, 0xAD, 0x01};
            element.SetBytes(id, bytes);
            break;
        }
        default: {
            uint64_t value = ScalarSample(field, i);
            if (field.kind == FieldKind::U1 || field.kind == FieldKind::U2 || field.kind == FieldKind::U8)
                element.Set(id, static_cast<uint8_t>(value));
            else if (field.kind == FieldKind::U16)
                element.Set(id, static_cast<uint16_t>(value));
            else if (field.kind == FieldKind::U32)
                element.Set(id, static_cast<uint32_t>(value));
            else
                element.Set(id, value);
        }
        }
    }
    // A generic Custom element names a vendor that no registry knows.
    if (def.IsCustom() && !def.vendorDefined) {
        element.Set(Field::VendorIdentifier, kSampleVendor);
        if (def.IsMessage())
            element.Set(Field::MessageSubtype, uint8_t{7});
        else
            element.Set(Field::ParameterSubtype, uint32_t{7});
    }
}

// Worked out by hand, field by field; the codec tests build the same
// messages through the object model and compare.
struct GoldenHex {
    const char *name;
    const char *hex;
};

constexpr GoldenHex kGolden[] = {
    {"add_rospec",
     // ADD_ROSPEC, id 101: ROSpec 1, null start and stop triggers, AISpec on
     // antennas 1 and 2 with a Gen2 inventory (one EPC filter, RF control,
     // session 1 singulation) and a report every tag.
     "0414 00000080 00000065"
     "00B1 0076 00000001 00 00"
     "  00B2 0012"
     "    00B3 0005 00"
     "    00B6 0009 00 00000000"
     "  00B7 004D 0002 0001 0002"
     "    00B8 0009 00 00000000"
     "    00BA 003A 0001 01"
     "      00DE 0033 0001"
     "        014A 002D 00"
     "          014B 0015 40"
     "            014C 000B 40 0020 0010 3008"
     "            014E 0005 00"
     "          014F 0008 0000 0000"
     "          0150 000B 40 0020 00000000"
     "  00ED 000D 02 0001"
     "    00EE 0006 1FC0"},
    {"add_accessspec",
     // ADD_ACCESSSPEC, id 102: AccessSpec 23 on ROSpec 1, one operation,
     // target EPC 3008 under mask FFFF, then read, write, lock and kill.
     "0428 00000079 00000066"
     "00CF 006F 00000017 0000 01 00 00000001"
     "  00D0 0007 01 0001"
     "  00D1 0053"
     "    0152 0013"
     "      0153 000F 60 0020 0010 FFFF 0010 3008"
     "    0155 000F 0001 00000000 C0 0000 0002"
     "    0156 0013 0002 12345678 C0 0000 0002 ABCD 1234"
     "    0158 0010 0003 12345678"
     "      0159 0006 00 04"
     "    0157 000A 0004 CAFEBABE"
     "  00EF 0005 01"},
    {"ro_access_report",
     // RO_ACCESS_REPORT, id 103: a tag with EPC-96 and every TV item plus a
     // read result, and a tag with a 64-bit EPCData and write, lock and kill
     // results.
     "043D 0000007B 00000067"
     "00F0 0040"
     "  8D 300833B2DDD9014000000001"
     "  81 0001"
     "  86 C9"
     "  87 0005"
     "  82 00060A2B3C4D5E6F"
     "  84 00060A2B3C4D6000"
     "  88 0003"
     "  90 00000017"
     "  015D 000D 00 0001 0002 1111 2222"
     "00F0 0031"
     "  00F1 000E 0040 E280116060000204"
     "  81 0002"
     "  90 00000017"
     "  015E 0009 00 0002 0002"
     "  0160 0007 00 0003"
     "  015F 0007 00 0004"},
    {"reader_event_connection_attempt",
     // READER_EVENT_NOTIFICATION, id 0: UTC timestamp and a successful
     // connection attempt.
     "043F 00000020 00000000"
     "00F6 0016"
     "  0080 000C 0005F1A2B3C4D5E6"
     "  0100 0006 0000"},
    {"get_reader_capabilities_response",
     // GET_READER_CAPABILITIES_RESPONSE, id 104: success, FCC regulatory
     // capabilities with one power level, one fixed frequency and one Gen2
     // RF mode, and the Gen2 capabilities.
     "040B 00000060 00000068"
     "011F 0008 0000 0000"
     "008F 0047 0348 0001"
     "  0090 003F"
     "    0091 0008 0001 0BB8"
     "    0092 000F 00"
     "      0094 000A 0001 000DF732"
     "    0148 0024"
     "      0149 0020 00000000 80 01 02 02 0009C400 000005DC 0000186A 0000186A 00000000"
     "0147 0007 C0 0002"},
};

} // namespace

void FillSample(Element &element, SampleShape shape, unsigned variant, int depth)
{
    FillFields(element);
    for (const ChildRule &rule : element.Def().children) {
        std::vector<const TypeDef *> picks;
        if (rule.type) {
            picks.push_back(rule.type);
        } else if (shape == SampleShape::Full && rule.max > 1) {
            picks.assign(rule.choice->members.begin(), rule.choice->members.end());
        } else {
            picks.push_back(rule.choice->members[variant % rule.choice->members.size()]);
        }
        bool wanted = rule.min > 0 || (shape == SampleShape::Full && depth < kMaxFullDepth);
        if (!wanted)
            continue;
        for (const TypeDef *pick : picks) {
            Element &child = element.Add(*pick);
            FillSample(child, rule.min > 0 ? shape : shape, variant, depth + 1);
        }
    }
}

Message SampleMessage(const TypeDef &def, SampleShape shape, unsigned variant)
{
    Message message(def, 1000 + def.typeNum);
    FillSample(message, shape, variant);
    return message;
}

std::vector<uint8_t> FromHex(const char *hex)
{
    std::vector<uint8_t> bytes;
    int high = -1;
    for (const char *p = hex; *p; ++p) {
        int digit = *p >= '0' && *p <= '9'   ? *p - '0'
                    : *p >= 'A' && *p <= 'F' ? *p - 'A' + 10
                    : *p >= 'a' && *p <= 'f' ? *p - 'a' + 10
                                             : -1;
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    return bytes;
}

std::vector<NamedFrame> GoldenFrames()
{
    std::vector<NamedFrame> frames;
    for (const GoldenHex &golden : kGolden)
        frames.push_back({std::string("golden.") + golden.name, FromHex(golden.hex)});
    return frames;
}

std::vector<NamedFrame> SampleFrames()
{
    std::vector<NamedFrame> frames;
    for (const TypeDef *def : StandardTypes()) {
        if (!def->IsMessage())
            continue;
        for (int shape = 0; shape < 2; ++shape) {
            unsigned variants = shape == 0 ? 1 : kSampleVariants;
            for (unsigned variant = 0; variant < variants; ++variant) {
                Message message =
                    SampleMessage(*def, shape == 0 ? SampleShape::Minimal : SampleShape::Full, variant);
                NamedFrame frame;
                frame.name =
                    std::string(def->name) + (shape == 0 ? ".minimal" : ".full" + std::to_string(variant));
                if (Encode(message, frame.bytes).ok())
                    frames.push_back(std::move(frame));
            }
        }
    }
    for (NamedFrame &golden : GoldenFrames())
        frames.push_back(std::move(golden));
    return frames;
}

} // namespace rfidlink::llrp::testing
