// A capture file of one TCP conversation, written in the classic pcap format
// (Ethernet, IPv4, TCP), so that packet analysers can be run over frames that
// the codec produced. Nothing is sent on any network: the packets exist only
// in the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rfidlink::llrp::testing {

class PcapTcpStream {
public:
    // A conversation from a client port to `serverPort`, opened with a
    // three-way handshake.
    PcapTcpStream(uint16_t clientPort, uint16_t serverPort);

    // Appends `payload` sent by the client (or the server) as one segment,
    // or as several when it exceeds what one IPv4 packet carries. Sequence
    // and acknowledgement numbers follow the bytes sent in each direction.
    void Send(std::span<const uint8_t> payload, bool fromClient = true);

    // Number of packets written so far, handshake included.
    std::size_t packets() const { return m_packets; }
    const std::vector<uint8_t> &bytes() const { return m_file; }
    bool WriteTo(const std::string &path) const;

private:
    void Packet(bool fromClient, uint8_t flags, std::span<const uint8_t> payload);

    std::vector<uint8_t> m_file;
    uint16_t m_clientPort;
    uint16_t m_serverPort;
    uint32_t m_clientSeq = 1000; // next sequence number of each side
    uint32_t m_serverSeq = 5000;
    uint16_t m_ipId = 1;
    uint32_t m_micros = 0; // time stamps advance one millisecond a packet
    std::size_t m_packets = 0;
};

} // namespace rfidlink::llrp::testing
