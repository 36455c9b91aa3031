// The fixture of the tag access tests: an emulated reader with every vendor
// capability, time running fifty times faster than asked, connected with API
// version 1, a tag record of the reader, and the tags' EPCs and state.
#pragma once

#include "api/api_fixture.h"

#include "sim/sim_config.h"

#include <gtest/gtest.h>

#include <rfidlink/rfidlink.h>

#include <functional>
#include <string>
#include <vector>

namespace rfidlink::api::testing {

using Words = std::vector<uint16_t>;

// Words as the bytes they travel as, high byte first.
inline std::vector<uint8_t> Bytes(const Words &words)
{
    std::vector<uint8_t> out;
    for (uint16_t w : words) {
        out.push_back(static_cast<uint8_t>(w >> 8));
        out.push_back(static_cast<uint8_t>(w));
    }
    return out;
}

inline sim::EmulatorOptions VendorReaderOptions()
{
    sim::EmulatorOptions options;
    options.capabilities = *sim::ProfileCapabilities("fixed");
    options.capabilities.vendor->fujitsu = true;
    options.timeScale = 0.02;
    options.roundInterval = 2ms;
    return options;
}

class TagAccessTest : public ::testing::Test {
protected:
    explicit TagAccessTest(std::vector<sim::Gen2Tag> tags) : m_reader(VendorReaderOptions())
    {
        m_reader.Tags().Set(std::move(tags));
    }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_reader.Start(&error)) << error;
        CONNECTION_INFO info{};
        info.version = 1;
        ASSERT_EQ(RFID_ConnectW(&m_handle, L"127.0.0.1", m_reader.Port(), 0, &info), RFID_API_SUCCESS);
        m_tag = RFID_AllocateTag(m_handle);
    }
    void TearDown() override
    {
        RFID_DeallocateTag(m_handle, m_tag);
        RFID_Disconnect(m_handle);
    }

    // What `read` gives of emulated tag `index`, under the population's lock.
    template <class T> T OnTag(std::size_t index, const std::function<T(const sim::Gen2Tag &)> &read)
    {
        T value{};
        m_reader.Tags().Access(index, [&](sim::Gen2Tag &tag) { value = read(tag); });
        return value;
    }
    std::vector<uint8_t> Epc(std::size_t index)
    {
        return Bytes(OnTag<Words>(index, [](const sim::Gen2Tag &tag) { return tag.Epc(); }));
    }
    Words Bank(std::size_t index, sim::MemoryBank bank)
    {
        return OnTag<Words>(index, [bank](const sim::Gen2Tag &tag) { return tag.Bank(bank); });
    }

    TempFolder m_traces;
    ReaderEnvironmentScope m_environment{m_traces.path()};
    sim::ReaderEmulator m_reader;
    RFID_HANDLE32 m_handle = 0;
    TAG_DATA *m_tag = nullptr;
};

} // namespace rfidlink::api::testing
