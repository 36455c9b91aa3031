// The emulator's network side: listening or connecting out, one client at a
// time, a receive thread per connection and the session's timers.
#include "sim/reader_server.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "llrp/codec/codec.h"
#include "sim/llrp_util.h"
#include "sim/reader_state.h"

namespace rfidlink::sim {

using namespace rfidlink::llrp;

// One connection's state, shared by its serving thread, its receive thread and the public calls
// that reach it through live_. The shared_ptr keeps it alive until the last holder lets go.
struct ReaderServer::Live {
    Connection conn;
    std::unique_ptr<ReaderSession> session;
    // Goes from false to true once and never back. It is atomic because the receive loop tests it
    // without holding the session lock.
    std::atomic<bool> ended{false};
    std::thread receiver;
    // Frames a test injected, sent by the serving thread so the caller never
    // blocks on a client that does not read (guarded by the session lock).
    Outbox injected;
    // The session's output leaves in the order the session made it, whichever
    // thread made it: each outbox takes a ticket under the session lock and
    // waits for its turn to send. A reader's event stream is ordered (a ROSpec's
    // start before its end) and a client relies on that.
    uint64_t nextTicket = 0; // guarded by the session lock
    // Kept apart from the session lock so that a send blocked on a slow client holds up other
    // senders, but not callers who only need the session.
    std::mutex sendOrderLock;
    std::condition_variable sendTurn;
    // The ticket whose holder may send now. Both counters start at 0, so the first ticket passes
    // straight through. A ticket that is taken must reach Deliver(), or all later ones wait
    // forever.
    uint64_t nowSending = 0; // guarded by sendOrderLock
};

namespace {

// The longest the serving thread sleeps before looking at its state again.
constexpr auto kMaxIdleWait = std::chrono::milliseconds(200);
// Applies after a failed attempt only; when a served connection ends, the next attempt follows at
// once.
constexpr auto kReconnectPause = std::chrono::milliseconds(100);
constexpr int kConnectTimeoutMs = 1000;
constexpr auto kRefuseGrace = std::chrono::milliseconds(250);

// The emulator's threads carry one name, so a benchmark running the emulator
// beside the library can tell their CPU time apart.
void NameThisThread()
{
    // Linux limits a thread name to 15 characters plus the terminator; this one has 12.
    pthread_setname_np(pthread_self(), "rfidlink-sim");
}

void PutU32(std::vector<uint8_t> &out, std::size_t at, uint32_t value)
{
    // Most significant byte first: 0x01020304 is shifted by 24, 16, 8 and 0 and stored as 01 02 03
    // 04. The caller makes sure four bytes exist from at onwards.
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

} // namespace

// The message header gives the true length, so a client reads the frame whole and meets the error
// only when it decodes the parameter.
std::vector<uint8_t> ReaderServer::MalformedFrame()
{
    // READER_EVENT_NOTIFICATION whose only parameter claims far more bytes than
    // the message holds.
    std::vector<uint8_t> frame(kFrameHeaderBytes + 4, 0);
    WriteFrameHeader(frame.data(), static_cast<uint16_t>(Msg::READER_EVENT_NOTIFICATION),
                     static_cast<uint32_t>(frame.size()), 0x7FFF0001);
    frame[10] = 0x00;
    frame[11] = static_cast<uint8_t>(static_cast<uint16_t>(Param::ReaderEventNotificationData));
    // A claimed length of 32767 bytes where the parameter has just the 4 bytes of its own type and
    // length.
    frame[12] = 0x7F;
    frame[13] = 0xFF;
    return frame;
}

std::vector<uint8_t> ReaderServer::OversizedFrame(std::size_t bytes)
{
    // A size below the header's is raised to it, so bytes = 0 gives a bare header with a correct
    // length.
    std::vector<uint8_t> frame(std::max(bytes, kFrameHeaderBytes), 0);
    WriteFrameHeader(frame.data(), static_cast<uint16_t>(Msg::RO_ACCESS_REPORT),
                     static_cast<uint32_t>(frame.size()), 0x7FFF0002);
    // Filled with one Custom parameter as long as the rest, so a client that
    // accepts the size still sees a well-formed message.
    if (frame.size() >= kFrameHeaderBytes + 12) {
        // The length covers the parameter's own type and length fields. For bytes = 1000 it is
        // 990, or 0x03DE, written as 03 DE. The 12 bytes required above are the smallest Custom
        // parameter: type and length, vendor identifier and subtype, four bytes each.
        const std::size_t length = frame.size() - kFrameHeaderBytes;
        frame[10] = static_cast<uint8_t>(kCustomTypeNumber >> 8);
        frame[11] = static_cast<uint8_t>(kCustomTypeNumber);
        frame[12] = static_cast<uint8_t>(length > 0xFFFF ? 0xFF : length >> 8);
        frame[13] = static_cast<uint8_t>(length > 0xFFFF ? 0xFF : length);
        PutU32(frame, 14, 0xFFFFFFFF);
    }
    return frame;
}

// Only stores its arguments; no socket or thread exists before Start(). The tag population is held
// by reference and must outlive the server.
ReaderServer::ReaderServer(ServerOptions options, TagPopulation &tags)
    : options_(std::move(options)), tags_(tags)
{
}

// Stopping here is required: destroying a std::thread that is still joinable ends the process.
ReaderServer::~ReaderServer()
{
    Stop();
}

// Called from the accepting, serving and receive threads with no lock of its own, so the log
// function must cope with concurrent calls.
void ReaderServer::Log(const std::string &line) const
{
    if (options_.log)
        options_.log(line);
}

bool ReaderServer::Start(std::string &error)
{
    // The thread stays joinable until Stop() joins it, even if its function has already returned,
    // so a second Start() needs a Stop() first.
    if (thread_.joinable()) {
        error = "already started";
        return false;
    }
    // Cleared before the thread is created, because the serving loops test it first; this is what
    // lets a stopped server start again.
    stopping_ = false;
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        error = std::string("eventfd: ") + std::strerror(errno);
        return false;
    }
    if (options_.connectHost.empty()) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE;
        addrinfo *found = nullptr;
        const std::string port = std::to_string(options_.port);
        if (int rc = getaddrinfo(options_.address.c_str(), port.c_str(), &hints, &found); rc != 0) {
            error = "cannot resolve " + options_.address + ": " + gai_strerror(rc);
            return false;
        }
        // Takes the first resolved address that can be bound and listened on. The error text is
        // overwritten by each failure and means something only when Start() returns false.
        for (addrinfo *a = found; a && listenFd_ < 0; a = a->ai_next) {
            int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0)
                continue;
            int one = 1;
            // Lets the port be bound again while connections of an earlier run linger in
            // TIME_WAIT.
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, 8) == 0) {
                listenFd_ = fd;
            } else {
                // errno has to be read before close(), which may overwrite it.
                error = std::string("cannot listen on ") + options_.address + ":" + port + ": " +
                        std::strerror(errno);
                close(fd);
            }
        }
        freeaddrinfo(found);
        if (listenFd_ < 0)
            return false;
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        // With port 0 the kernel picks the port, so the real one is read back from the socket
        // instead of being copied from the options.
        getsockname(listenFd_, reinterpret_cast<sockaddr *>(&bound), &length);
        port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port
                                                  : reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
        Log("listening on " + options_.address + ":" + std::to_string(port_));
    }
    // Started last: Serve() uses listenFd_ and wakeFd_ without a lock, so both must be set by now.
    thread_ = std::thread(&ReaderServer::Serve, this);
    return true;
}

