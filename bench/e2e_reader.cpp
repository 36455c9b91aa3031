// A library handle on an emulated reader, and the tally of its stamped tags.
#include "e2e_reader.h"

#include <algorithm>
#include <chrono>

namespace rfidlink::bench {

uint64_t SteadyNowNs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Each failure to connect leaves the handle 0 and the event and record null, so Ok() tells the
// outcome.
ReaderClient::ReaderClient(uint16_t port, uint32_t maxTagCount)
{
    if (port == 0 || RFID_ConnectA(&m_handle, "127.0.0.1", port, 0, nullptr) != RFID_API_SUCCESS) {
        m_handle = 0;
        return;
    }
    // The current settings are read first so that writing them back changes the tag limit alone.
    if (maxTagCount != 0) {
        TAG_STORAGE_SETTINGS settings{};
        RFID_GetTagStorageSettings(m_handle, &settings);
        settings.maxTagCount = maxTagCount;
        RFID_SetTagStorageSettings(m_handle, &settings);
    }
    m_event = RFID_CreateEvent(FALSE, FALSE);
    RFID_RegisterEventNotification(m_handle, TAG_READ_EVENT, m_event);
    m_tag = RFID_AllocateTag(m_handle);
}

ReaderClient::~ReaderClient()
{
    // The record is given back while its handle is still connected; the event registered with that
    // handle is closed after the disconnect.
    if (m_handle != 0) {
        RFID_StopInventory(m_handle);
        if (m_tag != nullptr)
            RFID_DeallocateTag(m_handle, m_tag);
        RFID_Disconnect(m_handle);
    }
    if (m_event != nullptr)
        RFID_CloseEvent(m_event);
}

bool ReaderClient::StartInventory()
{
    return RFID_PerformInventory(m_handle, nullptr, nullptr, nullptr) == RFID_API_SUCCESS;
}

void ReaderClient::StopInventory()
{
    RFID_StopInventory(m_handle);
}

void StreamTally::Take(std::span<const uint8_t> epc, bool timed)
{
    ++tags;
    // A shorter ID holds no full stamp (4 bytes of number, 8 of time): it counts in tags but
    // leaves the sequence state alone.
    if (epc.size() < 12)
        return;
    const uint8_t *b = epc.data();
    const uint32_t sequence = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    // The first stamped tag only sets the baseline. With next at 5, taking number 8 adds 3 (5, 6
    // and 7).
    if (started && sequence != next)
        missing += static_cast<uint32_t>(sequence - next);
    started = true;
    next = sequence + 1;
    // Widened before adding, so number 4294967295 gives 4294967296 rather than 0.
    streamed = std::max<uint64_t>(streamed, uint64_t{sequence} + 1);
    if (timed) {
        uint64_t madeNs = 0;
        for (int i = 4; i < 12; ++i)
            madeNs = (madeNs << 8) | b[i];
        const uint64_t now = SteadyNowNs();
        // Capped at UINT32_MAX nanoseconds, about 4.29 s, instead of wrapping to a small latency.
        latencyNs.push_back(static_cast<uint32_t>(std::min<uint64_t>(now - madeNs, UINT32_MAX)));
    }
}

// started and next stay as they were, since they follow a single reader's stream.
void StreamTally::Add(const StreamTally &other)
{
    tags += other.tags;
    missing += other.missing;
    streamed += other.streamed;
    latencyNs.insert(latencyNs.end(), other.latencyNs.begin(), other.latencyNs.end());
}

double StreamTally::PercentileUs(double p)
{
    if (latencyNs.empty())
        return 0;
    // p runs from 0 to 1 and the index is truncated: 200 samples at 0.99 give 197.01, so index
    // 197.
    const auto at = static_cast<std::size_t>(p * static_cast<double>(latencyNs.size() - 1));
    // Partial sorting reorders latencyNs, so arrival order is gone afterwards; further percentiles
    // still come out right.
    std::nth_element(latencyNs.begin(), latencyNs.begin() + static_cast<std::ptrdiff_t>(at), latencyNs.end());
    return latencyNs[at] * 1e-3;
}

} // namespace rfidlink::bench
