// Loading and saving the legacy bookkeeping in the registry store.
#include "legacy/bookkeeping_store.h"

#include "legacy/backup_file.h"
#include "legacy/handle_bookkeeping.h"
#include "legacy/stats_names.h"
#include "platform/registry_store.h"
#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <cwctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rfidlink::legacy {

namespace {

using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryStore;
using platform::RegistryType;
using platform::RegistryValue;

constexpr std::wstring_view kRootKey = L"Software\\VARNOK\\RFID";
constexpr std::wstring_view kStatsKey = L"Software\\VARNOK\\RFID\\Stats";
constexpr std::wstring_view kCapsKey = L"Software\\VARNOK\\RFID\\Caps";
constexpr std::wstring_view kDevicesKey = L"Software\\VARNOK\\RFID\\Devices";
constexpr std::wstring_view kReaderKey = L"Software\\VARNOK\\RFID\\Devices\\Reader00";

// Value names are matched without regard to case: ReadKey() stores them in lower case, and Dword()
// and Text() lower the name they look for.
std::wstring Lower(std::wstring_view text)
{
    std::wstring lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    return lower;
}

// Widens byte by byte, which is right for ASCII names only.
std::wstring Wide(std::string_view ascii)
{
    return {ascii.begin(), ascii.end()};
}

// The values of a key by lower-case name; nullopt when the key does not exist.
std::optional<std::map<std::wstring, RegistryValue>> ReadKey(RegistryStore &store, std::wstring_view path)
{
    const auto key = store.OpenKey(RegistryRoot::LocalMachine, path);
    if (!key.ok())
        return std::nullopt;
    // A key that exists but whose values cannot be listed gives an empty map, not nullopt, so
    // callers go on as if each value were missing.
    const auto values = store.EnumerateValues(key.value);
    std::map<std::wstring, RegistryValue> byName;
    if (values.ok()) {
        // emplace() keeps the first entry when two names differ only in case.
        for (const RegistryValue &value : values.value)
            byName.emplace(Lower(value.name), value);
    }
    return byName;
}

// A missing value and one of another type both give nullopt, so a caller needs a single fallback
// for the two.
std::optional<uint32_t> Dword(const std::map<std::wstring, RegistryValue> &values, std::wstring_view name)
{
    const auto found = values.find(Lower(name));
    if (found == values.end() || found->second.type != RegistryType::Dword)
        return std::nullopt;
    return found->second.dword;
}

std::optional<std::wstring> Text(const std::map<std::wstring, RegistryValue> &values, std::wstring_view name)
{
    const auto found = values.find(Lower(name));
    if (found == values.end() || found->second.type != RegistryType::String)
        return std::nullopt;
    return found->second.text;
}

// Accepts one to ten decimal digits and nothing else, so signs and spaces are refused. Ten digits
// are enough for 4294967295; from_chars() reports 4294967296 as out of range, which gives nullopt
// too.
std::optional<uint32_t> Number(std::wstring_view text)
{
    std::string narrow(text.begin(), text.end());
    if (narrow.empty() || narrow.size() > 10 ||
        !std::all_of(narrow.begin(), narrow.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (error != std::errc{} || end != narrow.data() + narrow.size())
        return std::nullopt;
    return value;
}

// "COM3:", "SER3:" or "3".
std::optional<uint32_t> DeviceNumber(std::wstring_view text)
{
    // The prefix must match in upper case, with at least one character between it and the colon.
    // "COM3:" has five characters, more than 3 + 1, and the middle part "3" gives 3. "COM:" and
    // "COM3" fall through to the plain number below and are refused there.
    for (const std::wstring_view prefix : {std::wstring_view(L"COM"), std::wstring_view(L"SER")}) {
        if (text.size() > prefix.size() + 1 && text.substr(0, prefix.size()) == prefix && text.back() == L':')
            return Number(text.substr(prefix.size(), text.size() - prefix.size() - 1));
    }
    return Number(text);
}

// Cuts the text to capacity - 1 characters and fills the rest with zeros, so the result is
// terminated and nothing of a longer earlier text remains. The capacity must be at least 1, or the
// subtraction wraps.
void CopyText(WCHAR *target, std::size_t capacity, std::wstring_view text)
{
    const std::size_t length = std::min(text.size(), capacity - 1);
    std::copy_n(text.begin(), length, target);
    std::fill(target + length, target + capacity, L'\0');
}

// The length is bounded by the field, so a text that fills it without a terminator is still read
// correctly.
std::wstring BlockText(const WCHAR *text, std::size_t capacity)
{
    return {text, platform::BoundedLength(text, capacity)};
}

RegistryValue DwordValue(std::wstring name, uint32_t value)
{
    return {std::move(name), RegistryType::Dword, value, {}};
}

RegistryValue TextValue(std::wstring name, std::wstring text)
{
    return {std::move(name), RegistryType::String, 0, std::move(text)};
}

// Creates the key when it is missing. Failures are dropped here, so a caller does not learn
// whether the values were stored.
void WriteKey(RegistryStore &store, std::wstring_view path, const std::vector<RegistryValue> &values)
{
    const auto key = store.CreateKey(RegistryRoot::LocalMachine, path);
    if (key.ok())
        (void)store.SetValues(key.value, values);
}

void LoadStatistics(RegistryStore &store, RFID_STATS_BLOCK &stats)
{
    // The reset comes before the lookup, so a counter without a stored value, or a store without
    // the key, leaves the reset state and not old content.
    ResetStatistics(stats);
    const auto values = ReadKey(store, kStatsKey);
    if (!values)
        return;
    for (const NamedCounter &counter : NamedCounters(stats)) {
        if (const auto value = Dword(*values, Wide(counter.name)))
            StoreWord(*counter.word, *value);
    }
}

// Values missing from the store leave their fields in the block as they were, and a missing key
// leaves the whole block alone.
void LoadCapabilities(RegistryStore &store, RFID_CAPS_BLOCK &caps, HandleBookkeeping &bookkeeping)
{
    const auto values = ReadKey(store, kCapsKey);
    if (!values)
        return;
    // The stored count is cut to the size of the device table, so a larger number in the store
    // cannot lead the loop past its end.
    const uint32_t count = std::min<uint32_t>(Dword(*values, L"DeviceCount").value_or(0),
                                              static_cast<uint32_t>(std::size(caps.deviceTable)));
    caps.deviceCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        // An entry holds the device number in its low 16 bits and the type in its high 16 bits:
        // "COM3:" with type "2" gives 0x00020003. A missing or unreadable part counts as 0.
        uint32_t entry = 0;
        if (const auto device = Text(*values, L"Dev" + std::to_wstring(i)))
            entry = DeviceNumber(*device).value_or(0) & 0xFFFFu;
        if (const auto type = Text(*values, L"Type" + std::to_wstring(i)))
            entry |= (Number(*type).value_or(0) & 0xFFFFu) << 16;
        caps.deviceTable[i] = entry;
        // The handle keeps one address, so the last entry whose address converts wins. The length
        // limit is applied to the wide characters, before the conversion to UTF-8.
        if (const auto address = Text(*values, L"Address" + std::to_wstring(i))) {
            std::string narrow;
            if (platform::WideToUtf8(address->substr(0, kMaxDeviceAddress), narrow))
                bookkeeping.deviceAddress = narrow;
        }
    }
    if (const auto text = Text(*values, L"Firmware Ver"))
        CopyText(caps.firmware, std::size(caps.firmware), *text);
    if (const auto text = Text(*values, L"DateCode"))
        CopyText(caps.dateCode, std::size(caps.dateCode), *text);
    if (const auto text = Text(*values, L"SerialInfo"))
        CopyText(caps.serial, std::size(caps.serial), *text);
    // The version field keeps this library's version, written when the blocks were made.
    if (const auto value = Dword(*values, L"LastReaderCmdSeqNum"))
        StoreWord(caps.commandSequence, *value);
    if (const auto value = Dword(*values, L"TagListSeqNum"))
        StoreWord(caps.tagListSequence, *value);
}

// Each counter is read on its own while others may go on counting, so the list is not a snapshot
// of one moment.
std::vector<RegistryValue> StatisticsValues(RFID_STATS_BLOCK &stats)
{
    std::vector<RegistryValue> values;
    for (const NamedCounter &counter : NamedCounters(stats))
        values.push_back(DwordValue(Wide(counter.name), LoadWord(*counter.word)));
    return values;
}

std::vector<RegistryValue> CapabilityValues(RFID_CAPS_BLOCK &caps, const HandleBookkeeping &bookkeeping)
{
    std::wstring address;
    // An address that does not convert is saved as an empty text, and the other values are still
    // written.
    if (!platform::Utf8ToWide(bookkeeping.deviceAddress, address))
        address.clear();
    // The count is read once and limited to the table, so the saved DeviceCount agrees with the
    // number of Dev, Type and Address entries that follow.
    const uint32_t count =
        std::min<uint32_t>(LoadWord(caps.deviceCount), static_cast<uint32_t>(std::size(caps.deviceTable)));
    std::vector<RegistryValue> values{DwordValue(L"DeviceCount", count)};
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = LoadWord(caps.deviceTable[i]);
        // This undoes the packing done by LoadCapabilities(): 0x00020003 is saved as Dev "3" and
        // Type "2". The bare number is one of the forms DeviceNumber() reads.
        values.push_back(TextValue(L"Dev" + std::to_wstring(i), std::to_wstring(entry & 0xFFFFu)));
        values.push_back(TextValue(L"Type" + std::to_wstring(i), std::to_wstring(entry >> 16)));
        // Each device gets the same address, since the handle holds only one.
        values.push_back(TextValue(L"Address" + std::to_wstring(i), address));
    }
    values.push_back(TextValue(L"Firmware Ver", BlockText(caps.firmware, std::size(caps.firmware))));
    values.push_back(TextValue(L"DateCode", BlockText(caps.dateCode, std::size(caps.dateCode))));
    values.push_back(TextValue(L"SerialInfo", BlockText(caps.serial, std::size(caps.serial))));
    // Saved for those who read the store; LoadCapabilities() does not take it back.
    values.push_back(TextValue(L"APIVersionString", BlockText(caps.version, std::size(caps.version))));
    values.push_back(DwordValue(L"LastReaderCmdSeqNum", LoadWord(caps.commandSequence)));
    values.push_back(DwordValue(L"TagListSeqNum", LoadWord(caps.tagListSequence)));
    return values;
}

// BackupForColdBoot, created as 1 when absent; 1 too when the store cannot tell.
bool BackupWanted(RegistryStore &store)
{
    const auto key = store.CreateKey(RegistryRoot::LocalMachine, kRootKey);
    if (!key.ok())
        return true;
    // The update function returns an existing value unchanged, so a 0 stored by the user stays 0
    // and switches the backup off. Only an absent value becomes 1.
    const auto value = store.UpdateDword(key.value, L"BackupForColdBoot",
                                         [](std::optional<uint32_t> old) { return old.value_or(1); });
    return !value.ok() || value.value != 0;
}

} // namespace

