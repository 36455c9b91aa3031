// The emulated reader on the network: listens (or, reader-initiated, connects
// out), serves one client at a time and the next one after it, each with a
// fresh ReaderSession, and misbehaves on request.
//
// Threads: the reader is served by a ServeLoop, its own (one thread) or one
// that many readers share (ServerOptions::loop): the loop accepts or
// connects, reads and answers requests, runs the session's timers and writes
// what the session made, without blocking, in the order it was made. A
// client arriving while another is served is refused with a
// ConnectionAttemptEvent saying a connection exists. Every public call may
// be made from any thread; what it sends is queued for the loop. Stop() (or
// the destructor) closes the sockets and returns once the loop has let go of
// the reader. The reader's lock guards the connection, the session, the
// fault settings and the kept state.
#pragma once

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/reader_session.h"
#include "sim/serve_loop.h"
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
    // The loop that serves the reader, started, outliving it (shared by many
    // readers); none: a loop of its own, started by Start().
    ServeLoop *loop = nullptr;
};

// Misbehaviour chosen by a test; applies to the current and later connections.
struct Faults {
    bool silent = false;    // read requests, answer nothing (a dead peer)
    bool keepalives = true; // send KEEPALIVE at the period the client set
    std::chrono::milliseconds keepaliveDelay{0};
    std::chrono::milliseconds responseDelay{0}; // before each answer to a request
    uint32_t messageIdOffset = 0;               // added to the MessageID of answers
};

class ReaderServer : private ServeLoop::Client {
public:
    ReaderServer(ServerOptions options, TagPopulation &tags);
    ~ReaderServer() override;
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
    // queued for the serving loop, so they return at once.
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
    using Now = SimClock::time_point;
    struct Live; // the current connection

    // ServeLoop::Client, on the loop; each takes the reader's lock.
    void Attach(ServeLoop &loop) override;
    void Detach(ServeLoop &loop) override;
    void OnReady(uint64_t token, uint32_t events) override;
    Now Run(Now now) override;

    // On the loop, under the reader's lock.
    void Accept(Now now);
    void Serve(int fd, Now now);
    void Refuse(int fd);
    void Connect(Now now);
    void ConnectDone(Now now);
    void Work(Live &live, Now now);
    void TakeFrames(Live &live, Now now);
    void UpdateWatch(Live &live);
    void Finish();
    Now NextWork() const;
    // Queues what a session produced; injected frames go out even when silent.
    void Send(Live &live, Outbox &out, bool injected);
    void CountConnection();
    void Log(const std::string &line) const;
    void ApplyFaults(ReaderSession &session) const;
    // Runs fn on the current session under the reader's lock and sends its output.
    bool WithSession(const std::function<void(ReaderSession &, Outbox &)> &fn);

    ServerOptions options_;
    TagPopulation &tags_;
    std::unique_ptr<ServeLoop> ownLoop_;
    ServeLoop *loop_;
    bool attached_ = false; // Start's and Stop's own
    std::atomic<uint16_t> port_{0};

    mutable std::mutex lock_; // guards what follows and the session in live_
    int listenFd_ = -1;
    uint64_t listenToken_ = 0;
    std::unique_ptr<Live> live_;
    // A client that came while another was served, and when it is refused
    // unless the other has gone by then.
    int newcomerFd_ = -1;
    Now newcomerUntil_{};
    // Reader-initiated: the connection being made, the addresses left to
    // try, and when the next attempt starts.
    struct Address {
        sockaddr_storage address{};
        socklen_t length = 0;
    };
    int connectFd_ = -1;
    uint64_t connectToken_ = 0;
    Now connectUntil_{};
    std::vector<Address> addresses_;
    Now retryAt_ = Now::min();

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
