// The frame every reader export runs in: trace lines, parameter checks, the
// last-error record, and calls racing a disconnect.
#include "api/export_frame.h"
#include "api_fixture.h"

#include <atomic>
#include <barrier>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace rfidlink::api::testing {
namespace {

// An export written the way every export of the library is, for the tests:
// two pointer checks, then an operation that does what the test asks.
enum class Behaviour { Succeed, Refuse, ThrowBadAlloc, Throw };
// Counts how often the operation body was entered, so a test can show that a failed check kept it
// from running. The tests of this file share it, so the one that reads it sets it to 0 first. It
// is atomic because the disconnect race calls Test_Export from eight threads.
std::atomic<int> g_operationCalls{0};

// The pointers are compared with null and not read, so callers may pass one address twice. The
// order of the checks matters: with both pointers null the recorded message is "pFirst is NULL",
// and the second check leaves no trace.
RFID_STATUS Test_Export(RFID_HANDLE32 handle, const int *first, const int *second, Behaviour behaviour)
{
    return ReaderExport(RFIDLINK_SITE("Test_Export"), handle,
                        {{first != nullptr, "pFirst is NULL"}, {second != nullptr, "pSecond is NULL"}},
                        [&](ReaderCall &call) -> RFID_STATUS {
                            ++g_operationCalls;
                            switch (behaviour) {
                            case Behaviour::Succeed:
                                // The status comes from a call on the reader itself and not from a
                                // constant, so this path really uses the object the frame hands
                                // over. The disconnect race depends on that.
                                return call.reader.Reserved();
                            case Behaviour::Refuse:
                                return call.Refuse(RFID_API_FEATURE_NOT_SUPPORTED, "not here");
                            case Behaviour::ThrowBadAlloc:
                                throw std::bad_alloc();
                            case Behaviour::Throw:
                                throw std::runtime_error("boom");
                            }
                            // Reached only with a value outside the four enumerators, since each
                            // case returns or throws. The lambda has a declared return type and
                            // must not run off its end.
                            return RFID_API_UNKNOWN_ERROR;
                        });
}

// Joins tag, function and message with single spaces and leaves out what changes from run to run,
// such as times and source line numbers. A whole trace file can then be compared with one literal
// list, for example "INF Test_Export ENTER".
std::vector<std::string> Messages(const TraceFile &file)
{
    std::vector<std::string> out;
    for (const TraceLine &line : file.lines)
        out.push_back(line.tag + " " + line.function + " " + line.message);
    return out;
}

TEST_F(ApiTest, TraceFileLinesHaveTheTraceLogFormatAndACallWritesExactlyEnterAndExit)
{
    const RFID_HANDLE32 handle = Connect();
    EXPECT_FALSE(std::filesystem::exists(TracePath("127.0.0.1"))); // nothing until a level is set

    // The call that switches tracing on writes only its EXIT line.
    ASSERT_EQ(RFID_SetTraceLevel(handle, RFID_TRACE_LEVEL_INFO), RFID_API_SUCCESS);
    // Made with tracing already on, so this second call gets both its lines. That is why the
    // expected list starts with a lone EXIT and then has an ENTER and EXIT pair for the same
    // function.
    ASSERT_EQ(RFID_SetTraceLevel(handle, RFID_TRACE_LEVEL_INFO), RFID_API_SUCCESS);
    ERROR_INFO info{};
    ASSERT_EQ(RFID_GetLastErrorInfoW(handle, &info), RFID_API_SUCCESS);
    const int value = 0;
    ASSERT_EQ(Test_Export(handle, &value, &value, Behaviour::Succeed), RFID_API_SUCCESS);

    const TraceFile file = ReadTraceFile(TracePath("127.0.0.1"));
    // A line that did not parse would otherwise go unnoticed, or show up below as a confusing
    // difference between the lists.
    ASSERT_EQ(file.lines.size(), file.raw.size()) << "every line parses";
    EXPECT_TRUE(file.endsWithLineFeed);
    // One EXIT from the first call and a pair from each of the three calls after it: 1 + 3 * 2 = 7
    // lines. Comparing the full list also catches a call that writes an extra line.
    const std::vector<std::string> expected{
        "INF RFID_SetTraceLevel EXIT Status: Function succeeded",
        "INF RFID_SetTraceLevel ENTER",
        "INF RFID_SetTraceLevel EXIT Status: Function succeeded",
        "INF RFID_GetLastErrorInfoW ENTER",
        "INF RFID_GetLastErrorInfoW EXIT Status: Function succeeded",
        "INF Test_Export ENTER",
        "INF Test_Export EXIT Status: Function succeeded",
    };
    EXPECT_EQ(Messages(file), expected);
    // The comparison above does not stop the test when it fails, and front() on an empty vector is
    // undefined, so this check has to be a fatal one.
    ASSERT_FALSE(file.lines.empty());
    EXPECT_FALSE(file.lines.front().sincePrevious.has_value()); // "(Begin   )"
    // Starts at 1 because the first line has no line before it to measure from.
    for (std::size_t i = 1; i < file.lines.size(); ++i)
        EXPECT_TRUE(file.lines[i].sincePrevious.has_value());
    for (const TraceLine &line : file.lines)
        EXPECT_GT(line.line, 0);
}

TEST_F(ApiTest, FirstFailingCheckIsRecordedTracedAndTheOperationIsNotCalled)
{
    const RFID_HANDLE32 handle = Connect();
    // At this level the ENTER and EXIT lines stay out of the file, including those of this call,
    // so the expected list below holds just the three refusals.
    ASSERT_EQ(RFID_SetTraceLevel(handle, RFID_TRACE_LEVEL_ERROR), RFID_API_SUCCESS);
    const int value = 0;
    // The counter is global and may hold calls from tests that ran earlier in the same process.
    g_operationCalls = 0;

    EXPECT_EQ(Test_Export(handle, nullptr, nullptr, Behaviour::Succeed), RFID_API_PARAM_ERROR);
    EXPECT_EQ(Test_Export(handle, &value, nullptr, Behaviour::Succeed), RFID_API_PARAM_ERROR);
    EXPECT_EQ(g_operationCalls, 0);
    // Read before the Refuse call below, which would replace the record. It holds the second
    // refusal, so a later error overwrites an earlier one even when the status is the same.
    const ERROR_INFO info = LastError(handle);
    EXPECT_EQ(info.statusCode, RFID_API_PARAM_ERROR);
    EXPECT_STREQ(info.statusDesc, L"Invalid parameter given");
    EXPECT_STREQ(info.vendorMessage, L"pSecond is NULL");

    EXPECT_EQ(Test_Export(handle, &value, &value, Behaviour::Refuse), RFID_API_FEATURE_NOT_SUPPORTED);
    // Here both checks passed and the refusal came from inside the operation, so the count is 1.
    // Both kinds of refusal end up in the trace in the same form, status text first and detail
    // after it.
    EXPECT_EQ(g_operationCalls, 1);

    const TraceFile file = ReadTraceFile(TracePath("127.0.0.1"));
    const std::vector<std::string> expected{
        "ERR Test_Export Invalid parameter given. pFirst is NULL",
        "ERR Test_Export Invalid parameter given. pSecond is NULL",
        "ERR Test_Export Functionality Not Supported by Reader. not here",
    };
    EXPECT_EQ(Messages(file), expected);
}

TEST_F(ApiTest, NoExceptionLeavesTheFrame)
{
    const RFID_HANDLE32 handle = Connect();
    const int value = 0;
    // Both exceptions derive from std::exception, yet they must give different statuses, so the
    // frame has to tell std::bad_alloc apart from the rest.
    EXPECT_EQ(Test_Export(handle, &value, &value, Behaviour::ThrowBadAlloc), RFID_API_CANNOT_ALLOC_MEM);
    EXPECT_EQ(Test_Export(handle, &value, &value, Behaviour::Throw), RFID_API_UNKNOWN_ERROR);
    // The reader lock was released on the way out.
    EXPECT_EQ(Test_Export(handle, &value, &value, Behaviour::Succeed), RFID_API_SUCCESS);
}

TEST_F(ApiTest, LastErrorHoldsTheLastRefusalInBothForms)
{
    const RFID_HANDLE32 handle = Connect();
    const int value = 0;
    EXPECT_EQ(Test_Export(handle, nullptr, &value, Behaviour::Succeed), RFID_API_PARAM_ERROR);
    // The reader is still connected, so reconnecting is refused. This replaces the parameter error
    // recorded just before, and the checks below expect this second refusal.
    EXPECT_EQ(RFID_Reconnect(handle), RFID_API_CONNECTION_EXISTS);
    // A success does not clear the record.
    EXPECT_EQ(Test_Export(handle, &value, &value, Behaviour::Succeed), RFID_API_SUCCESS);

    ERROR_INFO wide{};
    ASSERT_EQ(RFID_GetLastErrorInfoW(handle, &wide), RFID_API_SUCCESS);
    EXPECT_EQ(wide.statusCode, RFID_API_CONNECTION_EXISTS);
    EXPECT_STREQ(wide.statusDesc, L"Connection Already exists");
    // The structure starts zeroed, so a year of 0 would mean that the time stamp was not filled
    // in.
    EXPECT_NE(wide.timeStamp.wYear, 0);

    ERROR_INFOA narrow{};
    ASSERT_EQ(RFID_GetLastErrorInfoA(handle, &narrow), RFID_API_SUCCESS);
    EXPECT_EQ(narrow.statusCode, wide.statusCode);
    // Equal bytes show that the time belongs to the stored refusal. A time taken at each query
    // could differ between the two calls.
    EXPECT_EQ(std::memcmp(&narrow.timeStamp, &wide.timeStamp, sizeof wide.timeStamp), 0);
    EXPECT_STREQ(narrow.statusDesc, "Connection Already exists");
    std::string detail;
    for (const wchar_t *c = wide.vendorMessage; *c != 0; ++c)
        detail.push_back(static_cast<char>(*c)); // the session's details are ASCII
    EXPECT_EQ(narrow.vendorMessage, detail);

    // A NULL record is refused and leaves the stored one as it was.
    EXPECT_EQ(RFID_GetLastErrorInfoW(handle, nullptr), RFID_API_PARAM_ERROR);
    EXPECT_EQ(RFID_GetLastErrorInfoA(handle, nullptr), RFID_API_PARAM_ERROR);
    ERROR_INFO again{};
    ASSERT_EQ(RFID_GetLastErrorInfoW(handle, &again), RFID_API_SUCCESS);
    // Comparing the whole structure covers the time stamp too: had one of the NULL calls been
    // stored as a new error, the status, the message or the time would differ here.
    EXPECT_EQ(std::memcmp(&again, &wide, sizeof wide), 0);
}

TEST_F(ApiTest, ConnectAndDisconnectTraceTheirOwnEnterAndExitLines)
{
    // A level can be set through a handle only after connecting, which is too late for the ENTER
    // line of the connect itself. The initial level in the environment has tracing on from the
    // start.
    core::ReaderEnvironment tracing = core::CurrentReaderEnvironment();
    tracing.initialTraceLevel = RFID_TRACE_LEVEL_INFO;
    const core::ReaderEnvironment previous = core::SetReaderEnvironment(tracing);
    RFID_HANDLE32 handle = 0;
    const RFID_STATUS status = RFID_ConnectW(&handle, L"127.0.0.1", m_reader.Port(), 0, nullptr);
    // Put back before the status is asserted. A failing ASSERT leaves the test at once, and later
    // tests in the process would then connect with tracing switched on.
    core::SetReaderEnvironment(previous);
    ASSERT_EQ(status, RFID_API_SUCCESS);
    ASSERT_EQ(RFID_Disconnect(handle), RFID_API_SUCCESS);

    std::vector<std::string> exports;
    // Filters by the export prefix, so lines written by other functions during the connection do
    // not affect the comparison.
    for (const TraceLine &line : ReadTraceFile(TracePath("127.0.0.1")).lines)
        if (line.function.starts_with("RFID_"))
            exports.push_back(line.function + " " + line.message);
    // These two exports have line forms of their own: the connect's ENTER carries host and port,
    // and its EXIT has a dash before "Status", unlike the frame's "EXIT Status:".
    const std::vector<std::string> expected{
        "RFID_ConnectW ENTER [Hostname: 127.0.0.1, Port: " + std::to_string(m_reader.Port()) + "]",
        "RFID_ConnectW EXIT - Status: Function succeeded",
        "RFID_Disconnect ENTER", // the file is closed before the EXIT line
    };
    EXPECT_EQ(exports, expected);
}

// A call that looked the reader up and then waited for the reader lock while
// a disconnect began gives up once it has the lock, without running.
TEST_F(ApiTest, CallWaitingForTheReaderLockGivesUpWhenADisconnectBeganMeanwhile)
{
    const RFID_HANDLE32 handle = Connect();
    // A raw pointer adds no owner, so it does not disturb the use counts compared below. The entry
    // stays alive while it is polled, because the holder's call is still in progress on it.
    const ReaderEntry *entry = Entry(handle).get();
    std::promise<void> holding;
    std::promise<void> release;
    // Occupies the reader lock: its operation signals that it is running and then sleeps until the
    // test releases it.
    std::thread holder([&] {
        ReaderExport(RFIDLINK_SITE("Test_Holder"), handle, [&](ReaderCall &) {
            holding.set_value();
            release.get_future().wait();
            return RFID_API_SUCCESS;
        });
    });
    // Without this wait the waiter could take the lock first and run, and the situation under test
    // would not arise.
    holding.get_future().wait();

    // Taken in the same way as in the loop below, so a temporary owner counts on both sides and a
    // rise means that the waiter has looked the reader up.
    const long usersBefore = Entry(handle).use_count();
    std::atomic<bool> waiterRan{false};
    std::future<RFID_STATUS> waiter = std::async(std::launch::async, [&] {
        return ReaderExport(RFIDLINK_SITE("Test_Waiter"), handle, [&](ReaderCall &) {
            waiterRan = true;
            return RFID_API_SUCCESS;
        });
    });
    // The waiter holds the reader once it has looked it up; it then blocks on the lock.
    while (Entry(handle).use_count() <= usersBefore)
        std::this_thread::yield();
    // Runs on another thread so that this one stays free to release the holder, whatever the
    // disconnect has to wait for. Its result is fetched only after the release.
    std::future<RFID_STATUS> disconnect =
        std::async(std::launch::async, [&] { return RFID_Disconnect(handle); });
    // The holder may be released only once closing is set. Released earlier, the waiter could get
    // the lock before the disconnect began and would rightly succeed.
    while (!entry->closing.load())
        std::this_thread::yield();
    Forget(handle);

    release.set_value();
    holder.join();
    EXPECT_EQ(waiter.get(), RFID_API_INVALID_HANDLE);
    EXPECT_FALSE(waiterRan.load());
    EXPECT_EQ(disconnect.get(), RFID_API_SUCCESS);
}

// Many threads call exports on one reader while another thread disconnects
// it: nothing crashes, no call runs on a destroyed reader (the sanitizers
// watch), and every call that begins after the disconnect returned gets
// RFID_API_INVALID_HANDLE.
TEST_F(ApiTest, CallsRacingADisconnectNeverReachADestroyedReader)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        const RFID_HANDLE32 handle = Connect();
        std::atomic<bool> disconnected{false};
        std::atomic<int> lateSuccesses{0};
        std::atomic<int> unexpected{0};
        // One place for each caller and one for the test thread, 8 + 1 = 9. The disconnect
        // therefore starts only after every caller has arrived, normally after 21 calls (i from 0
        // to 20).
        std::barrier started(kThreads + 1);
        std::vector<std::thread> callers;
        for (int t = 0; t < kThreads; ++t) {
            callers.emplace_back([&, t] {
                const int value = t;
                bool arrived = false;
                int invalidSeen = 0;
                // Ends after three invalid handle results and not after a fixed number of calls,
                // so each thread keeps calling through the disconnect and past it.
                for (int i = 0; invalidSeen < 3; ++i) {
                    // Must be read before the call. If it is true, the disconnect had returned
                    // before this call began, and a success is an error. Read afterwards, it would
                    // also blame calls that began earlier and merely overlapped.
                    const bool after = disconnected.load();
                    RFID_STATUS status = RFID_API_SUCCESS;
                    // The thread number shifts the choice, so different exports overlap: at i = 0,
                    // threads 0, 1 and 2 take cases 0, 1 and 2.
                    switch ((i + t) % 3) {
                    case 0:
                        status = Test_Export(handle, &value, &value, Behaviour::Succeed);
                        break;
                    case 1: {
                        ERROR_INFO info{};
                        status = RFID_GetLastErrorInfoW(handle, &info);
                        break;
                    }
                    default:
                        status = RFID_SetTraceLevel(handle, RFID_TRACE_LEVEL_INFO);
                        break;
                    }
                    // During the race both success and an invalid handle are right answers. Any
                    // other status is counted as unexpected, and a success is wrong only when the
                    // disconnect had already returned.
                    if (status == RFID_API_INVALID_HANDLE)
                        ++invalidSeen;
                    else if (status != RFID_API_SUCCESS)
                        ++unexpected;
                    else if (after)
                        ++lateSuccesses;
                    if (!arrived && i >= 20) {
                        arrived = true;
                        started.arrive_and_wait();
                    }
                }
                // A thread that leaves the loop before its 21st call has not reached the barrier
                // yet. Without this arrival the others and the test thread would wait there
                // forever.
                if (!arrived)
                    started.arrive_and_wait();
            });
        }
        started.arrive_and_wait(); // every caller is busy with the reader
        EXPECT_EQ(RFID_Disconnect(handle), RFID_API_SUCCESS);
        // Set only after RFID_Disconnect has returned, which is what gives the callers' reading of
        // it its meaning.
        disconnected = true;
        Forget(handle);
        // The callers use the locals of this round by reference, so they must end before the
        // counters are checked and the round's scope closes.
        for (std::thread &caller : callers)
            caller.join();
        EXPECT_EQ(lateSuccesses, 0);
        EXPECT_EQ(unexpected, 0);
        EXPECT_EQ(Registry().LookupReader(handle, false), nullptr);
    }
}

} // namespace
} // namespace rfidlink::api::testing
