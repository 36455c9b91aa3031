// The handheld's trigger through the older function set: a fake trigger
// library (RFIDLINK_TRIGGER_LIB) that the test moves, and the status handed
// to the application's callback or window, and what happens without the
// library. Each test has shared-memory objects and a home folder of its own.
#include "api/api_fixture.h"
#include "legacy/handle_table.h"
#include "legacy/read_machinery.h"
#include "legacy/shared_state.h"
#include "platform/temp_folder.h"

#include <rfidlink/legacy.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Generous: it only matters when something is broken.
constexpr auto kDeliveryWait = 10s;

// What reached the application, from the trigger thread.
struct Deliveries {
    // Guards both vectors. The trigger thread appends while the test thread reads, so tests take
    // this lock themselves before looking inside statuses or windows.
    std::mutex lock;
    std::condition_variable arrived;
    // Grows in step with windows: index i in both describes one delivery. A status from a plain
    // callback leaves a null window and message 0 beside it.
    std::vector<uint32_t> statuses;
    std::vector<std::pair<RFID_WINDOW, uint32_t>> windows;

    // Called on the thread that delivers the trigger change, not on the test's own thread.
    void Add(uint32_t status, RFID_WINDOW window = nullptr, uint32_t message = 0)
    {
        {
            std::lock_guard guard(lock);
            statuses.push_back(status);
            windows.emplace_back(window, message);
        }
        // Notifying after the inner scope has released the lock lets the woken test take it at
        // once.
        arrived.notify_all();
    }
    // Counts deliveries since the last Clear, not new ones, so a test waits for 1, then 2, then 3.
    // The condition is checked before sleeping, so a status that came before the call is not
    // missed. False means the wait ran out.
    bool WaitFor(std::size_t count)
    {
        std::unique_lock guard(lock);
        return arrived.wait_for(guard, kDeliveryWait, [&] { return statuses.size() >= count; });
    }
    // The record is shared by the whole program. Without this, WaitFor(1) could be satisfied by a
    // status left from an earlier test.
    void Clear()
    {
        std::lock_guard guard(lock);
        statuses.clear();
        windows.clear();
    }
};

// Global because the callbacks receive no context pointer through which a test could pass its own
// record.
Deliveries g_deliveries;

// The fake library looks these calls up in the program itself, so they must be linked in.
[[gnu::used]] void *const g_namedEventCalls[] = {
    reinterpret_cast<void *>(&RFID_OpenNamedEventA),
    reinterpret_cast<void *>(&RFID_SetNamedEvent),
    reinterpret_cast<void *>(&RFID_CloseNamedEvent),
};

void TriggerCallback(uint32_t status)
{
    g_deliveries.Add(status);
}

// The status travels in wParam. A message with a nonzero lParam is not recorded, so a test waiting
// for it fails on the timeout.
void WindowCallback(RFID_WINDOW window, uint32_t message, uintptr_t wParam, uintptr_t lParam)
{
    if (lParam == 0)
        g_deliveries.Add(static_cast<uint32_t>(wParam), window, message);
}

// The fake library's own controls, found in the copy the library loaded.
struct FakeTrigger {
    // Plays a trigger change with the given status. The tests take 0 as success.
    int (*change)(uint32_t) = nullptr;
    uint32_t (*mask)() = nullptr;
    // Opens not yet closed, which is why the tests expect 0 after a disable or a close.
    int (*opens)() = nullptr;
    int (*registered)() = nullptr;
    int (*waitIdle)(uint32_t) = nullptr;
};

// The handle a callback turns its own trigger off on.
std::atomic<RFID_HANDLE32> g_selfHandle{0};

// Runs on the trigger thread and disables the registration that is calling it. It cannot assert
// usefully there, so it reports the outcome as a status: 0 when the disable worked, 1 otherwise.
void DisablingCallback(uint32_t)
{
    // Starts nonzero so that a 0 afterwards proves the call wrote it.
    RFID_HANDLE32 registration = 7;
    const RFID_STATUS status =
        RFID_EnableTriggerCallback(&registration, g_selfHandle.load(), FALSE, nullptr, 0);
    g_deliveries.Add(status == RFID_SUCCESS && registration == 0 ? 0u : 1u);
}

