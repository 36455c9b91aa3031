// The chip commands through the public API against an emulated reader with
// every vendor capability: each runs on a tag of its chip with its effect
// on the tag and the value it returns, and fails on a tag of another chip.
#include "api/tag_access_fixture.h"

#include <gtest/gtest.h>

#include <rfidlink/rfidlink.h>

#include <functional>
#include <string>
#include <vector>

namespace rfidlink::api::testing {
namespace {

// Positions in the list that ChipTags() returns, used both to set the chips and to pick the tag of
// each case.
constexpr std::size_t kNxp = 0, kFujitsu = 1, kImpinj = 2, kGeneric = 3;

// Tags 0 to 2 of the chips whose commands they take, 3 and 4 generic.
std::vector<sim::Gen2Tag> ChipTags()
{
    std::vector<sim::Gen2Tag> tags = sim::TagPopulation::Generate(5, 4);
    tags[kNxp].SetChip(sim::ChipKind::Nxp);
    tags[kFujitsu].SetChip(sim::ChipKind::Fujitsu);
    tags[kImpinj].SetChip(sim::ChipKind::Impinj);
    return tags;
}

class VendorAccessTest : public TagAccessTest {
protected:
    VendorAccessTest() : TagAccessTest(ChipTags()) {}
    // Gives 0xFFFF when the tag record has no access result. The checks below expect 0x8000 or a
    // zero low byte, so a missing result fails them.
    uint16_t ResultValue() const { return m_tag->accessResult ? m_tag->accessResult->resultValue : 0xFFFF; }
};

// Runs a table of commands on one connected reader. The cases are not independent: the tags keep
// their state from case to case, and some later cases read what an earlier one wrote, so their
// order must be kept.
TEST_F(VendorAccessTest, EachChipCommandActsOnATagOfItsChip)
{
    struct Case {
        const char *name;
        // Receives the EPC of the case's tag, read just before the call.
        std::function<RFID_STATUS(const std::vector<uint8_t> &)> call;
        std::size_t tag;
        // Runs right after the call, while m_tag still holds that command's result.
        std::function<void()> check;
    };
    const std::vector<Case> cases{
        {"NXP EAS bit",
         [&](const std::vector<uint8_t> &epc) {
             NXP_SET_EAS_PARAMS eas{0, TRUE};
             // The 12 here and below is the length of the tag ID in bytes, so the EPC passed must
             // have at least six words.
             return RFID_NXPSetEAS(m_handle, epc.data(), 12, &eas, nullptr, nullptr);
         },
         kNxp, [&] { EXPECT_TRUE(OnTag<bool>(kNxp, [](const sim::Gen2Tag &t) { return t.Eas(); })); }},
        {"NXP change config returns the new word",
         [&](const std::vector<uint8_t> &epc) {
             NXP_CHANGE_CONFIG_PARAMS config{0, 0x0001};
             return RFID_NXPChangeConfig(m_handle, epc.data(), 12, &config, nullptr, nullptr, m_tag);
         },
         kNxp,
         [&] {
             // Compares the returned value with the word the tag holds afterwards, not with the
             // 0x0001 that was sent.
             EXPECT_EQ(ResultValue(),
                       OnTag<uint16_t>(kNxp, [](const sim::Gen2Tag &t) { return t.NxpConfig(); }));
         }},
        {"NXP read protect",
         [&](const std::vector<uint8_t> &epc) {
             // Leaves the NXP tag quiet, so a command that has to find this tag by its EPC belongs
             // before this case.
             NXP_READ_PROTECT_PARAMS quiet{0};
             return RFID_NXPReadProtect(m_handle, epc.data(), 12, &quiet, nullptr, nullptr);
         },
         kNxp, [&] { EXPECT_TRUE(OnTag<bool>(kNxp, [](const sim::Gen2Tag &t) { return t.Quiet(); })); }},
        {"Impinj QT write",
         [&](const std::vector<uint8_t> &epc) {
             IMPINJ_QT_PARAMS qt{0, TRUE, 0x8000};
             return RFID_ImpinjQTWrite(m_handle, epc.data(), 12, &qt, nullptr, nullptr);
         },
         kImpinj,
         [&] {
             EXPECT_EQ(OnTag<uint16_t>(kImpinj, [](const sim::Gen2Tag &t) { return t.QtControl(); }), 0x8000);
         }},
        {"Impinj QT read returns the control word",
         [&](const std::vector<uint8_t> &epc) {
             // Sends no control word of its own; the 0x8000 expected back was stored by the write
             // case before it.
             IMPINJ_QT_PARAMS qt{0, FALSE, 0};
             return RFID_ImpinjQTRead(m_handle, epc.data(), 12, &qt, nullptr, nullptr, m_tag);
         },
         kImpinj, [&] { EXPECT_EQ(ResultValue(), 0x8000); }},
        {"Fujitsu block lock",
         [&](const std::vector<uint8_t> &epc) {
             // 0x8000 sets only the top bit, and the next two cases rely on that lock being in
             // place.
             FUJITSU_CHANGE_BLOCKLOCK_PARAMS lock{0, 0x8000, 0x8000, 0};
             return RFID_FujitsuChangeBlockLock(m_handle, epc.data(), 12, &lock, nullptr, nullptr);
         },
         kFujitsu,
         [&] {
             // If the tag gives no locks for this index, value_or turns that into 0 and the
             // comparison fails instead of reading an empty optional.
             EXPECT_EQ(
                 OnTag<uint16_t>(kFujitsu,
                                 [](const sim::Gen2Tag &t) { return t.Fujitsu().BlockLocks(0).value_or(0); }),
                 0x8000);
         }},
        {"Fujitsu read block lock returns the locks",
         [&](const std::vector<uint8_t> &epc) {
             FUJITSU_READ_BLOCKLOCK_PARAMS read{0};
             return RFID_FujitsuReadBlockLock(m_handle, epc.data(), 12, &read, nullptr, nullptr, m_tag);
         },
         kFujitsu, [&] { EXPECT_EQ(ResultValue(), 0x8000); }},
        {"Fujitsu burst write past the locked block",
         [&](const std::vector<uint8_t> &epc) {
             uint8_t data[] = {1, 2, 3, 4};
             // Writes four bytes from offset 16, clear of the block locked two cases earlier. The
             // check looks only at the low byte of the result, which must be 0.
             FUJITSU_BURST_WRITE_PARAMS burst{MEMORY_BANK_USER, 16, data, 4, 0, {}};
             return RFID_FujitsuBurstWrite(m_handle, epc.data(), 12, &burst, nullptr, nullptr, m_tag);
         },
         kFujitsu, [&] { EXPECT_EQ(ResultValue() & 0xFF, 0u); }},
        {"block permalock",
         [&](const std::vector<uint8_t> &epc) {
             // Only the top bit of the two-byte mask is set, which selects the first block of the
             // range; the check therefore asks about block 0.
             uint8_t mask[] = {0x80, 0x00};
             BLOCK_PERMALOCK_ACCESS_PARAMS permalock{MEMORY_BANK_USER, TRUE, 0, 1, 0, mask, 2, {}};
             return RFID_BlockPermalock(m_handle, epc.data(), 12, &permalock, nullptr, nullptr, m_tag);
         },
         kGeneric,
         [&] {
             EXPECT_TRUE(OnTag<bool>(kGeneric, [](const sim::Gen2Tag &t) { return t.BlockPermalocked(0); }));
         }},
        {"recommission takes the user memory away",
         [&](const std::vector<uint8_t> &epc) {
             // The password must equal the two words written to the tag's Reserved bank before the
             // loop, high word first.
             RECOMMISSION_ACCESS_PARAMS recommission{0x0BADCAFE, 2};
             return RFID_Recommission(m_handle, epc.data(), 12, &recommission, nullptr, nullptr);
         },
         4,
         [&] {
             // Tag 4 is used by this case alone, because the command empties its user memory.
             EXPECT_TRUE(
                 OnTag<bool>(4, [](const sim::Gen2Tag &t) { return t.Bank(sim::MemoryBank::User).empty(); }));
         }},
    };
    // The table above only stores the calls, so preparing the tag here is still in time for the
    // recommission case.
    m_reader.Tags().Access(4, [](sim::Gen2Tag &t) {
        t.Write(sim::MemoryBank::Reserved, 0, std::vector<uint16_t>{0x0BAD, 0xCAFE}, 0);
    });
    // Failures are expectations, not assertions, so the remaining cases still run, and
    // SCOPED_TRACE adds the case name to each message.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The EPC is read from the emulated tag for each case, not kept from the start.
        EXPECT_EQ(c.call(Epc(c.tag)), RFID_API_SUCCESS);
        c.check();
    }
}

TEST_F(VendorAccessTest, AChipCommandOnAnotherChipFailsAndResetReachesQuietTags)
{
    const std::vector<uint8_t> generic = Epc(kGeneric);
    NXP_SET_EAS_PARAMS eas{0, TRUE};
    // The same parameters succeed on the NXP tag in the test above, so the failure comes from the
    // chip. The status is the one for the EAS change, not a general one.
    EXPECT_EQ(RFID_NXPSetEAS(m_handle, generic.data(), 12, &eas, nullptr, nullptr),
              RFID_API_TAG_CHANGE_EAS_FAILED);

    const std::vector<uint8_t> nxp = Epc(kNxp);
    NXP_READ_PROTECT_PARAMS quiet{0};
    // Asserted because the rest of the test means nothing unless the tag really is quiet.
    ASSERT_EQ(RFID_NXPReadProtect(m_handle, nxp.data(), 12, &quiet, nullptr, nullptr), RFID_API_SUCCESS);
    // A quiet tag answers no tag ID: the reset goes to every tag and ends with its ROSpec.
    RFID_EVENT_HANDLE stopped = RFID_CreateEvent(FALSE, FALSE);
    // Registered before the reset is started, so that its end cannot be missed.
    ASSERT_EQ(RFID_RegisterEventNotification(m_handle, ACCESS_STOP_EVENT, stopped), RFID_API_SUCCESS);
    NXP_RESET_READ_PROTECT_PARAMS reset{0};
    uint16_t antenna[] = {1};
    // The reset takes no tag ID; the antenna list limits it to antenna 1.
    ANTENNA_INFO one{antenna, 1, nullptr};
    ASSERT_EQ(RFID_NXPResetReadProtect(m_handle, &reset, &one), RFID_API_SUCCESS);
    // Success from the call above does not show that the tags were reached, so the tag is looked
    // at only after the stop event. The timeout keeps a lost event from hanging the test.
    EXPECT_EQ(RFID_WaitForEvent(stopped, 10000), RFID_WAIT_OBJECT_0);
    EXPECT_FALSE(OnTag<bool>(kNxp, [](const sim::Gen2Tag &t) { return t.Quiet(); }));
    RFID_CloseEvent(stopped);
}

} // namespace
} // namespace rfidlink::api::testing
