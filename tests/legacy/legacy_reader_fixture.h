// A legacy handle with the emulated reader open: the emulator in-process on
// an ephemeral loopback port with the tags a test gives, shared-memory
// objects under a prefix of the test's own (removed afterwards), and small
// helpers for capabilities, lists and the system-wide blocks.
#pragma once

#include "api/api_fixture.h"
#include "legacy/shared_state.h"
#include "platform/temp_folder.h"

#include <rfidlink/legacy.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace rfidlink::legacy::testing {

// A TAG_LIST with room for `capacity` entries (the default capacity for 0).
class TagListBuffer {
public:
    explicit TagListBuffer(uint32_t capacity = 0)
        : m_bytes(offsetof(TAG_LIST, tags) +
                  sizeof(TAG_ID) * (capacity == 0 ? RFID_TAG_LIST_DEFAULT_CAPACITY : capacity))
    {
        list().capacity = capacity;
    }
    TAG_LIST &list() { return *reinterpret_cast<TAG_LIST *>(m_bytes.data()); }
    const TAG_ID &at(uint32_t i) { return list().tags[i]; }

private:
    std::vector<std::byte> m_bytes;
};

class LegacyReaderTest : public ::testing::Test {
protected:
    explicit LegacyReaderTest(std::vector<sim::Gen2Tag> tags = sim::TagPopulation::Generate(5, 4))
        : m_environment(m_traces.path())
    {
        m_emulator.Tags().Set(std::move(tags));
    }

    void SetUp() override
    {
        static std::atomic<int> counter{0};
        const std::string prefix =
            "rfidlink-lr-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".";
        ::setenv("RFIDLINK_SHM_PREFIX", prefix.c_str(), 1);
        // The bookkeeping the handles keep goes to the test's own folder.
        ::setenv("RFIDLINK_HOME", m_traces.path().c_str(), 1);
        std::string error;
        ASSERT_TRUE(m_emulator.Start(&error)) << error;
        ASSERT_EQ(RFID_Open(&m_handle), RFID_SUCCESS);
        const std::wstring host = L"127.0.0.1";
        std::vector<uint16_t> units(host.begin(), host.end());
        ASSERT_EQ(RFID_SetCapCurrValue(m_handle, RFID_DEVCAP_IP_NAME, static_cast<uint32_t>(units.size()),
                                       static_cast<uint32_t>(units.size() * 2), units.data()),
                  RFID_SUCCESS);
        const uint32_t port = m_emulator.Port();
        ASSERT_EQ(RFID_SetCapCurrValue(m_handle, RFID_DEVCAP_IP_PORT, 1, 4, &port), RFID_SUCCESS);
        ASSERT_EQ(RFID_OpenReader(m_handle, 3), RFID_SUCCESS);
        // The most sensitive receiver, so that every tag in the field is heard.
        const uint8_t attenuation = 255;
        ASSERT_EQ(RFID_SetCapCurrValue(m_handle, RFID_READCAP_RF_ATTENUATION, 1, 1, &attenuation),
                  RFID_SUCCESS);
    }

    void TearDown() override
    {
        if (m_handle != 0) {
            EXPECT_EQ(RFID_Close(&m_handle), RFID_SUCCESS);
        }
        SharedState::UnlinkAll();
        ::unsetenv("RFIDLINK_SHM_PREFIX");
        ::unsetenv("RFIDLINK_HOME");
    }

    RFID_STATUS SetValue(uint32_t id, uint32_t value, uint32_t width = 4)
    {
        return RFID_SetCapCurrValue(m_handle, id, 1, width, &value);
    }

    // The system-wide statistics block as the library counted into it (RFID_GetStats also
    // takes some counts from the reader's own statistics).
    RFID_STATS_BLOCK Stats()
    {
        const std::unique_ptr<SharedState> shared = SharedState::Attach();
        EXPECT_TRUE(shared);
        return shared ? shared->Stats() : RFID_STATS_BLOCK{};
    }

    RFID_CAPS_BLOCK Caps()
    {
        RFID_CAPS_BLOCK caps{};
        EXPECT_EQ(RFID_GetCaps(m_handle, &caps), RFID_SUCCESS);
        return caps;
    }

    // The EPC of tag `index` as bytes.
    std::vector<uint8_t> Epc(std::size_t index)
    {
        std::vector<uint8_t> bytes;
        m_emulator.Tags().Access(index, [&](sim::Gen2Tag &tag) {
            for (const uint16_t word : tag.Epc()) {
                bytes.push_back(static_cast<uint8_t>(word >> 8));
                bytes.push_back(static_cast<uint8_t>(word));
            }
        });
        return bytes;
    }

    static std::vector<uint8_t> IdOf(const TAG_ID &id) { return {id.id, id.id + id.idLength}; }

    TempFolder m_traces;
    api::testing::ReaderEnvironmentScope m_environment;
    sim::ReaderEmulator m_emulator;
    RFID_HANDLE32 m_handle = 0;
};

} // namespace rfidlink::legacy::testing
