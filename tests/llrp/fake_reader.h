// A reader on a loopback port that keeps its state across connections (the
// emulator starts every connection afresh): one emulator session serves each
// client in turn, so a client that reconnects finds the configuration it
// left. A test may replace the first message of a connection, send bytes of
// its own before it, and intercept requests before the session answers them
// (with messages, or with frames as raw bytes that need not decode).
#pragma once

#include "llrp/codec/codec.h"
#include "llrp/wire/connection.h"
#include "sim/reader_session.h"
#include "sim/tag_population.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace rfidlink::llrp::testing {

class FakeReader {
public:
    // Given a request, frames to send instead of the session's answer; nullopt lets the session answer.
    using Interceptor = std::function<std::optional<std::vector<Message>>(const Message &)>;
    using Frames = std::vector<std::vector<uint8_t>>;
    using RawInterceptor = std::function<std::optional<Frames>(const Message &)>;

    FakeReader();
    ~FakeReader();
    FakeReader(const FakeReader &) = delete;
    FakeReader &operator=(const FakeReader &) = delete;

    uint16_t Port() const { return m_port; }
    // Replaces the ConnectionAttemptEvent of the next connections.
    void SetGreeting(Message greeting);
    // Bytes sent before the ConnectionAttemptEvent of the next connections.
    void SetGreetingPrefix(std::vector<uint8_t> bytes);
    void SetInterceptor(Interceptor interceptor);
    void SetRawInterceptor(RawInterceptor interceptor);
    // Pause between the frames of one intercepted answer, so that the client
    // has taken the first before the next arrives.
    void SetAnswerGap(std::chrono::milliseconds gap) { m_answerGap = gap.count(); }
    // Sends `message` to the current client, unasked; false without one.
    bool Send(const Message &message);
    // Closes the current client's socket.
    void DropClient();
    // Changes the configuration as another client would.
    void BumpConfigState();
    uint32_t ConfigStateValue();
    std::size_t Connections() const { return m_connections.load(); }

private:
    void Serve();
    void ServeClient(int fd);
    void SendAll(Connection &connection, const Frames &frames, bool gaps = false);

    sim::TagPopulation m_tags;
    std::mutex m_lock; // guards m_session, m_greeting, m_greetingPrefix, m_interceptor, m_client
    std::unique_ptr<sim::ReaderSession> m_session;
    std::optional<Message> m_greeting;
    std::vector<uint8_t> m_greetingPrefix;
    RawInterceptor m_interceptor;
    Connection *m_client = nullptr;
    int m_listenFd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_answerGap{0};
    std::atomic<std::size_t> m_connections{0};
    std::thread m_thread;
};

} // namespace rfidlink::llrp::testing
