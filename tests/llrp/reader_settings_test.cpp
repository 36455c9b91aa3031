// Reader settings against a scripted reader: the request each setter and
// query sends, what the queries read back, the statuses that replace the
// reader's refusals with their log lines, the configuration state value,
// and the answers that name another port or antenna, hopping and fixed
// frequency readers, radio update paths and the radio update status.
#include "llrp/codec/codec.h"
#include "llrp/fake_reader.h"
#include "llrp/session_fixture.h"
#include "llrp/vendor_types.h"
#include "llrp_vendor/vendor_types.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace rfidlink::llrp::testing {
namespace {

namespace VF = vendor::VendorField;
namespace VP = vendor::VendorParam;
namespace VM = vendor::VendorMsg;

// The outputs of a query, in the order of its arguments.
using Outputs = std::vector<int64_t>;
// What the scripted reader adds to its answer after the LLRPStatus.
using Build = std::function<void(Message &response)>;
using Getter = std::function<RFID_STATUS(CLlrpFW &, Outputs &)>;

// Every output starts as this, which a bool keeps too; read-back values differ from it.
constexpr int64_t kUntouched = 1;

// Lets a check go on when a child is missing: the null is recorded as a failure and a shared empty
// message is returned, so the test reports instead of crashing. That message is static, so the
// reference stays valid after the return.
const Element &Get(const Element *element)
{
    EXPECT_NE(element, nullptr);
    static const Message empty(Msg::SET_READER_CONFIG);
    return element ? *element : empty;
}

class ReaderSettingsTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        ASSERT_EQ(Session().openConnection("127.0.0.1", m_reader.Port()), RFID_API_SUCCESS);
        // Set only after the connection is open, so the exchange that opens it is handled by the
        // fake reader itself and never sees a scripted status.
        m_reader.SetInterceptor([this](const Message &request) { return Answer(request); });
    }

    // The next answers: `code` and what `build` adds.
    void Script(StatusCode code, Build build = {})
    {
        // Replaces the whole script and forgets earlier requests, so LastRequest and RequestsSent
        // speak only of what was sent since. Code and builder stay in force for every following
        // request until the next call, and a call without a builder gives answers that hold the
        // LLRPStatus alone.
        std::lock_guard lock(m_lock);
        m_code = code;
        m_build = std::move(build);
        m_requests.clear();
    }
    // Returns a clone taken under the lock, as Answer may still add to m_requests. When nothing
    // was sent, the failure is recorded and an empty message returned, so the caller's checks can
    // still run.
    Message LastRequest()
    {
        std::lock_guard lock(m_lock);
        if (m_requests.empty()) {
            ADD_FAILURE() << "nothing was sent";
            return Message(Msg::SET_READER_CONFIG);
        }
        return m_requests.back().Clone();
    }
    // Counts only requests that got a scripted answer; those left to the fake reader's own session
    // are not recorded.
    std::size_t RequestsSent()
    {
        std::lock_guard lock(m_lock);
        return m_requests.size();
    }
    // The capabilities the session cached, saying whether the reader hops.
    void SetHopping(bool hops)
    {
        // Replaces the cached response with one that holds nothing but the hopping flag, so a test
        // using this must not depend on other capabilities.
        auto caps = std::make_unique<Message>(Msg::GET_READER_CAPABILITIES_RESPONSE);
        caps->Add(Param::RegulatoryCapabilities)
            .Add(Param::UHFBandCapabilities)
            .Add(Param::FrequencyInformation)
            .Set(Field::Hopping, hops);
        m_data.capabilitiesResponse.Replace(std::move(caps));
    }

    FakeReader m_reader;

private:
    // Configuration requests and vendor messages get the scripted answer;
    // the rest goes to the fake reader's own session.
    std::optional<std::vector<Message>> Answer(const Message &plain)
    {
        if (!plain.Is(Msg::SET_READER_CONFIG) && !plain.Is(Msg::GET_READER_CONFIG) &&
            !plain.Is(Msg::CUSTOM_MESSAGE))
            return std::nullopt;
        // The request is encoded and decoded again with a registry that also knows the vendor
        // definitions, so the checks can look up vendor parameters and fields by type. A message
        // that fails to decode, or whose definition names no response, is left to the fake reader.
        std::vector<uint8_t> frame;
        EXPECT_TRUE(Encode(plain, frame).ok());
        Message request;
        const ErrorDetails error = Decode(frame, request, llrp_vendor::StandardAndVendorRegistry());
        EXPECT_TRUE(error.ok()) << error.text;
        if (!error.ok() || request.Def().response == nullptr)
            return std::nullopt;
        std::lock_guard lock(m_lock);
        // The response type comes from the request's own definition, and the request's id is
        // repeated because LLRP pairs an answer with its request by message id.
        Message response(*request.Def().response, request.Id());
        response.Add(Param::LLRPStatus).Set(Field::StatusCode, m_code);
        // Runs for refusals too, so a script can send data along with an error status and show
        // that the session ignores it.
        if (m_build)
            m_build(response);
        // Moved only now, after the response has taken its type and id from it.
        m_requests.push_back(std::move(request));
        std::vector<Message> answers;
        answers.push_back(std::move(response));
        return answers;
    }

    std::mutex m_lock; // guards the three below
    StatusCode m_code = StatusCode::M_Success;
    Build m_build;
    std::vector<Message> m_requests;
};

// --- setters

