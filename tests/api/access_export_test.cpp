// The access exports' own checks and the capabilities they need, through
// the public API against a plain emulated reader (no vendor commands):
// every refusal names its reason and sends nothing to the reader.
#include "api/api_fixture.h"

#include "llrp/codec/llrp_ids.h"

#include <gtest/gtest.h>

#include <rfidlink/rfidlink.h>

#include <functional>
#include <string>
#include <vector>

namespace rfidlink::api::testing {
namespace {

using llrp::Msg;

// One row of a refusal table. The status must match both the return value and the handle's last
// error, and the detail is compared character for character, so even odd spellings in the texts
// are part of the expectation.
struct Refusal {
    const char *name;
    // Each call gets the connected handle and a valid tag record. Rows that pass no tag record, or
    // null on purpose, leave that parameter unnamed.
    std::function<RFID_STATUS(RFID_HANDLE32, TAG_DATA *)> call;
    RFID_STATUS status;
    const wchar_t *detail;
};

class AccessExportTest : public ApiTest {
protected:
    // Runs all rows in order on one connection, so a row must leave the handle fit for the next
    // one.
    void ExpectRefusals(const std::vector<Refusal> &refusals)
    {
        const RFID_HANDLE32 handle = Connect();
        TAG_DATA *tag = RFID_AllocateTag(handle);
        // Drops the traffic of connecting, so that the counts at the end cover the rows alone.
        m_reader.ClearReceived();
        for (const Refusal &r : refusals) {
            SCOPED_TRACE(r.name);
            EXPECT_EQ(r.call(handle, tag), r.status);
            // Read straight after the call, before the next row can replace the error information.
            const ERROR_INFO info = LastError(handle);
            EXPECT_EQ(info.statusCode, r.status);
            // These checks do not abort, so one wrong row still lets the others run and the tag
            // record be released.
            EXPECT_STREQ(info.vendorMessage, r.detail);
        }
        RFID_DeallocateTag(handle, tag);
        // Counted once for the whole table: a nonzero count says that some row reached the reader,
        // but not which one.
        EXPECT_EQ(m_reader.CountReceived(Msg::ADD_ROSPEC), 0u);
        EXPECT_EQ(m_reader.CountReceived(Msg::ADD_ACCESSSPEC), 0u);
    }
};

// The nine bytes not listed are zero. At file scope, the rows' lambdas can use the arrays without
// capturing them.
uint8_t g_tagId[12] = {0x30, 0x00, 0x11};
uint8_t g_data[4] = {0x12, 0x34, 0x56, 0x78};

// Most rows spoil one argument and keep the others valid, so the expected text shows which check
// fired. Where two arguments are wrong, the text also fixes which check comes first.
TEST_F(AccessExportTest, EachExportChecksItsRecordTagIdAndTagRecordInItsOrder)
{
    READ_ACCESS_PARAMS read{MEMORY_BANK_USER, 0, 4, 0, {}};
    // Offsets and lengths are in bytes and a word is two bytes, so offset 1 starts in the middle
    // of a word.
    READ_ACCESS_PARAMS oddRead{MEMORY_BANK_USER, 1, 4, 0, {}};
    // The data pointer is valid and a length of 0 is even, so neither a null check nor the word
    // boundary rule would catch this record; the zero length needs its own refusal.
    WRITE_ACCESS_PARAMS emptyWrite{MEMORY_BANK_USER, 0, g_data, 0, 0, {}};
    // Three bytes are one and a half words.
    WRITE_ACCESS_PARAMS oddWrite{MEMORY_BANK_USER, 0, g_data, 3, 0, {}};
    FUJITSU_READ_BLOCKLOCK_PARAMS blockLock{40};
    NXP_SET_EAS_PARAMS eas{0, TRUE};
    // The lambdas may capture the local records by reference because the table is used up before
    // this function returns.
    const std::vector<Refusal> refusals{
        {"read without record",
         [](RFID_HANDLE32 h, TAG_DATA *t) { return RFID_Read(h, g_tagId, 12, nullptr, nullptr, nullptr, t); },
         RFID_API_PARAM_ERROR, L"lpReadAccessParams is NULL"},
        {"read with a length and no tag ID",
         [&](RFID_HANDLE32 h, TAG_DATA *t) { return RFID_Read(h, nullptr, 12, &read, nullptr, nullptr, t); },
         RFID_API_PARAM_ERROR, L"Invalid TagID Length"},
        {"single-tag read without tag record",
         [&](RFID_HANDLE32 h, TAG_DATA *) {
             // A tag ID is given, which makes this a single-tag read, and such a read needs a
             // record to put its data in.
             return RFID_Read(h, g_tagId, 12, &read, nullptr, nullptr, nullptr);
         },
         RFID_API_PARAM_ERROR, L"lpTagData is NULL for single Access operation"},
        {"read at an odd offset",
         [&](RFID_HANDLE32 h, TAG_DATA *t) {
             return RFID_Read(h, g_tagId, 12, &oddRead, nullptr, nullptr, t);
         },
         RFID_API_PARAM_ERROR, L"READ_ACCESS_PARAMS - Invalid Read offset [Should be in WORD boundaries]"},
        {"write without record",
         [](RFID_HANDLE32 h, TAG_DATA *) { return RFID_Write(h, g_tagId, 12, nullptr, nullptr, nullptr); },
         RFID_API_PARAM_ERROR, L"WRITE_ACCESS_PARAMS - NULL Write Access Params"},
        {"write of an odd length",
         [&](RFID_HANDLE32 h, TAG_DATA *) { return RFID_Write(h, g_tagId, 12, &oddWrite, nullptr, nullptr); },
         RFID_API_PARAM_ERROR,
         L"WRITE_ACCESS_PARAMS - Invalid WriteData Length [Should be in WORD boundaries]"},
        {"block write of nothing",
         [&](RFID_HANDLE32 h, TAG_DATA *) {
             return RFID_BlockWrite(h, g_tagId, 12, &emptyWrite, nullptr, nullptr);
         },
         RFID_API_PARAM_ERROR, L"WriteData Length cannot be Zero"},
        {"lock without record",
         [](RFID_HANDLE32 h, TAG_DATA *) { return RFID_Lock(h, g_tagId, 12, nullptr, nullptr, nullptr); },
         RFID_API_PARAM_ERROR, L"lpLockParams is NULL"},
        {"EAS with a tag ID and no length",
         [&](RFID_HANDLE32 h, TAG_DATA *) { return RFID_NXPSetEAS(h, g_tagId, 0, &eas, nullptr, nullptr); },
         RFID_API_PARAM_ERROR, L"Invalid TagID Length"},
        {"read block lock: the tag record before the tag ID",
         [&](RFID_HANDLE32 h, TAG_DATA *) {
             // Both the tag ID and the tag record are null here, and the expected text names the
             // tag record: this export checks it first.
             return RFID_FujitsuReadBlockLock(h, nullptr, 12, &blockLock, nullptr, nullptr, nullptr);
         },
         RFID_API_PARAM_ERROR, L"Invalid lpTagData"},
        {"read block lock of group 40",
         [&](RFID_HANDLE32 h, TAG_DATA *t) {
             // The same record as in the row before, now with a good tag ID and tag record, so the
             // group number 40 is all that is left to refuse.
             return RFID_FujitsuReadBlockLock(h, g_tagId, 12, &blockLock, nullptr, nullptr, t);
         },
         RFID_API_PARAM_ERROR, L"Invalid BlockGroup Offset"},
        {"reset read protect without record",
         [](RFID_HANDLE32 h, TAG_DATA *) { return RFID_NXPResetReadProtect(h, nullptr, nullptr); },
         RFID_API_PARAM_ERROR, L"lpNXPResetReadProtectParams is Null"},
        {"write tag ID of no tag",
         [](RFID_HANDLE32 h, TAG_DATA *) {
             // The pointer is valid and only the length is 0. This export has its own text for
             // that, unlike the EAS row with the same mistake.
             WRITE_SPECIFIC_FIELD_ACCESS_PARAMS id{g_data, 4, 0};
             return RFID_WriteTagID(h, g_tagId, 0, &id, nullptr);
         },
         RFID_API_PARAM_ERROR, L"tagIDLength cannot be zero"},
        {"write kill password without data",
         [](RFID_HANDLE32 h, TAG_DATA *) {
             // The mirror case of the empty block write: a length of 4 with no data behind it.
             WRITE_SPECIFIC_FIELD_ACCESS_PARAMS none{nullptr, 4, 0};
             return RFID_WriteKillPassword(h, g_tagId, 12, &none, nullptr);
         },
         RFID_API_PARAM_ERROR, L"WRITE_SPECIFIC_FIELD_ACCESS_PARAMS - pWriteData cannot be NULL"},
        {"sequence add without record",
         [](RFID_HANDLE32 h, TAG_DATA *) {
             uint32_t index = 0;
             // No sequence has been initialised on this handle, yet the null record is what gets
             // reported.
             return RFID_AddOperationToAccessSequence(h, nullptr, &index);
         },
         RFID_API_PARAM_ERROR, L"lpOpCodeParams is NULL"},
        {"access result without counts",
         [](RFID_HANDLE32 h, TAG_DATA *) {
             // One of the two pointers is valid, which shows that a single null is enough for the
             // refusal.
             uint32_t success = 0;
             return RFID_GetLastAccessResult(h, &success, nullptr);
         },
         RFID_API_PARAM_ERROR, L"pSuccessCount or pFailureCount is NULL"},
    };
    ExpectRefusals(refusals);
}

// The arguments get past the checks of the previous test, so that the missing capability is what
// stops each call. Every family has its own text, and the sequence variant of EAS differs from the
// direct call.
TEST_F(AccessExportTest, ChipCommandsTheReaderLacksAreRefusedWithTheirCapability)
{
    RECOMMISSION_ACCESS_PARAMS recommission{1, 1};
    // Zero-filled records are enough here: the expected answer is the capability refusal, not a
    // complaint about their contents.
    BLOCK_PERMALOCK_ACCESS_PARAMS permalock{};
    NXP_SET_EAS_PARAMS eas{0, TRUE};
    NXP_READ_PROTECT_PARAMS quiet{0};
    FUJITSU_CHANGE_WORDLOCK_PARAMS wordLock{};
    IMPINJ_QT_PARAMS qt{};
    NXP_CHANGE_CONFIG_PARAMS config{};
    const std::vector<Refusal> refusals{
        {"recommission",
         [&](RFID_HANDLE32 h, TAG_DATA *) {
             return RFID_Recommission(h, g_tagId, 12, &recommission, nullptr, nullptr);
         },
         RFID_API_FEATURE_NOT_SUPPORTED, L"Recommision not supported"},
        {"block permalock",
         [&](RFID_HANDLE32 h, TAG_DATA *t) {
             return RFID_BlockPermalock(h, g_tagId, 12, &permalock, nullptr, nullptr, t);
         },
         RFID_API_FEATURE_NOT_SUPPORTED, L"BlockPermalock not supported"},
        {"EAS",
         [&](RFID_HANDLE32 h, TAG_DATA *) { return RFID_NXPSetEAS(h, nullptr, 0, &eas, nullptr, nullptr); },
         RFID_API_FEATURE_NOT_SUPPORTED, L"EAS not supported"},
        {"read protect",
         [&](RFID_HANDLE32 h, TAG_DATA *) {
             return RFID_NXPReadProtect(h, nullptr, 0, &quiet, nullptr, nullptr);
         },
         RFID_API_FEATURE_NOT_SUPPORTED, L"Set-Quiet not supported"},
        {"Fujitsu word lock",
         [&](RFID_HANDLE32 h, TAG_DATA *) {
             return RFID_FujitsuChangeWordLock(h, nullptr, 0, &wordLock, nullptr, nullptr);
         },
         RFID_API_FEATURE_NOT_SUPPORTED, L"Fujitsu Commands not supported"},
        {"QT read",
         [&](RFID_HANDLE32 h, TAG_DATA *t) {
             return RFID_ImpinjQTRead(h, nullptr, 0, &qt, nullptr, nullptr, t);
         },
         RFID_API_FEATURE_NOT_SUPPORTED, L"Impinj Commands not supported"},
        {"NXP change config",
         [&](RFID_HANDLE32 h, TAG_DATA *t) {
             return RFID_NXPChangeConfig(h, nullptr, 0, &config, nullptr, nullptr, t);
         },
         RFID_API_FEATURE_NOT_SUPPORTED, L"NXP commands are not supported"},
        {"a sequence of one EAS change",
         [](RFID_HANDLE32 h, TAG_DATA *) {
             // The operation below holds just a pointer to this record; static storage keeps it
             // valid after the lambda returns.
             static NXP_SET_EAS_PARAMS setEas{0, TRUE};
             // The sequence has to exist first, so that adding the operation gets as far as the
             // capability check.
             EXPECT_EQ(RFID_InitializeAccessSequence(h), RFID_API_SUCCESS);
             ACCESS_SEQUENCE_OPERATION op{ACCESS_OPERATION_NXP_SET_EAS, &setEas};
             uint32_t index = 0;
             const RFID_STATUS status = RFID_AddOperationToAccessSequence(h, &op, &index);
             // Ends the sequence so the handle is left as it was found. The last error is read
             // after this call, so the row also relies on it leaving the refusal's details in
             // place.
             RFID_DeinitializeAccessSequence(h);
             return status;
         },
         RFID_API_FEATURE_NOT_SUPPORTED, L"NXP EAS not supported"},
    };
    ExpectRefusals(refusals);
}

TEST_F(AccessExportTest, EveryReadCountsAlsoWhenRefused)
{
    const RFID_HANDLE32 handle = Connect();
    // Reads the counter from the reader's internal data, as a fresh snapshot on each call.
    auto readCalls = [&] {
        RFID_PRIVATE_STATS stats{};
        EXPECT_TRUE(Entry(handle)->reader.Data().GetPrivateStats(stats));
        return stats.readCalls;
    };
    // The test compares against a starting value, so it does not depend on the counter being zero
    // after connecting.
    const uint32_t before = readCalls();
    EXPECT_EQ(RFID_Read(handle, g_tagId, 12, nullptr, nullptr, nullptr, nullptr), RFID_API_PARAM_ERROR);
    // Wrong in two ways, with no record and a length without a tag ID; it must still add exactly
    // one to the count.
    EXPECT_EQ(RFID_Read(handle, nullptr, 12, nullptr, nullptr, nullptr, nullptr), RFID_API_PARAM_ERROR);
    EXPECT_EQ(readCalls(), before + 2);
}

} // namespace
} // namespace rfidlink::api::testing
