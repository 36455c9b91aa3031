// CAccessSequenceStore: copies of access operations in insertion order.
#include "events/access_sequence_store.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace rfidlink::events {
namespace {

// What a stored copy must own besides the record.
enum class Owned : uint8_t { Nothing, WriteData, Mask };

// One row of the operation table: how many bytes to copy for a code, and which buffer behind the
// record has to be copied with it.
struct OperationInfo {
    // Repeats the row's position in the table, which lets the compiler check the order.
    ACCESS_OPERATION_CODE code;
    // Exactly this many bytes are read from the caller's operationParams, so the caller must pass
    // a complete record.
    std::size_t size;
    Owned owned;
};

// Takes the size from the record type itself, so a row follows along when its structure changes.
template <class Record> constexpr OperationInfo Op(ACCESS_OPERATION_CODE code, Owned owned = Owned::Nothing)
{
    return {code, sizeof(Record), owned};
}

// The position of a row is its code: 23 rows serve the codes 0 to 22. A record that points at
// write data or a mask needs its Owned value here, or the stored copy would keep the caller's
// pointer.
constexpr std::array kOperations{
    Op<READ_ACCESS_PARAMS>(ACCESS_OPERATION_READ),
    Op<WRITE_ACCESS_PARAMS>(ACCESS_OPERATION_WRITE, Owned::WriteData),
    Op<LOCK_ACCESS_PARAMS>(ACCESS_OPERATION_LOCK),
    Op<KILL_ACCESS_PARAMS>(ACCESS_OPERATION_KILL),
    Op<WRITE_ACCESS_PARAMS>(ACCESS_OPERATION_BLOCK_WRITE, Owned::WriteData),
    Op<BLOCK_ERASE_ACCESS_PARAMS>(ACCESS_OPERATION_BLOCK_ERASE),
    Op<RECOMMISSION_ACCESS_PARAMS>(ACCESS_OPERATION_RECOMMISSION),
    Op<BLOCK_PERMALOCK_ACCESS_PARAMS>(ACCESS_OPERATION_BLOCK_PERMALOCK, Owned::Mask),
    Op<NXP_SET_EAS_PARAMS>(ACCESS_OPERATION_NXP_SET_EAS),
    Op<NXP_READ_PROTECT_PARAMS>(ACCESS_OPERATION_NXP_READ_PROTECT),
    Op<NXP_RESET_READ_PROTECT_PARAMS>(ACCESS_OPERATION_NXP_RESET_READ_PROTECT),
    Op<FUJITSU_CHANGE_WORDLOCK_PARAMS>(ACCESS_OPERATION_FUJITSU_CHANGE_WORDLOCK),
    Op<FUJITSU_CHANGE_BLOCKLOCK_PARAMS>(ACCESS_OPERATION_FUJITSU_CHANGE_BLOCKLOCK),
    Op<FUJITSU_READ_BLOCKLOCK_PARAMS>(ACCESS_OPERATION_FUJITSU_READ_BLOCKLOCK),
    Op<FUJITSU_BURST_WRITE_PARAMS>(ACCESS_OPERATION_FUJITSU_BURST_WRITE, Owned::WriteData),
    Op<FUJITSU_BURST_ERASE_PARAMS>(ACCESS_OPERATION_FUJITSU_BURST_ERASE),
    Op<FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD_PARAMS>(
        ACCESS_OPERATION_FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD),
    Op<FUJITSU_AREA_READLOCK_PARAMS>(ACCESS_OPERATION_FUJITSU_AREA_READLOCK),
    Op<FUJITSU_AREA_WRITELOCK_PARAMS>(ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK),
    Op<FUJITSU_AREA_WRITELOCK_WOPASSWORD_PARAMS>(ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK_WOPASSWORD),
    Op<IMPINJ_QT_PARAMS>(ACCESS_OPERATION_IMPINJ_QT_WRITE),
    Op<IMPINJ_QT_PARAMS>(ACCESS_OPERATION_IMPINJ_QT_READ),
    Op<NXP_CHANGE_CONFIG_PARAMS>(ACCESS_OPERATION_NXP_CHANGE_CONFIG),
};

// Swapping the LOCK and KILL rows, for example, would put code 3 at position 2 and stop the build.
constexpr bool TableIsIndexedByCode()
{
    for (std::size_t i = 0; i < kOperations.size(); ++i)
        if (kOperations[i].code != i)
            return false;
    return true;
}
static_assert(TableIsIndexedByCode());

// Sizes the single buffer in Stored so that the record of every row fits.
constexpr std::size_t kLargestRecord =
    std::max_element(kOperations.begin(), kOperations.end(),
                     [](const OperationInfo &a, const OperationInfo &b) { return a.size < b.size; })
        ->size;

// A code of 23 or more has no row. That is no error here: the add stores such an operation as a
// bare code.
std::optional<OperationInfo> FindOperation(ACCESS_OPERATION_CODE code)
{
    if (code >= kOperations.size())
        return std::nullopt;
    return kOperations[code];
}

} // namespace

// One entry of the sequence. Its record may point into its own data, so an entry must not be
// copied: the copy's record would still point at the original's buffer.
struct CAccessSequenceStore::Stored {
    uint32_t index = 0;
    ACCESS_OPERATION_CODE code = ACCESS_OPERATION_NONE;
    // Separates an operation without a record from one whose record is all zeros.
    bool hasRecord = false;
    // Aligned for any of the record types, because the bytes are later accessed as those
    // structures.
    alignas(std::max_align_t) std::byte record[kLargestRecord]{};
    std::vector<uint8_t> data; // write data or permalock mask the record points at

