// The legacy tag records and lists: record headers, entries made from the
// current API's tag records, entries turned into list records, and adding to
// a caller's list with its de-duplication and capacity.
#pragma once

#include <rfidlink/legacy.h>
#include <rfidlink/rfidlink.h>

#include <cstdint>

namespace rfidlink::legacy {

// True when the header is {signature, 0, size}.
bool HeaderIs(const RFID_LEGACY_HEADER &header, uint32_t size);
RFID_LEGACY_HEADER MakeHeader(uint32_t size);

SYSTEMTIME LocalNow();

// A blank entry with its header; an error entry carries `status`.
TAG_ENTRY BlankEntry();
TAG_ENTRY ErrorEntry(RFID_STATUS status);
// The entry of one current-API tag record (ID first, memory data cut to fit).
TAG_ENTRY EntryFromTag(const TAG_DATA &tag);
// Gives an inventory's entry the EPC bank words [wordPointer, wordPointer +
// wordCount) from the PC word and EPC its report carries. False (the entry
// unchanged) when those words are not all among them.
bool FillEpcWordsFromReport(TAG_ENTRY &entry, const TAG_DATA &tag, uint32_t wordPointer, uint32_t wordCount);
// False for an entry whose ID does not fit a TAG_ID.
bool TagIdFromEntry(const TAG_ENTRY &entry, TAG_ID &id);

// The entries a list of `capacity` holds (0 means the default capacity).
inline uint32_t EffectiveCapacity(uint32_t capacity)
{
    return capacity == 0 ? RFID_TAG_LIST_DEFAULT_CAPACITY : capacity;
}

// Adds to a list: an entry of the same tag and antenna is updated, a new one
// appended while there is room. False when the list was full.
bool AddToList(TAG_LIST &list, const TAG_ID &id);
bool AddToList(TAG_LIST_EX &list, const TAG_ENTRY &entry);

} // namespace rfidlink::legacy
