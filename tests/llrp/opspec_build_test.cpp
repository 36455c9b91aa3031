// The OpSpecs each access operation code builds into an AccessCommand: their
// types, IDs and fields, the data words, the refusals that add nothing, and
// trace lines that never show a password.
#include "llrp/codec/standard_defs.h"
#include "llrp/session_fixture.h"
#include "llrp/vendor_types.h"

#include <string>
#include <vector>

namespace rfidlink::llrp::testing {
namespace {

namespace VP = vendor::VendorParam;
namespace VF = vendor::VendorField;

// Feeds operation codes with their parameter structs to addOpSpec and compares what lands in a
// fresh AccessCommand with a table of expected elements. The first test walks that table:
// ExpectBuilt checks a built element's type, ID, fields and words, then calls itself for the
// children. All its rows share one session, so the message counter and the trace carry over from
// row to row, and the order of rows matters to the checks on both. The other tests add two
// operations to one command, and pass input that must be refused with a status, one new ERR line
// and an unchanged command.
constexpr uint16_t kIndex = 77;
// The trace check at the end of the first test searches for this value spelled out in hex and in
// decimal (1515870810), so those strings must change with it.
constexpr uint32_t kPassword = 0x5A5A5A5A;

// Where an OpSpec's ID comes from: the operation's index or the message counter.
enum class Id { Index, New };

// A tree that mirrors the built element. Only the fields listed here are compared, so a field left
// out of a row is not checked, whereas the number and order of children must match exactly.
struct Expected {
    const TypeDef *type;
    // Read only for the top-level OpSpecs of a row; for children ExpectBuilt is given the ID 0
    // whatever stands here.
    Id id = Id::Index;
    std::vector<std::pair<Field, uint64_t>> fields = {};
    // None means that the element has no word array to compare, and `words` is then ignored.
    Field wordsField = Field::None;
    std::vector<uint16_t> words = {};
    std::vector<Expected> children = {};
};

// The preceding read of a recommission and a block permalock.
const Expected kPrecedingRead{
    &defs::C1G2Read,
    Id::New,
    {{Field::MB, 1}, {Field::WordPointer, 0}, {Field::WordCount, 0}, {Field::AccessPassword, 0}}};

class OpSpecBuildTest : public SessionTest {
protected:
    // An AccessCommand to add to, owned by its request.
    Element &Command()
    {
        // Replaces the request of the previous case, so a reference returned by an earlier call
        // must not be used after this one.
        m_request = Message(Msg::ADD_ACCESSSPEC, 1);
        return m_request.Add(Param::AccessSpec).Add(Param::AccessCommand);
    }
    // Compares one element and, through recursion, everything below it. A failed ASSERT leaves
    // only the current call, so the caller still goes on to the next sibling or OpSpec.
    static void ExpectBuilt(const Element &built, const Expected &expected, uint16_t id)
    {
        // The traces nest with the recursion, so a failure inside a lock payload names the lock
        // and the payload.
        SCOPED_TRACE(expected.type->name);
        // Checked first and fatally, because the fields looked up below belong to the expected
        // type.
        ASSERT_TRUE(built.Is(*expected.type)) << built.TypeName();
        // Lock payloads and similar sub-parameters carry no OpSpecID; the ID passed for them is
        // not used.
        if (built.Has(Field::OpSpecID)) {
            EXPECT_EQ(built.Get<uint16_t>(Field::OpSpecID), id);
        }
        // Fields of differing widths are read as uint64_t, so that one type of table value serves
        // them all.
        for (const auto &[field, value] : expected.fields)
            EXPECT_EQ(built.Get<uint64_t>(field), value) << FieldName(field);
        if (expected.wordsField != Field::None) {
            // std::span has no equality operator, hence the copy into a vector for the comparison.
            const std::span<const uint16_t> words = built.U16s(expected.wordsField);
            EXPECT_EQ(std::vector<uint16_t>(words.begin(), words.end()), expected.words);
        }
        // Must be fatal: the loop below advances `child` once per expected child and would run
        // past the end if fewer had been built.
        ASSERT_EQ(built.ChildCount(), expected.children.size());
        auto child = built.Children().begin();
        for (const Expected &e : expected.children)
            ExpectBuilt(*child++, e, 0);
    }

