// The application's side of the end-to-end benchmarks: a library handle
// connected to an emulated reader through the public C API, with a tag-read
// event and a record to receive tags into, and the tally of the stamped tags
// it takes (each tag ID the tag's number in its reader's stream and the
// steady-clock time its report was made).
#pragma once

#include <rfidlink/rfidlink.h>

#include <cstdint>
#include <span>
#include <vector>

namespace rfidlink::bench {

uint64_t SteadyNowNs();

class ReaderClient {
public:
    // Connects to the reader on 127.0.0.1:port (none when port is 0); with
    // maxTagCount, the library queues that many tags at most.
    explicit ReaderClient(uint16_t port, uint32_t maxTagCount = 0);
    ~ReaderClient();
    ReaderClient(const ReaderClient &) = delete;
    ReaderClient &operator=(const ReaderClient &) = delete;

    bool Ok() const { return m_handle != 0 && m_event != nullptr && m_tag != nullptr; }
    bool StartInventory();
    void StopInventory();
    RFID_HANDLE32 Handle() const { return m_handle; }
    RFID_EVENT_HANDLE Event() const { return m_event; }

    // Every tag queued now, each handed to `take`; the number taken.
    template <class Take> uint64_t Drain(Take &&take)
    {
        uint64_t taken = 0;
        while (RFID_GetReadTag(m_handle, m_tag) == RFID_API_SUCCESS) {
            take(*m_tag);
            ++taken;
        }
        return taken;
    }
    // The same in bulk: the queued records themselves, `batch` at a time,
    // given back after `take` saw them.
    template <class Take> uint64_t DrainBulk(uint32_t batch, Take &&take)
    {
        m_records.resize(batch);
        uint64_t taken = 0;
        for (;;) {
            uint32_t count = 0;
            if (rfid_GetReadTags(m_handle, batch, m_records.data(), &count) != RFID_API_SUCCESS || count == 0)
                return taken;
            for (uint32_t i = 0; i < count; ++i)
                take(*m_records[i]);
            rfid_DeallocateTags(m_handle, m_records.data(), count);
            taken += count;
            if (count < batch)
                return taken;
        }
    }

private:
    RFID_HANDLE32 m_handle = 0;
    RFID_EVENT_HANDLE m_event = nullptr;
    TAG_DATA *m_tag = nullptr;
    std::vector<TAG_DATA *> m_records;
};

// Tags taken from one reader's stamped stream, the stream numbers that were
// skipped, and (when timed) each tag's time from its report's making to here.
struct StreamTally {
    uint64_t tags = 0;
    uint64_t missing = 0;  // numbers skipped between two tags taken
    uint64_t streamed = 0; // one past the highest number taken
    bool started = false;
    uint32_t next = 0;
    std::vector<uint32_t> latencyNs;

    void Take(std::span<const uint8_t> epc, bool timed);
    void Take(const TAG_DATA &tag, bool timed) { Take({tag.epc, tag.epcLength}, timed); }
    // Of a tally that took its stream from the start: the numbers up to the
    // highest taken that never arrived.
    uint64_t Lost() const { return streamed > tags ? streamed - tags : 0; }
    void Add(const StreamTally &other);
    double PercentileUs(double p);
};

} // namespace rfidlink::bench
