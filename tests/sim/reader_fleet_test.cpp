// Many emulated readers in one process on a few shared serving threads:
// each serves its own client with its own tags and state, a fault on one
// leaves the others alone, and the thread count stays that of the loops.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <memory>
#include <string>

#include "sim/reader_fleet.h"
#include "sim_client.h"
#include "sim_messages.h"

namespace rfidlink::sim {
namespace {

using namespace rfidlink::llrp;
using namespace rfidlink::sim::testing;
using namespace std::chrono_literals;

constexpr std::size_t kReaders = 64;
constexpr std::size_t kThreads = 4;

// Threads of this process named as the emulator names its own.
std::size_t EmulatorThreads()
{
    std::size_t count = 0;
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    while (const dirent *task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::string name;
        std::getline(std::ifstream(std::string("/proc/self/task/") + task->d_name + "/comm"), name);
        count += name == "rfidlink-sim";
    }
    closedir(tasks);
    return count;
}

// The seed a generated tag's EPC carries (its second and third words).
uint32_t SeedOf(const Element &tagReport)
{
    const Element *epc = tagReport.Child(Param::EPC_96);
    if (!epc)
        return 0;
    const std::span<const uint8_t> b = epc->Bytes(Field::EPC);
    return (uint32_t{b[2]} << 24) | (uint32_t{b[3]} << 16) | (uint32_t{b[4]} << 8) | b[5];
}

// Reports of the ROSpec that the client started, each tag of the reader's
// own field, the MessageIDs rising.
void ExpectOwnReports(SimClient &client, uint32_t seed, int reports, const std::string &reader)
{
    uint32_t lastId = 0;
    for (int i = 0; i < reports; ++i) {
        auto report = client.NextOf(Msg::RO_ACCESS_REPORT, 10s);
        ASSERT_TRUE(report) << reader << ": " << client.lastError.text;
        EXPECT_GT(report->Id(), lastId) << reader;
        lastId = report->Id();
        std::size_t tags = 0;
        for (const Element &tag : report->Children(Param::TagReportData)) {
            EXPECT_EQ(SeedOf(tag), seed) << reader;
            ++tags;
        }
        EXPECT_EQ(tags, 5u) << reader;
    }
}

TEST(ReaderFleet, EachReaderServesItsOwnClientOnSharedThreads)
{
    EmulatorOptions options;
    options.timeScale = 0.01;
    ReaderFleet fleet(kReaders, options, kThreads);
    for (std::size_t i = 0; i < kReaders; ++i) {
        fleet[i].Tags().Set(TagPopulation::Generate(3, 1, static_cast<uint32_t>(1000 + i)));
        fleet[i].SetThroughput(5, 2000);
    }
    std::string error;
    ASSERT_TRUE(fleet.Start(&error)) << error;
    EXPECT_EQ(fleet.Threads(), kThreads);
    EXPECT_EQ(EmulatorThreads(), kThreads);
    std::vector<uint16_t> ports = fleet.Ports();
    std::sort(ports.begin(), ports.end());
    EXPECT_EQ(std::unique(ports.begin(), ports.end()), ports.end()) << "a port of its own each";

    // Every client greeted and streaming before any is read from, so that
    // all the readers work at once.
    std::vector<std::unique_ptr<SimClient>> clients;
    for (std::size_t i = 0; i < kReaders; ++i) {
        auto &client = *clients.emplace_back(std::make_unique<SimClient>());
        ASSERT_TRUE(client.Connect(fleet[i].Port()));
        auto greeting = client.Next(10s);
        ASSERT_TRUE(greeting && greeting->Is(Msg::READER_EVENT_NOTIFICATION)) << "reader " << i;
        Message add =
            AddRoSpec({.id = static_cast<uint32_t>(i + 1), .start = ROSpecStartTriggerType::Immediate});
        Message enable = SpecCommand(Msg::ENABLE_ROSPEC, static_cast<uint32_t>(i + 1));
        for (Message *request : {&add, &enable}) {
            auto answer = client.Transact(*request, 10s);
            ASSERT_TRUE(answer) << "reader " << i;
            ASSERT_EQ(StatusOf(*answer), StatusCode::M_Success) << "reader " << i;
        }
    }
    EXPECT_EQ(EmulatorThreads(), kThreads) << "no thread per reader or client";
    for (std::size_t i = 0; i < kReaders; ++i)
        ExpectOwnReports(*clients[i], static_cast<uint32_t>(1000 + i), 3, "reader " + std::to_string(i));

    // Each reader keeps its own specs: only the client's own ROSpec is there.
    for (std::size_t i = 0; i < kReaders; i += 9) {
        Message get(Msg::GET_ROSPECS);
        auto answer = clients[i]->Transact(get, 10s);
        ASSERT_TRUE(answer);
        std::vector<uint32_t> ids;
        for (const Element &spec : answer->Children(Param::ROSpec))
            ids.push_back(spec.Get<uint32_t>(Field::ROSpecID));
        EXPECT_EQ(ids, std::vector<uint32_t>{static_cast<uint32_t>(i + 1)}) << "reader " << i;
    }

    // Every other reader drops its client; the rest go on streaming.
    for (std::size_t i = 0; i < kReaders; i += 2)
        ASSERT_TRUE(fleet[i].CloseSocket());
    for (std::size_t i = 0; i < kReaders; ++i) {
        const std::string reader = "reader " + std::to_string(i);
        if (i % 2 == 0) {
            ASSERT_TRUE(fleet[i].WaitUntilIdle(10s)) << reader;
            EXPECT_FALSE(fleet[i].Server().Connected()) << reader;
            continue;
        }
        ExpectOwnReports(*clients[i], static_cast<uint32_t>(1000 + i), 2, reader);
        EXPECT_TRUE(fleet[i].Server().Connected()) << reader;
    }

    // The others close as a client does, and every reader is idle again.
    for (std::size_t i = 1; i < kReaders; i += 2) {
        Message close(Msg::CLOSE_CONNECTION);
        auto answer = clients[i]->Transact(close, 10s);
        ASSERT_TRUE(answer) << "reader " << i;
        EXPECT_EQ(StatusOf(*answer), StatusCode::M_Success) << "reader " << i;
    }
    for (std::size_t i = 0; i < kReaders; ++i) {
        EXPECT_TRUE(fleet[i].WaitUntilIdle(10s)) << "reader " << i;
        EXPECT_EQ(fleet[i].Server().Connections(), 1u) << "reader " << i;
    }
    fleet.Stop();
    EXPECT_EQ(EmulatorThreads(), 0u);
}

// A reader of a fleet takes its next client as one of its own does.
TEST(ReaderFleet, AReaderTakesItsNextClientWhileTheOthersServeTheirs)
{
    EmulatorOptions options;
    options.keepState = true;
    ReaderFleet fleet(3, options, 2);
    ASSERT_TRUE(fleet.Start());
    std::vector<std::unique_ptr<SimClient>> clients;
    for (std::size_t i = 0; i < fleet.Size(); ++i) {
        auto &client = *clients.emplace_back(std::make_unique<SimClient>());
        ASSERT_TRUE(client.Connect(fleet[i].Port()));
        ASSERT_TRUE(client.Next(10s));
        Message add = AddRoSpec({.id = static_cast<uint32_t>(10 + i)});
        ASSERT_EQ(StatusOf(*client.Transact(add, 10s)), StatusCode::M_Success);
    }
    clients[1] = std::make_unique<SimClient>(); // the first client of reader 1 goes
    ASSERT_TRUE(fleet[1].WaitUntilIdle(10s));
    ASSERT_TRUE(clients[1]->Connect(fleet[1].Port()));
    ASSERT_TRUE(clients[1]->Next(10s));
    for (std::size_t i = 0; i < fleet.Size(); ++i) {
        Message get(Msg::GET_ROSPECS);
        auto answer = clients[i]->Transact(get, 10s);
        ASSERT_TRUE(answer) << "reader " << i;
        const Element *spec = answer->Child(Param::ROSpec);
        ASSERT_NE(spec, nullptr) << "reader " << i << " kept its ROSpec";
        EXPECT_EQ(spec->Get<uint32_t>(Field::ROSpecID), 10 + i);
    }
    EXPECT_EQ(fleet[1].Server().Connections(), 2u);
    EXPECT_EQ(fleet[0].Server().Connections(), 1u);
}

} // namespace
} // namespace rfidlink::sim
