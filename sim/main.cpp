// rfidlink-sim: an LLRP reader emulator to develop and test against.
//
// Serves one client at a time on the given address and port (or connects out
// to a client with --connect), until SIGINT or SIGTERM; with --readers (or
// --ports) as many independent readers, on a few serving threads. With
// --rm-xml-port it also serves reader management of the XML family over HTTP
// or HTTPS.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <pthread.h>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "sim/reader_server.h"
#include "sim/rm/rm_xml_emulator.h"
#include "sim/serve_loop.h"
#include "sim/sim_config.h"
#include "sim/throughput_stream.h"

using namespace rfidlink::sim;

namespace {

// Returns false when the file cannot be opened, written or renamed: a failed open already leaves
// the stream in a failed state, which the flush check picks up. Ports are written one a line in
// the order of the vector, which main fills in reader order.
bool WritePortFile(const std::string &path, const std::vector<uint16_t> &ports)
{
    // Written whole under another name, then renamed, so a reader of the
    // file never sees it half written.
    const std::string temporary = path + ".tmp";
    {
        // The inner scope closes the stream before the rename, so the final name only ever refers
        // to a finished file. The temporary name sits in the same directory, which keeps the
        // rename within one file system.
        std::ofstream out(temporary, std::ios::trunc);
        for (uint16_t port : ports)
            out << port << "\n";
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Splits at the last colon, so an IPv6 host keeps its own colons: "[::1]:5084" gives host "::1"
// and port 5084. An empty host, an empty port and port 0 are refused. The host may already have
// been overwritten when the port turns out bad, so callers must not use the outputs after false.
bool SplitHostPort(const std::string &text, std::string &host, uint16_t &port)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        return false;
    host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // std::stoul throws both for text that does not start with a number and for a value too large
    // for unsigned long; either way the caller just sees false.
    try {
        const unsigned long value = std::stoul(text.substr(colon + 1));
        if (value == 0 || value > 65535)
            return false;
        port = static_cast<uint16_t>(value);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

} // namespace

// Runs in a fixed order: parse options, load the files they name, block signals, start the serving
// loops, then the readers, then reader management, then write the port file and wait. Past option
// parsing, a bad setting or input file exits with 2 and a failure to start with 1.
int main(int argc, char **argv)
{
    CLI::App app{
        "rfidlink-sim: an LLRP 1.0.1 reader emulator (EPC Class 1 Gen2 tags), each reader serving one "
        "client at a time"};
    app.set_version_flag("--version", "rfidlink-sim " RFIDLINK_SIM_VERSION);
    ServerOptions server;
    std::string portFile, connect, configPath, gpiScriptPath, status = "success";
    std::size_t tagCount = 0;
    uint32_t throughput = 0;
    uint32_t throughputRate = 0;
    double timeScale = 1.0;
    app.add_option("--address", server.address, "address to listen on")->capture_default_str();
    CLI::Option *portOption =
        app.add_option("--port", server.port,
                       "TCP port to listen on; 0 picks a free one (each reader its own)")
            ->capture_default_str();
    // Zero stands for "option not given". The range check below starts at 1, so a user cannot
    // enter 0 and the two cases stay distinct; threads works the same way.
    std::size_t readers = 0;
    std::string portList;
    std::size_t threads = 0;
    app.add_option("--readers", readers,
                   "emulate N independent readers, on consecutive ports from --port (default 1)")
        ->check(CLI::Range(std::size_t{1}, kMaxReaders));
    app.add_option("--ports", portList, "emulate one reader on each of these ports (comma-separated)")
        ->excludes(portOption);
    app.add_option("--threads", threads,
                   "threads serving the readers (default: one per core, at most one per reader)")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1024}));
    app.add_option("--port-file", portFile,
                   "write the port (one a line for each reader) there once listening");
    app.add_option("--connect", connect,
                   "reader-initiated mode: connect to a client listening at HOST:PORT instead of listening");
    CLI::Option *configOption = app.add_option("--config", configPath, "JSON file with capabilities and tags")
                                    ->check(CLI::ExistingFile);
    std::string profile;
    app.add_option("--profile", profile,
                   "a named capability set: plain (no vendor capabilities, the default), fixed, handheld or "
                   "many-antennas; a --config file names one with its \"profile\" key instead")
        ->check(CLI::IsMember(ProfileNames()))
        ->excludes(configOption);
    app.add_option("--tags", tagCount, "generate N tags, visible on every antenna");
    app.add_flag("--verbose", server.verbose, "log every message received, as text");
    // A reader keeps its configuration and specs between clients; so does the emulator unless told not to.
    server.keepState = true;
    bool resetPerClient = false;
    CLI::Option *keepStateOption = app.add_flag(
        "--keep-state", server.keepState,
        "keep configuration, ROSpecs and AccessSpecs from one client to the next, as a reader does "
        "(the default)");
    app.add_flag("--reset-per-client", resetPerClient,
                 "start every client with the reader's initial configuration and no specs")
        ->excludes(keepStateOption);
    // A kill password of 0 would let any client kill a generated tag.
    std::string killPasswordText = "4B494C4C";
    app.add_option(
           "--kill-password", killPasswordText,
           "kill password of the generated tags, 1 to 8 hex digits (default 4B494C4C, \"KILL\"; 0: none)")
        ->check([](const std::string &text) {
            // CLI11 takes an empty string from a check as acceptance and other text as the error
            // message. The limit of 8 hex digits is what lets the later std::stoul result fit a
            // uint32_t: the largest entry, FFFFFFFF, is exactly its maximum.
            return !text.empty() && text.size() <= 8 &&
                           text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos
                       ? std::string()
                       : std::string("1 to 8 hex digits");
        });
    app.add_option(
           "--throughput", throughput,
           "while a ROSpec runs, stream RO_ACCESS_REPORTs of this many tags as fast as the client takes them")
        ->check(CLI::Range(uint32_t{0}, ThroughputStream::kMaxTagsPerReport));
    app.add_option("--throughput-rate", throughputRate,
                   "with --throughput: pace the stream to this many tags per second (0: as fast as taken)");
    app.add_option("--connection-status", status,
                   "status of the ConnectionAttemptEvent sent to each client: success, exists, other, "
                   "region-not-configured or unknown-reason (all but success then close)")
        ->check(CLI::IsMember({"success", "exists", "other", "region-not-configured", "unknown-reason"}))
        ->capture_default_str();
    app.add_option("--time-scale", timeScale, "multiply every period and duration clients ask for")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option(
           "--gpi-script", gpiScriptPath,
           "GPI changes played from the start of every connection, one a line: \"time_ms port state\" "
           "(state 0, 1, low or high; # starts a comment)")
        ->check(CLI::ExistingFile);
    uint16_t rmPort = 0;
    std::string rmPasswordEnv;
    rm::RmXmlEmulatorOptions rmOptions;
    app.add_option("--rm-xml-port", rmPort,
                   "also serve reader management (RM XML posted to /Control) on this TCP port; 0: off")
        ->capture_default_str();
    CLI::Option *certOption = app.add_option("--rm-tls-cert", rmOptions.certFile,
                                             "with --rm-tls-key: serve HTTPS with this PEM certificate")
                                  ->check(CLI::ExistingFile);
    CLI::Option *keyOption =
        app.add_option("--rm-tls-key", rmOptions.keyFile, "the PEM private key of --rm-tls-cert")
            ->check(CLI::ExistingFile);
    // Each option requires the other, so a certificate without a key, or the reverse, already
    // fails in parsing. That is why testing certFile alone is enough to choose HTTPS further down.
    certOption->needs(keyOption);
    keyOption->needs(certOption);
    app.add_option("--rm-user", rmOptions.userName, "the user name reader management accepts")
        ->capture_default_str();
    app.add_option(
        "--rm-password-env", rmPasswordEnv,
        "the environment variable holding the password reader management accepts (default: \"change\")");
    app.add_option("--rm-ftp-root", rmOptions.ftpRoot,
                   "the folder an FTP server serves as the reader's FTP root (read by processResponseFile)")
        ->check(CLI::ExistingDirectory);
    // The macro returns from main by itself on a parse error and also for --help and --version, so
    // nothing below runs in those cases.
    CLI11_PARSE(app, argc, argv);
    if (resetPerClient)
        server.keepState = false;
    if (!rmPasswordEnv.empty()) {
        const char *password = std::getenv(rmPasswordEnv.c_str());
        // An unset variable stops the program instead of quietly falling back to the default
        // password, which a mistyped variable name would otherwise cause.
        if (password == nullptr) {
            std::cerr << "rfidlink-sim: the environment variable named by --rm-password-env is not set\n";
            return 2;
        }
        rmOptions.password = password;
    }
    rmOptions.secure = !rmOptions.certFile.empty();
    rmOptions.address = server.address;
    rmOptions.log = [](const std::string &line) { std::cerr << "rfidlink-sim: rm: " << line << "\n"; };

