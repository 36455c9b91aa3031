// The object model: typed field access, misuse reported instead of undefined
// behaviour, ownership of trees, and the encoder refusing trees that break the
// type rules.
#include "llrp/codec/codec.h"
#include "support/llrp_samples.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace rfidlink::llrp {
namespace {

// Exercises message trees directly from C++: they are built with chained Add and Set calls, then
// read back or passed through Encode, Decode, Validate and ToText. The fixture routes misuse
// reports into this vector, and Misuses() drains it, so a count covers only what happened since
// the previous drain. Wrong field access shows up as such a report and leaves the stored value
// alone, while a tree that breaks the type rules comes back as an error from Encode and Validate.
std::vector<ErrorDetails> g_misuses;

// Swaps in a recording misuse handler for the length of one test. The handler captures nothing, so
// the reports have to live at namespace scope instead of in the fixture.
class Model : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The vector outlives each fixture object, so reports that an earlier test left undrained
        // would otherwise be counted here.
        g_misuses.clear();
        previous_ = SetMisuseHandler([](const ErrorDetails &error) { g_misuses.push_back(error); });
    }
    // Puts back whatever handler SetUp displaced, so that later tests do not keep recording into
    // this vector.
    void TearDown() override { SetMisuseHandler(previous_); }

    // The misuse reports so far, then forgets them.
    std::vector<ErrorDetails> Misuses() { return std::exchange(g_misuses, {}); }

    MisuseHandler previous_ = nullptr;
};

TEST_F(Model, ReadsAndWritesFieldsOfTheirOwnKind)
{
    Message msg(Msg::ADD_ROSPEC_RESPONSE, 4);
    Element &status = msg.Add(Param::LLRPStatus);
    status.Set(Field::StatusCode, StatusCode::M_ParameterError).SetText(Field::ErrorDescription, "bad spec");
    // The same stored number is read as its exact type, as its enumeration and as a wider unsigned
    // type. All three are legal, which the empty report list at the end confirms.
    EXPECT_EQ(msg.Child(Param::LLRPStatus)->Get<uint16_t>(Field::StatusCode), 100);
    EXPECT_EQ(msg.Child(Param::LLRPStatus)->Get<StatusCode>(Field::StatusCode), StatusCode::M_ParameterError);
    EXPECT_EQ(msg.Child(Param::LLRPStatus)->Get<uint32_t>(Field::StatusCode), 100u);
    EXPECT_EQ(status.Text(Field::ErrorDescription), "bad spec");
    EXPECT_TRUE(Misuses().empty());
}