struct SetterCase {
    const char *name;
    std::function<RFID_STATUS(CLlrpFW &)> set;
    std::function<void(const Message &)> check; // the request sent
    // The expected ResetToFactoryDefault flag, checked for every setter, so that an ordinary
    // setting which would also wipe the reader's configuration fails the test.
    bool factoryReset;
    RFID_STATUS onDeviceError;    // a refusal the status mapping gives 5 for
    RFID_STATUS onParameterError; // a refusal it gives 2 for
    const char *text;             // logged for the first, NULL: the status alone
};

TEST_F(ReaderSettingsTest, EachSetterSendsItsSettingCountsItsSuccessAndMapsTheReadersRefusal)
{
    // The arguments within one call differ, such as antenna 1, mode 4 and Tari 25 for setRFMode,
    // so two swapped values would fail the check.
    const SetterCase cases[] = {
        {"setRFMode", [](CLlrpFW &s) { return s.antennas().setRFMode(1, 4, 25); },
         [](const Message &m) {
             const Element &antenna = Get(m.Child(Param::AntennaConfiguration));
             EXPECT_EQ(antenna.Get<uint16_t>(Field::AntennaID), 1);
             const Element &command = Get(antenna.Child(Param::C1G2InventoryCommand));
             EXPECT_FALSE(command.Get<bool>(Field::TagInventoryStateAware));
             const Element &control = Get(command.Child(Param::C1G2RFControl));
             EXPECT_EQ(control.Get<uint16_t>(Field::ModeIndex), 4);
             EXPECT_EQ(control.Get<uint16_t>(Field::Tari), 25);
         },
         false, RFID_API_SET_CONFIG_FAILED, RFID_API_PARAM_ERROR, "Failed to set setRFMode for antenna 1"},
        {"setAntennaConfigRFSettings",
         [](CLlrpFW &s) { return s.antennas().setAntennaConfigRFSettings(2, 3, 10, 1); },
         [](const Message &m) {
             // The fourth argument, 1, is not checked here, because the field it goes to depends
             // on whether the reader hops. A separate test below covers both cases.
             const Element &antenna = Get(m.Child(Param::AntennaConfiguration));
             EXPECT_EQ(antenna.Get<uint16_t>(Field::AntennaID), 2);
             EXPECT_EQ(Get(antenna.Child(Param::RFReceiver)).Get<uint16_t>(Field::ReceiverSensitivity), 3);
             EXPECT_EQ(Get(antenna.Child(Param::RFTransmitter)).Get<uint16_t>(Field::TransmitPower), 10);
         },
         false, RFID_API_SET_CONFIG_FAILED, RFID_API_PARAM_ERROR, nullptr},
        {"setDutyCycle", [](CLlrpFW &s) { return s.radio().setDutyCycle(3); },
         [](const Message &m) {
             // For the three vendor settings, from here to the quiet command state, both refusals
             // end in RFID_API_SET_CONFIG_FAILED; a field error is not passed on as a parameter
             // error as it is for setRFMode.
             EXPECT_EQ(Get(m.Child(VP::QuonRadioDutyCycle)).Get<uint8_t>(VF::DutyCycleIndex), 3);
         },
         false, RFID_API_SET_CONFIG_FAILED, RFID_API_SET_CONFIG_FAILED, "Failed to Set DutyCycle Index"},
        {"setRadioPowerState", [](CLlrpFW &s) { return s.radio().setRadioPowerState(true); },
         [](const Message &m) {
             EXPECT_TRUE(Get(m.Child(VP::QuonRadioPowerState)).Get<bool>(VF::RadioPowerState));
         },
         false, RFID_API_SET_CONFIG_FAILED, RFID_API_SET_CONFIG_FAILED, "Failed to Set Radio Power State"},
        {"setNXPSetAndResetQuietCmdState",
         [](CLlrpFW &s) { return s.config().setNXPSetAndResetQuietCmdState(true); },
         [](const Message &m) {
             EXPECT_TRUE(
                 Get(m.Child(VP::QuonCustomCommandOptions)).Get<bool>(VF::EnableNXPSetAndResetQuietCommands));
         },
         false, RFID_API_SET_CONFIG_FAILED, RFID_API_SET_CONFIG_FAILED, nullptr},
        {"setGPOState", [](CLlrpFW &s) { return s.gpio().setGPOState(2, true); },
         [](const Message &m) {
             // The logged state is the bool as a number, so true on port 2 is expected as "State:
             // 1 for GPO-Port 2".
             const Element &gpo = Get(m.Child(Param::GPOWriteData));
             EXPECT_EQ(gpo.Get<uint16_t>(Field::GPOPortNumber), 2);
             EXPECT_TRUE(gpo.Get<bool>(Field::GPOData));
         },
         false, RFID_API_SET_CONFIG_FAILED, RFID_API_PARAM_ERROR,
         "Failed to Set GPO State: 1 for GPO-Port 2"},
        {"enableGPIPort", [](CLlrpFW &s) { return s.gpio().enableGPIPort(3, true); },
         [](const Message &m) {
             // Enabling a port is sent in the same parameter that getGPIState reads back, with the
             // setting in Config.
             const Element &gpi = Get(m.Child(Param::GPIPortCurrentState));
             EXPECT_EQ(gpi.Get<uint16_t>(Field::GPIPortNum), 3);
             EXPECT_TRUE(gpi.Get<bool>(Field::Config));
         },
         false, RFID_API_SET_CONFIG_FAILED, RFID_API_PARAM_ERROR,
         "Failed to Set GPI State: 1 for GPI-Port 3"},
        {"resetConfigurationToFactoryDefaults",
         [](CLlrpFW &s) { return s.radio().resetConfigurationToFactoryDefaults(); },
         [](const Message &m) { EXPECT_EQ(m.ChildCount(), 0u); }, true, RFID_API_SET_CONFIG_FAILED,
         RFID_API_PARAM_ERROR, "ResetConfigurationToFactoryDefaults failed"},
        {"registerGPIEventNotification",
         [](CLlrpFW &s) { return s.config().registerGPIEventNotification(true); },
         [](const Message &m) {
             // The notification state sits two levels down. Each Get guards one level, so a
             // missing spec is reported as a failure before its child is looked up.
             const Element &state =
                 Get(Get(m.Child(Param::ReaderEventNotificationSpec)).Child(Param::EventNotificationState));
             EXPECT_EQ(state.Get<NotificationEventType>(Field::EventType), NotificationEventType::GPI_Event);
             EXPECT_TRUE(state.Get<bool>(Field::NotificationState));
         },
         false, RFID_API_SET_CONFIG_FAILED, RFID_API_PARAM_ERROR,
         "Failed to register for GPIEventNotification"},
        {"setQuonPortalDirectionality",
         [](CLlrpFW &s) { return s.portal().setQuonPortalDirectionality(nullptr); },
         [](const Message &m) {
             // A null configuration is accepted: the parameter is still sent, with no children,
             // and the setting counts as a success. In the portal setters a device error gives
             // RFID_API_UNKNOWN_ERROR, unlike the other setters in this table.
             EXPECT_EQ(Get(m.Child(VP::QuonPortalDirectionalityConfiguration)).ChildCount(), 0u);
         },
         false, RFID_API_UNKNOWN_ERROR, RFID_API_PARAM_ERROR, "setQuonPortalDirectionality failed"},
        {"setQuonPortalDirEngParams",
         [](CLlrpFW &s) {
             const PortalEngineerParams params{5, 6, 7};
             return s.portal().setQuonPortalDirEngParams(&params);
         },
         [](const Message &m) {
             const Element &engineer = Get(m.Child(VP::QuonPortalDirectionalityEngineerParameter));
             EXPECT_EQ(engineer.Get<uint32_t>(VF::TimeSinceFirst), 5u);
             EXPECT_EQ(engineer.Get<uint32_t>(VF::TimeSinceLast), 6u);
             EXPECT_EQ(engineer.Get<uint32_t>(VF::Generic), 7u);
         },
         false, RFID_API_UNKNOWN_ERROR, RFID_API_PARAM_ERROR, "setQuonPortalDirectionality failed"},
    };
    for (const SetterCase &c : cases) {
        SCOPED_TRACE(c.name);
        Script(StatusCode::M_Success);
        // Taken before the first call, as the value carries over from one case to the next. The
        // success must raise it by exactly one, and the two refusals that follow must leave it
        // there.
        const uint32_t configState = Session().core().configStateValue();
        EXPECT_EQ(c.set(Session()), RFID_API_SUCCESS);
        EXPECT_EQ(Session().core().configStateValue(), configState + 1);
        // Kept in a local because the elements that the check looks at are part of this message
        // and would not outlive a temporary.
        const Message request = LastRequest();
        EXPECT_TRUE(request.Is(Msg::SET_READER_CONFIG));
        EXPECT_EQ(request.Get<bool>(Field::ResetToFactoryDefault), c.factoryReset);
        c.check(request);

        Script(StatusCode::R_DeviceError);
        // Compared with a count taken beforehand, because two cases share a text: both portal
        // setters log "setQuonPortalDirectionality failed", so by the second one a line is already
        // there.
        const std::size_t lines = c.text ? CountLines("ERR", c.text) : 0;
        EXPECT_EQ(c.set(Session()), c.onDeviceError);
        EXPECT_EQ(LastStatus(), c.onDeviceError);
        if (c.text) {
            EXPECT_EQ(CountLines("ERR", c.text), lines + 1);
        }
        // Only the status and the unchanged state value are checked for this refusal; the log line
        // is checked for the device error alone.
        Script(StatusCode::M_FieldError);
        EXPECT_EQ(c.set(Session()), c.onParameterError);
        EXPECT_EQ(Session().core().configStateValue(), configState + 1) << "a refused setting is not counted";
    }
}

