// Access results from the emulator's reports into the caller's records: the
// single-access record and outcome, a record per result when results are
// reported, the access status each error name gives, the values vendor
// results leave, and the success and failure counts of the operation.
#include "llrp/codec/standard_defs.h"
#include "llrp/report_fixture.h"
#include "llrp/vendor_types.h"

#include <functional>
#include <optional>
#include <vector>

namespace rfidlink::llrp::testing {
namespace {

namespace VP = vendor::VendorParam;
namespace VF = vendor::VendorField;

constexpr uint32_t kAccessSpecId = 5;

// Adds a tag report that carries an AccessSpecID, with an EPC made from `last`. Giving each tag a
// different `last` lets a test match a record to the report it came from.
Element &AccessTag(Message &report, uint8_t last)
{
    Element &tag = AddBareTag(report, Epc96(last));
    tag.Add(Param::AccessSpecID).Set(Field::AccessSpecID, kAccessSpecId);
    return tag;
}

// A result of any type, standard or vendor: every one starts with Result and OpSpecID.
Element &AddResult(Element &tag, const TypeDef &type, uint8_t result, uint16_t opSpecId = 1)
{
    return tag.Add(type).Set(Field::Result, result).Set(Field::OpSpecID, opSpecId);
}

class AccessResultsTest : public TagReportTest {
protected:
    // The operation must let go of the caller's record before that record is freed, or a late
    // report could be written into freed memory.
    void TearDown() override
    {
        // As the reader core does before it hands the record back.
        m_data.m_CurrentAccessOpInfo.SetRecords(AccessOperationRecords{});
        // Null in the tests that never asked for a record. Freed through the manager that
        // allocated it, and before the base class is torn down.
        if (m_resultTag != nullptr)
            m_global.TagMemoryManager()->FreeTagMemory(m_resultTag);
        TagReportTest::TearDown();
    }
    // Puts the shared operation state in place before a report is sent. The result code starts as
    // "not found", so a report that sets nothing cannot pass for success, and both counts restart
    // at 0 so that a test may call this once per case.
    void StartAccess(ReportMode mode, AccessOperationRecords records, bool reportResults)
    {
        StartOperation(Operation::Access, mode);
        m_data.m_CurrentAccessOpInfo.SetRecords(records);
        m_data.m_CurrentAccessOpInfo.resultCode = RFID_API_TAG_NOT_FOUND;
        m_data.accessSuccessCount = 0;
        m_data.accessFailureCount = 0;
        // Starts from the defaults so that only the reporting of results differs between tests.
        TAG_STORAGE_SETTINGS settings = events::CEventManager::DefaultTagStorageSettings();
        settings.reportAccessResults = reportResults;
        Events().SetTagStorageSettings(settings);
    }
    // The caller's record of a single access, with `capacity` bytes of memory data.
    TAG_DATA *ResultTag(uint32_t capacity = 64)
    {
        // Allocated on first use and then reused, so `capacity` has no effect until m_resultTag is
        // null again. The sizes are set first because the allocation goes by them.
        if (m_resultTag == nullptr) {
            m_global.TagMemoryManager()->SetTagSizes(64, capacity);
            m_resultTag = m_global.TagMemoryManager()->AllocateTagMemory();
        }
        return m_resultTag;
    }
    // The read request is filled in whatever the code is. Its user bank and offset 4 are what the
    // single read test expects to find in the record. Without a resultTag the operation has no
    // caller's record to fill.
    static AccessOperationRecords Records(uint32_t code, TAG_DATA *resultTag = nullptr)
    {
        AccessOperationRecords records;
        records.operationCode = code;
        records.read = READ_ACCESS_PARAMS{MEMORY_BANK_USER, 4, 4, 0, {}};
        records.resultTag = resultTag;
        return records;
    }

