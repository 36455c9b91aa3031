// The reader emulator for tests, in-process: a ReaderServer on an ephemeral
// loopback port with its own tag population, a log of what it received, and
// one call per kind of misbehaviour.
//
//   sim::ReaderEmulator reader;                 // defaults: 4 antennas, no tags
//   reader.Tags().Set(sim::TagPopulation::Generate(5, 4));
//   ASSERT_TRUE(reader.Start());                // port known from here on
//   connect to 127.0.0.1:reader.Port() ...
//   reader.WaitForMessage(llrp::Msg::KEEPALIVE_ACK, 2s);
//
// Every call may be made from any thread. The emulator runs on a serving
// loop of its own (one thread) or on a shared one (EmulatorOptions::loop, as
// ReaderFleet does); Stop() (or destruction) returns once the loop has let
// go of it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "llrp/codec/element.h"
#include "llrp/codec/llrp_ids.h"
#include "sim/reader_server.h"

namespace rfidlink::sim {

struct EmulatorOptions {
    Capabilities capabilities;
    ConnectionStatus connectionStatus = ConnectionStatus::Success;
    // Multiplies every period, duration and time-out the client asks for.
    double timeScale = 1.0;
    std::chrono::milliseconds roundInterval{5};
    // Reader-initiated: connect to this port on 127.0.0.1 instead of listening.
    uint16_t connectToPort = 0;
    bool verbose = false;
    // Keep configuration and specs from one client to the next (reconnects).
    bool keepState = false;
    // A started loop to be served on, outliving the emulator; none: its own.
    ServeLoop *loop = nullptr;
    // Called with every decoded message received, on the emulator's receive
    // thread, before the reader acts on it and before the message enters the
    // log of Received(), so a wait on that log also waits for the hook.
    std::function<void(const llrp::Message &)> onReceived;
};

// One message the emulator received, decoded.
struct ReceivedMessage {
    llrp::Msg type;
    uint32_t id = 0;
    std::string text; // the codec's text dump
};

class ReaderEmulator {
public:
    explicit ReaderEmulator(EmulatorOptions options = {});
    ~ReaderEmulator();
    ReaderEmulator(const ReaderEmulator &) = delete;
    ReaderEmulator &operator=(const ReaderEmulator &) = delete;

    bool Start(std::string *error = nullptr);
    void Stop();
    uint16_t Port() const { return server_.Port(); }

    TagPopulation &Tags() { return tags_; }
    ReaderServer &Server() { return server_; }

    // Received messages, oldest first, and waits for them.
    std::vector<ReceivedMessage> Received() const;
    std::size_t CountReceived(llrp::Msg type) const;
    bool WaitForMessage(llrp::Msg type, std::chrono::milliseconds timeout, std::size_t count = 1) const;
    void ClearReceived();
    bool WaitForConnections(std::size_t count, std::chrono::milliseconds timeout) const
    {
        return server_.WaitForConnections(count, timeout);
    }
    // Waits until the emulator has seen its last client go.
    bool WaitUntilIdle(std::chrono::milliseconds timeout) const { return server_.WaitUntilIdle(timeout); }

    // GPI input change, with its events and triggers.
    bool SetGpi(uint16_t port, bool high) { return server_.SetGpi(port, high); }
    // An antenna plugged in or pulled out (AntennaEvent; a pulled antenna sees no tags).
    bool SetAntennaConnected(uint16_t antenna, bool connected)
    {
        return server_.SetAntennaConnected(antenna, connected);
    }
    bool SendReaderException(const std::string &text) { return server_.SendReaderException(text); }
    // What the client last wrote to a GPO port (nullopt: no client state or no such port).
    std::optional<bool> GpoState(uint16_t port) const { return server_.GpoState(port); }

    // Faults.
    bool CloseSocket() { return server_.CloseConnection(); }
    void SetSilent(bool on);
    void SetKeepalivesEnabled(bool on);
    void SetKeepaliveDelay(std::chrono::milliseconds delay);
    void SetResponseDelay(std::chrono::milliseconds delay);
    void SetWrongMessageId(bool on);
    bool SendMalformedFrame() { return server_.SendRaw(ReaderServer::MalformedFrame()); }
    bool SendOversizedFrame(std::size_t bytes)
    {
        return server_.SendRaw(ReaderServer::OversizedFrame(bytes));
    }
    bool SendConnectionCloseEvent() { return server_.SendConnectionCloseEvent(); }
    bool SendReportBurst(std::size_t reports, std::size_t tagsPerReport)
    {
        return server_.SendReportBurst(reports, tagsPerReport);
    }
    // Throughput mode: while a ROSpec runs, reports of this many tags as fast
    // as the socket takes them (0: normal inventory), or paced to
    // `tagsPerSecond`; with `stamps` each tag's ID is its number in the
    // stream and the time its report was made (SessionOptions::throughputStamps).
    void SetThroughput(uint32_t tagsPerReport, uint32_t tagsPerSecond = 0, bool stamps = false)
    {
        server_.SetThroughput(tagsPerReport, tagsPerSecond, stamps);
    }

private:
    void Record(const llrp::Message &message);
    void ChangeFaults(const std::function<void(Faults &)> &change);

    TagPopulation tags_;
    mutable std::mutex logLock_; // guards log_
    mutable std::condition_variable logChanged_;
    std::vector<ReceivedMessage> log_;
    ReaderServer server_;
};

} // namespace rfidlink::sim
