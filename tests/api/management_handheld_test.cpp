// Reader management of the terminal's own engine through the public calls:
// the handler borrows the application's reader of the same host (the two
// loopback names find each other) or connects a private one, the engine's
// radio updates go through that reader's LLRP session, and everything else
// is refused under the handler's name.
#include "api_fixture.h"
#include "sim/sim_config.h"
#include "support/manual_update_pacer.h"

#include <cstring>
#include <cwchar>
#include <fstream>
#include <functional>
#include <iterator>

namespace rfidlink::api::testing {
namespace {

std::string ReadAll(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

sim::EmulatorOptions HandheldEngine()
{
    sim::EmulatorOptions options;
    options.capabilities = *sim::ProfileCapabilities("handheld");
    return options;
}

// The terminal's engine: the emulator with the handheld profile, which answers the radio updates.
class HandheldManagementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_reader.Start(&error)) << error;
    }
    void TearDown() override
    {
        for (RFID_HANDLE32 handle : m_open)
            RFID_Disconnect(handle);
    }

    RFID_HANDLE32 Connect()
    {
        RFID_HANDLE32 handle = 0;
        EXPECT_EQ(RFID_ConnectW(&handle, L"127.0.0.1", m_reader.Port(), 0, nullptr), RFID_API_SUCCESS);
        m_open.push_back(handle);
        return handle;
    }
    void Forget(RFID_HANDLE32 handle) { std::erase(m_open, handle); }
    static ERROR_INFO LastError(RFID_HANDLE32 handle)
    {
        ERROR_INFO info{};
        EXPECT_EQ(RFID_GetLastErrorInfoW(handle, &info), RFID_API_SUCCESS);
        return info;
    }
    static ReaderRef Entry(RFID_HANDLE32 handle) { return Registry().LookupReader(handle, false); }
    std::filesystem::path TracePath(const std::string &baseName) const
    {
        return m_traces.path() / (baseName + "_0.txt");
    }

    TempFolder m_traces;
    ReaderEnvironmentScope m_environment{m_traces.path()};
    sim::ReaderEmulator m_reader{HandheldEngine()};
    rm::testing::ManualUpdatePacers m_pacers;
    std::vector<RFID_HANDLE32> m_open;
};

TEST_F(HandheldManagementTest, BorrowsTheApplicationsReaderAndLeavesItConnected)
{
    const RFID_HANDLE32 reader = Connect(); // as "127.0.0.1"
    LOGIN_INFO login{};
    std::wcscpy(login.hostName, L"localhost");
    RFID_HANDLE32 engine = 0;
    ASSERT_EQ(RFID_LoginW(&engine, &login, RFID_RM_READER_HANDHELD, FALSE), RFID_API_SUCCESS);
    EXPECT_EQ(m_reader.Server().Connections(), 1u); // no second connection

    // The management handle traces through the reader's own file.
    ASSERT_EQ(RFID_SetTraceLevel(engine, RFID_TRACE_LEVEL_ALL), RFID_API_SUCCESS);
    EXPECT_EQ(Entry(reader)->reader.Errors().GetTraceLevel(), RFID_TRACE_LEVEL_ALL);

    struct Refusal {
        const char *name;
        std::function<RFID_STATUS()> call;
    };
    READER_STATS stats{};
    FTP_LOGIN_INFO source{};
    const Refusal refusals[] = {
        {"CDeviceCmdHandlerQIRA::Restart", [&] { return RFID_Restart(engine); }},
        {"CDeviceCmdHandlerQIRA::GetReaderStats", [&] { return RFID_GetReaderStats(engine, 1, &stats); }},
        {"CDeviceCmdHandlerQIRA::UpdateSoftware", [&] { return RFID_UpdateSoftwareW(engine, &source); }},
        {"CDeviceCmdHandlerQIRA::DisconnectLLRPConnectionFromReader",
         [&] { return RFID_DisconnectLLRPConnectionFromReader(engine); }},
    };
    for (const Refusal &refusal : refusals) {
        EXPECT_EQ(refusal.call(), RFID_API_FEATURE_NOT_SUPPORTED) << refusal.name;
        EXPECT_EQ(LastError(reader).statusCode, RFID_API_FEATURE_NOT_SUPPORTED);
    }
    const std::string trace = ReadAll(TracePath("127.0.0.1"));
    for (const Refusal &refusal : refusals)
        EXPECT_NE(trace.find(refusal.name), std::string::npos) << refusal.name;

    // Refused without a word in the last-error record.
    const ERROR_INFO before = LastError(reader);
    PROFILE_LIST profiles{};
    EXPECT_EQ(RFID_GetProfileListW(engine, &profiles), RFID_API_FEATURE_NOT_SUPPORTED);
    EXPECT_EQ(RFID_EnableReadPoint(engine, 1, TRUE), RFID_API_FEATURE_NOT_SUPPORTED);
    const ERROR_INFO after = LastError(reader);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

    // The engine's radio updates go through the reader's session; the narrow form is not monitored,
    // and the engine refuses a second update while one runs.
    UPDATE_STATUS_INFOA narrow{};
    ASSERT_EQ(RFID_UpdateRadioConfigA(engine, "/flash/radio.cfg"), RFID_API_SUCCESS);
    EXPECT_EQ(RFID_GetUpdateStatusA(engine, &narrow), RFID_API_NO_UPDATE_IN_PROGRESS);
    EXPECT_EQ(RFID_UpdateRadioFirmwareW(engine, L"/flash/radio.bin"), RFID_API_RM_COMMAND_FAILED);
    UPDATE_STATUS_INFO status{};
    EXPECT_EQ(RFID_GetUpdateStatusW(engine, &status), RFID_API_NO_UPDATE_IN_PROGRESS);

    ASSERT_EQ(RFID_Logout(engine), RFID_API_SUCCESS);
    // Still the application's, still connected.
    uint16_t sensitivity = 0, power = 0, frequency = 0;
    EXPECT_EQ(RFID_GetAntennaConfig(reader, 1, &sensitivity, &power, &frequency), RFID_API_SUCCESS);
    EXPECT_TRUE(m_reader.Server().Connected());
}

