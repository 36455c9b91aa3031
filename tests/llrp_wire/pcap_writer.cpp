// Classic pcap records of Ethernet/IPv4/TCP packets with correct lengths,
// checksums, sequence and acknowledgement numbers.
#include "llrp_wire/pcap_writer.h"

#include <algorithm>
#include <fstream>

#include "llrp/wire/byte_order.h"

namespace rfidlink::llrp::testing {
namespace {

// Builds a capture in memory, packet by packet, and writes it to disk only on request. The
// constructor emits the file header and the handshake; later sends are cut into segments, and each
// segment goes through one routine that wraps it in TCP, IPv4 and Ethernet headers and appends a
// record. That routine also advances the shared state: both sequence counters, the IP
// identification, the clock and the packet count. Call order is therefore packet order.
constexpr uint8_t kFin = 0x01, kSyn = 0x02, kPsh = 0x08, kAck = 0x10;
constexpr std::size_t kIpBytes = 20, kTcpBytes = 20;
constexpr std::size_t kMaxSegment = 65535 - kIpBytes - kTcpBytes;
// Documentation addresses: the conversation is never on any wire.
constexpr uint32_t kClientIp = 0xC0000201; // 192.0.2.1
constexpr uint32_t kServerIp = 0xC0000202; // 192.0.2.2

void Put16(std::vector<uint8_t> &out, uint16_t v)
{
    const std::size_t at = out.size();
    out.resize(at + 2);
    WriteU16(out.data() + at, v);
}
void Put32(std::vector<uint8_t> &out, uint32_t v)
{
    const std::size_t at = out.size();
    out.resize(at + 4);
    WriteU32(out.data() + at, v);
}
// pcap's own headers are in the writer's byte order; little-endian is used.
void PutLe32(std::vector<uint8_t> &out, uint32_t v)
{
    // Lowest byte first: 0xA1B2C3D4 is stored as D4 C3 B2 A1.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutLe16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Partial sum of big-endian 16-bit words, chained through `sum`. An odd last byte counts as the
// high half of a word, so only the last span of a chain may have odd length.
uint32_t SumWords(std::span<const uint8_t> bytes, uint32_t sum = 0)
{
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        sum += ReadU16(bytes.data() + i);
    if (bytes.size() % 2 != 0)
        sum += static_cast<uint32_t>(bytes.back()) << 8;
    return sum;
}
uint16_t Fold(uint32_t sum)
{
    // Carries are added back until 16 bits remain, then inverted: 0x2DDF0 becomes 0xDDF2 and
    // yields 0x220D.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum & 0xFFFF);
}

} // namespace

PcapTcpStream::PcapTcpStream(uint16_t clientPort, uint16_t serverPort)
    : m_clientPort(clientPort), m_serverPort(serverPort)
{
    PutLe32(m_file, 0xA1B2C3D4); // magic: microsecond time stamps
    PutLe16(m_file, 2);          // version 2.4
    PutLe16(m_file, 4);
    PutLe32(m_file, 0);      // time zone
    PutLe32(m_file, 0);      // accuracy
    PutLe32(m_file, 262144); // snapshot length
    PutLe32(m_file, 1);      // link type: Ethernet

    // SYN uses up one number on each side, so the client's first data byte is 1001 and the
    // server's 5001.
    Packet(true, kSyn, {});
    Packet(false, kSyn | kAck, {});
    Packet(true, kAck, {});
}

void PcapTcpStream::Send(std::span<const uint8_t> payload, bool fromClient)
{
    // The body runs at least once, so an empty payload still gives one packet without data. 70000
    // bytes give segments of 65495 and 4505.
    do {
        const std::size_t n = std::min(payload.size(), kMaxSegment);
        Packet(fromClient, kPsh | kAck, payload.first(n));
        payload = payload.subspan(n);
    } while (!payload.empty());
}

void PcapTcpStream::Packet(bool fromClient, uint8_t flags, std::span<const uint8_t> payload)
{
    // A reference, because the sender's counter is advanced at the end; the peer's counter is only
    // read, as the acknowledgement.
    uint32_t &seq = fromClient ? m_clientSeq : m_serverSeq;
    const uint32_t ack = fromClient ? m_serverSeq : m_clientSeq;
    const uint32_t srcIp = fromClient ? kClientIp : kServerIp;
    const uint32_t dstIp = fromClient ? kServerIp : kClientIp;

    std::vector<uint8_t> tcp;
    Put16(tcp, fromClient ? m_clientPort : m_serverPort);
    Put16(tcp, fromClient ? m_serverPort : m_clientPort);
    Put32(tcp, seq);
    Put32(tcp, (flags & kAck) ? ack : 0);
    // Header length in 32-bit words, in the upper four bits: 20 / 4 = 5 gives 0x50.
    tcp.push_back(static_cast<uint8_t>((kTcpBytes / 4) << 4));
    tcp.push_back(flags);
    Put16(tcp, 65535); // window
    Put16(tcp, 0);     // checksum, filled below
    Put16(tcp, 0);     // urgent pointer
    tcp.insert(tcp.end(), payload.begin(), payload.end());
    // The TCP checksum also covers addresses, protocol and TCP length. These 12 bytes are summed
    // but never stored in the packet.
    std::vector<uint8_t> pseudo;
    Put32(pseudo, srcIp);
    Put32(pseudo, dstIp);
    Put16(pseudo, 6);
    Put16(pseudo, static_cast<uint16_t>(tcp.size()));
    // Offset 16 is the checksum field, which must still be zero while the sum is taken.
    WriteU16(tcp.data() + 16, Fold(SumWords(tcp, SumWords(pseudo))));

    std::vector<uint8_t> ip;
    ip.push_back(0x45);
    ip.push_back(0);
    Put16(ip, static_cast<uint16_t>(kIpBytes + tcp.size()));
    Put16(ip, m_ipId++);
    Put16(ip, 0x4000); // don't fragment
    ip.push_back(64);  // TTL
    ip.push_back(6);   // TCP
    Put16(ip, 0);
    Put32(ip, srcIp);
    Put32(ip, dstIp);
    WriteU16(ip.data() + 10, Fold(SumWords(ip)));

    // Destination address first, then source.
    std::vector<uint8_t> frame = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(fromClient ? 2 : 1),
                                  0x02, 0, 0, 0, 0, static_cast<uint8_t>(fromClient ? 1 : 2)};
    Put16(frame, 0x0800);
    frame.insert(frame.end(), ip.begin(), ip.end());
    frame.insert(frame.end(), tcp.begin(), tcp.end());

    PutLe32(m_file, m_micros / 1000000);
    PutLe32(m_file, m_micros % 1000000);
    // Captured and original length are equal, as no packet is cut: the largest frame, 14 + 65535
    // bytes, is below the snapshot length.
    PutLe32(m_file, static_cast<uint32_t>(frame.size()));
    PutLe32(m_file, static_cast<uint32_t>(frame.size()));
    m_file.insert(m_file.end(), frame.begin(), frame.end());
    m_micros += 1000;
    ++m_packets;

    seq += static_cast<uint32_t>(payload.size()) + ((flags & (kSyn | kFin)) ? 1 : 0);
}

bool PcapTcpStream::WriteTo(const std::string &path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(m_file.data()), static_cast<std::streamsize>(m_file.size()));
    return static_cast<bool>(out);
}

} // namespace rfidlink::llrp::testing
