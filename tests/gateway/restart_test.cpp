// The program killed -9 while the broker is away, and started again: it
// resumes from its spool, and every seq of the reader reaches the broker.
// SIGTERM then stops it with exit status 0 and its spool empty.
#include "gateway/gateway_waits.h"
#include "gateway/mosquitto_broker.h"
#include "gateway/mqtt_consumer.h"
#include "gateway/temp_dir.h"
#include "sim/reader_emulator.h"
#include "spool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace rfidlink::gateway {
namespace {

using testing::MosquittoBroker;
using testing::MqttConsumer;
using testing::ReceivedMqtt;

// rfidlink-gateway as a child process.
class GatewayProcess {
public:
    // Starts the program at once and returns without waiting for it to be ready; callers watch for
    // its messages instead. If fork fails, m_pid is -1 and Signal does nothing.
    GatewayProcess(const std::string &config, const std::string &log)
    {
        m_pid = ::fork();
        // Only the child runs this block. It ends in execl or, if that fails, in _exit(127), which
        // skips the exit handlers and buffered output it inherited from the test.
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL); // gone with the test, whatever ends it
            // Opened for appending, so a second process given the same log writes after the first
            // one's lines.
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            ::dup2(out, 2);
            ::execl(RFIDLINK_GATEWAY_PROGRAM, RFIDLINK_GATEWAY_PROGRAM, "--config", config.c_str(),
                    static_cast<char *>(nullptr));
            ::_exit(127);
        }
    }
    // Kills and reaps a child that still runs. After an earlier Signal this has no effect, since
    // m_pid is then -1.
    ~GatewayProcess() { Signal(SIGKILL); }
    GatewayProcess(const GatewayProcess &) = delete;
    GatewayProcess &operator=(const GatewayProcess &) = delete;

    // Sends `signal` without waiting.
    void Poke(int signal) const { ::kill(m_pid, signal); }
    // Sends `signal` and returns the exit status (-1: ended by a signal).
    int Signal(int signal)
    {
        // Also covers a second call, when the child has already been reaped.
        if (m_pid <= 0)
            return -1;
        ::kill(m_pid, signal);
        // Blocks with no time limit until the child has ended, so use Poke for a signal that the
        // program survives, such as SIGHUP.
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        // A reaped process id can be given to another process, so it is forgotten here and can't
        // be signalled again.
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // -1 while there is no child to signal or reap.
    pid_t m_pid = -1;
};

// Collects the distinct seq numbers in rising order. A message delivered twice counts once, and
// the last element is the highest seq seen.
std::set<uint64_t> Seqs(const std::vector<ReceivedMqtt> &messages)
{
    std::set<uint64_t> seqs;
    for (const ReceivedMqtt &m : messages) {
        // With exceptions turned off, text that isn't JSON gives a discarded value; that is no
        // object, so the message is skipped.
        const nlohmann::json body = nlohmann::json::parse(m.payload, nullptr, false);
        if (body.is_object() && body.contains("seq"))
            seqs.insert(body["seq"].get<uint64_t>());
    }
    return seqs;
}

// Opens the spool file for itself to read the last seq given out, also while the gateway is using
// it. Returns 0 if the file can't be opened, so a polling caller simply tries again.
uint64_t LastSeq(const std::string &spoolPath)
{
    std::string why;
    const auto spool = Spool::Open({spoolPath, 1 << 20}, why);
    return spool ? spool->LastSeq("r1/reads") : 0;
}

