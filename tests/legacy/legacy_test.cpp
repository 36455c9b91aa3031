// The older function set: handles, opening the emulated reader, the
// capability table, and the shared capability block across processes. Each
// test names its shared-memory objects with a prefix of its own
// (RFIDLINK_SHM_PREFIX) and removes them afterwards, so parallel runs never meet.
#include "api/api_fixture.h"
#include "legacy/shared_state.h"

#include <rfidlink/legacy.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using rfidlink::legacy::SharedState;

// Gives each test its own shared-memory prefix and home folder, then closes what the test left
// open. Open hands out references into m_handles, so a close through such a reference zeroes the
// entry and TearDown skips it; a copy of the value, by contrast, stays as it was and serves as a
// stale handle.
class LegacyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart and the counter keeps tests within one process
        // apart: process 4711 gets "rfidlink-test-4711-0." and then "rfidlink-test-4711-1.".
        static std::atomic<int> counter{0};
        const std::string prefix =
            "rfidlink-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".";
        ::setenv("RFIDLINK_SHM_PREFIX", prefix.c_str(), 1);
        // Closing a handle saves the bookkeeping: into the test's own folder.
        ::setenv("RFIDLINK_HOME", m_home.path().c_str(), 1);
    }
    void TearDown() override
    {
        for (RFID_HANDLE32 &handle : m_handles) {
            if (handle != 0)
                RFID_Close(&handle);
        }
        // Runs after the handles are closed and while the prefix variable is still set, since the
        // call takes no name and the objects belong to that prefix.
        SharedState::UnlinkAll();
        ::unsetenv("RFIDLINK_SHM_PREFIX");
        ::unsetenv("RFIDLINK_HOME");
    }

    TempFolder m_home;

    RFID_HANDLE32 &Open()
    {
        // The slot is added as 0 and filled in place, so a failed open leaves nothing for TearDown
        // to close. The checks are EXPECT because gtest's fatal ASSERT macros can't be used in a
        // function that returns a value.
        m_handles.push_back(0);
        EXPECT_EQ(RFID_Open(&m_handles.back()), RFID_SUCCESS);
        EXPECT_NE(m_handles.back(), 0u);
        return m_handles.back();
    }

    // Reserved so that the references Open hands out stay valid.
    std::vector<RFID_HANDLE32> m_handles = [] {
        // The largest test adds 26 entries, 25 and one more after a close, so push_back stays
        // within the 32 and never moves the vector. A test that opens more than 32 handles needs a
        // larger figure.
        std::vector<RFID_HANDLE32> handles;
        handles.reserve(32);
        return handles;
    }();
};

uint32_t GetU32(RFID_HANDLE32 handle, uint32_t id, RFID_STATUS *status = nullptr)
{
    uint32_t value = 0;
    uint32_t count = 1;
    const RFID_STATUS result = RFID_GetCapCurrValue(handle, id, &count, sizeof value, &value);
    if (status != nullptr)
        *status = result;
    return value;
}

RFID_STATUS SetU8(RFID_HANDLE32 handle, uint32_t id, uint8_t value)
{
    return RFID_SetCapCurrValue(handle, id, 1, 1, &value);
}

