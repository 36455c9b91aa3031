// The one pass over a TagReportData, driven by a table of the wanted types.
#include "llrp/tag_report_parts.h"

#include <rfidlink/tag_data.h>

#include <array>
#include <cstddef>

namespace rfidlink::llrp {

namespace {
// Sorts the children of one tag report into named slots in a single pass. A table pairs each
// wanted type with its mask bit and the slot it fills, and a second table, built from the first at
// compile time, leads from a type number straight to that entry. A child thus costs one lookup
// instead of a comparison with every wanted type.
struct Wanted {
    Param type;
    uint16_t maskBit; // 0: always wanted
    const Element *TagReportParts::*slot;
};

// An entry's position here is the index stored in kWantedByNumber. The UTC and uptime forms of a
// time stamp share one mask bit, so both slots can be filled from the same report.
constexpr std::array kWanted{
    Wanted{Param::AccessSpecID, 0, &TagReportParts::accessSpecId},
    Wanted{Param::EPCData, 0, &TagReportParts::epcData},
    Wanted{Param::EPC_96, 0, &TagReportParts::epc96},
    Wanted{Param::C1G2_PC, TAG_FIELD_PC, &TagReportParts::pc},
    Wanted{Param::C1G2_CRC, TAG_FIELD_CRC, &TagReportParts::crc},
    Wanted{Param::AntennaID, TAG_FIELD_ANTENNA_ID, &TagReportParts::antenna},
    Wanted{Param::FirstSeenTimestampUTC, TAG_FIELD_FIRST_SEEN_TIME_STAMP, &TagReportParts::firstSeenUtc},
    Wanted{Param::FirstSeenTimestampUptime, TAG_FIELD_FIRST_SEEN_TIME_STAMP,
           &TagReportParts::firstSeenUptime},
    Wanted{Param::LastSeenTimestampUTC, TAG_FIELD_LAST_SEEN_TIME_STAMP, &TagReportParts::lastSeenUtc},
    Wanted{Param::LastSeenTimestampUptime, TAG_FIELD_LAST_SEEN_TIME_STAMP, &TagReportParts::lastSeenUptime},
    Wanted{Param::PeakRSSI, TAG_FIELD_PEAK_RSSI, &TagReportParts::rssi},
    Wanted{Param::ChannelIndex, TAG_FIELD_CHANNEL_INDEX, &TagReportParts::channel},
    Wanted{Param::TagSeenCount, TAG_FIELD_TAG_SEEN_COUNT, &TagReportParts::seenCount},
};

// The entry of kWanted by type number (all below 256), kNotWanted for the others.
constexpr uint8_t kNotWanted = 0xFF;
// A type number of 256 or more in kWanted would index past the array, which constant evaluation
// rejects, so the mistake stops the build.
constexpr std::array<uint8_t, 256> kWantedByNumber = [] {
    std::array<uint8_t, 256> byNumber{};
    byNumber.fill(kNotWanted);
    for (std::size_t i = 0; i < kWanted.size(); ++i)
        byNumber[static_cast<uint16_t>(kWanted[i].type)] = static_cast<uint8_t>(i);
    return byNumber;
}();
} // namespace

TagReportParts TagReportParts::Of(const Element &tagReportData, uint16_t mask)
{
    // The slots borrow pointers to the report's own children, so the result must not be used after
    // the report is gone.
    TagReportParts parts;
    for (const Element &child : tagReportData.Children()) {
        if (child.Def().IsCustom()) {
            parts.hasCustom = true;
            continue;
        }
        const uint16_t number = child.Def().typeNum;
        // The bound is tested first, since a type number has 16 bits and the table only 256
        // entries.
        if (number >= kWantedByNumber.size() || kWantedByNumber[number] == kNotWanted)
            continue;
        const Wanted &wanted = kWanted[kWantedByNumber[number]];
        if (!child.Is(wanted.type))
            continue; // a vendor's or a message's type of the same number
        const Element *&slot = parts.*wanted.slot;
        // A filled slot is left alone, so the first of several children of the same type wins.
        if (slot == nullptr && (wanted.maskBit == 0 || (mask & wanted.maskBit) != 0))
            slot = &child;
    }
    return parts;
}

} // namespace rfidlink::llrp
