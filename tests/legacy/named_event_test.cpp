// Named events as applications use them: in one process, between processes
// (forked children), and their lifetime. Each test names its objects with a
// prefix of its own.
#include "legacy/shared_state.h"

#include <rfidlink/legacy.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

class NamedEventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        const std::string prefix =
            "rfidlink-ev-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".";
        ::setenv("RFIDLINK_SHM_PREFIX", prefix.c_str(), 1);
    }
    void TearDown() override
    {
        rfidlink::legacy::SharedState::UnlinkAll();
        ::unsetenv("RFIDLINK_SHM_PREFIX");
    }
};

// Exit status of a forked child that ran `body`.
template <typename Body> int RunChild(Body body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST_F(NamedEventTest, IsManualResetAndSharedByName)
{
    RFID_NAMED_EVENT first = RFID_OpenNamedEvent(L"RFIDStatsEvent");
    RFID_NAMED_EVENT second = RFID_OpenNamedEventA("RFIDStatsEvent");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(RFID_WaitForNamedEvent(second, 0), RFID_WAIT_TIMEOUT);
    EXPECT_TRUE(RFID_SetNamedEvent(first));
    EXPECT_EQ(RFID_WaitForNamedEvent(second, 0), RFID_WAIT_OBJECT_0);
    EXPECT_EQ(RFID_WaitForNamedEvent(second, INFINITE), RFID_WAIT_OBJECT_0) << "stays set";
    EXPECT_TRUE(RFID_ResetNamedEvent(second));
    EXPECT_EQ(RFID_WaitForNamedEvent(first, 10), RFID_WAIT_TIMEOUT);
    RFID_CloseNamedEvent(first);
    RFID_CloseNamedEvent(second);
}

TEST_F(NamedEventTest, WakesAWaiterInAnotherThreadAndAnotherProcess)
{
    RFID_NAMED_EVENT event = RFID_OpenNamedEventA("RFIDReadEvent");
    ASSERT_NE(event, nullptr);
    RFID_NAMED_EVENT go = RFID_OpenNamedEventA("go");
    ASSERT_NE(go, nullptr);
    // The child waits for "go", then sets the event the thread waits on. It
    // is forked before the thread starts, so it inherits no lock of it.
    const pid_t child = ::fork();
    if (child == 0) {
        RFID_NAMED_EVENT childGo = RFID_OpenNamedEventA("go");
        RFID_NAMED_EVENT childEvent = RFID_OpenNamedEventA("RFIDReadEvent");
        const bool ok = childGo != nullptr && childEvent != nullptr &&
                        RFID_WaitForNamedEvent(childGo, 30000) == RFID_WAIT_OBJECT_0 &&
                        RFID_SetNamedEvent(childEvent);
        ::_exit(ok ? 0 : 1);
    }
    std::atomic<uint32_t> result{0xFFFF};
    std::thread waiter([&] { result = RFID_WaitForNamedEvent(event, INFINITE); });
    RFID_SetNamedEvent(go);
    int status = 0;
    ::waitpid(child, &status, 0);
    waiter.join();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(result.load(), RFID_WAIT_OBJECT_0);
    RFID_CloseNamedEvent(go);
    RFID_CloseNamedEvent(event);
}

TEST_F(NamedEventTest, GoesWithItsLastOpenerAndSurvivesAKilledOne)
{
    RFID_NAMED_EVENT event = RFID_OpenNamedEventA("RFIDCapEvent");
    ASSERT_NE(event, nullptr);
    RFID_SetNamedEvent(event);
    // A child that dies with the event open leaves it working for the others.
    EXPECT_EQ(RunChild([] {
                  RFID_NAMED_EVENT mine = RFID_OpenNamedEventA("RFIDCapEvent");
                  if (mine == nullptr || RFID_WaitForNamedEvent(mine, 0) != RFID_WAIT_OBJECT_0)
                      return 1;
                  ::_exit(0); // never closed
              }),
              0);
    RFID_ResetNamedEvent(event);
    EXPECT_EQ(RunChild([] {
                  RFID_NAMED_EVENT mine = RFID_OpenNamedEventA("RFIDCapEvent");
                  return mine != nullptr && RFID_SetNamedEvent(mine) ? 0 : 1;
              }),
              0);
    EXPECT_EQ(RFID_WaitForNamedEvent(event, 0), RFID_WAIT_OBJECT_0);
    RFID_CloseNamedEvent(event);

    // Once every opener closed it, the name stands for a new, unset event.
    RFID_NAMED_EVENT a = RFID_OpenNamedEventA("fresh");
    RFID_SetNamedEvent(a);
    RFID_CloseNamedEvent(a);
    RFID_NAMED_EVENT b = RFID_OpenNamedEventA("fresh");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(RFID_WaitForNamedEvent(b, 0), RFID_WAIT_TIMEOUT);
    RFID_CloseNamedEvent(b);
}

TEST_F(NamedEventTest, RefusesBadNamesAndNullEvents)
{
    EXPECT_EQ(RFID_OpenNamedEventA(nullptr), nullptr);
    EXPECT_EQ(RFID_OpenNamedEvent(nullptr), nullptr);
    EXPECT_EQ(RFID_OpenNamedEventA(""), nullptr);
    EXPECT_EQ(RFID_OpenNamedEventA(std::string(64, 'x').c_str()), nullptr);
    EXPECT_EQ(RFID_OpenNamedEventA("\xC3("), nullptr) << "not UTF-8";
    EXPECT_FALSE(RFID_SetNamedEvent(nullptr));
    EXPECT_FALSE(RFID_ResetNamedEvent(nullptr));
    EXPECT_EQ(RFID_WaitForNamedEvent(nullptr, 0), RFID_WAIT_FAILED);
    RFID_CloseNamedEvent(nullptr);

    // Names that are not file names, and the longest one, reach distinct events.
    RFID_NAMED_EVENT slash = RFID_OpenNamedEventA("../a/b");
    RFID_NAMED_EVENT other = RFID_OpenNamedEventA("..%2Fa%2Fb");
    RFID_NAMED_EVENT longest = RFID_OpenNamedEvent(std::wstring(63, L'\u00e9').c_str());
    ASSERT_NE(slash, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(longest, nullptr);
    RFID_SetNamedEvent(slash);
    EXPECT_EQ(RFID_WaitForNamedEvent(other, 0), RFID_WAIT_TIMEOUT);
    RFID_CloseNamedEvent(slash);
    RFID_CloseNamedEvent(other);
    RFID_CloseNamedEvent(longest);
}

} // namespace