// SetUp points the library at this test's own prefix, home folder and fake trigger library before
// any handle is opened. Tests then drive the trigger through m_fake and read the outcome from
// g_deliveries.
class LegacyTriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel test programs apart, and the counter keeps the tests of
        // one program apart.
        static std::atomic<int> counter{0};
        const std::string prefix =
            "rfidlink-trg-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".";
        ::setenv("RFIDLINK_SHM_PREFIX", prefix.c_str(), 1);
        ::setenv("RFIDLINK_HOME", m_home.path().c_str(), 1);
        ::setenv("RFIDLINK_TRIGGER_LIB", FAKE_TRIGGER_LIBRARY, 1);
        // Loading the same path again gives the copy already in the process with one more
        // reference, so the controls found here act on the same state that the tested library
        // uses.
        m_library = ::dlopen(FAKE_TRIGGER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << ::dlerror();
        m_fake.change = reinterpret_cast<int (*)(uint32_t)>(::dlsym(m_library, "FakeTrigger_Change"));
        m_fake.mask = reinterpret_cast<uint32_t (*)()>(::dlsym(m_library, "FakeTrigger_Mask"));
        m_fake.opens = reinterpret_cast<int (*)()>(::dlsym(m_library, "FakeTrigger_Opens"));
        m_fake.registered = reinterpret_cast<int (*)()>(::dlsym(m_library, "FakeTrigger_Registered"));
        m_fake.waitIdle = reinterpret_cast<int (*)(uint32_t)>(::dlsym(m_library, "FakeTrigger_WaitIdle"));
        // A fatal failure here skips the test body, but TearDown still runs, so TearDown checks
        // m_library and m_handle before using them.
        ASSERT_TRUE(m_fake.change && m_fake.mask && m_fake.opens && m_fake.registered && m_fake.waitIdle);
        g_deliveries.Clear();
    }
    void TearDown() override
    {
        // The handle goes first, while the fake library is still loaded and the callback still
        // set, because closing it ends the trigger thread that uses both.
        if (m_handle != 0)
            RFID_Close(&m_handle);
        RFID_SetWindowMessageCallback(nullptr);
        if (m_library != nullptr)
            ::dlclose(m_library);
        // Must come before the prefix is unset, since the prefix is what names this test's
        // objects.
        rfidlink::legacy::SharedState::UnlinkAll();
        ::unsetenv("RFIDLINK_SHM_PREFIX");
        ::unsetenv("RFIDLINK_HOME");
        ::unsetenv("RFIDLINK_TRIGGER_LIB");
    }

    // Keeps the handle in the fixture so that TearDown closes it even when an assertion ends the
    // test early. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
    RFID_HANDLE32 Open()
    {
        EXPECT_EQ(RFID_Open(&m_handle), RFID_SUCCESS);
        return m_handle;
    }

    TempFolder m_home;
    void *m_library = nullptr;
    FakeTrigger m_fake;
    RFID_HANDLE32 m_handle = 0;
};

TEST_F(LegacyTriggerTest, TriggerChangesReachTheCallbackUntilDisabled)
{
    const RFID_HANDLE32 handle = Open();
    RFID_HANDLE32 registration = 0;
    // Enabling needs a callback, somewhere to put the registration and a known handle. Each of the
    // three calls lacks one of them.
    EXPECT_EQ(RFID_EnableTriggerCallback(&registration, handle, TRUE, nullptr, 0), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_EnableTriggerCallback(nullptr, handle, TRUE, TriggerCallback, 0), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_EnableTriggerCallback(&registration, 0x4321, TRUE, TriggerCallback, 0),
              RFID_INVALID_HANDLE);

    ASSERT_EQ(RFID_EnableTriggerCallback(&registration, handle, TRUE, TriggerCallback, 0x123456FF),
              RFID_SUCCESS);
    EXPECT_EQ(registration, 0x5Au);
    EXPECT_EQ(m_fake.mask(), 0x12345600u); // the low byte is not the library's business
    // A handle holds one trigger registration at a time. The separate variable keeps the refused
    // call away from the registration in use.
    RFID_HANDLE32 again = 7;
    EXPECT_EQ(RFID_EnableTriggerCallback(&again, handle, TRUE, TriggerCallback, 0), RFID_PARAM_ERROR);

    // Pressed, then released (low 16 bits 0): both reach the callback, in order.
    ASSERT_EQ(m_fake.change(0x00010001u), 0);
    // Waiting here finishes the first delivery before the next change, so the two cannot overlap
    // or merge.
    ASSERT_TRUE(g_deliveries.WaitFor(1));
    ASSERT_EQ(m_fake.change(0x00010000u), 0);
    ASSERT_TRUE(g_deliveries.WaitFor(2));
    {
        std::lock_guard guard(g_deliveries.lock);
        EXPECT_EQ(g_deliveries.statuses, (std::vector<uint32_t>{0x00010001u, 0x00010000u}));
    }

    // Disabling needs no callback and no mask, and it sets the registration back to 0.
    EXPECT_EQ(RFID_EnableTriggerCallback(&registration, handle, FALSE, nullptr, 0), RFID_SUCCESS);
    EXPECT_EQ(registration, 0u);
    // Checked with no wait, so a disable from another thread must have finished the whole teardown
    // by the time it returns.
    EXPECT_EQ(m_fake.registered(), 0);
    EXPECT_EQ(m_fake.opens(), 0); // every TVX_Open was closed
    EXPECT_EQ(RFID_EnableTriggerCallback(&registration, handle, FALSE, nullptr, 0), RFID_PARAM_ERROR);
}

