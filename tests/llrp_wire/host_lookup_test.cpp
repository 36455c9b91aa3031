// Opening a connection by name while the resolver does not answer: Open gives
// up at its time-out, the lookups left running are bounded, and their workers
// are joined once the resolver answers.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "llrp/wire/connection.h"
#include "llrp/wire/host_lookup.h"
#include "llrp_wire/loopback_peer.h"

namespace rfidlink::llrp {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackPeer;

#define EXPECT_CODE(details, expected)                                                                       \
    EXPECT_EQ((details).code, (expected)) << ResultCodeName((details).code) << ": " << (details).text

// A resolver that does not answer until the test lets it, as a dead name
// server looks to Open; then every name is the loopback address.
struct StuckResolver {
    static int Lookup(const char *host, const char *service, const addrinfo *hints, addrinfo **result)
    {
        std::unique_lock guard(lock);
        ++calls;
        lastHost = host;
        answer.wait(guard, [] { return released; });
        return ::getaddrinfo("127.0.0.1", service, hints, result);
    }
    static void Release()
    {
        std::lock_guard guard(lock);
        released = true;
        answer.notify_all();
    }
    static int Calls()
    {
        std::lock_guard guard(lock);
        return calls;
    }
    static std::string LastHost()
    {
        std::lock_guard guard(lock);
        return lastHost;
    }

    static inline std::mutex lock;
    static inline std::condition_variable answer;
    static inline bool released = false;
    static inline int calls = 0;
    static inline std::string lastHost;
};

// Waits for what a worker thread does next; the limit only stops a broken
// build hanging.
template <class Condition> bool Eventually(Condition condition)
{
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

bool WorkersEnd()
{
    return Eventually([] { return detail::LookupWorkers() == 0; });
}

class HostLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(detail::LookupWorkers(), 0u);
        StuckResolver::released = false;
        StuckResolver::calls = 0;
        m_previous = detail::SetLookupFunction(StuckResolver::Lookup);
    }
    void TearDown() override
    {
        StuckResolver::Release();
        EXPECT_TRUE(WorkersEnd());
        detail::SetLookupFunction(m_previous);
    }

    detail::LookupFunction m_previous = nullptr;
};

TEST_F(HostLookup, OpenGivesUpOnALookupThatDoesNotAnswerAtItsTimeOut)
{
    Connection conn;
    const auto start = std::chrono::steady_clock::now();
    const ErrorDetails e = conn.Open("reader.test", 5084, 50);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_CODE(e, ResultCode::ResolveFailed);
    EXPECT_NE(e.text.find("reader.test"), std::string::npos) << e.text;
    EXPECT_NE(e.text.find("timed out"), std::string::npos) << e.text;
    EXPECT_GE(took, 50ms);
    // The resolver is still stuck: only giving up can have ended Open.
    EXPECT_LT(took, 10s);
    EXPECT_EQ(detail::LookupWorkers(), 1u);
    ASSERT_TRUE(Eventually([] { return StuckResolver::Calls() == 1; }));
    EXPECT_EQ(StuckResolver::LastHost(), "reader.test");
    EXPECT_FALSE(conn.IsOpen());
}

TEST_F(HostLookup, AtTheBoundOfLookupsLeftRunningOpenFailsAtOnceUntilTheyEnd)
{
    Connection conn;
    for (std::size_t i = 0; i < kMaxLookupsRunning; ++i)
        EXPECT_CODE(conn.Open("reader.test", 5084, 1), ResultCode::ResolveFailed);
    ASSERT_EQ(detail::LookupWorkers(), kMaxLookupsRunning);

    const auto start = std::chrono::steady_clock::now();
    const ErrorDetails refused = conn.Open("reader.test", 5084, 60000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_CODE(refused, ResultCode::ResolveFailed);
    EXPECT_NE(refused.text.find("still running"), std::string::npos) << refused.text;
    EXPECT_EQ(detail::LookupWorkers(), kMaxLookupsRunning);

    StuckResolver::Release();
    ASSERT_TRUE(WorkersEnd());
    LoopbackPeer peer;
    ASSERT_TRUE(peer.listening());
    const ErrorDetails opened = conn.Open("reader.test", peer.port(), 10000);
    ASSERT_TRUE(opened.ok()) << opened.text;
    EXPECT_EQ(conn.Peer().host, "127.0.0.1");
    EXPECT_EQ(detail::LookupWorkers(), 0u);
    // Every worker called the resolver before it ended, the last one before
    // Open returned; a numeric address never calls it.
    EXPECT_EQ(StuckResolver::Calls(), static_cast<int>(kMaxLookupsRunning) + 1);
    conn.Close();
    ASSERT_TRUE(conn.Open("127.0.0.1", peer.port(), 10000).ok());
    EXPECT_EQ(StuckResolver::Calls(), static_cast<int>(kMaxLookupsRunning) + 1);
}

} // namespace
} // namespace rfidlink::llrp