TEST_F(Model, WrongFieldKindIsReportedAndReadsAsZero)
{
    Message msg(Msg::ADD_ROSPEC_RESPONSE);
    Element &status = msg.Add(Param::LLRPStatus).Set(Field::StatusCode, StatusCode::M_Success);
    // A non-zero status (401) is stored so that a misused read, which yields 0, cannot be mistaken
    // for the real value, and so that a refused write would be noticed.
    status.Set(Field::StatusCode, StatusCode::R_DeviceError);

    struct Case {
        const char *what;
        std::function<void()> use;
    };
    // Every case acts on the same LLRPStatus element, which is why a single expected type name
    // serves them all. A refused child is reported under the parent that was asked to take it, not
    // under the child's own name.
    const Case cases[] = {
        {"field the type lacks", [&] { (void)status.Get<uint32_t>(Field::ROSpecID); }},
        {"narrower C++ type", [&] { (void)status.Get<uint8_t>(Field::StatusCode); }},
        {"signed type of equal width", [&] { (void)status.Get<int16_t>(Field::StatusCode); }},
        {"enumeration of another field", [&] { (void)status.Get<AirProtocols>(Field::StatusCode); }},
        {"bool from a 16-bit field", [&] { (void)status.Get<bool>(Field::StatusCode); }},
        {"scalar read of text", [&] { (void)status.Get<uint16_t>(Field::ErrorDescription); }},
        {"text read of a scalar", [&] { (void)status.Text(Field::StatusCode); }},
        {"array read of text", [&] { (void)status.U16s(Field::ErrorDescription); }},
        {"value too large", [&] { status.Set(Field::StatusCode, 70000); }},
        {"negative into unsigned", [&] { status.Set(Field::StatusCode, -1); }},
        {"enumeration of another field set",
         [&] { status.Set(Field::StatusCode, AirProtocols::Unspecified); }},
        {"child the type never carries", [&] { status.Add(Param::ROSpec); }},
        {"message as child", [&] { status.Add(Definition(Msg::KEEPALIVE)); }},
    };
    for (const Case &c : cases) {
        c.use();
        auto reports = Misuses();
        // Exactly one report per misuse is required. This has to be an ASSERT because the next
        // lines index the first report.
        ASSERT_EQ(reports.size(), 1u) << c.what;
        EXPECT_EQ(reports[0].typeName, "LLRPStatus") << c.what;
        EXPECT_FALSE(reports[0].text.empty()) << c.what;
    }
    // Nothing was changed by the refused writes.
    EXPECT_EQ(status.Get<StatusCode>(Field::StatusCode), StatusCode::R_DeviceError);
    // Reading the 16-bit code as uint8_t gives 0 rather than the low byte of 401, which would be
    // 145. TryGet signals the same mismatch by an empty optional and makes no report.
    EXPECT_EQ(status.Get<uint8_t>(Field::StatusCode), 0);
    EXPECT_FALSE(status.TryGet<uint8_t>(Field::StatusCode).has_value());
    EXPECT_EQ(status.TryGet<uint16_t>(Field::StatusCode), uint16_t{401});
    EXPECT_EQ(Misuses().size(), 1u); // only the Get, not the TryGet
}

TEST_F(Model, SignedAndBitFieldsKeepTheirRange)
{
    Message msg(Msg::RO_ACCESS_REPORT);
    Element &rssi = msg.Add(Param::TagReportData).Add(Param::PeakRSSI);
    rssi.Set(Field::PeakRSSI, -128);
    EXPECT_EQ(rssi.Get<int8_t>(Field::PeakRSSI), -128);
    EXPECT_EQ(rssi.Get<int32_t>(Field::PeakRSSI), -128);
    // Each value is one step outside the signed 8-bit range of -128 to 127. Together with the
    // unsigned read that follows they make three reports, and the stored -128 survives.
    rssi.Set(Field::PeakRSSI, 128);
    rssi.Set(Field::PeakRSSI, -129);
    (void)rssi.Get<uint8_t>(Field::PeakRSSI);
    EXPECT_EQ(Misuses().size(), 3u);
    EXPECT_EQ(rssi.Get<int8_t>(Field::PeakRSSI), -128);

    Message spec(Msg::ADD_ROSPEC);
    Element &singulation = spec.Add(Param::ROSpec)
                               .Add(Param::AISpec)
                               .Add(Param::InventoryParameterSpec)
                               .Add(Param::AntennaConfiguration)
                               .Add(Param::C1G2InventoryCommand)
                               .Add(Param::C1G2SingulationControl);
    // 3 is the largest value this field takes. The 4 on the next line is reported and dropped, so
    // the 3 is still there afterwards.
    singulation.Set(Field::Session, 3);
    singulation.Set(Field::Session, 4);
    EXPECT_EQ(Misuses().size(), 1u);
    EXPECT_EQ(singulation.Get<uint8_t>(Field::Session), 3);
}