TEST_F(LegacyTriggerTest, TriggerChangesReachTheWindowAndEndWithTheHandle)
{
    // Only its address is used, as an opaque window value to be recognised on delivery.
    int window = 0;
    RFID_SetWindowMessageCallback(WindowCallback);
    const RFID_HANDLE32 handle = Open();
    RFID_HANDLE32 registration = 0;
    // Refused in turn: a null window, a message number of 0, and a disable when nothing is
    // enabled.
    EXPECT_EQ(RFID_EnableTriggerMessage(&registration, handle, TRUE, nullptr, 0x8001, 0), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_EnableTriggerMessage(&registration, handle, TRUE, &window, 0, 0), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_EnableTriggerMessage(&registration, handle, FALSE, &window, 0x8001, 0), RFID_PARAM_ERROR);
    ASSERT_EQ(RFID_EnableTriggerMessage(&registration, handle, TRUE, &window, 0x8001, 0), RFID_SUCCESS);
    EXPECT_EQ(registration, 0x5Au);
    EXPECT_EQ(RFID_EnableTriggerMessage(&registration, handle, TRUE, &window, 0x8001, 0), RFID_PARAM_ERROR);

    ASSERT_EQ(m_fake.change(0x00000002u), 0);
    ASSERT_TRUE(g_deliveries.WaitFor(1));
    {
        std::lock_guard guard(g_deliveries.lock);
        EXPECT_EQ(g_deliveries.statuses[0], 2u);
        EXPECT_EQ(g_deliveries.windows[0].first, &window);
        EXPECT_EQ(g_deliveries.windows[0].second, 0x8001u);
    }

    // Closing the handle ends the thread and its registration.
    EXPECT_EQ(RFID_Close(&m_handle), RFID_SUCCESS);
    // No wait here either: RFID_Close must return only after the registration is gone.
    EXPECT_EQ(m_fake.registered(), 0);
    EXPECT_EQ(m_fake.opens(), 0);
}

// Opens `handle`'s reader: the emulator on this machine at `port`.
RFID_STATUS OpenReaderOn(RFID_HANDLE32 handle, uint32_t port)
{
    // The capability takes 16-bit units, while wchar_t is wider on Linux, so each character is
    // copied across. The nine characters give a count of 9 and a size of 18 bytes, with no
    // terminator.
    const std::wstring host = L"127.0.0.1";
    std::vector<uint16_t> units(host.begin(), host.end());
    if (RFID_SetCapCurrValue(handle, RFID_DEVCAP_IP_NAME, static_cast<uint32_t>(units.size()),
                             static_cast<uint32_t>(units.size() * 2), units.data()) != RFID_SUCCESS ||
        RFID_SetCapCurrValue(handle, RFID_DEVCAP_IP_PORT, 1, 4, &port) != RFID_SUCCESS)
        return RFID_PARAM_ERROR;
    return RFID_OpenReader(handle, 3);
}

// Whether the handle's continuous reading is making reads now.
bool ReadsRun(RFID_HANDLE32 handle)
{
    // The shared pointer keeps the context alive during the check even if the handle is closed
    // meanwhile. An unknown handle, or one with no reading state, counts as not reading.
    const std::shared_ptr<rfidlink::legacy::ReaderContext> context = rfidlink::legacy::LookupReader(handle);
    if (!context || !context->reading)
        return false;
    std::lock_guard guard(context->reading->lock);
    return context->reading->run;
}