TEST_F(HandheldManagementTest, ABorrowedReaderDisconnectedByTheApplicationIsNotUsedAgain)
{
    const RFID_HANDLE32 reader = Connect();
    RFID_HANDLE32 engine = 0;
    ASSERT_EQ(RFID_LoginW(&engine, nullptr, RFID_RM_READER_HANDHELD, FALSE), RFID_API_SUCCESS);
    ASSERT_EQ(RFID_Disconnect(reader), RFID_API_SUCCESS);
    Forget(reader);
    EXPECT_EQ(RFID_UpdateRadioFirmwareA(engine, "/flash/radio.bin"), RFID_API_NO_CONNECTION);
    ERROR_INFOA info{};
    ASSERT_EQ(RFID_GetLastErrorInfoA(engine, &info), RFID_API_SUCCESS);
    EXPECT_STREQ(info.vendorMessage, "The reader of this management session was disconnected");
    EXPECT_EQ(RFID_Logout(engine), RFID_API_SUCCESS);
}

TEST_F(HandheldManagementTest, WithoutAReaderAPrivateOneConnectsAndGoesWithTheLogout)
{
    LOGIN_INFO login{};
    const std::wstring host = L"127.0.0.1:" + std::to_wstring(m_reader.Port());
    std::wcscpy(login.hostName, host.c_str());
    RFID_HANDLE32 engine = 0;
    ASSERT_EQ(RFID_LoginW(&engine, &login, RFID_RM_READER_HANDHELD, FALSE), RFID_API_SUCCESS);
    EXPECT_TRUE(m_reader.Server().Connected());
    EXPECT_EQ(Registry().ReaderCount(), 0u); // private: no reader handle
    // The wide radio update is monitored: its progress is the engine's.
    ASSERT_EQ(RFID_UpdateRadioFirmwareW(engine, L"/flash/radio.bin"), RFID_API_SUCCESS);
    auto pacer = m_pacers.Latest();
    ASSERT_NE(pacer, nullptr);
    pacer->Step();
    pacer->WaitUntilWaiting();
    UPDATE_STATUS_INFO status{};
    ASSERT_EQ(RFID_GetUpdateStatusW(engine, &status), RFID_API_SUCCESS);
    EXPECT_LT(status.percentComplete, 100u);
    ASSERT_EQ(RFID_Logout(engine), RFID_API_SUCCESS);
    EXPECT_EQ(pacer->Ended(), 1u);
    EXPECT_TRUE(m_reader.WaitUntilIdle(std::chrono::seconds(10)));

    // Nobody there: the connect's own failure, and no handle.
    LOGIN_INFO nowhere{};
    std::wcscpy(nowhere.hostName, L"127.0.0.1:1");
    EXPECT_NE(RFID_LoginW(&engine, &nowhere, RFID_RM_READER_HANDHELD, FALSE), RFID_API_SUCCESS);
    EXPECT_EQ(engine, 0u);
}

} // namespace
} // namespace rfidlink::api::testing
