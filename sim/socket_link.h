// One non-blocking TCP socket of the emulator: the bytes read are kept until
// whole frames can be taken from them, and the bytes to send wait in an
// ordered queue that is written as far as the socket takes it (many frames
// per system call). Used on one serving loop only; not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace rfidlink::sim {

class SocketLink {
public:
    // Takes the connected socket, makes it non-blocking and sets TCP_NODELAY.
    explicit SocketLink(int fd);
    ~SocketLink();
    SocketLink(const SocketLink &) = delete;
    SocketLink &operator=(const SocketLink &) = delete;

    int Fd() const { return fd_; }
    bool Open() const { return fd_ >= 0; }
    // "host:port" of the peer.
    const std::string &PeerName() const { return peer_; }

    enum class Io : uint8_t { Done, Again, Closed };
    // Reads once what the socket holds, with room for at least `frameBytes`
    // in all (a frame whose header has come); Closed at the end of the
    // stream or on an error.
    Io Read(std::size_t frameBytes);
    // What was read and not consumed yet.
    std::span<const uint8_t> Received() const { return {in_.data() + inStart_, inEnd_ - inStart_}; }
    void Consume(std::size_t bytes);

    void Queue(std::vector<uint8_t> bytes);
    std::size_t Queued() const { return queued_; }
    // Writes what is queued: Done when all of it went, Again when the socket
    // is full, Closed on an error.
    Io Flush();
    // Ends both directions (the peer sees the end at once; safe from another
    // thread holding the owner's lock); the socket stays open until Close.
    void Shutdown();
    // Ends both directions and closes; what is queued is dropped.
    void Close();

private:
    int fd_ = -1;
    std::string peer_;
    std::vector<uint8_t> in_;
    std::size_t inStart_ = 0, inEnd_ = 0;
    std::deque<std::vector<uint8_t>> out_;
    std::size_t outStart_ = 0; // written bytes of out_.front()
    std::size_t queued_ = 0;
};

} // namespace rfidlink::sim
