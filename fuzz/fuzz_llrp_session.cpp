// Fuzz target: a hostile reader on a live client session. The session
// (CLlrpFW, with its receive, processing and keep-alive threads) adopts one
// end of a loopback TCP connection; the fuzzer plays the reader on the other
// end with an emulated reader session, which answers everything the client
// asks, and writes the input's bytes into the stream as if the reader had
// sent them.
//
// Input: byte 0 says how the bytes are written (0: in one write, 255: frame
// by frame as the receiver cuts them, else writes of at most that many
// bytes); byte 1 sets what the session believes is going on (bits 0-2 the
// current operation modulo 6, bit 3 a triggered start, bits 4-5 the report
// mode 0, 1, 3 or 5, bit 6 an RSSI filter set, bit 7 a wide-text caller);
// the rest is the stream.
//
// The connection is made once and kept while inputs leave it standing, so
// most executions cost one round trip rather than a connect. After the
// input the fuzzer completes a frame the input left unfinished and sends a
// reader exception of its own: notifications are handled in order, so once
// its record is there the whole input has been taken in, and the next input
// starts on a quiet session. An input that ends the connection (a frame the
// stream cannot follow, the reader's close, a lost link) is seen through the
// disconnection event or the state; the session is then closed, which must
// join its threads, and the next input connects afresh. Neither coming within
// kInputDeadline means the session hangs on what it was sent: the target aborts.
#include "events/event_manager.h"
#include "events/event_types.h"
#include "events/rfid_global_data.h"
#include "llrp/codec/codec.h"
#include "llrp/llrp_fw.h"
#include "llrp/reader_data.h"
#include "llrp/wire/frame.h"
#include "log/error_manager.h"
#include "platform/event_object.h"
#include "sim/reader_session.h"
#include "sim/sim_config.h"
#include "sim/tag_population.h"

#include <rfidlink/rfidlink.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace rfidlink;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t kResponseTimeoutMs = 200;
constexpr uint32_t kConnectionAttemptWaitMs = 1000;
// The reader's own keep-alives would only add noise between inputs; the
// input brings its own.
constexpr uint32_t kKeepAlivePeriodMs = 3600 * 1000;
constexpr auto kInputDeadline = 20s;
// How often the wait for the end of an input looks at the session's state.
constexpr int kPollSliceMs = 50;
// A frame the input left open is completed up to this length; a longer one
// is beyond any frame the session takes, so it ends the connection anyway.
constexpr std::size_t kPadLimit = 2 * llrp::kAcceptedFrameBufferBytes;
constexpr uint32_t kRoSpecId = 1;

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "fuzz_llrp_session: %s\n", what);
    std::abort();
}

// A descriptor closed with its owner.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd &&other) noexcept : m_fd(other.Release()) {}
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            Reset();
            m_fd = other.Release();
        }
        return *this;
    }
    int get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }
    void Reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// Both ends of one loopback TCP connection (the session adopts TCP sockets only).
struct SocketPair {
    Fd session;
    Fd reader;
};

