// The emulator's network side: listening or connecting out, one client at a
// time, on a serving loop: requests read and answered, the session's timers
// run and its output written as the socket takes it.
#include "sim/reader_server.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "llrp/codec/codec.h"
#include "llrp/wire/frame.h"
#include "sim/llrp_util.h"
#include "sim/reader_state.h"
#include "sim/socket_link.h"

namespace rfidlink::sim {

using namespace rfidlink::llrp;

// Serves one LLRP client at a time over TCP, accepted or dialled, with all sockets watched by a
// ServeLoop. OnReady moves bytes and marks a lost client as ended; Run does the timed work and
// returns when it next needs a turn. Received bytes are cut into frames, handled by the session
// into an Outbox, queued by Send and written by Flush. This struct holds what belongs to one
// client, and Finish alone disposes of it. Public calls from other threads share that state under
// lock_ and then poke the loop so their output gets written.
struct ReaderServer::Live {
    explicit Live(int fd) : link(fd) {}

    SocketLink link;
    // Stays 0 until the loop watches the socket; Finish unwatches only a non-zero token.
    uint64_t token = 0;
    uint32_t watching = 0; // epoll events asked for
    std::unique_ptr<ReaderSession> session;
    bool ended = false;         // over; the loop finishes it
    bool receiveFailed = false; // after a framing fault nothing more is read
    // Closes once what is queued has gone (or at closeBy).
    bool closing = false;
    Now closeBy{};
    // An answer held back by a response delay, and when it goes; no request
    // is read meanwhile, and what the reader sends meanwhile goes first.
    std::optional<std::pair<Now, Outbox>> delayed;
};

namespace {

// Used once every resolved address has failed; while some are left, the next is tried at once.
constexpr auto kReconnectPause = std::chrono::milliseconds(100);
constexpr auto kConnectTimeout = std::chrono::milliseconds(1000);
constexpr auto kRefuseGrace = std::chrono::milliseconds(250);
// A client that does not read what precedes a close is closed on anyway.
constexpr auto kCloseFlushLimit = std::chrono::seconds(5);
// While this much waits to be written the reader neither reads requests nor
// runs its timers, as a reader whose socket is full; below it a throughput
// batch fills the queue up to kBatchBytes.
constexpr std::size_t kResumeBytes = std::size_t{64} * 1024;
// Must stay above kResumeBytes: a round starts only with less than 64 KiB queued, so the unsigned
// subtraction in Work leaves more than 192 KiB and cannot wrap.
constexpr std::size_t kBatchBytes = std::size_t{256} * 1024;
// Timer rounds (throughput batches) per turn, so that readers sharing a
// loop take turns within a millisecond or so.
constexpr int kRoundsPerTurn = 4;

// Big-endian, as LLRP wants it: 0x01020304 is stored as 01 02 03 04. The caller makes sure that
// four bytes exist from `at` on.
void PutU32(std::vector<uint8_t> &out, std::size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Reading, timers, the epoll mask and the next deadline all use this one test. If they disagreed,
// the loop could spin on work that Work refuses to do.
bool Blocked(const SocketLink &link)
{
    return link.Queued() >= kResumeBytes;
}

} // namespace

std::vector<uint8_t> ReaderServer::MalformedFrame()
{
    // READER_EVENT_NOTIFICATION whose only parameter claims far more bytes than
    // the message holds.
    std::vector<uint8_t> frame(kFrameHeaderBytes + 4, 0);
    // The length in the header is the true one, so the frame itself is cut out correctly and the
    // failure comes only when the parameter is decoded.
    WriteFrameHeader(frame.data(), static_cast<uint16_t>(Msg::READER_EVENT_NOTIFICATION),
                     static_cast<uint32_t>(frame.size()), 0x7FFF0001);
    frame[10] = 0x00;
    frame[11] = static_cast<uint8_t>(static_cast<uint16_t>(Param::ReaderEventNotificationData));
    // Claims 0x7FFF, 32767 bytes, where only the 4 bytes of the parameter's own header are
    // present.
    frame[12] = 0x7F;
    frame[13] = 0xFF;
    return frame;
}

std::vector<uint8_t> ReaderServer::OversizedFrame(std::size_t bytes)
{
    // Never shorter than a header: a request for 4 bytes still gives a 10-byte frame.
    std::vector<uint8_t> frame(std::max(bytes, kFrameHeaderBytes), 0);
    WriteFrameHeader(frame.data(), static_cast<uint16_t>(Msg::RO_ACCESS_REPORT),
                     static_cast<uint32_t>(frame.size()), 0x7FFF0002);
    // Filled with one Custom parameter as long as the rest, so a client that
    // accepts the size still sees a well-formed message.
    if (frame.size() >= kFrameHeaderBytes + 12) {
        // Counts the parameter's own header too: a 1000-byte frame gives 990, written as 03 DE.
        const std::size_t length = frame.size() - kFrameHeaderBytes;
        frame[10] = static_cast<uint8_t>(kCustomTypeNumber >> 8);
        frame[11] = static_cast<uint8_t>(kCustomTypeNumber);
        frame[12] = static_cast<uint8_t>(length > 0xFFFF ? 0xFF : length >> 8);
        frame[13] = static_cast<uint8_t>(length > 0xFFFF ? 0xFF : length);
        // The vendor number follows type and length, and the subtype after it stays zero. Together
        // these fields take the 12 bytes tested for above.
        PutU32(frame, 14, 0xFFFFFFFF);
    }
    return frame;
}

// The loop is taken from options_, since the parameter has already been moved from. Without a
// shared loop the server creates its own here, but starts it only in Start.
ReaderServer::ReaderServer(ServerOptions options, TagPopulation &tags)
    : options_(std::move(options)), tags_(tags), loop_(options_.loop)
{
    if (!loop_) {
        ownLoop_ = std::make_unique<ServeLoop>();
        loop_ = ownLoop_.get();
    }
}

ReaderServer::~ReaderServer()
{
    Stop();
}

void ReaderServer::Log(const std::string &line) const
{
    if (options_.log)
        options_.log(line);
}

// Opens the listener on the caller's thread, so the port is known on return. With a connectHost
// nothing is opened here and the first Run dials out.
bool ReaderServer::Start(std::string &error)
{
    if (attached_) {
        error = "already started";
        return false;
    }
    // A retry after a failed Start finds the own loop still running and keeps it. A shared loop is
    // never started here and must already run.
    if (ownLoop_ && !ownLoop_->Running() && !ownLoop_->Start(error))
        return false;
    if (!loop_->Running()) {
        error = "the serving loop does not run";
        return false;
    }
    int fd = -1;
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
        // Takes the first resolved address that can be bound and listened on; the others are left
        // alone.
        for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
            int candidate =
                socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
            if (candidate < 0)
                continue;
            int one = 1;
            // Lets a fixed port be bound again while connections of an earlier run linger in
            // TIME_WAIT.
            setsockopt(candidate, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            if (bind(candidate, a->ai_addr, a->ai_addrlen) == 0 && listen(candidate, 8) == 0) {
                fd = candidate;
            } else {
                // The text is built before close, which may overwrite errno.
                error = std::string("cannot listen on ") + options_.address + ":" + port + ": " +
                        std::strerror(errno);
                close(candidate);
            }
        }
        freeaddrinfo(found);
        if (fd < 0)
            return false;
        // With port 0 only the kernel knows the number, so it is asked for. sockaddr_storage has
        // room for either address family.
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length);
        port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port
                                                  : reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
        Log("listening on " + options_.address + ":" + std::to_string(port_));
    }
    {
        std::lock_guard lock(lock_);
        listenFd_ = fd;
        // The earliest possible time, so a dialling reader connects on its first turn.
        retryAt_ = Now::min();
    }
    loop_->Add(*this);
    attached_ = true;
    return true;
}