void LoadBookkeeping(ReaderContext &context)
{
    RegistryStore store;
    LoadStatistics(store, context.shared->Stats());
    LoadCapabilities(store, context.shared->Caps(), *context.bookkeeping);
}

void SaveBookkeeping(ReaderContext &context)
{
    RFID_STATS_BLOCK &stats = context.shared->Stats();
    RFID_CAPS_BLOCK &caps = context.shared->Caps();
    RegistryStore store;
    // Both keys are written before the backup is considered. The backup text comes from the blocks
    // and not from the store, so it is attempted even when these writes failed.
    WriteKey(store, kStatsKey, StatisticsValues(stats));
    WriteKey(store, kCapsKey, CapabilityValues(caps, *context.bookkeeping));
    if (!BackupWanted(store))
        return;
    if (const auto file = BackupFilePath())
        (void)ReplaceFile(*file, FormatBackupFile(stats, caps));
}

// This DeviceCount belongs to the Devices key. LoadCapabilities() reads the one under Caps, so a
// failed open does not change the device list loaded later.
void RecordFailedOpen(uint32_t port)
{
    RegistryStore store;
    WriteKey(store, kDevicesKey, {DwordValue(L"DeviceCount", 0)});
    WriteKey(store, kReaderKey,
             {DwordValue(L"AddressType", 0), DwordValue(L"BoardProtocolType", 0),
              DwordValue(L"OptionBoardType", 0), DwordValue(L"Port", port), TextValue(L"Address", L"")});
}

} // namespace rfidlink::legacy
