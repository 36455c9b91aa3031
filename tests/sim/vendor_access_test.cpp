// Vendor OpSpecs through the emulated reader: each runs on the tag it finds,
// changes it as its chip does and comes back as the vendor result in the
// tag's report; readers lacking the capability refuse the AccessSpec.
#include <gtest/gtest.h>

#include <functional>

#include "llrp_vendor/vendor_defs.h"
#include "session_harness.h"
#include "sim/sim_config.h"

namespace rfidlink::sim {
namespace {

using namespace rfidlink::llrp;
using namespace rfidlink::sim::testing;

namespace VP = llrp_vendor::VendorParam;
namespace VF = llrp_vendor::VendorField;
using VA = llrp_vendor::QuonAccessResult;
using VM = llrp_vendor::QuonMemoryAccessResult;
using VR = llrp_vendor::QuonRecommissionResult;
using U16s = std::vector<uint16_t>;

// Prepare writes kKill to the tag because recommissioning needs a non-zero kill password; the row
// that zeroes it expects Zero_Kill_Password_Error. kAccess + 1 serves as a wrong access password,
// so the two must stay different.
constexpr uint32_t kKill = 0x0C0FFEE0, kAccess = 0x12345678, kGroup = 0x00005EED;
// Carried by the OpSpecs built here and compared with the OpSpecID in the result, which ties a
// reported result to the command that caused it.
constexpr uint16_t kOp = 7;

// Needs a "fixed" profile that has vendor capabilities, since both are dereferenced. Fujitsu is
// the one flag switched on here, so the other commands rely on the flags the profile already sets.
Capabilities EveryVendorCommand()
{
    Capabilities caps = *ProfileCapabilities("fixed");
    caps.vendor->fujitsu = true;
    return caps;
}

// --- OpSpecs as a client sends them
using AddOp = std::function<void(Element &command)>;

// Returns the element just added inside the command, so callers can chain the remaining fields or,
// as Qt does, hang a child parameter on it.
Element &Op(Element &command, const TypeDef &type)
{
    return command.Add(type).Set(VF::OpSpecID, kOp);
}

// Like the builders below, this returns a closure that holds its arguments by value. The command
// element doesn't exist until RunAccessOnce has built the AccessSpec, and the static table in
// Cases keeps the closures long after the builder has returned.
AddOp Recommission(uint32_t kill, llrp_vendor::QuonRecommissionOperation operation)
{
    return [=](Element &c) {
        Op(c, VP::QuonC1G2Recommission).Set(VF::KillPassword, kill).Set(VF::Operation, operation);
    };
}

// With lock set, the mask selects the blocks to lock, highest bit first. With lock false the
// command reads the lock state instead, and the mask is left empty. Bank 3 is user memory, and a
// range of 1 covers 16 blocks, which is one mask word.
AddOp BlockPermalock(uint32_t password, bool lock, uint16_t range, U16s mask)
{
    return [=](Element &c) {
        Op(c, VP::QuonC1G2BlockPermalock)
            .Set(VF::AccessPassword, password)
            .Set(VF::MB, uint8_t{3})
            .Set(VF::ReadLock, lock)
            .Set(VF::BlockPointer, uint16_t{0})
            .Set(VF::ReadBlockRange, range)
            .SetU16s(VF::Mask, mask);
    };
}

AddOp PasswordOnly(const TypeDef &type, uint32_t password)
{
    // The type is captured by reference, so it must outlive the closure. The VP definitions do; a
    // temporary TypeDef would leave a dangling reference.
    return [&type, password](Element &c) { Op(c, type).Set(VF::AccessPassword, password); };
}

// The word flips configuration bits rather than replacing them: a tag holding 0x0100 that is sent
// 0x0101 ends at 0x0001.
AddOp ChangeConfig(uint16_t toggle)
{
    return [=](Element &c) {
        Op(c, VP::QuonNXPChangeConfig)
            .Set(VF::AccessPassword, uint32_t{0})
            .Set(VF::NXPChangeConfigWord, toggle);
    };
}

AddOp ChangeEas(bool on)
{
    return [=](Element &c) {
        Op(c, VP::QuonNXPChangeEAS).Set(VF::AccessPassword, uint32_t{0}).Set(VF::EASState, on);
    };
}

// Always sends kGroup as the block group password, so rows that use it first give group 0 that
// password in their prepare step.
AddOp WordLock(uint16_t word, uint8_t mask, uint8_t action)
{
    return [=](Element &c) {
        Op(c, VP::QuonFujitsuChangeWordLock)
            .Set(VF::WordPointer, word)
            .Set(VF::MB, uint8_t{3})
            .Set(VF::PayloadMask, mask)
            .Set(VF::PayloadAction, action)
            .Set(VF::BlockGroupPassword, kGroup);
    };
}

// The mask picks the bits to change and the action gives their new values. Mask and action 0x8000
// on group 0 set the top bit, and the lock status then reads 0x8000.
AddOp BlockLock(uint8_t group, uint16_t mask, uint16_t action, uint32_t password)
{
    return [=](Element &c) {
        Op(c, VP::QuonFujitsuChangeBlockLock)
            .Set(VF::BlockGroupPointer, group)
            .Set(VF::PayloadMask, mask)
            .Set(VF::PayloadAction, action)
            .Set(VF::BlockGroupPassword, password);
    };
}

AddOp ReadBlockLock(uint8_t group)
{
    return [=](Element &c) { Op(c, VP::QuonFujitsuReadBlockLock).Set(VF::BlockGroupPointer, group); };
}

AddOp GroupPassword(uint32_t current, uint32_t next)
{
    return [=](Element &c) {
        Op(c, VP::QuonFujitsuChangeBlockOrAreaGroupPassword)
            .Set(VF::BlockOrAreaGroupPointer, uint8_t{0})
            .Set(VF::currentPassword, current)
            .Set(VF::newPassword, next);
    };
}

AddOp BurstWrite(uint16_t word, U16s data)
{
    return [=](Element &c) {
        Op(c, VP::QuonFujitsuBurstWrite)
            .Set(VF::AccessPassword, uint32_t{0})
            .Set(VF::MB, uint8_t{3})
            .Set(VF::WordPointer, word)
            .SetU16s(VF::BurstWriteData, data);
    };
}

AddOp BurstErase(uint16_t word, uint8_t count)
{
    return [=](Element &c) {
        Op(c, VP::QuonFujitsuBurstErase)
            .Set(VF::AccessPassword, uint32_t{0})
            .Set(VF::MB, uint8_t{3})
            .Set(VF::WordPointer, word)
            .Set(VF::WordCount, count);
    };
}

// The read flag picks the command type and also its mask and action fields. The two commands name
// these fields differently, so the three choices must switch together.
AddOp AreaLock(bool read, uint16_t mask, uint16_t action, uint32_t password)
{
    return [=](Element &c) {
        Op(c, read ? VP::QuonFujitsuAreaReadLock : VP::QuonFujitsuAreaWriteLock)
            .Set(VF::AreaGroupPointer, uint8_t{0})
            .Set(read ? VF::AreaReadLockMask : VF::AreaWriteLockMask, mask)
            .Set(read ? VF::AreaReadLockAction : VF::AreaWriteLockAction, action)
            .Set(VF::AreaGroupPassword, password);
    };
}

AddOp AreaWriteLockWithoutPassword(uint16_t action)
{
    return [=](Element &c) {
        Op(c, VP::QuonFujitsuAreaWriteLockWOPassword)
            .Set(VF::AreaGroupPointer, uint8_t{0})
            .Set(VF::AreaWriteLockWOPasswordAction, action);
    };
}

// An empty write means a QT read. A value means a write, and it travels in a QTData child; persist
// asks for the stored control word to change as well.
AddOp Qt(uint32_t password, std::optional<uint16_t> write, bool persist = false)
{
    return [=](Element &c) {
        Element &qt = Op(c, VP::QuonImpinjQT)
                          .Set(VF::AccessPassword, password)
                          .Set(VF::QT_Write, write.has_value())
                          .Set(VF::QT_Persist, persist);
        // A read carries no QTData. Since this builder adds it to each write, the refusal test has
        // to build its write without data by hand.
        if (write)
            qt.Add(VP::QTData).Set(VF::QT_Control, *write);
    };
}

// --- running them
std::vector<Message> RunAccessOnce(Harness &h, const AddOp &op, StatusCode &added)
{
    // Stays empty when the reader refuses the AccessSpec, which the refusal test relies on.
    std::vector<Message> all;
    // The ROSpec starts as soon as it is enabled and stops after 20 ms, so the 500 ms run further
    // down outlasts the whole inventory.
    Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate,
                             .stop = ROSpecStopTriggerType::Duration,
                             .durationMs = 20});
    EXPECT_EQ(h.AskStatus(add), StatusCode::M_Success);
    // Points into the access message once AddAccessSpec has filled it in. The op must therefore be
    // applied before the message is sent, and the message must stay alive meanwhile.
    Element *command = nullptr;
    Message access = AddAccessSpec(5, 1, 1, &command);
    op(*command);
    added = h.AskStatus(access);
    // The AccessSpec is enabled before the ROSpec because enabling the ROSpec starts the inventory
    // at once; in the other order tags could be read before the operation is active.
    if (added == StatusCode::M_Success) {
        Message enableAccess = SpecCommand(Msg::ENABLE_ACCESSSPEC, 5);
        EXPECT_EQ(h.AskStatus(enableAccess), StatusCode::M_Success);
        Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
        // Messages handed back by the enable itself are kept too, ahead of those from the timed
        // run, so a report that arrives early isn't lost.
        all = h.Send(enable);
        for (Message &m : h.Run(500ms))
            all.push_back(std::move(m));
    }
    // What the run left (an AccessSpec no tag matched) goes, for the next run.
    Message removeAccess = SpecCommand(Msg::DELETE_ACCESSSPEC, 0);
    // The status is left unchecked: after a refused add there is no AccessSpec to delete. An ID of
    // 0 means all AccessSpecs in LLRP.
    h.AskStatus(removeAccess);
    Message remove = SpecCommand(Msg::DELETE_ROSPEC, 1);
    // Deleting the ROSpec frees ID 1, which lets a test call this function several times on one
    // harness, as the read protection test does.
    EXPECT_EQ(h.AskStatus(remove), StatusCode::M_Success);
    return all;
}

