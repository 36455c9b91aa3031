// The emulated reader on the network: listens (or, reader-initiated, connects
// out), serves one client at a time and the next one after it, each with a
// fresh ReaderSession, and misbehaves on request.
//
// Threads: Start() creates the accepting thread (in reader-initiated mode, the
// connecting thread); each client gets a connection thread running its
// session's timers and a receive thread that decodes and answers requests.
// A client arriving while another is served is refused with a
// ConnectionAttemptEvent saying a connection exists. Stop() (or the destructor) ends and joins
// both; every public call may be made from any thread. The session lock
// guards the current session and the fault settings; frames are sent outside
// it (the connection serialises senders).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "llrp/wire/connection.h"
#include "sim/reader_session.h"
#include "sim/sim_config.h"
#include "sim/tag_population.h"

namespace rfidlink::sim {

struct ServerOptions {
    std::string address = "127.0.0.1";
    uint16_t port = 5084; // 0: an ephemeral port, see Port()
    // Reader-initiated mode: connect to this host and port instead of listening.
    std::string connectHost;
    uint16_t connectPort = 0;
    Capabilities capabilities;
    SessionOptions session;
    // Largest frame accepted from a client.
    std::size_t maxFrameBytes = 1u << 20;
    // Log lines (verbose dumps, connection events); none when empty.
    std::function<void(const std::string &)> log;
    bool verbose = false;
    // Keep the reader's state (configuration, specs, held reports) from one
    // client to the next, as a real reader does; off: every client starts afresh.
    bool keepState = false;
};

// Misbehaviour chosen by a test; applies to the current and later connections.
struct Faults {
    bool silent = false;    // read requests, answer nothing (a dead peer)
    bool keepalives = true; // send KEEPALIVE at the period the client set
    std::chrono::milliseconds keepaliveDelay{0};
    std::chrono::milliseconds responseDelay{0}; // before each answer to a request
    uint32_t messageIdOffset = 0;               // added to the MessageID of answers
};

class ReaderServer {
public:
    ReaderServer(ServerOptions options, TagPopulation &tags);
    ~ReaderServer();
    ReaderServer(const ReaderServer &) = delete;
    ReaderServer &operator=(const ReaderServer &) = delete;

    // Binds and listens (or starts connecting out); when it returns true the
    // port is known. On failure returns false with the reason.
    bool Start(std::string &error);
    void Stop();
    uint16_t Port() const { return port_; }

    // Number of connections accepted so far, and a wait for a count.
    std::size_t Connections() const;
    bool WaitForConnections(std::size_t count, std::chrono::milliseconds timeout) const;
    // Whether a client is connected now, and a wait until none is (the
    // emulator has seen the last client go).
    bool Connected() const;
    bool WaitUntilIdle(std::chrono::milliseconds timeout) const;

    Faults GetFaults() const;
    void SetFaults(const Faults &faults);
    // See ReaderSession::SetThroughput.
    void SetThroughput(uint32_t tagsPerReport, uint32_t tagsPerSecond = 0, bool stamps = false);

    // Act on the current connection; false when none. What they send is
    // queued for the serving thread, so they return at once.
    bool CloseConnection();
    bool SendRaw(std::vector<uint8_t> frame);
    bool SendConnectionCloseEvent();
    bool SendReportBurst(std::size_t reports, std::size_t tagsPerReport);
    bool SetGpi(uint16_t port, bool high);
    bool SetAntennaConnected(uint16_t antenna, bool connected);
    bool SendReaderException(const std::string &text);
    // The level the client last wrote to a GPO port: the current client's,
    // else the kept state's (keepState); nullopt without either or such a port.
    std::optional<bool> GpoState(uint16_t port) const;

    // Frames that break the rules: a message whose parameter overruns it, and
    // one announcing `bytes` in total (sent whole).
    static std::vector<uint8_t> MalformedFrame();
    static std::vector<uint8_t> OversizedFrame(std::size_t bytes);

private:
    struct Live; // the current connection

    void Serve();
    void ServeOutgoing();
    void CountConnection();
    void ServeCounted(std::shared_ptr<Live> live);
    void Refuse(llrp::Connection &conn);
    void ServeConnection(std::shared_ptr<Live> live);
    void ReceiveLoop(Live &live);
    // Sends what a session produced once every earlier ticket's output has
    // gone; injected frames go out even when silent.
    void Deliver(Live &live, Outbox &out, bool injected, uint64_t ticket);
    void Log(const std::string &line) const;
    void ApplyFaults(ReaderSession &session) const;
    // Runs fn on the current session under the session lock and sends its output.
    bool WithSession(const std::function<void(ReaderSession &, Outbox &)> &fn);

    ServerOptions options_;
    TagPopulation &tags_;
    int listenFd_ = -1;
    int wakeFd_ = -1; // eventfd: wakes the serving thread's accept wait
    std::atomic<uint16_t> port_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;

    mutable std::mutex sessionLock_; // guards live_, faults_, throughput_ and the session in live_
    std::condition_variable wake_;
    std::shared_ptr<Live> live_;
    Faults faults_;
    struct ThroughputSetting {
        uint32_t tagsPerReport = 0;
        uint32_t tagsPerSecond = 0;
        bool stamps = false;
    };
    std::optional<ThroughputSetting> throughput_;
    std::unique_ptr<ReaderSession::State> kept_; // the last client's state, with keepState

    mutable std::mutex countLock_; // guards connections_ and finished_
    mutable std::condition_variable countChanged_;
    std::size_t connections_ = 0;
    std::size_t finished_ = 0;
};

} // namespace rfidlink::sim
