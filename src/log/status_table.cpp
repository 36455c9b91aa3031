// The texts of the status codes (exact, leading blanks included) and the
// module string table built from them.
#include "log/status_table.h"

#include "platform/string_table.h"

#include <rfidlink/status.h>

#include <algorithm>
#include <array>

namespace rfidlink::log {
namespace {

// `#code` keeps the name as written; `code` itself expands to the number.
#define RFIDLINK_STATUS_TEXT(code, text) (StatusInfo{code, #code, text, L"" text})
// Keeps the code and its name in the table but sets both texts to null. Such a row is found by
// Find() and listed by StatusTable(), yet it is left out of the module strings, so a description
// lookup there treats the code like an unknown one.
#define RFIDLINK_STATUS_NO_TEXT(code) (StatusInfo{code, #code, nullptr, nullptr})

// One row for each status code, in ascending order of the number and not of the name. The narrow
// and wide texts come from one literal, so they cannot drift apart, but that also means the text
// argument has to be a string literal. Callers receive these texts unchanged, so editing one
// alters what the exports return and what the trace lines show.
constexpr StatusInfo kStatuses[] = {
    RFIDLINK_STATUS_TEXT(RFID_API_SUCCESS, "Function succeeded"),
    RFIDLINK_STATUS_TEXT(RFID_API_COMMAND_TIMEOUT, "Command Timeout"),
    RFIDLINK_STATUS_TEXT(RFID_API_PARAM_ERROR, "Invalid parameter given"),
    RFIDLINK_STATUS_TEXT(RFID_API_PARAM_OUT_OF_RANGE, "Parameter out of Range"),
    RFIDLINK_STATUS_TEXT(RFID_API_CANNOT_ALLOC_MEM, "Cannot allocate memory"),
    RFIDLINK_STATUS_TEXT(RFID_API_UNKNOWN_ERROR, "Unable to determine error"),
    RFIDLINK_STATUS_TEXT(RFID_API_INVALID_HANDLE, "Invalid Handle is provided"),
    RFIDLINK_STATUS_TEXT(RFID_API_BUFFER_TOO_SMALL, "Assigned memory buffer is small"),
    RFIDLINK_STATUS_TEXT(RFID_API_FEATURE_NOT_SUPPORTED, "Functionality Not Supported by Reader"),
    RFIDLINK_STATUS_TEXT(RFID_API_RECONNECT_FAILED,
                         "Unable to Reconnect to reader. The Reader state might have changed. Attempt "
                         "Connect API instead of Reconnect API"),
    RFIDLINK_STATUS_TEXT(RFID_API_OPEN_CONNECTION_FAILED, "Unable to open connection to reader"),
    RFIDLINK_STATUS_TEXT(RFID_API_CONNECTION_EXISTS, "Connection Already exists"),
    RFIDLINK_STATUS_TEXT(RFID_API_RESOLVE_HOST_FAILED, "Unable to resolve IP or Host Name"),
    RFIDLINK_STATUS_TEXT(RFID_API_SEND_FAILED, "Error sending to transport interface"),
    RFIDLINK_STATUS_TEXT(RFID_API_RECEIVE_FAILED, "Error receiving from transport interface"),
    RFIDLINK_STATUS_TEXT(RFID_API_NO_CONNECTION, "No Connection exists to the Host"),
    RFIDLINK_STATUS_TEXT(RFID_API_INVALID_SOCKET, "Invalid Socket Handle"),
    RFIDLINK_STATUS_TEXT(RFID_API_REGION_NOT_CONFIGURED, "Region of the Reader is not configured"),
    RFIDLINK_STATUS_TEXT(RFID_API_READER_REINITIALIZING,
                         "Reader is reinitializing after a Firmware/OEM update"),
    RFIDLINK_STATUS_TEXT(RFID_API_GET_CONFIG_FAILED, "Unable to get the configuration"),
    RFIDLINK_STATUS_TEXT(RFID_API_SET_CONFIG_FAILED, "Unable to set the configuration"),
    RFIDLINK_STATUS_TEXT(RFID_API_CAP_NOT_SUPPORTED, "The specified capability is not supported"),
    RFIDLINK_STATUS_TEXT(RFID_API_GET_CAP_FAILED, "Unable to get the capability"),
    RFIDLINK_STATUS_TEXT(RFID_API_NO_FILTER_CRITERIA, "No Filter criteria specified"),
    RFIDLINK_STATUS_TEXT(RFID_API_INVALID_INDEX, "Invalid index specified"),
    RFIDLINK_STATUS_TEXT(RFID_API_FILTER_LIMIT_REACHED,
                         "Reached limit for maximum number of filters that can be added"),
    RFIDLINK_STATUS_TEXT(RFID_API_NO_TAGS_READ, "No Tags read"),
    RFIDLINK_STATUS_TEXT(RFID_API_NO_EVENTS, "No Events have been reported from the Reader"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_LIST_FULL, "Tag List is full, tag cannot be stored"),
    RFIDLINK_STATUS_TEXT(RFID_API_INVENTORY_IN_PROGRESS,
                         "Cannot perform operation as an Inventory operation is in progress"),
    RFIDLINK_STATUS_TEXT(RFID_API_NO_INVENTORY_IN_PROGRESS, "There is no Inventory operation in progress"),
    RFIDLINK_STATUS_TEXT(RFID_API_LOCATING_IN_PROGRESS,
                         "Tag Locating in progress, cannot perform requested operation"),
    RFIDLINK_STATUS_TEXT(RFID_API_NO_LOCATING_IN_PROGRESS, "There is no Tag locating operation in progress"),
    RFIDLINK_STATUS_TEXT(RFID_API_EAS_SCAN_IN_PROGRESS,
                         "NXP EAS SCAN Operation in progress, cannot perform requested operation"),
    RFIDLINK_STATUS_TEXT(RFID_API_NO_EAS_SCAN_IN_PROGRESS, "There is no NXP EAS SCAN operation in progress"),
    RFIDLINK_STATUS_NO_TEXT(RFID_API_PORTAL_DIRECTIONALITY_IN_PROGRESS),
    RFIDLINK_STATUS_NO_TEXT(RFID_API_NO_PORTAL_DIRECTIONALITY_IN_PROGRESS),
    RFIDLINK_STATUS_TEXT(RFID_API_ACCESS_IN_PROGRESS,
                         "Cannot perform operation as an Access operation is in progress"),
    RFIDLINK_STATUS_TEXT(RFID_API_NO_ACCESS_IN_PROGRESS, "There is no Access operation in Progress"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_READ_FAILED, "Tag read failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_WRITE_FAILED, "Tag write failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_LOCK_FAILED, "Tag Lock failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_KILL_FAILED, " Tag Kill failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_BLOCK_ERASE_FAILED, "Tag Block Erase failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_BLOCK_WRITE_FAILED, "Tag Block Write failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_NOT_FOUND, "Tag not found in the field"),
    RFIDLINK_STATUS_TEXT(RFID_API_SEQUENCE_NOT_INITIALIZED, "Access Sequence is not initialized"),
    RFIDLINK_STATUS_TEXT(RFID_API_SEQUENCE_EMPTY, "There is no operation added to Access Sequence"),
    RFIDLINK_STATUS_TEXT(RFID_API_SEQUENCE_IN_USE, "Access Sequence is already initialized and in use"),
    RFIDLINK_STATUS_TEXT(
        RFID_API_SEQUENCE_LIMIT_REACHED,
        "Reached limit for maximum number of operations that can be added into Access-Sequence"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_RECOMMISSION_FAILED, "Tag Recommission failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_BLOCK_PERMALOCK_FAILED, "Tag Block Permalock failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_CHANGE_EAS_FAILED, "Change EAS on the tag failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_READ_PROTECT_FAILED, " Read Protect on the tag failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_CHANGE_WORDLOCK_FAILED, "Tag Change WordLock failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_CHANGE_BLOCKLOCK_FAILED, "Tag Change BlockLock failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_READ_BLOCKLOCK_FAILED, "Tag Read BlockLock failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_BURST_WRITE_FAILED, "Tag Burst Write failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_BURST_ERASE_FAILED, "Tag Burst Erase failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_CHANGE_GROUP_PASSWORD_FAILED,
                         "Tag Change BlockOrAreaGroup Password failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_AREA_READLOCK_FAILED, "Tag Area ReadLock failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_AREA_WRITELOCK_FAILED, "Tag Area WriteLock failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_TAG_AREA_WRITELOCK_WO_PASSWORD_FAILED,
                         "Tag Area WriteLockWOPassword failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_NXP_CHANGE_CONFIG_FAILED, "NXP Change Config failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_QT_READ_FAILED, "Impinj QT Read failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_QT_WRITE_FAILED, "Impinj QT Write failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_INVALID_LOGIN, "Invalid Username or password"),
    RFIDLINK_STATUS_TEXT(RFID_API_NO_UPDATE_IN_PROGRESS, "No Updation is in progress"),
    RFIDLINK_STATUS_TEXT(RFID_API_UPDATE_IN_PROGRESS, "Updation already in progress"),
    RFIDLINK_STATUS_TEXT(RFID_API_RM_COMMAND_FAILED, "RM command processing failed"),
    RFIDLINK_STATUS_TEXT(RFID_API_INVALID_ERROR_CODE, "Invalid Error-code"),
};

#undef RFIDLINK_STATUS_TEXT
#undef RFIDLINK_STATUS_NO_TEXT

// Find() searches by halving and would miss rows in an unsorted table, so a row in the wrong place
// stops the build. The test accepts two neighbouring rows with equal codes; Find() would then
// return the first of them, so each code should be entered once.
static_assert(std::is_sorted(std::begin(kStatuses), std::end(kStatuses),
                             [](const StatusInfo &a, const StatusInfo &b) { return a.code < b.code; }),
              "status table must be sorted by code");

// Counts rows by the narrow text, while the loop below selects by the wide one. The counts agree
// because the two row macros set both texts or neither. A row written by hand with only one of
// them would break that match.
constexpr std::size_t kTextCount = std::count_if(std::begin(kStatuses), std::end(kStatuses),
                                                 [](const StatusInfo &s) { return s.text != nullptr; });

// Leaves out the rows without text and keeps the order of the rest, so the entries are sorted by
// code as well. For example, RFID_API_ACCESS_IN_PROGRESS is at index 37 in kStatuses but at index
// 35 here, because the two portal directionality rows before it are skipped.
constexpr std::array<platform::StringEntry, kTextCount> kStringEntries = [] {
    std::array<platform::StringEntry, kTextCount> entries{};
    // Advances only for rows that are kept, so the entries have no gaps. It must end at
    // kTextCount: more rows would index past the array, which is not allowed in a constant
    // expression, and fewer would leave blank entries at the end.
    std::size_t next = 0;
    for (const StatusInfo &status : kStatuses)
        if (status.wideText != nullptr)
            entries[next++] = {status.code, status.wideText};
    return entries;
}();

// Constant like the entries it is made from, so the texts can be looked up even while other static
// objects are being initialised, and reading them needs no lock.
constexpr platform::StringTable kModuleStrings{kStringEntries};

// Returns null only for a code that is not in the table. A row that is found may still have null
// texts, so callers have to check the text as well as the pointer.
const StatusInfo *Find(RFID_STATUS code)
{
    // The comparison takes a row first and the bare code second, which is the order in which
    // lower_bound calls it.
    const auto it = std::lower_bound(std::begin(kStatuses), std::end(kStatuses), code,
                                     [](const StatusInfo &s, RFID_STATUS key) { return s.code < key; });
    // lower_bound gives the first row whose code is not below the one sought. That is the end for
    // a code above the last row, which must not be read, and the next higher row for a code that
    // falls in a gap, so both tests are needed and in this order.
    return it != std::end(kStatuses) && it->code == code ? &*it : nullptr;
}

} // namespace

// Includes the rows without text, so a caller that walks the table must expect null in text and
// wideText.
std::span<const StatusInfo> StatusTable()
{
    return kStatuses;
}

// The result is never null and points to a literal, so it stays valid and must not be freed. An
// unknown code and a code without text both give "", and a caller that has to tell them apart
// needs StatusTable(). Leading blanks are kept: RFID_API_TAG_KILL_FAILED gives " Tag Kill failed".
const char *StatusTextA(RFID_STATUS code)
{
    const StatusInfo *status = Find(code);
    return status != nullptr && status->text != nullptr ? status->text : "";
}

// Follows the same rules as the narrow form, but the empty result is a default view whose data()
// is null. Test for empty before passing data() to something that expects a terminated string.
std::wstring_view StatusTextW(RFID_STATUS code)
{
    const StatusInfo *status = Find(code);
    // The null test must come first, because building a view from a null pointer is undefined.
    return status != nullptr && status->wideText != nullptr ? std::wstring_view{status->wideText}
                                                            : std::wstring_view{};
}

} // namespace rfidlink::log

namespace rfidlink::platform {

// Defined in this file because kModuleStrings sits in an unnamed namespace and cannot be reached
// from another one. The description exports and CErrorManager::getErrorDescription() both get
// their texts through this function, so they agree on which codes have one.
const StringTable &ModuleStrings()
{
    return log::kModuleStrings;
}

} // namespace rfidlink::platform