// Sets the flag, then wakes each place where a thread may be blocked: the eventfd for poll(),
// closing the connection for Receive(), and wake_ for the timed waits. The descriptors are closed
// only after the join, since Serve() polls them until it returns. A second call finds nothing left
// to do.
void ReaderServer::Stop()
{
    stopping_ = true;
    if (wakeFd_ >= 0) {
        // Nothing reads the eventfd back, so it stays readable and a poll() entered later returns
        // at once too.
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
    }
    {
        std::lock_guard lock(sessionLock_);
        if (live_)
            live_->conn.Close();
    }
    // The session lock was taken between setting stopping_ and this call, so a thread that saw the
    // flag still false under that lock is already waiting and gets the notification.
    wake_.notify_all();
    // This also waits for the current client: Serve() joins its connection thread before
    // returning, and ServeOutgoing() serves on this very thread.
    if (thread_.joinable())
        thread_.join();
    if (listenFd_ >= 0)
        close(listenFd_);
    if (wakeFd_ >= 0)
        close(wakeFd_);
    listenFd_ = wakeFd_ = -1;
}

void ReaderServer::Serve()
{
    NameThisThread();
    if (!options_.connectHost.empty())
        return ServeOutgoing();
    // The thread serving the current client; the next one is accepted here
    // meanwhile and refused while this one lasts, as a reader does.
    std::thread current;
    while (!stopping_) {
        // Rebuilt each round with revents at zero, so a poll() interrupted by a signal falls
        // through to the POLLIN test and simply tries again.
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (stopping_)
            break;
        if (!(fds[0].revents & POLLIN))
            continue;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        auto live = std::make_shared<Live>();
        // On success the connection owns the descriptor; on failure it is still ours to close.
        if (!live->conn.Adopt(fd).ok()) {
            close(fd);
            continue;
        }
        // A client that has just closed its socket is usually still being
        // wound up here: give it a moment before calling the newcomer second.
        if (!WaitUntilIdle(kRefuseGrace)) {
            // A refused client is never counted, so Connections() reports only clients that were
            // served.
            Refuse(live->conn);
            continue;
        }
        // The previous thread may still be returning after counting itself finished. Assigning to
        // a joinable std::thread would end the process, so it is joined first.
        if (current.joinable())
            current.join();
        CountConnection();
        current = std::thread([this, live] { ServeCounted(live); });
    }
    if (current.joinable())
        current.join();
}