TEST(GatewayRestart, ResumesFromItsSpoolAfterAKill9)
{
    testing::TempDir dir;
    MosquittoBroker broker;
    std::string why;
    ASSERT_TRUE(broker.Start(&why)) << why;
    sim::ReaderEmulator reader;
    reader.Tags().Set(sim::TagPopulation::Generate(3, 1, 31));
    ASSERT_TRUE(reader.Start());
    const std::string spool = dir.File("spool.db");
    // The child runs on real time, so the back-off is kept to 20 to 100 ms to let it find the
    // restarted broker quickly.
    const std::string config =
        dir.Write("gw.toml", "[gateway]\nname = \"gw1\"\nbackoff_initial_ms = 20\nbackoff_max_ms = 100\n"
                             "[mqtt]\nbrokers = [\"mqtt://127.0.0.1:" +
                                 std::to_string(broker.Port()) + "\"]\n[spool]\npath = \"" + spool +
                                 "\"\n[[reader]]\nname = \"r1\"\nhost = \"127.0.0.1\"\nport = " +
                                 std::to_string(reader.Port()) + "\n");
    const std::string log = dir.File("gateway.log");

    MqttConsumer first;
    // Subscribed before the gateway starts, so that seq 1 is not missed; the final check needs it.
    ASSERT_TRUE(first.Subscribe(broker.Port(), "rfid/gw1/r1/reads"));
    auto gateway = std::make_unique<GatewayProcess>(config, log);
    ASSERT_TRUE(first.WaitForMessages([](const auto &messages) { return Seqs(messages).size() >= 3; }));
    broker.Kill9();
    // The wait above guarantees that the set is not empty, so rbegin() is valid.
    const uint64_t seenBefore = *Seqs(first.Messages()).rbegin();
    // Reads go on into the spool while the broker is away; then the gateway dies.
    ASSERT_TRUE(testing::Eventually([&] { return LastSeq(spool) > seenBefore + 5; }));
    // -1 confirms that the signal ended it, with no orderly exit.
    EXPECT_EQ(gateway->Signal(SIGKILL), -1);
    // Read after the process is gone, so the number can no longer grow.
    const uint64_t lastBeforeKill = LastSeq(spool);

    ASSERT_TRUE(broker.Start(&why)) << why;
    // A consumer of its own for the second life, in place before the gateway starts to empty its
    // spool.
    MqttConsumer second;
    ASSERT_TRUE(second.Subscribe(broker.Port(), "rfid/gw1/r1/reads"));
    gateway = std::make_unique<GatewayProcess>(config, log);
    // A seq beyond the last one before the kill can only come from the new process. If that was
    // 20, seq 23 shows that reading went on and the numbering continued instead of starting again.
    ASSERT_TRUE(second.WaitForMessages(
        [&](const auto &messages) { return Seqs(messages).count(lastBeforeKill + 3) == 1; }));
    EXPECT_EQ(gateway->Signal(SIGTERM), 0);

    // Taken after the exit, so it is the final seq over both lives of the gateway.
    const uint64_t last = LastSeq(spool);
    std::string ignored;
    EXPECT_EQ(Spool::Open({spool, 1 << 20}, ignored)->Counts().messages, 0u);
    // The gateway's exit doesn't mean that the consumer has received everything yet, so wait for
    // the last seq.
    ASSERT_TRUE(
        second.WaitForMessages([&](const auto &messages) { return Seqs(messages).count(last) == 1; }));
    // Neither consumer needs to have the full range: the first holds what came before the broker
    // was killed, the second what came after.
    std::set<uint64_t> all = Seqs(first.Messages());
    for (const uint64_t seq : Seqs(second.Messages()))
        all.insert(seq);
    // The three checks work together: distinct numbers with lowest 1, highest `last` and exactly
    // `last` of them leave no room for a gap. For 30 that is 30 numbers from 1 to 30.
    EXPECT_EQ(all.size(), last) << "gaps in 1.." << last;
    EXPECT_EQ(*all.begin(), 1u);
    EXPECT_EQ(*all.rbegin(), last);
}

TEST(GatewayRestart, ItsLastWillSaysOfflineWhenItDies)
{
    testing::TempDir dir;
    MosquittoBroker broker;
    std::string why;
    ASSERT_TRUE(broker.Start(&why)) << why;
    sim::ReaderEmulator reader;
    ASSERT_TRUE(reader.Start());
    const std::string config =
        dir.Write("gw.toml", "[gateway]\nname = \"gw1\"\n[mqtt]\nbrokers = [\"mqtt://127.0.0.1:" +
                                 std::to_string(broker.Port()) +
                                 "\"]\n[spool]\npath = \"spool.db\"\n"
                                 "[[reader]]\nname = \"r1\"\nhost = \"127.0.0.1\"\nport = " +
                                 std::to_string(reader.Port()) + "\n");
    MqttConsumer consumer;
    ASSERT_TRUE(consumer.Subscribe(broker.Port(), "rfid/gw1/status", 1));
    // Unlike in Seqs, a payload that isn't JSON throws here and fails the test.
    auto statuses = [](const std::vector<ReceivedMqtt> &messages) {
        std::vector<std::string> seen;
        for (const ReceivedMqtt &m : messages)
            seen.push_back(nlohmann::json::parse(m.payload)["status"].get<std::string>());
        return seen;
    };
    GatewayProcess gateway(config, dir.File("gateway.log"));
    // Compares the whole list, so a repeated or additional status would fail as well.
    ASSERT_TRUE(consumer.WaitForMessages(
        [&](const auto &messages) { return statuses(messages) == std::vector<std::string>{"online"}; }));
    // SIGKILL leaves the program no chance to send anything, so the "offline" that follows has to
    // be the will that the broker publishes for it.
    EXPECT_EQ(gateway.Signal(SIGKILL), -1);
    ASSERT_TRUE(consumer.WaitForMessages([&](const auto &messages) {
        return statuses(messages) == std::vector<std::string>{"online", "offline"};
    }));
}

