// rfidlink inventory HOST[:PORT]...: runs an inventory on one or more
// readers at once and writes each tag's first sight on each antenna (or
// rolling counts) and the counts of the run, as text, JSON lines or CSV,
// until a duration passes or a signal; a summary goes to stderr.
#include "commands.h"
#include "connected_reader.h"
#include "diagnostics.h"
#include "inventory_reader.h"
#include "inventory_sink.h"
#include "power_table.h"
#include "reader_settings.h"
#include "record_writer.h"

#include "log/printable_text.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace rfidlink::tool {
namespace {

using Clock = std::chrono::steady_clock;

// The option parser writes straight into these fields, so their initial values are the command's
// defaults. Zero or an empty container means the option was not given.
struct InventoryArguments {
    std::vector<std::string> readers;
    ConnectOptions connect;
    std::string format = "text";
    bool json = false;
    std::string output;
    bool unique = false;
    uint32_t everyMilliseconds = 0;
    uint32_t durationMilliseconds = 0;
    std::vector<uint16_t> antennas;
    bool reconnect = false;
    bool quiet = false;
    std::string power; // in dBm, as typed
    // Optional because 0 is a valid session, so a plain number could not tell "not given" from
    // "--session 0".
    std::optional<uint32_t> session;
    std::optional<uint32_t> population;
};

// The settings the options ask for, on the antennas of the run (0: every
// antenna), applied at each connect: a reader that came back may have lost them.
std::vector<ConfigSetting> RequestedSettings(const InventoryArguments &args, int32_t centiDbm)
{
    // An empty list becomes the single entry 0. The settings come out grouped by antenna: antennas
    // 1 and 2 with --power 30 and --session 1 give power and session for 1, then power and session
    // for 2.
    std::vector<uint16_t> antennas = args.antennas;
    if (antennas.empty())
        antennas.push_back(0);
    std::vector<ConfigSetting> settings;
    for (uint16_t antenna : antennas) {
        // One object is refilled for each option and pushed as a copy, so fields of an earlier key
        // stay set in the later entries of the same antenna.
        ConfigSetting setting;
        setting.port = antenna;
        if (!args.power.empty()) {
            setting.key = SettingKey::AntennaPower;
            setting.centiDbm = centiDbm;
            // The text leaves out the antenna, so it is the same for each of them; ApplySettings
            // compares it to avoid saying the same choice again.
            setting.text = "--power " + args.power;
            settings.push_back(setting);
        }
        if (args.session) {
            setting.key = SettingKey::AntennaSession;
            setting.value = *args.session;
            setting.text = "--session " + std::to_string(*args.session);
            settings.push_back(setting);
        }
        if (args.population) {
            setting.key = SettingKey::AntennaPopulation;
            setting.value = *args.population;
            setting.text = "--population " + std::to_string(*args.population);
            settings.push_back(setting);
        }
    }
    return settings;
}

// Applies the settings once connected; the power entry chosen is said once per connect.
int ApplySettings(const std::vector<ConfigSetting> &settings, RFID_HANDLE32 handle, const std::string &name)
{
    // With nothing to set, the reader is not asked for its capabilities here.
    if (settings.empty())
        return 0;
    READER_CAPSA caps{};
    if (RFID_STATUS status = RFID_GetReaderCapsA(handle, &caps); status != RFID_API_SUCCESS) {
        Diagnostic("cannot read the capabilities of %s: %s", name.c_str(),
                   DescribeStatus(status, handle).c_str());
        return 1;
    }
    std::string said;
    for (const ConfigSetting &setting : settings) {
        std::string chosen;
        // The first setting that fails ends the loop. Those applied before it are not undone, and
        // the nonzero result makes the reader's session end as failed.
        if (const std::optional<std::string> error = ApplySetting(setting, handle, caps, chosen)) {
            Diagnostic("cannot apply %s on %s: %s", setting.text.c_str(), name.c_str(),
                       log::Printable(*error).c_str());
            return 1;
        }
        // With --power 30 on antennas 1 and 2 both settings carry the text "--power 30", so the
        // choice is reported for antenna 1 and skipped for antenna 2.
        if (!chosen.empty() && said != setting.text) {
            Diagnostic("%s on %s: %s", setting.text.c_str(), name.c_str(), chosen.c_str());
            said = setting.text;
        }
    }
    return 0;
}

// Set from the signal handler only; the main loop polls it.
volatile std::sig_atomic_t g_stopRequested = 0;

// A handler may do very little without risking undefined behaviour; storing to a volatile
// sig_atomic_t is allowed, so everything else is left to the loop in RunInventory.
extern "C" void RequestStop(int)
{
    g_stopRequested = 1;
}

// Catches SIGINT and SIGTERM for as long as the inventory runs, so a signal
// ends it in order (stop, drain, totals, disconnect) instead of killing the
// process.
class StopSignals {
public:
    StopSignals()
    {
        // Cleared before the handlers are installed; the other way round, a signal arriving in
        // between would be wiped out.
        g_stopRequested = 0;
        struct sigaction action {};
        action.sa_handler = RequestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_previousInt);
        sigaction(SIGTERM, &action, &m_previousTerm);
    }
    // Puts back the dispositions that were in force before, so a later signal acts as it did
    // before the run.
    ~StopSignals()
    {
        sigaction(SIGINT, &m_previousInt, nullptr);
        sigaction(SIGTERM, &m_previousTerm, nullptr);
    }
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

private:
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
};

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// "N reads, R reads/s", redrawn in place on a terminal only, so redirected
// stderr holds only real messages.
class Progress {
public:
    explicit Progress(Clock::time_point start) : m_enabled(isatty(STDERR_FILENO) == 1), m_start(start) {}

