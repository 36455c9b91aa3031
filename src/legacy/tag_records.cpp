// Legacy tag records and lists.
#include "legacy/tag_records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>

namespace rfidlink::legacy {

// Builds legacy tag records and merges them into lists the caller owns. A current-API tag becomes
// a TAG_ENTRY in EntryFromTag, TagIdFromEntry can shorten that to a TAG_ID, and the AddToList
// overloads pass either kind to one shared template. Headers written by MakeHeader are what
// HeaderIs accepts for the same size. Nothing here locks, so a list must not be changed by two
// threads at once.
bool HeaderIs(const RFID_LEGACY_HEADER &header, uint32_t size)
{
    return header.signature == RFID_LEGACY_SIGNATURE && header.reserved == 0 && header.size == size;
}

RFID_LEGACY_HEADER MakeHeader(uint32_t size)
{
    return {RFID_LEGACY_SIGNATURE, 0, size};
}

SYSTEMTIME LocalNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    SYSTEMTIME time{};
    // tm counts years from 1900 and months from 0, so 100 becomes 2000 and 0 becomes 1.
    time.wYear = static_cast<uint16_t>(local.tm_year + 1900);
    time.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    time.wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
    time.wDay = static_cast<uint16_t>(local.tm_mday);
    time.wHour = static_cast<uint16_t>(local.tm_hour);
    time.wMinute = static_cast<uint16_t>(local.tm_min);
    time.wSecond = static_cast<uint16_t>(local.tm_sec);
    // Whole milliseconds of the same clock reading: 250000000 ns gives 250.
    time.wMilliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
    return time;
}

TAG_ENTRY BlankEntry()
{
    TAG_ENTRY entry{};
    entry.header = MakeHeader(sizeof(TAG_ENTRY));
    return entry;
}

TAG_ENTRY ErrorEntry(RFID_STATUS status)
{
    TAG_ENTRY entry = BlankEntry();
    entry.flags = 255;
    entry.antenna = 255;
    entry.reserved1[0] = 255;
    entry.reserved1[1] = 255;
    entry.status = status;
    return entry;
}

TAG_ENTRY EntryFromTag(const TAG_DATA &tag)
{
    TAG_ENTRY entry = BlankEntry();
    entry.antenna = static_cast<uint8_t>(tag.antennaId);
    // Limited by the stated length, the source buffer and the entry's own array; a missing EPC
    // gives length 0.
    const uint32_t idLength =
        tag.epc == nullptr ? 0 : std::min<uint32_t>({tag.epcLength, tag.epcCapacity, sizeof entry.data});
    if (idLength > 0)
        std::memcpy(entry.data, tag.epc, idLength);
    entry.idLength = idLength;
    entry.memoryBank = tag.memoryBank;
    entry.dataBitOffset = tag.memoryDataOffset * 8;
    if (tag.memoryData != nullptr && tag.accessOperation != ACCESS_OPERATION_NONE) {
        const uint32_t held = std::min(tag.memoryDataLength, tag.memoryDataCapacity);
        // Memory data follows the ID directly: after a 12-byte ID it starts at data[12]. The
        // subtraction cannot wrap, because idLength is already capped at the array size.
        const uint32_t length = std::min<uint32_t>(held, sizeof entry.data - idLength);
        std::memcpy(entry.data + idLength, tag.memoryData, length);
        entry.dataLength = length;
    }
    entry.seenCount = tag.tagSeenCount;
    entry.pc = tag.pc;
    entry.crc = tag.crc;
    // A negative value wraps to eight bits, so -60 is stored as 196 and must be read back as
    // signed.
    entry.rssi = static_cast<uint8_t>(tag.peakRssi);
    entry.tagType = 4;
    // This is the time of conversion, not one taken from the tag record.
    entry.firstSeen = LocalNow();
    entry.lastSeen = entry.firstSeen;
    return entry;
}

