// Many readers in one application process, each an emulated reader of one
// fleet: every tag of every reader reaches the application, in its reader's
// order; a reader that dies among the others is reported by its keep-alive
// watch while the others stay connected and go on; a reader that floods or
// stalls holds up no other reader's tags.
//
// Each reader's tags carry their number in the reader's stream (the
// emulator's numbered tags: an empty field, the number in the EPC's last
// two words), so one look at a tag tells whether it came next. Every wait is an
// event wait bounded by a generous limit; reaching one is the failure.
#include "events_api/events_api_fixture.h"

#include "sim/reader_fleet.h"
#include "support/stalling_relay.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace rfidlink::api::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Tags taken from one reader per call, and at most per reader per sweep, so
// a reader with a full queue does not keep the sweep from the others.
constexpr uint32_t kBatch = 256;
// Application threads that connect, start, stop and disconnect the readers.
constexpr std::size_t kCallThreads = 4;
constexpr uint32_t kEpcBytes = 12;
// Descriptors each reader takes in this process: about a dozen of the
// library's (its socket and its event objects) and the emulator's two; and
// those of everything else. A default limit of 1024 holds fewer than 100
// readers, and the library gives up the whole process where one is missing.
constexpr std::size_t kDescriptorsPerReader = 14;
constexpr std::size_t kDescriptorsBeside = 128;
// A wait that only a fault exhausts, however slow the machine.
constexpr uint32_t kGenerousMs = 60000;
constexpr std::chrono::milliseconds kGenerous{kGenerousMs};

// What one reader delivered: its tags, the stream number expected next, and
// the tags that were not that one. With gaps allowed (a reader whose full
// queue drops tags) each number must only be above the last. The reader's
// tags are taken in bulk (rfid_GetReadTags) or one by one into `record`
// (RFID_GetReadTag).
struct Delivery {
    uint64_t tags = 0;
    uint64_t next = 0;
    uint64_t outOfOrder = 0;
    std::string firstFault;
    bool gapsAllowed = false;
    bool bulk = true;
    TAG_DATA *record = nullptr;

    void Take(const TAG_DATA &tag)
    {
        ++tags;
        if (tag.epcLength != kEpcBytes) {
            Fault("an EPC of " + std::to_string(tag.epcLength) + " bytes");
            return;
        }
        const uint8_t *last = tag.epc + kEpcBytes - 4;
        const uint64_t number =
            (uint64_t{last[0]} << 24) | (uint64_t{last[1]} << 16) | (uint64_t{last[2]} << 8) | last[3];
        if (number != next && !(gapsAllowed && number > next))
            Fault("tag " + std::to_string(number) + " where " + std::to_string(next) + " was next");
        next = number + 1;
    }
    void Fault(const std::string &what)
    {
        if (outOfOrder++ == 0)
            firstFault = what + " (tag " + std::to_string(tags) + " delivered)";
    }
};

sim::EmulatorOptions FleetOptions()
{
    sim::EmulatorOptions options;
    // No tags in the field: an inventory's rounds report nothing, only the
    // streams a test asks for reach the application.
    options.roundInterval = std::chrono::milliseconds(100);
    return options;
}

class ManyReadersTest : public ::testing::Test {
protected:
    // A started fleet of `readers` emulated readers, none connected yet.
    void MakeFleet(std::size_t readers)
    {
        ASSERT_TRUE(sim::EnsureDescriptorLimit(readers * kDescriptorsPerReader + kDescriptorsBeside))
            << "the hard limit of open descriptors is too low for " << readers << " readers";
        m_fleet = std::make_unique<sim::ReaderFleet>(readers, FleetOptions());
        m_handles.assign(readers, 0);
        m_delivered.assign(readers, Delivery{});
        // Half the readers of each fleet are drained in bulk, half one by one.
        for (std::size_t i = 0; i < readers; ++i)
            m_delivered[i].bulk = i % 2 == 0;
        std::string error;
        ASSERT_TRUE(m_fleet->Start(&error)) << error;
        m_ports = m_fleet->Ports();
    }
    sim::ReaderEmulator &Reader(std::size_t i) { return (*m_fleet)[i]; }
    std::size_t Readers() const { return m_handles.size(); }

