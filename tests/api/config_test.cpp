// Reader settings through the public API against the emulated reader: what
// is set reads back, what the reader cannot take is refused before sending,
// a factory reset restores the reader's own settings, a reconnect keeps
// them, and a lower transmit power reads fewer tags.
#include "api/api_fixture.h"

#include "llrp/codec/llrp_ids.h"
#include "sim/sim_config.h"

#include <gtest/gtest.h>

#include <rfidlink/rfidlink.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace rfidlink::api::testing {
namespace {

using llrp::Msg;

// Runs the settings exports against an emulator built from Options() and connected once per test.
// SetUp stores the handle and the reader's capabilities, and the test bodies take their table
// limits and hop table from those capabilities. Results are checked on both ends: statuses,
// out-values and the last error on the client side, the GPO state and received messages on the
// emulator side. A fatal failure in SetUp skips the test body, so the bodies use the handle and
// capabilities without checking them again.
sim::EmulatorOptions Options()
{
    sim::EmulatorOptions options;
    options.capabilities = *sim::ProfileCapabilities("fixed");
    options.timeScale = 0.02;
    options.roundInterval = 2ms;
    // The reconnect test depends on this. By default the emulator starts each connection afresh,
    // and RFID_Reconnect then returns RFID_API_RECONNECT_FAILED.
    options.keepState = true;
    return options;
}

// Stands apart from ApiTest because its emulator needs Options() at construction, and it holds one
// connected handle instead of a list.
class ConfigTest : public ::testing::Test {
protected:
    ConfigTest() : m_reader(Options()) {}
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_reader.Start(&error)) << error;
        CONNECTION_INFO info{};
        info.version = 1;
        ASSERT_EQ(RFID_ConnectW(&m_handle, L"127.0.0.1", m_reader.Port(), 0, &info), RFID_API_SUCCESS);
        ASSERT_EQ(RFID_GetReaderCapsW(m_handle, &m_caps), RFID_API_SUCCESS);
    }
    // Runs even when SetUp failed early; the handle is then still 0, which RFID_Disconnect answers
    // with an invalid-handle status.
    void TearDown() override { RFID_Disconnect(m_handle); }

    // Read this straight after the call under test, since it reports the handle's latest error.
    // The struct starts zeroed and the call's own status is not checked.
    ERROR_INFO LastError() const
    {
        ERROR_INFO info{};
        RFID_GetLastErrorInfoW(m_handle, &info);
        return info;
    }
    // Gives a value the antenna calls accept as their frequency argument: the ID of the first hop
    // table on a hopping reader, otherwise 1. With hopping enabled it relies on at least one table
    // being present.
    uint16_t FirstFrequency() const
    {
        return m_caps.hoppingEnabled ? m_caps.freqHopInfo.pFreqTables[0].hopTableID : 1;
    }

    // The order of these members matters. The environment needs the folder's path when it is
    // built, and it must be in place before SetUp connects. Destruction runs backwards: the
    // emulator goes first, then the old environment returns, then the folder goes.
    TempFolder m_traces;
    ReaderEnvironmentScope m_environment{m_traces.path()};
    sim::ReaderEmulator m_reader;
    RFID_HANDLE32 m_handle = 0;
    READER_CAPS m_caps{};
};