TEST_F(LegacyTest, HandlesAreCountedCheckedAndNeverReused)
{
    std::vector<RFID_HANDLE32> seen;
    seen.reserve(25);
    for (int i = 0; i < 25; ++i)
        seen.push_back(Open());
    // Starts at 7 so that the 0 expected below shows that a failed open clears the caller's
    // variable.
    RFID_HANDLE32 extra = 7;
    EXPECT_EQ(RFID_Open(&extra), RFID_NOMEM_ERROR);
    EXPECT_EQ(extra, 0u);
    EXPECT_EQ(RFID_Open(nullptr), RFID_INVALID_HANDLE);

    // Copied before the close clears the entry; the old value must then be refused by the second
    // close below.
    RFID_HANDLE32 first = m_handles[0];
    EXPECT_EQ(RFID_Close(&m_handles[0]), RFID_SUCCESS);
    EXPECT_EQ(m_handles[0], 0u);
    EXPECT_EQ(RFID_Close(&first), RFID_INVALID_HANDLE);
    EXPECT_EQ(RFID_Close(nullptr), RFID_INVALID_HANDLE);
    EXPECT_EQ(GetU32(first, RFID_DEVCAP_IP_PORT), 0u);
    // Fills the place just freed. The new value must differ from all 25 earlier ones, the closed
    // one included, so a stale handle can't reach a new owner.
    RFID_HANDLE32 again = Open();
    for (RFID_HANDLE32 old : seen)
        EXPECT_NE(again, old);

    // A search takes a place in the same table of 25. The null record is refused first, even with
    // the table full; with a real record the call fails for space until closing m_handles[1]
    // brings the count from 25 to 24.
    RFID_FIND_RECORD record{};
    RFID_HANDLE32 find = 0;
    EXPECT_EQ(RFID_FindFirst(again, nullptr, &find), RFID_INVALID_HANDLE);
    EXPECT_EQ(RFID_FindFirst(again, &record, &find), RFID_NOMEM_ERROR); // the table is full again
    EXPECT_EQ(RFID_Close(&m_handles[1]), RFID_SUCCESS);
    ASSERT_EQ(RFID_FindFirst(again, &record, &find), RFID_SUCCESS);
    EXPECT_EQ(record.port, 5084u);
    EXPECT_STREQ(record.hostName, L"localhost");
    // The owning handle comes first and the search handle second. The swapped call is refused and
    // leaves the search open, as the next close still succeeds.
    EXPECT_EQ(RFID_FindClose(find, again), RFID_INVALID_HANDLE);
    EXPECT_EQ(RFID_FindClose(again, find), RFID_SUCCESS);
    EXPECT_EQ(RFID_FindClose(again, find), RFID_INVALID_HANDLE);
    EXPECT_EQ(RFID_FindNext(), RFID_UNKNOWN_CMD_LENGTH);

    // The C++ form closes its handle with the object.
    RFID_HANDLE32 objectHandle = 0;
    {
        EXPECT_EQ(RFID_Close(&m_handles[2]), RFID_SUCCESS);
        CRFIDReader reader;
        objectHandle = reader.m_handle;
        EXPECT_NE(objectHandle, 0u);
    }
    EXPECT_EQ(RFID_Close(&objectHandle), RFID_INVALID_HANDLE);

    EXPECT_STREQ(RFID_GetCommandStatusText(0, 7), L"Unknown error");
    EXPECT_STREQ(RFID_GetCommandStatusText(0, 200), L"Unknown error");
    EXPECT_STREQ(RFID_GetCommandStatusText(0, RFID_ENGINE_BUSY), L"RFID Engine Busy");
    EXPECT_STREQ(RFID_GetCommandStatusText(0, 164), L"Duty Cycle limit reached");
}

struct CapCase {
    const char *what;
    uint32_t id;
    std::vector<uint8_t> value; // written with one byte per element; empty: only reset
    RFID_STATUS set;
    RFID_STATUS resetDefault;
};