    // After a failure: readers made silent answer again, so that the
    // disconnects below do not wait out their time-outs.
    void TearDown() override
    {
        for (std::size_t i = 0; m_fleet && i < m_fleet->Size(); ++i)
            Reader(i).SetSilent(false);
        for (std::size_t i = 0; i < m_handles.size(); ++i)
            if (m_handles[i] != 0) {
                if (m_delivered[i].record != nullptr)
                    RFID_DeallocateTag(m_handles[i], m_delivered[i].record);
                RFID_Disconnect(m_handles[i]);
            }
    }

    // Calls `call` for every reader from a few application threads at once,
    // as an application with many readers does; the statuses, by reader.
    std::vector<RFID_STATUS> OnEveryReader(const std::function<RFID_STATUS(std::size_t)> &call)
    {
        std::vector<RFID_STATUS> statuses(Readers(), RFID_API_SUCCESS);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < kCallThreads; ++t)
            threads.emplace_back([&, t] {
                for (std::size_t i = t; i < Readers(); i += kCallThreads)
                    statuses[i] = call(i);
            });
        for (std::thread &thread : threads)
            thread.join();
        return statuses;
    }
    static void ExpectAllSucceeded(const std::vector<RFID_STATUS> &statuses, const char *what)
    {
        for (std::size_t i = 0; i < statuses.size(); ++i)
            EXPECT_EQ(statuses[i], RFID_API_SUCCESS) << what << ", reader " << i;
    }

    // Connects to reader i at its port (the emulator's unless a test put
    // another in front of it).
    RFID_STATUS Connect(std::size_t i)
    {
        CONNECTION_INFO info{};
        info.version = 1;
        return RFID_ConnectW(&m_handles[i], L"127.0.0.1", m_ports[i], 0, &info);
    }

    // Connects to every reader not connected yet, has the shared events
    // signalled for each and starts an inventory on each.
    void ConnectAndStartInventories()
    {
        ExpectAllSucceeded(
            OnEveryReader([&](std::size_t i) { return m_handles[i] == 0 ? Connect(i) : RFID_API_SUCCESS; }),
            "connect");
        ASSERT_FALSE(HasFailure());
        for (std::size_t i = 0; i < Readers(); ++i) {
            if (!m_delivered[i].bulk) {
                m_delivered[i].record = RFID_AllocateTag(m_handles[i]);
                ASSERT_NE(m_delivered[i].record, nullptr) << "reader " << i;
            }
            ASSERT_EQ(RFID_RegisterEventNotification(m_handles[i], TAG_READ_EVENT, m_tagRead.get()),
                      RFID_API_SUCCESS);
            ASSERT_EQ(RFID_RegisterEventNotification(m_handles[i], DISCONNECTION_EVENT, m_lost.get()),
                      RFID_API_SUCCESS);
        }
        ExpectAllSucceeded(OnEveryReader([&](std::size_t i) {
                               return RFID_PerformInventory(m_handles[i], nullptr, nullptr, nullptr);
                           }),
                           "inventory");
    }

    // Stops every inventory still running and disconnects every reader; each
    // disconnect must succeed, and each reader see its client go.
    void DisconnectAll(const std::vector<bool> &inventoryRunning)
    {
        ExpectAllSucceeded(OnEveryReader([&](std::size_t i) {
                               return inventoryRunning[i] ? RFID_StopInventory(m_handles[i])
                                                          : RFID_API_SUCCESS;
                           }),
                           "stop");
        for (std::size_t i = 0; i < Readers(); ++i) {
            if (m_delivered[i].record != nullptr) {
                EXPECT_EQ(RFID_DeallocateTag(m_handles[i], std::exchange(m_delivered[i].record, nullptr)),
                          RFID_API_SUCCESS);
            }
        }
        ExpectAllSucceeded(OnEveryReader([&](std::size_t i) {
                               const RFID_STATUS status = RFID_Disconnect(m_handles[i]);
                               m_handles[i] = 0;
                               return status;
                           }),
                           "disconnect");
        for (std::size_t i = 0; i < Readers(); ++i)
            EXPECT_TRUE(Reader(i).WaitUntilIdle(kGenerous)) << "reader " << i;
    }

    // Takes up to one batch of every reader's queued tags; true when some
    // reader had a whole batch (it may have more waiting).
    bool Sweep()
    {
        bool more = false;
        for (std::size_t i = 0; i < Readers(); ++i)
            if (m_handles[i] != 0)
                more = (m_delivered[i].bulk ? TakeBulk(i) : TakeOneByOne(i)) == kBatch || more;
        return more;
    }
    uint32_t TakeBulk(std::size_t i)
    {
        std::array<TAG_DATA *, kBatch> tags{};
        uint32_t count = 0;
        if (rfid_GetReadTags(m_handles[i], kBatch, tags.data(), &count) != RFID_API_SUCCESS || count == 0)
            return 0;
        for (uint32_t t = 0; t < count; ++t)
            m_delivered[i].Take(*tags[t]);
        EXPECT_EQ(rfid_DeallocateTags(m_handles[i], tags.data(), count), RFID_API_SUCCESS);
        return count;
    }
    uint32_t TakeOneByOne(std::size_t i)
    {
        Delivery &d = m_delivered[i];
        uint32_t count = 0;
        while (count < kBatch && RFID_GetReadTag(m_handles[i], d.record) == RFID_API_SUCCESS) {
            d.Take(*d.record);
            ++count;
        }
        return count;
    }

    // Drains every reader until `done` holds, waking on the shared tag event
    // or on `also` (not drained); false when `limit` passed first.
    bool DrainUntil(const std::function<bool()> &done, Clock::duration limit,
                    RFID_EVENT_HANDLE also = nullptr)
    {
        const Clock::time_point deadline = Clock::now() + limit;
        std::vector<RFID_EVENT_HANDLE> events{m_tagRead.get()};
        if (also != nullptr)
            events.push_back(also);
        for (;;) {
            const bool more = Sweep();
            if (done())
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            // A reader that gave a whole batch may have more: no wait before the next sweep.
            if (!more)
                RFID_WaitForMultipleEvents(static_cast<uint32_t>(events.size()), events.data(), FALSE,
                                           static_cast<uint32_t>(left.count()));
        }
    }

    bool EachHasAtLeast(const std::vector<uint64_t> &wanted) const
    {
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (m_delivered[i].tags < wanted[i])
                return false;
        return true;
    }

    // Every tag of reader i came next in its stream (or, with gaps allowed, later).
    void ExpectInOrder(std::size_t i) const
    {
        const Delivery &d = m_delivered[i];
        EXPECT_EQ(d.outOfOrder, 0u) << "reader " << i << ": " << d.firstFault;
    }
    // Each reader delivered exactly its stream, in order.
    void ExpectExactly(const std::vector<uint64_t> &wanted) const
    {
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            EXPECT_EQ(m_delivered[i].tags, wanted[i]) << "reader " << i;
            ExpectInOrder(i);
        }
    }

    // A disconnection record of the reader, if one waits.
    std::optional<uint32_t> Disconnection(std::size_t i) const
    {
        DISCONNECTION_EVENT_DATA record{};
        if (RFID_GetEventData(m_handles[i], DISCONNECTION_EVENT, &record) != RFID_API_SUCCESS)
            return std::nullopt;
        return record.reason;
    }

    std::unique_ptr<sim::ReaderFleet> m_fleet;
    std::vector<uint16_t> m_ports;
    std::vector<RFID_HANDLE32> m_handles;
    std::vector<Delivery> m_delivered;
    Event m_tagRead = MakeEvent();
    Event m_lost = MakeEvent(true);
};

