// The reader pool against emulated readers: tags of several readers taken
// in batches by the one loop, with the locations of their antennas; a lost
// reader reported offline and connected again after its back-off, which
// doubles on failed attempts and is measured on the test's clock.
#include "gateway/gateway_waits.h"
#include "gateway/manual_clock.h"
#include "reader_pool.h"
#include "sim/reader_emulator.h"

#include <gtest/gtest.h>

#include <map>

#include <unistd.h>

namespace rfidlink::gateway {
namespace {

using namespace std::chrono_literals;
using testing::EpcsOf;
using testing::ManualClock;

// One OnStatus call, kept in the order of arrival.
struct StatusChange {
    std::string reader;
    bool online;
    std::string reason;
};

// Stores what the pool reports so that a test can wait for it. The callbacks change the containers
// inside Update, and the tests look at them inside WaitFor or Read. SawAll and StatusCount do
// neither by themselves, so call them from within one of those two.
class Recorder : public ReaderObserver, public testing::Waitable {
public:
    void OnTags(const std::string &reader, std::vector<TagRead> &&tags) override
    {
        // The whole batch goes in under one Update, so a waiting test sees it complete or not at
        // all.
        Update([&] {
            ++batches[reader];
            for (TagRead &tag : tags)
                reads[reader].push_back(std::move(tag));
        });
    }
    void OnEvents(const std::string &reader, std::vector<ReaderEvent> &&list) override
    {
        Update([&] {
            for (ReaderEvent &event : list)
                events[reader].push_back(std::move(event));
        });
    }
    void OnStatus(const std::string &reader, bool online, const std::string &reason) override
    {
        Update([&] { statuses.push_back({reader, online, reason}); });
    }
    // True once each of `epcs` was read at least once by `reader`; repeated reads collapse in the
    // set and additional EPCs do no harm. A reader with no reads yet gets an empty entry from
    // operator[], which is why this is not const.
    bool SawAll(const std::string &reader, const std::set<std::string> &epcs)
    {
        std::set<std::string> seen;
        for (const TagRead &tag : reads[reader])
            seen.insert(tag.epcHex);
        // std::includes needs both ranges sorted, which std::set guarantees.
        return std::includes(seen.begin(), seen.end(), epcs.begin(), epcs.end());
    }
    // Counts over the whole history, not the present state: an online count of 2 means that the
    // reader came up, and later came up again.
    std::size_t StatusCount(const std::string &reader, bool online)
    {
        std::size_t n = 0;
        // The comparison adds 1 or 0, so only entries that match both name and state count.
        for (const StatusChange &s : statuses)
            n += s.reader == reader && s.online == online;
        return n;
    }