TEST_F(Model, ArraysAreCopiedIntoTheMessage)
{
    Message msg(Msg::ADD_ROSPEC);
    Element &ai = msg.Add(Param::ROSpec).Add(Param::AISpec);
    {
        // The source is overwritten with zeros and then destroyed before the element is read. If
        // SetU16s kept only a pointer, index 2 would not reliably read 5.
        std::vector<uint16_t> antennas{3, 4, 5};
        ai.SetU16s(Field::AntennaIDs, antennas);
        antennas.assign(3, 0);
    }
    ASSERT_EQ(ai.U16s(Field::AntennaIDs).size(), 3u);
    EXPECT_EQ(ai.U16s(Field::AntennaIDs)[2], 5);

    Message report(Msg::RO_ACCESS_REPORT);
    Element &epc = report.Add(Param::TagReportData).Add(Param::EPC_96);
    // EPC_96 needs 96 bits, which is 12 bytes, so 11 are refused with one report and the field
    // stays empty instead of being padded.
    const std::array<uint8_t, 11> shortEpc{};
    epc.SetBytes(Field::EPC, shortEpc);
    EXPECT_EQ(Misuses().size(), 1u);
    EXPECT_TRUE(epc.Bytes(Field::EPC).empty());
    const std::array<uint8_t, 1> one{0xFF};
    Element &data = report.Add(Param::TagReportData).Add(Param::EPCData);
    // Nine bits need two bytes and only one is supplied, so the call is reported. The count is 1
    // again because the earlier Misuses() call emptied the list.
    data.SetBits(Field::EPC, one, 9);
    EXPECT_EQ(Misuses().size(), 1u);
}

TEST_F(Model, MessagesMoveWithTheirTreeAndChildrenFilterByType)
{
    Message msg(Msg::RO_ACCESS_REPORT, 77);
    for (uint16_t antenna = 1; antenna <= 3; ++antenna) {
        Element &tag = msg.Add(Param::TagReportData);
        tag.Add(Param::EPC_96);
        tag.Add(Param::AntennaID).Set(Field::AntennaID, antenna);
    }
    // This fourth child is of another type, so ChildCount() gives 4 while the filtered view gives
    // 3. The antenna sum 1 + 2 + 3 = 6 shows that the view visits each tag once.
    msg.Add(Param::Custom).Set(Field::VendorIdentifier, 161u);
    Message moved = std::move(msg);
    // Reading the source after the move is deliberate: it must report itself as empty, with no
    // children, rather than still refer to the tree that moved holds.
    EXPECT_TRUE(msg.Empty());
    EXPECT_EQ(msg.ChildCount(), 0u);
    EXPECT_EQ(moved.Id(), 77u);
    EXPECT_EQ(moved.ChildCount(), 4u);
    EXPECT_EQ(moved.Children(Param::TagReportData).size(), 3u);
    uint16_t sum = 0;
    for (const Element &tag : moved.Children(Param::TagReportData))
        sum = static_cast<uint16_t>(sum + tag.Child(Param::AntennaID)->Get<uint16_t>(Field::AntennaID));
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(moved.Child(Param::RFSurveyReportData), nullptr);

    // A moved-from message stays safe to use: adding reports misuse.
    msg.Add(Param::TagReportData);
    EXPECT_FALSE(Misuses().empty());
}

TEST_F(Model, CopiesOutliveTheMessageTheyCameFrom)
{
    Message reply(Msg::GET_ROSPECS_RESPONSE, 3);
    reply.Add(Param::LLRPStatus).Set(Field::StatusCode, StatusCode::M_Success);
    std::string originalText;
    {
        Message request = testing::SampleMessage(Definition(Msg::ADD_ROSPEC), testing::SampleShape::Full, 1);
        originalText = ToText(request);
        // Copies the ROSpec subtree into the reply. The request's own tree is replaced two lines
        // below and the request leaves scope after that, so a copy that shared nodes with it would
        // dangle.
        reply.AddCopy(*request.Child(Param::ROSpec));
        Message clone = request.Clone();
        request = Message(Msg::KEEPALIVE);
        EXPECT_EQ(ToText(clone), originalText);
    }
    // The copied ROSpec dumps exactly as it did inside the request.
    std::string copied = ToText(reply);
    // Takes the dump from the ROSpec line to its end. The text can match inside the reply because
    // the ROSpec sits directly below the message in both trees and so has the same indentation.
    std::string spec = originalText.substr(originalText.find("  ROSpec\n"));
    EXPECT_NE(copied.find(spec), std::string::npos) << copied;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(Encode(reply, bytes).ok());
    EXPECT_TRUE(Misuses().empty());
}