uint64_t Elapsed(Clock::time_point since)
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// ---------------------------------------------------------------------------

constexpr std::size_t kFleetReaders = 256;
// Enough that the longest streams take more than one bulk call.
constexpr std::size_t kBurstReports = 40;

// Each reader sends a stream of its own length (40 to 320 tags), so that a
// tag handed to the wrong reader shows as one too many there.
uint32_t TagsPerReport(std::size_t reader)
{
    return static_cast<uint32_t>(1 + reader % 8);
}

TEST_F(ManyReadersTest, EveryTagOfEveryReaderArrivesInItsOrderAndEveryReaderDisconnects)
{
    ASSERT_NO_FATAL_FAILURE(MakeFleet(kFleetReaders));
    ASSERT_NO_FATAL_FAILURE(ConnectAndStartInventories());
    ASSERT_FALSE(HasFailure());

    std::vector<uint64_t> wanted(Readers());
    for (std::size_t i = 0; i < Readers(); ++i) {
        ASSERT_TRUE(Reader(i).SendReportBurst(kBurstReports, TagsPerReport(i))) << "reader " << i;
        wanted[i] = kBurstReports * TagsPerReport(i);
    }
    EXPECT_TRUE(DrainUntil([&] { return EachHasAtLeast(wanted); }, kGenerous));
    ExpectExactly(wanted);
    EXPECT_TRUE(NotSignalled(m_lost)) << "no reader was lost";

    DisconnectAll(std::vector<bool>(Readers(), true));
}

