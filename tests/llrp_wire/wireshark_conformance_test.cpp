// Conformance of the encoded frames with an independent LLRP decoder: every
// sample frame goes into a capture file as one TCP stream to port 5084, and
// tshark must decode each one as LLRP, without malformed packets or expert
// infos, and show the field values that the hand-checked frames hold.
//
// tshark 4.0 has three faults of its own that the samples run into; each is
// described in kTsharkFaults and the exact messages it produces are expected
// from the decoded frame, so that anything else tshark reports fails the test.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "llrp/codec/codec.h"
#include "llrp/wire/byte_order.h"
#include "llrp/wire/frame.h"
#include "llrp_wire/pcap_writer.h"
#include "llrp_wire/tshark_runner.h"
#include "support/llrp_samples.h"

namespace rfidlink::llrp {
namespace {

using testing::NamedFrame;
using Expected = std::multiset<std::string>;

constexpr uint16_t kLlrpPort = 5084;
constexpr uint32_t kImpinjVendor = 25882; // the one vendor tshark decodes itself
constexpr uint32_t kExpertWarning = 0x00600000;

// Frames built by hand besides the samples: the plainest messages, and the
// custom forms of a vendor that tshark does not know.
// GET_READER_CAPABILITIES with two large Custom parameters of vendor 161:
// longer than one IPv4 packet carries, so the capture holds it in segments.
NamedFrame LargeFrame()
{
    constexpr std::size_t kData = 40000;
    constexpr std::size_t kParam = 12 + kData;
    NamedFrame f{"hand.large_frame_in_segments", {}};
    f.bytes.resize(kFrameHeaderBytes + 1 + 2 * kParam, 0xC3);
    WriteFrameHeader(f.bytes.data(), 1, static_cast<uint32_t>(f.bytes.size()), 0x15);
    f.bytes[kFrameHeaderBytes] = 0; // RequestedData: all
    for (std::size_t i = 0; i < 2; ++i) {
        uint8_t *p = f.bytes.data() + kFrameHeaderBytes + 1 + i * kParam;
        WriteU16(p, 1023);
        WriteU16(p + 2, static_cast<uint16_t>(kParam));
        WriteU32(p + 4, 161);
        WriteU32(p + 8, 7);
    }
    return f;
}

std::vector<NamedFrame> HandBuiltFrames()
{
    using testing::FromHex;
    return {
        LargeFrame(),
        {"hand.keepalive", FromHex("043E 0000000A 00000011")},
        {"hand.get_reader_capabilities", FromHex("0401 0000000B 00000012 00")},
        {"hand.custom_message_vendor_161", FromHex("07FF 00000012 00000013 000000A1 07 DEAD01")},
        {"hand.custom_parameter_vendor_161",
         FromHex("0401 0000001A 00000014 00 03FF 000F 000000A1 00000007 DEAD01")},
    };
}

void ForEachElement(const Element &e, const std::function<void(const Element &)> &visit)
{
    visit(e);
    for (const Element *c = e.FirstChild(); c != nullptr; c = c->NextSibling())
        ForEachElement(*c, visit);
}

// The faults of tshark 4.0's LLRP dissector that correct frames trigger.
struct TsharkFault {
    const char *name;
    // Adds the messages tshark gives for the fault in this frame; returns
    // true when tshark stops decoding the frame there.
    bool (*expect)(const Message &m, std::size_t frameBytes, Expected &out);
};

const TsharkFault kTsharkFaults[] = {
    {"every CUSTOM_MESSAGE is flagged: one of an unknown vendor as a length mismatch (the "
     "subtype byte is not counted), one of vendor 25882 by an exception when its data is read "
     "as parameters",
     [](const Message &m, std::size_t frameBytes, Expected &out) {
         if (!m.Is(Msg::CUSTOM_MESSAGE))
             return false;
         if (m.Get<uint32_t>(Field::VendorIdentifier) == kImpinjVendor)
             out.insert("Malformed Packet (Exception occurred)");
         else
             out.insert("Incorrect length of message: 14 bytes decoded, but " + std::to_string(frameBytes) +
                        " bytes available.");
         return true;
     }},
    {"a Custom parameter of vendor 25882 whose subtype tshark does not know is flagged: only "
     "its 12 header bytes count as decoded",
     [](const Message &m, std::size_t, Expected &out) {
         ForEachElement(m, [&](const Element &e) {
             if (e.Def().IsMessage() || !e.Def().IsCustom() || e.Def().vendorDefined ||
                 e.Get<uint32_t>(Field::VendorIdentifier) != kImpinjVendor)
                 return;
             const std::size_t length = 12 + e.Bytes(Field::Data).size();
             out.insert("Incorrect length of parameter: 12 bytes decoded, but " + std::to_string(length) +
                        " bytes claimed.");
         });
         return false;
     }},
    {"the Identification parameter's length is miscounted by the 2 bytes of its ReaderID "
     "count",
     [](const Message &m, std::size_t, Expected &out) {
         ForEachElement(m, [&](const Element &e) {
             if (!e.Is(Param::Identification))
                 return;
             const std::size_t length = 4 + 1 + 2 + e.Bytes(Field::ReaderID).size();
             out.insert("Incorrect length of parameter: " + std::to_string(length - 2) +
                        " bytes decoded, but " + std::to_string(length) + " bytes claimed.");
         });
         return false;
     }},
};

Expected ExpectedFaults(const NamedFrame &frame)
{
    Message m;
    const ErrorDetails e = Decode(frame.bytes, m);
    EXPECT_TRUE(e.ok()) << frame.name << " does not decode: " << e.text;
    Expected out;
    if (!e.ok())
        return out;
    for (const TsharkFault &fault : kTsharkFaults) {
        if (fault.expect(m, frame.bytes.size(), out))
            break;
    }
    return out;
}

Expected SplitMessages(const std::string &cell)
{
    Expected out;
    std::size_t start = 0;
    while (start < cell.size()) {
        const std::size_t bar = std::min(cell.find('|', start), cell.size());
        out.insert(cell.substr(start, bar - start));
        start = bar + 1;
    }
    return out;
}

class WiresharkConformance : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto found = testing::FindTshark();
        if (!found)
            GTEST_SKIP() << "tshark is not installed (apt-get install tshark); the capture of "
                            "the sample frames is not checked";
        tshark = *found;
        char dir[] = "/tmp/rfidlink-pcap-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        tempDir = dir;
        capture = tempDir + "/llrp-samples.pcap";