// Serves on the connecting thread itself, so there is never a second client to refuse.
void ReaderServer::ServeOutgoing()
{
    while (!stopping_) {
        auto live = std::make_shared<Live>();
        // live_ is not set yet, so Stop() cannot close this attempt and has to wait for it to
        // return.
        if (!live->conn.Open(options_.connectHost, options_.connectPort, kConnectTimeoutMs).ok()) {
            std::unique_lock lock(sessionLock_);
            wake_.wait_for(lock, kReconnectPause, [this] { return stopping_.load(); });
            continue;
        }
        CountConnection();
        ServeCounted(std::move(live));
    }
}

void ReaderServer::CountConnection()
{
    {
        std::lock_guard lock(countLock_);
        ++connections_;
    }
    countChanged_.notify_all();
}

// The caller has counted the connection before this runs, so that the
// accepting thread never takes a newcomer for the only client.
void ReaderServer::ServeCounted(std::shared_ptr<Live> live)
{
    NameThisThread();
    // Read now because the Live is moved away below, while the closing log line still needs the
    // name.
    const PeerAddress peer = live->conn.Peer();
    const std::string name = peer.host + ":" + std::to_string(peer.port);
    Log("client " + name + " connected");
    ServeConnection(std::move(live));
    Log("client " + name + " gone");
}

// Borrows a throwaway session whose status is Exists: its Start() produces the failed connection
// event and nothing more. The kept state is not touched, and the hook is cleared because no
// request is read from this client.
void ReaderServer::Refuse(Connection &conn)
{
    SessionOptions refusal = options_.session;
    refusal.connectionStatus = ConnectionStatus::Exists;
    refusal.onReceived = nullptr;
    ReaderSession session(options_.capabilities, tags_, std::move(refusal));
    Outbox out;
    session.Start(SimClock::now(), out);
    for (const auto &frame : out.frames)
        conn.Send(frame, 1000);
    conn.Close();
    Log("refused a second client while one is connected");
}

