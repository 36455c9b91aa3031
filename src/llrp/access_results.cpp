// The results of access operations (report modes 3 to 5): each OpSpec
// result of a tag into the single-access record or a new tag record, the
// single-access outcome, and the success and failure counts of the
// operation. Every result enumeration names its errors the same way, so one
// table maps the names onto what the caller is told.
#include "llrp/report_processor.h"

#include "llrp/session_trace.h"
#include "llrp/vendor_types.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace rfidlink::llrp {

namespace {

namespace VP = vendor::VendorParam;
namespace VF = vendor::VendorField;

// Ties the name a result enumeration gives a value to the text for logs and the number for a tag
// record. ErrorOf matches on the name because the same number may stand for different errors in
// different enumerations. The pointers refer to string literals, so entries can be passed by
// reference and kept.
struct AccessError {
    const char *name; // the value's name in the result enumerations
    const char *text;
    uint32_t accessStatus;
};

// This object also serves as the mark of success: callers compare the address of what ErrorOf
// returned with the address of this one. It must therefore be returned by reference and never be
// copied on the way.
constexpr AccessError kNoError{"Success", "No Error", 0};
// The fallback for values without a usable name. The table below holds a copy of it, so code must
// not test for this error by address.
constexpr AccessError kReaderError{"Nonspecific_Reader_Error", "Non-specific reader error", 2};
constexpr std::array<AccessError, 7> kAccessErrors{{
    {"Insufficient_Power", "The Tag has insufficient power to perform the operation", 4},
    {"No_Response_From_Tag", "No response from tag", 3},
    {"Nonspecific_Tag_Error", "The Tag does not support error-specific codes", 1},
    kReaderError,
    {"Zero_Kill_Password_Error", "Zero Kill Password error", 7},
    {"Tag_Memory_Locked_Error", "Tag Memory Locked", 5},
    {"Tag_Memory_Overrun_Error", "Specified Memory location does not exist or is not supported by the Tag",
     6},
}};

// The outcome of a result, by the name its enumeration gives the value. A
// value no enumeration lists is the reader's fault.
const AccessError &ErrorOf(const Element &result)
{
    // Zero is taken as success before any lookup, so a success does not need a named value in the
    // enumeration.
    const auto value = result.Get<uint8_t>(Field::Result);
    if (value == 0)
        return kNoError;
    // The name is found through the type's own definition: the Result field leads to its
    // enumeration, and that to the name of the value. Each step can come up empty, and a null is
    // carried on to the check of the name.
    const std::span<const FieldDef> fields = result.Def().fields;
    const auto field =
        std::find_if(fields.begin(), fields.end(), [](const FieldDef &f) { return f.id == Field::Result; });
    const EnumDef *values = field != fields.end() ? FieldEnum(*field) : nullptr;
    const char *name = values != nullptr ? values->NameOf(value) : nullptr;
    if (name == nullptr)
        return kReaderError;
    // A value named Tag_Memory_Locked_Error, for example, yields access status 5 whichever result
    // type it came from. A name that is missing from the table yields status 2 through the
    // fallback.
    const auto *error = std::find_if(kAccessErrors.begin(), kAccessErrors.end(),
                                     [name](const AccessError &e) { return std::strcmp(e.name, name) == 0; });
    return error != kAccessErrors.end() ? *error : kReaderError;
}

// The single-access status of a failure, by the running operation's code; 0
// leaves the status as it is.
constexpr std::array<RFID_STATUS, 23> kFailureStatus{
    RFID_API_TAG_READ_FAILED,
    RFID_API_TAG_WRITE_FAILED,
    RFID_API_TAG_LOCK_FAILED,
    RFID_API_TAG_KILL_FAILED,
    RFID_API_TAG_BLOCK_WRITE_FAILED,
    RFID_API_TAG_BLOCK_ERASE_FAILED,
    RFID_API_TAG_RECOMMISSION_FAILED,
    RFID_API_TAG_BLOCK_PERMALOCK_FAILED,
    RFID_API_TAG_CHANGE_EAS_FAILED,
    RFID_API_TAG_READ_PROTECT_FAILED,
    0, // a reset read protect reports no failure of its own
    RFID_API_TAG_CHANGE_WORDLOCK_FAILED,
    RFID_API_TAG_CHANGE_BLOCKLOCK_FAILED,
    RFID_API_TAG_READ_BLOCKLOCK_FAILED,
    RFID_API_TAG_BURST_WRITE_FAILED,
    RFID_API_TAG_BURST_ERASE_FAILED,
    RFID_API_TAG_CHANGE_GROUP_PASSWORD_FAILED,
    RFID_API_TAG_AREA_READLOCK_FAILED,
    RFID_API_TAG_AREA_WRITELOCK_FAILED,
    RFID_API_TAG_AREA_WRITELOCK_WO_PASSWORD_FAILED,
    RFID_API_QT_WRITE_FAILED,
    RFID_API_QT_READ_FAILED,
    RFID_API_NXP_CHANGE_CONFIG_FAILED,
};

// The operation code is the index, so the order of the table must follow the codes. Code 0 gives
// the read failure, code 10 gives 0, code 22 gives the last entry, and code 23 or above is past
// the end and also gives 0.
RFID_STATUS FailureStatusOf(uint32_t operationCode)
{
    return operationCode < kFailureStatus.size() ? kFailureStatus[operationCode] : 0;
}

// What a result needs from its OpSpec: the bank and byte offset of the memory.
enum class Memory : uint8_t { None, Read, Write, Permalock };

// Describes how one standard result type is handled: the operation written into the record, the
// kind of memory to look up, and the line logged on success. Supporting another such type starts
// with a row here.
struct LlrpResultRow {
    Param type;
    ACCESS_OPERATION_CODE operation;
    Memory memory;
    const char *succeeded; // the success line; NULL: written with the word count
};

// A type appears once, so the order of the rows has no effect. A block write shares the memory
// kind of a write because both keep their bank and offset in the write parameters. Block erase has
// no memory kind, so its records get no bank or offset.
constexpr std::array<LlrpResultRow, 6> kLlrpResultRows{{
    {Param::C1G2ReadOpSpecResult, ACCESS_OPERATION_READ, Memory::Read, "C1G2ReadResultType_Success"},
    {Param::C1G2WriteOpSpecResult, ACCESS_OPERATION_WRITE, Memory::Write, nullptr},
    {Param::C1G2LockOpSpecResult, ACCESS_OPERATION_LOCK, Memory::None, "C1G2LockResultType_Success"},
    {Param::C1G2KillOpSpecResult, ACCESS_OPERATION_KILL, Memory::None, "C1G2KillResultType_Success"},
    {Param::C1G2BlockWriteOpSpecResult, ACCESS_OPERATION_BLOCK_WRITE, Memory::Write,
     "C1G2BlockWriteResultType_Success"},
    {Param::C1G2BlockEraseOpSpecResult, ACCESS_OPERATION_BLOCK_ERASE, Memory::None,
     "C1G2BlockEraseResultType_Success"},
}};

// Null means that the element is not one of these results. processAccessResults relies on that to
// pass over the other children of a tag report.
const LlrpResultRow *LlrpRowOf(const Element &result)
{
    const auto *row = std::find_if(kLlrpResultRows.begin(), kLlrpResultRows.end(),
                                   [&](const LlrpResultRow &r) { return result.Is(r.type); });
    return row != kLlrpResultRows.end() ? row : nullptr;
}

// The value a vendor result leaves in the record's access result block.
enum class Value : uint8_t {
    // With this value no access result block is attached to the record.
    None,
    BlockLockStatus,
    WordsNotWritten,
    WordsNotErased,
    ChangeConfigWord,
    QtControl
};

// The counterpart for vendor results. They differ in whether they leave a value, whether that
// value counts after a failure, and whether the single-access caller's own record receives them,
// so these are flags in the row instead of branches in the code.
struct CustomResultRow {
    const TypeDef *type;
    ACCESS_OPERATION_CODE operation;
    Value value;
    // A burst write keeps its value after a failure too, since the number of words left undone
    // matters most then. A changed configuration word or a QT control word is stored only after a
    // success.
    bool valueOnSuccessOnly;
    // Outside single access such a result still gets a new record, even when the reporting of
    // access results is turned off.
    bool carriesData; // fills the single-access record
    bool known;       // taken in (a calibrate result is not)
};

// clang-format off
const std::array<CustomResultRow, 17> kCustomResultRows{{
    {&VP::QuonC1G2RecommissionOpSpecResult, ACCESS_OPERATION_RECOMMISSION, Value::None, false, false, true},
    {&VP::QuonC1G2BlockPermalockOpSpecResult, ACCESS_OPERATION_BLOCK_PERMALOCK, Value::None, false, true, true},
    {&VP::QuonNXPChangeEASOpSpecResult, ACCESS_OPERATION_NXP_SET_EAS, Value::None, false, false, true},
    {&VP::QuonNXPSetQuietOpSpecResult, ACCESS_OPERATION_NXP_READ_PROTECT, Value::None, false, false, true},
    {&VP::QuonNXPResetQuietOpSpecResult, ACCESS_OPERATION_NXP_RESET_READ_PROTECT, Value::None, false, false, true},
    {&VP::QuonNXPCalibrateOpSpecResult, ACCESS_OPERATION_NONE, Value::None, false, false, false},
    {&VP::QuonNXPChangeConfigOpSpecResult, ACCESS_OPERATION_NXP_CHANGE_CONFIG, Value::ChangeConfigWord, true, true, true},
    {&VP::QuonFujitsuChangeWordLockOpSpecResult, ACCESS_OPERATION_FUJITSU_CHANGE_WORDLOCK, Value::None, false, false, true},
    {&VP::QuonFujitsuChangeBlockLockOpSpecResult, ACCESS_OPERATION_FUJITSU_CHANGE_BLOCKLOCK, Value::None, false, false, true},
    {&VP::QuonFujitsuReadBlockLockOpSpecResult, ACCESS_OPERATION_FUJITSU_READ_BLOCKLOCK, Value::BlockLockStatus, false, true, true},
    {&VP::QuonFujitsuChangeBlockOrAreaGroupPasswordOpSpecResult, ACCESS_OPERATION_FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD, Value::None, false, false, true},
    {&VP::QuonFujitsuBurstWriteOpSpecResult, ACCESS_OPERATION_FUJITSU_BURST_WRITE, Value::WordsNotWritten, false, true, true},
    {&VP::QuonFujitsuBurstEraseOpSpecResult, ACCESS_OPERATION_FUJITSU_BURST_ERASE, Value::WordsNotErased, false, true, true},
    {&VP::QuonFujitsuAreaReadLockOpSpecResult, ACCESS_OPERATION_FUJITSU_AREA_READLOCK, Value::None, false, false, true},
    {&VP::QuonFujitsuAreaWriteLockOpSpecResult, ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK, Value::None, false, false, true},
    {&VP::QuonFujitsuAreaWriteLockWOPasswordOpSpecResult, ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK_WOPASSWORD, Value::None, false, false, true},
    // A QT result answers a QT write or a QT read: its QT_Write tells which.
    {&VP::QuonImpinjQTOpSpecResult, ACCESS_OPERATION_IMPINJ_QT_READ, Value::QtControl, true, false, true},
}};
// clang-format on

const CustomResultRow *CustomRowOf(const Element &result)
{
    const auto *row = std::find_if(kCustomResultRows.begin(), kCustomResultRows.end(),
                                   [&](const CustomResultRow &r) { return result.Is(*r.type); });
    return row != kCustomResultRows.end() ? row : nullptr;
}

// The QT row cannot answer this by its flag, because one result type serves both reading and
// writing. Only a running QT read has a control word to bring back, so the running operation
// decides.
bool CarriesData(const CustomResultRow &row, uint32_t currentCode)
{
    return row.carriesData ||
           (row.value == Value::QtControl && currentCode == ACCESS_OPERATION_IMPINJ_QT_READ);
}

// Turns the field named by the row into the 16 bits of the result block. Word counts are doubled
// and cut to one byte: 3 words left become 6, and 127 words become 254, the largest count that
// fits.
uint16_t ValueOf(Value value, const Element &result)
{
    // Whole words left undone, given as bytes in the block's first byte.
    auto bytes = [](uint8_t words) { return static_cast<uint16_t>(static_cast<uint8_t>(words * 2u)); };
    switch (value) {
    case Value::BlockLockStatus:
        return result.Get<uint16_t>(VF::BlockLockStatus);
    case Value::WordsNotWritten:
        return bytes(result.Get<uint8_t>(VF::WordsNotWritten));
    case Value::WordsNotErased:
        return bytes(result.Get<uint8_t>(VF::WordsNotErased));
    case Value::ChangeConfigWord:
        return result.Get<uint16_t>(VF::NXPChangeConfigWord);
    case Value::QtControl: {
        // The control word sits in a child element that may be absent, in which case the value is
        // 0.
        const Element *data = result.Child(VP::QTData);
        return data != nullptr ? data->Get<uint16_t>(VF::QT_Control) : uint16_t{0};
    }
    case Value::None:
        break;
    }
    return 0;
}

// Wipes the full capacity and not only the used length, so no bytes of an earlier read remain
// behind. The length becomes 0 even when the record has no buffer.
void ClearMemoryData(TAG_DATA &tag)
{
    if (tag.memoryData != nullptr && tag.memoryDataCapacity != 0)
        std::memset(tag.memoryData, 0, tag.memoryDataCapacity);
    tag.memoryDataLength = 0;
}

// Whole words, first byte high, as many as the record holds.
void StoreWords(std::span<const uint16_t> words, TAG_DATA &tag)
{
    // Without a buffer the length is left as it was, so it never claims bytes that were not
    // stored.
    if (tag.memoryData == nullptr)
        return;
    // Halving the capacity rounds down, so a word is never split. With 5 words and a capacity of 7
    // bytes, 3 words are stored, the length becomes 6, and the other 2 words are dropped.
    const std::size_t count = std::min<std::size_t>(words.size(), tag.memoryDataCapacity / 2u);
    for (std::size_t i = 0; i < count; ++i) {
        // The byte order is fixed by the shifts and does not depend on the machine: 0x1234 is
        // stored as 0x12, then 0x34.
        tag.memoryData[2 * i] = static_cast<uint8_t>(words[i] >> 8);
        tag.memoryData[2 * i + 1] = static_cast<uint8_t>(words[i] & 0xFFu);
    }
    tag.memoryDataLength = static_cast<uint32_t>(count * 2);
}

// The flag separates a place that was not found from bank 0 at offset 0, which is a valid place.
struct MemoryPlace {
    bool known = false;
    MEMORY_BANK bank = 0;
    uint32_t byteOffset = 0;
};

// The bank and offset an OpSpec addressed: from the running single operation
// when it is of the result's kind, else from the access sequence entry of
// the result's OpSpecID.
MemoryPlace PlaceOf(Memory memory, const AccessOperationRecords &current, const Element &result,
                    const events::CAccessSequenceStore &sequence)
{
    MemoryPlace place;
    const uint32_t code = current.operationCode;
    // The running operation is preferred when its kind fits, and no OpSpecID is compared in that
    // case. Only when the kinds differ is the access sequence searched.
    if (memory == Memory::Read && code == ACCESS_OPERATION_READ)
        return {true, current.read.memoryBank, current.read.byteOffset};
    if (memory == Memory::Write && (code == ACCESS_OPERATION_WRITE || code == ACCESS_OPERATION_BLOCK_WRITE))
        return {true, current.write.memoryBank, current.write.byteOffset};
    // For a permalock the offset member carries the block pointer as it was given, without
    // conversion to bytes.
    if (memory == Memory::Permalock && code == ACCESS_OPERATION_BLOCK_PERMALOCK)
        return {true, current.permalock.memoryBank, current.permalock.blockPointer};
    if (memory == Memory::None)
        return place;
    // If no entry has this OpSpecID, or its kind does not fit the result, the place stays unknown
    // and the caller leaves bank and offset alone.
    sequence.VisitOperation(result.Get<uint16_t>(Field::OpSpecID), [&](const ACCESS_SEQUENCE_OPERATION &op) {
        if (op.operationParams == nullptr)
            return;
        const uint32_t entry = op.operationCode;
        // The parameters are an untyped pointer, and the operation code alone tells what they
        // point to. The code must be tested before the cast, or the members of another structure
        // would be read.
        if (memory == Memory::Read && entry == ACCESS_OPERATION_READ) {
            const auto &read = *static_cast<const READ_ACCESS_PARAMS *>(op.operationParams);
            place = {true, read.memoryBank, read.byteOffset};
        } else if (memory == Memory::Write &&
                   (entry == ACCESS_OPERATION_WRITE || entry == ACCESS_OPERATION_BLOCK_WRITE)) {
            const auto &write = *static_cast<const WRITE_ACCESS_PARAMS *>(op.operationParams);
            place = {true, write.memoryBank, write.byteOffset};
        } else if (memory == Memory::Permalock && entry == ACCESS_OPERATION_BLOCK_PERMALOCK) {
            const auto &permalock = *static_cast<const BLOCK_PERMALOCK_ACCESS_PARAMS *>(op.operationParams);
            place = {true, permalock.memoryBank, permalock.blockPointer};
        }
    });
    return place;
}

// What a result of a type no table lists leaves in a record.
constexpr uint32_t kUnknownResultStatus = 255;

// A success clears the single-access status; a failure sets it (mode 3) with
// an error, or writes a trace line.
void ReportOutcome(log::CErrorManager &logger, LlrpReaderData &data, const Element &result,
                   const AccessError &error, uint32_t operationCode)
{
    // The result code is shared by all the results of a report, so the last result that writes it
    // decides what remains.
    CurrentAccessOpInfo &info = data.m_CurrentAccessOpInfo;
    if (&error == &kNoError) {
        info.resultCode = RFID_API_SUCCESS;
        return;
    }
    // The status follows the running operation, not the type of the result, while the message
    // names the result's type.
    const RFID_STATUS status = FailureStatusOf(operationCode);
    // Outside single access, or where the table gives 0, the result code keeps its value and the
    // failure shows up only in the trace.
    if (data.reportMode.load() == static_cast<uint32_t>(ReportMode::SingleTagAccess) && status != 0) {
        info.resultCode = status;
        logger.SetError(status, RFIDLINK_SITE("CLlrpFW::processAccessResults"), "%s failed: %s",
                        result.TypeName(), error.text);
    } else {
        RFIDLINK_TRACE_INFO(logger, "CLlrpFW::processAccessResults", "%s failed: %s", result.TypeName(),
                            error.text);
    }
}

} // namespace