    // Owned by the fixture; the operation only borrows it between StartAccess and the next
    // SetRecords with empty records.
    TAG_DATA *m_resultTag = nullptr;
};

// The same record must come out right for a failure, a normal read and a read too long for it,
// with nothing left from its earlier contents.
TEST_F(AccessResultsTest, ASingleReadFillsTheCallersRecordOrSetsItsFailure)
{
    Connect();
    struct Case {
        const char *name;
        C1G2ReadResultType result;
        std::vector<uint16_t> words;
        uint32_t capacity;
        RFID_STATUS resultCode;
        std::vector<uint8_t> bytes;
        uint32_t accessStatus;
    };
    // Words are stored high byte first: 0x1234, 0xABCD become 12 34 AB CD. In the last case four
    // words make 8 bytes for a buffer of 6, so 0x0708 is lost while the result code still says
    // success.
    const Case cases[] = {
        {"no response", C1G2ReadResultType::No_Response_From_Tag, {}, 64, RFID_API_TAG_READ_FAILED, {}, 3},
        {"two words", C1G2ReadResultType::Success, {0x1234, 0xABCD}, 64, 0, {0x12, 0x34, 0xAB, 0xCD}, 0},
        // The reader's words beyond the record's buffer are dropped.
        {"more than the record holds",
         C1G2ReadResultType::Success,
         {0x0102, 0x0304, 0x0506, 0x0708},
         6,
         0,
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x06},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Detached before it is freed, for the same reason as in TearDown.
        m_data.m_CurrentAccessOpInfo.SetRecords(AccessOperationRecords{});
        if (m_resultTag != nullptr)
            m_global.TagMemoryManager()->FreeTagMemory(m_resultTag);
        // Makes ResultTag allocate again, this time with the capacity of this case.
        m_resultTag = nullptr;
        TAG_DATA *record = ResultTag(c.capacity);
        ASSERT_NE(record, nullptr);
        // Filler bytes and a false length of 2 make leftovers visible: the failed read must bring
        // the length to 0 and clear the first byte.
        std::fill(record->memoryData, record->memoryData + record->memoryDataCapacity, uint8_t{0xEE});
        record->memoryDataLength = 2;
        StartAccess(ReportMode::SingleTagAccess, Records(ACCESS_OPERATION_READ, record), false);
        Message report(Msg::RO_ACCESS_REPORT, 0);
        AddResult(AccessTag(report, 1), defs::C1G2ReadOpSpecResult, static_cast<uint8_t>(c.result))
            .SetU16s(Field::ReadData, c.words);
        SendAndWaitProcessed(report);
        // The record is taken back as the reader core does after its wait,
        // under the lock the result was written under.
        m_data.m_CurrentAccessOpInfo.SetRecords(AccessOperationRecords{});

        EXPECT_EQ(m_data.m_CurrentAccessOpInfo.resultCode.load(), c.resultCode);
        // A single access answers through the caller's record, so nothing goes to the tag queue.
        EXPECT_EQ(Events().TagQueueSize(), 0u);
        EXPECT_EQ(record->accessOperation, ACCESS_OPERATION_READ);
        EXPECT_EQ(record->accessStatus, c.accessStatus);
        // Bank and offset are filled in for the failed read as well.
        EXPECT_EQ(record->memoryBank, MEMORY_BANK_USER);
        EXPECT_EQ(record->memoryDataOffset, 4u);
        EXPECT_EQ(std::vector<uint8_t>(record->memoryData, record->memoryData + record->memoryDataLength),
                  c.bytes);
        if (c.bytes.empty()) {
            EXPECT_EQ(record->memoryData[0], 0);
        }
    }
    // Only the first of the three cases fails, so one error line is expected.
    EXPECT_EQ(CountLines("ERR", "C1G2ReadOpSpecResult failed: No response from tag"), 1u);
}

TEST_F(AccessResultsTest, EachTagOfAMultipleAccessCountsOnce)
{
    Connect();
    StartAccess(ReportMode::MultipleTagAccess, Records(ACCESS_OPERATION_WRITE), false);
    Message report(Msg::RO_ACCESS_REPORT, 0);
    // Three different tags with one successful write each.
    for (uint8_t i = 1; i <= 3; ++i)
        AddResult(AccessTag(report, i), defs::C1G2WriteOpSpecResult, 0)
            .Set(Field::NumWordsWritten, uint16_t{2});
    // Two failures of one tag are one failed tag.
    Element &failing = AccessTag(report, 4);
    // Two operations, numbered 1 and 2, that both fail on the same tag.
    for (uint16_t id : {uint16_t{1}, uint16_t{2}})
        AddResult(failing, defs::C1G2WriteOpSpecResult,
                  static_cast<uint8_t>(C1G2WriteResultType::No_Response_From_Tag), id);
    SendAndWaitProcessed(report);
    // Five results came in, but the counts are per tag: three tags succeeded and one failed.
    EXPECT_EQ(m_data.accessSuccessCount.load(), 3u);
    EXPECT_EQ(m_data.accessFailureCount.load(), 1u);
    // Plain write results are only counted when results are not reported; they leave no record.
    EXPECT_EQ(Events().TagQueueSize(), 0u);
    EXPECT_EQ(CountLines("INF", "C1G2WriteResultType_Success - Written 2 words"), 3u);
}

TEST_F(AccessResultsTest, AFailedWriteOfASequenceCountsOnceAndIsRecordedOnlyWhenResultsAreReported)
{
    Connect();
    // The failure is counted in both rounds. The setting decides only whether a record is queued
    // too.
    for (const bool reportResults : {false, true}) {
        SCOPED_TRACE(reportResults);
        // The operation is given as none, so the WRITE expected in the record below can only come
        // from the type of the result.
        StartAccess(ReportMode::AccessSequence, Records(ACCESS_OPERATION_NONE), reportResults);
        Message report(Msg::RO_ACCESS_REPORT, 0);
        AddResult(AccessTag(report, 1), defs::C1G2WriteOpSpecResult,
                  static_cast<uint8_t>(C1G2WriteResultType::Tag_Memory_Locked_Error));
        SendAndWaitProcessed(report);
        EXPECT_EQ(m_data.accessFailureCount.load(), 1u);
        EXPECT_EQ(m_data.accessSuccessCount.load(), 0u);
        Taken tags(Events());
        tags.TakeAll();
        ASSERT_EQ(tags.size(), reportResults ? 1u : 0u);
        if (reportResults) {
            EXPECT_EQ(tags[0].accessOperation, ACCESS_OPERATION_WRITE);
            // 5 is the access status for locked memory, whichever operation met it.
            EXPECT_EQ(tags[0].accessStatus, 5u);
            EXPECT_EQ(EpcOfRecord(tags[0]), Epc96(1));
        }
    }
}

TEST_F(AccessResultsTest, EachErrorNameGivesItsAccessStatusWhateverItsNumber)
{
    Connect();
    // Again no current operation, so each record's operation code has to follow from its result
    // type.
    StartAccess(ReportMode::MultipleTagAccess, Records(ACCESS_OPERATION_NONE), true);
    struct Case {
        const TypeDef *type;
        uint8_t result;
        uint32_t accessStatus;
        ACCESS_OPERATION_CODE operation;
    };
    using W = C1G2WriteResultType;
    using K = C1G2KillResultType;
    using L = C1G2LockResultType;
    using A = llrp_vendor::QuonAccessResult;
    using M = llrp_vendor::QuonMemoryAccessResult;
    using RC = llrp_vendor::QuonRecommissionResult;
    // The result enumerations are separate types, and the report field takes a plain byte.
    auto n = [](auto value) { return static_cast<uint8_t>(value); };
    // The last two columns are the access status and the operation code. The status follows the
    // error's name, not its number: No_Response_From_Tag has different numbers in the read and
    // write enumerations, yet both give 3. Likewise locked memory gives 5 for a write, a block
    // write and a read lock.
    const std::vector<Case> cases{
        {&defs::C1G2ReadOpSpecResult, n(C1G2ReadResultType::Nonspecific_Tag_Error), 1, 0},
        {&defs::C1G2ReadOpSpecResult, n(C1G2ReadResultType::No_Response_From_Tag), 3, 0},
        {&defs::C1G2ReadOpSpecResult, n(C1G2ReadResultType::Nonspecific_Reader_Error), 2, 0},
        {&defs::C1G2WriteOpSpecResult, n(W::Success), 0, 1},
        {&defs::C1G2WriteOpSpecResult, n(W::Tag_Memory_Overrun_Error), 6, 1},
        {&defs::C1G2WriteOpSpecResult, n(W::Tag_Memory_Locked_Error), 5, 1},
        {&defs::C1G2WriteOpSpecResult, n(W::Insufficient_Power), 4, 1},
        {&defs::C1G2WriteOpSpecResult, n(W::Nonspecific_Tag_Error), 1, 1},
        {&defs::C1G2WriteOpSpecResult, n(W::No_Response_From_Tag), 3, 1},
        {&defs::C1G2WriteOpSpecResult, n(W::Nonspecific_Reader_Error), 2, 1},
        {&defs::C1G2KillOpSpecResult, n(K::Zero_Kill_Password_Error), 7, 3},
        {&defs::C1G2KillOpSpecResult, n(K::Insufficient_Power), 4, 3},
        {&defs::C1G2KillOpSpecResult, n(K::No_Response_From_Tag), 3, 3},
        {&defs::C1G2LockOpSpecResult, n(L::Insufficient_Power), 4, 2},
        {&defs::C1G2LockOpSpecResult, n(L::Nonspecific_Tag_Error), 1, 2},
        {&defs::C1G2LockOpSpecResult, n(L::Nonspecific_Reader_Error), 2, 2},
        {&defs::C1G2BlockWriteOpSpecResult, n(W::Tag_Memory_Locked_Error), 5, 4},
        {&defs::C1G2BlockEraseOpSpecResult, n(C1G2BlockEraseResultType::Tag_Memory_Overrun_Error), 6, 5},
        {&VP::QuonNXPChangeEASOpSpecResult, n(A::Insufficient_Power), 4, 8},
        {&VP::QuonNXPSetQuietOpSpecResult, n(A::No_Response_From_Tag), 3, 9},
        {&VP::QuonNXPResetQuietOpSpecResult, n(A::Nonspecific_Reader_Error), 2, 10},
        {&VP::QuonFujitsuChangeWordLockOpSpecResult, n(M::Tag_Memory_Overrun_Error), 6, 11},
        {&VP::QuonFujitsuAreaReadLockOpSpecResult, n(M::Tag_Memory_Locked_Error), 5, 17},
        {&VP::QuonC1G2RecommissionOpSpecResult, n(RC::Zero_Kill_Password_Error), 7, 6},
        {&VP::QuonC1G2RecommissionOpSpecResult, n(RC::Nonspecific_Tag_Error), 1, 6},
    };
    Message report(Msg::RO_ACCESS_REPORT, 0);
    // One tag per case in a single report, with the case's index in its EPC, so that record i can
    // be checked against case i.
    for (std::size_t i = 0; i < cases.size(); ++i)
        AddResult(AccessTag(report, static_cast<uint8_t>(i)), *cases[i].type, cases[i].result);
    SendAndWaitProcessed(report);
    Taken tags(Events());
    tags.TakeAll();
    // With results reported, each result leaves a record, including the one successful write.
    ASSERT_EQ(tags.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].type->name) + " " + std::to_string(cases[i].result));
        // Also shows that records leave the queue in the order of the report.
        EXPECT_EQ(EpcOfRecord(tags[i]), Epc96(static_cast<uint8_t>(i)));
        EXPECT_EQ(tags[i].accessStatus, cases[i].accessStatus);
        EXPECT_EQ(tags[i].accessOperation, cases[i].operation);
    }
}

