// Tag masks and tag access with the older function set against the
// emulated reader: masks sent as prefilters (once while unchanged) that
// restrict what an inventory sees, and writing, locking and killing the
// emulator's tags, with the refusals a tag gives.
#include "api/internal_entry_points.h"
#include "legacy/legacy_reader_fixture.h"
#include "legacy/tag_access_mapping.h"

#include <rfidlink/legacy.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rfidlink::legacy::testing {
namespace {

using LegacyAccessTest = LegacyReaderTest;

TAG_MASK_EX MaskOf(const std::vector<uint8_t> &bytes, uint32_t bitCount, uint32_t startPosition)
{
    TAG_MASK_EX mask{};
    mask.header = {RFID_LEGACY_SIGNATURE, 0, sizeof(TAG_MASK_EX)};
    mask.bitCount = bitCount;
    mask.startPosition = startPosition;
    std::copy_n(bytes.begin(), std::min(bytes.size(), sizeof mask.maskBits), mask.maskBits);
    mask.maskType = 1;
    return mask;
}

uint32_t PreFilters(RFID_HANDLE32 handle)
{
    uint32_t count = 0;
    EXPECT_EQ(api::rfid_GetNumPreFilter(handle, 1, &count), RFID_API_SUCCESS);
    return count;
}

TEST_F(LegacyAccessTest, AMaskRestrictsTheInventoryAndIsSentOnceWhileUnchanged)
{
    // The EPC of tag 3 from bit 32 of the EPC bank (after the stored CRC and the PC word).
    const std::vector<uint8_t> epc = Epc(3);
    const TAG_MASK_EX mask = MaskOf(epc, 96, 32);
    ASSERT_EQ(RFID_SetTagMaskEX(m_handle, &mask), RFID_SUCCESS);
    EXPECT_EQ(PreFilters(m_handle), 1u);
    ASSERT_EQ(RFID_SetTagMaskEX(m_handle, &mask), RFID_SUCCESS);
    EXPECT_EQ(PreFilters(m_handle), 1u);

    TagListBuffer buffer;
    ASSERT_EQ(RFID_ReadTagInventory(m_handle, &buffer.list(), TRUE), RFID_SUCCESS);
    ASSERT_EQ(buffer.list().count, 4u); // one tag on four antennas
    for (uint32_t i = 0; i < buffer.list().count; ++i)
        EXPECT_EQ(IdOf(buffer.at(i)), epc);

    TAG_MASK_EX read{};
    read.header = {RFID_LEGACY_SIGNATURE, 0, sizeof(TAG_MASK_EX)};
    ASSERT_EQ(RFID_GetTagMaskEX(m_handle, &read), RFID_SUCCESS);
    EXPECT_EQ(read.bitCount, 96u);
    EXPECT_EQ(read.startPosition, 32u);
    EXPECT_EQ(std::vector<uint8_t>(read.maskBits, read.maskBits + 12), epc);
    TAG_MASK older{};
    ASSERT_EQ(RFID_GetTagMask(m_handle, &older), RFID_SUCCESS);
    EXPECT_EQ(older.bitCount, 96u);
    EXPECT_EQ(older.startPosition, 32u);
    EXPECT_EQ(std::vector<uint8_t>(older.mask, older.mask + 12), epc);

    // A changed select action sends the same mask again.
    ASSERT_EQ(SetValue(RFID_WRITECAP_G2_SELECT_ACTION, 1, 1), RFID_SUCCESS);
    ASSERT_EQ(RFID_SetTagMaskEX(m_handle, &mask), RFID_SUCCESS);
    EXPECT_EQ(PreFilters(m_handle), 2u);

    // Select record 1 goes; then all of them.
    ASSERT_EQ(SetValue(RFID_TAGCAP_G2_REMOVE_SELECT_RECORD_INDEX, 1, 1), RFID_SUCCESS);
    EXPECT_EQ(RFID_RemoveTagMaskEX(m_handle), RFID_SUCCESS);
    EXPECT_EQ(PreFilters(m_handle), 1u);
    ASSERT_EQ(SetValue(RFID_TAGCAP_G2_REMOVE_SELECT_RECORD_INDEX, 255, 1), RFID_SUCCESS);
    EXPECT_EQ(RFID_RemoveTagMaskEX(m_handle), RFID_SUCCESS);
    EXPECT_EQ(PreFilters(m_handle), 0u);
    ASSERT_EQ(RFID_ReadTagInventory(m_handle, &buffer.list(), TRUE), RFID_SUCCESS);
    EXPECT_EQ(buffer.list().count, 20u);

    // The same mask once more after the removal reaches the reader again.
    ASSERT_EQ(RFID_SetTagMaskEX(m_handle, &mask), RFID_SUCCESS);
    EXPECT_EQ(PreFilters(m_handle), 1u);
}

TEST_F(LegacyAccessTest, RefusedMasksAndRemovals)
{
    TAG_MASK_EX mask = MaskOf({0x30, 0x00}, 12, 32);
    EXPECT_EQ(RFID_SetTagMaskEX(m_handle, &mask), RFID_PARAM_ERROR);
    mask = MaskOf({0x30}, 8, 33);
    EXPECT_EQ(RFID_SetTagMaskEX(m_handle, &mask), RFID_PARAM_ERROR);
    mask = MaskOf({}, 8 * 65, 32);
    EXPECT_EQ(RFID_SetTagMaskEX(m_handle, &mask), RFID_PARAM_ERROR);
    mask = MaskOf({0x30}, 8, 32);
    mask.header.size = 100;
    EXPECT_EQ(RFID_SetTagMaskEX(m_handle, &mask), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_SetTagMaskEX(0x1234, nullptr), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_GetTagMask(0x1234, nullptr), RFID_INVALID_HANDLE);
    EXPECT_EQ(RFID_RemoveTagMaskEX(0x1234), RFID_INVALID_HANDLE);
    for (const uint32_t index : {0u, 8u}) {
        SCOPED_TRACE(index);
        ASSERT_EQ(SetValue(RFID_TAGCAP_G2_REMOVE_SELECT_RECORD_INDEX, index, 1), RFID_SUCCESS);
        EXPECT_EQ(RFID_RemoveTagMaskEX(m_handle), RFID_PARAM_ERROR);
    }
    // The older form: a mask beyond its 17 bytes reads back as zero.
    const TAG_MASK_EX wide = MaskOf(std::vector<uint8_t>(20, 0x30), 160, 32);
    ASSERT_EQ(RFID_SetTagMaskEX(m_handle, &wide), RFID_SUCCESS);
    TAG_MASK older{};
    older.bitCount = 1;
    ASSERT_EQ(RFID_GetTagMask(m_handle, &older), RFID_SUCCESS);
    EXPECT_EQ(older.bitCount, 0u);

    // A word pointer whose byte offset the write record cannot carry: nothing
    // is written (it would land at the start of the bank).
    ASSERT_EQ(SetValue(RFID_TAGCAP_G2_WORD_POINTER, 0x8000, 2), RFID_SUCCESS);
    m_emulator.ClearReceived();
    const uint8_t data[2] = {0x12, 0x34};
    EXPECT_EQ(RFID_ProgramTags(m_handle, data, sizeof data, 0, 1), RFID_G2_ACCESS_LOST);
    EXPECT_EQ(m_emulator.CountReceived(llrp::Msg::ADD_ACCESSSPEC), 0u);
}

TEST(LegacyLockMapping, MaskAndActionBitsGiveEachFieldItsPrivilege)
{
    struct Case {
        uint32_t mask;
        uint32_t action;
        std::array<LOCK_PRIVILEGE, LOCK_FIELD_COUNT> privileges;
    };
    const Case cases[] = {
        {0x030, 0x020, {0, 0, LOCK_PRIVILEGE_READ_WRITE, 0, 0}},
        {0x030, 0x030, {0, 0, LOCK_PRIVILEGE_PERMA_LOCK, 0, 0}},
        {0x030, 0x010, {0, 0, LOCK_PRIVILEGE_PERMA_UNLOCK, 0, 0}},
        {0x030, 0x000, {0, 0, LOCK_PRIVILEGE_UNLOCK, 0, 0}},
        {0x000, 0x3FF, {0, 0, 0, 0, 0}},
        {0x301, 0x203, {LOCK_PRIVILEGE_READ_WRITE, 0, 0, 0, LOCK_PRIVILEGE_PERMA_LOCK}},
        {0x0CC, 0x0C8, {0, LOCK_PRIVILEGE_PERMA_LOCK, 0, LOCK_PRIVILEGE_READ_WRITE, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        const LOCK_ACCESS_PARAMS params = LegacyLockParams(c.mask, c.action, 0x1234);
        EXPECT_EQ(params.accessPassword, 0x1234u);
        for (uint32_t field = 0; field < LOCK_FIELD_COUNT; ++field)
            EXPECT_EQ(params.privilege[field], c.privileges[field]) << field;
    }
}

TEST_F(LegacyAccessTest, WritingLockingAndKillingTheTagsInTheField)
{
    const RFID_STATS_BLOCK before = Stats();
    // Write the first word of user memory of every tag, with the attempts from the capability
    // (0 there still makes one attempt).
    ASSERT_EQ(SetValue(RFID_TAGCAP_G2_MEM_BANK, MEMORY_BANK_USER, 1), RFID_SUCCESS);
    ASSERT_EQ(SetValue(RFID_TAGCAP_G2_WORD_POINTER, 0, 2), RFID_SUCCESS);
    ASSERT_EQ(SetValue(RFID_WRITECAP_PROG_ATTEMPTS, 0, 1), RFID_SUCCESS);
    const uint8_t data[] = {0x12, 0x34};
    ASSERT_EQ(RFID_ProgramTags(m_handle, data, sizeof data, 0, 0), RFID_SUCCESS);
    for (std::size_t tag = 0; tag < 5; ++tag)
        m_emulator.Tags().Access(
            tag, [&](sim::Gen2Tag &t) { EXPECT_EQ(t.Bank(sim::MemoryBank::User)[0], 0x1234); });
    EXPECT_EQ(RFID_ProgramTags(m_handle, nullptr, 2, 0, 0), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_ProgramTags(m_handle, data, 0, 0, 0), RFID_PARAM_ERROR);

    // Permalocked user memory refuses the write.
    m_emulator.Tags().ForEach(
        [](sim::Gen2Tag &t) { t.ForceLock(sim::LockField::User, sim::LockState::Permalocked); });
    EXPECT_EQ(RFID_ProgramTags(m_handle, data, sizeof data, 0, 2), RFID_G2_ACCESS_LOST);

    // The EPC bank locked against writing without the access password.
    ASSERT_EQ(SetValue(RFID_WRITECAP_G2_LOCK_MASK, 0x30, 2), RFID_SUCCESS);
    ASSERT_EQ(SetValue(RFID_WRITECAP_G2_LOCK_ACTION, 0x20, 2), RFID_SUCCESS);
    ASSERT_EQ(RFID_LockTag(m_handle, 0, 0, 1, FALSE), RFID_SUCCESS);
    for (std::size_t tag = 0; tag < 5; ++tag)
        m_emulator.Tags().Access(
            tag, [&](sim::Gen2Tag &t) { EXPECT_EQ(t.Lock(sim::LockField::Epc), sim::LockState::Locked); });

    // No tag dies with a zero kill password.
    const uint32_t marker = 0;
    const std::size_t accessesBefore = m_emulator.CountReceived(llrp::Msg::ADD_ACCESSSPEC);
    EXPECT_EQ(RFID_KillTag(m_handle, nullptr, 0, 0, 1, FALSE), RFID_PARAM_ERROR);
    EXPECT_EQ(m_emulator.CountReceived(llrp::Msg::ADD_ACCESSSPEC), accessesBefore); // no access made
    EXPECT_EQ(RFID_KillTag(m_handle, &marker, 0, 0, 1, FALSE), RFID_G2_ACCESS_LOST);
    // With their kill password they do.
    const uint32_t killPassword = 0x11223344;
    m_emulator.Tags().ForEach([&](sim::Gen2Tag &t) {
        const uint16_t words[] = {0x1122, 0x3344};
        EXPECT_EQ(t.Write(sim::MemoryBank::Reserved, 0, words, 0).result, sim::Gen2Result::Success);
    });
    ASSERT_EQ(SetValue(RFID_TAGCAP_G2_KILL_PASSWORD, killPassword), RFID_SUCCESS);
    ASSERT_EQ(RFID_KillTag(m_handle, &marker, 0, 0, 1, FALSE), RFID_SUCCESS);
    for (std::size_t tag = 0; tag < 5; ++tag)
        m_emulator.Tags().Access(tag, [&](sim::Gen2Tag &t) { EXPECT_TRUE(t.Killed()); });

    const RFID_STATS_BLOCK after = Stats();
    EXPECT_EQ(after.programAttempts - before.programAttempts, 2u);
    EXPECT_EQ(after.programSuccess - before.programSuccess, 1u);
    EXPECT_EQ(after.lockAttempts - before.lockAttempts, 1u);
    EXPECT_EQ(after.lockSuccess - before.lockSuccess, 1u);
    EXPECT_EQ(after.killAttempts - before.killAttempts, 2u);
    EXPECT_EQ(after.killSuccess - before.killSuccess, 1u);
}

TEST_F(LegacyAccessTest, AnAccessPausesContinuousReadingAndResumesIt)
{
    const std::wstring name = L"legacy-access-" + std::to_wstring(::getpid());
    std::vector<uint16_t> units(name.begin(), name.end());
    ASSERT_EQ(RFID_SetCapCurrValue(m_handle, RFID_READCAP_EVENTNAME, static_cast<uint32_t>(units.size()),
                                   static_cast<uint32_t>(units.size() * 2), units.data()),
              RFID_SUCCESS);
    RFID_NAMED_EVENT event = RFID_OpenNamedEvent(name.c_str());
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(SetValue(RFID_READCAP_READMODE, 1), RFID_SUCCESS);
    ASSERT_EQ(RFID_WaitForNamedEvent(event, 20000), RFID_WAIT_OBJECT_0);

    ASSERT_EQ(SetValue(RFID_TAGCAP_G2_MEM_BANK, MEMORY_BANK_USER, 1), RFID_SUCCESS);
    ASSERT_EQ(SetValue(RFID_TAGCAP_G2_WORD_POINTER, 2, 2), RFID_SUCCESS);
    const uint8_t data[] = {0xAB, 0xCD};
    ASSERT_EQ(RFID_ProgramTags(m_handle, data, sizeof data, 0, 1), RFID_SUCCESS);
    for (std::size_t tag = 0; tag < 5; ++tag)
        m_emulator.Tags().Access(
            tag, [&](sim::Gen2Tag &t) { EXPECT_EQ(t.Bank(sim::MemoryBank::User)[2], 0xABCD); });

    // Reading goes on after the access: new tags set the event again.
    TagListBuffer buffer;
    ASSERT_EQ(RFID_ReadTagInventory(m_handle, &buffer.list(), TRUE), RFID_SUCCESS);
    ASSERT_TRUE(RFID_ResetNamedEvent(event));
    EXPECT_EQ(RFID_WaitForNamedEvent(event, 20000), RFID_WAIT_OBJECT_0);
    ASSERT_EQ(SetValue(RFID_READCAP_READMODE, 0), RFID_SUCCESS);
    RFID_CloseNamedEvent(event);
}

} // namespace
} // namespace rfidlink::legacy::testing