uint32_t ReportProcessor::processAccessResults(const Element &tagReportData, uint32_t eventType,
                                               uint64_t eventTime)
{
    const auto mode = static_cast<ReportMode>(m_pGlobalData->reportMode.load());
    CurrentAccessOpInfo &info = m_pGlobalData->m_CurrentAccessOpInfo;
    const AccessOperationRecords current = info.Records();
    const bool reportResults = m_reportSettings.reportAccessResults != 0;
    events::CTagMemoryManager *tags = m_globalData.TagMemoryManager();
    auto newRecord = [&]() -> TAG_DATA * {
        if (tags == nullptr || !m_events.HasRoomForTag(static_cast<uint32_t>(m_reportTagCount)))
            return nullptr;
        TAG_DATA *tag = tags->AllocateTagMemory();
        if (tag != nullptr)
            populateTagDataFromTagReport(tagReportData,
                                         TagReportParts::Of(tagReportData, m_reportSettings.tagFieldMask),
                                         eventType, eventTime, *tag);
        return tag;
    };
    bool failed = false;
    uint32_t queued = 0;
    auto finish = [&](bool ok, TAG_DATA *record) {
        failed = failed || !ok;
        if (record != nullptr) {
            queueReportTag(record);
            queued = 1;
        }
    };
    // The caller's record is filled under the records' lock, so that it is
    // never written after the reader core took it back.
    auto intoResultTag = [&](auto process) {
        bool ok = false;
        if (!info.WithResultTag([&](TAG_DATA &tag) { ok = process(&tag); }))
            ok = process(nullptr);
        finish(ok, nullptr);
    };

    for (const Element &child : tagReportData.Children()) {
        if (LlrpRowOf(child) != nullptr) {
            const bool read = child.Is(Param::C1G2ReadOpSpecResult);
            if (read && mode == ReportMode::SingleTagAccess) {
                intoResultTag([&](TAG_DATA *tag) { return processOpSpecResult(child, tag, &current); });
                continue;
            }
            TAG_DATA *record = nullptr;
            if (read) {
                if ((record = newRecord()) != nullptr)
                    record->accessOperation = ACCESS_OPERATION_READ;
            } else if (reportResults) {
                record = newRecord();
            }
            finish(processOpSpecResult(child, record, &current), record);
        } else if (const CustomResultRow *row = child.Def().IsCustom() ? CustomRowOf(child) : nullptr) {
            const bool carries = CarriesData(*row, current.operationCode);
            if (mode == ReportMode::SingleTagAccess && carries) {
                intoResultTag([&](TAG_DATA *tag) { return processCustomOpSpecResult(child, tag, &current); });
                continue;
            }
            TAG_DATA *record = reportResults || carries ? newRecord() : nullptr;
            finish(processCustomOpSpecResult(child, record, &current), record);
        }
    }
    if (failed)
        m_pGlobalData->accessFailureCount.fetch_add(1);
    else
        m_pGlobalData->accessSuccessCount.fetch_add(1);
    return queued;
}

