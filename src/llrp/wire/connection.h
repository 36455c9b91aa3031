// The TCP connection to one reader: whole LLRP frames in, whole frames out.
//
// A Connection owns at most one socket at a time. It is either opened to a
// host and port (client-initiated) or given a socket that is already
// connected (reader-initiated, Adopt). After Close() the same object can be
// opened again, so a session keeps one Connection across reconnects.
//
// Threads: one reader thread calls Receive while any number of sender threads
// call Send; sends are serialised by an internal send lock, so frames never
// interleave on the wire. Close() may be called from any thread at any time:
// a Receive or Send blocked in another thread returns promptly (NotConnected)
// and the socket is released only once they have left it. Open, Adopt and
// Close may be called from any thread. Moving a Connection is not thread-safe.
//
// Results are values: every call returns its ErrorDetails. LastSendError() and
// LastReceiveError() keep the outcome of the latest Send and Receive
// separately, so a sending thread never sees the receive thread's failure.
//
// Receiving does not allocate per frame: frames are read into a buffer that
// the connection keeps and reuses, bytes read beyond one frame stay there for
// the next call, and the frame returned is a view into that buffer, valid
// until the next Receive on this connection (or its destruction).
//
// Framing faults on receive: a bad version (BadVersion), a length below the
// header size (BadLength) or above maxFrameBytes (FrameTooLarge). None can be
// stepped over: after the first two nothing says where the next frame starts,
// and an oversized frame, up to 4 GiB, would have to be read and dropped while
// every frame behind it waits. So the receive side is marked failed: the fault
// is reported with the header it was found in, and every later Receive reports
// the same fault and header until Close() and a new Open/Adopt. Sending is not
// affected, so the caller may still say why it is closing.
// A Send that stops part-way through a frame (time-out) likewise marks the
// send side failed, since the peer would misread whatever came next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "llrp/wire/error_details.h"
#include "llrp/wire/frame.h"

namespace rfidlink::llrp {

// Time-out value meaning "wait without limit".
inline constexpr int kWaitForever = -1;

struct PeerAddress {
    std::string host; // numeric form, e.g. "127.0.0.1" or "::1"
    uint16_t port = 0;
};

struct ReceiveResult {
    ErrorDetails error;
    // Ok: the frame's header. A framing fault: the header it was found in (a
    // bad version is found before the message ID arrives; that stays 0).
    FrameHeader header;
    // Ok: the whole frame, header included. Empty otherwise.
    std::span<const uint8_t> frame;

    bool ok() const { return error.ok(); }
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(Connection &&other) noexcept;
    Connection &operator=(Connection &&other) noexcept;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Resolves host (name or numeric, IPv4 or IPv6; see host_lookup.h) and
    // tries each address in turn until one connects; TCP_NODELAY is set on
    // the socket. The time-out covers the lookup and all the attempts together
    // (kWaitForever: no limit). Errors: InvalidArgument, AlreadyConnected,
    // ResolveFailed (unknown host, or the lookup timed out), ConnectFailed
    // (refused, unreachable, no socket), ConnectTimeout.
    ErrorDetails Open(const std::string &host, uint16_t port, int connectTimeoutMs);

    // Takes ownership of a connected TCP socket. On failure the descriptor is
    // left open and stays the caller's. Errors: InvalidArgument (not a TCP
    // stream socket), NotConnected (no peer), AlreadyConnected, ConnectFailed
    // (TCP_NODELAY or non-blocking mode could not be set).
    ErrorDetails Adopt(int fd);

    // Writes one whole frame. Errors: NotConnected, InvalidArgument (empty),
    // SendFailed (socket error, peer gone, time-out, send side failed).
    ErrorDetails Send(std::span<const uint8_t> frame, int timeoutMs = kWaitForever);

    // Returns the next whole frame. The time-out covers the whole frame, not
    // each read; bytes of a frame that did not complete in time are kept, so
    // the next call continues it. Errors: NotConnected, InvalidArgument
    // (maxFrameBytes below the header size), ReceiveTimeout, PeerClosed,
    // ReceiveFailed, FrameTooLarge, BadVersion, BadLength.
    ReceiveResult Receive(int timeoutMs, std::size_t maxFrameBytes);

    // Closes the socket. Idempotent; safe while other threads are in Receive
    // or Send (they return NotConnected).
    void Close();

    // A descriptor that polls readable while the open socket has bytes (or
    // its end) to receive: the same one for the connection's life, across
    // Close and Open, so that a reactor watches it once. -1 when it cannot
    // be made. Receive with a time-out of 0 then takes what arrived.
    int ReadinessHandle();

    bool IsOpen() const;
    // Peer of the open socket; empty host when not open.
    PeerAddress Peer() const;

    ErrorDetails LastSendError() const;
    ErrorDetails LastReceiveError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace rfidlink::llrp
