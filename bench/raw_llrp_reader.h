// The least an LLRP client can be, for benchmarks that take the emulator's
// report stream without a library session: a blocking loopback socket that
// sends encoded requests and hands out whole frames from a large receive
// buffer, found with the wire framing and nothing else.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "llrp/codec/codec.h"
#include "llrp/wire/frame.h"
#include "sim/sim_messages.h"

namespace rfidlink::bench {

class RawReader {
public:
    using Clock = std::chrono::steady_clock;

    explicit RawReader(uint16_t port, std::size_t bufferBytes = 4u << 20) : m_buffer(bufferBytes)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            close(m_fd);
            m_fd = -1;
            return;
        }
        int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        timeval tick{0, 100000};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
    }
    ~RawReader()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    RawReader(const RawReader &) = delete;
    RawReader &operator=(const RawReader &) = delete;

    bool Ok() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    bool Send(llrp::Message &message)
    {
        message.SetId(++m_lastId);
        std::vector<uint8_t> frame;
        if (!llrp::Encode(message, frame).ok())
            return false;
        return send(m_fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
    }

    // One receive (a tenth of a second at most) and take(frame, header) for
    // every whole frame held then; false on a closed stream or a framing fault.
    template <class Take> bool ReadOnce(Take &&take)
    {
        const ssize_t n = recv(m_fd, m_buffer.data() + m_filled, m_buffer.size() - m_filled, 0);
        if (n == 0)
            return false;
        if (n > 0)
            m_filled += static_cast<std::size_t>(n);
        std::size_t at = 0;
        for (;;) {
            const std::span<const uint8_t> rest(m_buffer.data() + at, m_filled - at);
            const llrp::FrameResult found = llrp::ExtractFrame(rest, m_buffer.size());
            if (found.status == llrp::FrameStatus::FrameError)
                return false;
            if (!found.ready())
                break;
            take(rest.first(found.header.length), found.header);
            at += found.header.length;
        }
        std::memmove(m_buffer.data(), m_buffer.data() + at, m_filled - at);
        m_filled -= at;
        return true;
    }

    // ReadOnce until `until` passes.
    template <class Take> bool Read(Clock::time_point until, Take &&take)
    {
        while (Clock::now() < until)
            if (!ReadOnce(take))
                return false;
        return true;
    }

    // One ROSpec that starts at once.
    bool StartInventory()
    {
        llrp::Message add =
            sim::testing::AddRoSpec({.id = 1, .start = llrp::ROSpecStartTriggerType::Immediate});
        llrp::Message enable(llrp::Msg::ENABLE_ROSPEC);
        enable.Set(llrp::Field::ROSpecID, uint32_t{1});
        return Ok() && Send(add) && Send(enable);
    }

private:
    int m_fd = -1;
    uint32_t m_lastId = 0;
    std::vector<uint8_t> m_buffer;
    std::size_t m_filled = 0;
};

} // namespace rfidlink::bench