TEST_F(LegacyTest, CapabilityWritesAndResetsFollowTheirRules)
{
    const RFID_HANDLE32 handle = Open();
    // The rows run in order on one handle and build on each other. Supported types is written with
    // only element 4 set, so enabling element 0 goes beyond it and is refused, while enabling
    // element 4 fits. Its single reset is refused as read-only although the write succeeds, so the
    // written value stays for the rows after it.
    const std::vector<CapCase> cases = {
        {"start Q in range", RFID_READCAP_G2_START_Q, {15}, RFID_SUCCESS, RFID_CAP_NOT_SUPPORTED},
        {"start Q out of range", RFID_READCAP_G2_START_Q, {16}, RFID_PARAM_ERROR, RFID_CAP_NOT_SUPPORTED},
        {"RF on time fixed", RFID_TAGCAP_G2_RF_ON_TIME, {81}, RFID_PARAM_ERROR, RFID_CAP_NOT_SUPPORTED},
        {"RF on time 80", RFID_TAGCAP_G2_RF_ON_TIME, {80}, RFID_SUCCESS, RFID_CAP_NOT_SUPPORTED},
        {"select 1 refused", RFID_READCAP_G2_SEL, {1}, RFID_PARAM_ERROR, RFID_CAP_NOT_SUPPORTED},
        {"target 2 refused", RFID_READCAP_G2_TARGET, {2}, RFID_PARAM_ERROR, RFID_CAP_NOT_SUPPORTED},
        {"select action 8", RFID_WRITECAP_G2_SELECT_ACTION, {8}, RFID_PARAM_ERROR, RFID_SUCCESS},
        {"supported types read-only",
         RFID_TAGCAP_SUPPORTED_TYPES,
         {0, 0, 0, 0, 1},
         RFID_SUCCESS,
         RFID_CAP_READ_ONLY},
        {"enabled beyond supported", RFID_TAGCAP_ENABLED_TYPES, {1}, RFID_PARAM_ERROR, RFID_SUCCESS},
        {"enabled Gen2", RFID_TAGCAP_ENABLED_TYPES, {0, 0, 0, 0, 1}, RFID_SUCCESS, RFID_SUCCESS},
        {"enabled too long",
         RFID_TAGCAP_ENABLED_TYPES,
         {0, 0, 0, 0, 1, 0, 0},
         RFID_PARAM_ERROR,
         RFID_SUCCESS},
        {"method kept from resets", 13, {1}, RFID_SUCCESS, RFID_CAP_NOT_SUPPORTED},
        {"write options refused",
         RFID_WRITECAP_G2_WRITE_OPTIONS,
         {0},
         RFID_PARAM_ERROR,
         RFID_CAP_NOT_SUPPORTED},
        {"lock code too long", RFID_TAGCAP_LOCKCODE, std::vector<uint8_t>(9, 1), RFID_BUFFER_TOO_SMALL,
         RFID_SUCCESS},
        {"unknown identifier", 0x800023, {0}, RFID_CAP_NOT_SUPPORTED, RFID_CAP_NOT_SUPPORTED},
        {"extended row by plain id", 44, {0}, RFID_PARAM_ERROR, RFID_SUCCESS},
        {"read-only extended", RFID_DEVCAP_BAUDRATE, {}, RFID_SUCCESS, RFID_CAP_READ_ONLY},
        {"extended-only row plain", 61, {}, RFID_SUCCESS, RFID_CAP_NOT_SUPPORTED},
        {"identifier with other bits", 0x810001, {0}, RFID_CAP_NOT_SUPPORTED, RFID_CAP_NOT_SUPPORTED},
    };
    for (const CapCase &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.value.empty()) {
            EXPECT_EQ(RFID_SetCapCurrValue(handle, c.id, static_cast<uint32_t>(c.value.size()),
                                           static_cast<uint32_t>(c.value.size()), c.value.data()),
                      c.set);
        }
        EXPECT_EQ(RFID_SetCapDfltValue(handle, c.id), c.resetDefault);
    }
    // A refused write leaves the row as it was; a reset brings back the default.
    EXPECT_EQ(GetU32(handle, RFID_READCAP_G2_START_Q), 15u);
    EXPECT_EQ(SetU8(handle, RFID_WRITECAP_G2_SELECT_TARGET, 2), RFID_SUCCESS);
    EXPECT_EQ(RFID_SetCapDfltValue(handle, RFID_WRITECAP_G2_SELECT_TARGET), RFID_SUCCESS);
    EXPECT_EQ(GetU32(handle, RFID_WRITECAP_G2_SELECT_TARGET), 4u);

    // Buffers: width below the element size, NULLs and zero counts.
    uint8_t narrow = 0;
    uint32_t count = 1;
    EXPECT_EQ(RFID_GetCapCurrValue(handle, RFID_DEVCAP_IP_PORT, &count, 1, &narrow), RFID_PARAM_ERROR);
    // Several of these calls state 4 bytes but pass the one-byte narrow, so they rely on the
    // refusal coming before any copy.
    EXPECT_EQ(RFID_GetCapCurrValue(handle, RFID_DEVCAP_IP_PORT, nullptr, 4, &narrow), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_GetCapCurrValue(handle, RFID_DEVCAP_IP_PORT, &count, 4, nullptr), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_GetCapCurrValue(handle, 31, &count, 4, &narrow), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_SetCapCurrValue(handle, RFID_DEVCAP_IP_PORT, 0, 4, &count), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_GetCapInfo(handle, RFID_DEVCAP_IP_PORT, nullptr), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_GetCapCurrValue(0x1234, RFID_DEVCAP_IP_PORT, &count, 4, &narrow), RFID_INVALID_HANDLE);
    EXPECT_EQ(GetU32(handle, RFID_DEVCAP_IP_PORT), 3000u);
    uint32_t dflt = 0;
    count = 1;
    EXPECT_EQ(RFID_GetCapDfltValue(handle, RFID_READCAP_OUTLOOP_P, &count, 4, &dflt), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_GetCapDfltValue(handle, RFID_DEVCAP_IP_PORT, &count, 4, &dflt), RFID_SUCCESS);
    EXPECT_EQ(dflt, 3000u);

    // The first three extended identifiers reach METHOD, OUTLOOP and INLOOP.
    const uint32_t aliases[][2] = {
        {RFID_READCAP_METHOD_P, 13}, {RFID_READCAP_OUTLOOP_P, 14}, {RFID_READCAP_INLOOP_P, 15}};
    const wchar_t *names[] = {L"RFID_READCAP_METHOD", L"RFID_READCAP_OUTLOOP", L"RFID_READCAP_INLOOP"};
    // Writes through the extended identifier and reads through the plain one. The values 40, 41
    // and 42 differ per row, so an alias that led to the wrong row would show.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(SetU8(handle, aliases[i][0], static_cast<uint8_t>(40 + i)), RFID_SUCCESS);
        EXPECT_EQ(GetU32(handle, aliases[i][1]), 40 + i);
        CAP_INFO info{};
        ASSERT_EQ(RFID_GetCapInfo(handle, aliases[i][0], &info), RFID_SUCCESS);
        EXPECT_EQ(info.row, aliases[i][1]);
        EXPECT_STREQ(info.name, names[i]);
        EXPECT_EQ(info.size, sizeof(CAP_INFO));
    }

    CAP_INFO info{};
    ASSERT_EQ(RFID_GetCapInfo(handle, RFID_DEVCAP_RF_CHANNEL, &info), RFID_SUCCESS);
    EXPECT_STREQ(info.name, L"RFID_DEVCAP_RF_CHANNE(TCHAR *)L");
    ASSERT_EQ(RFID_GetCapInfo(handle, RFID_DEVCAP_ANTENNA_SEQUENCE, &info), RFID_SUCCESS);
    EXPECT_EQ(info.kind, RFID_CAPKIND_ARRAY);
    EXPECT_EQ(info.currentLength, 64u);

    uint32_t ids[44] = {};
    count = 10;
    EXPECT_EQ(RFID_GetCapList(handle, ids, &count), RFID_BUFFER_TOO_SMALL);
    // A zero count asks for the number of rows; it comes back in count as 44, which is then the
    // right size for the third call that fills ids.
    count = 0;
    EXPECT_EQ(RFID_GetCapList(handle, ids, &count), RFID_SUCCESS);
    EXPECT_EQ(count, 44u);
    EXPECT_EQ(RFID_GetCapList(handle, ids, &count), RFID_SUCCESS);
    EXPECT_EQ(ids[43], 43u);

    // Everything back, read-only rows included.
    EXPECT_EQ(RFID_SetCapDflts(handle), RFID_SUCCESS);
    // OUTLOOP held 41 from the loop above, so 5 shows that the general reset reached it.
    EXPECT_EQ(GetU32(handle, RFID_READCAP_OUTLOOP), 5u);
    EXPECT_EQ(GetU32(handle, RFID_DEVCAP_BAUDRATE), 115200u);
}