// The caller holds the session lock. silent and responseDelay are not passed on, since Deliver()
// and ReceiveLoop() read them directly. Without a throughput setting the session keeps what its
// options gave it.
void ReaderServer::ApplyFaults(ReaderSession &session) const
{
    session.SetKeepalivesEnabled(faults_.keepalives);
    session.SetKeepaliveDelay(faults_.keepaliveDelay);
    session.SetMessageIdOffset(faults_.messageIdOffset);
    if (throughput_)
        session.SetThroughput(throughput_->tagsPerReport, throughput_->tagsPerSecond, throughput_->stamps);
}

// Greets the client, starts the receive thread, then runs the session's timers and sends injected
// frames until the connection ends or the server stops. Winding up happens in a fixed order:
// close, join, keep the state, count as finished.
void ReaderServer::ServeConnection(std::shared_ptr<Live> live)
{
    SessionOptions sessionOptions = options_.session;
    auto userHook = sessionOptions.onReceived;
    // Runs inside HandleFrame(), which is called under the session lock. Neither the log function
    // nor the user's hook may call a server method that takes that lock, or the thread deadlocks
    // on itself.
    sessionOptions.onReceived = [this, userHook](const Message &message) {
        if (options_.verbose)
            Log("received " + ToText(message));
        if (userHook)
            userHook(message);
    };
    std::unique_ptr<ReaderSession::State> carried;
    {
        std::lock_guard lock(sessionLock_);
        // Moved out, so the state has a single owner. It is null for the first client or without
        // keepState, and the session then builds defaults.
        carried = std::move(kept_);
    }
    live->session = std::make_unique<ReaderSession>(options_.capabilities, tags_, std::move(sessionOptions),
                                                    std::move(carried));
    Outbox first;
    uint64_t ticket = 0;
    {
        std::lock_guard lock(sessionLock_);
        // Applying the faults and publishing live_ under one lock means a concurrent SetFaults()
        // is either seen here or reaches the session through live_.
        ApplyFaults(*live->session);
        live->session->Start(SimClock::now(), first);
        live_ = live;
        ticket = live->nextTicket++;
    }
    // If Start() asked to close, this delivery sets ended and no receive thread is created.
    Deliver(*live, first, false, ticket);
    if (!live->ended)
        live->receiver = std::thread(&ReaderServer::ReceiveLoop, this, std::ref(*live));

    std::unique_lock lock(sessionLock_);
    while (!stopping_ && !live->ended) {
        if (!live->injected.frames.empty() || live->injected.close) {
            Outbox out = std::move(live->injected);
            // Moving does not clear the close flag, so without this reset the loop would find it
            // set again.
            live->injected = Outbox{};
            const uint64_t injectedTicket = live->nextTicket++;
            // Deliver() takes the session lock itself and may block on the socket, so the lock
            // must be released after the ticket is taken.
            lock.unlock();
            Deliver(*live, out, true, injectedTicket);
            lock.lock();
            continue;
        }
        const auto now = SimClock::now();
        const auto deadline = live->session->NextDeadline();
        if (deadline > now) {
            // With a deadline 5 s away this wakes after 200 ms and looks again; with one 30 ms
            // away it wakes on time. A notification ends the wait earlier.
            wake_.wait_until(lock, std::min(deadline, now + kMaxIdleWait));
            continue;
        }
        Outbox out;
        live->session->Advance(now, out);
        const uint64_t dueTicket = live->nextTicket++;
        lock.unlock();
        Deliver(*live, out, false, dueTicket);
        lock.lock();
    }
    lock.unlock();
    // Closing makes a blocked Receive() return so that the join can finish. The session lock is
    // not held here because the receive thread may need it.
    live->conn.Close();
    if (live->receiver.joinable())
        live->receiver.join();
    lock.lock();
    // Taken only after the receive thread is gone, so no request can still be changing it.
    if (options_.keepState)
        kept_ = live->session->TakeState();
    live_.reset();
    lock.unlock();
    {
        std::lock_guard count(countLock_);
        // Counted after live_ is cleared, so whoever returns from WaitUntilIdle() finds this
        // client gone and its kept state in place.
        ++finished_;
    }
    countChanged_.notify_all();
}