// ---------------------------------------------------------------------------

constexpr std::size_t kWatchedReaders = 256;
constexpr std::size_t kDeadReader = 13;
constexpr uint32_t kKeepAlivePeriodMs = 500;
// A paced stream each: a report of 5 tags every 50 ms.
constexpr uint32_t kPacedTagsPerReport = 5;
constexpr uint32_t kPacedTagsPerSecond = 100;
// Tags each reader delivers before the dead one falls silent, and each live
// one after it was reported.
constexpr uint64_t kTagsBefore = 10;
constexpr uint64_t kTagsAfter = 20;

TEST_F(ManyReadersTest, ADeadReaderIsReportedByItsKeepAliveWatchWhileTheOthersGoOn)
{
    SessionTimeoutsScope timeouts([](core::SessionTimeouts &t) { t.keepAlivePeriodMs = kKeepAlivePeriodMs; });
    ASSERT_NO_FATAL_FAILURE(MakeFleet(kWatchedReaders));
    for (std::size_t i = 0; i < Readers(); ++i)
        Reader(i).SetThroughput(kPacedTagsPerReport, kPacedTagsPerSecond);
    ASSERT_NO_FATAL_FAILURE(ConnectAndStartInventories());
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(
        DrainUntil([&] { return EachHasAtLeast(std::vector<uint64_t>(Readers(), kTagsBefore)); }, kGenerous));

    // The reader stops answering and sending, its socket still open.
    Reader(kDeadReader).SetSilent(true);
    const Clock::time_point silentFrom = Clock::now();
    const Clock::duration limit = std::chrono::milliseconds(20 * kKeepAlivePeriodMs);
    ASSERT_TRUE(DrainUntil([&] { return Signalled(m_lost, 0); }, limit, m_lost.get()))
        << "the dead reader was not reported within " << 20 * kKeepAlivePeriodMs << " ms";
    const uint64_t detectedMs = Elapsed(silentFrom);
    std::printf("dead reader reported %llu ms after it fell silent (keep-alive period %u ms)\n",
                static_cast<unsigned long long>(detectedMs), kKeepAlivePeriodMs);
    RecordProperty("detection_ms", static_cast<int>(detectedMs));
    EXPECT_GE(detectedMs, kKeepAlivePeriodMs) << "reported before one keep-alive period of silence";
    EXPECT_EQ(Disconnection(kDeadReader), DISCONNECTION_REASON_CONNECTION_LOST);

    // The others go on: each delivers more tags, none of them is lost.
    std::vector<uint64_t> wanted(Readers(), 0);
    for (std::size_t i = 0; i < Readers(); ++i)
        if (i != kDeadReader)
            wanted[i] = m_delivered[i].tags + kTagsAfter;
    EXPECT_TRUE(DrainUntil([&] { return EachHasAtLeast(wanted); }, kGenerous));
    for (std::size_t i = 0; i < Readers(); ++i) {
        ExpectInOrder(i);
        if (i != kDeadReader) {
            EXPECT_EQ(Disconnection(i), std::nullopt) << "reader " << i << " was lost as well";
        }
    }

    std::vector<bool> running(Readers(), true);
    running[kDeadReader] = false;
    DisconnectAll(running);
}