void ReaderServer::Stop()
{
    if (!attached_)
        return;
    // Leaves the loop before the loop is stopped, because Detach still unwatches sockets on it.
    // With attached_ cleared afterwards, a second Stop does nothing and Start may be called again.
    loop_->Remove(*this);
    if (ownLoop_)
        ownLoop_->Stop();
    attached_ = false;
}

void ReaderServer::Attach(ServeLoop &loop)
{
    std::lock_guard lock(lock_);
    if (listenFd_ >= 0)
        listenToken_ = loop.Watch(listenFd_, EPOLLIN, *this);
}

void ReaderServer::Detach(ServeLoop &loop)
{
    std::lock_guard lock(lock_);
    if (live_) {
        // Finish also counts the client as gone, so a thread in WaitUntilIdle is released when the
        // server stops under a connected client.
        live_->ended = true;
        Finish();
    }
    // Pairs of pointers, so that the members themselves are reset: descriptor -1 means none, token
    // 0 means not watched.
    for (auto [fd, token] : {std::pair{&listenFd_, &listenToken_}, std::pair{&connectFd_, &connectToken_}}) {
        if (*token != 0)
            loop.Unwatch(*token);
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
        *token = 0;
    }
    // A waiting newcomer was neither watched nor counted as a connection, so closing it is enough.
    if (newcomerFd_ >= 0)
        close(newcomerFd_);
    newcomerFd_ = -1;
    addresses_.clear();
}

