// The software update monitor driven pass by pass: what GetRMUpdateStatus
// answers before, during and after an update, the ten passes after the end,
// starting twice, stopping (also while a poll waits for its reader), and
// starting again after the thread ended.
#include "rm/update_monitor.h"

#include "support/manual_update_pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cwchar>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

using rfidlink::log::CErrorManager;
using rfidlink::rm::CRMSoftwareUpdate;
using rfidlink::rm::kUpdatePassesAfterEnd;
using rfidlink::rm::testing::ManualPacerControl;
using rfidlink::rm::testing::ManualUpdatePacer;
using rfidlink::rm::testing::ManualUpdatePacers;

namespace {

// One answer of the handler's progress query.
struct Answer {
    RFID_STATUS status;
    uint32_t percent;
    const wchar_t *text; // nullptr: the record's text is left as it came
};

// The handler's side: answers from a script, the last one repeated.
class ScriptedReader {
public:
    // The script needs at least one answer, since Poll takes the front one without checking that
    // it exists.
    explicit ScriptedReader(std::deque<Answer> answers) : m_answers(std::move(answers)) {}

    // Runs on the monitor's thread while the test thread may call Polls, hence the mutex. With a
    // script of 10 % and 40 %, four polls answer 10, 40, 40, 40, because the last entry is not
    // popped.
    RFID_STATUS Poll(UPDATE_STATUS_INFO &record)
    {
        const std::lock_guard guard(m_mutex);
        ++m_polls;
        // A copy, not a reference: pop_front destroys the element while the answer is still needed
        // below.
        const Answer answer = m_answers.front();
        if (m_answers.size() > 1)
            m_answers.pop_front();
        record.percentComplete = answer.percent;
        // wcsncpy pads with zeros up to the given count, so a short text leaves nothing behind of
        // a longer one from an earlier poll.
        if (answer.text != nullptr)
            std::wcsncpy(record.statusText, answer.text, MAX_PATH - 1);
        return answer.status;
    }
    int Polls() const
    {
        const std::lock_guard guard(m_mutex);
        return m_polls;
    }

private:
    mutable std::mutex m_mutex;
    std::deque<Answer> m_answers;
    int m_polls = 0;
};

class UpdateMonitorTest : public ::testing::Test {
protected:
    // Starts over with a new reader and control, so the counts of polls, passes and ended threads
    // begin at zero. A test may call it once per case.
    void Make(std::deque<Answer> answers)
    {
        // The old monitor has to go first: its callback holds a plain pointer to the old reader,
        // which the next line frees, and its thread may still be running.
        m_monitor.reset();
        m_reader = std::make_unique<ScriptedReader>(std::move(answers));
        m_control = std::make_shared<ManualPacerControl>();
        // The monitor owns the pacer, but the fixture keeps its own share of the control, so that
        // can still be asked after the monitor is destroyed.
        m_monitor = std::make_unique<CRMSoftwareUpdate>(
            m_errors,
            [reader = m_reader.get()](UPDATE_STATUS_INFO &record, const std::stop_token &) {
                return reader->Poll(record);
            },
            std::make_unique<ManualUpdatePacer>(m_control));
    }

    // Lets the monitor run `passes` passes and waits until it is parked again.
    void Passes(uint32_t passes)
    {
        // Meant for passes that the monitor outlives. For the pass that ends its thread the tests
        // use WaitUntilEnded, because a finished thread does not park again.
        m_control->Step(passes);
        m_control->WaitUntilWaiting();
    }

    ERROR_INFO LastError() const
    {
        ERROR_INFO info{};
        m_errors.GetLastErrorInfo(info);
        return info;
    }