    SimConfig config;
    // The dereference relies on the IsMember check having accepted only names from ProfileNames.
    // Since --profile and --config exclude each other, the wholesale replacement of config below
    // cannot discard a chosen profile.
    if (!profile.empty())
        config.capabilities = *ProfileCapabilities(profile);
    if (!configPath.empty()) {
        std::string error;
        auto loaded = LoadConfigFile(configPath, error);
        if (!loaded) {
            std::cerr << "rfidlink-sim: " << error << "\n";
            return 2;
        }
        config = std::move(*loaded);
    }
    if (!connect.empty() && !SplitHostPort(connect, server.connectHost, server.connectPort)) {
        std::cerr << "rfidlink-sim: --connect needs HOST:PORT\n";
        return 2;
    }
    // Must follow the loading of profile or file: the GPI script is loaded against the number of
    // GPIs in these capabilities, and every reader later copies them.
    server.capabilities = config.capabilities;
    if (!gpiScriptPath.empty()) {
        std::string error;
        auto script = LoadGpiScript(gpiScriptPath, server.capabilities.gpis, error);
        if (!script) {
            std::cerr << "rfidlink-sim: " << error << "\n";
            return 2;
        }
        server.session.gpiScript = std::move(*script);
    }
    // The names must match the list that --connection-status accepts. A name added there but not
    // here would pass parsing and leave the session's initial status unchanged.
    static const std::pair<const char *, ConnectionStatus> kStatuses[] = {
        {"success", ConnectionStatus::Success},
        {"exists", ConnectionStatus::Exists},
        {"other", ConnectionStatus::Other},
        {"region-not-configured", ConnectionStatus::RegionNotConfigured},
        {"unknown-reason", ConnectionStatus::UnknownReason},
    };
    for (const auto &[name, value] : kStatuses)
        if (status == name)
            server.session.connectionStatus = value;
    server.session.timeScale = timeScale;
    server.session.throughputTagsPerReport = throughput;
    server.session.throughputTagsPerSecond = throughputRate;
    std::string error;
    const auto ports = ReaderPorts(readers, server.port, portList, error);
    if (!ports) {
        std::cerr << "rfidlink-sim: " << error << "\n";
        return 2;
    }
    // Only an explicit port list conflicts with --connect. Several readers from --readers are
    // still allowed, and each then gets the same host and port to connect to.
    if (!connect.empty() && !portList.empty()) {
        std::cerr << "rfidlink-sim: --ports is for listening readers, not with --connect\n";
        return 2;
    }
    const std::size_t count = ports->size();
    // A listening socket and a connection for each reader.
    if (!EnsureDescriptorLimit(2 * count + 64)) {
        std::cerr << "rfidlink-sim: the limit of open descriptors is too low for " << count << " readers\n";
        return 1;
    }