    ACCESS_SEQUENCE_OPERATION View() const
    {
        // The cast only satisfies the non-const field; the pointer leads to the stored record
        // itself, which visitors should only read.
        return {code, hasRecord ? const_cast<std::byte *>(record) : nullptr};
    }
};

CAccessSequenceStore::CAccessSequenceStore(ErrorManager *errors, IndexCounter &counter)
    : m_log(errors), m_counter(counter)
{
}

// Defined here because destroying the list needs the complete Stored, which the header only
// declares.
CAccessSequenceStore::~CAccessSequenceStore() = default;

std::size_t CAccessSequenceStore::ParameterSize(ACCESS_OPERATION_CODE code)
{
    const auto info = FindOperation(code);
    return info ? info->size : 0;
}

namespace {

// Copies `bytes` bytes from `source` into `owned` and points `pointer` at the copy.
bool CopyOwned(std::vector<uint8_t> &owned, uint8_t *&pointer, std::size_t bytes)
{
    if (pointer == nullptr) {
        // Nothing to copy is fine; a length without data is not.
        return bytes == 0;
    }
    owned.assign(pointer, pointer + bytes);
    // With zero bytes the pointer becomes null, so the caller's address does not stay in the
    // record.
    pointer = owned.empty() ? nullptr : owned.data();
    return true;
}

} // namespace

RFID_STATUS CAccessSequenceStore::AddOperationToAccessSequence(uint16_t maxOperations,
                                                               const ACCESS_SEQUENCE_OPERATION &operation,
                                                               uint32_t *index)
{
    // Count releases the lock before the append below takes it again, so the limit relies on the
    // reader lock to keep two adds apart. A limit of 0 refuses every add.
    if (Count() >= maxOperations)
        return EVENTS_ERROR_WITHOUT_DETAIL(m_log, RFID_API_SEQUENCE_LIMIT_REACHED,
                                           "CRfidGlobalData::AddOperationToAccessSequence");

    // The entry is built in a list of its own, outside the lock; when a step fails, m_entries is
    // unchanged.
    std::list<Stored> made;
    bool copied = false;
    try {
        Stored &stored = made.emplace_back();
        stored.code = operation.operationCode;
        // Holds for a code without a table row, which needs no parameters; for the others the
        // result is decided again below.
        copied = true;
        if (const auto info = FindOperation(operation.operationCode)) {
            copied = operation.operationParams != nullptr;
            if (copied) {
                // This also copies the caller's data pointer, which CopyOwned then replaces with
                // the entry's own buffer.
                std::memcpy(stored.record, operation.operationParams, info->size);
                stored.hasRecord = true;
                if (info->owned == Owned::WriteData) {
                    // The Fujitsu burst write comes through here too, so its record must keep
                    // pWriteData and writeDataLength where WRITE_ACCESS_PARAMS has them.
                    auto *write = reinterpret_cast<WRITE_ACCESS_PARAMS *>(stored.record);
                    copied = CopyOwned(stored.data, write->pWriteData, write->writeDataLength);
                } else if (info->owned == Owned::Mask) {
                    auto *permalock = reinterpret_cast<BLOCK_PERMALOCK_ACCESS_PARAMS *>(stored.record);
                    copied = CopyOwned(stored.data, permalock->pMask, permalock->maskLength);
                }
            }
        }
    } catch (const std::bad_alloc &) {
        copied = false;
    }
    if (!copied)
        return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CRfidGlobalData::AddOperationToAccessSequence",
                            "OpCodeParam is NULL");

    // The index is drawn only once the copy is complete, so a refused add uses up none.
    made.front().index = m_counter.Next();
    if (index != nullptr)
        *index = made.front().index;
    std::lock_guard lock(m_lock);
    // Splicing relinks the finished node: it allocates nothing under the lock, and the record's
    // pointer into data stays valid.
    m_entries.splice(m_entries.end(), made);
    return RFID_API_SUCCESS;
}

RFID_STATUS CAccessSequenceStore::DeleteOperationFromAccessSequence(uint32_t index)
{
    std::list<Stored> released; // freed after the lock
    {
        std::lock_guard lock(m_lock);
        // Zero empties the sequence and succeeds even when nothing is held.
        if (index == 0) {
            released.swap(m_entries);
            return RFID_API_SUCCESS;
        }
        const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                        [index](const Stored &stored) { return stored.index == index; });
        if (found != m_entries.end()) {
            released.splice(released.end(), m_entries, found);
            return RFID_API_SUCCESS;
        }
    }
    // The lock is already released here, and the refusal is recorded without a trace line.
    return EVENTS_QUIET(m_log, RFID_API_PARAM_ERROR, "CRfidGlobalData::DeleteOperationFromAccessSequence",
                        "Invalid Index:%d", static_cast<int>(index));
}

std::size_t CAccessSequenceStore::Count() const
{
    std::lock_guard lock(m_lock);
    return m_entries.size();
}

void CAccessSequenceStore::ForEachOperation(
    const std::function<void(uint32_t, const ACCESS_SEQUENCE_OPERATION &)> &visit) const
{
    // Held for the whole walk, so no entry is added or deleted between two visits.
    std::lock_guard lock(m_lock);
    for (const Stored &stored : m_entries)
        visit(stored.index, stored.View());
}

bool CAccessSequenceStore::VisitOperation(
    uint32_t index, const std::function<void(const ACCESS_SEQUENCE_OPERATION &)> &visit) const
{
    std::lock_guard lock(m_lock);
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [index](const Stored &stored) { return stored.index == index; });
    if (found == m_entries.end())
        return false;
    // The operation's pointers are good only during this call; afterwards a delete may free the
    // entry, so a visitor copies what it wants to keep.
    visit(found->View());
    return true;
}

} // namespace rfidlink::events