// These results carry a value besides their outcome, and the record has to hold it in its access
// result block, whether it goes to the queue or to the caller.
TEST_F(AccessResultsTest, VendorResultsWithDataLeaveTheirValueInTheRecord)
{
    Connect();
    using M = llrp_vendor::QuonMemoryAccessResult;
    struct Case {
        const char *name;
        ReportMode mode;
        // The operation asked for, which is also the one expected in the record.
        uint32_t currentCode;
        std::function<void(Element &tag)> addResult;
        std::optional<uint16_t> value; // none: no access result block
    };
    // Builds a step that adds one result with one data field. The type is kept by reference, which
    // holds because the definitions passed in outlive the cases.
    auto result = [](const TypeDef &type, M outcome, Field field, auto value) {
        return [&type, outcome, field, value](Element &tag) {
            AddResult(tag, type, static_cast<uint8_t>(outcome)).Set(field, value);
        };
    };
    // The value of a QT read sits in a nested parameter, so the helper above cannot build it.
    // QT_Write false marks the result as a read.
    auto qtRead = [](Element &tag) {
        AddResult(tag, VP::QuonImpinjQTOpSpecResult, 0)
            .Set(VF::QT_Write, false)
            .Add(VP::QTData)
            .Set(VF::QT_Control, uint16_t{0x4000});
    };
    // Burst results count 16-bit words, but the record holds bytes: 3 words not written give 6,
    // and 2 not erased give 4. A failed burst write still leaves its count, while a failed change
    // of configuration leaves no block even though the report carries a word.
    const std::vector<Case> cases{
        {"read block lock", ReportMode::MultipleTagAccess, ACCESS_OPERATION_FUJITSU_READ_BLOCKLOCK,
         result(VP::QuonFujitsuReadBlockLockOpSpecResult, M::Success, VF::BlockLockStatus, uint16_t{0xBEEF}),
         0xBEEF},
        {"burst write, failed", ReportMode::MultipleTagAccess, ACCESS_OPERATION_FUJITSU_BURST_WRITE,
         result(VP::QuonFujitsuBurstWriteOpSpecResult, M::Tag_Memory_Locked_Error, VF::WordsNotWritten,
                uint8_t{3}),
         6},
        {"burst erase", ReportMode::MultipleTagAccess, ACCESS_OPERATION_FUJITSU_BURST_ERASE,
         result(VP::QuonFujitsuBurstEraseOpSpecResult, M::Success, VF::WordsNotErased, uint8_t{2}), 4},
        {"change config", ReportMode::MultipleTagAccess, ACCESS_OPERATION_NXP_CHANGE_CONFIG,
         result(VP::QuonNXPChangeConfigOpSpecResult, M::Success, VF::NXPChangeConfigWord, uint16_t{0x1234}),
         0x1234},
        {"change config, failed", ReportMode::MultipleTagAccess, ACCESS_OPERATION_NXP_CHANGE_CONFIG,
         result(VP::QuonNXPChangeConfigOpSpecResult, M::No_Response_From_Tag, VF::NXPChangeConfigWord,
                uint16_t{0x1234}),
         std::nullopt},
        {"QT read", ReportMode::MultipleTagAccess, ACCESS_OPERATION_IMPINJ_QT_READ, qtRead, 0x4000},
        {"read block lock, single access", ReportMode::SingleTagAccess,
         ACCESS_OPERATION_FUJITSU_READ_BLOCKLOCK,
         result(VP::QuonFujitsuReadBlockLockOpSpecResult, M::Success, VF::BlockLockStatus, uint16_t{0x0F0F}),
         0x0F0F},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool single = c.mode == ReportMode::SingleTagAccess;
        // Results are not reported here, yet the multiple access cases still queue a record,
        // because the value has nowhere else to go.
        StartAccess(c.mode, Records(c.currentCode, single ? ResultTag() : nullptr), false);
        Message report(Msg::RO_ACCESS_REPORT, 0);
        c.addResult(AccessTag(report, 1));
        SendAndWaitProcessed(report);
        // Takes the caller's record back before it is read below.
        m_data.m_CurrentAccessOpInfo.SetRecords(AccessOperationRecords{});
        Taken tags(Events());
        tags.TakeAll();
        ASSERT_EQ(tags.size(), single ? 0u : 1u);
        const TAG_DATA &record = single ? *m_resultTag : tags[0];
        EXPECT_EQ(record.accessOperation, c.currentCode);
        // Stops the test on a mismatch, so the value below is not read through a null pointer.
        ASSERT_EQ(record.accessResult != nullptr, c.value.has_value());
        if (c.value) {
            EXPECT_EQ(record.accessResult->resultValue, *c.value);
        }
    }
}

} // namespace
} // namespace rfidlink::llrp::testing