    // Members are destroyed in reverse order, so the monitor goes before the control, the reader
    // and the error manager that it works with. Keep it last.
    CErrorManager m_errors;
    std::unique_ptr<ScriptedReader> m_reader;
    std::shared_ptr<ManualPacerControl> m_control;
    std::unique_ptr<CRMSoftwareUpdate> m_monitor;
};

// A nonzero pattern shows whether a call wrote to the record at all; in a zeroed record a written
// zero would go unnoticed.
UPDATE_STATUS_INFO Filled(uint8_t byte)
{
    UPDATE_STATUS_INFO record;
    std::memset(&record, byte, sizeof record);
    return record;
}

bool SameBytes(const UPDATE_STATUS_INFO &a, const UPDATE_STATUS_INFO &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(UpdateMonitorTest, NothingMonitoredAnswersNoUpdateAndLeavesTheRecord)
{
    // The scripted 50 % would show up in the record if the query polled by itself. The poll count
    // of zero at the end confirms that neither the query nor the stop reaches the reader without a
    // start.
    Make({{RFID_API_SUCCESS, 50, L"copying"}});
    UPDATE_STATUS_INFO record = Filled(0xA5);
    EXPECT_EQ(m_monitor->GetRMUpdateStatus(record), RFID_API_NO_UPDATE_IN_PROGRESS);
    EXPECT_TRUE(SameBytes(record, Filled(0xA5)));
    EXPECT_EQ(LastError().statusCode, RFID_API_NO_UPDATE_IN_PROGRESS);
    EXPECT_EQ(m_monitor->StopMonitorRMUpdate(), RFID_API_NO_UPDATE_IN_PROGRESS);
    EXPECT_EQ(m_reader->Polls(), 0);
}

TEST_F(UpdateMonitorTest, ProgressIsPolledOncePerPassAndReadWithoutThePoll)
{
    Make({{RFID_API_SUCCESS, 10, L"erasing"}, {RFID_API_SUCCESS, 40, L"writing"}});
    ASSERT_EQ(m_monitor->StartMonitorRMUpdate(), RFID_API_SUCCESS);
    m_control->WaitUntilWaiting();
    EXPECT_EQ(m_reader->Polls(), 0); // the first poll comes one pass after the start

    UPDATE_STATUS_INFO record{};
    // Between the start and the first poll the query already succeeds, with 0 percent, so a caller
    // can tell a monitored update from none.
    EXPECT_EQ(m_monitor->GetRMUpdateStatus(record), RFID_API_SUCCESS);
    EXPECT_EQ(record.percentComplete, 0u);

    Passes(1);
    EXPECT_EQ(m_monitor->GetRMUpdateStatus(record), RFID_API_SUCCESS);
    EXPECT_EQ(record.percentComplete, 10u);
    EXPECT_STREQ(record.statusText, L"erasing");

    // The second poll takes 40 % and the third and fourth repeat it. Four polls after four passes
    // also show that the status queries in between caused none of their own.
    Passes(3);
    EXPECT_EQ(m_reader->Polls(), 4);
    EXPECT_EQ(m_monitor->GetRMUpdateStatus(record), RFID_API_SUCCESS);
    EXPECT_EQ(record.percentComplete, 40u);
    EXPECT_STREQ(record.statusText, L"writing");
    EXPECT_TRUE(m_monitor->IsRunning());
}

// The end of an update, however it is seen, stays readable for ten more
// passes; then the monitor ends by itself and answers 602.
TEST_F(UpdateMonitorTest, EndStaysReadableForTenPassesThenNoUpdate)
{
    struct Case {
        const char *name;
        std::deque<Answer> answers;
        RFID_STATUS kept;
        uint32_t keptPercent;
    };
    // In the last case the status kept from the reader equals the one given once monitoring is
    // over. The refused second start and, after the end, the untouched record tell the two apart.
    const Case cases[] = {
        {"first poll 100 %", {{RFID_API_SUCCESS, 100, L"done"}}, RFID_API_SUCCESS, 100},
        {"100 % after progress",
         {{RFID_API_SUCCESS, 30, L"writing"}, {RFID_API_SUCCESS, 100, L"done"}},
         RFID_API_SUCCESS,
         100},
        {"reader reports no update",
         {{RFID_API_NO_UPDATE_IN_PROGRESS, 0, L"idle"}},
         RFID_API_NO_UPDATE_IN_PROGRESS,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.answers);
        ASSERT_EQ(m_monitor->StartMonitorRMUpdate(), RFID_API_SUCCESS);
        // One pass per scripted answer, so the last of these passes is the one that sees the end.
        Passes(static_cast<uint32_t>(c.answers.size()));
        const int polls = m_reader->Polls();
        ASSERT_EQ(polls, static_cast<int>(c.answers.size()));

        // The status is read before each pass, so the last read comes after nine of the ten. With
        // two answers the whole run takes 2 + 10 + 1 = 13 passes but just 2 polls.
        for (uint32_t pass = 0; pass < kUpdatePassesAfterEnd; ++pass) {
            UPDATE_STATUS_INFO record{};
            ASSERT_EQ(m_monitor->GetRMUpdateStatus(record), c.kept);
            EXPECT_EQ(record.percentComplete, c.keptPercent);
            // Monitored, although the update is over.
            EXPECT_EQ(m_monitor->StartMonitorRMUpdate(), RFID_API_UPDATE_IN_PROGRESS);
            EXPECT_EQ(LastError().statusCode, RFID_API_UPDATE_IN_PROGRESS);
            Passes(1);
        }
        EXPECT_TRUE(m_monitor->IsRunning());
        // All the passes after the end are used up and the thread is still parked; this further
        // one makes it finish, so the wait is for its end and not for parking.
        m_control->Step(1);
        m_control->WaitUntilEnded();
        EXPECT_FALSE(m_monitor->IsRunning());
        EXPECT_EQ(m_reader->Polls(), polls); // no poll after the end was seen

        UPDATE_STATUS_INFO record = Filled(0x5A);
        EXPECT_EQ(m_monitor->GetRMUpdateStatus(record), RFID_API_NO_UPDATE_IN_PROGRESS);
        EXPECT_TRUE(SameBytes(record, Filled(0x5A)));
        EXPECT_EQ(m_monitor->StopMonitorRMUpdate(), RFID_API_NO_UPDATE_IN_PROGRESS);
    }
}

TEST_F(UpdateMonitorTest, FailingPollIsReturnedWithWhatTheHandlerWroteAndPollingGoesOn)
{
    // A failed poll is not taken for the end of the update: the second answer can only arrive if
    // the monitor keeps polling after the first.
    Make({{RFID_API_RM_COMMAND_FAILED, 0, L"no answer"}, {RFID_API_SUCCESS, 70, L"writing"}});
    ASSERT_EQ(m_monitor->StartMonitorRMUpdate(), RFID_API_SUCCESS);
    Passes(1);
    UPDATE_STATUS_INFO record{};
    EXPECT_EQ(m_monitor->GetRMUpdateStatus(record), RFID_API_RM_COMMAND_FAILED);
    EXPECT_STREQ(record.statusText, L"no answer");

    Passes(1);
    EXPECT_EQ(m_monitor->GetRMUpdateStatus(record), RFID_API_SUCCESS);
    EXPECT_EQ(record.percentComplete, 70u);
}

TEST_F(UpdateMonitorTest, StopEndsTheThreadAtOnceAndRecordsNothing)
{
    Make({{RFID_API_SUCCESS, 20, L"writing"}});
    ASSERT_EQ(m_monitor->StartMonitorRMUpdate(), RFID_API_SUCCESS);
    Passes(2);
    // Taken before the stop, to show that a successful stop leaves the last error as it was. The
    // second stop below fails and does record its status.
    const ERROR_INFO before = LastError();

    // No step is given: only the stop event ends the wait.
    EXPECT_EQ(m_monitor->StopMonitorRMUpdate(), RFID_API_SUCCESS);
    // Read without waiting, so StopMonitorRMUpdate must not return before the thread has ended.
    EXPECT_EQ(m_control->Ended(), 1u);
    EXPECT_FALSE(m_monitor->IsRunning());
    EXPECT_EQ(LastError().statusCode, before.statusCode);
    EXPECT_EQ(m_control->Passes(), 2u);

    EXPECT_EQ(m_monitor->StopMonitorRMUpdate(), RFID_API_NO_UPDATE_IN_PROGRESS);
    EXPECT_EQ(LastError().statusCode, RFID_API_NO_UPDATE_IN_PROGRESS);
}

TEST_F(UpdateMonitorTest, StartsAgainAfterStopAndAfterEndingByItself)
{
    Make({{RFID_API_SUCCESS, 100, L"done"}});
    ASSERT_EQ(m_monitor->StartMonitorRMUpdate(), RFID_API_SUCCESS);
    // Stopped before a step is given, so this first run makes no poll.
    ASSERT_EQ(m_monitor->StopMonitorRMUpdate(), RFID_API_SUCCESS);

    ASSERT_EQ(m_monitor->StartMonitorRMUpdate(), RFID_API_SUCCESS);
    // The run needs one pass to see 100 %, ten that keep it readable and one to finish: 12 in all.
    // The wait is for a count of two, as the stopped thread was the first to end.
    m_control->Step(kUpdatePassesAfterEnd + 2);
    m_control->WaitUntilEnded(2);
    EXPECT_FALSE(m_monitor->IsRunning());

    ASSERT_EQ(m_monitor->StartMonitorRMUpdate(), RFID_API_SUCCESS);
    UPDATE_STATUS_INFO record{};
    EXPECT_EQ(m_monitor->GetRMUpdateStatus(record), RFID_API_SUCCESS);
    Passes(1);
    // One poll from the second run and one from the third.
    EXPECT_EQ(m_reader->Polls(), 2);
    EXPECT_EQ(m_monitor->GetRMUpdateStatus(record), RFID_API_SUCCESS);
    EXPECT_EQ(record.percentComplete, 100u);
}

// API threads read the status while the monitor polls and ends by itself.
TEST_F(UpdateMonitorTest, ReadersRaceWithTheMonitorEndingByItself)
{
    Make({{RFID_API_SUCCESS, 60, L"writing"}, {RFID_API_SUCCESS, 100, L"done"}});
    ASSERT_EQ(m_monitor->StartMonitorRMUpdate(), RFID_API_SUCCESS);
    // The loop ends through the control's count and not through the status, so it also covers
    // queries made just as the monitor's thread finishes. That is why both statuses are accepted.
    // A failed assertion leaves the lambda alone, and the join below still works.
    std::thread reader([this] {
        UPDATE_STATUS_INFO record{};
        while (m_control->Ended() == 0) {
            const RFID_STATUS status = m_monitor->GetRMUpdateStatus(record);
            ASSERT_TRUE(status == RFID_API_SUCCESS || status == RFID_API_NO_UPDATE_IN_PROGRESS);
        }
    });
    // Two polls, ten passes after the end and the finishing one, 13 in all, are granted at once so
    // that the monitor runs freely against the reading thread.
    m_control->Step(2 + kUpdatePassesAfterEnd + 1);
    m_control->WaitUntilEnded();
    reader.join();
    EXPECT_EQ(m_monitor->StartMonitorRMUpdate(), RFID_API_SUCCESS);
    EXPECT_EQ(m_monitor->StopMonitorRMUpdate(), RFID_API_SUCCESS);
}

TEST_F(UpdateMonitorTest, DestructionStopsARunningMonitor)
{
    Make({{RFID_API_SUCCESS, 20, L"writing"}});
    ASSERT_EQ(m_monitor->StartMonitorRMUpdate(), RFID_API_SUCCESS);
    Passes(1);
    m_monitor.reset();
    // No wait is needed before this: the destructor has to join the thread, or the count could
    // still be zero.
    EXPECT_EQ(m_control->Ended(), 1u);
}

// A poll whose reader holds back its answer ends when the monitor is
// stopped: Stop asks it to through its stop token instead of waiting for
// the answer.
TEST(UpdateMonitorStop, StopEndsAPollThatWaitsForTheReader)
{
    // The callback refers to these locals, so they are declared before the monitor and outlive its
    // thread.
    CErrorManager errors;
    auto control = std::make_shared<ManualPacerControl>();
    std::mutex mutex;
    // The _any variant is needed for the wait that takes a stop token; std::condition_variable has
    // none.
    std::condition_variable_any changed;
    bool polling = false;
    bool released = false; // the test's own way out, should the stop not come
    CRMSoftwareUpdate monitor(
        errors,
        [&](UPDATE_STATUS_INFO &, const std::stop_token &stop) {
            std::unique_lock lock(mutex);
            polling = true;
            changed.notify_all();
            // Returns on a stop request even though released is still false, and gives the mutex
            // back while waiting, so the test can see polling.
            changed.wait(lock, stop, [&] { return released; });
            return RFID_API_RM_COMMAND_FAILED;
        },
        std::make_unique<ManualUpdatePacer>(control));
    ASSERT_EQ(monitor.StartMonitorRMUpdate(), RFID_API_SUCCESS);
    // Not followed by WaitUntilWaiting: the thread is now held inside the poll and does not park.
    control->Step();
    {
        std::unique_lock lock(mutex);
        // Makes sure the stop below meets a poll in progress and not a parked thread.
        changed.wait(lock, [&] { return polling; });
    }
    // Runs on another thread so that the test can limit its wait and release the poll itself.
    auto stopped = std::async(std::launch::async, [&] { return monitor.StopMonitorRMUpdate(); });
    // Only a guard against a stop that waits for ever.
    if (stopped.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // A non-fatal failure, because the poll must still be released: leaving the test here
        // would block in the future's destructor, which waits for the stop.
        ADD_FAILURE() << "the stop waited for the poll";
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    EXPECT_EQ(stopped.get(), RFID_API_SUCCESS);
    EXPECT_EQ(control->Ended(), 1u);
    EXPECT_FALSE(monitor.IsRunning());
}

TEST(UpdatePacerFactory, MonitorsWithoutAPacerGetTheInstalledOne)
{
    CErrorManager errors;
    // Has to exist before the monitor, which is built without a pacer of its own. Stepping the
    // latest control then proves that the monitor runs on the installed pacer.
    ManualUpdatePacers pacers;
    CRMSoftwareUpdate monitor(errors, [](UPDATE_STATUS_INFO &record, const std::stop_token &) {
        record.percentComplete = 5;
        return RFID_API_SUCCESS;
    });
    const std::shared_ptr<ManualPacerControl> control = pacers.Latest();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(monitor.StartMonitorRMUpdate(), RFID_API_SUCCESS);
    control->Step(1);
    control->WaitUntilWaiting();
    UPDATE_STATUS_INFO record{};
    EXPECT_EQ(monitor.GetRMUpdateStatus(record), RFID_API_SUCCESS);
    EXPECT_EQ(record.percentComplete, 5u);
    EXPECT_EQ(monitor.StopMonitorRMUpdate(), RFID_API_SUCCESS);
}

} // namespace