TEST_F(LegacyTriggerTest, ReleasingTheTriggerPausesContinuousReadingAndPressingDoesNotResumeIt)
{
    TempFolder traces;
    rfidlink::api::testing::ReaderEnvironmentScope environment(traces.path());
    rfidlink::sim::ReaderEmulator emulator;
    std::string error;
    ASSERT_TRUE(emulator.Start(&error)) << error;
    const RFID_HANDLE32 handle = Open();
    ASSERT_EQ(OpenReaderOn(handle, emulator.Port()), RFID_SUCCESS);
    const uint32_t continuous = 1;
    ASSERT_EQ(RFID_SetCapCurrValue(handle, RFID_READCAP_READMODE, 1, 4, &continuous), RFID_SUCCESS);
    // Setting the mode on an open reader is enough to start the reads; there is no separate start
    // call.
    ASSERT_TRUE(ReadsRun(handle));

    RFID_HANDLE32 registration = 0;
    ASSERT_EQ(RFID_EnableTriggerCallback(&registration, handle, TRUE, TriggerCallback, 0), RFID_SUCCESS);
    // Each status reaches the callback after its effect on the reading.
    ASSERT_EQ(m_fake.change(0x1u), 0);
    ASSERT_TRUE(g_deliveries.WaitFor(1));
    EXPECT_TRUE(ReadsRun(handle));
    // The low 16 bits are 0, so this is a release although higher bits are set.
    ASSERT_EQ(m_fake.change(0x30000u), 0);
    ASSERT_TRUE(g_deliveries.WaitFor(2));
    EXPECT_FALSE(ReadsRun(handle));
    // The press is still delivered to the callback, but the reading stays paused.
    ASSERT_EQ(m_fake.change(0x1u), 0);
    ASSERT_TRUE(g_deliveries.WaitFor(3));
    EXPECT_FALSE(ReadsRun(handle));
    // Done here because the emulator is local to the test and is gone before TearDown closes the
    // handle.
    EXPECT_EQ(RFID_CloseReader(handle), RFID_SUCCESS);
}

