// The SET_READER_CONFIG, GET_READER_CONFIG and vendor messages of each
// reader setting and query, as they leave the session's socket: each frame
// decodes with the project's decoder (vendor types included), re-encodes to
// the same bytes, and tshark decodes it as LLRP with only its own known
// faults. The reader has every vendor capability so that it takes the vendor
// requests; a refusal still leaves the frame to check.
#include "llrp/wire_tap.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rfidlink::llrp::testing {
namespace {

// Only frames of these three types are taken from the tap, both when counting what connecting sent
// and when reading what the operation sent, so a frame of another type cannot upset the comparison
// with `sends`.
constexpr Msg kConfigTypes[] = {Msg::SET_READER_CONFIG, Msg::GET_READER_CONFIG, Msg::CUSTOM_MESSAGE};

// One operation of the table: what it sends, on which reader.
struct ConfigOperation {
    // Labels the operation in the failure trace and, together with its status, in the list of
    // frames given to tshark.
    const char *name;
    // Called once, on a session that is already connected. The status it returns is not asserted,
    // only written into the frame's label.
    std::function<RFID_STATUS(CLlrpFW &)> run;
    // The exact sequence expected, in sending order: the whole vector is compared, so an extra,
    // missing or reordered frame fails the operation.
    std::vector<Msg> sends;
    // The antenna's transmitter then takes a channel index, not a hop table.
    bool fixedFrequency = false;
};

// Runs each operation on a bench of its own, takes the frames it added to the tap, checks and
// keeps them, and hands the frames of all operations to tshark together after the loop. Answers
// and output values are not checked here, only what went out.
TEST(ConfigConformance, EveryConfigRequestTheSessionSendsDecodesHereAndInTshark)
{
    // Values with ones above their lowest bit, so that a misplaced or
    // truncated field shows.
    static const RssiRangeFilter rssi{-72, -31, 1};
    // Static storage lets the lambdas with an empty capture list use these objects. The tables are
    // linked by pointer and count: the first source names two antennas and points to `sourceA`,
    // which has two, and the second names one and points to `sourceB`, which has one. The counts
    // must follow any change to the arrays.
    static PORTAL_ANTENNA sourceA[] = {{1, PORTAL_DIRECTION_INPUT}, {2, PORTAL_DIRECTION_OUTPUT}};
    static PORTAL_ANTENNA sourceB[] = {{3, PORTAL_DIRECTION_OUTPUT}};
    static PORTAL_SOURCE sources[] = {{1, 2, sourceA}, {6, 1, sourceB}};
    static const PORTAL_DIRECTIONALITY_PARAMS portal{1, 2, sources, 0x00C0FFEE};
    // The bytes within the first two words all differ, so a swapped or shifted byte changes the
    // frame; the third word has its highest and lowest bits set, so a cut at either end shows.
    static const PortalEngineerParams tuning{0x01020304, 0x0A0B0C0D, 0x80000001};

    constexpr Msg kSet = Msg::SET_READER_CONFIG;
    constexpr Msg kGet = Msg::GET_READER_CONFIG;
    constexpr Msg kVendor = Msg::CUSTOM_MESSAGE;
    // Targets for the query operations, which capture them by reference. They are declared before
    // the table so that they outlive the lambdas in it, and several operations write to the same
    // ones, since nobody reads the results.
    bool on = false;
    uint16_t a = 0, b = 0, c = 0;
    uint32_t x = 0, y = 0;
    int16_t gain = 0;
    PortalEngineerParams engineer;
    RadioUpdateStatus progress;
    // An entry that gives only three values keeps `fixedFrequency` false. The fixed frequency
    // variant of setAntennaConfigRFSettings is the one entry that sets it.
    const std::vector<ConfigOperation> operations = {
        {"setRFMode", [](CLlrpFW &s) { return s.antennas().setRFMode(2, 1, 12500); }, {kSet}},
        {"setAntennaConfigRFSettings, hopping",
         [](CLlrpFW &s) { return s.antennas().setAntennaConfigRFSettings(3, 2, 4, 1); },
         {kSet}},
        {"setAntennaConfigRFSettings, fixed frequency",
         [](CLlrpFW &s) { return s.antennas().setAntennaConfigRFSettings(1, 3, 2, 3); },
         {kSet},
         true},
        {"setDutyCycle", [](CLlrpFW &s) { return s.radio().setDutyCycle(2); }, {kSet}},
        {"setRadioPowerState", [](CLlrpFW &s) { return s.radio().setRadioPowerState(false); }, {kSet}},
        {"setNXPSetAndResetQuietCmdState",
         [](CLlrpFW &s) { return s.config().setNXPSetAndResetQuietCmdState(true); },
         {kSet}},
        {"setGPOState", [](CLlrpFW &s) { return s.gpio().setGPOState(3, true); }, {kSet}},
        {"enableGPIPort", [](CLlrpFW &s) { return s.gpio().enableGPIPort(2, true); }, {kSet}},
        {"resetConfigurationToFactoryDefaults",
         [](CLlrpFW &s) { return s.radio().resetConfigurationToFactoryDefaults(); },
         {kSet}},
        {"registerGPIEventNotification",
         [](CLlrpFW &s) { return s.config().registerGPIEventNotification(true); },
         {kSet}},
        {"registerAntennaEventNotification",
         [](CLlrpFW &s) { return s.config().registerAntennaEventNotification(true); },
         {kSet}},
        {"configureReportsAndEvents",
         [](CLlrpFW &s) { return s.config().configureReportsAndEvents(true); },
         {kSet}},
        {"registerKeepAliveNotification",
         [](CLlrpFW &s) { return s.registerKeepAliveNotification(true); },
         {kSet}},
        {"setQuonRSSIFilter with a filter",
         [](CLlrpFW &s) { return s.config().setQuonRSSIFilter(&rssi); },
         {kSet}},
        {"setQuonRSSIFilter without a filter",
         [](CLlrpFW &s) { return s.config().setQuonRSSIFilter(nullptr); },
         {kSet}},
        {"setQuonPortalDirectionality with parameters",
         [](CLlrpFW &s) { return s.portal().setQuonPortalDirectionality(&portal); },
         {kSet}},
        {"setQuonPortalDirectionality without parameters",
         [](CLlrpFW &s) { return s.portal().setQuonPortalDirectionality(nullptr); },
         {kSet}},
        {"setQuonPortalDirEngParams",
         [](CLlrpFW &s) { return s.portal().setQuonPortalDirEngParams(&tuning); },
         {kSet}},
        {"getAntennaConfigRFSettings",
         [&](CLlrpFW &s) { return s.antennas().getAntennaConfigRFSettings(2, a, b, c); },
         {kGet}},
        {"getRFMode", [&](CLlrpFW &s) { return s.antennas().getRFMode(4, x, y); }, {kGet}},
        {"getAllSingulationControls",
         [](CLlrpFW &s) { return s.antennas().getAllSingulationControls(); },
         {kGet}},
        {"getAntennaProperties",
         [&](CLlrpFW &s) { return s.antennas().getAntennaProperties(3, on, gain, a); },
         {kGet}},
        {"getGPOState", [&](CLlrpFW &s) { return s.gpio().getGPOState(2, on); }, {kGet}},
        {"getGPIState", [&](CLlrpFW &s) { return s.gpio().getGPIState(3, a, on); }, {kGet}},
        {"getRadioPowerState", [&](CLlrpFW &s) { return s.radio().getRadioPowerState(on); }, {kGet}},
        {"getNXPSetAndResetQuietCmdState",
         [&](CLlrpFW &s) { return s.config().getNXPSetAndResetQuietCmdState(on); },
         {kGet}},
        {"getDutyCycle", [&](CLlrpFW &s) { return s.radio().getDutyCycle(a); }, {kGet}},
        {"getQuonPortalDirEngParams",
         [&](CLlrpFW &s) { return s.portal().getQuonPortalDirEngParams(engineer); },
         {kGet}},
        {"getConfigurations of the configuration state value",
         [](CLlrpFW &s) {
             return s.config().getConfigurations(GetReaderConfigRequestedData::LLRPConfigurationStateValue);
         },
         {kGet}},
        {"getConfigurations of the identification",
         [](CLlrpFW &s) {
             return s.config().getConfigurations(GetReaderConfigRequestedData::Identification);
         },
         {kGet}},
        {"purgeTags", [](CLlrpFW &s) { return s.config().purgeTags(); }, {kVendor}},
        {"updateRadioFirmware",
         [](CLlrpFW &s) { return s.radioUpdates().updateRadioFirmware("/radio/fw-2.1.19.bin"); },
         {kVendor}},
        {"updateRadioConfig",
         [](CLlrpFW &s) { return s.radioUpdates().updateRadioConfig("/radio/config/eu.cfg"); },
         {kVendor}},
        {"getUpdateStatus",
         [&](CLlrpFW &s) { return s.radioUpdates().getUpdateStatus(progress); },
         {kVendor}},
    };

    // The following lines write through both optionals, so a profile that is unknown or has no
    // vendor part must end the test before they are reached.
    std::optional<sim::Capabilities> hopping = sim::ProfileCapabilities("fixed");
    ASSERT_TRUE(hopping.has_value() && hopping->vendor.has_value());
    hopping->vendor->fujitsu = true;
    hopping->vendor->portalDirectionality = true;
    // Copied after the vendor flags are set, so both readers have the same vendor capabilities and
    // differ only in how the transmitter picks its frequency: this one has no hop tables and a
    // list of four fixed frequencies instead.
    sim::Capabilities fixedFrequency = *hopping;
    fixedFrequency.hopping = false;
    fixedFrequency.hopTables.clear();
    fixedFrequency.fixedFrequencies = {865700, 866300, 866900, 867500};

    // Filled over all operations, so that the tshark check after the loop covers them together.
    std::vector<NamedFrame> frames;
    for (const ConfigOperation &op : operations) {
        SCOPED_TRACE(op.name);
        // A new reader, tap and session for each operation, so that no setting made by one changes
        // what the next one sends.
        Bench bench(op.fixedFrequency ? fixedFrequency : *hopping);
        // A failed assertion here or on the connect leaves the whole test, so the remaining
        // operations and the tshark check do not run.
        ASSERT_TRUE(bench.started);
        ASSERT_EQ(bench.session->openConnection("127.0.0.1", bench.tap->Port()), RFID_API_SUCCESS);
        // What connecting sent is not this operation's.
        const std::size_t before = bench.tap->SentFrames(kConfigTypes).size();
        // A refusal by the reader is no failure of this test, because the request had already been
        // sent by then.
        const RFID_STATUS status = op.run(*bench.session);
        // Skips the frames counted before the operation: had connecting sent two of these types,
        // `before` would be 2 and the list would begin with the third.
        std::vector<std::vector<uint8_t>> sent = bench.tap->SentFrames(kConfigTypes, before);
        std::vector<Msg> types;
        // The type is read from the header of the bytes that were sent, not from what the session
        // meant to send.
        for (const std::vector<uint8_t> &frame : sent)
            types.push_back(static_cast<Msg>(ExtractFrame(frame, frame.size()).header.messageType));
        // An expectation, not an assertion, so that frames of a wrong sequence are still decoded
        // and kept below. It has to come before `sent` is moved away.
        EXPECT_EQ(types, op.sends);
        KeepCheckedFrames(std::move(sent), std::string(op.name) + " (status " + std::to_string(status) + ")",
                          frames);
    }
    // The known fault of every CUSTOM_MESSAGE is matched on the generic
    // message: read with the vendor types, a vendor message is not one.
    ExpectTsharkAccepts(frames, TypeRegistry::Standard());
}

} // namespace
} // namespace rfidlink::llrp::testing