// ---------------------------------------------------------------------------

constexpr std::size_t kNeighbours = 32;
constexpr std::size_t kBadReader = 0;
constexpr uint32_t kFloodTagsPerReport = 100;

// What the bad reader does, and when: `prepare` before the others are
// connected (it may connect the bad reader itself), `misbehave` once every
// inventory runs, `settle` once the others' tags all came, to end it.
struct BadReader {
    std::function<void()> prepare = [] {};
    std::function<void()> misbehave;
    std::function<void()> settle;
    // Its inventory is still running when the readers are disconnected.
    bool stillRunning = false;
};

// While reader 0 misbehaves each of the others sends its stream, and every
// tag of it must arrive, in order, with no other reader lost.
class NeighbourTest : public ManyReadersTest {
protected:
    void ExpectTheOthersUnhindered(const BadReader &bad)
    {
        ASSERT_NO_FATAL_FAILURE(MakeFleet(kNeighbours));
        m_delivered[kBadReader].gapsAllowed = true;
        // In bulk, whatever call of the application waits on it meanwhile:
        // taking tags never waits for the reader's other calls.
        m_delivered[kBadReader].bulk = true;
        ASSERT_NO_FATAL_FAILURE(bad.prepare());
        ASSERT_NO_FATAL_FAILURE(ConnectAndStartInventories());
        ASSERT_FALSE(HasFailure());
        ASSERT_NO_FATAL_FAILURE(bad.misbehave());

        std::vector<uint64_t> wanted(Readers(), 0);
        for (std::size_t i = 0; i < Readers(); ++i) {
            if (i == kBadReader)
                continue;
            ASSERT_TRUE(Reader(i).SendReportBurst(kBurstReports, TagsPerReport(i))) << "reader " << i;
            wanted[i] = kBurstReports * TagsPerReport(i);
        }
        EXPECT_TRUE(DrainUntil([&] { return EachHasAtLeast(wanted); }, kGenerous));
        for (std::size_t i = 0; i < Readers(); ++i) {
            ExpectInOrder(i);
            if (i == kBadReader)
                continue;
            EXPECT_EQ(m_delivered[i].tags, wanted[i]) << "reader " << i;
            EXPECT_EQ(Disconnection(i), std::nullopt) << "reader " << i << " was lost";
        }
        ASSERT_NO_FATAL_FAILURE(bad.settle());
        std::vector<bool> running(Readers(), true);
        running[kBadReader] = bad.stillRunning;
        DisconnectAll(running);
    }

    // The bad reader's connection ends: reported lost, its waiting call (if any) back.
    void ExpectBadReaderLost()
    {
        ASSERT_TRUE(Signalled(m_lost, kGenerousMs));
        EXPECT_EQ(Disconnection(kBadReader), DISCONNECTION_REASON_CONNECTION_LOST);
        if (m_blocked.joinable())
            m_blocked.join();
    }

    void StartBlockedCall()
    {
        m_blocked = std::thread([this] {
            m_blockedStatus = RFID_RegisterEventNotification(m_handles[kBadReader], GPI_EVENT, m_gpi.get());
        });
    }

    void TearDown() override
    {
        if (m_relay)
            m_relay->Close();
        if (m_blocked.joinable()) {
            Reader(kBadReader).CloseSocket();
            m_blocked.join();
        }
        ManyReadersTest::TearDown();
    }

    // An application thread waiting in a call on the bad reader, and what it returned.
    std::thread m_blocked;
    std::atomic<RFID_STATUS> m_blockedStatus{RFID_API_SUCCESS};
    Event m_gpi = MakeEvent();
    std::unique_ptr<rfidlink::testing::StallingRelay> m_relay;
};

