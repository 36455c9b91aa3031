// The rfidlink-sim program: starts on an ephemeral port, tells the port
// through --port-file, greets a client and stops cleanly on SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "sim_client.h"

// Declared outside the namespaces, as inside one it would name a different variable. The spawned
// programs get the test's environment through it.
extern char **environ;

namespace rfidlink::sim {
namespace {

using namespace rfidlink::llrp;
using namespace std::chrono_literals;

// Waits for `name` to appear in `dir` (the program renames it into place).
bool WaitForFile(const std::filesystem::path &dir, const std::string &name, int timeoutMs)
{
    // Non-blocking, so that the loop that empties the queue below ends once no event is left.
    int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0)
        return false;
    // The watch is set before the first look at the directory. A file that appears in between is
    // then caught by one or the other; in the opposite order it could slip through.
    inotify_add_watch(fd, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    bool found = std::filesystem::exists(dir / name);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!found && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Wakes on an event or after 200 ms, so the deadline is overrun by about that much at most
        // and the directory is looked at again even without an event.
        poll(&p, 1, 200);
        char buffer[4096];
        // The events are thrown away: they serve as a wake-up, and the check for the file decides.
        // Left unread, they would make the next poll return at once.
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
        found = std::filesystem::exists(dir / name);
    }
    close(fd);
    return found;
}

TEST(SimProgram, ServesOnAnEphemeralPortAndStopsOnSigterm)
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dirTemplate[] = "/tmp/rfidlink-sim-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::filesystem::path dir = dirTemplate;
    const std::string portFile = (dir / "port").string();

    const std::string logFile = (dir / "log").string();
    // Port 0 lets the system pick a free port, so tests can run side by side; the port file is how
    // the test learns which one it was.
    std::vector<std::string> args = {
        RFIDLINK_SIM_PROGRAM, "--port", "0", "--port-file", portFile, "--tags", "3", "--verbose"};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn. The
    // closing null marks the end of the list.
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the program's standard error to the log file, which is searched at the end for the
    // dump of the request.
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    ASSERT_TRUE(WaitForFile(dir, "port", 20000));
    unsigned port = 0;
    std::ifstream(portFile) >> port;
    ASSERT_GT(port, 0u);

    testing::SimClient client;
    ASSERT_TRUE(client.Connect(static_cast<uint16_t>(port)));
    // The greeting comes unasked, so it is taken before the first request is sent.
    auto greeting = client.Next();
    ASSERT_TRUE(greeting);
    EXPECT_NE(greeting->Child(Param::ReaderEventNotificationData)->Child(Param::ConnectionAttemptEvent),
              nullptr);
    Message caps(Msg::GET_READER_CAPABILITIES);
    caps.Set(Field::RequestedData, GetReaderCapabilitiesRequestedData::All);
    auto answer = client.Transact(caps);
    ASSERT_TRUE(answer);
    EXPECT_EQ(testing::StatusOf(*answer), StatusCode::M_Success);

    // The client is still connected here, so the clean stop is tested with an open connection.
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Tells an exit of the program's own from death by the signal, which is what SIGTERM would
    // cause without a handler.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // --verbose logged the request as the codec's text dump.
    std::ifstream log(logFile);
    // Read after waitpid, when the program can write no more. The extra parentheses keep the line
    // from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("received GET_READER_CAPABILITIES"), std::string::npos) << text;
    EXPECT_NE(text.find("RequestedData=All"), std::string::npos) << text;
    std::filesystem::remove_all(dir);
}

// Exit status of the program run with these options and a file holding `text`
// in the place of FILE.
int ExitStatus(std::vector<std::string> args, const std::string &text)
{
    char path[] = "/tmp/rfidlink-sim-input-XXXXXX";
    const int fd = mkstemp(path);
    // Real exit statuses lie between 0 and 255, so -1 stands for a run that could not be made or
    // did not exit normally.
    if (fd < 0)
        return -1;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    // The program name is inserted and FILE replaced before the pointers are taken, because both
    // can move the strings' storage.
    args.insert(args.begin(), RFIDLINK_SIM_PROGRAM);
    for (std::string &arg : args)
        if (arg == "FILE")
            arg = path;
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Stays -1 if nothing was spawned. Its low seven bits are then not zero, so WIFEXITED is false
    // and the function returns -1.
    int status = -1;
    // Suits runs that end by themselves: no signal is sent, and the wait has no time limit.
    if (written && posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    // Removed after the wait, so the file is there for as long as the program runs.
    unlink(path);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SimProgram, RejectsABadConfigurationOrGpiScript)
{
    // Each input has one bad item: a G among hex digits, a GPI port 9, and a word where the script
    // wants a time. Status 2 also tells the refusal from a failed spawn, which gives -1.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--port", "0", "--config", "FILE"}, R"({"tags": [{"epc": "30G0"}]})"},
        {{"--port", "0", "--gpi-script", "FILE"}, "100 9 high\n"},
        {{"--port", "0", "--gpi-script", "FILE"}, "soon 1 high\n"},
    };
    for (const auto &[args, text] : cases)
        EXPECT_EQ(ExitStatus(args, text), 2) << text;
}