// For runs where the reader has to accept the AccessSpec; a refusal fails the test here instead of
// showing up later as a missing result.
std::vector<Message> RunAccessOnce(Harness &h, const AddOp &op)
{
    StatusCode added = StatusCode::M_Success;
    std::vector<Message> all = RunAccessOnce(h, op, added);
    EXPECT_EQ(added, StatusCode::M_Success);
    return all;
}

// The pointers refer into the given messages. Callers must keep that vector alive and unchanged
// for as long as they use them, which is why the tests store a run in a named variable first.
std::vector<const Element *> TagReports(const std::vector<Message> &messages)
{
    std::vector<const Element *> found;
    for (const Message &m : messages)
        for (const Element &tag : m.Children(Param::TagReportData))
            found.push_back(&tag);
    return found;
}

// Looks at the direct children of each tag report, where the OpSpec results sit. The pointers have
// the same lifetime limit as those from TagReports.
std::vector<const Element *> ResultsOf(const std::vector<Message> &messages, const TypeDef &type)
{
    std::vector<const Element *> found;
    for (const Element *tag : TagReports(messages))
        for (const Element &child : tag->Children())
            if (child.Is(type))
                found.push_back(&child);
    return found;
}

void SetPasswords(Gen2Tag &tag, uint32_t kill, uint32_t access)
{
    // Reserved memory holds the kill password in words 0 and 1 and the access password in words 2
    // and 3, high half first. An access password of 0x12345678 becomes 0x1234 in word 2 and 0x5678
    // in word 3.
    const uint16_t words[4] = {static_cast<uint16_t>(kill >> 16), static_cast<uint16_t>(kill),
                               static_cast<uint16_t>(access >> 16), static_cast<uint16_t>(access)};
    tag.Write(MemoryBank::Reserved, 0, words, 0);
}