// Handles one frame at a time and sends its answer before reading the next, so a delayed answer
// also delays the requests behind it.
void ReaderServer::ReceiveLoop(Live &live)
{
    NameThisThread();
    while (!stopping_ && !live.ended) {
        ReceiveResult received = live.conn.Receive(kWaitForever, options_.maxFrameBytes);
        if (!received.ok()) {
            const ResultCode code = received.error.code;
            if (code != ResultCode::FrameTooLarge && code != ResultCode::BadVersion &&
                code != ResultCode::BadLength)
                break; // closed by the peer or by us
            // The reader answers what it cannot take; after a bad header or a
            // frame beyond its limit the stream cannot be followed any further.
            Outbox out;
            const StatusCode status = code == ResultCode::BadVersion ? StatusCode::M_UnsupportedVersion
                                                                     : StatusCode::M_ParameterError;
            Emit(StatusMessage(Msg::ERROR_MESSAGE, received.header.messageId, status, received.error.text),
                 out);
            // Deliver() sends the error first and then sets ended, which is what stops this loop
            // after the continue.
            out.close = true;
            uint64_t errorTicket = 0;
            {
                std::lock_guard lock(sessionLock_);
                errorTicket = live.nextTicket++;
            }
            Deliver(live, out, false, errorTicket);
            continue;
        }
        Outbox out;
        std::chrono::milliseconds delay{0};
        uint64_t ticket = 0;
        {
            std::lock_guard lock(sessionLock_);
            // Handling the frame and taking the ticket in one locked section makes the send order
            // match the order in which the session produced its output.
            live.session->HandleFrame(received.frame, SimClock::now(), out);
            delay = faults_.responseDelay;
            if (delay.count() == 0)
                ticket = live.nextTicket++;
        }
        // The request may have brought the session's next deadline nearer, so the serving thread
        // must work out its wait again.
        wake_.notify_all();
        if (delay.count() > 0) {
            // A slow reader answers late; what it sends meanwhile goes first.
            std::unique_lock lock(sessionLock_);
            // Other notifications do not shorten the delay; only stopping or the end of the
            // connection does.
            wake_.wait_for(lock, delay, [&] { return stopping_ || live.ended; });
            ticket = live.nextTicket++;
        }
        Deliver(live, out, false, ticket);
    }
    live.ended = true;
    wake_.notify_all();
}

// The caller must hold a ticket not used before and must not hold the session lock.
void ReaderServer::Deliver(Live &live, Outbox &out, bool injected, uint64_t ticket)
{
    bool silent;
    {
        std::lock_guard lock(sessionLock_);
        silent = faults_.silent && !injected;
    }
    {
        std::unique_lock turn(live.sendOrderLock);
        live.sendTurn.wait(turn, [&] { return live.nowSending == ticket; });
        // A silent reader drops the frames, but still uses up its ticket and still honours a
        // close.
        if (!silent) {
            for (const auto &frame : out.frames) {
                if (!live.conn.Send(frame).ok()) {
                    out.close = true;
                    break;
                }
            }
        }
        // Advanced even after a failed send or a silent turn; otherwise the holder of the next
        // ticket would wait forever.
        ++live.nowSending;
    }
    // Waiters wait for different tickets, so waking just one could pick the wrong thread.
    live.sendTurn.notify_all();
    if (out.close) {
        live.ended = true;
        live.conn.Close();
        wake_.notify_all();
    }
}

// Runs fn on the caller's thread and appends its output to the injected queue. True means a client
// was there and the output was queued, not that it was sent.
bool ReaderServer::WithSession(const std::function<void(ReaderSession &, Outbox &)> &fn)
{
    {
        std::lock_guard lock(sessionLock_);
        if (!live_ || live_->ended)
            return false;
        Outbox out;
        fn(*live_->session, out);
        for (auto &frame : out.frames)
            live_->injected.frames.push_back(std::move(frame));
        // An earlier request to close survives a later call that does not ask for one.
        live_->injected.close = live_->injected.close || out.close;
    }
    wake_.notify_all();
    return true;
}

