// A minimal LLRP client for driving the emulator in tests: a Connection plus
// encoding and decoding, with answers matched to requests by MessageID and
// everything else the reader sends (reports, events, keep-alives) kept aside.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "llrp/codec/codec.h"
#include "llrp/wire/connection.h"

namespace rfidlink::sim::testing {

class SimClient {
public:
    bool Connect(uint16_t port) { return conn_.Open("127.0.0.1", port, 2000).ok(); }
    llrp::Connection &Conn() { return conn_; }

    // Sends with the next MessageID (returned).
    uint32_t Send(llrp::Message &message)
    {
        // Numbering starts at 1, and a fresh ID for each request is what lets Transact recognise
        // its answer.
        message.SetId(++lastId_);
        std::vector<uint8_t> frame;
        llrp::ErrorDetails error = llrp::Encode(message, frame);
        EXPECT_TRUE(error.ok()) << error.text;
        EXPECT_TRUE(conn_.Send(frame).ok());
        return lastId_;
    }
    bool SendRaw(std::span<const uint8_t> frame) { return conn_.Send(frame).ok(); }

    // The next message from the reader, in arrival order (set-aside ones first).
    std::optional<llrp::Message> Next(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        // A message set aside is returned at once; the timeout counts only when there is none and
        // the connection has to be read.
        if (!aside_.empty()) {
            llrp::Message message = std::move(aside_.front());
            aside_.pop_front();
            return message;
        }
        return ReceiveOne(timeout);
    }

    // The next message of a type; others are set aside for Next.
    std::optional<llrp::Message> NextOf(llrp::Msg type,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        // Earlier arrivals come first. Only the match is taken out, so the others keep their order
        // for Next. With a timeout of zero this search is all that happens, as the loop below is
        // not entered.
        for (auto it = aside_.begin(); it != aside_.end(); ++it) {
            if (it->Is(type)) {
                llrp::Message message = std::move(*it);
                aside_.erase(it);
                return message;
            }
        }
        // The deadline covers the whole wait: messages of other types use up the time and do not
        // start it afresh.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // The time left can round down to 0 or turn negative between the loop's check and this
            // subtraction, so at least 1 ms is passed on.
            auto message = ReceiveOne(std::max(left, std::chrono::milliseconds(1)));
            // A timeout, a lost connection and a frame that does not decode all end the wait here;
            // lastError tells which.
            if (!message)
                return std::nullopt;
            if (message->Is(type))
                return message;
            aside_.push_back(std::move(*message));
        }
        return std::nullopt;
    }

    // Sends the request and returns the message answering it (same MessageID).
    std::optional<llrp::Message> Transact(llrp::Message &request,
                                          std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        const uint32_t id = Send(request);
        // Null when the message definition names no response; then only an ERROR_MESSAGE can count
        // as the answer.
        const llrp::TypeDef *response = request.Def().response;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            auto message = ReceiveOne(std::max(left, std::chrono::milliseconds(1)));
            if (!message)
                return std::nullopt;
            // The ID alone is not enough, because a report or event numbered by the reader may
            // carry the same one. Such a message is set aside like any other. ERROR_MESSAGE is
            // accepted so that a refusal returns at once instead of running into the timeout.
            if (message->Id() == id &&
                ((response && message->Is(*response)) || message->Is(llrp::Msg::ERROR_MESSAGE)))
                return message;
            aside_.push_back(std::move(*message));
        }
        return std::nullopt;
    }

    // Holds the outcome of the latest receive, so it is overwritten by a success too and is worth
    // reading only right after a call returned nothing.
    llrp::ErrorDetails lastError;

private:
    std::optional<llrp::Message> ReceiveOne(std::chrono::milliseconds timeout)
    {
        llrp::ReceiveResult received = conn_.Receive(static_cast<int>(timeout.count()), 4u << 20);
        if (!received.ok()) {
            lastError = received.error;
            return std::nullopt;
        }
        llrp::Message message;
        // Decoding happens only after a good receive, so an error stored here concerns the content
        // of a frame and not the connection.
        lastError = llrp::Decode(received.frame, message);
        if (!lastError.ok())
            return std::nullopt;
        return message;
    }

    llrp::Connection conn_;
    uint32_t lastId_ = 0;
    std::deque<llrp::Message> aside_;
};

inline llrp::StatusCode StatusOf(const llrp::Message &message)
{
    const llrp::Element *status = message.Child(llrp::Param::LLRPStatus);
    // Without an LLRPStatus the message counts as failed, so a missing status cannot pass for
    // success.
    return status ? status->Get<llrp::StatusCode>(llrp::Field::StatusCode) : llrp::StatusCode::R_DeviceError;
}

} // namespace rfidlink::sim::testing