// Probes whether a word is locked by trying to write it. On an unlocked word the write goes
// through, so the probe itself changes user memory.
Gen2Result WriteUser(Gen2Tag &tag, uint16_t word)
{
    return tag.Write(MemoryBank::User, word, U16s{0xBEEF}, 0).result;
}

// One row of the table, filled in by position, so reordering the fields would break the rows. Both
// prepare and check may be empty, and the tests look before calling them.
struct Case {
    const char *name;
    ChipKind chip;
    // Runs after the common setup in Prepare, so it can replace the passwords set there.
    std::function<void(Gen2Tag &)> prepare;
    AddOp op;
    // Used to find the result in the tag report and also compared by address to recognise the
    // recommission result, so it must point at the VP definition itself and not at a copy.
    const TypeDef *result;
    // Held as a raw byte because the rows draw on three different result enums. Zero is success,
    // and the injected conditions test selects its rows by that.
    uint8_t code;
    // What the result carries and what became of the tag.
    std::function<void(const Element &result, Gen2Tag &tag)> check;
};

template <class E> uint8_t Code(E value)
{
    return static_cast<uint8_t>(value);
}

// The table is built once and shared by two tests. Rows hold no tag state, only functions that act
// on the tag they are given, so a row can run any number of times.
const std::vector<Case> &Cases()
{
    using C = ChipKind;
    using RO = llrp_vendor::QuonRecommissionOperation;
    // Password rows separate two failures. Sending 0 to a tag that has an access password leaves
    // it in the open state, and commands that need more end in Nonspecific_Tag_Error. A wrong
    // non-zero password, or a wrong group password, gets no answer and ends in
    // No_Response_From_Tag.
    static const std::vector<Case> cases = {
        {"recommission disables user memory",
         C::Generic,
         {},
         Recommission(kKill, RO::Disable_User_Memory),
         &VP::QuonC1G2RecommissionOpSpecResult,
         Code(VR::Success),
         [](const Element &, Gen2Tag &t) { EXPECT_TRUE(t.Bank(MemoryBank::User).empty()); }},
        {"recommission without a kill password", C::Generic, [](Gen2Tag &t) { SetPasswords(t, 0, 0); },
         Recommission(0, RO::Disable_User_Memory), &VP::QuonC1G2RecommissionOpSpecResult,
         Code(VR::Zero_Kill_Password_Error),
         [](const Element &, Gen2Tag &t) { EXPECT_FALSE(t.Bank(MemoryBank::User).empty()); }},
        {"block permalock",
         C::Generic,
         {},
         BlockPermalock(0, true, 1, {0x8000}),
         &VP::QuonC1G2BlockPermalockOpSpecResult,
         Code(VA::Success),
         [](const Element &, Gen2Tag &t) {
             // The top mask bit stands for block 0, so 0x8000 locks that block and leaves block 1
             // alone. Word 0 lies in block 0, hence the refused write.
             EXPECT_TRUE(t.BlockPermalocked(0));
             EXPECT_FALSE(t.BlockPermalocked(1));
             EXPECT_EQ(WriteUser(t, 0), Gen2Result::MemoryLocked);
         }},
        {"block permalock status", C::Generic,
         [](Gen2Tag &t) { t.BlockPermalock(MemoryBank::User, true, 0, 1, U16s{0xA000}, 0); },
         BlockPermalock(0, false, 1, {}), &VP::QuonC1G2BlockPermalockOpSpecResult, Code(VA::Success),
         [](const Element &r, Gen2Tag &) {
             // The prepare step locked with 0xA000, binary 1010 at the top, which is blocks 0 and
             // 2. The status word comes back in the same bit order. It is copied into a vector
             // because spans have no equality operator.
             const std::span<const uint16_t> status = r.U16s(VF::Status);
             EXPECT_EQ(U16s(status.begin(), status.end()), U16s{0xA000});
         }},
        {"block permalock in the open state", C::Generic, [](Gen2Tag &t) { SetPasswords(t, kKill, kAccess); },
         BlockPermalock(0, true, 1, {0x8000}), &VP::QuonC1G2BlockPermalockOpSpecResult,
         Code(VA::Nonspecific_Tag_Error),
         [](const Element &, Gen2Tag &t) { EXPECT_FALSE(t.BlockPermalocked(0)); }},
        {"EAS",
         C::Nxp,
         {},
         ChangeEas(true),
         &VP::QuonNXPChangeEASOpSpecResult,
         Code(VA::Success),
         [](const Element &, Gen2Tag &t) { EXPECT_TRUE(t.Eas()); }},
        {"EAS on a generic chip",
         C::Generic,
         {},
         ChangeEas(true),
         &VP::QuonNXPChangeEASOpSpecResult,
         Code(VA::Nonspecific_Tag_Error),
         [](const Element &, Gen2Tag &t) { EXPECT_FALSE(t.Eas()); }},
        {"read protect",
         C::Nxp,
         {},
         PasswordOnly(VP::QuonNXPSetQuiet, 0),
         &VP::QuonNXPSetQuietOpSpecResult,
         Code(VA::Success),
         [](const Element &, Gen2Tag &t) { EXPECT_TRUE(t.Quiet()); }},
        {"read protect on a generic chip",
         C::Generic,
         {},
         PasswordOnly(VP::QuonNXPSetQuiet, 0),
         &VP::QuonNXPSetQuietOpSpecResult,
         Code(VA::Nonspecific_Tag_Error),
         [](const Element &, Gen2Tag &t) { EXPECT_FALSE(t.Quiet()); }},
        {"reset read protect",
         C::Nxp,
         {},
         PasswordOnly(VP::QuonNXPResetQuiet, 0),
         &VP::QuonNXPResetQuietOpSpecResult,
         Code(VA::Success),
         {}},
        {"reset read protect with a wrong password",
         C::Nxp,
         [](Gen2Tag &t) { SetPasswords(t, kKill, kAccess); },
         PasswordOnly(VP::QuonNXPResetQuiet, kAccess + 1),
         &VP::QuonNXPResetQuietOpSpecResult,
         Code(VA::No_Response_From_Tag),
         {}},
        {"change config", C::Nxp, [](Gen2Tag &t) { t.ChangeConfig(0x0100, 0); }, ChangeConfig(0x0101),
         &VP::QuonNXPChangeConfigOpSpecResult, Code(VM::Success),
         [](const Element &r, Gen2Tag &t) {
             // The result carries the configuration after the change, not the toggle that was
             // sent: 0x0100 with 0x0101 flipped gives 0x0001.
             EXPECT_EQ(r.Get<uint16_t>(VF::NXPChangeConfigWord), 0x0001);
             EXPECT_EQ(t.NxpConfig(), 0x0001);
         }},
        {"change config on an Impinj chip",
         C::Impinj,
         {},
         ChangeConfig(1),
         &VP::QuonNXPChangeConfigOpSpecResult,
         Code(VM::Nonspecific_Tag_Error),
         [](const Element &, Gen2Tag &t) { EXPECT_EQ(t.NxpConfig(), 0); }},
        {"word lock", C::Fujitsu, [](Gen2Tag &t) { t.FujitsuGroupPassword(0, 0, kGroup); },
         WordLock(4, FujitsuLocks::kWordWriteLock, FujitsuLocks::kWordWriteLock),
         &VP::QuonFujitsuChangeWordLockOpSpecResult, Code(VM::Success),
         [](const Element &, Gen2Tag &t) {
             // The command named word 4, yet word 5 is locked as well while word 6 stays writable:
             // the lock covers a pair of words.
             EXPECT_EQ(WriteUser(t, 5), Gen2Result::MemoryLocked);
             EXPECT_EQ(WriteUser(t, 6), Gen2Result::Success);
         }},
        {"word lock past user memory",
         C::Fujitsu,
         [](Gen2Tag &t) { t.FujitsuGroupPassword(0, 0, kGroup); },
         WordLock(32, 3, 3),
         &VP::QuonFujitsuChangeWordLockOpSpecResult,
         Code(VM::Tag_Memory_Overrun_Error),
         {}},
        {"block lock",
         C::Fujitsu,
         {},
         BlockLock(0, 0x8000, 0x8000, 0),
         &VP::QuonFujitsuChangeBlockLockOpSpecResult,
         Code(VM::Success),
         [](const Element &, Gen2Tag &t) { EXPECT_EQ(t.FujitsuReadBlockLock(0).word, 0x8000); }},
        {"block lock with a wrong group password",
         C::Fujitsu,
         {},
         BlockLock(0, 0x8000, 0x8000, kGroup),
         &VP::QuonFujitsuChangeBlockLockOpSpecResult,
         Code(VM::No_Response_From_Tag),
         [](const Element &, Gen2Tag &t) { EXPECT_EQ(t.FujitsuReadBlockLock(0).word, 0); }},
        {"read block lock", C::Fujitsu, [](Gen2Tag &t) { t.FujitsuBlockLock(0, 0xFFFF, 0x1234, 0); },
         ReadBlockLock(0), &VP::QuonFujitsuReadBlockLockOpSpecResult, Code(VM::Success),
         [](const Element &r, Gen2Tag &) { EXPECT_EQ(r.Get<uint16_t>(VF::BlockLockStatus), 0x1234); }},
        {"read block lock of a group the memory lacks",
         C::Fujitsu,
         {},
         ReadBlockLock(1),
         &VP::QuonFujitsuReadBlockLockOpSpecResult,
         Code(VM::Tag_Memory_Overrun_Error),
         {}},
        {"group password",
         C::Fujitsu,
         {},
         GroupPassword(0, kGroup),
         &VP::QuonFujitsuChangeBlockOrAreaGroupPasswordOpSpecResult,
         Code(VM::Success),
         [](const Element &, Gen2Tag &t) {
             // The new password is proved by using it: a block lock with kGroup would fail if the
             // group still had its old password of 0.
             EXPECT_EQ(t.FujitsuBlockLock(0, 1, 1, kGroup), Gen2Result::Success);
         }},
        {"group password with a wrong current one",
         C::Fujitsu,
         {},
         GroupPassword(1, kGroup),
         &VP::QuonFujitsuChangeBlockOrAreaGroupPasswordOpSpecResult,
         Code(VM::No_Response_From_Tag),
         {}},
        {"burst write",
         C::Fujitsu,
         {},
         BurstWrite(1, {0xA, 0xB}),
         &VP::QuonFujitsuBurstWriteOpSpecResult,
         Code(VM::Success),
         [](const Element &r, Gen2Tag &t) {
             // Counts the words left unwritten. In the locked area row below, five words go to 2
             // through 6 and mask 0x4000 has locked the second area, which starts at word 4. Words
             // 2 and 3 are written, so the count is 3.
             EXPECT_EQ(r.Get<uint8_t>(VF::WordsNotWritten), 0);
             EXPECT_EQ(t.Bank(MemoryBank::User)[2], 0xB);
         }},
        {"burst write into a locked area", C::Fujitsu,
         [](Gen2Tag &t) { t.FujitsuAreaLock(FujitsuLocks::Area::Write, 0, 0x4000, 0x4000, 0); },
         BurstWrite(2, {1, 2, 3, 4, 5}), &VP::QuonFujitsuBurstWriteOpSpecResult,
         Code(VM::Tag_Memory_Locked_Error),
         [](const Element &r, Gen2Tag &) { EXPECT_EQ(r.Get<uint8_t>(VF::WordsNotWritten), 3); }},
        {"burst erase", C::Fujitsu,
         [](Gen2Tag &t) {
             // Non-zero contents make the erase visible, as an erased word reads 0.
             t.Write(MemoryBank::User, 0, U16s{9, 9}, 0);
         },
         BurstErase(0, 2), &VP::QuonFujitsuBurstEraseOpSpecResult, Code(VM::Success),
         [](const Element &r, Gen2Tag &t) {
             // Counts the words left unerased. In the overrun row below, five words from 30 would
             // end at 34, but user memory ends at word 31. Words 30 and 31 are erased, so the
             // count is 3.
             EXPECT_EQ(r.Get<uint8_t>(VF::WordsNotErased), 0);
             EXPECT_EQ(t.Bank(MemoryBank::User)[1], 0);
         }},
        {"burst erase past user memory",
         C::Fujitsu,
         {},
         BurstErase(30, 5),
         &VP::QuonFujitsuBurstEraseOpSpecResult,
         Code(VM::Tag_Memory_Overrun_Error),
         [](const Element &r, Gen2Tag &) { EXPECT_EQ(r.Get<uint8_t>(VF::WordsNotErased), 3); }},
        {"area read lock",
         C::Fujitsu,
         {},
         AreaLock(true, 0x8000, 0x8000, 0),
         &VP::QuonFujitsuAreaReadLockOpSpecResult,
         Code(VM::Success),
         [](const Element &, Gen2Tag &t) {
             // Mask 0x8000 covers the first area, which holds word 0, so a plain read of that word
             // is now refused.
             EXPECT_EQ(t.Read(MemoryBank::User, 0, 1, 0).result, Gen2Result::MemoryLocked);
         }},
        {"area write lock",
         C::Fujitsu,
         {},
         AreaLock(false, 0x8000, 0x8000, 0),
         &VP::QuonFujitsuAreaWriteLockOpSpecResult,
         Code(VM::Success),
         [](const Element &, Gen2Tag &t) { EXPECT_EQ(WriteUser(t, 0), Gen2Result::MemoryLocked); }},
        {"area write lock with a wrong group password",
         C::Fujitsu,
         {},
         AreaLock(false, 0x8000, 0x8000, kGroup),
         &VP::QuonFujitsuAreaWriteLockOpSpecResult,
         Code(VM::No_Response_From_Tag),
         [](const Element &, Gen2Tag &t) { EXPECT_EQ(WriteUser(t, 0), Gen2Result::Success); }},
        {"area write lock without the password", C::Fujitsu,
         [](Gen2Tag &t) { t.FujitsuGroupPassword(0, 0, kGroup); }, AreaWriteLockWithoutPassword(0x8000),
         &VP::QuonFujitsuAreaWriteLockWOPasswordOpSpecResult, Code(VM::Success),
         [](const Element &, Gen2Tag &t) { EXPECT_EQ(WriteUser(t, 0), Gen2Result::MemoryLocked); }},
        {"Fujitsu command on a generic chip",
         C::Generic,
         {},
         AreaWriteLockWithoutPassword(0x8000),
         &VP::QuonFujitsuAreaWriteLockWOPasswordOpSpecResult,
         Code(VM::Nonspecific_Tag_Error),
         [](const Element &, Gen2Tag &t) { EXPECT_EQ(WriteUser(t, 0), Gen2Result::Success); }},
        {"QT read", C::Impinj, [](Gen2Tag &t) { t.QtWrite(kQtPublicMemory, false, 0); }, Qt(0, std::nullopt),
         &VP::QuonImpinjQTOpSpecResult, Code(VM::Success),
         [](const Element &r, Gen2Tag &) {
             EXPECT_FALSE(r.Get<bool>(VF::QT_Write));
             const Element *data = r.Child(VP::QTData);
             // Stops this check before the pointer is used if the read brought back no QTData.
             ASSERT_NE(data, nullptr);
             EXPECT_EQ(data->Get<uint16_t>(VF::QT_Control), kQtPublicMemory);
         }},
        {"QT write, kept", C::Impinj, [](Gen2Tag &t) { SetPasswords(t, kKill, kAccess); },
         Qt(kAccess, kQtShortRange, true), &VP::QuonImpinjQTOpSpecResult, Code(VM::Success),
         [](const Element &r, Gen2Tag &t) {
             EXPECT_TRUE(r.Get<bool>(VF::QT_Write));
             // A write reports no control word, unlike a read, so the effect has to be checked on
             // the tag itself.
             EXPECT_EQ(r.Child(VP::QTData), nullptr);
             EXPECT_EQ(t.QtControl(), kQtShortRange);
             // The row writes with persist set, so the stored control word must match the one in
             // force.
             EXPECT_EQ(t.QtStoredControl(), kQtShortRange);
         }},
        {"QT in the open state", C::Impinj, [](Gen2Tag &t) { SetPasswords(t, kKill, kAccess); },
         Qt(0, kQtShortRange), &VP::QuonImpinjQTOpSpecResult, Code(VM::Nonspecific_Tag_Error),
         [](const Element &, Gen2Tag &t) { EXPECT_EQ(t.QtControl(), 0); }},
        {"QT on an NXP chip",
         C::Nxp,
         {},
         Qt(0, std::nullopt),
         &VP::QuonImpinjQTOpSpecResult,
         Code(VM::Nonspecific_Tag_Error),
         {}},
    };
    return cases;
}