TEST_F(ConfigTest, WhatIsSetReadsBack)
{
    // Sensitivity 1 and power 3 differ on purpose, so swapped arguments or out-values would fail
    // the comparison.
    ASSERT_EQ(RFID_SetAntennaConfig(m_handle, 2, 1, 3, FirstFrequency()), RFID_API_SUCCESS);
    // The out-values start at 99, which none of the comparisons below expects for sensitivity or
    // power, so a getter that succeeds without writing them is caught.
    uint16_t sensitivity = 99, power = 99, frequency = 99;
    ASSERT_EQ(RFID_GetAntennaConfig(m_handle, 2, &sensitivity, &power, &frequency), RFID_API_SUCCESS);
    EXPECT_EQ(sensitivity, 1);
    EXPECT_EQ(power, 3);
    EXPECT_EQ(frequency, FirstFrequency());

    ASSERT_EQ(RFID_SetRFMode(m_handle, 1, 1, 0), RFID_API_SUCCESS);
    uint32_t mode = 99, tari = 99;
    ASSERT_EQ(RFID_GetRFMode(m_handle, 1, &mode, &tari), RFID_API_SUCCESS);
    EXPECT_EQ(mode, 1u);

    // Going through both states means at least one write changes the port, whatever its level was
    // before. The read variable starts as the opposite of the expected value, so an untouched
    // output fails.
    for (BOOLEAN state : {TRUE, FALSE}) {
        ASSERT_EQ(RFID_SetGPOState(m_handle, 2, state), RFID_API_SUCCESS);
        EXPECT_EQ(m_reader.GpoState(2), std::optional<bool>(state != FALSE));
        BOOLEAN read = !state;
        ASSERT_EQ(RFID_GetGPOState(m_handle, 2, &read), RFID_API_SUCCESS);
        EXPECT_EQ(read, state);
    }

    ASSERT_EQ(RFID_EnableGPIPort(m_handle, 3, TRUE), RFID_API_SUCCESS);
    BOOLEAN enabled = FALSE;
    GPI_PORT_STATE gpi = 99;
    ASSERT_EQ(RFID_GetGPIState(m_handle, 3, &enabled, &gpi), RFID_API_SUCCESS);
    EXPECT_EQ(enabled, TRUE);
    // The test does not drive the input, so its level is not known here and only the range of the
    // value is checked.
    EXPECT_LE(gpi, GPI_PORT_STATE_UNKNOWN);

    ASSERT_NE(m_caps.pDutyCycleTable, nullptr);
    ASSERT_EQ(RFID_SetDutyCycle(m_handle, 1), RFID_API_SUCCESS);
    uint16_t duty = 99;
    ASSERT_EQ(RFID_GetDutyCycle(m_handle, &duty), RFID_API_SUCCESS);
    EXPECT_EQ(duty, 1);

    ASSERT_EQ(RFID_SetRadioPowerState(m_handle, FALSE), RFID_API_SUCCESS);
    BOOLEAN radio = TRUE;
    ASSERT_EQ(RFID_GetRadioPowerState(m_handle, &radio), RFID_API_SUCCESS);
    EXPECT_EQ(radio, FALSE);
    // Turns the radio back on once the off state has been read back.
    ASSERT_EQ(RFID_SetRadioPowerState(m_handle, TRUE), RFID_API_SUCCESS);

    BOOLEAN connected = FALSE;
    int32_t gain = -1;
    ASSERT_EQ(RFID_GetPhysicalAntennaProperties(m_handle, 1, &connected, &gain), RFID_API_SUCCESS);
    EXPECT_EQ(connected, TRUE);
}

TEST_F(ConfigTest, ValuesOutsideTheCapabilitiesAreRefusedBeforeSending)
{
    // One call that must fail, with its status and the exact text expected in the last error's
    // vendorMessage.
    struct Refusal {
        const char *name;
        std::function<RFID_STATUS()> call;
        RFID_STATUS status;
        std::wstring detail;
    };
    const std::vector<Refusal> refusals{
        {"receive sensitivity past the table",
         [&] {
             // Valid indexes run from 0 to numValues - 1, so numValues itself is the first one
             // past the table.
             return RFID_SetAntennaConfig(m_handle, 1, m_caps.receiveSensitivityTable.numValues, 0,
                                          FirstFrequency());
         },
         RFID_API_PARAM_OUT_OF_RANGE,
         L"rfReceiverIndex:" + std::to_wstring(m_caps.receiveSensitivityTable.numValues) +
             L" is out of Range"},
        {"antenna 5", [&] { return RFID_SetAntennaConfig(m_handle, 5, 0, 0, FirstFrequency()); },
         RFID_API_PARAM_OUT_OF_RANGE, L"AntennaID: 5 is out of range [1-4]"},
        {"RF mode past the table", [&] { return RFID_SetRFMode(m_handle, 1, 40, 0); },
         RFID_API_PARAM_OUT_OF_RANGE,
         L"rfModeTableIndex 40 is out of the Range[0-" +
             std::to_wstring(m_caps.rfModes.pUHFTables[0].numEntries - 1) + L"]"},
        {"GPO port 0", [&] { return RFID_SetGPOState(m_handle, 0, TRUE); }, RFID_API_PARAM_OUT_OF_RANGE,
         L"port: 0 is out of range [1-4]"},
        {"duty cycle past the table", [&] { return RFID_SetDutyCycle(m_handle, 9); },
         RFID_API_PARAM_OUT_OF_RANGE, L"dutyCycleIndex: 9 is out of range [0-2]"},
        {"a NULL output", [&] { return RFID_GetDutyCycle(m_handle, nullptr); }, RFID_API_PARAM_ERROR,
         L"pDutyCycleIndex Parameter is NULL"},
    };
    // Drops the messages received so far, so that the count at the end covers the refused calls
    // alone.
    m_reader.ClearReceived();
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.call(), r.status);
        EXPECT_EQ(LastError().statusCode, r.status);
        EXPECT_EQ(std::wstring(LastError().vendorMessage), r.detail);
    }
    EXPECT_EQ(m_reader.CountReceived(Msg::SET_READER_CONFIG), 0u);
}