        frames = testing::SampleFrames();
        for (NamedFrame &f : HandBuiltFrames())
            frames.push_back(std::move(f));
        ASSERT_FALSE(frames.empty());
        testing::PcapTcpStream stream(40112, kLlrpPort);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            stream.Send(frames[i].bytes);
            // tshark shows a reassembled frame on its last segment.
            frameAtPacket[stream.packets()] = i;
        }
        ASSERT_TRUE(stream.WriteTo(capture));
    }
    void TearDown() override
    {
        if (!capture.empty())
            ::unlink(capture.c_str());
        if (!tempDir.empty())
            ::rmdir(tempDir.c_str());
    }

    // tshark's field output for every packet, keyed by packet number.
    std::map<std::size_t, std::vector<std::string>> Fields(const std::vector<std::string> &names)
    {
        std::vector<std::string> argv = {
            tshark, "-n",           "-r", capture,        "-o", "tcp.desegment_tcp_streams:TRUE",
            "-T",   "fields",       "-E", "separator=/t", "-E", "occurrence=a",
            "-E",   "aggregator=|", "-e", "frame.number"};
        for (const std::string &n : names) {
            argv.push_back("-e");
            argv.push_back(n);
        }
        const testing::ProgramOutput run = testing::RunProgram(argv);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::map<std::size_t, std::vector<std::string>> rows;
        for (auto &row : testing::SplitFieldRows(run.out)) {
            if (row.empty() || row[0].empty())
                continue;
            const std::size_t number = std::stoul(row[0]);
            row.erase(row.begin());
            row.resize(names.size());
            rows[number] = std::move(row);
        }
        return rows;
    }

    std::size_t PacketOf(const std::string &name) const
    {
        for (const auto &[packet, index] : frameAtPacket)
            if (frames[index].name == name)
                return packet;
        return 0;
    }

    std::string tshark;
    std::string tempDir;
    std::string capture;
    std::vector<NamedFrame> frames;
    std::map<std::size_t, std::size_t> frameAtPacket;
};