// Every case on a tag with a kill password, 32 words of user memory and no access password.
void Prepare(Harness &h, const Case &c)
{
    // The order matters: the common passwords and the chip come first, so the row's own prepare
    // step can override the passwords and use commands that depend on the chip.
    h.tags.Access(0, [&](Gen2Tag &tag) {
        SetPasswords(tag, kKill, 0);
        tag.SetChip(c.chip);
        if (c.prepare)
            c.prepare(tag);
    });
}

TEST(VendorAccess, EachOpSpecChangesTheTagAndReportsItsResult)
{
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.name);
        // A new harness for each row keeps locks, passwords and chip settings from carrying over
        // into the next one.
        Harness h(1, {}, EveryVendorCommand());
        Prepare(h, c);
        const std::vector<Message> all = RunAccessOnce(h, c.op);
        const std::vector<const Element *> results = ResultsOf(all, *c.result);
        // Guards the indexing below, and also demands that the OpSpec ran exactly once on the tag.
        // A failure here ends the whole test, so later rows don't run.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]->Get<uint8_t>(VF::Result), c.code);
        EXPECT_EQ(results[0]->Get<uint16_t>(VF::OpSpecID), kOp);
        if (c.check)
            h.tags.Access(0, [&](Gen2Tag &tag) { c.check(*results[0], tag); });
    }
}

