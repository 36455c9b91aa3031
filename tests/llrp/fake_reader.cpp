// The persistent fake reader: accept loop, one client at a time.
#include "llrp/fake_reader.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rfidlink::llrp::testing {

using sim::SimClock;

// Serves LLRP clients one after another from a background thread, answering them out of a single
// emulator session that outlives their connections. The constructor lets the kernel pick a
// loopback port and starts Serve last, once socket and session exist; if bind or listen fails, the
// port stays 0. Serve hands an accepted socket to ServeClient, which fills an Outbox under m_lock
// from the interceptor or the session and sends it with the lock released. The test's thread
// reaches the same session and client through that lock, so an interceptor, which runs with it
// held, must not call methods that take it.
FakeReader::FakeReader()
{
    m_session = std::make_unique<sim::ReaderSession>(sim::Capabilities{}, m_tags, sim::SessionOptions{});
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::listen(m_listenFd, 4) == 0) {
        socklen_t length = sizeof address;
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    m_thread = std::thread([this] { Serve(); });
}

FakeReader::~FakeReader()
{
    // Set before the drop, so that both loops end instead of waiting for more; the join precedes
    // the close because Serve still polls the descriptor.
    m_stop = true;
    DropClient();
    m_thread.join();
    ::close(m_listenFd);
}

void FakeReader::SetGreeting(Message greeting)
{
    std::lock_guard lock(m_lock);
    m_greeting = std::move(greeting);
}

void FakeReader::SetGreetingPrefix(std::vector<uint8_t> bytes)
{
    std::lock_guard lock(m_lock);
    m_greetingPrefix = std::move(bytes);
}

void FakeReader::SetInterceptor(Interceptor interceptor)
{
    // Wrapped in the lambda below, an empty function would throw std::bad_function_call at the
    // first request.
    if (!interceptor)
        return SetRawInterceptor(nullptr);
    SetRawInterceptor([intercept = std::move(interceptor)](const Message &request) -> std::optional<Frames> {
        std::optional<std::vector<Message>> messages = intercept(request);
        if (!messages)
            return std::nullopt;
        // An empty message list becomes empty Frames, not nullopt: the request is then swallowed
        // without an answer.
        Frames frames;
        for (const Message &message : *messages)
            Encode(message, frames.emplace_back());
        return frames;
    });
}

void FakeReader::SetRawInterceptor(RawInterceptor interceptor)
{
    std::lock_guard lock(m_lock);
    m_interceptor = std::move(interceptor);
}

bool FakeReader::Send(const Message &message)
{
    std::vector<uint8_t> frame;
    if (!Encode(message, frame).ok())
        return false;
    std::lock_guard lock(m_lock);
    return m_client != nullptr && m_client->Send(frame, 2000).ok();
}

void FakeReader::DropClient()
{
    std::lock_guard lock(m_lock);
    if (m_client)
        m_client->Close();
}

void FakeReader::BumpConfigState()
{
    // Deleting all ROSpecs changes the reader's configuration state value.
    std::lock_guard lock(m_lock);
    Message request(Msg::DELETE_ROSPEC, 1);
    request.Set(Field::ROSpecID, uint32_t{0});
    std::vector<uint8_t> frame;
    Encode(request, frame);
    // The answer is discarded, since the current client never sent this request.
    sim::Outbox ignored;
    m_session->HandleFrame(frame, SimClock::now(), ignored);
}

uint32_t FakeReader::ConfigStateValue()
{
    std::lock_guard lock(m_lock);
    return m_session->ConfigStateValue();
}

void FakeReader::SendAll(Connection &connection, const Frames &frames, bool gaps)
{
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Pauses only between frames: three frames with a gap of 50 ms take two pauses, 100 ms.
        if (gaps && i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_answerGap.load()));
        connection.Send(frames[i], 2000);
    }
}

void FakeReader::Serve()
{
    while (!m_stop) {
        pollfd wait{m_listenFd, POLLIN, 0};
        if (::poll(&wait, 1, 20) <= 0)
            continue;
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            ServeClient(fd);
    }
}

void FakeReader::ServeClient(int fd)
{
    Connection connection;
    // On failure the descriptor is still this method's to close.
    if (!connection.Adopt(fd).ok()) {
        ::close(fd);
        return;
    }
    ++m_connections;
    sim::Outbox out;
    {
        std::lock_guard lock(m_lock);
        m_client = &connection;
        if (!m_greetingPrefix.empty())
            out.frames.push_back(m_greetingPrefix);
        if (m_greeting) {
            std::vector<uint8_t> frame;
            Encode(*m_greeting, frame);
            out.frames.push_back(std::move(frame));
        } else {
            m_session->Start(SimClock::now(), out);
        }
    }
    SendAll(connection, out.frames);
    while (!m_stop && connection.IsOpen() && !out.close) {
        ReceiveResult received = connection.Receive(10, 1u << 20);
        // Drops what the previous pass sent; otherwise Advance would add to those frames and they
        // would go out again.
        out = {};
        bool intercepted = false;
        {
            std::lock_guard lock(m_lock);
            if (received.ok()) {
                Message request;
                std::optional<Frames> replaced;
                if (m_interceptor && Decode(received.frame, request).ok())
                    replaced = m_interceptor(request);
                if (replaced) {
                    intercepted = true;
                    out.frames = std::move(*replaced);
                } else {
                    m_session->HandleFrame(received.frame, SimClock::now(), out);
                }
            } else if (received.error.code != ResultCode::ReceiveTimeout) {
                break;
            }
            // Skipped after an interception, so that no frame of the session's own mixes with the
            // scripted answer.
            if (!intercepted)
                m_session->Advance(SimClock::now(), out);
        }
        SendAll(connection, out.frames, intercepted);
    }
    // The break above has already released its lock. Clearing the pointer here keeps Send and
    // DropClient off `connection`, which dies on return.
    std::lock_guard lock(m_lock);
    m_client = nullptr;
}

} // namespace rfidlink::llrp::testing
