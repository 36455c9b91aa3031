// The legacy bookkeeping: statistics and the capability summary kept in the
// registry store and the backup file across restarts (forked children), the
// one monitor of the system and its events in another process, and the small
// reader calls against the emulated reader. Each test has shared-memory
// objects and a home folder of its own.
#include "api/api_fixture.h"
#include "api/internal_entry_points.h"
#include "legacy/backup_file.h"
#include "legacy/shared_state.h"
#include "legacy/statistics.h"
#include "platform/registry_store.h"

#include <rfidlink/legacy.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rfidlink::legacy::CountStat;
using rfidlink::legacy::SharedState;
using rfidlink::platform::RegistryRoot;
using rfidlink::platform::RegistryStore;
using rfidlink::platform::RegistryType;
using rfidlink::platform::RegistryValue;

// Generous: it only matters when something is broken.
constexpr uint32_t kEventWaitMs = 10000;

// SetUp puts the prefix and the home folder into the environment before a test makes its first
// library call, so forked children inherit both and meet the same shared objects and files as
// their parent. Handles taken through Open are closed in TearDown if the test has not done so.
class LegacyBookkeepingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id alone would repeat for tests run in one process, so the counter tells
        // them apart: the first two in process 4321 get "rfidlink-bk-4321-0." and
        // "rfidlink-bk-4321-1.".
        static std::atomic<int> counter{0};
        const std::string prefix =
            "rfidlink-bk-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".";
        ::setenv("RFIDLINK_SHM_PREFIX", prefix.c_str(), 1);
        UseHome(m_home.path());
    }
    void TearDown() override
    {
        // The order matters: handles are closed while the shared objects still exist, and the
        // objects are unlinked while the prefix of this test is still set. An entry of 0 holds no
        // open handle and is skipped.
        for (RFID_HANDLE32 &handle : m_handles) {
            if (handle != 0)
                RFID_Close(&handle);
        }
        SharedState::UnlinkAll();
        ::unsetenv("RFIDLINK_SHM_PREFIX");
        ::unsetenv("RFIDLINK_HOME");
    }

    // Sets the variable for the library and m_current for the helpers together; changing one alone
    // would make the test look for files in another folder than the one in use. The folder itself
    // is not created here.
    void UseHome(const std::filesystem::path &home)
    {
        m_current = home;
        ::setenv("RFIDLINK_HOME", home.c_str(), 1);
    }
    std::filesystem::path BackupFile() const { return m_current / "Application" / "RFIDInfo.reg"; }
    // Each call makes a new store object for the current home, so a test that switches homes must
    // call this again rather than keep the earlier object.
    RegistryStore Store() const { return RegistryStore(m_current / "registry.db"); }

    // The returned reference points into m_handles. A test that closes through it changes the
    // entry TearDown looks at, whereas a test that copies the handle leaves the closing to
    // TearDown.
    RFID_HANDLE32 &Open()
    {
        m_handles.push_back(0);
        EXPECT_EQ(RFID_Open(&m_handles.back()), RFID_SUCCESS);
        return m_handles.back();
    }

    TempFolder m_home;
    std::filesystem::path m_current;
    // Room for 8 handles is reserved so that push_back does not move the entries while a test
    // holds a reference from Open. The largest user opens 7 in one test; a test that needs more
    // than 8 must raise the number.
    std::vector<RFID_HANDLE32> m_handles = [] {
        std::vector<RFID_HANDLE32> handles;
        handles.reserve(8);
        return handles;
    }();
};