TEST_F(WiresharkConformance, EveryFrameDecodesAsLlrpWithOnlyTheKnownTsharkFaults)
{
    const auto rows =
        Fields({"llrp.type", "llrp.id", "llrp.length", "_ws.expert.message", "_ws.expert.severity"});
    ASSERT_FALSE(rows.empty());
    for (const auto &[packet, index] : frameAtPacket) {
        const NamedFrame &frame = frames[index];
        SCOPED_TRACE(::testing::Message() << frame.name << " (packet " << packet << ")");
        const auto row = rows.find(packet);
        ASSERT_NE(row, rows.end());
        const std::vector<std::string> &f = row->second;
        const FrameResult header = ExtractFrame(frame.bytes, frame.bytes.size());
        ASSERT_TRUE(header.ready());
        EXPECT_EQ(f[0], std::to_string(header.header.messageType));
        EXPECT_EQ(f[1], std::to_string(header.header.messageId));
        EXPECT_EQ(f[2], std::to_string(header.header.length));
        EXPECT_EQ(SplitMessages(f[3]), ExpectedFaults(frame));
    }
    // Packets without a frame of their own (the handshake, leading segments
    // of long frames) carry no LLRP and nothing worse than a note.
    for (const auto &[packet, f] : rows) {
        if (frameAtPacket.count(packet) != 0)
            continue;
        SCOPED_TRACE(::testing::Message() << "packet " << packet);
        EXPECT_EQ(f[0], "");
        for (const std::string &severity : SplitMessages(f[4]))
            EXPECT_LT(std::stoul(severity), kExpertWarning) << f[3];
    }
}

TEST_F(WiresharkConformance, ShowsTheFieldValuesOfTheHandCheckedFrames)
{
    const std::vector<std::string> names = {"llrp.param.rospec_id",
                                            "llrp.param.antenna_count",
                                            "llrp.param.antenna",
                                            "llrp.param.inventory_spec_id",
                                            "llrp.param.accessspec_id",
                                            "llrp.param.opspec_id",
                                            "llrp.param.access_pass",
                                            "llrp.param.kill_pass",
                                            "llrp.param.epc",
                                            "llrp.param.tag_count",
                                            "llrp.param.microseconds",
                                            "llrp.param.conn_status",
                                            "llrp.param.status_code",
                                            "llrp.param.country_code",
                                            "llrp.param.transmit_power",
                                            "llrp.param.frequency",
                                            "llrp.param.bdr"};
    const auto rows = Fields(names);
    const struct {
        const char *frame;
        std::map<std::string, std::string> values;
    } cases[] = {
        {"golden.add_rospec",
         {{"llrp.param.rospec_id", "1"},
          {"llrp.param.antenna_count", "2"},
          {"llrp.param.antenna", "1|2"},
          {"llrp.param.inventory_spec_id", "1"}}},
        {"golden.add_accessspec",
         {{"llrp.param.accessspec_id", "23"},
          {"llrp.param.rospec_id", "1"},
          {"llrp.param.opspec_id", "1|2|3|4"},
          {"llrp.param.access_pass", "0|305419896|305419896"},
          {"llrp.param.kill_pass", "3405691582"}}},
        {"golden.ro_access_report",
         {{"llrp.param.epc", "300833b2ddd9014000000001|e280116060000204"},
          {"llrp.param.tag_count", "3"},
          {"llrp.param.accessspec_id", "23|23"},
          {"llrp.param.opspec_id", "1|2|3|4"},
          {"llrp.param.microseconds", "1700030671838831|1700030671839232"}}},
        {"golden.reader_event_connection_attempt",
         {{"llrp.param.microseconds", "1673055986570726"}, {"llrp.param.conn_status", "0"}}},
        {"golden.get_reader_capabilities_response",
         {{"llrp.param.status_code", "0"},
          {"llrp.param.country_code", "840"},
          {"llrp.param.transmit_power", "3000"},
          {"llrp.param.frequency", "915250"},
          {"llrp.param.bdr", "640000"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frame);
        const std::size_t packet = PacketOf(c.frame);
        ASSERT_NE(packet, 0u) << "no such sample frame";
        const auto row = rows.find(packet);
        ASSERT_NE(row, rows.end());
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto want = c.values.find(names[i]);
            if (want != c.values.end()) {
                EXPECT_EQ(row->second[i], want->second) << names[i];
            }
        }
    }
}

} // namespace
} // namespace rfidlink::llrp
