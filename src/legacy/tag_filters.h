// A handle's tag filters: the list kept drop filters first, and the walk
// that decides whether an entry passes, calling the deciding filter's
// callbacks. Callbacks run under the filter lock, so they must not change
// the filters.
#pragma once

#include <rfidlink/legacy.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>

namespace rfidlink::legacy {

class TagFilters {
public:
    // The filter of these settings, pattern masked; false for a bit count or
    // start bit whose compared bytes do not fit the pattern field.
    static bool Build(std::wstring_view name, uint32_t bitCount, uint32_t startBit, const uint8_t *pattern,
                      uint32_t action, TAG_FILTER &filter);

    // RFID_FILTER_EXISTS when a filter of the same name or settings is there.
    RFID_STATUS Add(const TAG_FILTER &filter);
    // RFID_FILTER_NOT_FOUND when there is none to remove.
    RFID_STATUS Remove(const TAG_FILTER &settings);
    RFID_STATUS RemoveByName(std::wstring_view name);
    void Flush();

    // Whether a tag entry passes; the passing filter's callbacks are called.
    bool Passes(const TAG_ENTRY &entry);

private:
    std::mutex m_lock; // the filter lock, held while filters are walked and called
    std::deque<TAG_FILTER> m_filters;
};

} // namespace rfidlink::legacy
