// One client connection of the emulated reader, as a state machine without
// sockets or threads: frames in, frames out.
//
// The connection code (and the fuzz target) feeds it every whole frame it
// receives with HandleFrame and calls Advance when NextDeadline is reached;
// both return through an Outbox the frames the reader would send and whether
// it closes the connection. Everything the reader keeps for one client lives
// here: its configuration (antennas, event and report settings, keep-alive,
// GPI/GPO, the configuration state value), its ROSpecs and AccessSpecs, the
// running inventory and the held reports. The tags are shared with every other
// connection (TagPopulation). Not thread-safe: the owner serialises calls.
//
// Times in the messages (periods, durations, time-outs) are multiplied by the
// time scale before use, so tests can run a one-second ROSpec in 10 ms.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "llrp/codec/element.h"
#include "sim/sim_config.h"
#include "sim/tag_population.h"

namespace rfidlink::sim {

using SimClock = std::chrono::steady_clock;

// The ConnectionAttemptEvent a new client gets. Other gives no reason;
// RegionNotConfigured and UnknownReason give the reason as the vendor
// QuonConnectionFailureReason (ErrorCode 1 and 0). Every refusal closes.
enum class ConnectionStatus : uint8_t { Success, Exists, Other, RegionNotConfigured, UnknownReason };

struct Outbox {
    // What to send, in order. An entry holds one frame, or several whole
    // frames back to back (a batch of throughput reports).
    std::vector<std::vector<uint8_t>> frames;
    bool close = false; // close the socket after sending the frames
    // Bytes of throughput reports the sender can take now: an unpaced
    // stream fills them with one batch (at least one report); 0: one report.
    std::size_t streamBytes = 0;
};

struct SessionOptions {
    ConnectionStatus connectionStatus = ConnectionStatus::Success;
    double timeScale = 1.0;
    // Time between two inventory rounds of a running AISpec (real time, not scaled).
    std::chrono::milliseconds roundInterval{20};
    // Largest number of TagReportData held for GET_REPORT before overflow.
    std::size_t reportBufferCapacity = 10000;
    // Throughput mode: RO_ACCESS_REPORTs of this many tags, as fast as they are taken.
    uint32_t throughputTagsPerReport = 0;
    // Throughput mode paced to this many tags per second (0: no pacing).
    uint32_t throughputTagsPerSecond = 0;
    // Throughput mode: every tag's 96-bit ID is its number in the stream
    // (two words) and the steady-clock nanoseconds at which its report was
    // made (four words), high word first, so a client in the same process
    // can time the way through and see any tag that went missing.
    bool throughputStamps = false;
    // GPI changes played, in time order, from the start of every connection
    // (the times are not scaled).
    std::vector<GpiChange> gpiScript;
    // Called with every decoded message received (the emulator's log).
    std::function<void(const llrp::Message &)> onReceived;
};

class ReaderSession {
public:
    struct State; // per-connection reader state (reader_state.h)

    // With a carried state the reader goes on where an earlier connection
    // left it (configuration, specs, running ROSpecs, held reports), as a
    // reader does when its client reconnects.
    ReaderSession(const Capabilities &capabilities, TagPopulation &tags, SessionOptions options);
    ReaderSession(const Capabilities &capabilities, TagPopulation &tags, SessionOptions options,
                  std::unique_ptr<State> carried);
    ~ReaderSession();
    // Hands the reader state on to the next connection; the session is spent.
    std::unique_ptr<State> TakeState();
    ReaderSession(const ReaderSession &) = delete;
    ReaderSession &operator=(const ReaderSession &) = delete;

    // The first message of a connection: READER_EVENT_NOTIFICATION with the
    // ConnectionAttemptEvent. A refused attempt also closes.
    void Start(SimClock::time_point now, Outbox &out);
    void HandleFrame(std::span<const uint8_t> frame, SimClock::time_point now, Outbox &out);
    // Runs timers that are due: keep-alives, ROSpec triggers, inventory rounds.
    void Advance(SimClock::time_point now, Outbox &out);
    // When Advance next has work (time_point::max() when nothing is pending).
    SimClock::time_point NextDeadline() const;

    // Things the emulator's owner makes happen.
    void SetGpi(uint16_t port, bool high, SimClock::time_point now, Outbox &out);
    void SendConnectionClose(Outbox &out);
    // An antenna plugged in or pulled out: AntennaEvent when enabled.
    void SetAntennaConnected(uint16_t antenna, bool connected, Outbox &out);
    // ReaderExceptionEvent with the text, when enabled.
    void SendReaderException(const std::string &text, Outbox &out);
    void SendReportBurst(std::size_t reports, std::size_t tagsPerReport, Outbox &out);
    void SetThroughput(uint32_t tagsPerReport, uint32_t tagsPerSecond = 0, bool stamps = false)
    {
        options_.throughputTagsPerReport = tagsPerReport;
        options_.throughputTagsPerSecond = tagsPerSecond;
        options_.throughputStamps = stamps;
    }
    void SetKeepalivesEnabled(bool on) { keepalivesEnabled_ = on; }
    void SetKeepaliveDelay(std::chrono::milliseconds delay) { keepaliveDelay_ = delay; }
    // Answers carry the request's MessageID plus this offset (0: correct).
    void SetMessageIdOffset(uint32_t offset) { messageIdOffset_ = offset; }

    uint32_t ConfigStateValue() const;
    // The level the client last wrote to a GPO port (nullopt: no such port),
    // of this session or of a state handed on.
    std::optional<bool> GpoState(uint16_t port) const { return GpoStateOf(*state_, port); }
    static std::optional<bool> GpoStateOf(const State &state, uint16_t port);
    uint32_t UnacknowledgedKeepalives() const { return keepalivesUnacked_; }

private:
    State &state() { return *state_; }
    void PlayScript(SimClock::time_point now, Outbox &out);

    Capabilities caps_;
    TagPopulation &tags_;
    SessionOptions options_;
    std::unique_ptr<State> state_;
    bool keepalivesEnabled_ = true;
    std::chrono::milliseconds keepaliveDelay_{0};
    uint32_t messageIdOffset_ = 0;
    uint32_t keepalivesUnacked_ = 0;
    SimClock::time_point scriptStart_{};
    std::size_t scriptNext_ = 0;

    friend struct SessionOps;
};

} // namespace rfidlink::sim
