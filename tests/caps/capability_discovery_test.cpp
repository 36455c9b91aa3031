// Capability discovery in the LLRP session against emulated readers that
// announce too little: each missing mandatory part fails the connect with
// RFID_API_GET_CAP_FAILED and its own text while the other parts are still
// copied; a missing optional part leaves its tables empty; the tables are
// built once.
#include "llrp/session_fixture.h"
#include "sim/reader_emulator.h"

#include <gtest/gtest.h>

#include <string>

namespace rfidlink::llrp::testing {
namespace {

// Runs an emulated reader with a chosen set of capabilities, connects a session to it over
// loopback, and checks the values and tables left in m_data along with the traced lines.
// Connecting copies single values such as the country code. The tables come from a separate
// PopulateReaderCapabilityTables call, so a test that looks at tables makes that call after
// ConnectTo. Each test starts from the "fixed" profile and omits parts by name, except the one
// that never connects.
class DiscoveryTest : public SessionTest {
protected:
    // May be called repeatedly in one test: the assignment to m_reader destroys the emulator of
    // the previous call. The port is asked for after Start, and a failed start is reported without
    // stopping the test.
    RFID_STATUS ConnectTo(const sim::Capabilities &caps)
    {
        sim::EmulatorOptions options;
        options.capabilities = caps;
        m_reader = std::make_unique<sim::ReaderEmulator>(options);
        EXPECT_TRUE(m_reader->Start());
        return Session().openConnection("127.0.0.1", m_reader->Port());
    }

    std::unique_ptr<sim::ReaderEmulator> m_reader;
};

TEST_F(DiscoveryTest, EachMissingMandatoryPartFailsTheConnectWithItsText)
{
    struct Case {
        const char *omitted;
        const char *text;
    };
    const Case cases[] = {
        {"GeneralDeviceCapabilities", "General Device Capability not available"},
        {"LLRPCapabilities", "LLRP Capability not available"},
        {"C1G2LLRPCapabilities", "AirProtocolLLRP Capability not available"},
        {"RegulatoryCapabilities", "Regulatory Capability is not available"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.omitted);
        // A fresh copy of the profile for each case, so an omission does not carry over into the
        // next one.
        sim::Capabilities caps = *sim::ProfileCapabilities("fixed");
        caps.omit = {c.omitted};
        EXPECT_EQ(ConnectTo(caps), RFID_API_GET_CAP_FAILED);
        EXPECT_EQ(CountLines("ERR", c.text), 1u);
        // The parts after the missing one are copied all the same.
        EXPECT_EQ(m_data.caps.countryCode, std::string(c.omitted) == "RegulatoryCapabilities" ? 0 : 840);
        // With C1G2LLRPCapabilities omitted the count stays 0 while the country code is still 840;
        // with RegulatoryCapabilities omitted it is the other way round.
        EXPECT_EQ(m_data.caps.maxNumPreFilters, std::string(c.omitted) == "C1G2LLRPCapabilities" ? 0 : 2);
        EXPECT_TRUE(m_data.caps.rssiFilterSupported.load());
        CloseSession();
        // All cases share m_data. The fourth expects countryCode 0, so an 840 left over from the
        // third could fail it.
        m_data.caps.countryCode = 0;
        m_data.caps.maxNumPreFilters = 0;
    }
}

TEST_F(DiscoveryTest, AReaderWithoutBandCapabilitiesHasNoPowerModeOrFrequencyTables)
{
    sim::Capabilities caps = *sim::ProfileCapabilities("fixed");
    caps.omit = {"UHFBandCapabilities"};
    ASSERT_EQ(ConnectTo(caps), RFID_API_SUCCESS);
    EXPECT_EQ(Session().capabilities().PopulateReaderCapabilityTables(), RFID_API_SUCCESS);
    EXPECT_EQ(CountLines("INF", "Optional UHFBand Capabilities is not available"), 1u);
    EXPECT_EQ(m_data.tables.receiveSensitivity.size(), caps.receiveSensitivity.size());
    EXPECT_TRUE(m_data.tables.transmitPower.empty());
    EXPECT_TRUE(m_data.tables.rfModeTables.empty());
    EXPECT_TRUE(m_data.tables.hopTables.empty());
    // Unlike the three tables above, this one exists even without the band part.
    ASSERT_NE(m_data.tables.dutyCycleTable, nullptr);
}

TEST_F(DiscoveryTest, TablesAreBuiltOnceAndKeepTheirPlace)
{
    ASSERT_EQ(ConnectTo(*sim::ProfileCapabilities("fixed")), RFID_API_SUCCESS);
    // Connect itself builds no table.
    EXPECT_TRUE(m_data.tables.receiveSensitivity.empty());
    ASSERT_EQ(Session().capabilities().PopulateReaderCapabilityTables(), RFID_API_SUCCESS);
    // Addresses are compared rather than contents, because a rebuilt table with equal values would
    // pass a comparison by value.
    const int32_t *sensitivity = m_data.tables.receiveSensitivity.data();
    const RF_MODE_TABLE *modes = m_data.tables.rfModeTables.data();
    const DUTY_CYCLE_TABLE *duty = m_data.tables.dutyCycleTable.get();
    ASSERT_EQ(Session().capabilities().PopulateReaderCapabilityTables(), RFID_API_SUCCESS);
    EXPECT_EQ(m_data.tables.receiveSensitivity.data(), sensitivity);
    EXPECT_EQ(m_data.tables.rfModeTables.data(), modes);
    EXPECT_EQ(m_data.tables.dutyCycleTable.get(), duty);
    // Also catches a rebuild that happened to land at the same addresses.
    EXPECT_EQ(CountLines("INF", "Memory Allocated for ReceiveSensitivityTable"), 1u);
}

TEST_F(DiscoveryTest, WithoutACachedResponseNothingIsBuilt)
{
    // No ConnectTo came before, so there is no response to read. Each of the two calls traces its
    // own error, which makes two lines.
    EXPECT_EQ(Session().capabilities().PopulateReaderCapabilityTables(), RFID_API_GET_CAP_FAILED);
    EXPECT_EQ(Session().capabilities().PopulateReaderCapabilities(), RFID_API_GET_CAP_FAILED);
    EXPECT_EQ(CountLines("ERR", "Reader Capability Response is not available"), 2u);
}

} // namespace
} // namespace rfidlink::llrp::testing
