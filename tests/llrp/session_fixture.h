// Shared pieces of the session tests: a session built on its per-reader data
// and error manager without a reader object, tracing every level into a
// temporary folder, with short waits so that no test sits out a real
// time-out; and application event handles that close themselves.
#pragma once

#include "events/rfid_global_data.h"
#include "llrp/codec/encoder.h"
#include "llrp/llrp_fw.h"
#include "log/error_manager.h"
#include "log/trace_lines.h"
#include "platform/event_object.h"
#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <rfidlink/event_data.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace rfidlink::llrp::testing {

using namespace std::chrono_literals;

// For what the session gives no signal of (reports processed, trace lines
// written after the event a test waits for): looks again until it holds or
// the limit passes.
template <class Predicate> bool Eventually(Predicate holds, std::chrono::milliseconds limit = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// The bytes of `message`, as a reader would send them.
inline std::vector<uint8_t> Frame(const Message &message)
{
    std::vector<uint8_t> frame;
    const ErrorDetails error = Encode(message, frame);
    EXPECT_TRUE(error.ok()) << error.text;
    return frame;
}

// A registered application event, closed with the test.
class AppEvent {
public:
    AppEvent() : m_handle(platform::EventObject::CreateHandle(false, false)) {}
    ~AppEvent() { platform::EventObject::CloseHandle(m_handle); }
    AppEvent(const AppEvent &) = delete;
    AppEvent &operator=(const AppEvent &) = delete;
    RFID_EVENT_HANDLE handle() const { return m_handle; }
    bool WaitFor(std::chrono::milliseconds timeout) const
    {
        return RFID_WaitForEvent(m_handle, static_cast<uint32_t>(timeout.count())) == RFID_WAIT_OBJECT_0;
    }

private:
    RFID_EVENT_HANDLE m_handle;
};

class SessionTest : public ::testing::Test {
protected:
    // The response time-out of most tests: long enough for a loaded machine,
    // short enough that ten of them pass quickly where a test wants them to.
    static constexpr uint32_t kResponseTimeoutMs = 300;

    SessionTest() { m_errors.InitTrace(L"session", RFID_TRACE_LEVEL_ALL); }

    void SetUp() override
    {
        m_global.responseTimeoutMs = kResponseTimeoutMs;
        m_global.connectTimeoutMs = 2000;
        m_global.ResetPrivateStats();
    }

    CLlrpFW &Session(LlrpSessionTimings timings = ShortTimings())
    {
        if (!m_session)
            m_session = std::make_unique<CLlrpFW>(LlrpSessionContext{m_global, m_data, timings, {}});
        return *m_session;
    }
    static LlrpSessionTimings ShortTimings()
    {
        LlrpSessionTimings timings;
        timings.connectionAttemptWaitMs = 2000;
        timings.lostRetryMs = 10;
        timings.idleReceiveMs = 5;
        return timings;
    }
    void CloseSession() { m_session.reset(); }

    RFID_STATUS LastStatus() const
    {
        ERROR_INFO info{};
        m_errors.GetLastErrorInfo(info);
        return info.statusCode;
    }
    TraceFile Trace() const { return ReadTraceFile(m_folder.path() / "session_0.txt"); }
    // Lines of a level ("ERR", "WRN", "INF", "VER") containing `part`.
    std::size_t CountLines(std::string_view tag, std::string_view part) const
    {
        const TraceFile file = Trace();
        return static_cast<std::size_t>(
            std::count_if(file.lines.begin(), file.lines.end(), [&](const TraceLine &l) {
                return l.tag == tag && l.message.find(part) != std::string::npos;
            }));
    }
    RFID_PRIVATE_STATS Stats() const
    {
        RFID_PRIVATE_STATS stats{};
        m_global.GetPrivateStats(stats);
        return stats;
    }
    events::CEventManager &Events() { return *m_global.EventManager(); }
    uint32_t DisconnectionReason()
    {
        DISCONNECTION_EVENT_DATA data{};
        EXPECT_EQ(Events().GetEventData(DISCONNECTION_EVENT, &data), RFID_API_SUCCESS);
        return data.reason;
    }

    TempFolder m_folder;
    log::CErrorManager m_errors{log::TraceOptions{log::kTraceFileLimit, m_folder.path().string()}};
    events::CRfidGlobalData m_global{&m_errors};
    LlrpReaderData m_data;
    std::unique_ptr<CLlrpFW> m_session;
};

} // namespace rfidlink::llrp::testing