// Three stages: change the power and lose the connection, reconnect and find the changed power,
// then reset and find the default again.
TEST_F(ConfigTest, AFactoryResetRestoresTheReadersSettingsAndAReconnectKeepsThem)
{
    uint16_t sensitivity = 0, defaultPower = 0, frequency = 0;
    ASSERT_EQ(RFID_GetAntennaConfig(m_handle, 1, &sensitivity, &defaultPower, &frequency), RFID_API_SUCCESS);
    // Picks an index that surely differs from the default: 0 becomes 1, and any other value, say
    // 5, becomes 0. The later reads can then tell a kept setting from a restored one.
    const uint16_t changed = defaultPower == 0 ? 1 : 0;
    ASSERT_EQ(RFID_SetAntennaConfig(m_handle, 1, sensitivity, changed, frequency), RFID_API_SUCCESS);
    // The connection drops; the reader keeps its settings for the client that comes back.
    RFID_EVENT_HANDLE lost = RFID_CreateEvent(FALSE, FALSE);
    ASSERT_EQ(RFID_RegisterEventNotification(m_handle, DISCONNECTION_EVENT, lost), RFID_API_SUCCESS);
    ASSERT_TRUE(m_reader.CloseSocket());
    // The library has to notice the loss first; a reconnect while it still counts the reader as
    // connected returns RFID_API_CONNECTION_EXISTS.
    ASSERT_EQ(RFID_WaitForEvent(lost, 10000), RFID_WAIT_OBJECT_0);
    // Deregistered before the event is closed, so the library is not left holding a closed event.
    RFID_DeregisterEventNotification(m_handle, DISCONNECTION_EVENT);
    RFID_CloseEvent(lost);
    ASSERT_EQ(RFID_Reconnect(m_handle), RFID_API_SUCCESS);
    uint16_t power = 99;
    ASSERT_EQ(RFID_GetAntennaConfig(m_handle, 1, &sensitivity, &power, &frequency), RFID_API_SUCCESS);
    EXPECT_EQ(power, changed);

    // A registered GPI event is registered with the reader again after the reset.
    RFID_EVENT_HANDLE gpi = RFID_CreateEvent(FALSE, FALSE);
    ASSERT_EQ(RFID_RegisterEventNotification(m_handle, GPI_EVENT, gpi), RFID_API_SUCCESS);
    // Comes after the registration, so that only messages sent by the reset itself are counted
    // below.
    m_reader.ClearReceived();
    ASSERT_EQ(RFID_ResetConfigToFactoryDefaults(m_handle), RFID_API_SUCCESS);
    std::size_t gpiRegistrations = 0;
    for (const sim::ReceivedMessage &message : m_reader.Received())
        gpiRegistrations +=
            message.type == Msg::SET_READER_CONFIG && message.text.find("GPI_Event") != std::string::npos ? 1
                                                                                                          : 0;
    EXPECT_EQ(gpiRegistrations, 1u);
    RFID_DeregisterEventNotification(m_handle, GPI_EVENT);
    RFID_CloseEvent(gpi);
    ASSERT_EQ(RFID_GetAntennaConfig(m_handle, 1, &sensitivity, &power, &frequency), RFID_API_SUCCESS);
    EXPECT_EQ(power, defaultPower);
    // The connection works on after the reset: an inventory still starts.
    EXPECT_EQ(RFID_PerformInventory(m_handle, nullptr, nullptr, nullptr), RFID_API_SUCCESS);
    EXPECT_EQ(RFID_StopInventory(m_handle), RFID_API_SUCCESS);
}