    // Called on each pass of the main loop, about every 20 ms, but draws at most once per 250 ms.
    // The rate is the average since the start of the run, not the current one.
    void Redraw(uint64_t reads)
    {
        const Clock::time_point now = Clock::now();
        if (!m_enabled || now - m_lastDrawn < std::chrono::milliseconds(250))
            return;
        m_lastDrawn = now;
        const double seconds = SecondsSince(m_start);
        // The carriage return goes back to the start of the line and the escape sequence erases to
        // its end, so a shorter text leaves no remains of a longer one. There is no newline, so
        // Clear must run before other text is written at the end.
        std::fprintf(stderr, "\r%llu reads, %.1f reads/s\x1b[K", static_cast<unsigned long long>(reads),
                     seconds > 0 ? static_cast<double>(reads) / seconds : 0.0);
        std::fflush(stderr);
    }
    void Clear()
    {
        if (m_enabled)
            std::fprintf(stderr, "\r\x1b[K");
    }

private:
    bool m_enabled;
    Clock::time_point m_start;
    Clock::time_point m_lastDrawn{};
};

void PrintSummary(const TallySummary &summary, double seconds)
{
    std::fprintf(stderr, "%zu unique tags, %llu reads in %.1f s, %.1f reads/s\n", summary.uniqueTags,
                 static_cast<unsigned long long>(summary.reads), seconds,
                 seconds > 0 ? static_cast<double>(summary.reads) / seconds : 0.0);
    for (const TallySummary::Antenna &a : summary.antennas)
        std::fprintf(stderr, "  %s antenna %u: %zu tags, %llu reads\n", a.reader.c_str(), unsigned{a.antenna},
                     a.tags, static_cast<unsigned long long>(a.reads));
}

// Checks all arguments before it opens the output, and opens the output before it starts a reader
// thread. Gives 2 for a usage error, 1 when the output or a reader fails, otherwise 0.
int RunInventory(const InventoryArguments &args)
{
    std::optional<int32_t> centiDbm;
    // The assignment inside the condition is intended: the text is parsed only when --power was
    // given. Without it the value stays empty, and the 0 passed on below is never read, since
    // RequestedSettings tests the same text.
    if (!args.power.empty() && !(centiDbm = ParseDbm(args.power)))
        return UsageError("--power " + args.power +
                              " is not a power from -100 to 100 dBm (30, 29.5 or 30dBm)",
                          "inventory");
    const std::vector<ConfigSetting> settings = RequestedSettings(args, centiDbm.value_or(0));
    std::vector<InventoryPlan> plans;
    // CheckedAddress has already reported a bad address when it returns nothing. Returning here
    // means that a bad second address stops the run before the first reader is contacted.
    for (const std::string &name : args.readers) {
        const std::optional<ReaderAddress> address = CheckedAddress(name, "inventory");
        if (!address)
            return 2;
        InventoryPlan plan;
        plan.address = *address;
        plan.name = name;
        plan.connect = args.connect;
        plan.antennas = args.antennas;
        plan.reconnect = args.reconnect;
        plan.backoff = BackoffFromEnvironment();
        // The settings are captured by value, so each plan has its own copy. The function runs on
        // the reader's thread after each connect.
        plan.setup = [settings](RFID_HANDLE32 handle, const std::string &reader) {
            return ApplySettings(settings, handle, reader);
        };
        plans.push_back(std::move(plan));
    }
    // Dereferenced without a test because the option's check admits only text, jsonl and csv; a
    // new format name has to be added in both places. --json wins over --format.
    const OutputFormat format = args.json ? OutputFormat::Jsonl : *ParseOutputFormat(args.format);
    std::string error;
    const std::unique_ptr<RecordWriter> writer = RecordWriter::Open(format, args.output, error);
    if (!writer) {
        Diagnostic("%s", error.c_str());
        return 1;
    }
    // First sights and intervals exclude each other: --every 1000 gives interval lines and totals,
    // --unique gives first sights alone, and neither gives first sights and totals.
    SinkMode mode;
    mode.firstSights = args.everyMilliseconds == 0;
    mode.intervals = args.everyMilliseconds != 0;
    mode.totals = !args.unique;
    InventorySink sink(*writer, mode);

    // Declaration order matters from the sink down to the readers: locals are destroyed in
    // reverse, so the reader threads are joined while the sink, the stop flag and the signal
    // handlers still exist.
    const StopSignals signals;
    const Clock::time_point start = Clock::now();
    std::atomic<bool> stop{false};
    // Held by pointer because a reader can be neither copied nor moved, and its thread keeps using
    // its address.
    std::vector<std::unique_ptr<InventoryReader>> readers;
    for (InventoryPlan &plan : plans)
        readers.push_back(std::make_unique<InventoryReader>(std::move(plan), sink, stop));
    for (auto &reader : readers)
        reader->Start();

    // No duration: no deadline (the time-point's end is never reached).
    const Clock::time_point deadline = args.durationMilliseconds != 0
                                           ? start + std::chrono::milliseconds(args.durationMilliseconds)
                                           : Clock::time_point::max();
    const auto every = std::chrono::milliseconds(args.everyMilliseconds);
    // Advanced by a fixed step from the start, not from the time of the check, so delays do not
    // add up: with --every 1000, a check at 1012 ms still leaves the next one due at 2000 ms.
    Clock::time_point nextInterval = start + every;
    Progress progress(start);
    // One reader's failure ends the run: the counts so far are still written.
    auto anyFailed = [&] {
        // Done is tested first because the reader's thread stores its result before it sets the
        // done flag; until then the result is still the initial 0.
        for (const auto &reader : readers)
            if (reader->Done() && reader->Result() != 0)
                return true;
        return false;
    };
    auto allDone = [&] {
        for (const auto &reader : readers)
            if (!reader->Done())
                return false;
        return true;
    };
    while (g_stopRequested == 0 && !sink.Failed() && !anyFailed() && !allDone()) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            break;
        if (args.everyMilliseconds != 0 && now >= nextInterval) {
            // The result can be ignored: a failed write shows in sink.Failed() at the loop's next
            // test.
            sink.EndInterval();
            nextInterval += every;
        }
        progress.Redraw(sink.Reads());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Readers notice this between their waits of at most 100 ms, or within about 20 ms when
    // pausing before a reconnect.
    stop = true;
    int exitCode = 0;
    // All threads must be joined before Finish, because each may still hand its queued tags to the
    // sink, which must not happen once the output is closed. The highest result wins: 0 and 1 give
    // 1.
    for (auto &reader : readers) {
        reader->Join();
        exitCode = std::max(exitCode, reader->Result());
    }
    const bool written = sink.Finish();
    // Wipes the progress line first, so that the error or the summary starts on an empty line.
    progress.Clear();
    if (!written) {
        Diagnostic("%s", sink.Error().c_str());
        exitCode = 1;
    }
    if (!args.quiet)
        PrintSummary(sink.Summary(), SecondsSince(start));
    return exitCode;
}

} // namespace