TEST_F(ReaderSettingsTest, ValuesTheProtocolCannotCarryAreRefusedWithoutSending)
{
    // Each value is one past what its field holds: 0x10000 is 65536, while mode and Tari travel as
    // uint16_t with a maximum of 65535, and 256 is one above the uint8_t duty cycle index.
    const std::function<RFID_STATUS(CLlrpFW &)> calls[] = {
        [](CLlrpFW &s) { return s.antennas().setRFMode(1, 0x10000, 25); },
        [](CLlrpFW &s) { return s.antennas().setRFMode(1, 4, 0x10000); },
        [](CLlrpFW &s) { return s.radio().setDutyCycle(256); },
    };
    // The reader would accept anything, so a refusal can only come from the session, and the
    // request count of 0 shows that it came before sending.
    Script(StatusCode::M_Success);
    for (const auto &call : calls)
        EXPECT_EQ(call(Session()), RFID_API_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(RequestsSent(), 0u);
}

// --- queries

Getter RFSettings(uint16_t antenna)
{
    // The getters here load the incoming values into variables of the argument types, pass those
    // by reference and write them back whatever the status. An argument that the query leaves
    // alone therefore returns unchanged, and one altered by a failing call shows up.
    return [antenna](CLlrpFW &s, Outputs &o) {
        auto sensitivity = static_cast<uint16_t>(o[0]);
        auto power = static_cast<uint16_t>(o[1]);
        auto frequency = static_cast<uint16_t>(o[2]);
        const RFID_STATUS status =
            s.antennas().getAntennaConfigRFSettings(antenna, sensitivity, power, frequency);
        o = {sensitivity, power, frequency};
        return status;
    };
}
Getter RFMode(uint16_t antenna)
{
    return [antenna](CLlrpFW &s, Outputs &o) {
        auto mode = static_cast<uint32_t>(o[0]);
        auto tari = static_cast<uint32_t>(o[1]);
        const RFID_STATUS status = s.antennas().getRFMode(antenna, mode, tari);
        o = {mode, tari};
        return status;
    };
}
Getter GPOState(uint16_t port)
{
    return [port](CLlrpFW &s, Outputs &o) {
        // The start value 1 becomes true and comes back as 1. Any other nonzero start value would
        // also come back as 1 and look changed, which is why kUntouched has to be 0 or 1.
        bool state = o[0] != 0;
        const RFID_STATUS status = s.gpio().getGPOState(port, state);
        o = {state};
        return status;
    };
}
Getter GPIState(uint16_t port)
{
    return [port](CLlrpFW &s, Outputs &o) {
        auto state = static_cast<uint16_t>(o[0]);
        bool config = o[1] != 0;
        const RFID_STATUS status = s.gpio().getGPIState(port, state, config);
        o = {state, config};
        return status;
    };
}
Getter AntennaProperties(uint16_t antenna)
{
    return [antenna](CLlrpFW &s, Outputs &o) {
        bool connected = o[0] != 0;
        // The gain is signed, so -3 must come back as -3 and not as 65533.
        auto gain = static_cast<int16_t>(o[1]);
        // The scripted answers carry no count, so this output has to keep its incoming value: the
        // query test expects {0, -3, 1} for connected, gain and count.
        auto count = static_cast<uint16_t>(o[2]);
        const RFID_STATUS status = s.antennas().getAntennaProperties(antenna, connected, gain, count);
        o = {connected, gain, count};
        return status;
    };
}

Build AntennaConfiguration(uint16_t antenna, const std::function<void(Element &)> &fill)
{
    // Captures `fill` by value, because the builder is stored by Script and runs later, when a
    // request arrives and the argument passed in here may be gone.
    return [antenna, fill](Message &m) {
        Element &configuration = m.Add(Param::AntennaConfiguration);
        configuration.Set(Field::AntennaID, antenna);
        fill(configuration);
    };
}
Build RFControl(uint16_t antenna, bool withControl)
{
    return AntennaConfiguration(antenna, [withControl](Element &configuration) {
        Element &command = configuration.Add(Param::C1G2InventoryCommand);
        command.Set(Field::TagInventoryStateAware, false);
        // Without the control the antenna still has its inventory command but no mode. getRFMode
        // must then fail, while getAllSingulationControls still succeeds.
        if (withControl)
            command.Add(Param::C1G2RFControl)
                .Set(Field::ModeIndex, uint16_t{5})
                .Set(Field::Tari, uint16_t{12500});
    });
}
Build GPOWritten(uint16_t port)
{
    return [port](Message &m) {
        // The output is held as false because a bool output starts as true; an answer of true
        // could not be told from one that was never read.
        m.Add(Param::GPOWriteData).Set(Field::GPOPortNumber, port).Set(Field::GPOData, false);
    };
}
Build GPICurrent(uint16_t port)
{
    return [port](Message &m) {
        // Config is false and the state is Unknown, which reads back as 2, so both outputs differ
        // from their start value of 1.
        m.Add(Param::GPIPortCurrentState)
            .Set(Field::GPIPortNum, port)
            .Set(Field::Config, false)
            .Set(Field::State, GPIPortState::Unknown);
    };
}
Build Properties(uint16_t antenna)
{
    return [antenna](Message &m) {
        m.Add(Param::AntennaProperties)
            .Set(Field::AntennaConnected, false)
            .Set(Field::AntennaID, antenna)
            .Set(Field::AntennaGain, int16_t{-3});
    };
}

// A selector that the caller leaves out must be sent as 0. getAllSingulationControls, for example,
// has to ask with antenna 0, so a leftover antenna or port number in a query fails here.
void ExpectQuery(const Message &m, GetReaderConfigRequestedData data, uint16_t antenna = 0, uint16_t gpi = 0,
                 uint16_t gpo = 0)
{
    EXPECT_TRUE(m.Is(Msg::GET_READER_CONFIG));
    EXPECT_EQ(m.Get<GetReaderConfigRequestedData>(Field::RequestedData), data);
    EXPECT_EQ(m.Get<uint16_t>(Field::AntennaID), antenna);
    EXPECT_EQ(m.Get<uint16_t>(Field::GPIPortNum), gpi);
    EXPECT_EQ(m.Get<uint16_t>(Field::GPOPortNum), gpo);
}

struct QueryCase {
    const char *name;
    std::function<void(const Message &)> check; // the request sent
    Build holds;                                // the reader's answer
    Getter get;
    Outputs expected; // read back from `holds`; every output starts as kUntouched
    RFID_STATUS onDeviceError;
    RFID_STATUS onParameterError;
    const char *text; // logged for a device error, NULL: the status alone
};

TEST_F(ReaderSettingsTest, EachQueryReadsBackWhatTheReaderHoldsAndMapsTheReadersRefusal)
{
    using RD = GetReaderConfigRequestedData;
    // Each case runs four times below: with the parameter present, with it absent, and with each
    // of the two refusals. The expected values differ from kUntouched unless the answer has
    // nothing to offer for that output.
    const QueryCase cases[] = {
        {"getAntennaConfigRFSettings",
         [](const Message &m) { ExpectQuery(m, RD::AntennaConfiguration, 1); },
         AntennaConfiguration(1,
                              [](Element &c) {
                                  // Hop table and channel are both 3, so the third output is 3
                                  // whichever of them the session reads. This test does not set
                                  // the hopping capability, and the choice between the two is
                                  // tested separately.
                                  c.Add(Param::RFReceiver).Set(Field::ReceiverSensitivity, uint16_t{4});
                                  c.Add(Param::RFTransmitter)
                                      .Set(Field::TransmitPower, uint16_t{12})
                                      .Set(Field::HopTableID, uint16_t{3})
                                      .Set(Field::ChannelIndex, uint16_t{3});
                              }),
         RFSettings(1),
         {4, 12, 3},
         RFID_API_GET_CONFIG_FAILED,
         RFID_API_PARAM_ERROR,
         nullptr},
        {"getRFMode",
         [](const Message &m) { ExpectQuery(m, RD::AntennaConfiguration, 2); },
         RFControl(2, true),
         RFMode(2),
         {5, 12500},
         RFID_API_GET_CONFIG_FAILED,
         RFID_API_PARAM_ERROR,
         "Failed to get RFMode for antenna 2"},
        {"getGPOState",
         [](const Message &m) { ExpectQuery(m, RD::GPOWriteData, 0, 0, 2); },
         GPOWritten(2),
         GPOState(2),
         {0},
         RFID_API_GET_CONFIG_FAILED,
         RFID_API_PARAM_ERROR,
         "Failed to Get GPO State: for GPO-Port 2"},
        {"getGPIState",
         [](const Message &m) { ExpectQuery(m, RD::GPIPortCurrentState, 0, 3); },
         GPICurrent(3),
         GPIState(3),
         {2, 0},
         RFID_API_GET_CONFIG_FAILED,
         RFID_API_PARAM_ERROR,
         "Failed to Get GPI State: for GPI-Port 3"},
        {"getAntennaProperties",
         [](const Message &m) { ExpectQuery(m, RD::AntennaProperties, 2); },
         Properties(2),
         AntennaProperties(2),
         {0, -3, kUntouched},
         RFID_API_GET_CONFIG_FAILED,
         RFID_API_PARAM_ERROR,
         "Failed to get Antenna Properties"},
        {"getRadioPowerState",
         [](const Message &m) { ExpectQuery(m, RD::All); },
         [](Message &m) { m.Add(VP::QuonRadioPowerState).Set(VF::RadioPowerState, false); },
         [](CLlrpFW &s, Outputs &o) {
             // Starts as true while the reader holds false, so the expected {0} proves that the
             // answer was read.
             bool on = o[0] != 0;
             const RFID_STATUS status = s.radio().getRadioPowerState(on);
             o = {on};
             return status;
         },
         {0},
         RFID_API_GET_CONFIG_FAILED,
         RFID_API_GET_CONFIG_FAILED,
         "Failed to Get Radio Power State"},
        {"getNXPSetAndResetQuietCmdState",
         [](const Message &m) { ExpectQuery(m, RD::All); },
         [](Message &m) {
             m.Add(VP::QuonCustomCommandOptions).Set(VF::EnableNXPSetAndResetQuietCommands, false);
         },
         [](CLlrpFW &s, Outputs &o) {
             bool enabled = o[0] != 0;
             const RFID_STATUS status = s.config().getNXPSetAndResetQuietCmdState(enabled);
             o = {enabled};
             return status;
         },
         {0},
         RFID_API_GET_CONFIG_FAILED,
         RFID_API_GET_CONFIG_FAILED,
         nullptr},
        {"getDutyCycle",
         [](const Message &m) { ExpectQuery(m, RD::All); },
         [](Message &m) { m.Add(VP::QuonRadioDutyCycle).Set(VF::DutyCycleIndex, uint8_t{4}); },
         [](CLlrpFW &s, Outputs &o) {
             // The output is wider than the uint8_t field it is read from. A field error is passed
             // on as RFID_API_PARAM_ERROR here, though setDutyCycle turns the same refusal into
             // RFID_API_SET_CONFIG_FAILED.
             auto index = static_cast<uint16_t>(o[0]);
             const RFID_STATUS status = s.radio().getDutyCycle(index);
             o = {index};
             return status;
         },
         {4},
         RFID_API_GET_CONFIG_FAILED,
         RFID_API_PARAM_ERROR,
         "Failed to get DutyCycle index"},
        {"getQuonPortalDirEngParams",
         [](const Message &m) {
             // The standard part of the request asks only for the identification; what is really
             // wanted is named in the vendor parameter added to it. Both have to be right for the
             // query to reach the portal settings.
             ExpectQuery(m, RD::Identification);
             EXPECT_EQ(Get(m.Child(VP::QuonGeneralGetParams))
                           .Get<llrp_vendor::QuonConfigRequestedData>(VF::RequestedData),
                       llrp_vendor::QuonConfigRequestedData::QuonPortalDirectionalityConfiguration);
         },
         [](Message &m) {
             m.Add(VP::QuonPortalDirectionalityEngineerParameter)
                 .Set(VF::TimeSinceFirst, uint32_t{11})
                 .Set(VF::TimeSinceLast, uint32_t{12})
                 .Set(VF::Generic, uint32_t{13});
         },
         [](CLlrpFW &s, Outputs &o) {
             // Three different numbers in the answer, 11, 12 and 13, make any mix-up between the
             // three times and values visible.
             PortalEngineerParams params{static_cast<uint32_t>(o[0]), static_cast<uint32_t>(o[1]),
                                         static_cast<uint32_t>(o[2])};
             const RFID_STATUS status = s.portal().getQuonPortalDirEngParams(params);
             o = {params.timeSinceFirst, params.timeSinceLast, params.generic};
             return status;
         },
         {11, 12, 13},
         RFID_API_GET_CONFIG_FAILED,
         RFID_API_GET_CONFIG_FAILED,
         "Failed to Get portal directionality Eng params"},
        {"getAllSingulationControls",
         [](const Message &m) { ExpectQuery(m, RD::AntennaConfiguration); },
         RFControl(1, false),
         [](CLlrpFW &s, Outputs &) { return s.antennas().getAllSingulationControls(); },
         {},
         RFID_API_GET_CONFIG_FAILED,
         RFID_API_PARAM_ERROR,
         "Failed to get SingulationControl"},
    };
    for (const QueryCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Sized from the expected values so the two can be compared as a whole. For
        // getAllSingulationControls both are empty, so that case rests on the status, the request
        // and the log line.
        const Outputs untouched(c.expected.size(), kUntouched);
        Script(StatusCode::M_Success, c.holds);
        Outputs outputs = untouched;
        EXPECT_EQ(c.get(Session(), outputs), RFID_API_SUCCESS);
        EXPECT_EQ(outputs, c.expected);
        c.check(LastRequest());

        // No builder this time, so the answer is a success status and nothing else. The query must
        // still succeed and must not overwrite its outputs with defaults such as 0.
        Script(StatusCode::M_Success);
        outputs = untouched;
        EXPECT_EQ(c.get(Session(), outputs), RFID_API_SUCCESS) << "an answer without the parameter";
        EXPECT_EQ(outputs, untouched);

        // The refusal carries the same data as the good answer, so a query that read the
        // parameters before looking at the status would change the outputs and fail below.
        Script(StatusCode::R_DeviceError, c.holds);
        const std::size_t lines = c.text ? CountLines("ERR", c.text) : 0;
        outputs = untouched;
        EXPECT_EQ(c.get(Session(), outputs), c.onDeviceError);
        EXPECT_EQ(LastStatus(), c.onDeviceError);
        EXPECT_EQ(outputs, untouched);
        if (c.text) {
            EXPECT_EQ(CountLines("ERR", c.text), lines + 1);
        }
        // The outputs need no reset here, as the check above has just shown them unchanged.
        Script(StatusCode::M_FieldError, c.holds);
        EXPECT_EQ(c.get(Session(), outputs), c.onParameterError);
        EXPECT_EQ(outputs, untouched);
    }
}

TEST_F(ReaderSettingsTest, AnAnswerForAnotherPortOrAntennaOrWithoutTheRFModeIsAFailure)
{
    struct Case {
        Build holds;
        Getter get;
        // How many outputs the getter fills, needed to build the untouched vector because there
        // are no expected values to take the size from.
        std::size_t outputs;
        const char *text;
    };
    // In the first three cases the answer names another port or antenna than the one asked for,
    // such as port 4 for port 3. In the last the antenna matches but its RF control is absent.
    const Case cases[] = {
        {GPICurrent(4), GPIState(3), 2, "Received GPI State for GPI-Port 4, Requested: 3"},
        {GPOWritten(5), GPOState(2), 1, "Received GPO State for GPO-Port 5, Requested: 2"},
        {Properties(3), AntennaProperties(2), 3, "Failed to get Properties of Antenna 2"},
        {RFControl(1, false), RFMode(1), 2, "RFMode not present in AntennaConfig for antenna 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The reader itself reports success, so the failure has to come from the session comparing
        // the answer with its question.
        Script(StatusCode::M_Success, c.holds);
        const Outputs untouched(c.outputs, kUntouched);
        Outputs outputs = untouched;
        EXPECT_EQ(c.get(Session(), outputs), RFID_API_GET_CONFIG_FAILED);
        EXPECT_EQ(outputs, untouched);
        // Each text belongs to one case, so the plain count is enough and no earlier count has to
        // be taken.
        EXPECT_EQ(CountLines("ERR", c.text), 1u);
    }
}

TEST_F(ReaderSettingsTest, TheLastRFArgumentIsAHopTableOnAHoppingReaderAndAChannelOtherwise)
{
    for (bool hops : {true, false}) {
        SCOPED_TRACE(hops ? "hopping" : "fixed frequency");
        // Has to come before the setter, which decides from the cached capabilities where the last
        // argument goes.
        SetHopping(hops);
        Script(StatusCode::M_Success);
        ASSERT_EQ(Session().antennas().setAntennaConfigRFSettings(1, 3, 10, 2), RFID_API_SUCCESS);
        const Message request = LastRequest();
        const Element &antenna = Get(request.Child(Param::AntennaConfiguration));
        EXPECT_EQ(antenna.Get<uint16_t>(Field::AntennaID), 1);
        EXPECT_EQ(Get(antenna.Child(Param::RFReceiver)).Get<uint16_t>(Field::ReceiverSensitivity), 3);
        const Element &transmitter = Get(antenna.Child(Param::RFTransmitter));
        EXPECT_EQ(transmitter.Get<uint16_t>(Field::TransmitPower), 10);
        // With the argument 2, a hopping reader gets hop table 2 and channel 0, a fixed frequency
        // reader hop table 0 and channel 2. The field that does not apply must be sent as 0.
        EXPECT_EQ(transmitter.Get<uint16_t>(Field::HopTableID), hops ? 2 : 0);
        EXPECT_EQ(transmitter.Get<uint16_t>(Field::ChannelIndex), hops ? 0 : 2);

        // The answer holds hop table 5 and channel 6 at once, so the value read back tells which
        // field the query chose.
        Script(StatusCode::M_Success, AntennaConfiguration(1, [](Element &c) {
                   c.Add(Param::RFTransmitter)
                       .Set(Field::TransmitPower, uint16_t{10})
                       .Set(Field::HopTableID, uint16_t{5})
                       .Set(Field::ChannelIndex, uint16_t{6});
               }));
        Outputs outputs(3, kUntouched);
        ASSERT_EQ(RFSettings(1)(Session(), outputs), RFID_API_SUCCESS);
        // The answer has no RFReceiver, so the sensitivity keeps its start value: {1, 10, 5} when
        // hopping and {1, 10, 6} otherwise. One missing part does not stop the rest from being
        // read.
        EXPECT_EQ(outputs, (Outputs{kUntouched, 10, hops ? 5 : 6}));
    }
}

TEST_F(ReaderSettingsTest, SingulationAsTheReaderHoldsItGoesIntoEachAntennasEntry)
{
    // Must come before the query, which fills entries that already exist. With three antennas
    // prepared, 1 to 3 have an entry and the 9 in the answer has none.
    m_global.PrepareStores(3);
    Script(StatusCode::M_Success, [](Message &m) {
        Element &first = m.Add(Param::AntennaConfiguration);
        first.Set(Field::AntennaID, uint16_t{1});
        Element &aware = first.Add(Param::C1G2InventoryCommand);
        aware.Set(Field::TagInventoryStateAware, true);
        // The transit time is longer than the entry can hold: 0x12345 is stored as 0x2345, its low
        // 16 bits. The expected values below pin down this cut.
        aware.Add(Param::C1G2SingulationControl)
            .Set(Field::Session, uint8_t{2})
            .Set(Field::TagPopulation, uint16_t{32})
            .Set(Field::TagTransitTime, uint32_t{0x12345})
            .Add(Param::C1G2TagInventoryStateAwareSingulationAction)
            .Set(Field::I, C1G2TagInventoryStateAwareI::State_B)
            .Set(Field::S, C1G2TagInventoryStateAwareS::Not_SL);
        // This antenna is not state aware and has no singulation action, so its inventory state
        // and SL flag are expected to be 0. For the first antenna, State_B and Not_SL are each
        // stored as 1.
        Element &second = m.Add(Param::AntennaConfiguration);
        second.Set(Field::AntennaID, uint16_t{2});
        second.Add(Param::C1G2InventoryCommand)
            .Set(Field::TagInventoryStateAware, false)
            .Add(Param::C1G2SingulationControl)
            .Set(Field::Session, uint8_t{1})
            .Set(Field::TagPopulation, uint16_t{4})
            .Set(Field::TagTransitTime, uint32_t{9});
        // An antenna the store does not hold is passed over.
        m.Add(Param::AntennaConfiguration)
            .Set(Field::AntennaID, uint16_t{9})
            .Add(Param::C1G2InventoryCommand);
    });
    ASSERT_EQ(Session().antennas().getAllSingulationControls(), RFID_API_SUCCESS);
    const events::CSingulationStore &store = m_global.Singulation();
    struct Expected {
        uint16_t antenna;
        bool readerValues;
        SINGULATION_CONTROL control;
    };
    // Antenna 3 has an entry but does not appear in the answer, so it must keep empty values and
    // must not be marked as holding the reader's.
    const Expected expected[] = {
        {1, true, {2, 32, 0x2345, TRUE, 1, 1, {}}},
        {2, true, {1, 4, 9, FALSE, 0, 0, {}}},
        {3, false, {}},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.antenna);
        // Dereferenced without a check, which relies on the expected antennas staying within the
        // three prepared above. Listing a higher one here needs a larger store.
        const events::SingulationEntry &entry = *store.Entry(e.antenna);
        EXPECT_EQ(entry.readerValues, e.readerValues);
        EXPECT_EQ(entry.control.session, e.control.session);
        EXPECT_EQ(entry.control.tagPopulation, e.control.tagPopulation);
        EXPECT_EQ(entry.control.tagTransitTime, e.control.tagTransitTime);
        EXPECT_EQ(entry.control.stateAware, e.control.stateAware);
        EXPECT_EQ(entry.control.inventoryState, e.control.inventoryState);
        EXPECT_EQ(entry.control.slFlag, e.control.slFlag);
        EXPECT_EQ(store.ReaderStateAware(e.antenna), e.control.stateAware != FALSE);
    }
}

// --- radio updates

struct UpdateCase {
    const char *name;
    // Both updates take a path and return a status, so one member pointer lets the same checks run
    // on either of them.
    RFID_STATUS (RadioUpdateOps::*update)(std::string_view);
    const TypeDef &message;
    Field pathField;
};

TEST_F(ReaderSettingsTest, ARadioUpdateSendsThePathWithItsTerminatingZeroAndRefusesPathsItCannotSend)
{
    const UpdateCase cases[] = {
        {"updateRadioFirmware", &RadioUpdateOps::updateRadioFirmware, VM::QUON_UPDATE_RADIO_FIRMWARE,
         VF::FirmwareFilePath},
        {"updateRadioConfig", &RadioUpdateOps::updateRadioConfig, VM::QUON_UPDATE_RADIO_CONFIG,
         VF::ConfigFilePath},
    };
    // The longest path still accepted. One more byte is refused further down, so together they fix
    // the limit from both sides.
    const std::string longest(RadioUpdateOps::kMaxRadioFilePathBytes, 'a');
    for (const UpdateCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        for (const std::string &path : {std::string("/tmp/a.bin"), longest}) {
            Script(StatusCode::M_Success);
            EXPECT_EQ((Session().radioUpdates().*c.update)(path), RFID_API_SUCCESS);
            const Message request = LastRequest();
            EXPECT_TRUE(request.Is(c.message));
            const std::span<const uint8_t> sent = request.Bytes(c.pathField);
            // The limit counts the path without its zero: "/tmp/a.bin" has 10 bytes and is sent as
            // 11, and the longest path is sent with one byte more than kMaxRadioFilePathBytes.
            ASSERT_EQ(sent.size(), path.size() + 1);
            EXPECT_EQ(std::string(sent.begin(), sent.end() - 1), path);
            EXPECT_EQ(sent.back(), 0);
        }
        // Two updates have succeeded by now, but the other one used the longest path, so only one
        // line names this file. The method name in the text keeps the two cases apart.
        EXPECT_EQ(CountLines("INF", name + " /tmp/a.bin is success"), 1u);

        Script(StatusCode::R_DeviceError);
        EXPECT_EQ((Session().radioUpdates().*c.update)("/tmp/a.bin"), RFID_API_RM_COMMAND_FAILED);
        // Counted before the next refusal, which uses the same path.
        EXPECT_EQ(CountLines("ERR", "Failed to " + name + ": /tmp/a.bin"), 1u);
        Script(StatusCode::M_FieldError);
        EXPECT_EQ((Session().radioUpdates().*c.update)("/tmp/a.bin"), RFID_API_PARAM_ERROR);

        struct Refused {
            std::string path;
            RFID_STATUS status;
        };
        // The second path is given its length, 8, because the string would otherwise end at the
        // zero inside it and be a valid "/tmp/a". The third holds the byte 0xff, which cannot
        // occur in UTF-8. Only the path that is too long gets the out of range status.
        const Refused refused[] = {
            {"", RFID_API_PARAM_ERROR},
            {std::string("/tmp/a\0b", 8), RFID_API_PARAM_ERROR},
            {"/tmp/\xff.bin", RFID_API_PARAM_ERROR},
            {longest + "a", RFID_API_PARAM_OUT_OF_RANGE},
        };
        // With a reader that accepts everything, these refusals must be the session's own, and the
        // count below confirms that not one of the paths was sent.
        Script(StatusCode::M_Success);
        for (const Refused &r : refused)
            EXPECT_EQ((Session().radioUpdates().*c.update)(r.path), r.status) << r.path.size() << " bytes";
        EXPECT_EQ(RequestsSent(), 0u);
    }
}

TEST_F(ReaderSettingsTest, TheUpdateStatusGivesProgressAndBoundedTextOnlyWhileAnUpdateRuns)
{
    struct Case {
        uint8_t code;
        uint8_t percent;
        std::string description;
        RFID_STATUS status;
        uint32_t percentOut;
        std::wstring textOut;
    };
    // Code 0 gives success and fills both outputs; code 1 means no update is running and leaves
    // them as they were. The 300 characters are cut to kMaxStatusText, and the UTF-8 bytes c3 a9
    // become the single character U+00E9.
    const Case cases[] = {
        {0, 40, "Writing flash", RFID_API_SUCCESS, 40, L"Writing flash"},
        {0, 100, std::string(300, 'x'), RFID_API_SUCCESS, 100,
         std::wstring(RadioUpdateStatus::kMaxStatusText, L'x')},
        {0, 5, "caf\xc3\xa9", RFID_API_SUCCESS, 5, L"caf\u00e9"},
        {1, 40, "idle", RFID_API_NO_UPDATE_IN_PROGRESS, 7, L"before"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description.substr(0, 20));
        // Captures the case by reference, which holds because the array outlives the loop and each
        // round installs a new builder.
        Script(StatusCode::M_Success, [&c](Message &m) {
            m.Add(VP::QuonRadioUpdateStatusInfo)
                .Set(VF::PercentageComplete, c.percent)
                .Set(VF::RadioUpdateStatusCode, c.code)
                .SetText(VF::StatusDescription, c.description);
        });
        // Starts with recognisable values, so the last case can show that 40 and "idle" from the
        // answer were not copied over 7 and "before".
        RadioUpdateStatus status{7, L"before"};
        EXPECT_EQ(Session().radioUpdates().getUpdateStatus(status), c.status);
        EXPECT_TRUE(LastRequest().Is(VM::QUON_GET_RADIO_UPDATE_STATUS));
        EXPECT_EQ(status.percentComplete, c.percentOut);
        EXPECT_EQ(status.statusText, c.textOut);
    }
    // Only the first case has this text and percentage, so one line is expected after all four.
    EXPECT_EQ(CountLines("INF", "Received Get Update Status:: Writing flash Percentage Complete: 40"), 1u);

    // The status parameter is present in this answer too, so the failure must come from the
    // refusal and not from missing data.
    Script(StatusCode::R_DeviceError, [](Message &m) { m.Add(VP::QuonRadioUpdateStatusInfo); });
    RadioUpdateStatus status;
    EXPECT_EQ(Session().radioUpdates().getUpdateStatus(status), RFID_API_RM_COMMAND_FAILED);
    EXPECT_EQ(CountLines("ERR", "Failed to Get Update Status"), 1u);
}

} // namespace
} // namespace rfidlink::llrp::testing