// Waits for a forked child and tells whether it exited with 0.
bool ChildSucceeded(pid_t child)
{
    int status = 0;
    // The exit code means something only after WIFEXITED, so a child killed by a signal counts as
    // failed, as does a waitpid that returns an error. The wait itself has no time limit.
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file that is missing or cannot be opened gives an empty list rather than an error, so callers
// check the size before they index into it.
std::vector<std::string> Lines(const std::filesystem::path &file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Looks below the local-machine root. A key or value that cannot be read becomes nullopt, which
// compares unequal to every number, so an EXPECT_EQ against a value also fails when the entry is
// absent.
std::optional<uint32_t> StoredDword(RegistryStore &store, std::wstring_view path, std::wstring_view name)
{
    const auto key = store.OpenKey(RegistryRoot::LocalMachine, path);
    if (!key.ok())
        return std::nullopt;
    const auto value = store.GetDword(key.value, name);
    return value.ok() ? std::optional<uint32_t>(value.value) : std::nullopt;
}

TEST_F(LegacyBookkeepingTest, StatisticsSurviveARestartInTheStoreAndTheBackupFile)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Test assertions in the child would not reach the parent's results, so the child gathers its
    // outcome in a bool and reports it as its exit code. It leaves with _exit, which skips the
    // exit handlers and static destructors copied from the parent.
    if (child == 0) {
        RFID_HANDLE32 handle = 0;
        bool ok = RFID_Open(&handle) == RFID_SUCCESS;
        {
            // The inner block releases this attachment before RFID_Close, so the counters are
            // changed while the handle is open and the close then saves them.
            std::unique_ptr<SharedState> shared = SharedState::Attach();
            ok = ok && shared != nullptr;
            if (ok) {
                CountStat(*shared, &RFID_STATS_BLOCK::readAttempts, 5);
                CountStat(*shared, &RFID_STATS_BLOCK::killFailErr, 3);
                // One read of type 4, which must come back as tagTypeReadTotal[4] and as the
                // stored value TagType4ReadTotal.
                rfidlink::legacy::CountTagTypeRead(*shared, 4);
                shared->Caps().commandSequence = 0x1234;
                shared->Caps().deviceCount = 1;
                // The low 16 bits hold the device number and the high 16 bits its type: number 3
                // with type 7 is 0x00070003.
                shared->Caps().deviceTable[0] = 3u | (7u << 16);
                // The quotes are there to exercise the escaping in the backup file. The text has 6
                // characters; wcsncpy fills the rest of the 19 with nulls.
                std::wcsncpy(shared->Caps().firmware, L"fw \"9\"", 19);
            }
        }
        ok = ok && RFID_Close(&handle) == RFID_SUCCESS;
        ::_exit(ok ? 0 : 1);
    }
    ASSERT_TRUE(ChildSucceeded(child));

    // A new system loads what the child's close saved.
    const RFID_HANDLE32 handle = Open();
    RFID_STATS_BLOCK stats{};
    ASSERT_EQ(RFID_GetStats(handle, &stats), RFID_SUCCESS);
    // The child did not set the version, so the 2 comes from the library, as does the version text
    // in the capability summary below.
    EXPECT_EQ(stats.version, 2u);
    EXPECT_EQ(stats.readAttempts, 5u);
    EXPECT_EQ(stats.killFailErr, 3u);
    EXPECT_EQ(stats.tagTypeReadTotal[4], 1u);
    RFID_CAPS_BLOCK caps{};
    ASSERT_EQ(RFID_GetCaps(handle, &caps), RFID_SUCCESS);
    EXPECT_EQ(caps.commandSequence, 0x1234u);
    EXPECT_EQ(caps.deviceCount, 1u);
    EXPECT_EQ(caps.deviceTable[0], 3u | (7u << 16));
    EXPECT_STREQ(caps.firmware, L"fw \"9\"");
    EXPECT_STREQ(caps.version, L"5.2.0.10");

    RegistryStore store = Store();
    // The test stored no such setting; the library wrote the default of 1 itself.
    EXPECT_EQ(StoredDword(store, L"Software\\VARNOK\\RFID", L"BackupForColdBoot"), 1u);
    EXPECT_EQ(StoredDword(store, L"Software\\VARNOK\\RFID\\Stats", L"ReadAttempts"), 5u);
    EXPECT_EQ(StoredDword(store, L"Software\\VARNOK\\RFID\\Stats", L"TagType4ReadTotal"), 1u);

    const std::vector<std::string> lines = Lines(BackupFile());
    ASSERT_EQ(lines.size(), 47u);
    EXPECT_EQ(lines[0], "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VARNOK\\RFID]");
    EXPECT_EQ(lines[1], "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VARNOK\\RFID\\Stats]");
    EXPECT_EQ(lines[2], "\"Total_10MSOnTime\"=dword:00000000");
    EXPECT_EQ(lines[21], "\"ReadAttempts\"=dword:00000005");
    EXPECT_EQ(lines[37], "\"TagType4ReadTotal\"=dword:00000001");
    EXPECT_EQ(lines[39], "\"Version\"=dword:00000002");
    EXPECT_EQ(lines[40], "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VARNOK\\RFID\\Caps]");
    EXPECT_EQ(lines[41], "\"SerialInfo\"=\"\"");
    EXPECT_EQ(lines[42], "\"Firmware Ver\"=\"fw \\\"9\\\"\""); // the reader's text cannot end the string
    EXPECT_EQ(lines[44], "\"APIVersionString\"=\"5.2.0.10\"");
    // Numbers are written as eight hexadecimal digits, so 0x1234 appears as 00001234 and not as
    // its decimal value 4660.
    EXPECT_EQ(lines[45], "\"LastReaderCmdSeqNum\"=dword:00001234");
    EXPECT_EQ(lines[46], "\"TagListSeqNum\"=dword:00000000");

    // Clearing saves at once.
    ASSERT_EQ(RFID_ClearStats(handle), RFID_SUCCESS);
    // The store object was opened before the clear and still sees the new value, so it does not
    // answer from a copy taken at opening. The version is not a counter and stays 2 after the
    // clear.
    EXPECT_EQ(StoredDword(store, L"Software\\VARNOK\\RFID\\Stats", L"ReadAttempts"), 0u);
    ASSERT_EQ(RFID_GetStats(handle, &stats), RFID_SUCCESS);
    EXPECT_EQ(stats.readAttempts, 0u);
    EXPECT_EQ(stats.version, 2u);
    EXPECT_EQ(RFID_GetStats(handle, nullptr), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_GetStats(0x4321, &stats), RFID_INVALID_HANDLE);
    EXPECT_EQ(RFID_ClearStats(0x4321), RFID_INVALID_HANDLE);
}

// The name of a case also serves as its home folder, which keeps the setting and the backup file
// of one case away from the next.
struct ColdBootCase {
    const char *what;
    std::optional<uint32_t> setting; // nullopt: absent
    bool written;
};

// Each case plants a backup file with the single line "old", opens and closes a handle, and tells
// from the first line whether the file was rewritten.
TEST_F(LegacyBookkeepingTest, BackupForColdBootDecidesWhetherTheFileIsRewritten)
{
    const std::vector<ColdBootCase> cases = {
        {"absent", std::nullopt, true},
        {"off", 0, false},
        {"on", 1, true},
    };
    for (const ColdBootCase &c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path home = m_home.path() / c.what;
        UseHome(home);
        std::filesystem::create_directories(BackupFile().parent_path());
        // The temporary stream is destroyed at the end of the statement, so the text is on file
        // before the library looks at it.
        std::ofstream(BackupFile()) << "old\n";
        // The absent case creates neither the key nor the value, so the library starts without any
        // store entries.
        if (c.setting) {
            RegistryStore store = Store();
            const auto key = store.CreateKey(RegistryRoot::LocalMachine, L"Software\\VARNOK\\RFID");
            ASSERT_TRUE(key.ok());
            ASSERT_EQ(store.SetDword(key.value, L"BackupForColdBoot", *c.setting),
                      rfidlink::platform::RegistryStatus::Ok);
        }
        RFID_HANDLE32 &handle = Open();
        ASSERT_EQ(RFID_Close(&handle), RFID_SUCCESS);
        const std::vector<std::string> lines = Lines(BackupFile());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0] != "old", c.written);
        RegistryStore store = Store();
        // A setting that was present is kept as it was, 0 included; an absent one is stored as 1.
        EXPECT_EQ(StoredDword(store, L"Software\\VARNOK\\RFID", L"BackupForColdBoot"), c.setting.value_or(1));
        // The counters are saved either way; no temporary file is left beside the backup.
        EXPECT_EQ(StoredDword(store, L"Software\\VARNOK\\RFID\\Stats", L"Version"), 2u);
        // Counts the entries of the folder: the one allowed is RFIDInfo.reg itself.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(BackupFile().parent_path()),
                                std::filesystem::directory_iterator{}),
                  1);
    }
}