// Requests are not handled here: bytes are only taken in, and Run does the session's work.
void ReaderServer::OnReady(uint64_t token, uint32_t events)
{
    std::lock_guard lock(lock_);
    const Now now = SimClock::now();
    if (token == listenToken_)
        return Accept(now);
    if (token == connectToken_)
        return ConnectDone(now);
    // A late event for a client already replaced carries the old token and is dropped here.
    // Descriptor numbers would not do for this, as the system reuses them.
    if (!live_ || token != live_->token || live_->ended)
        return;
    Live &live = *live_;
    if ((events & EPOLLOUT) && live.link.Flush() == SocketLink::Io::Closed)
        live.ended = true;
    if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
        // epoll reports EPOLLHUP and EPOLLERR even when they were not asked for, so any such event
        // while reading is paused means the connection is lost.
        if (!(live.watching & EPOLLIN)) {
            live.ended = true; // the peer is gone while nothing is read
            return;
        }
        // Room for the frame whose header has come.
        const FrameResult pending = ExtractFrame(live.link.Received(), options_.maxFrameBytes);
        const std::size_t frameBytes = pending.status == FrameStatus::NeedMore ? pending.header.length : 0;
        if (live.link.Read(frameBytes) == SocketLink::Io::Closed)
            live.ended = true; // closed by the peer or by us
    }
}

// The order matters: an ended client is cleared first so that a newcomer or a new dial can take
// its place, then the current client gets its turn, and one that ended during it is cleared before
// the next deadline is worked out.
ServeLoop::Now ReaderServer::Run(Now now)
{
    std::lock_guard lock(lock_);
    if (live_ && live_->ended)
        Finish();
    // A newcomer accepted at 0 ms is served as soon as the old client is gone, say at 40 ms; if
    // that client is still there at 250 ms, the newcomer is refused.
    if (newcomerFd_ >= 0 && (!live_ || now >= newcomerUntil_)) {
        const int fd = std::exchange(newcomerFd_, -1);
        if (live_)
            Refuse(fd);
        else
            Serve(fd, now);
        // Accept had muted the listener; the waiting slot is free again.
        if (listenToken_ != 0)
            loop_->Change(listenToken_, EPOLLIN);
    }
    if (!options_.connectHost.empty()) {
        if (connectFd_ >= 0 && now >= connectUntil_) {
            // No answer in time: the next address, or a pause.
            loop_->Unwatch(std::exchange(connectToken_, 0));
            close(std::exchange(connectFd_, -1));
            // With addresses left the retry time is now, so the check just below dials the next
            // one in this same turn.
            retryAt_ = addresses_.empty() ? now + kReconnectPause : now;
        }
        if (!live_ && connectFd_ < 0 && now >= retryAt_)
            Connect(now);
    }
    if (live_ && !live_->ended)
        Work(*live_, now);
    if (live_ && live_->ended)
        Finish();
    return NextWork();
}