TEST_F(Model, DecodingIntoAMessageReplacesItsTree)
{
    Message reply(Msg::KEEPALIVE_ACK, 5);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Encode(reply, bytes).ok());
    // The target starts with a different type, id and child, so anything that Decode failed to
    // replace would show in the checks below.
    Message target(Msg::RO_ACCESS_REPORT, 1);
    target.Add(Param::TagReportData);
    ASSERT_TRUE(Decode(bytes, target).ok());
    EXPECT_TRUE(target.Is(Msg::KEEPALIVE_ACK));
    EXPECT_EQ(target.Id(), 5u);
    EXPECT_EQ(target.ChildCount(), 0u);
}

// One rule violation: build fills a message of the given type, and type is the name that the
// encoder's error must carry.
struct InvalidTree {
    const char *name;
    Msg message;
    std::function<void(Message &)> build;
    const char *type;
};

TEST_F(Model, EncoderRefusesTreesThatBreakTheRules)
{
    // For child rules the error names the parent whose rule is broken. An ADD_ROSPEC without
    // children is reported as ADD_ROSPEC, not as the child it lacks.
    const InvalidTree cases[] = {
        {"missing required child", Msg::ADD_ROSPEC, [](Message &m) { m.Add(Param::ROSpec); }, "ROSpec"},
        {"missing message child", Msg::ADD_ROSPEC, [](Message &) {}, "ADD_ROSPEC"},
        {"children out of order", Msg::READER_EVENT_NOTIFICATION,
         [](Message &m) {
             // Both children are allowed here, but the timestamp has to come before the event, so
             // adding them in this sequence breaks the order rule.
             Element &data = m.Add(Param::ReaderEventNotificationData);
             data.Add(Param::ConnectionAttemptEvent);
             data.Add(Param::UTCTimestamp);
         },
         "ReaderEventNotificationData"},
        {"too many", Msg::READER_EVENT_NOTIFICATION,
         [](Message &m) {
             m.Add(Param::ReaderEventNotificationData).Add(Param::Uptime);
             m.Add(Param::ReaderEventNotificationData).Add(Param::Uptime);
         },
         "READER_EVENT_NOTIFICATION"},
        {"enumeration out of range", Msg::ADD_ROSPEC,
         [](Message &m) {
             Element &spec = m.Add(Param::ROSpec);
             spec.Set(Field::CurrentState, 9);
         },
         "ROSpec"},
    };
    for (const InvalidTree &c : cases) {
        Message msg(c.message, 1);
        c.build(msg);
        // Starts non-empty so that the later check proves a failed Encode clears the buffer and
        // leaves no stale bytes a caller might send.
        std::vector<uint8_t> bytes{1, 2, 3};
        ErrorDetails error = Encode(msg, bytes);
        EXPECT_EQ(error.code, ResultCode::InvalidElement) << c.name;
        EXPECT_EQ(error.typeName, c.type) << c.name << ": " << error.text;
        EXPECT_TRUE(bytes.empty()) << c.name;
        EXPECT_EQ(Validate(msg).code, ResultCode::InvalidElement) << c.name;
    }
    // A default-constructed message has no type to encode, and it must give the same error code as
    // a broken tree.
    Message empty;
    std::vector<uint8_t> bytes;
    EXPECT_EQ(Encode(empty, bytes).code, ResultCode::InvalidElement);
}

} // namespace
} // namespace rfidlink::llrp