// ReplaceFile is called directly here, without a handle. The first call also has to make the
// missing folder, and the second shows that the old text is replaced and not appended to.
TEST_F(LegacyBookkeepingTest, TheBackupFileIsReplacedWholeOrNotAtAll)
{
    const std::filesystem::path folder = m_home.path() / "replace";
    const std::filesystem::path file = folder / "RFIDInfo.reg";
    ASSERT_TRUE(rfidlink::legacy::ReplaceFile(file, "first\n"));
    ASSERT_TRUE(rfidlink::legacy::ReplaceFile(file, "second\n"));
    EXPECT_EQ(Lines(file), (std::vector<std::string>{"second"}));
    // Masking with perms::all compares the nine access bits alone: the new folder is open to its
    // owner and closed to group and others (0700).
    EXPECT_EQ((std::filesystem::status(folder).permissions() & std::filesystem::perms::all),
              std::filesystem::perms::owner_all);

    // A rename that cannot happen leaves the target as it was and nothing beside it.
    const std::filesystem::path occupied = folder / "occupied";
    // A directory with something in it cannot be replaced by renaming a file onto it, which forces
    // the failure at the last step, after the new text was prepared.
    std::filesystem::create_directories(occupied / "inside");
    EXPECT_FALSE(rfidlink::legacy::ReplaceFile(occupied, "text\n"));
    EXPECT_TRUE(std::filesystem::is_directory(occupied / "inside"));
    // The two entries are RFIDInfo.reg and occupied; a third would be a leftover temporary file.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator{}), 2);
    // A folder that cannot be made: nothing is written.
    EXPECT_FALSE(rfidlink::legacy::ReplaceFile(file / "below" / "RFIDInfo.reg", "text\n"));
    // The path in the failed call runs through RFIDInfo.reg, a regular file, so no folder can be
    // made below it, and that file must keep its text.
    EXPECT_EQ(Lines(file), (std::vector<std::string>{"second"}));
}

