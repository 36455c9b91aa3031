// The reader behaviours of ReaderSession, split across files by concern
// (internal to the session): one function per request type, and the running
// of specs, reports and events.
#pragma once

#include "llrp/codec/codec.h"
#include "sim/llrp_util.h"
#include "sim/reader_state.h"

namespace rfidlink::sim {

struct SessionOps {
    using Message = llrp::Message;
    using Now = SimClock::time_point;

    // A request handler: answers (or not) into out.
    using Handler = void (*)(ReaderSession &, const Message &, Now, Outbox &);

    // session_capabilities.cpp
    static void GetCapabilities(ReaderSession &, const Message &, Now, Outbox &);
    // session_config.cpp
    static void GetConfig(ReaderSession &, const Message &, Now, Outbox &);
    static void SetConfig(ReaderSession &, const Message &, Now, Outbox &);
    static void ResetToDefaults(ReaderSession &);
    static ReportSelector ReadReportSpec(const llrp::Element &roReportSpec);
    static void AddReportSpec(llrp::Element &parent, const ReportSelector &selector);

    // session_specs.cpp
    static void AddRoSpec(ReaderSession &, const Message &, Now, Outbox &);
    static void RoSpecCommand(ReaderSession &, const Message &, Now, Outbox &); // enable .. delete
    static void GetRoSpecs(ReaderSession &, const Message &, Now, Outbox &);
    static void AddAccessSpec(ReaderSession &, const Message &, Now, Outbox &);
    static void AccessSpecCommand(ReaderSession &, const Message &, Now, Outbox &);
    static void GetAccessSpecs(ReaderSession &, const Message &, Now, Outbox &);

    // session_run.cpp
    static void StartRoSpec(ReaderSession &, RoSpec &, Now, Outbox &);
    static void StopRoSpec(ReaderSession &, RoSpec &, Now, Outbox &, bool deleting);
    static void Enable(ReaderSession &, RoSpec &, Now, Outbox &);
    static void RunDue(ReaderSession &, Now, Outbox &);
    static Now NextDeadline(const ReaderSession &);
    static void SendHeld(ReaderSession &, Outbox &);
    static void OnGpi(ReaderSession &, uint16_t port, bool high, Now, Outbox &);
    // session_throughput.cpp
    // Throughput reports: one, or unpaced as many as Outbox::streamBytes
    // takes, in one entry of the outbox.
    static void ThroughputReport(ReaderSession &, Outbox &);
    // Whether a paced throughput report is due now (always when unpaced).
    static bool ThroughputDue(ReaderSession &, Now);

    // session_vendor.cpp
    static void VendorMessage(ReaderSession &, const Message &, Now, Outbox &);
    // session_radio_update.cpp: false when the message is not one of its own.
    static bool RadioUpdateMessage(ReaderSession &, const Message &, Now, Outbox &);

    // Reader-originated messages.
    static uint32_t NextId(ReaderSession &s) { return s.state().nextMessageId++; }
    static bool EventEnabled(const ReaderSession &s, llrp::NotificationEventType type)
    {
        return s.state_->events[static_cast<std::size_t>(type)];
    }
    // A READER_EVENT_NOTIFICATION with its timestamp; the caller adds the event.
    static Message EventMessage(ReaderSession &s, llrp::Element *&data);
    static std::chrono::milliseconds Scaled(const ReaderSession &s, uint64_t ms);
    static uint32_t AnswerId(const ReaderSession &s, const Message &request)
    {
        return request.Id() + s.messageIdOffset_;
    }
    static ReaderSession::State &StateOf(ReaderSession &s) { return *s.state_; }
    static const Capabilities &Caps(const ReaderSession &s) { return s.caps_; }
    static TagPopulation &Tags(ReaderSession &s) { return s.tags_; }
    static SessionOptions &Options(ReaderSession &s) { return s.options_; }
};

uint64_t NowMicrosUtc();
// What the reader stamps tags and events with: UTC microseconds, or, on a
// reader without a UTC clock, microseconds since the emulator started.
uint64_t ReaderClockMicros(bool utcClock);
// Adds the TagReportData of one observation, with what its selector asks for.
void AddTagReportData(llrp::Element &report, const PendingTag &p, bool utcClock);

} // namespace rfidlink::sim
