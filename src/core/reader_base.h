// CReaderBase: the interface behind every reader handle.
//
// The exported functions reach a reader only through these operations: the
// virtual destructor (slot 0) and the 45 operations of reader_slots.h, all
// pure, in that order. CGenericReader is the one implementation.
#pragma once

#include "core/reader_slots.h"

namespace rfidlink::core {

class CReaderBase {
public:
    virtual ~CReaderBase() = default;

#define RFIDLINK_PURE_SLOT(name, params) virtual RFID_STATUS name params = 0;
    RFIDLINK_READER_SLOTS(RFIDLINK_PURE_SLOT)
#undef RFIDLINK_PURE_SLOT

protected:
    CReaderBase() = default;
    CReaderBase(const CReaderBase &) = delete;
    CReaderBase &operator=(const CReaderBase &) = delete;
};

// Slots after the destructor.
// Counts the slots: "0 +1 +1 ...", which parentheses would break.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define RFIDLINK_COUNT_SLOT(name, params) +1
// NOLINTEND(bugprone-macro-parentheses)
inline constexpr int kReaderSlotCount = 0 RFIDLINK_READER_SLOTS(RFIDLINK_COUNT_SLOT);
#undef RFIDLINK_COUNT_SLOT
static_assert(kReaderSlotCount == 45, "a reader has the destructor and 45 operations");

} // namespace rfidlink::core