// The expected number is 0 for a stored text that is not accepted.
struct DeviceCase {
    std::wstring stored;
    uint32_t number;
};

// Accepted are COM or SER with digits and a closing colon, and bare digits. "COM4" lacks the
// colon, "COMX:" has no digits, "LPT1:" has another prefix, and 99999999999 does not fit in 32
// bits; all four give 0.
TEST_F(LegacyBookkeepingTest, DeviceEntriesOfTheStoreAreReadInEveryForm)
{
    const std::vector<DeviceCase> cases = {
        {L"COM4:", 4}, {L"SER2:", 2}, {L"9", 9},           {L"COMX:", 0},
        {L"LPT1:", 0}, {L"COM4", 0},  {L"99999999999", 0},
    };
    for (const DeviceCase &c : cases) {
        SCOPED_TRACE(std::string(c.stored.begin(), c.stored.end()));
        {
            // The store object goes out of scope before the handle is opened. Every case
            // overwrites the same three values, because the close at the end of the previous case
            // has saved the summary to this store.
            RegistryStore store = Store();
            const auto key = store.CreateKey(RegistryRoot::LocalMachine, L"Software\\VARNOK\\RFID\\Caps");
            ASSERT_TRUE(key.ok());
            const std::vector<RegistryValue> values = {
                {L"DeviceCount", RegistryType::Dword, 50, {}}, // more than the table holds
                {L"Dev0", RegistryType::String, 0, c.stored},
                {L"Type0", RegistryType::String, 0, L"6"},
            };
            ASSERT_EQ(store.SetValues(key.value, values), rfidlink::platform::RegistryStatus::Ok);
        }
        RFID_HANDLE32 &handle = Open();
        RFID_CAPS_BLOCK caps{};
        ASSERT_EQ(RFID_GetCaps(handle, &caps), RFID_SUCCESS);
        // The stored count of 50 is cut to the 10 entries of the table.
        EXPECT_EQ(caps.deviceCount, 10u);
        // The type is kept even when the name is refused: "COM4:" gives 0x00060004 and "COMX:"
        // gives 0x00060000.
        EXPECT_EQ(caps.deviceTable[0], c.number | (6u << 16));
        // The count covers this entry, but the store has no Dev1, so it stays 0.
        EXPECT_EQ(caps.deviceTable[1], 0u);
        ASSERT_EQ(RFID_Close(&handle), RFID_SUCCESS);
    }
}