SocketPair MakeSocketPair()
{
    static const int listener = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(fd, 4) != 0)
            Fail("no loopback listener");
        return fd;
    }();
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    SocketPair pair;
    pair.reader = Fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (pair.reader.get() < 0 ||
        ::connect(pair.reader.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        Fail("no loopback connection");
    pair.session = Fd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (pair.session.get() < 0)
        Fail("no loopback accept");
    // Without it a small write waits for the acknowledgement of the one before.
    const int one = 1;
    ::setsockopt(pair.reader.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::fcntl(pair.reader.get(), F_SETFL, ::fcntl(pair.reader.get(), F_GETFL) | O_NONBLOCK);
    return pair;
}

// The reader's end: an emulated reader session that answers the client, and
// bytes queued to go out as the input's writes.
class Reader {
public:
    explicit Reader(Fd fd)
        : m_fd(std::move(fd)), m_session(*sim::ProfileCapabilities("fixed"), m_tags, sim::SessionOptions{})
    {
        m_tags.Set(sim::TagPopulation::Generate(3, 2));
        sim::Outbox out;
        m_session.Start(sim::SimClock::now(), out);
        Take(out);
    }

    bool Gone() const { return m_gone; }

    // Writes `chunks` in order, each with writes of its own, before anything
    // the reader answers from now on: an answer must not land inside a frame
    // the input left open before the fuzzer completes it.
    void Inject(std::vector<std::vector<uint8_t>> chunks)
    {
        m_holding = true;
        for (std::vector<uint8_t> &chunk : chunks)
            if (!chunk.empty())
                m_out.push_back(std::move(chunk));
        ReleaseWhenWritten();
    }

    // One round: waits up to `timeoutMs` for the socket or any of `wake`,
    // then reads and answers what came, writes what it can and runs the
    // reader's timers.
    void Pump(int timeoutMs, std::span<const int> wake)
    {
        std::vector<pollfd> fds;
        if (!m_gone)
            fds.push_back({m_fd.get(), static_cast<short>(POLLIN | (m_out.empty() ? 0 : POLLOUT)), 0});
        for (int fd : wake)
            fds.push_back({fd, POLLIN, 0});
        const auto deadline = m_session.NextDeadline();
        const auto now = sim::SimClock::now();
        if (deadline <= now)
            timeoutMs = 0;
        else if (deadline - now < std::chrono::milliseconds(timeoutMs))
            timeoutMs =
                static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
        ::poll(fds.data(), fds.size(), timeoutMs);
        if (m_gone)
            return;
        Read();
        Write();
        if (m_session.NextDeadline() <= sim::SimClock::now()) {
            sim::Outbox out;
            m_session.Advance(sim::SimClock::now(), out);
            Take(out);
            Write();
        }
    }

private:
    void Read()
    {
        uint8_t buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(m_fd.get(), buffer, sizeof buffer, 0);
            if (n > 0) {
                m_in.insert(m_in.end(), buffer, buffer + n);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                Close();
            break;
        }
        std::size_t used = 0;
        while (!m_gone) {
            const std::span<const uint8_t> rest(m_in.data() + used, m_in.size() - used);
            const llrp::FrameResult frame = llrp::ExtractFrame(rest, 1u << 20);
            if (frame.status == llrp::FrameStatus::NeedMore)
                break;
            if (!frame.ready())
                Fail("the session sent what cannot be framed");
            sim::Outbox out;
            m_session.HandleFrame(rest.first(frame.header.length), sim::SimClock::now(), out);
            used += frame.header.length;
            Take(out);
        }
        m_in.erase(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(used));
    }

    void Write()
    {
        while (!m_gone && !m_out.empty()) {
            const std::vector<uint8_t> &chunk = m_out.front();
            const ssize_t n =
                ::send(m_fd.get(), chunk.data() + m_written, chunk.size() - m_written, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    Close();
                return;
            }
            m_written += static_cast<std::size_t>(n);
            if (m_written == chunk.size()) {
                m_out.pop_front();
                m_written = 0;
                ReleaseWhenWritten();
            }
        }
    }

    void Take(sim::Outbox &out)
    {
        for (std::vector<uint8_t> &frame : out.frames)
            if (m_holding)
                m_held.push_back(std::move(frame));
            else
                m_out.push_back(std::move(frame));
        if (out.close)
            m_closeWhenWritten = true;
        if (m_closeWhenWritten && m_out.empty() && !m_holding)
            Close();
    }

    void ReleaseWhenWritten()
    {
        if (!m_holding || !m_out.empty())
            return;
        m_holding = false;
        for (std::vector<uint8_t> &frame : m_held)
            m_out.push_back(std::move(frame));
        m_held.clear();
    }

    void Close()
    {
        m_gone = true;
        m_fd.Reset();
        m_out.clear();
        m_held.clear();
    }

    Fd m_fd;
    sim::TagPopulation m_tags;
    sim::ReaderSession m_session;
    std::vector<uint8_t> m_in;
    std::deque<std::vector<uint8_t>> m_out; // the front one written up to m_written
    std::size_t m_written = 0;
    std::vector<std::vector<uint8_t>> m_held;
    bool m_holding = false;
    bool m_closeWhenWritten = false;
    bool m_gone = false;
};

// The application's event objects, one per type the session signals (the
// handheld trigger left out: it would take the GPI events); made once, given
// to every session.
class AppEvents {
public:
    AppEvents()
    {
        for (RFID_EVENT_TYPE type = 0; type < events::kEventTypeCount; ++type)
            if (type != HANDHELD_TRIGGER_EVENT &&
                !(m_handles[type] = platform::EventObject::CreateHandle(false, false)))
                Fail("no event object");
    }
    void RegisterWith(events::CEventManager &manager) const
    {
        for (RFID_EVENT_TYPE type = 0; type < events::kEventTypeCount; ++type)
            manager.SetEventHandle(type, m_handles[type]);
    }
    int Fd(RFID_EVENT_TYPE type) const { return platform::EventObject::FromHandle(m_handles[type])->Fd(); }
    bool Signalled(RFID_EVENT_TYPE type) const
    {
        return platform::EventObject::FromHandle(m_handles[type])->IsSignalled();
    }
    void Reset(RFID_EVENT_TYPE type) const { platform::EventObject::FromHandle(m_handles[type])->Reset(); }
    void ResetAll() const
    {
        for (RFID_EVENT_TYPE type = 0; type < events::kEventTypeCount; ++type)
            if (m_handles[type])
                Reset(type);
    }

private:
    std::array<RFID_EVENT_HANDLE, events::kEventTypeCount> m_handles{};
};

// The client: a session on its per-reader data, without a reader object and
// without tracing.
struct Client {
    explicit Client(const AppEvents &events)
    {
        global.responseTimeoutMs = kResponseTimeoutMs;
        global.connectTimeoutMs = kConnectionAttemptWaitMs;
        events.RegisterWith(*global.EventManager());
        llrp::LlrpSessionTimings timings;
        timings.connectionAttemptWaitMs = kConnectionAttemptWaitMs;
        timings.responseTimeoutMs = kResponseTimeoutMs;
        timings.keepAlivePeriodMs = kKeepAlivePeriodMs;
        timings.lostRetryMs = 10;
        timings.idleReceiveMs = 5;
        session = std::make_unique<llrp::CLlrpFW>(llrp::LlrpSessionContext{global, data, timings, {}});
    }
    ~Client()
    {
        // Must return: closing joins the session's threads whatever they were doing.
        session->updateConnectionState(llrp::Closing);
    }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    log::CErrorManager errors;
    events::CRfidGlobalData global{&errors};
    llrp::LlrpReaderData data;
    std::unique_ptr<llrp::CLlrpFW> session;
};

struct Link {
    std::unique_ptr<Client> client;
    std::unique_ptr<Reader> reader;
};

const AppEvents &Events()
{
    static const AppEvents events;
    return events;
}

// Connects a new client to a new reader; the reader answers while the
// client's connect runs on a thread of its own.
Link Connect()
{
    SocketPair pair = MakeSocketPair();
    Link link;
    link.client = std::make_unique<Client>(Events());
    link.reader = std::make_unique<Reader>(std::move(pair.reader));
    Fd done(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    std::atomic<RFID_STATUS> status{RFID_API_SUCCESS};
    llrp::CLlrpFW &session = *link.client->session;
    const int socket = pair.session.Release();
    std::thread connector([&] {
        status = session.acceptConnection(socket);
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(done.get(), &one, sizeof one);
    });
    const int wake[] = {done.get()};
    const auto deadline = std::chrono::steady_clock::now() + kInputDeadline;
    uint64_t count = 0;
    while (::read(done.get(), &count, sizeof count) != sizeof count) {
        if (std::chrono::steady_clock::now() > deadline)
            Fail("connect to a well-behaved reader does not return");
        link.reader->Pump(kPollSliceMs, wake);
    }
    connector.join();
    if (status.load() != RFID_API_SUCCESS)
        Fail("the session could not connect to a well-behaved reader");
    return link;
}

std::string FenceText(uint64_t number)
{
    return "fuzz fence " + std::to_string(number);
}

std::vector<uint8_t> FenceFrame(uint64_t number)
{
    llrp::Message message(llrp::Msg::READER_EVENT_NOTIFICATION, 0x7FFF0000);
    llrp::Element &data = message.Add(llrp::Param::ReaderEventNotificationData);
    data.Add(llrp::Param::UTCTimestamp).Set(llrp::Field::Microseconds, uint64_t{1});
    data.Add(llrp::Param::ReaderExceptionEvent).SetText(llrp::Field::Message, FenceText(number));
    std::vector<uint8_t> frame;
    if (!llrp::Encode(message, frame).ok())
        Fail("the fence does not encode");
    return frame;
}

// The bytes that finish a frame the stream leaves open at its end, as the
// session's receiver cuts frames: the rest of its header (the smallest length
// the given bytes allow) and body. Empty when the stream ends on a frame
// boundary or on bytes that cannot start a frame (the session gives up there).
std::vector<uint8_t> Completion(std::span<const uint8_t> stream)
{
    std::size_t at = 0;
    while (at < stream.size()) {
        const llrp::FrameResult frame =
            llrp::ExtractFrame(stream.subspan(at), llrp::kAcceptedFrameBufferBytes);
        if (frame.status == llrp::FrameStatus::FrameError)
            return {};
        if (frame.status == llrp::FrameStatus::NeedMore)
            break;
        at += frame.header.length;
    }
    const std::span<const uint8_t> open = stream.subspan(at);
    if (open.empty())
        return {};
    std::array<uint8_t, llrp::kFrameHeaderBytes> header{};
    std::copy(open.begin(), open.begin() + static_cast<std::ptrdiff_t>(std::min(open.size(), header.size())),
              header.begin());
    // The last length byte is the fuzzer's when the given ones leave the length below a header.
    if (open.size() < 6 && header[2] == 0 && header[3] == 0 && header[4] == 0)
        header[5] = static_cast<uint8_t>(llrp::kFrameHeaderBytes);
    const uint32_t length = static_cast<uint32_t>(header[2]) << 24 | static_cast<uint32_t>(header[3]) << 16 |
                            static_cast<uint32_t>(header[4]) << 8 | header[5];
    std::vector<uint8_t> rest(
        header.begin() + static_cast<std::ptrdiff_t>(std::min(open.size(), header.size())), header.end());
    if (length >= llrp::kFrameHeaderBytes && length <= kPadLimit &&
        length > std::max(open.size(), header.size()))
        rest.resize(rest.size() + (length - std::max(open.size(), header.size())), 0);
    return rest;
}

// The input's writes: whole, frame by frame, or in pieces of a given size.
std::vector<std::vector<uint8_t>> Writes(uint8_t mode, std::span<const uint8_t> stream)
{
    std::vector<std::vector<uint8_t>> writes;
    if (mode == 255) {
        while (!stream.empty()) {
            const llrp::FrameResult frame = llrp::ExtractFrame(stream, llrp::kAcceptedFrameBufferBytes);
            const std::size_t take = frame.ready() ? frame.header.length : stream.size();
            writes.emplace_back(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(take));
            stream = stream.subspan(take);
        }
        return writes;
    }
    const std::size_t piece = mode == 0 ? std::max<std::size_t>(stream.size(), 1) : mode;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const std::size_t take = std::min(piece, stream.size() - at);
        writes.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                            stream.begin() + static_cast<std::ptrdiff_t>(at + take));
    }
    return writes;
}

void SetUpOperation(Client &client, uint8_t setup)
{
    static constexpr uint32_t kReportModes[] = {0, 1, 3, 5};
    llrp::LlrpReaderData &data = client.data;
    data.roSpecId = kRoSpecId;
    data.currentOperation = (setup & 0x07u) % 6;
    data.triggeredStart = (setup & 0x08u) != 0;
    data.reportMode = kReportModes[(setup >> 4) & 0x03u];
    data.rssiFilterActive = (setup & 0x40u) != 0;
    client.global.wideCaller = (setup & 0x80u) != 0;
    client.session->core().setCurrentROSpecId(kRoSpecId);
}

// Takes every record the input left, so that the next input starts with
// empty queues; true when the fence's reader exception was among them.
bool DrainRecords(Client &client, const std::string &fence)
{
    events::CEventManager &manager = *client.global.EventManager();
    bool fenceSeen = false;
    union {
        READER_EXCEPTION_EVENT_DATA wide;
        READER_EXCEPTION_EVENT_DATAA narrow;
    } exception;
    while (manager.GetEventData(READER_EXCEPTION_EVENT, &exception) == RFID_API_SUCCESS) {
        if (client.global.wideCaller.load())
            fenceSeen =
                fenceSeen || std::wstring(exception.wide.message) == std::wstring(fence.begin(), fence.end());
        else
            fenceSeen = fenceSeen || fence == exception.narrow.message;
    }
    alignas(std::max_align_t) uint8_t record[4096];
    for (RFID_EVENT_TYPE type : {GPI_EVENT, ANTENNA_EVENT, NXP_EAS_ALARM_EVENT, DISCONNECTION_EVENT})
        while (manager.GetEventData(type, record) == RFID_API_SUCCESS) {
        }
    manager.PurgeTags();
    return fenceSeen;
}

Link &CurrentLink()
{
    static Link link;
    return link;
}

struct Counts {
    uint64_t inputs = 0;
    uint64_t connections = 0;
};
Counts counts;

// Run before the library's own objects of static duration go, which were
// made after the link object and so would go before it.
void CloseAtExit()
{
    CurrentLink() = Link{};
    std::fprintf(stderr, "fuzz_llrp_session: %llu inputs on %llu connections\n",
                 static_cast<unsigned long long>(counts.inputs),
                 static_cast<unsigned long long>(counts.connections));
}

} // namespace