std::size_t ReaderServer::Connections() const
{
    std::lock_guard lock(countLock_);
    return connections_;
}

// The count runs over the server's whole life, so waiting for a second client means passing 2, not
// 1.
bool ReaderServer::WaitForConnections(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(countLock_);
    return countChanged_.wait_for(lock, timeout, [&] { return connections_ >= count; });
}

// True at once before the first client (0 >= 0); with 3 counted and 2 finished it waits. Serve()
// uses it to decide whether to refuse a newcomer.
bool ReaderServer::WaitUntilIdle(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(countLock_);
    return countChanged_.wait_for(lock, timeout, [&] { return finished_ >= connections_; });
}

bool ReaderServer::Connected() const
{
    std::lock_guard lock(sessionLock_);
    // live_ stays set while a connection is being wound up, hence the second test.
    return live_ && !live_->ended;
}

Faults ReaderServer::GetFaults() const
{
    std::lock_guard lock(sessionLock_);
    return faults_;
}

// Replaces the whole set: to change one fault, start from GetFaults().
void ReaderServer::SetFaults(const Faults &faults)
{
    {
        std::lock_guard lock(sessionLock_);
        faults_ = faults;
        if (live_)
            ApplyFaults(*live_->session);
    }
    wake_.notify_all();
}

void ReaderServer::SetThroughput(uint32_t tagsPerReport, uint32_t tagsPerSecond, bool stamps)
{
    {
        std::lock_guard lock(sessionLock_);
        throughput_ = ThroughputSetting{tagsPerReport, tagsPerSecond, stamps};
        if (live_)
            live_->session->SetThroughput(tagsPerReport, tagsPerSecond, stamps);
    }
    wake_.notify_all();
}

// Acts at once instead of queueing, so injected frames that are not yet being sent are dropped.
bool ReaderServer::CloseConnection()
{
    std::lock_guard lock(sessionLock_);
    if (!live_)
        return false;
    live_->ended = true;
    live_->conn.Close();
    wake_.notify_all();
    return true;
}

// The bytes bypass the session, so its MessageID offset does not touch them.
bool ReaderServer::SendRaw(std::vector<uint8_t> frame)
{
    return WithSession([&](ReaderSession &, Outbox &out) { out.frames.push_back(std::move(frame)); });
}

bool ReaderServer::SendConnectionCloseEvent()
{
    return WithSession([](ReaderSession &session, Outbox &out) { session.SendConnectionClose(out); });
}

bool ReaderServer::SendReportBurst(std::size_t reports, std::size_t tagsPerReport)
{
    return WithSession(
        [&](ReaderSession &session, Outbox &out) { session.SendReportBurst(reports, tagsPerReport, out); });
}

bool ReaderServer::SetGpi(uint16_t port, bool high)
{
    return WithSession(
        [&](ReaderSession &session, Outbox &out) { session.SetGpi(port, high, SimClock::now(), out); });
}

} // namespace rfidlink::sim

namespace rfidlink::sim {

// Also true when the session ignores the change; false means only that there was no client.
bool ReaderServer::SetAntennaConnected(uint16_t antenna, bool connected)
{
    return WithSession(
        [&](ReaderSession &session, Outbox &out) { session.SetAntennaConnected(antenna, connected, out); });
}

bool ReaderServer::SendReaderException(const std::string &text)
{
    return WithSession([&](ReaderSession &session, Outbox &out) { session.SendReaderException(text, out); });
}

} // namespace rfidlink::sim

namespace rfidlink::sim {

// Between clients the state lives in kept_, and during a connection in the session, since
// ServeConnection() moves it from one to the other.
std::optional<bool> ReaderServer::GpoState(uint16_t port) const
{
    std::lock_guard lock(sessionLock_);
    if (live_ && live_->session)
        return live_->session->GpoState(port);
    return kept_ ? ReaderSession::GpoStateOf(*kept_, port) : std::nullopt;
}

} // namespace rfidlink::sim