TEST_F(LegacyBookkeepingTest, OneMonitorInTheSystemAndItsEventsReachOtherProcesses)
{
    // The pipe orders the two processes: the parent opens its handles and registers the monitor
    // only after the child has written a byte, which it does once it has both events open.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RFID_NAMED_EVENT statsEvent = RFID_OpenNamedEventA("RFIDStatsEvent");
        RFID_NAMED_EVENT capsEvent = RFID_OpenNamedEventA("RFIDCapEvent");
        bool ok = statsEvent != nullptr && capsEvent != nullptr && ::write(ready[1], "x", 1) == 1;
        // The child goes on to its own registration attempt only after both events were set, and
        // each wait is limited to kEventWaitMs.
        ok = ok && RFID_WaitForNamedEvent(statsEvent, kEventWaitMs) == RFID_WAIT_OBJECT_0 &&
             RFID_WaitForNamedEvent(capsEvent, kEventWaitMs) == RFID_WAIT_OBJECT_0;
        // The parent's monitor is registered: this process gets none.
        RFID_HANDLE32 handle = 0;
        RFID_HANDLE32 monitor = 0;
        // A refused registration must also leave the output at 0, so that a caller cannot take it
        // for a monitor handle.
        ok = ok && RFID_Open(&handle) == RFID_SUCCESS &&
             RFID_RegisterMonitorEvent(handle, &monitor) == RFID_ENGINE_BUSY && monitor == 0;
        ok = ok && RFID_Close(&handle) == RFID_SUCCESS;
        RFID_CloseNamedEvent(statsEvent);
        RFID_CloseNamedEvent(capsEvent);
        ::_exit(ok ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // This reference is used after the second Open below, which relies on the capacity reserved
    // for m_handles.
    RFID_HANDLE32 &first = Open();
    const RFID_HANDLE32 second = Open();
    RFID_HANDLE32 monitor = 0;
    EXPECT_EQ(RFID_RegisterMonitorEvent(first, nullptr), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_RegisterMonitorEvent(0x4321, &monitor), RFID_INVALID_HANDLE);
    ASSERT_EQ(RFID_RegisterMonitorEvent(first, &monitor), RFID_SUCCESS);
    // The monitor gets no handle of its own: the number returned is that of the handle it was
    // registered with.
    EXPECT_EQ(monitor, first);
    // The child must finish before the first handle is closed. Closing it frees the registration,
    // and the child would then succeed where it expects to be refused.
    EXPECT_TRUE(ChildSucceeded(child));
    RFID_HANDLE32 other = 0;
    EXPECT_EQ(RFID_RegisterMonitorEvent(second, &other), RFID_ENGINE_BUSY);
    // Holding the registration gives no right to a second one: the same handle is refused too.
    EXPECT_EQ(RFID_RegisterMonitorEvent(first, &other), RFID_ENGINE_BUSY);
    // The flag goes with the monitor's handle.
    ASSERT_EQ(RFID_Close(&first), RFID_SUCCESS);
    EXPECT_EQ(RFID_RegisterMonitorEvent(second, &other), RFID_SUCCESS);
    EXPECT_EQ(other, second);
    ::close(ready[0]);
    ::close(ready[1]);
}

// Opens `handle`'s reader on the emulator at `port`.
RFID_STATUS OpenReaderOn(RFID_HANDLE32 handle, uint32_t port)
{
    const std::wstring host = L"127.0.0.1";
    // The capability takes 16-bit units, while wchar_t has 32 bits on Linux, so the characters are
    // copied one by one, which is enough for plain ASCII. The address has 9 units, passed with a
    // size of 18 bytes.
    std::vector<uint16_t> units(host.begin(), host.end());
    if (RFID_SetCapCurrValue(handle, RFID_DEVCAP_IP_NAME, static_cast<uint32_t>(units.size()),
                             static_cast<uint32_t>(units.size() * 2), units.data()) != RFID_SUCCESS ||
        RFID_SetCapCurrValue(handle, RFID_DEVCAP_IP_PORT, 1, 4, &port) != RFID_SUCCESS)
        return RFID_PARAM_ERROR;
    // Setup failures above return RFID_PARAM_ERROR; any other result is the answer of
    // RFID_OpenReader itself.
    return RFID_OpenReader(handle, 3);
}

// Holds the reader type expected for a communication standard and what each of the two calls must
// then answer.
struct StandardCase {
    uint16_t standard; // the reader's communication standard
    uint8_t readerType;
    RFID_STATUS selectChannel;
    RFID_STATUS dutyCycle;
};

// Channel selection works with type 2 alone and the duty cycle with type 1 alone; type 0 has
// neither. A call that does not suit the type is answered with RFID_UNKNOWN_CMD_CODE.
TEST_F(LegacyBookkeepingTest, TheReaderTypeDecidesTheChannelAndDutyCycleCalls)
{
    TempFolder traces;
    rfidlink::api::testing::ReaderEnvironmentScope environment(traces.path());
    const std::vector<StandardCase> cases = {
        {1, 0, RFID_UNKNOWN_CMD_CODE, RFID_UNKNOWN_CMD_CODE},
        {2, 2, RFID_SUCCESS, RFID_UNKNOWN_CMD_CODE},
        {3, 1, RFID_UNKNOWN_CMD_CODE, RFID_SUCCESS},
    };
    for (const StandardCase &c : cases) {
        SCOPED_TRACE(c.standard);
        rfidlink::sim::EmulatorOptions options;
        options.capabilities.communicationsStandard = c.standard;
        // The standard is part of the options the emulator is built with, so every case needs an
        // emulator of its own.
        rfidlink::sim::ReaderEmulator emulator(options);
        std::string error;
        ASSERT_TRUE(emulator.Start(&error)) << error;
        RFID_HANDLE32 &handle = Open();
        ASSERT_EQ(OpenReaderOn(handle, emulator.Port()), RFID_SUCCESS);
        RFID_CAPS_BLOCK caps{};
        ASSERT_EQ(RFID_GetCaps(handle, &caps), RFID_SUCCESS);
        EXPECT_EQ(caps.readerType, c.readerType);

        EXPECT_EQ(RFID_SelectTxChannel(handle, 5), c.selectChannel);
        std::array<uint32_t, 6> duty{};
        // Filled with ones so that the zeros expected on success can only come from the call
        // having written all six entries.
        duty.fill(0xFFFFFFFFu);
        EXPECT_EQ(RFID_GetDutyCycleStats(handle, duty.data()), c.dutyCycle);
        if (c.dutyCycle == RFID_SUCCESS) {
            EXPECT_EQ(duty, (std::array<uint32_t, 6>{}));
            EXPECT_EQ(RFID_GetDutyCycleStats(handle, nullptr), RFID_PARAM_ERROR);
        }
        if (c.selectChannel == RFID_SUCCESS) {
            EXPECT_EQ(RFID_SelectTxChannel(handle, 16), RFID_PARAM_ERROR);
            EXPECT_EQ(RFID_SelectTxChannel(handle, 0), RFID_PARAM_ERROR);
            ASSERT_EQ(RFID_GetCaps(handle, &caps), RFID_SUCCESS);
            // Still 5: the refused channels 16 and 0 just before did not replace the accepted one.
            EXPECT_EQ(caps.txChannel, 5u);
        }
        ASSERT_EQ(RFID_CloseReader(handle), RFID_SUCCESS);
        if (c.selectChannel == RFID_SUCCESS) {
            // With the reader closed, the same channel that was accepted before is refused for
            // lack of an open reader.
            EXPECT_EQ(RFID_SelectTxChannel(handle, 5), RFID_PORT_OPEN_ERROR);
        }
        ASSERT_EQ(RFID_Close(&handle), RFID_SUCCESS);
    }
}

TEST_F(LegacyBookkeepingTest, TheReadersOwnCountersReplaceTheirsOnlyWhileItIsOpen)
{
    TempFolder traces;
    rfidlink::api::testing::ReaderEnvironmentScope environment(traces.path());
    rfidlink::sim::ReaderEmulator emulator;
    std::string error;
    ASSERT_TRUE(emulator.Start(&error)) << error;
    const RFID_HANDLE32 handle = Open();
    // Attaches to the shared memory the handle uses, so the test can plant counter values without
    // any reader traffic.
    std::unique_ptr<SharedState> shared = SharedState::Attach();
    ASSERT_NE(shared, nullptr);
    shared->Stats().killAttempts = 99;
    shared->Stats().packetsTX = 11;

    RFID_STATS_BLOCK before{};
    ASSERT_EQ(RFID_GetStats(handle, &before), RFID_SUCCESS);
    RFID_STATS_BLOCK again{};
    ASSERT_EQ(RFID_GetStats(handle, &again), RFID_SUCCESS);
    // With no reader open nothing changes the block between two calls, so the copies must agree
    // byte for byte.
    EXPECT_EQ(std::memcmp(&before, &again, sizeof before), 0);
    EXPECT_EQ(before.killAttempts, 99u);

    ASSERT_EQ(OpenReaderOn(handle, emulator.Port()), RFID_SUCCESS);
    RFID_PRIVATE_STATS own{};
    ASSERT_EQ(rfidlink::api::rfid_GetRfidPrivateStats(handle, &own), RFID_API_SUCCESS);
    RFID_STATS_BLOCK stats{};
    ASSERT_EQ(RFID_GetStats(handle, &stats), RFID_SUCCESS);
    // The planted 99 has given way to the reader's own count. Equality can be demanded because the
    // test makes no kill between the two calls.
    EXPECT_EQ(stats.killAttempts, own.killCalls);
    // Compared with "at least" because the reader may match further responses after its own
    // counters were fetched.
    EXPECT_GE(stats.totalTX, own.responsesMatched);
    EXPECT_GT(stats.totalTX, 0u);
    EXPECT_EQ(stats.packetsTX, 11u); // not a counter the reader keeps
}

TEST_F(LegacyBookkeepingTest, SmallReaderCallsAnswerAsTheOpenReaderAllows)
{
    TempFolder traces;
    rfidlink::api::testing::ReaderEnvironmentScope environment(traces.path());
    rfidlink::sim::EmulatorOptions options;
    options.capabilities.vendor = rfidlink::sim::VendorCapabilities{}; // with radio power control
    rfidlink::sim::ReaderEmulator emulator(options);
    std::string error;
    ASSERT_TRUE(emulator.Start(&error)) << error;
    const RFID_HANDLE32 handle = Open();
    uint8_t byte = 0;
    uint32_t word = 7;
    // Without an open reader these calls report that state, whatever their arguments are.
    EXPECT_EQ(RFID_GetPowerState(handle, &byte), RFID_PORT_OPEN_ERROR);
    EXPECT_EQ(RFID_SetTXMessage(handle, &word, 1), RFID_PORT_OPEN_ERROR);
    EXPECT_EQ(RFID_SetRFPowerState(handle), RFID_PORT_OPEN_ERROR);

    // A reader that cannot be reached leaves its device entries in the store.
    rfidlink::api::testing::LoopbackSocket closed(false);
    EXPECT_EQ(OpenReaderOn(handle, closed.port()), RFID_COMM_OPEN_ERROR);
    RegistryStore store = Store();
    // The failed open still writes the entry Reader00 with the port it tried, while the device
    // count stays 0.
    EXPECT_EQ(StoredDword(store, L"Software\\VARNOK\\RFID\\Devices", L"DeviceCount"), 0u);
    EXPECT_EQ(StoredDword(store, L"Software\\VARNOK\\RFID\\Devices\\Reader00", L"Port"), closed.port());

    ASSERT_EQ(OpenReaderOn(handle, emulator.Port()), RFID_SUCCESS);
    EXPECT_EQ(RFID_GetPowerState(handle, nullptr), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_GetPowerState(handle, &byte), RFID_SUCCESS);
    EXPECT_EQ(byte, 1u);
    // Only the low byte of the state counts.
    EXPECT_EQ(RFID_SetPowerState(handle, 0x100), RFID_SUCCESS);
    EXPECT_EQ(RFID_GetPowerState(handle, &byte), RFID_SUCCESS);
    // 0x100 has the low byte 0 and so switches the power off; 0x101 below has the low byte 1 and
    // switches it on again.
    EXPECT_EQ(byte, 0u);
    EXPECT_EQ(RFID_SetPowerState(handle, 0x101), RFID_SUCCESS);
    // The radio power call is refused even though the reader power was just switched on; the two
    // states are separate.
    EXPECT_EQ(RFID_SetRFPowerState(handle), RFID_DEVICE_NOT_POWERED);
    EXPECT_EQ(RFID_GetRFPowerState(handle, &word), RFID_SUCCESS);
    // The variable held 7 before, so the 0 was written by the call.
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(RFID_GetReaderNumber(handle, &word), RFID_SUCCESS);
    EXPECT_EQ(word, 1u); // the reader number RFID_OpenReader set
    EXPECT_EQ(RFID_SetReaderNumber(handle), RFID_SUCCESS);
    EXPECT_EQ(RFID_SetTXMessage(handle, &word, 1), RFID_SUCCESS);
    EXPECT_EQ(RFID_SetRXMessage(handle, &word, 2), RFID_SUCCESS);
    EXPECT_EQ(RFID_SetStatusMessage(handle, &word, 3), RFID_SUCCESS);
    EXPECT_EQ(RFID_FlashFirmware(handle, nullptr), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_FlashFirmware(handle, L"reader.bin"), RFID_UNKNOWN_ERROR); // nothing is flashed
    EXPECT_EQ(RFID_FlashFirmwareStop(handle), RFID_SUCCESS);
    RFID_EVENT_HANDLE gpi = RFID_CreateEvent(FALSE, FALSE);
    EXPECT_EQ(RFID_SetGPIDetection(handle, gpi, 0x5), RFID_SUCCESS);

    // The transmit attenuation goes to the reader: 255 is the first power index.
    EXPECT_EQ(RFID_SetRFAttenuation(handle, 255), RFID_SUCCESS);
    uint16_t receive = 0;
    // Starts at 9 so that the index 0 expected below cannot be a leftover initial value.
    uint16_t transmit = 9;
    uint16_t frequency = 0;
    ASSERT_EQ(RFID_GetAntennaConfig(handle, 1, &receive, &transmit, &frequency), RFID_API_SUCCESS);
    EXPECT_EQ(transmit, 0u);
    EXPECT_EQ(RFID_GetRFAttenuation(handle, nullptr), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_GetRFAttenuation(handle, &byte), RFID_SUCCESS);
    EXPECT_EQ(byte, 255u);
    RFID_CAPS_BLOCK caps{};
    ASSERT_EQ(RFID_GetCaps(handle, &caps), RFID_SUCCESS);
    EXPECT_EQ(caps.attenuation, 255u);
    EXPECT_EQ(RFID_Reboot(handle), RFID_SUCCESS);

    EXPECT_EQ(RFID_CloseReader(handle), RFID_SUCCESS);
    // RFID_SetGPIDetection handed this event to the library, so it is closed only after the reader
    // is.
    RFID_CloseEvent(gpi);
}

} // namespace