    // Keeps the element returned by Command alive while the test uses it.
    Message m_request;
};

TEST_F(OpSpecBuildTest, EachOperationCodeBuildsItsOpSpecs)
{
    // Three bytes on purpose: the write passes all of them, yet only one whole word, 0x1234, is
    // expected, first byte high. The odd 0x56 is left out.
    uint8_t data[] = {0x12, 0x34, 0x56};
    // Packed like the data words, first byte high: F0 0F is expected as the single mask word
    // 0xF00F.
    uint8_t mask[] = {0xF0, 0x0F};
    // Offset and length are in bytes, the OpSpec counts 16-bit words, and both round down: offset
    // 3 gives WordPointer 1 and length 5 gives WordCount 2. The odd values are there to show the
    // rounding.
    READ_ACCESS_PARAMS read{MEMORY_BANK_USER, 3, 5, kPassword, {}};
    WRITE_ACCESS_PARAMS write{MEMORY_BANK_USER, 4, data, 3, kPassword, {}};
    // One privilege per lockable area. The zero entries yield no payload, so only the second and
    // third do: Access_Password with Unlock and EPC_Memory with Perma_Lock, in that order.
    LOCK_ACCESS_PARAMS lock{{0, LOCK_PRIVILEGE_UNLOCK, LOCK_PRIVILEGE_PERMA_LOCK, 0, 0}, kPassword};
    KILL_ACCESS_PARAMS kill{kPassword};
    BLOCK_ERASE_ACCESS_PARAMS erase{MEMORY_BANK_TID, 6, 8, kPassword};
    RECOMMISSION_ACCESS_PARAMS recommission{kPassword, 3};
    // Operation 9 is not refused: the call still succeeds, and the OpSpec is expected to carry
    // operation 0.
    RECOMMISSION_ACCESS_PARAMS badRecommission{kPassword, 9};
    BLOCK_PERMALOCK_ACCESS_PARAMS permalock{MEMORY_BANK_USER, 1, 2, 3, kPassword, mask, 2, {}};
    NXP_SET_EAS_PARAMS eas{kPassword, 1};
    NXP_READ_PROTECT_PARAMS protect{kPassword};
    NXP_RESET_READ_PROTECT_PARAMS reset{kPassword};
    // The action (2) stands before the mask (1) in this struct. The two differ so that a swap
    // shows up; the byte offset 8 becomes WordPointer 4.
    FUJITSU_CHANGE_WORDLOCK_PARAMS wordLock{MEMORY_BANK_USER, 8, 2, 1, kPassword};
    FUJITSU_CHANGE_BLOCKLOCK_PARAMS blockLock{5, 0x00F0, 0x0F00, kPassword};
    FUJITSU_READ_BLOCKLOCK_PARAMS readBlockLock{7};
    // A length of 2 takes just the first word of `data`, and the byte offset 2 becomes WordPointer
    // 1.
    FUJITSU_BURST_WRITE_PARAMS burstWrite{MEMORY_BANK_USER, 2, data, 2, kPassword, {}};
    FUJITSU_BURST_ERASE_PARAMS burstErase{MEMORY_BANK_USER, 10, 6, kPassword};
    // The new password comes before the current one here, while the table lists them the other way
    // round; two distinct values reveal a mix-up.
    FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD_PARAMS groupPassword{4, 0x11111111, 0x22222222};
    // Used by both the read lock and the write lock rows, which expect the same action 0x0003 and
    // mask 0x000C in differently named fields.
    FUJITSU_AREA_READLOCK_PARAMS areaLock{9, 0x0003, 0x000C, kPassword};
    FUJITSU_AREA_WRITELOCK_WOPASSWORD_PARAMS areaWithout{3, 0x00AB};
    // Shared by QT write and QT read. The write carries the persist flag and a QTData child with
    // 0x4000; the read expects QT_Write 0 and no child at all.
    IMPINJ_QT_PARAMS qt{kPassword, 1, 0x4000};
    NXP_CHANGE_CONFIG_PARAMS config{kPassword, 0x1234};
    const uint64_t pw = kPassword;

    struct Case {
        const char *name;
        uint32_t code;
        // Untyped, so a row must pair its code with the struct that this code takes; the compiler
        // cannot catch a mismatch.
        void *params;
        // In the order they are added: for a recommission or block permalock the preceding read
        // comes first.
        std::vector<Expected> specs;
        const char *info; // NULL: not checked
    };
    // The rows point at the locals above. A new operation code needs a row here, or the coverage
    // loop after the cases fails; a code may have more than one, as recommission does.
    const std::vector<Case> cases{
        {"read",
         ACCESS_OPERATION_READ,
         &read,
         {{&defs::C1G2Read,
           Id::Index,
           {{Field::MB, 3}, {Field::WordPointer, 1}, {Field::WordCount, 2}, {Field::AccessPassword, pw}}}},
         "Adding C1G2Read MB:3 Offset:3 Length:5"},
        {"write",
         ACCESS_OPERATION_WRITE,
         &write,
         {{&defs::C1G2Write,
           Id::Index,
           {{Field::MB, 3}, {Field::WordPointer, 2}, {Field::AccessPassword, pw}},
           Field::WriteData,
           {0x1234}}},
         nullptr},
        {"lock",
         ACCESS_OPERATION_LOCK,
         &lock,
         {{&defs::C1G2Lock,
           Id::Index,
           {{Field::AccessPassword, pw}},
           Field::None,
           {},
           {{&defs::C1G2LockPayload,
             Id::Index,
             {{Field::Privilege, static_cast<uint64_t>(C1G2LockPrivilege::Unlock)},
              {Field::DataField, static_cast<uint64_t>(C1G2LockDataField::Access_Password)}}},
            {&defs::C1G2LockPayload,
             Id::Index,
             {{Field::Privilege, static_cast<uint64_t>(C1G2LockPrivilege::Perma_Lock)},
              {Field::DataField, static_cast<uint64_t>(C1G2LockDataField::EPC_Memory)}}}}}},
         nullptr},
        {"kill",
         ACCESS_OPERATION_KILL,
         &kill,
         {{&defs::C1G2Kill, Id::Index, {{Field::KillPassword, pw}}}},
         nullptr},
        {"block write",
         ACCESS_OPERATION_BLOCK_WRITE,
         &write,
         {{&defs::C1G2BlockWrite,
           Id::Index,
           {{Field::MB, 3}, {Field::WordPointer, 2}, {Field::AccessPassword, pw}},
           Field::WriteData,
           {0x1234}}},
         nullptr},
        {"block erase",
         ACCESS_OPERATION_BLOCK_ERASE,
         &erase,
         {{&defs::C1G2BlockErase,
           Id::Index,
           {{Field::MB, 2}, {Field::WordPointer, 3}, {Field::WordCount, 4}, {Field::AccessPassword, pw}}}},
         nullptr},
        {"recommission",
         ACCESS_OPERATION_RECOMMISSION,
         &recommission,
         {kPrecedingRead,
          {&VP::QuonC1G2Recommission, Id::Index, {{Field::KillPassword, pw}, {VF::Operation, 3}}}},
         nullptr},
        {"recommission, operation out of its range",
         ACCESS_OPERATION_RECOMMISSION,
         &badRecommission,
         {kPrecedingRead,
          {&VP::QuonC1G2Recommission, Id::Index, {{Field::KillPassword, pw}, {VF::Operation, 0}}}},
         nullptr},
        {"block permalock",
         ACCESS_OPERATION_BLOCK_PERMALOCK,
         &permalock,
         {kPrecedingRead,
          {&VP::QuonC1G2BlockPermalock,
           Id::Index,
           {{Field::AccessPassword, pw},
            {Field::MB, 3},
            {VF::ReadLock, 1},
            {VF::BlockPointer, 2},
            {VF::ReadBlockRange, 3}},
           VF::Mask,
           {0xF00F}}},
         nullptr},
        {"NXP change EAS",
         ACCESS_OPERATION_NXP_SET_EAS,
         &eas,
         {{&VP::QuonNXPChangeEAS, Id::New, {{Field::AccessPassword, pw}, {VF::EASState, 1}}}},
         nullptr},
        {"NXP read protect",
         ACCESS_OPERATION_NXP_READ_PROTECT,
         &protect,
         {{&VP::QuonNXPSetQuiet, Id::New, {{Field::AccessPassword, pw}}}},
         nullptr},
        {"NXP reset read protect",
         ACCESS_OPERATION_NXP_RESET_READ_PROTECT,
         &reset,
         {{&VP::QuonNXPResetQuiet, Id::New, {{Field::AccessPassword, pw}}}},
         nullptr},
        {"Fujitsu change word lock",
         ACCESS_OPERATION_FUJITSU_CHANGE_WORDLOCK,
         &wordLock,
         {{&VP::QuonFujitsuChangeWordLock,
           Id::New,
           {{Field::MB, 3},
            {Field::WordPointer, 4},
            {VF::PayloadMask, 1},
            {VF::PayloadAction, 2},
            {VF::BlockGroupPassword, pw}}}},
         nullptr},
        {"Fujitsu change block lock",
         ACCESS_OPERATION_FUJITSU_CHANGE_BLOCKLOCK,
         &blockLock,
         {{&VP::QuonFujitsuChangeBlockLock,
           Id::New,
           {{VF::BlockGroupPointer, 5},
            {VF::PayloadMask, 0x0F00},
            {VF::PayloadAction, 0x00F0},
            {VF::BlockGroupPassword, pw}}}},
         nullptr},
        {"Fujitsu read block lock",
         ACCESS_OPERATION_FUJITSU_READ_BLOCKLOCK,
         &readBlockLock,
         {{&VP::QuonFujitsuReadBlockLock, Id::Index, {{VF::BlockGroupPointer, 7}}}},
         "Adding CQuonFujitsuReadBlockLock BlockGroupPointer:7"},
        {"Fujitsu burst write",
         ACCESS_OPERATION_FUJITSU_BURST_WRITE,
         &burstWrite,
         {{&VP::QuonFujitsuBurstWrite,
           Id::New,
           {{Field::MB, 3}, {Field::WordPointer, 1}, {Field::AccessPassword, pw}},
           VF::BurstWriteData,
           {0x1234}}},
         nullptr},
        {"Fujitsu burst erase",
         ACCESS_OPERATION_FUJITSU_BURST_ERASE,
         &burstErase,
         {{&VP::QuonFujitsuBurstErase,
           Id::New,
           {{Field::MB, 3}, {Field::WordPointer, 5}, {Field::WordCount, 3}, {Field::AccessPassword, pw}}}},
         nullptr},
        {"Fujitsu change group password",
         ACCESS_OPERATION_FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD,
         &groupPassword,
         {{&VP::QuonFujitsuChangeBlockOrAreaGroupPassword,
           Id::New,
           {{VF::BlockOrAreaGroupPointer, 4},
            {VF::currentPassword, 0x22222222},
            {VF::newPassword, 0x11111111}}}},
         nullptr},
        {"Fujitsu area read lock",
         ACCESS_OPERATION_FUJITSU_AREA_READLOCK,
         &areaLock,
         {{&VP::QuonFujitsuAreaReadLock,
           Id::New,
           {{VF::AreaGroupPointer, 9},
            {VF::AreaReadLockMask, 0x000C},
            {VF::AreaReadLockAction, 0x0003},
            {VF::AreaGroupPassword, pw}}}},
         nullptr},
        {"Fujitsu area write lock",
         ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK,
         &areaLock,
         {{&VP::QuonFujitsuAreaWriteLock,
           Id::New,
           {{VF::AreaGroupPointer, 9},
            {VF::AreaWriteLockMask, 0x000C},
            {VF::AreaWriteLockAction, 0x0003},
            {VF::AreaGroupPassword, pw}}}},
         nullptr},
        {"Fujitsu area write lock without password",
         ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK_WOPASSWORD,
         &areaWithout,
         {{&VP::QuonFujitsuAreaWriteLockWOPassword,
           Id::New,
           {{VF::AreaGroupPointer, 3}, {VF::AreaWriteLockWOPasswordAction, 0x00AB}}}},
         "Adding CQuonFujitsuAreaWriteLockWOPassword AreaGroupIndex:3 , PayloadAction:00AB"},
        {"QT write",
         ACCESS_OPERATION_IMPINJ_QT_WRITE,
         &qt,
         {{&VP::QuonImpinjQT,
           Id::Index,
           {{Field::AccessPassword, pw}, {VF::QT_Write, 1}, {VF::QT_Persist, 1}},
           Field::None,
           {},
           {{&VP::QTData, Id::Index, {{VF::QT_Control, 0x4000}}}}}},
         "Adding CQuonImpinjQT"},
        {"QT read",
         ACCESS_OPERATION_IMPINJ_QT_READ,
         &qt,
         {{&VP::QuonImpinjQT, Id::Index, {{Field::AccessPassword, pw}, {VF::QT_Write, 0}}}},
         "Adding CQuonImpinjQT for QT Read"},
        {"NXP change config",
         ACCESS_OPERATION_NXP_CHANGE_CONFIG,
         &config,
         {{&VP::QuonNXPChangeConfig,
           Id::New,
           {{Field::AccessPassword, pw}, {VF::NXPChangeConfigWord, 0x1234}}}},
         "Adding CQuonNXPChangeConfig"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Element &command = Command();
        // The counter's next values are the IDs the OpSpecs that take one get.
        auto next = static_cast<uint16_t>(Session().core().nextMessageId() + 1);
        ASSERT_EQ(
            Session().accessSpecs().addOpSpec(kIndex, ACCESS_SEQUENCE_OPERATION{c.code, c.params}, command),
            RFID_API_SUCCESS);
        ASSERT_EQ(command.ChildCount(), c.specs.size());
        auto built = command.Children().begin();
        // Only a spec marked New uses up a counter value. If nextMessageId gave 10, `next` starts
        // at 11: the read before a recommission must have ID 11, and the recommission itself 77.
        for (const Expected &spec : c.specs)
            ExpectBuilt(*built++, spec, spec.id == Id::New ? next++ : kIndex);
        if (c.info != nullptr) {
            // Counts over the whole trace so far. The QT write text is also the beginning of the
            // QT read line, so the write row has to run before the read row to find just one.
            EXPECT_EQ(CountLines("INF", c.info), 1u) << c.info;
        }
    }
    // Every code has its row.
    for (uint32_t code = 0; code <= ACCESS_OPERATION_NXP_CHANGE_CONFIG; ++code)
        EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [code](const Case &c) { return c.code == code; }))
            << code;
    // Read only after the loop, so that the lines traced by all the cases are searched for the
    // password.
    const TraceFile file = Trace();
    for (const TraceLine &line : file.lines)
        for (const char *password : {"5A5A5A5A", "5a5a5a5a", "1515870810"})
            EXPECT_EQ(line.message.find(password), std::string::npos) << line.message;
}

// Adds two operations to the same command under different indices, which shows that a later call
// appends and leaves the earlier OpSpec and its ID alone.
TEST_F(OpSpecBuildTest, TheOperationsOfASequenceKeepTheirIndices)
{
    READ_ACCESS_PARAMS read{MEMORY_BANK_EPC, 4, 4, 0, {}};
    KILL_ACCESS_PARAMS kill{1};
    Element &command = Command();
    ASSERT_EQ(Session().accessSpecs().addOpSpec(1, {ACCESS_OPERATION_READ, &read}, command),
              RFID_API_SUCCESS);
    ASSERT_EQ(Session().accessSpecs().addOpSpec(2, {ACCESS_OPERATION_KILL, &kill}, command),
              RFID_API_SUCCESS);
    // Exactly two: a plain read or kill brings no additional OpSpec with it.
    ASSERT_EQ(command.ChildCount(), 2u);
    auto spec = command.Children().begin();
    EXPECT_TRUE(spec->Is(Param::C1G2Read));
    EXPECT_EQ(spec->Get<uint16_t>(Field::OpSpecID), 1);
    ++spec;
    EXPECT_TRUE(spec->Is(Param::C1G2Kill));
    EXPECT_EQ(spec->Get<uint16_t>(Field::OpSpecID), 2);
}

// A refusal has four visible effects, checked together for each row: the returned status, the same
// value as last status, one more ERR line, and a command that is still empty.
TEST_F(OpSpecBuildTest, WhatTheProtocolCannotCarryIsRefusedWithNothingAdded)
{
    uint8_t data[] = {0x12, 0x34};
    // The bank is a two-bit number, so 4 is the first value that does not fit.
    READ_ACCESS_PARAMS badBank{4, 0, 2, 0, {}};
    // One byte makes no whole word: 1 / 2 is 0, and a write of zero words is refused.
    WRITE_ACCESS_PARAMS noWords{MEMORY_BANK_USER, 0, data, 1, 0, {}};
    // The length of 2 would make one word, but without a buffer it is refused with the same
    // message as a length that is too short.
    WRITE_ACCESS_PARAMS noData{MEMORY_BANK_USER, 0, nullptr, 2, 0, {}};
    // The fourth value is the mask, where 4 is one more than two bits can hold.
    FUJITSU_CHANGE_WORDLOCK_PARAMS wideMask{MEMORY_BANK_USER, 0, 0, 4, 0};
    // 512 bytes are 256 words, one more than the largest WordCount accepted, 255.
    FUJITSU_BURST_ERASE_PARAMS wideCount{MEMORY_BANK_USER, 0, 512, 0};
    // This operation normally adds a read first, so its bank has to be checked before that read
    // goes into the command.
    BLOCK_PERMALOCK_ACCESS_PARAMS permalockBadBank{7, 0, 0, 0, 0, nullptr, 0, {}};
    struct Case {
        const char *name;
        uint32_t code;
        void *params;
        RFID_STATUS status;
        const char *text;
    };
    // The last two rows pass badBank merely to fill `params`. Their status is
    // RFID_API_UNKNOWN_ERROR and not the range error that bank 4 gives a read, so the code is
    // judged before the parameters.
    const Case cases[] = {
        {"memory bank 4", ACCESS_OPERATION_READ, &badBank, RFID_API_PARAM_OUT_OF_RANGE,
         "C1G2Read MB 4 is out of range [0-3]"},
        {"one byte to write", ACCESS_OPERATION_WRITE, &noWords, RFID_API_PARAM_ERROR, "zero word length"},
        {"no data to block write", ACCESS_OPERATION_BLOCK_WRITE, &noData, RFID_API_PARAM_ERROR,
         "zero word length"},
        {"a 2-bit payload mask of 4", ACCESS_OPERATION_FUJITSU_CHANGE_WORDLOCK, &wideMask,
         RFID_API_PARAM_OUT_OF_RANGE, "PayloadMask 4 is out of range [0-3]"},
        {"256 words to burst erase", ACCESS_OPERATION_FUJITSU_BURST_ERASE, &wideCount,
         RFID_API_PARAM_OUT_OF_RANGE, "WordCount 256 is out of range [0-255]"},
        // Not even the preceding read is added.
        {"permalock bank 7", ACCESS_OPERATION_BLOCK_PERMALOCK, &permalockBadBank, RFID_API_PARAM_OUT_OF_RANGE,
         "MB 7 is out of range [0-3]"},
        {"unknown code", 23, &badBank, RFID_API_UNKNOWN_ERROR, "Unknown Op:23"},
        {"no code", ACCESS_OPERATION_NONE, &badBank, RFID_API_UNKNOWN_ERROR, "Unknown Op:255"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Element &command = Command();
        // Taken before the call because rows share texts: "zero word length" has already been
        // traced once when the block write row starts, so only the increase tells whether this
        // call wrote its line.
        const std::size_t lines = CountLines("ERR", c.text);
        EXPECT_EQ(Session().accessSpecs().addOpSpec(kIndex, {c.code, c.params}, command), c.status);
        // Holds for the whole command, not just the refused OpSpec; Command returned it empty.
        EXPECT_EQ(command.ChildCount(), 0u);
        EXPECT_EQ(LastStatus(), c.status);
        EXPECT_EQ(CountLines("ERR", c.text), lines + 1) << c.text;
    }
}

} // namespace
} // namespace rfidlink::llrp::testing