// libFuzzer's leak check after each input runs while the session's threads
// go on between inputs, and has reported memory that one of them still held
// (freed when its session closed); the check at exit, after every session
// was closed and its threads joined, sees every leak. The first stays off
// unless the command line asks for it.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static std::vector<char *> arguments(*argv, *argv + *argc);
    static char leaksAtExitOnly[] = "-detect_leaks=0";
    const bool asked = std::any_of(arguments.begin(), arguments.end(), [](const char *argument) {
        return std::strncmp(argument, "-detect_leaks=", 14) == 0;
    });
    if (!asked)
        arguments.push_back(leaksAtExitOnly);
    *argc = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    Link &link = CurrentLink();
    if (!link.client) {
        link = Connect();
        ++counts.connections;
        static const bool closedAtExit = std::atexit(CloseAtExit) == 0;
        (void)closedAtExit;
    }
    Client &client = *link.client;
    Reader &reader = *link.reader;
    const std::span<const uint8_t> stream(data + 2, size - 2);
    const uint64_t number = ++counts.inputs;
    const std::string fence = FenceText(number);

    SetUpOperation(client, data[1]);
    std::vector<std::vector<uint8_t>> writes = Writes(data[0], stream);
    writes.push_back(Completion(stream));
    writes.push_back(FenceFrame(number));
    reader.Inject(std::move(writes));

    const AppEvents &events = Events();
    const int wake[] = {events.Fd(READER_EXCEPTION_EVENT), events.Fd(DISCONNECTION_EVENT)};
    const auto deadline = std::chrono::steady_clock::now() + kInputDeadline;
    bool taken = false;
    bool lost = false;
    while (!taken && !lost) {
        if (std::chrono::steady_clock::now() > deadline)
            Fail("the session neither took the input in nor gave up the connection");
        reader.Pump(kPollSliceMs, wake);
        // Reset before the records are read: a record queued after the read sets it again.
        events.Reset(READER_EXCEPTION_EVENT);
        taken = DrainRecords(client, fence);
        lost = events.Signalled(DISCONNECTION_EVENT) || reader.Gone() ||
               client.session->core().connectionState() != llrp::Connected;
    }
    DrainRecords(client, fence);
    events.ResetAll();
    if (lost)
        link = Link{}; // closes the session first, then the reader's end
    return 0;
}