void AddInventoryCommand(CLI::App &app, int &exitCode)
{
    // The options refer to these fields and are filled in after this function has returned. The
    // callback's copy of the pointer keeps them alive; exitCode is held by reference and must
    // outlive the parsing.
    auto args = std::make_shared<InventoryArguments>();
    CLI::App *command = app.add_subcommand(
        "inventory", "Run an inventory on one or more readers (until Ctrl-C or --duration)");
    command->add_option("readers", args->readers, "HOST[:PORT] of each reader (port 5084 by default)")
        ->required();
    AddConnectOptions(*command, args->connect);
    command->add_option("--format", args->format, "Output format: text, jsonl or csv (with a header line)")
        ->check(CLI::IsMember({"text", "jsonl", "csv"}));
    command->add_flag("--json", args->json, "The same as --format jsonl");
    command->add_option("--output", args->output, "Append the records to FILE instead of standard output")
        ->type_name("FILE");
    command->add_option("--duration", args->durationMilliseconds,
                        "Stop after this many milliseconds (0: run until SIGINT or SIGTERM)");
    // "1,3" gives antennas 1 and 3. The lower bound of 1 keeps out 0, which RequestedSettings uses
    // for every antenna.
    command
        ->add_option("--antennas", args->antennas,
                     "Antennas to read with, 1-based, comma-separated (default: all)")
        ->delimiter(',')
        ->check(CLI::Range(1, 65535));
    CLI::Option *unique = command->add_flag(
        "--unique", args->unique, "Only the first sight of each tag on each antenna, without the totals");
    // The range starts at 1 so that 0 can only mean "not given"; the upper bound is 24 hours (24 x
    // 3600 x 1000 ms).
    command
        ->add_option("--every", args->everyMilliseconds,
                     "Instead of first sights, the counts of each interval of this many milliseconds")
        ->check(CLI::Range(1u, 86400000u))
        ->excludes(unique);
    command->add_flag("--reconnect", args->reconnect,
                      "Connect again to a reader that was lost (or could not be reached), and go on");
    command
        ->add_option("--power", args->power,
                     "Transmit power in dBm; the nearest entry of the reader's table is taken and said")
        ->type_name("DBM");
    command->add_option("--session", args->session, "Gen2 session of the inventory, 0 to 3")
        ->check(CLI::Range(0u, 3u));
    command->add_option("--population", args->population, "Tags expected in the field, 0 to 65535")
        ->check(CLI::Range(0u, 65535u));
    command->add_flag("-q,--quiet", args->quiet, "No summary on standard error at the end");
    command->callback([args, &exitCode] { exitCode = RunInventory(*args); });
}

} // namespace rfidlink::tool