TEST(GatewayRestart, SighupTakesANewReaderListAndRefusesABadFile)
{
    testing::TempDir dir;
    MosquittoBroker broker;
    std::string why;
    ASSERT_TRUE(broker.Start(&why)) << why;
    sim::ReaderEmulator first, second;
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    // `extra` is placed before [mqtt] and so belongs to the [gateway] table, as the third line of
    // the file.
    auto configText = [&](bool both, const std::string &extra) {
        std::string text =
            "[gateway]\nname = \"gw1\"\n" + extra +
            "[mqtt]\nbrokers = [\"mqtt://127.0.0.1:" + std::to_string(broker.Port()) +
            "\"]\n[spool]\npath = \"spool.db\"\n" +
            "[[reader]]\nname = \"r1\"\nhost = \"127.0.0.1\"\nport = " + std::to_string(first.Port()) + "\n";
        if (both)
            text +=
                "[[reader]]\nname = \"r2\"\nhost = \"127.0.0.1\"\nport = " + std::to_string(second.Port()) +
                "\n";
        return text;
    };
    const std::string config = dir.Write("gw.toml", configText(false, ""));
    MqttConsumer consumer;
    ASSERT_TRUE(consumer.Subscribe(broker.Port(), "rfid/gw1/+/status", 1));
    // The subscription's "+" matches the status topic of each reader, so the messages are sorted
    // out by topic here.
    auto states = [](const std::vector<ReceivedMqtt> &messages, const std::string &reader) {
        std::vector<std::string> seen;
        for (const ReceivedMqtt &m : messages)
            if (m.topic == "rfid/gw1/" + reader + "/status")
                seen.push_back(nlohmann::json::parse(m.payload)["status"].get<std::string>());
        return seen;
    };
    GatewayProcess gateway(config, dir.File("gateway.log"));
    ASSERT_TRUE(consumer.WaitForMessages([&](const auto &messages) {
        return states(messages, "r1") == std::vector<std::string>{"offline", "online"};
    }));
    // Reads the whole log afresh on each call, as the gateway keeps adding to it.
    auto logText = [&] {
        std::ifstream log(dir.File("gateway.log"));
        return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    };
    // Each file put in place whole, as an editor does.
    auto replace = [&](const std::string &text) {
        // The new file is written in the same folder and renamed over the old one, which replaces
        // it in one step; the gateway can't read a half-written configuration.
        std::filesystem::rename(dir.Write("gw.toml.new", text), config);
    };
    // A bad file changes nothing; the good one adds r2 and leaves r1 connected.
    replace(configText(true, "colour = \"red\"\n"));
    gateway.Poke(SIGHUP);
    // Has to be seen before the good file is put in place. Otherwise the gateway might handle the
    // first signal only then, read the good file and never refuse anything.
    ASSERT_TRUE(testing::Eventually([&] { return logText().find("reload refused") != std::string::npos; }));
    EXPECT_NE(logText().find("reload refused: " + config + ":3: gateway.colour: unknown key"),
              std::string::npos)
        << logText();
    replace(configText(true, ""));
    gateway.Poke(SIGHUP);
    ASSERT_TRUE(consumer.WaitForMessages([&](const auto &messages) {
        return states(messages, "r2") == std::vector<std::string>{"offline", "online"};
    }));
    // r1 was "offline" and then "online" once, as before the two reloads. A dropped connection
    // would have added to the list.
    EXPECT_EQ(states(consumer.Messages(), "r1"), (std::vector<std::string>{"offline", "online"}));
    // The same seen from the reader's side: no second connection has reached it. The zero timeout
    // asks for the state right now.
    EXPECT_EQ(first.WaitForConnections(2, std::chrono::milliseconds(0)), false);
    EXPECT_EQ(gateway.Signal(SIGTERM), 0);
}

} // namespace
} // namespace rfidlink::gateway