    std::map<std::string, std::vector<TagRead>> reads;
    std::map<std::string, std::size_t> batches;
    std::map<std::string, std::vector<ReaderEvent>> events;
    std::vector<StatusChange> statuses;
};

// Settings for a reader on the loopback address; all other fields keep their defaults until a test
// changes them.
ReaderSettings Reader(const std::string &name, uint16_t port)
{
    ReaderSettings settings;
    settings.name = name;
    settings.host = "127.0.0.1";
    settings.port = port;
    return settings;
}

// Shared pool settings. The back-off tests below depend on the first two back-off values: the
// first wait is at most 1000 ms, and the doubling stops at 8000 ms.
PoolSettings Pool()
{
    PoolSettings settings;
    settings.batchMaxTags = 16;
    settings.connectThreads = 2;
    settings.backoff = {1000ms, 8000ms, 30000ms};
    settings.seed = 7;
    return settings;
}

// Takes a fresh view on each call, so two calls in a row can differ while the pool works. A name
// that the pool doesn't know gives an empty default view instead of an error.
ReaderView ViewOf(const ReaderPool &pool, const std::string &name)
{
    for (const ReaderView &view : pool.View())
        if (view.name == name)
            return view;
    return {};
}

TEST(GatewayReaderPool, TakesTagsOfEveryReaderWithTheLocationsOfTheirAntennas)
{
    sim::ReaderEmulator dock, shelf;
    const auto dockTags = sim::TagPopulation::Generate(5, 2, 11);
    const auto shelfTags = sim::TagPopulation::Generate(4, 2, 12);
    dock.Tags().Set(dockTags);
    shelf.Tags().Set(shelfTags);
    ASSERT_TRUE(dock.Start());
    ASSERT_TRUE(shelf.Start());
    ReaderSettings dockSettings = Reader("dock", dock.Port());
    dockSettings.antennas = {1, 2};
    // Only antenna 1 has an alias. Antenna 2 shows the fallback location, made of the reader's
    // name and the antenna number: "dock_2".
    dockSettings.aliases = {{1, "door"}};
    ReaderSettings shelfSettings = Reader("shelf", shelf.Port());
    // With antenna 2 alone configured, all the shelf's EPCs must still arrive, and each of its
    // reads must carry that antenna.
    shelfSettings.antennas = {2};
    shelfSettings.session = 2;
    shelfSettings.txPowerDbm = 22.0;

    ManualClock clock;
    Recorder recorder;
    ReaderPool pool({dockSettings, shelfSettings}, Pool(), clock, recorder);
    std::string why;
    ASSERT_TRUE(pool.Start(why)) << why;
    // Both readers must deliver all their tags before the stop, otherwise the loops below could
    // run over few reads or none.
    ASSERT_TRUE(recorder.WaitFor([&] {
        return recorder.SawAll("dock", EpcsOf(dockTags)) && recorder.SawAll("shelf", EpcsOf(shelfTags));
    }));
    // Stopping first means that the final statuses are already recorded when they are checked.
    pool.Stop();
    recorder.Read([&] {
        EXPECT_EQ(recorder.StatusCount("dock", true), 1u);
        // Online only once its session and transmit power were taken.
        EXPECT_EQ(recorder.StatusCount("shelf", true), 1u);
        // The loop runs inside a lambda, so a failing ASSERT in it leaves the lambda and not the
        // test function.
        for (const TagRead &tag : recorder.reads["dock"]) {
            EXPECT_TRUE(tag.antenna == 1 || tag.antenna == 2) << tag.antenna;
            EXPECT_EQ(tag.location, tag.antenna == 1 ? "door" : "dock_2");
            EXPECT_GE(tag.count, 1u);
            EXPECT_EQ(tag.epcHex.size(), 24u);
            // Must hold before the std::get below, which throws if the variant holds another type.
            ASSERT_TRUE(std::holds_alternative<std::string>(tag.firstSeen));
            EXPECT_EQ(std::get<std::string>(tag.firstSeen).size(), 24u)
                << std::get<std::string>(tag.firstSeen);
        }
        for (const TagRead &tag : recorder.reads["shelf"])
            EXPECT_EQ(tag.antenna, 2);
        // The last word on each reader is that the gateway stopped.
        ASSERT_FALSE(recorder.statuses.empty());
        EXPECT_FALSE(recorder.statuses.back().online);
    });
}

TEST(GatewayReaderPool, ReconnectsALostReaderAfterItsBackoffOnTheClock)
{
    sim::ReaderEmulator reader;
    const auto tags = sim::TagPopulation::Generate(3, 1, 21);
    reader.Tags().Set(tags);
    ASSERT_TRUE(reader.Start());
    // Time passes for the pool's back-off only when the test advances this clock, so the wait can
    // be checked without racing it.
    ManualClock clock;
    Recorder recorder;
    ReaderPool pool({Reader("r1", reader.Port())}, Pool(), clock, recorder);
    std::string why;
    ASSERT_TRUE(pool.Start(why)) << why;
    // The tags prove that the first connection fully works before it is cut.
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.SawAll("r1", EpcsOf(tags)); }));

    ASSERT_TRUE(reader.CloseSocket());
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.StatusCount("r1", false) == 1; }));
    // The offline status and the planned attempt are seen by different routes, the recorder and
    // the pool's view, so the view is polled until the attempt shows up in it.
    ASSERT_TRUE(testing::Eventually([&] { return ViewOf(pool, "r1").nextAttempt.has_value(); }));
    const ReaderView lost = ViewOf(pool, "r1");
    EXPECT_FALSE(lost.online);
    // The clock has not moved since the loss, so this is the whole back-off. The first one lies
    // between half of the initial 1000 ms and all of it.
    const auto wait = *lost.nextAttempt - clock.Now();
    EXPECT_GE(wait, 500ms);
    EXPECT_LE(wait, 1000ms);
    // Not before its time: the clock stands still, and so does the reader.
    EXPECT_FALSE(reader.WaitForConnections(2, 0ms));
    // Rounded up because a wait can be finer than a millisecond: 700.4 ms becomes 701. Cut down to
    // 700, the clock would stop just short of the attempt, which would then never fall due.
    clock.Advance(std::chrono::ceil<std::chrono::milliseconds>(wait));
    // The first online status came from the start, the second from the reconnect.
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.StatusCount("r1", true) == 2; }));
    EXPECT_EQ(ViewOf(pool, "r1").connects, 2u);
}