ServeLoop::Now ReaderServer::NextWork() const
{
    // Stays at the maximum when nothing is timed; then only a socket event or a poke brings the
    // next turn.
    Now next = Now::max();
    if (live_) {
        const Live &live = *live_;
        if (live.ended)
            return Now::min();
        // The session's deadline counts only when Work could act on it. Otherwise a deadline
        // already past would ask for a turn again and again; a full queue is resumed by EPOLLOUT
        // instead.
        if (!live.closing && !live.delayed && !Blocked(live.link))
            next = std::min(next, live.session->NextDeadline());
        if (live.delayed)
            next = std::min(next, live.delayed->first);
        if (live.closing)
            next = std::min(next, live.closeBy);
    }
    if (newcomerFd_ >= 0)
        next = std::min(next, live_ ? newcomerUntil_ : Now::min());
    if (connectFd_ >= 0)
        next = std::min(next, connectUntil_);
    else if (!options_.connectHost.empty() && !live_)
        next = std::min(next, retryAt_);
    return next;
}

void ReaderServer::Accept(Now now)
{
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    // The old client may have ended without Run having cleared it yet; clearing it here lets the
    // new one in without waiting.
    if (live_ && live_->ended)
        Finish();
    if (!live_) {
        Serve(fd, now);
        return;
    }
    // A client that has just closed its socket is usually still being wound
    // up here: the newcomer waits a moment before it is called second, and
    // no other is taken meanwhile.
    newcomerFd_ = fd;
    newcomerUntil_ = now + kRefuseGrace;
    // Muted because there is one waiting slot: another accept would overwrite newcomerFd_ and lose
    // that socket. Further clients stay in the listen backlog.
    loop_->Change(listenToken_, 0);
}

// A throwaway session with status Exists produces the frames to send. It has no hook and is not
// counted, so a refused client shows up neither in the log nor in Connections.
void ReaderServer::Refuse(int fd)
{
    SessionOptions refusal = options_.session;
    refusal.connectionStatus = ConnectionStatus::Exists;
    refusal.onReceived = nullptr;
    ReaderSession session(options_.capabilities, tags_, std::move(refusal));
    Outbox out;
    session.Start(SimClock::now(), out);
    // A few bytes on a new socket: they fit its buffer whole.
    for (const auto &frame : out.frames)
        if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0)
            break;
    shutdown(fd, SHUT_RDWR);
    close(fd);
    Log("refused a second client while one is connected");
}

void ReaderServer::Connect(Now now)
{
    // A list that is not empty belongs to an attempt in progress, which goes on with its next
    // address; only an empty one is resolved.
    if (addresses_.empty()) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        const std::string port = std::to_string(options_.connectPort);
        if (getaddrinfo(options_.connectHost.c_str(), port.c_str(), &hints, &found) != 0) {
            retryAt_ = now + kReconnectPause;
            return;
        }
        for (addrinfo *a = found; a; a = a->ai_next) {
            Address address;
            // Copied because freeaddrinfo releases the originals, while the list must last over
            // several turns.
            std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
            address.length = a->ai_addrlen;
            addresses_.push_back(address);
        }
        freeaddrinfo(found);
        std::reverse(addresses_.begin(), addresses_.end()); // taken from the back
    }
    while (!addresses_.empty()) {
        const Address address = addresses_.back();
        addresses_.pop_back();
        const int fd = socket(address.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            continue;
        if (connect(fd, reinterpret_cast<const sockaddr *>(&address.address), address.length) == 0) {
            // Forgets the remaining addresses, so that a later reconnect resolves the host anew
            // and starts from its first address.
            addresses_.clear();
            Serve(fd, now);
            return;
        }
        // The usual answer of a non-blocking connect: the socket turns writable once the outcome
        // is known, and ConnectDone takes over. Run gives up on it after kConnectTimeout.
        if (errno == EINPROGRESS) {
            connectFd_ = fd;
            connectToken_ = loop_->Watch(fd, EPOLLOUT, *this);
            connectUntil_ = now + kConnectTimeout;
            return;
        }
        close(fd);
    }
    retryAt_ = now + kReconnectPause;
}

