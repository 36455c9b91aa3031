// The tag filter calls of the older function set.
#include "legacy/entry_frame.h"
#include "legacy/read_control.h"

#include <cwchar>

using namespace rfidlink::legacy;

namespace {

// Names of this many characters or more are refused.
constexpr std::size_t kNameLimit = 128;

// Serves both add calls, each of which passes nullptr for the callback kind it does not use.
// Checks run from the pattern through the handle and the name to the settings; duplicates are
// refused last, by TagFilters::Add under its own lock.
RFID_STATUS AddFilter(RFID_HANDLE32 handle, const WCHAR *name, uint32_t bitCount, uint32_t startBit,
                      const uint8_t *pattern, uint32_t action, TAG_FILTER_CALLBACK callback,
                      TAG_FILTER_CALLBACK_EX callbackEx)
{
    if (pattern == nullptr)
        return RFID_PARAM_ERROR;
    return InFrame(
        handle, OpenCheck::MustBeOpen,
        [&](EntryFrame &frame) -> RFID_STATUS {
            ReadMachinery *machinery = Machinery(frame.context());
            if (machinery == nullptr)
                return RFID_PORT_OPEN_ERROR;
            // The bounded count reads at most 128 characters, even of a name without a terminator:
            // 127 are accepted, 128 refused. A null name gives an unnamed filter, which
            // RFID_TagFilterRemoveByName cannot find.
            const std::size_t length = name == nullptr ? 0 : ::wcsnlen(name, kNameLimit);
            if (length >= kNameLimit)
                return RFID_BUFFER_TOO_SMALL;
            TAG_FILTER filter{};
            if (!TagFilters::Build({name == nullptr ? L"" : name, length}, bitCount, startBit, pattern,
                                   action, filter))
                return RFID_PARAM_ERROR;
            // Set after Build, which starts by clearing the whole record and would erase them.
            filter.callback = callback;
            filter.callbackEx = callbackEx;
            return machinery->filters.Add(filter);
        },
        RFID_NOMEM_ERROR);
}

} // namespace

// This callback receives a TAG_ID converted from the entry.
RFIDLINK_API RFID_STATUS RFID_TagFilterAdd(RFID_HANDLE32 hHandle, const WCHAR *name, uint32_t bitCount,
                                           uint32_t startBit, const uint8_t *pattern, uint32_t action,
                                           TAG_FILTER_CALLBACK callback)
{
    return AddFilter(hHandle, name, bitCount, startBit, pattern, action, callback, nullptr);
}

// This callback receives the TAG_ENTRY itself, without conversion.
RFIDLINK_API RFID_STATUS RFID_TagFilterAddEX(RFID_HANDLE32 hHandle, const WCHAR *name, uint32_t bitCount,
                                             uint32_t startBit, const uint8_t *pattern, uint32_t action,
                                             TAG_FILTER_CALLBACK_EX callback)
{
    return AddFilter(hHandle, name, bitCount, startBit, pattern, action, nullptr, callback);
}

// Finds the filter by its settings, so the caller repeats the values given when adding; name and
// callback play no part. Unlike adding, it does not require the handle to be open.
RFIDLINK_API RFID_STATUS RFID_TagFilterRemove(RFID_HANDLE32 hHandle, uint32_t bitCount, uint32_t startBit,
                                              const uint8_t *pattern, uint32_t action)
{
    if (pattern == nullptr)
        return RFID_PARAM_ERROR;
    return InFrame(
        hHandle, OpenCheck::None,
        [&](EntryFrame &frame) -> RFID_STATUS {
            ReadMachinery *machinery = Machinery(frame.context());
            TAG_FILTER settings{};
            // Running the arguments through the same Build gives them the same split start
            // position and masked pattern as the held filters, so that equal settings compare
            // equal. Settings that Build refuses cannot have been added, hence "not found" and not
            // a parameter error.
            if (machinery == nullptr || !TagFilters::Build({}, bitCount, startBit, pattern, action, settings))
                return RFID_FILTER_NOT_FOUND;
            return machinery->filters.Remove(settings);
        },
        RFID_NOMEM_ERROR);
}

RFIDLINK_API RFID_STATUS RFID_TagFilterRemoveByName(RFID_HANDLE32 hHandle, const WCHAR *name)
{
    return InFrame(
        hHandle, OpenCheck::None,
        [&](EntryFrame &frame) -> RFID_STATUS {
            ReadMachinery *machinery = Machinery(frame.context());
            if (machinery == nullptr || name == nullptr)
                return RFID_FILTER_NOT_FOUND;
            // An overlong name is not refused here as it is when adding: the count stops at 128
            // characters and RemoveByName shortens the name further if its field is smaller.
            return machinery->filters.RemoveByName({name, ::wcsnlen(name, kNameLimit)});
        },
        RFID_NOMEM_ERROR);
}

RFIDLINK_API RFID_STATUS RFID_TagFilterListFlush(RFID_HANDLE32 hHandle)
{
    return InFrame(
        hHandle, OpenCheck::None,
        [&](EntryFrame &frame) -> RFID_STATUS {
            // Without read machinery there are no filters to drop, so the call still succeeds.
            if (ReadMachinery *machinery = Machinery(frame.context()))
                machinery->filters.Flush();
            return RFID_SUCCESS;
        },
        RFID_NOMEM_ERROR);
}
