// The private exports (the portal engine's tuning), the internal entry points
// of the older function set, and the version record, against the emulator.
#include "api/internal_entry_points.h"
#include "api_fixture.h"
#include "sim/sim_config.h"

#include <cwchar>

namespace rfidlink::api::testing {
namespace {

// The reader differs from the plain emulator by its profile and by the portal capability switched
// on here. Both the profile lookup and its vendor part are dereferenced directly, so the profile
// name must be a known one that carries vendor capabilities.
sim::EmulatorOptions PortalReader()
{
    sim::EmulatorOptions options;
    options.capabilities = *sim::ProfileCapabilities("fixed");
    options.capabilities.vendor->portalDirectionality = true;
    return options;
}

// Holds two connected readers, one with portal directionality and one with default options, so a
// test can show the same call accepted by one and refused by the other.
class PrivateExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // A failed assertion here skips the test body but not TearDown, which then disconnects
        // handles that may still be 0.
        ASSERT_TRUE(m_portal.Start(&error)) << error;
        ASSERT_TRUE(m_plain.Start(&error)) << error;
        ASSERT_EQ(RFID_ConnectW(&m_portalHandle, L"127.0.0.1", m_portal.Port(), 0, nullptr),
                  RFID_API_SUCCESS);
        ASSERT_EQ(RFID_ConnectW(&m_plainHandle, L"127.0.0.1", m_plain.Port(), 0, nullptr), RFID_API_SUCCESS);
    }
    void TearDown() override
    {
        RFID_Disconnect(m_portalHandle);
        RFID_Disconnect(m_plainHandle);
    }
    // The text comes back as a string of its own, so it outlives the local record. Call it
    // straight after the failing call, before another call on that handle can change the last
    // error.
    static std::string Detail(RFID_HANDLE32 handle)
    {
        ERROR_INFOA info{};
        RFID_GetLastErrorInfoA(handle, &info);
        return info.vendorMessage;
    }

    TempFolder m_traces;
    // Uses the folder's path while it is being constructed, so m_traces has to stay declared above
    // it; destruction then runs in reverse and ends with the folder.
    ReaderEnvironmentScope m_environment{m_traces.path()};
    sim::ReaderEmulator m_portal{PortalReader()};
    sim::ReaderEmulator m_plain;
    RFID_HANDLE32 m_portalHandle = 0;
    RFID_HANDLE32 m_plainHandle = 0;
};

TEST_F(PrivateExportsTest, PortalEngineTuningGoesToTheReaderAndBack)
{
    // Three different numbers, so that two swapped fields would show when the record is read back.
    PORTAL_DIR_ENG_PARAMS sent{1500, 250, 7};
    ASSERT_EQ(rfid_SetPortalDirEngParams(m_portalHandle, &sent), RFID_API_SUCCESS) << Detail(m_portalHandle);
    PORTAL_DIR_ENG_PARAMS read{};
    ASSERT_EQ(rfid_GetPortalDirEngParams(m_portalHandle, &read), RFID_API_SUCCESS) << Detail(m_portalHandle);
    EXPECT_EQ(read.timeSinceFirst, 1500u);
    EXPECT_EQ(read.timeSinceLast, 250u);
    EXPECT_EQ(read.generic, 7u);

    EXPECT_EQ(rfid_GetPortalDirEngParams(m_portalHandle, nullptr), RFID_API_PARAM_ERROR);
    // The spelling in this text is compared letter for letter, so it must stay the same as in the
    // library.
    EXPECT_EQ(Detail(m_portalHandle), "lpPorlaDirEngParams cannot be zero");
    EXPECT_EQ(rfid_SetPortalDirEngParams(m_plainHandle, &sent), RFID_API_FEATURE_NOT_SUPPORTED);
    EXPECT_EQ(Detail(m_plainHandle), "Portal directionality is not supported");
    EXPECT_EQ(rfid_GetPortalDirEngParams(0, &read), RFID_API_INVALID_HANDLE);
}

TEST_F(PrivateExportsTest, InternalEntryPointsOfTheOlderFunctionSet)
{
    // Two bytes give exactly the 16 bits named in tagPatternBitCount.
    uint8_t pattern[] = {0x30, 0x08};
    PRE_FILTER filter{};
    filter.memoryBank = MEMORY_BANK_EPC;
    filter.pTagPattern = pattern;
    filter.tagPatternBitCount = 16;
    filter.bitOffset = 32;
    filter.filterAction = FILTER_ACTION_STATE_UNAWARE;
    filter.filterActionParams.stateUnawareParams.stateUnawareAction =
        STATE_UNAWARE_ACTION_SELECT_ELSE_UNSELECT;
    uint32_t index = 0;
    ASSERT_EQ(RFID_AddPreFilter(m_portalHandle, 1, &filter, &index), RFID_API_SUCCESS);
    uint32_t count = 0;
    ASSERT_EQ(rfid_GetNumPreFilter(m_portalHandle, 1, &count), RFID_API_SUCCESS);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(rfid_GetNumPreFilter(m_portalHandle, 1, nullptr), RFID_API_PARAM_ERROR);
    EXPECT_EQ(Detail(m_portalHandle), "pNumPreFilters is NULL");

    RFID_PRIVATE_STATS stats{};
    EXPECT_EQ(rfid_GetRfidPrivateStats(m_portalHandle, &stats), RFID_API_SUCCESS);
    EXPECT_EQ(rfid_GetRfidPrivateStats(m_portalHandle, nullptr), RFID_API_PARAM_ERROR);

    // The reader answers to its alias too.
    ASSERT_EQ(rfid_SetAlias(m_portalHandle, 0x7F000001u), RFID_API_SUCCESS);
    // The alias stands in the place of the handle returned by connect.
    EXPECT_EQ(rfid_GetNumPreFilter(0x7F000001u, 1, &count), RFID_API_SUCCESS);
    // This number is neither a handle from connect nor an alias set earlier.
    EXPECT_EQ(rfid_SetAlias(0x12345678u, 1), RFID_API_INVALID_HANDLE);
}

TEST(VersionTest, TheLibrarysVersionInBothForms)
{
    WCHAR wide[RFID_VERSION_TEXT_LENGTH] = {};
    // The call takes no length, so the caller's array must have RFID_VERSION_TEXT_LENGTH
    // characters.
    ASSERT_EQ(RFID_GetDllVersionInfoW(wide), RFID_API_SUCCESS);
    EXPECT_STREQ(wide, L"5.2.0.10");
    char narrow[RFID_VERSION_TEXT_LENGTH] = {};
    ASSERT_EQ(RFID_GetDllVersionInfoA(narrow), RFID_API_SUCCESS);
    EXPECT_STREQ(narrow, "5.2.0.10");
    EXPECT_EQ(RFID_GetDllVersionInfoW(nullptr), RFID_API_PARAM_ERROR);
    EXPECT_EQ(RFID_GetDllVersionInfoA(nullptr), RFID_API_PARAM_ERROR);
}

} // namespace
} // namespace rfidlink::api::testing
