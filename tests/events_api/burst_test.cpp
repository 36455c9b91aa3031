// A burst from the reader: 100,000 GPI and antenna notifications mixed with
// as many tag reports, while the application fetches events on two threads.
// Nothing the bounds keep may be lost or handed out twice: each record
// carries its own number, and the newest 2000 of each kind (what a queue of
// 2000 keeps however slowly it is emptied) must all arrive.
#include "events_api/events_api_fixture.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace rfidlink::api::testing {
namespace {

constexpr uint32_t kNotifications = 100000; // half GPI, half antenna
constexpr uint32_t kPerKind = kNotifications / 2;
constexpr std::size_t kReports = 100000;
constexpr std::size_t kSlices = 10; // reports and notifications alternate slice by slice
constexpr uint32_t kQueueBound = 2000;
constexpr char kEndText[] = "end of burst";

// Notifications first to last (exclusive), GPI and antenna alternating; each
// kind numbers its own from 1 up, in the GPI port and the antenna ID.
std::vector<uint8_t> NotificationSlice(uint32_t first, uint32_t last)
{
    std::vector<uint8_t> frames;
    for (uint32_t n = first; n < last; ++n) {
        const auto number = static_cast<uint16_t>(n / 2 + 1);
        const std::vector<uint8_t> frame = NotificationFrame(
            [&](llrp::Element &data) {
                if (n % 2 == 0)
                    AddGpi(data, number, true);
                else
                    AddAntenna(data, number, true);
            },
            n + 1);
        frames.insert(frames.end(), frame.begin(), frame.end());
    }
    return frames;
}

struct Fetched {
    std::vector<uint16_t> gpi;
    std::vector<uint16_t> antenna;
};

// One fetching thread of the application: wakes on any of the events and
// takes records until each queue answers "no events"; after the end marker
// came (through either thread) one last round empties what is left.
void FetchUntilEnd(RFID_HANDLE32 handle, const std::vector<RFID_EVENT_HANDLE> &events,
                   std::atomic<bool> &ended, Fetched &out)
{
    auto drain = [&] {
        GPI_EVENT_DATA gpi{};
        while (RFID_GetEventData(handle, GPI_EVENT, &gpi) == RFID_API_SUCCESS)
            out.gpi.push_back(gpi.port);
        ANTENNA_EVENT_DATA antenna{};
        while (RFID_GetEventData(handle, ANTENNA_EVENT, &antenna) == RFID_API_SUCCESS)
            out.antenna.push_back(antenna.antennaId);
        READER_EXCEPTION_EVENT_DATA exception{};
        while (RFID_GetEventData(handle, READER_EXCEPTION_EVENT, &exception) == RFID_API_SUCCESS)
            ended = true;
    };
    while (!ended.load()) {
        // The time-out only lets the thread notice that the other one saw the end.
        RFID_WaitForMultipleEvents(static_cast<uint32_t>(events.size()), events.data(), FALSE, 100);
        drain();
    }
    drain();
}

void ExpectEveryKeptRecordOnce(std::vector<uint16_t> numbers, const char *kind)
{
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end())
        << kind << ": handed out twice";
    ASSERT_FALSE(numbers.empty()) << kind;
    EXPECT_GE(numbers.front(), 1u) << kind;
    EXPECT_LE(numbers.back(), kPerKind) << kind;
    const std::set<uint16_t> got(numbers.begin(), numbers.end());
    uint32_t missingNewest = 0;
    for (uint32_t n = kPerKind - kQueueBound + 1; n <= kPerKind; ++n)
        missingNewest += got.count(static_cast<uint16_t>(n)) == 0 ? 1 : 0;
    EXPECT_EQ(missingNewest, 0u) << kind << ": the newest records a full queue keeps";
    ::testing::Test::RecordProperty(std::string(kind) + "_arrived", static_cast<int>(numbers.size()));
}

TEST_F(EventsApiTest, ABurstOfNotificationsAndReportsLosesNothingTheBoundsKeep)
{
    const RFID_HANDLE32 handle = Connect();
    Event gpi = MakeEvent();
    Event antenna = MakeEvent();
    Event exception = MakeEvent();
    ASSERT_EQ(RFID_RegisterEventNotification(handle, GPI_EVENT, gpi.get()), RFID_API_SUCCESS);
    ASSERT_EQ(RFID_RegisterEventNotification(handle, ANTENNA_EVENT, antenna.get()), RFID_API_SUCCESS);
    ASSERT_EQ(RFID_RegisterEventNotification(handle, READER_EXCEPTION_EVENT, exception.get()),
              RFID_API_SUCCESS);

    auto messagesReceived = [&] {
        core::CGenericReader &reader = Entry(handle)->reader;
        std::lock_guard lock(reader.Lock());
        RFID_PRIVATE_STATS stats{};
        EXPECT_EQ(reader.GetRfidPrivateStats(&stats), RFID_API_SUCCESS);
        return stats.messagesReceived;
    };
    const uint32_t receivedBefore = messagesReceived();

    // Built before the burst starts, so the reader sends as fast as the socket takes it.
    std::vector<std::vector<uint8_t>> slices;
    for (std::size_t slice = 0; slice < kSlices; ++slice)
        slices.push_back(NotificationSlice(static_cast<uint32_t>(slice * kNotifications / kSlices),
                                           static_cast<uint32_t>((slice + 1) * kNotifications / kSlices)));

    const std::vector<RFID_EVENT_HANDLE> events{gpi.get(), antenna.get(), exception.get()};
    std::atomic<bool> ended{false};
    Fetched fetched[2];
    std::thread fetchers[2];
    for (int i = 0; i < 2; ++i)
        fetchers[i] = std::thread([&, i] { FetchUntilEnd(handle, events, ended, fetched[i]); });

    for (std::vector<uint8_t> &slice : slices) {
        ASSERT_TRUE(m_reader.SendReportBurst(kReports / kSlices, 1));
        ASSERT_TRUE(m_reader.Server().SendRaw(std::move(slice)));
    }
    ASSERT_TRUE(Inject([](llrp::Element &data) { AddReaderException(data, kEndText); }));
    for (std::thread &fetcher : fetchers)
        fetcher.join();

    Fetched all;
    for (const Fetched &f : fetched) {
        all.gpi.insert(all.gpi.end(), f.gpi.begin(), f.gpi.end());
        all.antenna.insert(all.antenna.end(), f.antenna.begin(), f.antenna.end());
    }
    ExpectEveryKeptRecordOnce(all.gpi, "gpi");
    ExpectEveryKeptRecordOnce(all.antenna, "antenna");

    // The receive thread took every message the reader sent (reports beyond
    // the report queue's bound may be dropped after that, notifications never).
    EXPECT_GE(messagesReceived() - receivedBefore, kNotifications + kReports + 1);

    // The session came through: a transaction still gets its answer.
    EXPECT_EQ(RFID_DeregisterEventNotification(handle, GPI_EVENT), RFID_API_SUCCESS);
}

} // namespace
} // namespace rfidlink::api::testing