TEST_F(LegacyTest, OpensTheEmulatedReaderOnceInTheSystem)
{
    TempFolder traces;
    rfidlink::api::testing::ReaderEnvironmentScope environment(traces.path());
    rfidlink::sim::ReaderEmulator emulator;
    std::string error;
    ASSERT_TRUE(emulator.Start(&error)) << error;

    const RFID_HANDLE32 first = Open();
    const RFID_HANDLE32 second = Open();
    const std::wstring host = L"127.0.0.1";
    // wchar_t is wider than 16 bits on Linux, so the name is copied into 16-bit units: 9 of them,
    // 18 bytes.
    std::vector<uint16_t> units(host.begin(), host.end());
    ASSERT_EQ(RFID_SetCapCurrValue(first, RFID_DEVCAP_IP_NAME, static_cast<uint32_t>(units.size()),
                                   static_cast<uint32_t>(units.size() * 2), units.data()),
              RFID_SUCCESS);
    const uint32_t port = emulator.Port();
    ASSERT_EQ(RFID_SetCapCurrValue(first, RFID_DEVCAP_IP_PORT, 1, 4, &port), RFID_SUCCESS);

    EXPECT_EQ(RFID_CloseReader(first), RFID_PORT_OPEN_ERROR);
    ASSERT_EQ(RFID_OpenReader(first, 3), RFID_SUCCESS);
    // One open reader blocks both the other handle and a second open by its own handle.
    EXPECT_EQ(RFID_OpenReader(second, 3), RFID_ENGINE_BUSY);
    EXPECT_EQ(RFID_OpenReader(first, 3), RFID_ENGINE_BUSY);

    RFID_CAPS_BLOCK caps{};
    ASSERT_EQ(RFID_GetCaps(second, &caps), RFID_SUCCESS);
    EXPECT_EQ(caps.openFlag, 1u);
    EXPECT_EQ(caps.readerNumber, 1u);
    EXPECT_EQ(caps.antennaSequence[0], 0u);
    EXPECT_EQ(caps.enabledTypes[4], 1u);
    EXPECT_EQ(caps.deviceCount, 1u);
    EXPECT_EQ(caps.deviceTable[0] & 0xFFFFu, 3u);
    EXPECT_NE(caps.firmware[0], L'\0');
    EXPECT_NE(caps.version[0], L'\0');

    // The transmit attenuation goes to the reader at once: 255 is the first power index, 0 the last.
    // The legacy handle reaches its reader through the current API too.
    READER_CAPS readerCaps{};
    ASSERT_EQ(RFID_GetReaderCapsW(first, &readerCaps), RFID_API_SUCCESS);
    // With a single entry the first and last index would both be 0 and the loop below could not
    // tell them apart.
    ASSERT_GT(readerCaps.transmitPowerLevelTable.numValues, 1u);
    for (const uint8_t attenuation : {uint8_t{255}, uint8_t{0}}) {
        EXPECT_EQ(RFID_SetCapCurrValue(first, RFID_WRITECAP_RF_ATTENUATION, 1, 1, &attenuation),
                  RFID_SUCCESS);
        uint16_t receive = 0;
        uint16_t transmit = 0;
        uint16_t frequency = 0;
        ASSERT_EQ(RFID_GetAntennaConfig(first, 1, &receive, &transmit, &frequency), RFID_API_SUCCESS);
        EXPECT_EQ(transmit, attenuation == 255 ? 0 : readerCaps.transmitPowerLevelTable.numValues - 1);
    }
    // The receive attenuation sets the receive sensitivity of every antenna (element 0 is antenna 0: all).
    ASSERT_GT(readerCaps.receiveSensitivityTable.numValues, 1u);
    const uint8_t receiveAttenuation = 0;
    EXPECT_EQ(RFID_SetCapCurrValue(first, RFID_READCAP_RF_ATTENUATION, 1, 1, &receiveAttenuation),
              RFID_SUCCESS);
    uint16_t receive = 0;
    uint16_t transmit = 0;
    uint16_t frequency = 0;
    ASSERT_EQ(RFID_GetAntennaConfig(first, 1, &receive, &transmit, &frequency), RFID_API_SUCCESS);
    EXPECT_EQ(receive, readerCaps.receiveSensitivityTable.numValues - 1);
    ASSERT_EQ(RFID_GetCaps(second, &caps), RFID_SUCCESS);
    EXPECT_EQ(caps.attenuation, 0u);

    EXPECT_EQ(RFID_CloseReader(second), RFID_PORT_OPEN_ERROR);
    EXPECT_EQ(RFID_CloseReader(first), RFID_SUCCESS);
    EXPECT_EQ(RFID_CloseReader(first), RFID_PORT_OPEN_ERROR);
    ASSERT_EQ(RFID_GetCaps(second, &caps), RFID_SUCCESS);
    EXPECT_EQ(caps.openFlag, 0u);
    // Only first was given the emulator's address, so second still tries its defaults. A
    // connection error rather than RFID_ENGINE_BUSY shows that the closed reader no longer blocks
    // others.
    EXPECT_EQ(RFID_OpenReader(second, 0xFFFF),
              RFID_COMM_OPEN_ERROR); // nothing listens on port 3000 of localhost
}

