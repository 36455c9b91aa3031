// A reader session driven frame by frame with a simulated clock, for tests
// (no sockets, no threads).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "llrp/codec/codec.h"
#include "llrp/codec/text_dump.h"
#include "llrp_vendor/vendor_types.h"
#include "sim/reader_session.h"
#include "sim/reader_state.h" // a state handed from one session to the next
#include "sim_messages.h"

namespace rfidlink::sim::testing {

using namespace rfidlink::llrp;
using namespace std::chrono_literals;

struct Harness {
    explicit Harness(std::size_t tagCount = 3, SessionOptions options = {}, Capabilities capabilities = {})
        : caps(std::move(capabilities))
    {
        tags.Set(TagPopulation::Generate(tagCount, 1));
        session = std::make_unique<ReaderSession>(caps, tags, std::move(options));
        Outbox out;
        session->Start(now, out);
        greeting = Decoded(out);
    }

    std::vector<Message> Decoded(Outbox &out)
    {
        // Once set, closed stays set, so a later exchange without a close request does not hide an
        // earlier one.
        closed = closed || out.close;
        std::vector<Message> messages;
        for (const auto &frame : out.frames) {
            Message message;
            // The combined registry lets vendor messages and parameters decode too. A frame that
            // fails is reported but still adds an entry, so the list matches the frames in number.
            ErrorDetails error = Decode(frame, message, llrp_vendor::StandardAndVendorRegistry());
            EXPECT_TRUE(error.ok()) << error.text;
            messages.push_back(std::move(message));
        }
        return messages;
    }

    std::vector<Message> SendFrame(std::span<const uint8_t> frame)
    {
        Outbox out;
        session->HandleFrame(frame, now, out);
        return Decoded(out);
    }

    std::vector<Message> Send(Message &request)
    {
        // IDs count up from 1 and are written into the caller's message, which lets Ask match the
        // answer against request.Id() afterwards.
        request.SetId(++lastId);
        std::vector<uint8_t> frame;
        ErrorDetails error = Encode(request, frame);
        EXPECT_TRUE(error.ok()) << error.text;
        return SendFrame(frame);
    }

    // The one answer to a request.
    Message Ask(Message &request)
    {
        std::vector<Message> answers = Send(request);
        EXPECT_FALSE(answers.empty()) << request.TypeName();
        // Reports and events are passed over even when the ID fits, since the reader numbers those
        // itself and may reach the same value by chance.
        for (Message &m : answers)
            if (m.Id() == request.Id() && !m.Is(Msg::RO_ACCESS_REPORT) &&
                !m.Is(Msg::READER_EVENT_NOTIFICATION))
                return std::move(m);
        for (Message &m : answers)
            sideband.push_back(std::move(m));
        // Stands in for the missing answer. It has no LLRPStatus, so AskStatus turns it into
        // R_DeviceError and never into a success.
        return Message(Msg::ERROR_MESSAGE);
    }

    StatusCode AskStatus(Message &request) { return StatusOf(Ask(request)); }

    // Runs the session's timers for a stretch of simulated time.
    std::vector<Message> Run(std::chrono::milliseconds span)
    {
        const auto end = now + span;
        std::vector<Message> all;
        // Steps from deadline to deadline, including one that falls exactly on end. With a 300 ms
        // timer, Run(1000ms) advances at 300, 600 and 900 and stops because 1200 lies beyond the
        // end. The guard bounds the loop should a session keep naming a deadline that is already
        // due.
        for (int guard = 0; guard < 100000; ++guard) {
            const auto next = session->NextDeadline();
            if (next > end)
                break;
            // A deadline may already be overdue, and the clock must not run backwards to meet it.
            now = std::max(now, next);
            Outbox out;
            session->Advance(now, out);
            for (Message &m : Decoded(out))
                all.push_back(std::move(m));
        }
        // The rest of the span passes as well, so in the example the next Run starts at 1000 and
        // needs only 200 ms to reach the timer.
        now = end;
        return all;
    }

    // The same stretch on a host too busy to run the timers on time: the
    // clock is at the end before anything runs, then everything due runs.
    std::vector<Message> RunLate(std::chrono::milliseconds span)
    {
        now += span;
        std::vector<Message> all;
        for (int guard = 0; guard < 100000 && session->NextDeadline() <= now; ++guard) {
            Outbox out;
            session->Advance(now, out);
            for (Message &m : Decoded(out))
                all.push_back(std::move(m));
        }
        return all;
    }

    static StatusCode StatusOf(const Message &message)
    {
        const Element *status = message.Child(Param::LLRPStatus);
        // An absent status reads as an error, so a test expecting success cannot pass on a message
        // without one.
        return status ? status->Get<StatusCode>(Field::StatusCode) : StatusCode::R_DeviceError;
    }

    uint32_t ConfigState()
    {
        Message request = GetConfig(GetReaderConfigRequestedData::LLRPConfigurationStateValue);
        Message answer = Ask(request);
        const Element *value = answer.Child(Param::LLRPConfigurationStateValue);
        EXPECT_NE(value, nullptr);
        return value ? value->Get<uint32_t>(Field::LLRPConfigurationStateValue) : 0;
    }

    // The configuration a GET_READER_CONFIG asking for everything returns,
    // vendor parameters included, as text, without the state value that
    // every change moves on.
    std::string ConfigText()
    {
        Message request = GetConfig(GetReaderConfigRequestedData::All);
        Message answer = Ask(request);
        // The children are copied into a fresh message, which also leaves behind the MessageID
        // that differs with each request. Two texts can then be compared directly.
        Message kept(Msg::GET_READER_CONFIG_RESPONSE);
        for (const Element &child : answer.Children())
            if (!child.Is(Param::LLRPConfigurationStateValue))
                kept.AddCopy(child);
        return ToText(kept);
    }

    // The reader goes on with a new client, carrying its state (a reader
    // keeping its state across connections) or not.
    void Reconnect(bool keepState)
    {
        // The state has to be taken out before the assignment below destroys the old session. When
        // it is not kept, it is dropped at the end of this function.
        std::unique_ptr<ReaderSession::State> carried = session->TakeState();
        session = std::make_unique<ReaderSession>(caps, tags, SessionOptions{},
                                                  keepState ? std::move(carried) : nullptr);
        Outbox out;
        session->Start(now, out);
        greeting = Decoded(out);
    }

    // The session is built from caps and tags; being declared ahead of it, they are destroyed
    // after it.
    Capabilities caps;
    TagPopulation tags;
    std::unique_ptr<ReaderSession> session;
    SimClock::time_point now = SimClock::now();
    uint32_t lastId = 0;
    std::vector<Message> greeting;
    std::vector<Message> sideband;
    bool closed = false;
};

} // namespace rfidlink::sim::testing
