// The parameters of one TagReportData that become a tag record, found in
// one pass over its children instead of one search per field: a report of
// a hundred tags is read a hundred times at full read rate.
#pragma once

#include "llrp/codec/element.h"

#include <cstdint>

namespace rfidlink::llrp {

struct TagReportParts {
    // Each the first of its type, as Element::Child would find it; the
    // fields that `mask` (TAG_FIELD_*) leaves out stay NULL.
    const Element *accessSpecId = nullptr;
    const Element *epcData = nullptr;
    const Element *epc96 = nullptr;
    const Element *pc = nullptr;
    const Element *crc = nullptr;
    const Element *antenna = nullptr;
    const Element *firstSeenUtc = nullptr;
    const Element *firstSeenUptime = nullptr;
    const Element *lastSeenUtc = nullptr;
    const Element *lastSeenUptime = nullptr;
    const Element *rssi = nullptr;
    const Element *channel = nullptr;
    const Element *seenCount = nullptr;
    bool hasCustom = false;

    static TagReportParts Of(const Element &tagReportData, uint16_t mask);
};

} // namespace rfidlink::llrp