TEST_F(LegacyTest, CallsRacingTheCloseOfTheirHandleAreRefusedCleanly)
{
    RFID_HANDLE32 &handle = Open();
    // The threads use a copy because the close writes 0 into handle, which would otherwise be a
    // data race.
    const RFID_HANDLE32 value = handle;
    std::atomic<int> started{0};
    auto hammer = [&] {
        bool announced = false;
        for (;;) {
            const uint8_t q = 7;
            const RFID_STATUS status = RFID_SetCapCurrValue(value, RFID_READCAP_G2_START_Q, 1, 1, &q);
            RFID_STATUS readStatus = RFID_SUCCESS;
            (void)GetU32(value, RFID_READCAP_G2_START_Q, &readStatus);
            EXPECT_TRUE(status == RFID_SUCCESS || status == RFID_ENGINE_BUSY ||
                        status == RFID_INVALID_HANDLE);
            // Each thread reports once, after a full round of calls, so the close below meets
            // loops already at work.
            if (!announced) {
                started.fetch_add(1);
                announced = true;
            }
            // Both calls must be refused in the same round. If the close falls between them, the
            // write may have succeeded while the read is refused, so one more round ends the loop.
            if (status == RFID_INVALID_HANDLE && readStatus == RFID_INVALID_HANDLE)
                return;
        }
    };
    std::thread one(hammer);
    std::thread two(hammer);
    // Without this wait the close could win before either thread had used the open handle, and
    // nothing would race.
    while (started.load() < 2)
        std::this_thread::yield();
    EXPECT_EQ(RFID_Close(&handle), RFID_SUCCESS);
    one.join();
    two.join();
}

