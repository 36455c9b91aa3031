// The known faults of tshark 4.0's LLRP dissector, and the check of a whole
// capture against them.
//
// tshark 4.0 has three faults of its own that correct frames run into; each
// is described in kTsharkFaults and the exact messages it produces are
// expected from the decoded frame, so that anything else tshark reports fails.
#include "llrp_wire/tshark_conformance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "llrp/wire/frame.h"
#include "llrp_wire/tshark_runner.h"

namespace rfidlink::llrp::testing {
namespace {

// Runs tshark over a capture and compares its report with what the frames themselves predict. Each
// frame is decoded and passed through a table of known dissector faults, which yields the expert
// messages tshark should give; tshark's output is parsed into rows keyed by packet number. The
// final check joins the two through the packet-to-frame map, then goes over the remaining packets.
// Messages are held in multisets, so their number counts but their order does not.
constexpr uint32_t kImpinjVendor = 25882; // the one vendor tshark decodes itself
constexpr uint32_t kExpertWarning = 0x00600000;

// Visits the element before its children, depth first, so parameters at any nesting depth are
// reached.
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
    bool (*expect)(const Message &m, std::size_t frameBytes, ExpectedMessages &out);
};

// The order matters: the custom message entry comes first and ends the search when it applies, so
// no parameter faults are expected inside such a message.
const TsharkFault kTsharkFaults[] = {
    {"every CUSTOM_MESSAGE is flagged: one of an unknown vendor as a length mismatch (the "
     "subtype byte is not counted), one of vendor 25882 by an exception when its data is read "
     "as parameters",
     [](const Message &m, std::size_t frameBytes, ExpectedMessages &out) {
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
     [](const Message &m, std::size_t, ExpectedMessages &out) {
         ForEachElement(m, [&](const Element &e) {
             // The walk starts at the message itself, which is passed over here. Parameters with a
             // vendor-defined definition are left out too, so only generic Custom ones add a
             // message.
             if (e.Def().IsMessage() || !e.Def().IsCustom() || e.Def().vendorDefined ||
                 e.Get<uint32_t>(Field::VendorIdentifier) != kImpinjVendor)
                 return;
             // The header is type 2, length 2, vendor 4 and subtype 4 bytes; with 3 data bytes the
             // claimed length is 15.
             const std::size_t length = 12 + e.Bytes(Field::Data).size();
             out.insert("Incorrect length of parameter: 12 bytes decoded, but " + std::to_string(length) +
                        " bytes claimed.");
         });
         // Decoding goes on after this fault, so the later entries are still tried.
         return false;
     }},
    {"the Identification parameter's length is miscounted by the 2 bytes of its ReaderID "
     "count",
     [](const Message &m, std::size_t, ExpectedMessages &out) {
         ForEachElement(m, [&](const Element &e) {
             if (!e.Is(Param::Identification))
                 return;
             // Header 4, ID type 1, count 2, then the ID bytes. An 8-byte ReaderID claims 15
             // bytes, of which tshark counts 13.
             const std::size_t length = 4 + 1 + 2 + e.Bytes(Field::ReaderID).size();
             out.insert("Incorrect length of parameter: " + std::to_string(length - 2) +
                        " bytes decoded, but " + std::to_string(length) + " bytes claimed.");
         });
         return false;
     }},
};

} // namespace

ExpectedMessages ExpectedTsharkFaults(const NamedFrame &frame, const TypeRegistry &registry)
{
    Message m;
    const ErrorDetails e = Decode(frame.bytes, m, registry);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value; the early return below takes its place.
    EXPECT_TRUE(e.ok()) << frame.name << " does not decode: " << e.text;
    ExpectedMessages out;
    if (!e.ok())
        return out;
    for (const TsharkFault &fault : kTsharkFaults) {
        if (fault.expect(m, frame.bytes.size(), out))
            break;
    }
    return out;
}

// An empty cell gives an empty set, not a set holding one empty string. Repeated texts are kept as
// separate entries.
ExpectedMessages SplitMessages(const std::string &cell)
{
    ExpectedMessages out;
    std::size_t start = 0;
    while (start < cell.size()) {
        // Without a further bar, find returns npos, which is clamped to the cell's end; start then
        // moves past the end and the loop stops.
        const std::size_t bar = std::min(cell.find('|', start), cell.size());
        out.insert(cell.substr(start, bar - start));
        start = bar + 1;
    }
    return out;
}

std::map<std::size_t, std::vector<std::string>>
TsharkFields(const std::string &tshark, const std::string &capture, const std::vector<std::string> &names)
{
    // Desegmentation lets a frame spread over several TCP segments be decoded as a whole. All
    // occurrences of a field are requested, joined by '|', and the frame number comes first to
    // serve as the row key.
    std::vector<std::string> argv = {
        tshark, "-n",           "-r", capture,        "-o", "tcp.desegment_tcp_streams:TRUE",
        "-T",   "fields",       "-E", "separator=/t", "-E", "occurrence=a",
        "-E",   "aggregator=|", "-e", "frame.number"};
    for (const std::string &n : names) {
        argv.push_back("-e");
        argv.push_back(n);
    }
    const ProgramOutput run = RunProgram(argv);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::map<std::size_t, std::vector<std::string>> rows;
    for (auto &row : SplitFieldRows(run.out)) {
        if (row.empty() || row[0].empty())
            continue;
        const std::size_t number = std::stoul(row[0]);
        row.erase(row.begin());
        // After the key is removed, the row gets exactly one cell per requested name, so callers
        // may index by position even when trailing cells are absent.
        row.resize(names.size());
        rows[number] = std::move(row);
    }
    return rows;
}

void ExpectOnlyKnownTsharkFaults(const std::string &tshark, const std::string &capture,
                                 const std::vector<NamedFrame> &frames,
                                 const std::map<std::size_t, std::size_t> &frameAtPacket,
                                 const TypeRegistry &registry)
{
    const auto rows =
        TsharkFields(tshark, capture,
                     {"llrp.type", "llrp.id", "llrp.length", "_ws.expert.message", "_ws.expert.severity"});
    // Without any rows, the second loop below would have nothing to check.
    ASSERT_FALSE(rows.empty());
    for (const auto &[packet, index] : frameAtPacket) {
        const NamedFrame &frame = frames[index];
        SCOPED_TRACE(::testing::Message() << frame.name << " (packet " << packet << ")");
        const auto row = rows.find(packet);
        ASSERT_NE(row, rows.end());
        const std::vector<std::string> &f = row->second;
        const FrameResult header = ExtractFrame(frame.bytes, frame.bytes.size());
        ASSERT_TRUE(header.ready());
        // The whole cell must match, so a packet showing two LLRP messages, with values joined by
        // '|', fails as well.
        EXPECT_EQ(f[0], std::to_string(header.header.messageType));
        EXPECT_EQ(f[1], std::to_string(header.header.messageId));
        EXPECT_EQ(f[2], std::to_string(header.header.length));
        // Equality works both ways: an unexpected message fails, and so does a known fault that
        // tshark no longer reports.
        EXPECT_EQ(SplitMessages(f[3]), ExpectedTsharkFaults(frame, registry));
    }
    // Packets without a frame of their own (the handshake, leading segments
    // of long frames) carry no LLRP and nothing worse than a note.
    for (const auto &[packet, f] : rows) {
        if (frameAtPacket.count(packet) != 0)
            continue;
        SCOPED_TRACE(::testing::Message() << "packet " << packet);
        EXPECT_EQ(f[0], "");
        // A packet may carry several severities, or none, in which case nothing is compared.
        // Values are read as decimal, so the limit corresponds to 6291456.
        for (const std::string &severity : SplitMessages(f[4]))
            EXPECT_LT(std::stoul(severity), kExpertWarning) << f[3];
    }
}

} // namespace rfidlink::llrp::testing