void ReaderServer::ConnectDone(Now now)
{
    int failure = 0;
    socklen_t length = sizeof failure;
    // The socket turns writable on failure as well as success; SO_ERROR tells which it was.
    getsockopt(connectFd_, SOL_SOCKET, SO_ERROR, &failure, &length);
    // Unwatched first, since epoll takes a descriptor only once and Serve registers the same one
    // again for reading.
    loop_->Unwatch(std::exchange(connectToken_, 0));
    const int fd = std::exchange(connectFd_, -1);
    if (failure != 0) {
        close(fd);
        retryAt_ = addresses_.empty() ? now + kReconnectPause : now;
        return;
    }
    addresses_.clear();
    Serve(fd, now);
}

// The counters have their own lock, so waiting tests do not hold up serving. It is also taken
// while lock_ is held, so code holding countLock_ must never take lock_.
void ReaderServer::CountConnection()
{
    {
        std::lock_guard lock(countLock_);
        ++connections_;
    }
    countChanged_.notify_all();
}

// Silence and the response delay are missing here because the server carries them out itself, in
// Send and TakeFrames.
void ReaderServer::ApplyFaults(ReaderSession &session) const
{
    session.SetKeepalivesEnabled(faults_.keepalives);
    session.SetKeepaliveDelay(faults_.keepaliveDelay);
    session.SetMessageIdOffset(faults_.messageIdOffset);
    if (throughput_)
        session.SetThroughput(throughput_->tagsPerReport, throughput_->tagsPerSecond, throughput_->stamps);
}

void ReaderServer::Serve(int fd, Now now)
{
    // Counted with lock_ held: a test woken by this that then calls in waits for the lock until
    // live_ is set.
    CountConnection();
    auto live = std::make_unique<Live>(fd);
    Log("client " + live->link.PeerName() + " connected");
    SessionOptions sessionOptions = options_.session;
    auto userHook = sessionOptions.onReceived;
    // Wraps the caller's hook so that the verbose log line comes before it. The hook was copied
    // out first, as the assignment replaces it.
    sessionOptions.onReceived = [this, userHook](const Message &message) {
        if (options_.verbose)
            Log("received " + ToText(message));
        if (userHook)
            userHook(message);
    };
    // State kept from the previous client moves into this session; Finish takes it back when
    // keepState is set.
    live->session = std::make_unique<ReaderSession>(options_.capabilities, tags_, std::move(sessionOptions),
                                                    std::move(kept_));
    // Before Start, so that the faults are already set when the session makes its first frames.
    ApplyFaults(*live->session);
    Outbox first;
    live->session->Start(now, first);
    live->token = loop_->Watch(fd, EPOLLIN, *this);
    live->watching = EPOLLIN;
    live_ = std::move(live);
    Send(*live_, first, false);
}