bool ReportProcessor::processOpSpecResult(const Element &result, TAG_DATA *tag,
                                          const AccessOperationRecords *current)
{
    const AccessOperationRecords records =
        current != nullptr ? *current : m_pGlobalData->m_CurrentAccessOpInfo.Records();
    const LlrpResultRow *row = LlrpRowOf(result);
    if (row == nullptr) {
        LLRP_WARNING("processOpSpecResult", "Unknown Opspec Result: %s\n", result.TypeName());
        if (tag != nullptr)
            tag->accessStatus = kUnknownResultStatus;
        return false;
    }
    const AccessError &error = ErrorOf(result);
    const bool succeeded = &error == &kNoError;
    const bool accessRunning =
        m_pGlobalData->currentOperation.load() == static_cast<uint32_t>(Operation::Access);
    if (tag != nullptr) {
        tag->accessOperation = row->operation;
        if (!succeeded)
            tag->accessStatus = error.accessStatus;
        if (row->memory == Memory::Read)
            ClearMemoryData(*tag);
        if (const MemoryPlace place = PlaceOf(row->memory, records, result, m_globalData.AccessSequence());
            place.known) {
            tag->memoryBank = place.bank;
            tag->memoryDataOffset = place.byteOffset;
        }
        if (succeeded && row->memory == Memory::Read && accessRunning)
            StoreWords(result.U16s(Field::ReadData), *tag);
    }
    if (succeeded) {
        if (row->succeeded != nullptr)
            LLRP_INFO("processOpSpecResult", "%s", row->succeeded);
        else
            LLRP_INFO("processOpSpecResult", "C1G2WriteResultType_Success - Written %d words",
                      result.Get<uint16_t>(Field::NumWordsWritten));
    }
    ReportOutcome(*m_pLogger, *m_pGlobalData, result, error, records.operationCode);
    return succeeded;
}

