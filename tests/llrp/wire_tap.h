// The relay that keeps the bytes an LLRP session sends to the emulator, a
// session connected through it, and the checks of the kept requests against
// the project's decoder and tshark; shared by the conformance tests of the
// requests the session builds.
#pragma once

#include "events/rfid_global_data.h"
#include "llrp/codec/codec.h"
#include "llrp/llrp_fw.h"
#include "llrp/wire/frame.h"
#include "llrp_vendor/vendor_types.h"
#include "llrp_wire/pcap_writer.h"
#include "llrp_wire/tshark_conformance.h"
#include "llrp_wire/tshark_runner.h"
#include "log/error_manager.h"
#include "platform/temp_folder.h"
#include "sim/reader_emulator.h"
#include "sim/sim_config.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace rfidlink::llrp::testing {

inline constexpr uint16_t kLlrpPort = 5084;
inline constexpr std::size_t kMaxFrameBytes = std::size_t{1} << 20;

// Forwards one client at a time to `target` on loopback and keeps every byte
// the client sends; a byte is kept before it is forwarded, so a request is
// kept by the time its answer reaches the client.
class WireTap {
public:
    explicit WireTap(uint16_t target) : m_target(target)
    {
        m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(0);
        if (::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            ::listen(m_listenFd, 4) == 0) {
            socklen_t length = sizeof address;
            ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length);
            m_port = ntohs(address.sin_port);
        }
        m_thread = std::thread([this] { Serve(); });
    }
    ~WireTap()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listenFd);
    }
    WireTap(const WireTap &) = delete;
    WireTap &operator=(const WireTap &) = delete;

    uint16_t Port() const { return m_port; }

    // The whole frames of message type `type` the client has sent so far, in order.
    std::vector<std::vector<uint8_t>> SentFrames(Msg type)
    {
        const Msg types[] = {type};
        return SentFrames(std::span<const Msg>(types));
    }
    // The same for any of `types`, leaving out the first `skip` frames of them.
    std::vector<std::vector<uint8_t>> SentFrames(std::span<const Msg> types, std::size_t skip = 0)
    {
        std::lock_guard lock(m_lock);
        std::vector<std::vector<uint8_t>> frames;
        std::span<const uint8_t> rest(m_sent);
        for (FrameResult f = ExtractFrame(rest, kMaxFrameBytes); f.ready();
             f = ExtractFrame(rest, kMaxFrameBytes)) {
            const bool wanted = std::ranges::any_of(
                types, [&](Msg type) { return f.header.messageType == static_cast<uint16_t>(type); });
            if (wanted && skip > 0)
                --skip;
            else if (wanted)
                frames.emplace_back(rest.begin(), rest.begin() + f.header.length);
            rest = rest.subspan(f.header.length);
        }
        return frames;
    }

private:
    static sockaddr_in Loopback(uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }
    static bool SendAll(int fd, const uint8_t *bytes, std::size_t count)
    {
        while (count > 0) {
            const ssize_t sent = ::send(fd, bytes, count, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes += sent;
            count -= static_cast<std::size_t>(sent);
        }
        return true;
    }
    void Serve()
    {
        while (!m_stop) {
            pollfd wait{m_listenFd, POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0)
                continue;
            const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in address = Loopback(m_target);
            if (::connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
                Relay(client, server);
            ::close(server);
            ::close(client);
        }
    }
    void Relay(int client, int server)
    {
        std::vector<uint8_t> buffer(1u << 16);
        while (!m_stop) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(fds, 2, 20) < 0)
                return;
            for (int i = 0; i < 2; ++i) {
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                    continue;
                const ssize_t got = ::recv(fds[i].fd, buffer.data(), buffer.size(), 0);
                if (got <= 0)
                    return;
                if (i == 0) {
                    std::lock_guard lock(m_lock);
                    m_sent.insert(m_sent.end(), buffer.begin(), buffer.begin() + got);
                }
                if (!SendAll(fds[1 - i].fd, buffer.data(), static_cast<std::size_t>(got)))
                    return;
            }
        }
    }

    uint16_t m_target;
    uint16_t m_port = 0;
    int m_listenFd = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock; // guards m_sent
    std::vector<uint8_t> m_sent;
    std::thread m_thread;
};

// A session connected through a WireTap to a fresh emulator: each variant
// starts from stores, versions and reader state of its own.
struct Bench {
    explicit Bench(const sim::Capabilities &caps)
        : reader([&] {
              sim::EmulatorOptions options;
              options.capabilities = caps;
              return options;
          }())
    {
        global.responseTimeoutMs = 2000;
        global.connectTimeoutMs = 2000;
        LlrpSessionTimings timings;
        timings.connectionAttemptWaitMs = 2000;
        timings.lostRetryMs = 10;
        timings.idleReceiveMs = 5;
        started = reader.Start();
        if (!started)
            return;
        tap = std::make_unique<WireTap>(reader.Port());
        session = std::make_unique<CLlrpFW>(LlrpSessionContext{global, data, timings, {}});
    }

    TempFolder folder;
    log::CErrorManager errors{log::TraceOptions{log::kTraceFileLimit, folder.path().string()}};
    events::CRfidGlobalData global{&errors};
    LlrpReaderData data;
    sim::ReaderEmulator reader;
    bool started = false;
    // Declared last so that the session closes through the relay first.
    std::unique_ptr<WireTap> tap;
    std::unique_ptr<CLlrpFW> session;
};

// Each frame decodes here and re-encodes to the same bytes, so nothing of it
// is lost or reordered by the decoder; it is kept for tshark as `name`.
inline void KeepCheckedFrames(std::vector<std::vector<uint8_t>> sent, const std::string &name,
                              std::vector<NamedFrame> &frames)
{
    for (std::vector<uint8_t> &frame : sent) {
        Message decoded;
        const ErrorDetails error = Decode(frame, decoded, llrp_vendor::StandardAndVendorRegistry());
        EXPECT_TRUE(error.ok()) << error.text;
        std::vector<uint8_t> again;
        EXPECT_TRUE(Encode(decoded, again).ok());
        EXPECT_EQ(again, frame);
        frames.push_back({name + " / " + decoded.Def().name, std::move(frame)});
    }
}

// tshark decodes every frame as LLRP with only its own known faults, as the
// frames read with `faultRegistry` show them.
inline void ExpectTsharkAccepts(const std::vector<NamedFrame> &frames,
                                const TypeRegistry &faultRegistry = llrp_vendor::StandardAndVendorRegistry())
{
    const std::optional<std::string> tshark = FindTshark();
    if (!tshark)
        GTEST_SKIP() << "tshark is not installed (apt-get install tshark); the requests decoded here only";
    TempFolder folder;
    const std::string capture = (folder.path() / "session-requests.pcap").string();
    PcapTcpStream stream(40113, kLlrpPort);
    std::map<std::size_t, std::size_t> frameAtPacket;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        stream.Send(frames[i].bytes);
        // tshark shows a reassembled frame on its last segment.
        frameAtPacket[stream.packets()] = i;
    }
    ASSERT_TRUE(stream.WriteTo(capture));
    ExpectOnlyKnownTsharkFaults(*tshark, capture, frames, frameAtPacket, faultRegistry);
}

} // namespace rfidlink::llrp::testing