TEST(SimProgram, GpiScriptSetsThePortsFromTheStartOfTheConnection)
{
    char dirTemplate[] = "/tmp/rfidlink-sim-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::filesystem::path dir = dirTemplate;
    const std::string portFile = (dir / "port").string();
    const std::string script = (dir / "gpi").string();
    // The temporary stream is closed at the end of the statement, so the script is complete on
    // disk before the program starts. Its second line reads as time 0, port 2, level high.
    std::ofstream(script) << "# port 2 is high as the client connects\n0 2 high\n";
    std::vector<std::string> args = {RFIDLINK_SIM_PROGRAM, "--port", "0", "--port-file", portFile,
                                     "--gpi-script",       script};
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    ASSERT_TRUE(WaitForFile(dir, "port", 20000));
    unsigned port = 0;
    std::ifstream(portFile) >> port;
    testing::SimClient client;
    ASSERT_TRUE(client.Connect(static_cast<uint16_t>(port)));
    ASSERT_TRUE(client.Next());
    Message get(Msg::GET_READER_CONFIG);
    // In LLRP a port number of 0 asks for all ports, so one answer carries the states of both
    // ports checked below.
    get.Set(Field::AntennaID, uint16_t{0})
        .Set(Field::RequestedData, GetReaderConfigRequestedData::GPIPortCurrentState)
        .Set(Field::GPIPortNum, uint16_t{0})
        .Set(Field::GPOPortNum, uint16_t{0});
    auto answer = client.Transact(get);
    ASSERT_TRUE(answer);
    std::map<uint16_t, GPIPortState> states;
    for (const Element &gpi : answer->Children(Param::GPIPortCurrentState))
        states[gpi.Get<uint16_t>(Field::GPIPortNum)] = gpi.Get<GPIPortState>(Field::State);
    // The script does not mention port 1, so it shows that the change to port 2 left the others
    // alone.
    EXPECT_EQ(states[1], GPIPortState::Low);
    EXPECT_EQ(states[2], GPIPortState::High);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::filesystem::remove_all(dir);
}

// Counts the direct entries without "." and "..". Applied to a process's task and fd directories
// in /proc, that gives its threads and open descriptors.
std::size_t Entries(const std::filesystem::path &dir)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(dir))
        ++count;
    return count;
}

// Hundreds of readers in one process, each with a client of its own at once,
// on the threads asked for: every port in the port file greets its client
// with the reader's own tags, and the process holds no thread per reader.
TEST(SimProgram, ServesHundredsOfReadersOnAFewThreads)
{
    constexpr std::size_t kReaders = 256;
    constexpr std::size_t kThreads = 4;
    char dirTemplate[] = "/tmp/rfidlink-sim-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::filesystem::path dir = dirTemplate;
    const std::string portFile = (dir / "ports").string();
    std::vector<std::string> args = {RFIDLINK_SIM_PROGRAM,
                                     "--readers",
                                     std::to_string(kReaders),
                                     "--port",
                                     "0",
                                     "--port-file",
                                     portFile,
                                     "--threads",
                                     std::to_string(kThreads),
                                     "--tags",
                                     "2"};
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Three log lines a reader and client are not wanted here.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_TRUE(WaitForFile(dir, "ports", 20000));
    std::vector<uint16_t> ports;
    std::ifstream file(portFile);
    // Reads numbers until the file ends. Their count must match the number of readers before
    // ports[i] is used below.
    for (unsigned port = 0; file >> port;)
        ports.push_back(static_cast<uint16_t>(port));
    ASSERT_EQ(ports.size(), kReaders);

    // Holds the clients so that all 256 connections are open at the same time when threads and
    // descriptors are counted.
    std::vector<std::unique_ptr<testing::SimClient>> clients;
    for (std::size_t i = 0; i < kReaders; ++i) {
        auto &client = *clients.emplace_back(std::make_unique<testing::SimClient>());
        ASSERT_TRUE(client.Connect(ports[i])) << "reader " << i;
        auto greeting = client.Next(10s);
        ASSERT_TRUE(greeting) << "reader " << i;
        const Element *event =
            greeting->Child(Param::ReaderEventNotificationData)->Child(Param::ConnectionAttemptEvent);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->Get<ConnectionAttemptStatusType>(Field::Status),
                  ConnectionAttemptStatusType::Success)
            << "reader " << i << " is not refused: no other client of its own";
    }
    // The main thread and the serving loops (and a sanitizer's own, when
    // built with one), and the readers' sockets.
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    // At most 1 + 4 + 2 = 7 threads for 256 readers; a thread per reader would go far beyond that.
    EXPECT_LE(Entries(proc / "task"), 1 + kThreads + 2);
    // A listening socket and a connection per reader, three standard streams, two descriptors per
    // thread and eight to spare: 512 + 3 + 8 + 8 = 531.
    EXPECT_LE(Entries(proc / "fd"), 2 * kReaders + 3 + 2 * kThreads + 8);
    // Steps of 51 pick readers 0, 51, 102, 153, 204 and 255, so the first and the last are both
    // asked.
    for (std::size_t i = 0; i < kReaders; i += 51) {
        Message get(Msg::GET_READER_CONFIG);
        get.Set(Field::AntennaID, uint16_t{0})
            .Set(Field::RequestedData, GetReaderConfigRequestedData::LLRPConfigurationStateValue)
            .Set(Field::GPIPortNum, uint16_t{0})
            .Set(Field::GPOPortNum, uint16_t{0});
        auto answer = clients[i]->Transact(get, 10s);
        ASSERT_TRUE(answer) << "reader " << i;
        EXPECT_EQ(testing::StatusOf(*answer), StatusCode::M_Success);
    }
    // The clients are destroyed before the signal, unlike in the first test, where one is still
    // connected when the program is told to stop.
    clients.clear();
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace rfidlink::sim