// A weak or silent tag fails every OpSpec, each in its own result's terms.
TEST(VendorAccess, InjectedConditionsFailEveryOpSpec)
{
    for (const Case &c : Cases()) {
        if (c.code != 0)
            continue; // one succeeding case of each OpSpec is enough
        // True stands for a weak field and false for a silent tag.
        for (bool power : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (power ? ", weak field" : ", no reply"));
            Harness h(1, {}, EveryVendorCommand());
            Prepare(h, c);
            // Set after Prepare, so the setup still works on a tag without the condition.
            h.tags.Access(
                0, [&](Gen2Tag &tag) { power ? tag.SetInsufficientPower(true) : tag.SetNoResponse(true); });
            // Recommission results have their own enum, so the expected code must come from that
            // one; the other results can share the memory access codes.
            const bool recommission = c.result == &VP::QuonC1G2RecommissionOpSpecResult;
            // The memory access outcomes extend the access outcomes.
            const uint8_t expected = recommission
                                         ? Code(power ? VR::Insufficient_Power : VR::No_Response_From_Tag)
                                         : Code(power ? VM::Insufficient_Power : VM::No_Response_From_Tag);
            const std::vector<Message> all = RunAccessOnce(h, c.op);
            const std::vector<const Element *> results = ResultsOf(all, *c.result);
            // Even a tag that doesn't answer the command must yield a report with one result in
            // it.
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0]->Get<uint8_t>(VF::Result), expected);
        }
    }
}