TEST_F(LegacyTest, MissingRecordsAreRefusedBeforeAnythingElse)
{
    const RFID_HANDLE32 handle = Open();
    RFID_HANDLE32 trigger = 0;
    // All the calls are made while this list is built; the loop after it only compares. No reader
    // is open on the handle, so RFID_PARAM_ERROR shows that the missing record is noticed before
    // the missing reader.
    const std::vector<std::pair<const char *, RFID_STATUS>> answers = {
        {"ReadTagInventory", RFID_ReadTagInventory(handle, nullptr, TRUE)},
        {"ReadTagInventoryEX", RFID_ReadTagInventoryEX(handle, nullptr, FALSE)},
        {"GetTagIDEX", RFID_GetTagIDEX(handle, nullptr)},
        {"GetTagID", RFID_GetTagID(handle, nullptr)},
        {"GetTagList", RFID_GetTagList(handle, nullptr)},
        {"TagFilterAdd", RFID_TagFilterAdd(handle, nullptr, 8, 0, nullptr, RFID_FILTER_MATCH_DROP, nullptr)},
        {"GetStats", RFID_GetStats(handle, nullptr)},
        {"RegisterMonitorEvent", RFID_RegisterMonitorEvent(handle, nullptr)},
        {"SetTagMaskEX", RFID_SetTagMaskEX(handle, nullptr)},
        {"GetTagMaskEX", RFID_GetTagMaskEX(handle, nullptr)},
        {"KillTag", RFID_KillTag(handle, nullptr, 0, 0, 0, FALSE)},
        {"ProgramTags", RFID_ProgramTags(handle, nullptr, 0, 0, 0)},
        {"EnableTriggerCallback", RFID_EnableTriggerCallback(&trigger, handle, TRUE, nullptr, 0)},
        {"FlashFirmware", RFID_FlashFirmware(handle, nullptr)},
    };
    for (const auto &[name, status] : answers)
        EXPECT_EQ(status, RFID_PARAM_ERROR) << name;
    EXPECT_EQ(RFID_EraseTag(), RFID_UNKNOWN_CMD_CODE);
}

