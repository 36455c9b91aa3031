// A legacy handle's own copy of the capability table, guarded by its
// capability lock: the reads and writes applications make (with their
// checks of identifiers, buffer widths and ranges), the resets to defaults,
// and the settings the library makes itself. What a written capability does
// beyond the table is the caller's business (capability_effects.h).
#pragma once

#include "legacy/capability_table.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace rfidlink::legacy {

class CapabilityStore {
public:
    // Values the checks of some writes need from outside the table.
    struct Context {
        std::function<uint32_t()> firmwareMajor; // leading number of the reader's firmware text
    };

    CapabilityStore();

    RFID_STATUS GetCurrent(uint32_t id, uint32_t *count, uint32_t bytes, void *buffer);
    RFID_STATUS GetDefault(uint32_t id, uint32_t *count, uint32_t bytes, void *buffer);
    // RFID_SUCCESS when the row changed (or stayed as it was for an unchanged
    // read mode); the caller then applies it.
    RFID_STATUS SetCurrent(uint32_t id, uint32_t count, uint32_t bytes, const void *buffer,
                           const Context &context);
    RFID_STATUS Info(uint32_t id, CAP_INFO *info);
    // Current value back to the default; `id` may carry kInternalAccess.
    RFID_STATUS ResetToDefault(uint32_t id);
    // Current and default both become `elements` (one element for a value).
    void SetInternal(uint32_t id, const std::vector<uint32_t> &elements);
    // Bit 0 of the row's flags, cleared.
    bool TakeChanged(uint32_t id);

    // The current elements of a row (a value as one element), for the library itself.
    std::vector<uint32_t> Elements(uint32_t id);
    uint32_t Value(uint32_t id);

private:
    struct Row {
        uint32_t flags = 0;
        uint32_t length = 0;
        std::vector<uint32_t> current; // `size` elements (a value: one)
        std::vector<uint32_t> defaults;
    };

    RFID_STATUS Read(uint32_t id, bool fromDefault, uint32_t *count, uint32_t bytes, void *buffer);
    RFID_STATUS CheckWrite(uint32_t id, const std::vector<uint32_t> &elements, const Context &context) const;
    void ResetRowLocked(uint32_t row);

    std::mutex m_lock; // the capability lock
    std::array<Row, kCapRowCount> m_rows;
};

} // namespace rfidlink::legacy