void ReaderServer::Work(Live &live, Now now)
{
    // A due answer goes first, because TakeFrames reads nothing while one is held. With a 200 ms
    // delay, two requests that arrive together are answered after about 200 and 400 ms.
    if (live.delayed && live.delayed->first <= now) {
        Outbox answer = std::move(live.delayed->second);
        live.delayed.reset();
        Send(live, answer, false);
    }
    TakeFrames(live, now);
    for (int round = 0; round < kRoundsPerTurn && !live.ended && !live.closing && !live.delayed; ++round) {
        // Flushed before the test below, so that what the socket can take now does not count as a
        // backlog.
        if (live.link.Flush() == SocketLink::Io::Closed) {
            live.ended = true;
            return;
        }
        if (Blocked(live.link) || live.session->NextDeadline() > now)
            break;
        Outbox out;
        // Room for a throughput batch: with 40 KiB still queued, 216 KiB may be added.
        out.streamBytes = kBatchBytes - live.link.Queued();
        live.session->Advance(now, out);
        Send(live, out, false);
    }
    if (live.link.Flush() == SocketLink::Io::Closed) {
        live.ended = true;
        return;
    }
    // A close waits for the queue to drain, so the client can still get the last answer, but not
    // beyond closeBy.
    if (live.closing && (live.link.Queued() == 0 || now >= live.closeBy)) {
        live.ended = true;
        return;
    }
    UpdateWatch(live);
}

// Handles every whole frame already received, until something pauses reading. A held answer or a
// full queue leaves the remaining frames in the link for a later turn.
void ReaderServer::TakeFrames(Live &live, Now now)
{
    while (!live.ended && !live.closing && !live.delayed && !live.receiveFailed && !Blocked(live.link)) {
        const std::span<const uint8_t> received = live.link.Received();
        const FrameResult found = ExtractFrame(received, options_.maxFrameBytes);
        if (found.status == FrameStatus::NeedMore)
            return;
        Outbox out;
        if (!found.ready()) {
            // The reader answers what it cannot take; after a bad header or a
            // frame beyond its limit the stream cannot be followed any further.
            const StatusCode status = found.error == ResultCode::BadVersion ? StatusCode::M_UnsupportedVersion
                                                                            : StatusCode::M_ParameterError;
            // Carries the message ID from the header of the frame that could not be taken.
            Emit(StatusMessage(Msg::ERROR_MESSAGE, found.header.messageId, status, found.details().text),
                 out);
            out.close = true;
            live.receiveFailed = true;
            Send(live, out, false);
            return;
        }
        live.session->HandleFrame(received.first(found.header.length), now, out);
        // Consumed only after handling, since the session reads the frame straight from the link's
        // buffer.
        live.link.Consume(found.header.length);
        if (faults_.responseDelay.count() > 0) {
            // A slow reader answers late; what it sends meanwhile goes first.
            live.delayed.emplace(now + faults_.responseDelay, std::move(out));
            return;
        }
        Send(live, out, false);
    }
}

void ReaderServer::UpdateWatch(Live &live)
{
    // The same conditions as in the loop of TakeFrames. While they fail, bytes stay in the kernel
    // and TCP slows the client down.
    const bool reading = !live.receiveFailed && !live.closing && !live.delayed && !Blocked(live.link);
    // EPOLLOUT is asked for only with output waiting; an idle socket is nearly always writable and
    // would keep waking the loop.
    const uint32_t wanted = (reading ? EPOLLIN : 0u) | (live.link.Queued() > 0 ? EPOLLOUT : 0u);
    if (wanted != live.watching) {
        loop_->Change(live.token, wanted);
        live.watching = wanted;
    }
}

// Only queues; the writing is done by Flush. Injected frames come from test calls and pass even
// when the reader is silent.
void ReaderServer::Send(Live &live, Outbox &out, bool injected)
{
    if (!faults_.silent || injected)
        for (auto &frame : out.frames)
            live.link.Queue(std::move(frame));
    out.frames.clear();
    // A close holds even when its frames were dropped by silence. Only the first one sets the
    // deadline, so later ones cannot put it off.
    if (out.close && !live.closing) {
        live.closing = true;
        live.closeBy = SimClock::now() + kCloseFlushLimit;
    }
}