TEST_F(ConfigTest, ALowerTransmitPowerReadsFewerTags)
{
    std::vector<sim::Gen2Tag> tags = sim::TagPopulation::Generate(10, 4);
    // Spreads the tags out at 0.5, 1.5, 2.5 and so on, so that range decides how many answer.
    for (std::size_t i = 0; i < tags.size(); ++i)
        tags[i].SetDistance(0.5 + static_cast<double>(i));
    m_reader.Tags().Set(std::move(tags));

    // Sets antenna 1 to the given power index, runs one short inventory and returns the number of
    // distinct EPCs. It uses EXPECT because the ASSERT macros return without a value and cannot
    // stand in a lambda that returns one.
    auto tagsRead = [&](uint16_t powerIndex) {
        uint16_t sensitivity = 0, power = 0, frequency = 0;
        // Reads the current settings first, so that the write below changes the power and nothing
        // else.
        EXPECT_EQ(RFID_GetAntennaConfig(m_handle, 1, &sensitivity, &power, &frequency), RFID_API_SUCCESS);
        EXPECT_EQ(RFID_SetAntennaConfig(m_handle, 1, sensitivity, powerIndex, frequency), RFID_API_SUCCESS);
        uint16_t antenna[] = {1};
        ANTENNA_INFO one{antenna, 1, nullptr};
        TRIGGER_INFO rounds{};
        // The inventory ends by itself after two attempts or at the time-out, which gives both
        // power levels the same conditions.
        rounds.stopTrigger.type = STOP_TRIGGER_TYPE_N_ATTEMPTS_WITH_TIMEOUT;
        rounds.stopTrigger.n = 2;
        rounds.stopTrigger.timeoutMilliseconds = 100000;
        RFID_EVENT_HANDLE stopped = RFID_CreateEvent(FALSE, FALSE);
        // Registered before the inventory starts, as a short run could otherwise stop before
        // anyone listens.
        EXPECT_EQ(RFID_RegisterEventNotification(m_handle, INVENTORY_STOP_EVENT, stopped), RFID_API_SUCCESS);
        EXPECT_EQ(RFID_PerformInventory(m_handle, nullptr, &one, &rounds), RFID_API_SUCCESS);
        EXPECT_EQ(RFID_WaitForEvent(stopped, 10000), RFID_WAIT_OBJECT_0);
        RFID_DeregisterEventNotification(m_handle, INVENTORY_STOP_EVENT);
        RFID_CloseEvent(stopped);
        std::set<std::string> seen;
        TAG_DATA *tag = RFID_AllocateTag(m_handle);
        // Drains the queue into one reused tag record until a call returns no tag. The key is
        // built from the pointer and length, so zero bytes inside an EPC count, and repeated reads
        // of a tag collapse into one entry.
        while (RFID_GetReadTag(m_handle, tag) == RFID_API_SUCCESS)
            seen.insert(std::string(tag->epc, tag->epc + tag->epcLength));
        RFID_DeallocateTag(m_handle, tag);
        RFID_StopInventory(m_handle);
        return seen.size();
    };
    const uint16_t highest = static_cast<uint16_t>(m_caps.transmitPowerLevelTable.numValues - 1);
    const std::size_t atHighest = tagsRead(highest);
    const std::size_t atLowest = tagsRead(0);
    EXPECT_GT(atHighest, 0u);
    // The lowest level may read no tags at all; it only has to read fewer than the highest.
    EXPECT_LT(atLowest, atHighest);
}

} // namespace
} // namespace rfidlink::api::testing