// A read-protected tag leaves the inventories; an AccessSpec that resets the
// protection reaches it and brings it back.
TEST(VendorAccess, ReadProtectedTagIsOutOfInventoriesUntilReset)
{
    // Two tags: the one at index 1 gets protected, while the other stays readable throughout.
    Harness h(2, {}, EveryVendorCommand());
    h.tags.ForEach([](Gen2Tag &tag) { tag.SetChip(ChipKind::Nxp); });
    h.tags.Access(1, [](Gen2Tag &tag) { SetPasswords(tag, kKill, kAccess); });
    std::vector<uint16_t> protectedEpc;
    // The EPC is copied now, while the tag is at hand, and serves both to target the tag and to
    // look for it in the reports.
    h.tags.Access(1, [&](Gen2Tag &tag) { protectedEpc = tag.Epc(); });
    auto epcsSeen = [](const std::vector<Message> &messages) {
        std::set<std::vector<uint16_t>> epcs;
        for (const Element *tag : TagReports(messages)) {
            // Needs an EPC_96 in each report, so the tags of this test must have 96-bit EPCs.
            const std::span<const uint8_t> bytes = tag->Child(Param::EPC_96)->Bytes(Field::EPC);
            std::vector<uint16_t> words;
            // Joins the bytes into words, high byte first, to match the form of Gen2Tag::Epc.
            // Twelve bytes give six words; for example 0x30 and 0x08 become 0x3008.
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
                words.push_back(static_cast<uint16_t>(bytes[i] << 8 | bytes[i + 1]));
            epcs.insert(words);
        }
        return epcs;
    };
    // Narrows the AccessSpec to the protected tag, so the other one is never sent the quiet
    // commands. It edits the target that AddAccessSpec has already put in the command.
    auto onlyProtected = [&](Element &c) {
        Element &target = *c.Child(Param::C1G2TagSpec)->Child(Param::C1G2TargetTag);
        std::vector<uint8_t> bytes;
        for (uint16_t word : protectedEpc)
            bytes.insert(bytes.end(), {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)});
        // All ones, so that every bit of the EPC has to match.
        const std::vector<uint8_t> all(bytes.size(), 0xFF);
        // The EPC starts at bit 32 of its bank, after 16 bits of CRC and 16 bits of protocol
        // control. The lengths are in bits: 12 bytes give 96.
        target.Set(Field::Pointer, uint16_t{32})
            .SetBits(Field::TagMask, all, static_cast<uint32_t>(all.size() * 8))
            .SetBits(Field::TagData, bytes, static_cast<uint32_t>(bytes.size() * 8));
    };
    // Runs an inventory whose AccessSpec merely reads one word of the TID bank, so it leaves the
    // protection as it is. The target limits the read, not the inventory, so the other tag can
    // still be reported. While the protected tag is hidden nothing matches the AccessSpec, and
    // RunAccessOnce removes it.
    auto plainInventory = [&] {
        return RunAccessOnce(h, [&](Element &c) {
            onlyProtected(c);
            c.Add(Param::C1G2Read)
                .Set(Field::OpSpecID, kOp)
                .Set(Field::AccessPassword, uint32_t{0})
                .Set(Field::MB, uint8_t{2})
                .Set(Field::WordPointer, uint16_t{0})
                .Set(Field::WordCount, uint16_t{1});
        });
    };

    std::vector<Message> run = RunAccessOnce(h, [&](Element &c) {
        onlyProtected(c);
        // PasswordOnly returns a closure, which is called at once on the same command, after the
        // target has been set.
        PasswordOnly(VP::QuonNXPSetQuiet, kAccess)(c);
    });
    ASSERT_EQ(ResultsOf(run, VP::QuonNXPSetQuietOpSpecResult).size(), 1u);
    // The temporary messages live until the end of this statement, and epcsSeen copies the words
    // out, so nothing dangles.
    EXPECT_EQ(epcsSeen(plainInventory()).count(protectedEpc), 0u);

    // Assigning to run destroys the earlier messages, so pointers taken from them must not be used
    // past this point.
    run = RunAccessOnce(h, [&](Element &c) {
        onlyProtected(c);
        PasswordOnly(VP::QuonNXPResetQuiet, kAccess)(c);
    });
    const std::vector<const Element *> reset = ResultsOf(run, VP::QuonNXPResetQuietOpSpecResult);
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(reset[0]->Get<uint8_t>(VF::Result), Code(VA::Success));
    EXPECT_EQ(epcsSeen(plainInventory()).count(protectedEpc), 1u);
}