TEST_F(NeighbourTest, AFloodingReaderHoldsUpNoOtherReadersTags)
{
    ExpectTheOthersUnhindered({
        .misbehave =
            [&] {
                // As fast as the socket takes them, far more than its tag queue holds.
                Reader(kBadReader).SetThroughput(kFloodTagsPerReport);
                ASSERT_TRUE(DrainUntil([&] { return m_delivered[kBadReader].tags >= kFloodTagsPerReport; },
                                       kGenerous))
                    << "the flood did not start";
            },
        .settle = [] {},
        .stillRunning = true,
    });
}

TEST_F(NeighbourTest, AReaderStalledMidFrameHoldsUpNoOtherReadersTags)
{
    ExpectTheOthersUnhindered({
        .misbehave =
            [&] {
                // It stops answering and sending in the middle of a frame,
                // while an application thread waits in a call on it.
                const std::vector<uint8_t> frame =
                    NotificationFrame([](llrp::Element &data) { AddGpi(data, 1, true); });
                const std::size_t requests = Reader(kBadReader).CountReceived(llrp::Msg::SET_READER_CONFIG);
                Reader(kBadReader).SetSilent(true);
                ASSERT_TRUE(
                    Reader(kBadReader)
                        .Server()
                        .SendRaw(std::vector<uint8_t>(frame.begin(), frame.begin() + frame.size() / 2)));
                StartBlockedCall();
                ASSERT_TRUE(
                    Reader(kBadReader).WaitForMessage(llrp::Msg::SET_READER_CONFIG, kGenerous, requests + 1));
            },
        .settle =
            [&] {
                EXPECT_TRUE(NotSignalled(m_lost)) << "the stall was taken for a loss";
                // Its socket goes: the waiting call ends, and so does the connection.
                ASSERT_TRUE(Reader(kBadReader).CloseSocket());
                ExpectBadReaderLost();
                EXPECT_NE(m_blockedStatus.load(), RFID_API_SUCCESS);
            },
    });
}

// KEEPALIVEs a reader floods while it reads nothing: the library takes every
// one and acknowledges those it counts, into a socket that nobody reads.
constexpr std::size_t kFloodKeepAlives = 100000;

TEST_F(NeighbourTest, AReaderThatReadsNothingAndFloodsKeepAlivesHoldsUpNoOtherReadersTags)
{
    ExpectTheOthersUnhindered({
        .prepare =
            [&] {
                m_relay = std::make_unique<rfidlink::testing::StallingRelay>(m_ports[kBadReader]);
                ASSERT_NE(m_relay->Port(), 0);
                m_ports[kBadReader] = m_relay->Port();
                // Long time-outs for this reader (the others get the
                // library's own): neither an acknowledgement it leaves
                // unread nor its silence may end it while the others are read.
                SessionTimeoutsScope timeouts([](core::SessionTimeouts &t) {
                    t.responseTimeoutMs = kGenerousMs;
                    t.keepAlivePeriodMs = kGenerousMs;
                });
                ASSERT_EQ(Connect(kBadReader), RFID_API_SUCCESS);
            },
        .misbehave =
            [&] {
                m_relay->StopReadingClient();
                std::vector<uint8_t> flood;
                for (std::size_t n = 0; n < kFloodKeepAlives; ++n) {
                    std::vector<uint8_t> frame;
                    const llrp::Message keepAlive(llrp::Msg::KEEPALIVE, static_cast<uint32_t>(n));
                    ASSERT_TRUE(llrp::Encode(keepAlive, frame).ok());
                    flood.insert(flood.end(), frame.begin(), frame.end());
                }
                ASSERT_TRUE(Reader(kBadReader).Server().SendRaw(std::move(flood)));
            },
        .settle =
            [&] {
                EXPECT_TRUE(NotSignalled(m_lost)) << "the reader was given up while the others were read";
                m_relay->Close();
                ExpectBadReaderLost();
            },
    });
}

} // namespace
} // namespace rfidlink::api::testing