    // Signals are taken by this thread alone, with sigwait, so the serving
    // threads are never interrupted and shut down in order.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Has to come before loops.Start, because new threads inherit the signal mask of the thread
    // that creates them. A thread left with SIGINT or SIGTERM unblocked could receive it with the
    // default action, ending the process without the orderly stop below.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Without this, writing to a socket whose peer has gone would kill the whole process; ignored,
    // the write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);

    // hardware_concurrency may return 0 when the number of cores is unknown, hence the floor of 1.
    // The loops below are also capped by the readers: 8 cores and 3 readers give 3.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    // One reader keeps its times exactly; many share wake-ups on a grid.
    ServeLoops loops(std::min(threads, count),
                     count > 1 ? ServeLoops::kSharedGrain : SimClock::duration::zero());
    if (!loops.Start(error)) {
        std::cerr << "rfidlink-sim: " << error << "\n";
        return 1;
    }
    // Each reader has a field of tags of its own: the configured ones and
    // generated ones whose EPCs tell the readers apart.
    std::vector<std::unique_ptr<TagPopulation>> fields;
    // Declared after loops and fields, so the servers are destroyed before the loops and tag
    // populations they were handed. The unique_ptrs keep each object's address fixed while the
    // vectors grow.
    std::vector<std::unique_ptr<ReaderServer>> readerServers;
    // Readers stop first, while the loops they were assigned to are still running; only then do
    // the loops stop.
    auto stopAll = [&] {
        for (auto &reader : readerServers)
            reader->Stop();
        loops.Stop();
    };
    // Holds the ports reported by the started readers rather than those requested, which matters
    // when port 0 asked for a free one.
    std::vector<uint16_t> bound;
    for (std::size_t i = 0; i < count; ++i) {
        ServerOptions own = server;
        own.port = (*ports)[i];
        own.loop = &loops.Next();
        const std::string prefix =
            count > 1 ? "rfidlink-sim: reader " + std::to_string(i + 1) + ": " : "rfidlink-sim: ";
        // The line is joined into one string before it is output, so that messages from several
        // serving threads are less likely to be mixed mid-line. The prefix is captured by value
        // because the callback outlives this iteration.
        own.log = [prefix](const std::string &line) { std::cerr << prefix + line + "\n"; };
        auto &tags = *fields.emplace_back(std::make_unique<TagPopulation>());
        // A copy for each reader, so a tag written, locked or killed through one reader is
        // unaffected in the others.
        std::vector<Gen2Tag> all = config.tags;
        // The third argument differs for each reader, 7 for the first, 8 for the second and so on,
        // which is what sets their generated tags apart.
        for (Gen2Tag &tag :
             TagPopulation::Generate(tagCount, server.capabilities.antennas, static_cast<uint32_t>(7 + i),
                                     static_cast<uint32_t>(std::stoul(killPasswordText, nullptr, 16))))
            all.push_back(std::move(tag));
        tags.Set(std::move(all));
        auto &reader = *readerServers.emplace_back(std::make_unique<ReaderServer>(std::move(own), tags));
        // The reader is already in readerServers here, so after a failed start stopAll calls Stop
        // on it too; Stop must therefore cope with a reader that never started.
        if (!reader.Start(error)) {
            std::cerr << prefix << error << "\n";
            stopAll();
            return 1;
        }
        bound.push_back(reader.Port());
    }
    // Constructed even when reader management is off, so the Stop at the end also runs on an
    // emulator that was never started. rmOptions is moved from and must not be read afterwards.
    rm::RmXmlEmulator management(std::move(rmOptions));
    if (rmPort != 0 && !management.Start(rmPort)) {
        std::cerr << "rfidlink-sim: cannot serve reader management on port " << rmPort << "\n";
        stopAll();
        return 1;
    }
    // Written only once every reader and, if requested, reader management has started, so a script
    // can wait for the file to appear and then connect.
    if (!portFile.empty() && !WritePortFile(portFile, bound)) {
        std::cerr << "rfidlink-sim: cannot write " << portFile << "\n";
        stopAll();
        return 1;
    }
    int received = 0;
    // A signal that arrived during startup stayed pending because it was blocked, so this returns
    // at once in that case instead of missing it.
    sigwait(&signals, &received);
    std::cerr << "rfidlink-sim: stopping on signal " << received << "\n";
    management.Stop();
    stopAll();
    return 0;
}