// Waits for a forked child and tells whether it exited with 0.
bool ChildSucceeded(pid_t child)
{
    int status = 0;
    // The status is meaningful only once waitpid has returned this child; a child ended by a
    // signal fails WIFEXITED and counts as a failure.
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(LegacyTest, TwoProcessesSeeOneCapabilityBlock)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Forked before this test opens a handle, so the child attaches by itself through the
    // inherited prefix instead of inheriting an open handle.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char byte = 0;
        // Blocks until the parent has stored its sequence, so the child can't read the block too
        // early.
        bool ok = ::read(ready[0], &byte, 1) == 1;
        RFID_HANDLE32 handle = 0;
        RFID_CAPS_BLOCK caps{};
        ok = ok && RFID_Open(&handle) == RFID_SUCCESS && RFID_GetCaps(handle, &caps) == RFID_SUCCESS;
        // The written {2, 1} must show as 2, 1 and then 255 after the last entry, with the first
        // element, 2, as firstAntenna.
        ok = ok && caps.firstAntenna == 2 && caps.antennaSequence[0] == 2 && caps.antennaSequence[1] == 1 &&
             caps.antennaSequence[2] == 255;
        // The child leaves through _exit below, so it runs neither TearDown, which would unlink
        // the objects the parent is using, nor gtest's own reporting.
        ok = ok && RFID_Close(&handle) == RFID_SUCCESS;
        ::_exit(ok ? 0 : 1);
    }
    const RFID_HANDLE32 handle = Open();
    const uint8_t sequence[] = {2, 1};
    EXPECT_EQ(RFID_SetCapCurrValue(handle, RFID_DEVCAP_ANTENNA_SEQUENCE, 2, 2, sequence), RFID_SUCCESS);
    ASSERT_EQ(::write(ready[1], "x", 1), 1);
    EXPECT_TRUE(ChildSucceeded(child));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(LegacyTest, AProcessKilledHoldingTheSharedLockLeavesTheNextOpenWorking)
{
    int locked[2];
    ASSERT_EQ(::pipe(locked), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::unique_ptr<SharedState> state = SharedState::Attach();
        // The byte is sent only after the lock is held, so the parent's kill can't come too early.
        if (!state || !state->LockMonitor(500))
            ::_exit(1);
        (void)::write(locked[1], "x", 1);
        for (;;)
            ::pause();
    }
    char byte = 0;
    ASSERT_EQ(::read(locked[0], &byte, 1), 1);
    // SIGKILL can't be caught, so no destructor or unlock runs and the lock is left with a dead
    // owner.
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    const RFID_HANDLE32 handle = Open();
    RFID_CAPS_BLOCK caps{};
    EXPECT_EQ(RFID_GetCaps(handle, &caps), RFID_SUCCESS);
    EXPECT_EQ(RFID_GetCaps(handle, &caps), RFID_SUCCESS);
    ::close(locked[0]);
    ::close(locked[1]);
}

} // namespace