TEST(GatewayReaderPool, ForwardsTheReadersOwnEventsAndTheEndOfItsConnection)
{
    sim::ReaderEmulator reader;
    ASSERT_TRUE(reader.Start());
    ManualClock clock;
    Recorder recorder;
    ReaderPool pool({Reader("r1", reader.Port())}, Pool(), clock, recorder);
    std::string why;
    ASSERT_TRUE(pool.Start(why)) << why;
    // The emulator can send its events only over a connection, so wait for that first.
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.StatusCount("r1", true) == 1; }));
    ASSERT_TRUE(reader.SetAntennaConnected(2, false));
    // The control character must come through unchanged, as the check below compares the same
    // bytes. The space after \x01 also ends the hex escape, which would otherwise take in
    // following hex digits.
    ASSERT_TRUE(reader.SendReaderException("fan \x01 stopped"));
    // Reads recorder.events without Update or Read, so it is called only from inside WaitFor.
    auto has = [&](const std::string &type) {
        for (const ReaderEvent &event : recorder.events["r1"])
            if (event.type == type)
                return true;
        return false;
    };
    ASSERT_TRUE(recorder.WaitFor([&] { return has("antenna") && has("reader_exception"); }));
    ASSERT_TRUE(reader.CloseSocket());
    // Awaited before pool.Stop(), so that the event stems from the reader closing its socket and
    // not from the stop.
    ASSERT_TRUE(recorder.WaitFor([&] { return has("disconnected"); }));
    pool.Stop();
    recorder.Read([&] {
        // Fields are name and value pairs checked by position. at() and std::get throw on a
        // missing field or another type, which fails the test as well. For the antenna event,
        // field 0 is the antenna, 2, and field 1 its connected state, false.
        for (const ReaderEvent &event : recorder.events["r1"]) {
            EXPECT_EQ(event.time.size(), 24u) << event.time;
            if (event.type == "antenna") {
                EXPECT_EQ(std::get<int64_t>(event.fields.at(0).second), 2);
                EXPECT_FALSE(std::get<bool>(event.fields.at(1).second));
            } else if (event.type == "reader_exception") {
                EXPECT_EQ(std::get<std::string>(event.fields.at(0).second), "fan \x01 stopped");
            } else if (event.type == "disconnected") {
                EXPECT_EQ(event.fields.at(0).first, "reason");
            }
        }
    });
}

TEST(GatewayReaderPool, ReloadAddsRemovesAndChangesReadersWithoutDroppingTheOthers)
{
    sim::ReaderEmulator kept, gone, reconfigured, added;
    // All four run from the start, also the one the pool doesn't know yet, so that its port is
    // available for the reload.
    for (sim::ReaderEmulator *reader : {&kept, &gone, &reconfigured, &added}) {
        reader->Tags().Set(sim::TagPopulation::Generate(2, 2, 51));
        ASSERT_TRUE(reader->Start());
    }
    ManualClock clock;
    Recorder recorder;
    // Kept in a variable because the reload passes the same name and port again with only the
    // antennas altered.
    ReaderSettings changed = Reader("changed", reconfigured.Port());
    ReaderPool pool({Reader("kept", kept.Port()), Reader("gone", gone.Port()), changed}, Pool(), clock,
                    recorder);
    std::string why;
    ASSERT_TRUE(pool.Start(why)) << why;
    ASSERT_TRUE(recorder.WaitFor([&] {
        return recorder.StatusCount("kept", true) == 1 && recorder.StatusCount("gone", true) == 1 &&
               recorder.StatusCount("changed", true) == 1;
    }));
    changed.antennas = {2};
    // The list replaces the old one as a whole: "gone" is removed by being left out. "kept" is
    // built anew from equal values, so the pool has to compare the settings themselves to see that
    // nothing changed.
    pool.Reload({Reader("kept", kept.Port()), changed, Reader("added", added.Port())});
    // "changed" needs a second online status, since new settings take effect through a new
    // connection; "gone" must report its end and "added" its start.
    ASSERT_TRUE(recorder.WaitFor([&] {
        return recorder.StatusCount("gone", false) == 1 && recorder.StatusCount("changed", true) == 2 &&
               recorder.StatusCount("added", true) == 1;
    }));
    recorder.Read([&] {
        // Together with the single connect checked further down, this shows that the reload did
        // not touch the unchanged reader.
        EXPECT_EQ(recorder.StatusCount("kept", false), 0u) << "the unchanged reader kept its connection";
        for (const StatusChange &s : recorder.statuses) {
            if (s.reader == "gone" && !s.online) {
                EXPECT_EQ(s.reason, "removed from the configuration");
            }
            if (s.reader == "changed" && !s.online) {
                EXPECT_EQ(s.reason, "configuration changed");
            }
        }
    });
    std::set<std::string> names;
    for (const ReaderView &view : pool.View())
        names.insert(view.name);
    EXPECT_EQ(names, (std::set<std::string>{"kept", "changed", "added"}));
    EXPECT_EQ(ViewOf(pool, "kept").connects, 1u);
    // The changed reader reads on its new antenna only.
    const std::size_t before = recorder.Read([&] { return recorder.reads["changed"].size(); });
    // At least five more reads must come. With 10 at the mark the wait ends at 15 or more, and the
    // loop below, which passes over the first two, checks from index 12 on, so it has at least
    // three to look at.
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.reads["changed"].size() > before + 4; }));
    recorder.Read([&] {
        for (std::size_t i = before + 2; i < recorder.reads["changed"].size(); ++i)
            EXPECT_EQ(recorder.reads["changed"][i].antenna, 2);
    });
}