bool FillEpcWordsFromReport(TAG_ENTRY &entry, const TAG_DATA &tag, uint32_t wordPointer, uint32_t wordCount)
{
    // The report carries the EPC bank from word 1 on: the PC word, then the
    // EPC whose length the PC word gives. Word 0 (the stored CRC) is not among
    // them: the CRC a reader reports is the one of the tag's reply, which need
    // not be the stored one. A report whose EPC disagrees with its PC word is
    // not taken for the bank's contents.
    constexpr uint32_t kPcWord = 1;
    // The PC word's length field (5 bits) counts the EPC's words.
    constexpr std::size_t kMaxCarriedWords = 1 + 31;
    const uint32_t epcWords = tag.pc >> 11;
    if (tag.pc == 0 || tag.epc == nullptr || tag.epcLength != 2 * epcWords || tag.epcLength > tag.epcCapacity)
        return false;
    if (wordCount == 0 || wordPointer < kPcWord || wordPointer > kPcWord + epcWords ||
        wordCount > kPcWord + epcWords + 1 - wordPointer)
        return false;
    std::array<uint8_t, 2 * kMaxCarriedWords> carried{};
    carried[0] = static_cast<uint8_t>(tag.pc >> 8);
    carried[1] = static_cast<uint8_t>(tag.pc);
    std::memcpy(carried.data() + 2, tag.epc, tag.epcLength);
    const std::size_t idLength = std::min<std::size_t>(entry.idLength, sizeof entry.data);
    const std::size_t first = std::size_t{2} * (wordPointer - kPcWord);
    const std::size_t length = std::min(std::size_t{2} * wordCount, sizeof entry.data - idLength);
    std::memcpy(entry.data + idLength, carried.data() + first, length);
    entry.memoryBank = MEMORY_BANK_EPC;
    entry.dataBitOffset = wordPointer * 16;
    entry.dataLength = static_cast<uint32_t>(length);
    return true;
}

bool TagIdFromEntry(const TAG_ENTRY &entry, TAG_ID &id)
{
    // Checked before id is touched, so a refused entry leaves it unchanged.
    if (entry.idLength > sizeof id.id || entry.idLength > sizeof entry.data)
        return false;
    id = TAG_ID{};
    id.flags = entry.flags;
    id.antenna = entry.antenna;
    id.idLength = static_cast<uint8_t>(entry.idLength);
    std::memcpy(id.id, entry.data, entry.idLength);
    id.lastSeen = entry.lastSeen;
    id.seenCount = entry.seenCount;
    id.tagType = entry.tagType;
    id.reserved1 = entry.reserved2;
    id.status = entry.status;
    return true;
}

namespace {

bool SameTag(const TAG_ID &a, const TAG_ID &b)
{
    // Equal lengths are established first, so one length serves both sides of memcmp; the cap
    // keeps an oversized length inside the array.
    return a.idLength == b.idLength && a.tagType == b.tagType && a.antenna == b.antenna &&
           std::memcmp(a.id, b.id, std::min<std::size_t>(a.idLength, sizeof a.id)) == 0;
}

bool SameTag(const TAG_ENTRY &a, const TAG_ENTRY &b)
{
    // Memory data after the ID is not compared, so reads of one tag with different data count as
    // the same.
    return a.idLength == b.idLength && a.tagType == b.tagType && a.antenna == b.antenna &&
           std::memcmp(a.data, b.data, std::min<std::size_t>(a.idLength, sizeof a.data)) == 0;
}

template <typename List, typename Record> bool Add(List &list, const Record &record)
{
    const uint32_t capacity = EffectiveCapacity(list.capacity);
    // A count above the capacity is cut down, so the search stays inside the caller's array.
    const uint32_t count = std::min(list.count, capacity);
    // The caller's list holds `capacity` records from tags on.
    Record *tags = list.tags;
    for (uint32_t i = 0; i < count; ++i) {
        Record &held = tags[i];
        if (SameTag(held, record)) {
            held.flags = record.flags;
            held.lastSeen = record.lastSeen;
            // A held count of 3 and a new one of 2 give 5. The stored ID and memory data stay as
            // first added.
            held.seenCount += record.seenCount;
            list.totalReads += record.seenCount;
            return true;
        }
    }
    // Tested after the search, so a full list still updates tags it holds; a new tag is turned
    // away with the list unchanged.
    if (count >= capacity)
        return false;
    Record &added = tags[count];
    added = record;
    // Only record types that have firstSeen compile this line.
    if constexpr (requires { added.firstSeen; })
        added.firstSeen = record.lastSeen;
    list.count = count + 1;
    ++list.newTags;
    list.totalReads += record.seenCount;
    return true;
}

} // namespace

bool AddToList(TAG_LIST &list, const TAG_ID &id)
{
    return Add(list, id);
}

bool AddToList(TAG_LIST_EX &list, const TAG_ENTRY &entry)
{
    return Add(list, entry);
}

} // namespace rfidlink::legacy