// The whole older set together: a monitor application in another process
// registers, the handheld's trigger is pressed, the application answers
// with an inventory, and the monitor is told of the new list and finds it,
// and the read counted, in the system-wide blocks.
TEST_F(LegacyTriggerTest, APressStartsAReadThatAMonitorInAnotherProcessFollows)
{
    // Tells the parent when the monitor has registered. Without it the read could happen before
    // anyone was listening.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Forked before this process runs any thread of its own.
    const pid_t monitor = ::fork();
    ASSERT_GE(monitor, 0);
    if (monitor == 0) {
        RFID_HANDLE32 handle = 0;
        RFID_HANDLE32 registered = 0;
        RFID_NAMED_EVENT readEvent = RFID_OpenNamedEventA("RFIDReadEvent");
        bool ok = readEvent != nullptr && RFID_Open(&handle) == RFID_SUCCESS &&
                  RFID_RegisterMonitorEvent(handle, &registered) == RFID_SUCCESS;
        // Written on failure too, as "n", so that the parent is not left blocked on its read. Each
        // later step runs only while ok holds.
        ok = ::write(ready[1], ok ? "y" : "n", 1) == 1 && ok;
        ok = ok && RFID_WaitForNamedEvent(readEvent, 30000) == RFID_WAIT_OBJECT_0;
        // TAG_LIST ends in an array of tags, so the buffer is the offset of that array plus room
        // for the default number of entries.
        std::vector<std::byte> bytes(offsetof(TAG_LIST, tags) +
                                     sizeof(TAG_ID) * RFID_TAG_LIST_DEFAULT_CAPACITY);
        auto &list = *reinterpret_cast<TAG_LIST *>(bytes.data());
        // Going in, count is the room in the list; coming back, it is the number of tags found.
        list.count = RFID_TAG_LIST_DEFAULT_CAPACITY;
        RFID_STATS_BLOCK stats{};
        ok = ok && RFID_GetTagList(handle, &list) == RFID_SUCCESS && list.count >= 1 &&
             list.tags[0].idLength > 0;
        ok = ok && RFID_GetStats(handle, &stats) == RFID_SUCCESS && stats.readAttempts >= 1 &&
             stats.totalReads >= 1;
        RFID_CloseNamedEvent(readEvent);
        // The close stands before ok so that it runs after a failure as well. Leaving through
        // _exit then skips the fixture's teardown and the destructors, which would remove things
        // the parent still uses.
        ok = RFID_Close(&handle) == RFID_SUCCESS && ok;
        ::_exit(ok ? 0 : 1);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(answer, 'y') << "the monitor could not register";

    TempFolder traces;
    rfidlink::api::testing::ReaderEnvironmentScope environment(traces.path());
    rfidlink::sim::ReaderEmulator emulator;
    emulator.Tags().Set(rfidlink::sim::TagPopulation::Generate(5, 4));
    std::string error;
    ASSERT_TRUE(emulator.Start(&error)) << error;
    const RFID_HANDLE32 handle = Open();
    ASSERT_EQ(OpenReaderOn(handle, emulator.Port()), RFID_SUCCESS);
    // The weakest receive attenuation: every tag in the field answers.
    const uint8_t attenuation = 255;
    ASSERT_EQ(RFID_SetCapCurrValue(handle, RFID_READCAP_RF_ATTENUATION, 1, 1, &attenuation), RFID_SUCCESS);
    RFID_HANDLE32 registration = 0;
    ASSERT_EQ(RFID_EnableTriggerCallback(&registration, handle, TRUE, TriggerCallback, 0), RFID_SUCCESS);

    ASSERT_EQ(m_fake.change(0x1u), 0);
    ASSERT_TRUE(g_deliveries.WaitFor(1));
    std::vector<std::byte> bytes(offsetof(TAG_LIST, tags) + sizeof(TAG_ID) * RFID_TAG_LIST_DEFAULT_CAPACITY);
    auto &list = *reinterpret_cast<TAG_LIST *>(bytes.data());
    // This inventory is what sets the event the monitor is waiting for.
    ASSERT_EQ(RFID_ReadTagInventory(handle, &list, TRUE), RFID_SUCCESS);
    EXPECT_GE(list.count, 1u);

    int status = 0;
    // Cannot hang for long on a missed event, since the monitor's own wait ends after 30 seconds.
    ASSERT_EQ(::waitpid(monitor, &status, 0), monitor);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the monitor missed the read";
    EXPECT_EQ(RFID_CloseReader(handle), RFID_SUCCESS);
}

TEST_F(LegacyTriggerTest, ACallbackMayTurnItsOwnTriggerOff)
{
    const RFID_HANDLE32 handle = Open();
    // Stored before enabling, so the callback cannot run with a handle of 0.
    g_selfHandle.store(handle);
    RFID_HANDLE32 registration = 0;
    ASSERT_EQ(RFID_EnableTriggerCallback(&registration, handle, TRUE, DisablingCallback, 0), RFID_SUCCESS);
    ASSERT_EQ(m_fake.change(1), 0);
    ASSERT_TRUE(g_deliveries.WaitFor(1));
    {
        std::lock_guard guard(g_deliveries.lock);
        EXPECT_EQ(g_deliveries.statuses[0], 0u); // the disable from inside succeeded
    }
    // The thread ends once the callback returned: deregistered and closed.
    EXPECT_EQ(m_fake.waitIdle(10000), 0);
    // The disable from inside already counted, so another has nothing to turn off, and the handle
    // is free for a new registration.
    EXPECT_EQ(RFID_EnableTriggerCallback(&registration, handle, FALSE, nullptr, 0), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_EnableTriggerCallback(&registration, handle, TRUE, TriggerCallback, 0), RFID_SUCCESS);
    EXPECT_EQ(registration, 0x5Au);
}

TEST_F(LegacyTriggerTest, WithoutTheLibraryMessagesAreRefusedAndCallbacksNeverCome)
{
    ::setenv("RFIDLINK_TRIGGER_LIB", (m_home.path() / "libmissing.so").c_str(), 1);
    int window = 0;
    const RFID_HANDLE32 handle = Open();
    // Starts nonzero so that the 0 expected below proves the call wrote it.
    RFID_HANDLE32 registration = 7;
    EXPECT_EQ(RFID_EnableTriggerMessage(&registration, handle, TRUE, &window, 0x8001, 0), RFID_PARAM_ERROR);
    // The callback form starts, but nothing is registered with a library.
    ASSERT_EQ(RFID_EnableTriggerCallback(&registration, handle, TRUE, TriggerCallback, 0), RFID_SUCCESS);
    EXPECT_EQ(registration, 0u);
    // Although its registration is 0, the callback counts as enabled: the first disable succeeds
    // and only the second is refused.
    EXPECT_EQ(RFID_EnableTriggerCallback(&registration, handle, FALSE, nullptr, 0), RFID_SUCCESS);
    EXPECT_EQ(RFID_EnableTriggerCallback(&registration, handle, FALSE, nullptr, 0), RFID_PARAM_ERROR);
    // The fixture still has the fake library loaded, so its counter can show that it was not used.
    EXPECT_EQ(m_fake.registered(), 0);
}

} // namespace