// Without the capability an ADD_ACCESSSPEC carrying the OpSpec fails, so the
// client learns before any tag is touched.
TEST(VendorAccess, ReadersWithoutTheCapabilityRefuseTheOpSpec)
{
    using RO = llrp_vendor::QuonRecommissionOperation;
    struct Refusal {
        const char *name;
        // A pointer to member lets one loop clear a different flag for each row.
        bool VendorCapabilities::*flag; // the capability taken away; nullptr: no vendor capabilities
        AddOp op;
        StatusCode status;
    };
    const Refusal cases[] = {
        {"recommission", &VendorCapabilities::recommission, Recommission(kKill, RO::Disable_User_Memory),
         StatusCode::P_UnsupportedParameter},
        {"block permalock", &VendorCapabilities::blockPermalock, BlockPermalock(0, true, 1, {0x8000}),
         StatusCode::P_UnsupportedParameter},
        {"NXP", &VendorCapabilities::nxp, ChangeConfig(1), StatusCode::P_UnsupportedParameter},
        {"Fujitsu", &VendorCapabilities::fujitsu, ReadBlockLock(0), StatusCode::P_UnsupportedParameter},
        {"Impinj", &VendorCapabilities::impinj, Qt(0, std::nullopt), StatusCode::P_UnsupportedParameter},
        {"a plain reader", nullptr, PasswordOnly(VP::QuonNXPSetQuiet, 0), StatusCode::P_UnsupportedParameter},
        {"QT write without its data", &VendorCapabilities::radioPowerState,
         [](Element &c) {
             // This row leaves the impinj flag on, so the command itself is supported and the
             // expected status comes from the QTData that a write must carry.
             Op(c, VP::QuonImpinjQT).Set(VF::AccessPassword, uint32_t{0}).Set(VF::QT_Write, true);
         },
         StatusCode::P_MissingParameter},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row, so that one capability is missing at a time.
        Capabilities caps = EveryVendorCommand();
        if (c.flag)
            (*caps.vendor).*c.flag = false;
        else
            caps.vendor.reset();
        Harness h(1, {}, caps);
        StatusCode added = StatusCode::M_Success;
        // Uses the overload that hands back the status, as a refusal is expected here. This call
        // must come before the status is compared, because it is what sets it.
        EXPECT_TRUE(RunAccessOnce(h, c.op, added).empty());
        EXPECT_EQ(added, c.status);
        Message get(Msg::GET_ACCESSSPECS);
        EXPECT_EQ(h.Ask(get).Children(Param::AccessSpec).size(), 0u);
    }
}

} // namespace
} // namespace rfidlink::sim
