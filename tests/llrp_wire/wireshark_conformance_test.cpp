// Conformance of the encoded frames with an independent LLRP decoder: every
// sample frame goes into a capture file as one TCP stream to port 5084, and
// tshark must decode each one as LLRP, without malformed packets or expert
// infos, and show the field values that the hand-checked frames hold.
//
// tshark 4.0 has three faults of its own that the samples run into; the
// exact messages of each are expected from the decoded frame
// (tshark_conformance.h), so that anything else tshark reports fails the test.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <string>

#include "llrp/codec/codec.h"
#include "llrp/wire/byte_order.h"
#include "llrp/wire/frame.h"
#include "llrp_wire/pcap_writer.h"
#include "llrp_wire/tshark_conformance.h"
#include "llrp_wire/tshark_runner.h"
#include "support/llrp_samples.h"

namespace rfidlink::llrp {
namespace {

using testing::NamedFrame;

constexpr uint16_t kLlrpPort = 5084;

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
        return testing::TsharkFields(tshark, capture, names);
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
    testing::ExpectOnlyKnownTsharkFaults(tshark, capture, frames, frameAtPacket);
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