TEST(GatewayReaderPool, DoublesTheWaitAfterEachFailedAttemptUpToTheCap)
{
    // A port that nobody listens on: every attempt is refused.
    uint16_t port = 0;
    {
        // Started only to obtain a port number. The emulator is destroyed at the end of the block,
        // which closes the port before the pool tries it.
        sim::ReaderEmulator gone;
        ASSERT_TRUE(gone.Start());
        port = gone.Port();
    }
    ManualClock clock;
    Recorder recorder;
    ReaderPool pool({Reader("gone", port)}, Pool(), clock, recorder);
    std::string why;
    ASSERT_TRUE(pool.Start(why)) << why;
    // Upper limit of the wait after each failure: it doubles from 1000 ms to 8000 ms, and the
    // fifth stays there where doubling would give 16000.
    const std::chrono::milliseconds ceilings[] = {1000ms, 2000ms, 4000ms, 8000ms, 8000ms};
    for (std::size_t attempt = 0; attempt < std::size(ceilings); ++attempt) {
        // Waiting for the exact failure count ties the view to this attempt. With nextAttempt
        // alone, the loop could pick up the time of the previous round, which is still in the view
        // until the attempt has failed.
        ASSERT_TRUE(testing::Eventually([&] {
            const ReaderView view = ViewOf(pool, "gone");
            return view.failures == attempt + 1 && view.nextAttempt.has_value();
        })) << "attempt "
            << attempt;
        const auto wait = *ViewOf(pool, "gone").nextAttempt - clock.Now();
        // The actual wait lies between half the limit and the limit: for the third attempt, from
        // 2000 to 4000 ms.
        EXPECT_GE(wait, ceilings[attempt] / 2) << "attempt " << attempt;
        EXPECT_LE(wait, ceilings[attempt]) << "attempt " << attempt;
        // Makes the next attempt due, which is refused in turn and leads to the next round.
        clock.Advance(std::chrono::ceil<std::chrono::milliseconds>(wait));
    }
    // One offline status for the one reason, not one per attempt.
    recorder.Read([&] { EXPECT_EQ(recorder.StatusCount("gone", false), 1u); });
}

TEST(GatewayReaderPool, AdoptsAReaderThatConnectsItselfAndTakesItBackAfterALoss)
{
    // The port the gateway listens on: free a moment ago.
    uint16_t port = 0;
    {
        // Closed again at the end of the block, because the pool has to listen on the same port
        // itself.
        ListenSocket probe;
        std::string ignored;
        // Starts between 20000 and 39999 depending on the process id, so test processes running
        // side by side tend to try different ports first; id 45123 starts at 25123. A port in use
        // fails to listen and the next one is tried, until `port` is set.
        for (uint16_t candidate = 20000 + static_cast<uint16_t>(::getpid() % 20000); port == 0; ++candidate)
            if (probe.Listen("127.0.0.1", candidate, ignored))
                port = candidate;
    }
    // For an accepting reader the port is the one the gateway listens on, not one it connects to.
    ReaderSettings settings = Reader("portal", port);
    settings.accept = true;
    ManualClock clock;
    Recorder recorder;
    ReaderPool pool({settings}, Pool(), clock, recorder);
    std::string why;
    ASSERT_TRUE(pool.Start(why)) << why;

    sim::EmulatorOptions options;
    // Turns the direction round: the emulator dials the gateway. It is started after the pool, so
    // the port is already open when it does.
    options.connectToPort = port;
    sim::ReaderEmulator reader(options);
    const auto tags = sim::TagPopulation::Generate(3, 1, 41);
    reader.Tags().Set(tags);
    ASSERT_TRUE(reader.Start());
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.SawAll("portal", EpcsOf(tags)); }));
    // The reader drops the connection and opens a new one by itself; no back-off is the gateway's to wait.
    ASSERT_TRUE(reader.CloseSocket());
    // The manual clock is never advanced in this test, so a second online status can't have come
    // from an expired back-off.
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.StatusCount("portal", true) == 2; }));
    EXPECT_EQ(recorder.Read([&] { return recorder.StatusCount("portal", false); }), 1u);
}

} // namespace
} // namespace rfidlink::gateway