bool ReportProcessor::processCustomOpSpecResult(const Element &result, TAG_DATA *tag,
                                                const AccessOperationRecords *current)
{
    const AccessOperationRecords records =
        current != nullptr ? *current : m_pGlobalData->m_CurrentAccessOpInfo.Records();
    const CustomResultRow *row = CustomRowOf(result);
    if (row == nullptr || !row->known) {
        LLRP_WARNING("processCustomOpSpecResult", "Unknown Opspec Result: %s\n", result.TypeName());
        if (tag != nullptr)
            tag->accessStatus = kUnknownResultStatus;
        return false;
    }
    const AccessError &error = ErrorOf(result);
    const bool succeeded = &error == &kNoError;
    const bool accessRunning =
        m_pGlobalData->currentOperation.load() == static_cast<uint32_t>(Operation::Access);
    if (tag != nullptr) {
        tag->accessOperation = row->operation;
        if (row->value == Value::QtControl && result.Get<uint8_t>(VF::QT_Write) != 0)
            tag->accessOperation = ACCESS_OPERATION_IMPINJ_QT_WRITE;
        if (!succeeded)
            tag->accessStatus = error.accessStatus;
        if (row->operation == ACCESS_OPERATION_BLOCK_PERMALOCK) {
            const std::span<const uint16_t> status = result.U16s(VF::Status);
            if (status.empty()) {
                ClearMemoryData(*tag);
            } else {
                if (const MemoryPlace place =
                        PlaceOf(Memory::Permalock, records, result, m_globalData.AccessSequence());
                    place.known) {
                    tag->memoryBank = place.bank;
                    tag->memoryDataOffset = place.byteOffset;
                }
                if (accessRunning)
                    StoreWords(status, *tag);
            }
        }
        const bool qtRead =
            row->value != Value::QtControl || tag->accessOperation == ACCESS_OPERATION_IMPINJ_QT_READ;
        if (row->value != Value::None && qtRead && (succeeded || !row->valueOnSuccessOnly)) {
            events::CTagMemoryManager *tags = m_globalData.TagMemoryManager();
            if (ACCESS_OPERATION_RESULT *block = tags != nullptr ? tags->AttachAccessResult(tag) : nullptr)
                block->resultValue = ValueOf(row->value, result);
        }
    }
    if (succeeded)
        LLRP_INFO("processCustomOpSpecResult", "%sType_Success", result.TypeName());
    ReportOutcome(*m_pLogger, *m_pGlobalData, result, error, records.operationCode);
    return succeeded;
}

} // namespace rfidlink::llrp
