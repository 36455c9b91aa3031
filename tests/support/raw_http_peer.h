// A raw HTTP peer for tests of what a client does on the wire: a listening
// socket on 127.0.0.1 and an ephemeral port, served by one thread. Each
// request read whole (the header block, then Content-Length bytes of body)
// goes to the test's answer function, which gives the bytes to send back as
// they are (the connection is closed after them) or holds the request: no
// byte is ever sent on that connection, which stays open until the peer is
// destroyed. Bytes that never make a request (a TLS handshake sent to a
// plain port) are kept and counted as a connection only.
//
// The counts are exact as of the call: before answering, the serving thread
// takes in every connection the kernel has completed and every byte the
// clients have sent by then, so a client call that has returned is fully
// seen.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rfidlink::testing {

class RawHttpPeer {
public:
    struct Answer {
        bool hold = false;
        std::string bytes; // sent when not holding, then the connection is closed
    };
    // Called on the serving thread with the whole request (headers and body).
    using AnswerFunction = std::function<Answer(const std::string &request)>;

    // Holds every request.
    RawHttpPeer();
    explicit RawHttpPeer(AnswerFunction answer);
    ~RawHttpPeer();
    RawHttpPeer(const RawHttpPeer &) = delete;
    RawHttpPeer &operator=(const RawHttpPeer &) = delete;

    // 0 when the socket could not be set up.
    uint16_t Port() const { return m_port; }

    std::size_t Connections();
    std::vector<std::string> Requests();
    std::size_t HeldRequests();
    // Waits until `count` requests have arrived: false when `guard` passed
    // first (a guard against a hang, not a time the test depends on).
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds guard);

    // An HTTP/1.0 reply with `status` (e.g. "200 OK"), `headers` (each line
    // ending in CR LF) and `body`, its length given.
    static std::string Reply(const std::string &status, const std::string &body,
                             const std::string &headers = {});

private:
    struct Connection {
        int fd = -1;
        std::string received;
        bool held = false;
    };

    void Serve();
    // Takes in every pending connection and every byte sent so far.
    void Sweep(std::vector<Connection> &connections);
    // Reads what `connection` has; false when its client closed it (or sent too much).
    bool Receive(Connection &connection);
    // Answers the requests complete in the connection's buffer; false once one was answered
    // (the connection is then closed).
    bool AnswerRequests(Connection &connection);
    // Waits until the serving thread swept after this call began.
    void Settle();

    AnswerFunction m_answer;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    uint16_t m_port = 0;
    std::thread m_thread;

    std::mutex m_lock; // guards everything below
    std::condition_variable m_changed;
    bool m_stop = false;
    uint64_t m_settleWanted = 0;
    uint64_t m_settleDone = 0;
    std::size_t m_connections = 0;
    std::size_t m_held = 0;
    std::vector<std::string> m_requests;
};

} // namespace rfidlink::testing