// Needs live_ set and lock_ held. The socket is unwatched before it is closed, and the session's
// state and the peer's name are taken before live_ is destroyed.
void ReaderServer::Finish()
{
    Live &live = *live_;
    if (live.token != 0)
        loop_->Unwatch(live.token);
    live.link.Close();
    if (options_.keepState)
        kept_ = live.session->TakeState();
    const std::string name = live.link.PeerName();
    live_.reset();
    retryAt_ = Now::min(); // reader-initiated: connects again at once
    {
        std::lock_guard count(countLock_);
        ++finished_;
    }
    countChanged_.notify_all();
    Log("client " + name + " gone");
}

// Runs a test's call on the live session and queues what it produces. The result says only that a
// client was there, not that the call had an effect or that anything has been written yet.
bool ReaderServer::WithSession(const std::function<void(ReaderSession &, Outbox &)> &fn)
{
    {
        std::lock_guard lock(lock_);
        if (!live_ || live_->ended)
            return false;
        Outbox out;
        fn(*live_->session, out);
        Send(*live_, out, true);
    }
    // Wakes the loop to write the queued frames, after the lock is released because Run needs it.
    loop_->Poke(*this);
    return true;
}

std::size_t ReaderServer::Connections() const
{
    std::lock_guard lock(countLock_);
    return connections_;
}

bool ReaderServer::WaitForConnections(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(countLock_);
    // Counts all connections so far, not the current ones: a client that reconnected once makes 2.
    return countChanged_.wait_for(lock, timeout, [&] { return connections_ >= count; });
}

bool ReaderServer::WaitUntilIdle(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(countLock_);
    // Also true before the first client, as 0 >= 0, so a test should wait for the connection
    // first.
    return countChanged_.wait_for(lock, timeout, [&] { return finished_ >= connections_; });
}

bool ReaderServer::Connected() const
{
    std::lock_guard lock(lock_);
    return live_ && !live_->ended;
}

Faults ReaderServer::GetFaults() const
{
    std::lock_guard lock(lock_);
    return faults_;
}

void ReaderServer::SetFaults(const Faults &faults)
{
    {
        std::lock_guard lock(lock_);
        faults_ = faults;
        // Brings a connected client's session up to date; later clients get the stored faults in
        // Serve.
        if (live_)
            ApplyFaults(*live_->session);
    }
    loop_->Poke(*this);
}

void ReaderServer::SetThroughput(uint32_t tagsPerReport, uint32_t tagsPerSecond, bool stamps)
{
    {
        std::lock_guard lock(lock_);
        // Remembered for later clients as well, and applied at once to a connected one.
        throughput_ = ThroughputSetting{tagsPerReport, tagsPerSecond, stamps};
        if (live_)
            live_->session->SetThroughput(tagsPerReport, tagsPerSecond, stamps);
    }
    loop_->Poke(*this);
}

bool ReaderServer::CloseConnection()
{
    {
        std::lock_guard lock(lock_);
        if (!live_)
            return false;
        // The socket is shut at once; the loop lets go of it and closes it.
        live_->ended = true;
        // Shut down, not closed: the loop still watches the descriptor, and its number must not be
        // reused before Finish has unwatched it.
        live_->link.Shutdown();
    }
    loop_->Poke(*this);
    return true;
}

bool ReaderServer::SendRaw(std::vector<uint8_t> frame)
{
    // The bytes bypass the session and are not checked, which is what lets broken frames out.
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

bool ReaderServer::SetAntennaConnected(uint16_t antenna, bool connected)
{
    return WithSession(
        [&](ReaderSession &session, Outbox &out) { session.SetAntennaConnected(antenna, connected, out); });
}

bool ReaderServer::SendReaderException(const std::string &text)
{
    return WithSession([&](ReaderSession &session, Outbox &out) { session.SendReaderException(text, out); });
}

std::optional<bool> ReaderServer::GpoState(uint16_t port) const
{
    std::lock_guard lock(lock_);
    if (live_ && live_->session)
        return live_->session->GpoState(port);
    // With no client, the answer comes from the state kept from the last one, if there is any.
    return kept_ ? ReaderSession::GpoStateOf(*kept_, port) : std::nullopt;
}

} // namespace rfidlink::sim
