// rfidlink inventory HOST[:PORT]: runs an inventory and prints each tag as it
// arrives, readably or as JSON lines, until a duration passes or a signal.
#include "commands.h"
#include "connected_reader.h"
#include "json_output.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rfidlink::tool {
namespace {

using Clock = std::chrono::steady_clock;

// Runs an inventory on one reader and prints tags while it goes on. RunInventory registers an
// event for tag reads, starts the inventory and loops: wait up to 100 ms, drain the queued tags
// through TagPrinter, redraw Progress. A signal, the deadline or a failed wait ends the loop; then
// the inventory is stopped and the queue drained once more. Cleanup follows scope: locals go in
// reverse order of declaration, so the signal handlers are restored first, then the tag record,
// the registration and the event are released, and WithReader disconnects last.
struct InventoryArguments {
    ReaderArguments reader;
    bool json = false;
    bool unique = false;
    uint32_t durationMilliseconds = 0;
    std::vector<uint16_t> antennas;
};

// Set from the signal handler only; the main loop polls it between waits.
volatile std::sig_atomic_t g_stopRequested = 0;

// Does nothing but store to a volatile sig_atomic_t, which a handler may do; printing or stopping
// the inventory here would not be async-signal-safe.
extern "C" void RequestStop(int)
{
    g_stopRequested = 1;
}

// Catches SIGINT and SIGTERM for as long as the inventory runs, so a signal
// ends it in order (stop, drain, disconnect) instead of killing the process.
class StopSignals {
public:
    StopSignals()
    {
        // Cleared before the handlers go in: a request left from an earlier run would end this one
        // at once, and clearing later could lose a new signal.
        g_stopRequested = 0;
        struct sigaction action {};
        action.sa_handler = RequestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_previousInt);
        sigaction(SIGTERM, &action, &m_previousTerm);
    }
    ~StopSignals()
    {
        // Puts back the saved actions rather than the defaults, so handlers the caller had
        // installed return.
        sigaction(SIGINT, &m_previousInt, nullptr);
        sigaction(SIGTERM, &m_previousTerm, nullptr);
    }
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

private:
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
};

// unique_ptr calls this only for a non-null pointer, so a failed RFID_CreateEvent leaves nothing
// to close.
struct EventCloser {
    void operator()(RFID_EVENT_OBJECT *event) const { RFID_CloseEvent(event); }
};
using EventPtr = std::unique_ptr<RFID_EVENT_OBJECT, EventCloser>;

// Deregisters before the event is closed, so the library never holds a
// registration for an event that is gone.
class EventRegistration {
public:
    // Construct only after the registration succeeded, since the destructor deregisters
    // unconditionally.
    EventRegistration(RFID_HANDLE32 handle, uint32_t type) : m_handle(handle), m_type(type) {}
    ~EventRegistration() { RFID_DeregisterEventNotification(m_handle, m_type); }
    EventRegistration(const EventRegistration &) = delete;
    EventRegistration &operator=(const EventRegistration &) = delete;

private:
    RFID_HANDLE32 m_handle;
    uint32_t m_type;
};

// Two uppercase digits per byte, high half first: the bytes 0x3A 0x05 give "3A05", and length 0
// gives an empty string.
std::string Hex(const uint8_t *bytes, uint32_t length)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(std::size_t{length} * 2);
    for (uint32_t i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

// UTC as ISO 8601 with milliseconds; a reader without a UTC clock stamps its
// uptime, shown in microseconds so it is not mistaken for a calendar time.
std::string SeenTime(const TAG_TIME &time, bool utc)
{
    if (!utc)
        return "uptime+" + std::to_string(time.uptimeMicroseconds) + "us";
    const SYSTEMTIME &t = time.utcTime;
    // The fields are 16-bit, so even seven of five digits plus seven separators make 42
    // characters, which fit with the terminator.
    char text[48];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", unsigned{t.wYear},
                  unsigned{t.wMonth}, unsigned{t.wDay}, unsigned{t.wHour}, unsigned{t.wMinute},
                  unsigned{t.wSecond}, unsigned{t.wMilliseconds});
    return text;
}

// "N tags, R tags/s", redrawn in place on a terminal; silent otherwise, so
// redirected stderr holds only real messages.
class Progress {
public:
    Progress() : m_enabled(isatty(STDERR_FILENO) == 1), m_start(Clock::now()) {}

    void Count() { ++m_tags; }

    void Redraw(bool force = false)
    {
        if (!m_enabled)
            return;
        const Clock::time_point now = Clock::now();
        // Limits redrawing to once per 250 ms however fast tags arrive; force skips the limit so
        // the last count is shown.
        if (!force && now - m_lastDrawn < std::chrono::milliseconds(250))
            return;
        m_lastDrawn = now;
        // The carriage return overwrites the old line, and the escape sequence clears what a
        // longer one left behind.
        std::fprintf(stderr, "\r%llu tags, %.1f tags/s\x1b[K", static_cast<unsigned long long>(m_tags),
                     Rate(now));
        std::fflush(stderr);
    }

    void Summary(std::size_t distinct)
    {
        if (!m_enabled)
            return;
        const Clock::time_point now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - m_start).count();
        std::fprintf(stderr, "\r\x1b[K%llu tags (%zu distinct EPCs) in %.1f s, %.1f tags/s\n",
                     static_cast<unsigned long long>(m_tags), distinct, seconds, Rate(now));
    }

private:
    // The average since construction, not the current pace: 300 tags after 2 s give 150.0. No
    // elapsed time gives 0 instead of a division by zero.
    double Rate(Clock::time_point now) const
    {
        const double seconds = std::chrono::duration<double>(now - m_start).count();
        return seconds > 0 ? static_cast<double>(m_tags) / seconds : 0.0;
    }

    bool m_enabled;
    Clock::time_point m_start;
    Clock::time_point m_lastDrawn{};
    unsigned long long m_tags = 0;
};

class TagPrinter {
public:
    TagPrinter(const InventoryArguments &args, bool utc, Progress &progress)
        : m_args(args), m_utc(utc), m_progress(progress)
    {
    }

    void Print(const TAG_DATA &tag)
    {
        // The smaller value bounds the read: a length of 16 with a capacity of 12 yields 24
        // digits.
        const std::string epc = Hex(tag.epc, std::min(tag.epcLength, tag.epcCapacity));
        // Recorded even without --unique, because Distinct() feeds the summary in both modes.
        const bool first = m_seen.insert(epc).second;
        // Counted before the filter, so three reads of one EPC under --unique print one line but
        // count as 3 tags, 1 distinct.
        m_progress.Count();
        if (m_args.unique && !first)
            return;
        const std::string seen = SeenTime(tag.firstSeen, m_utc);
        if (m_args.json) {
            nlohmann::ordered_json line;
            line["epc"] = epc;
            line["antenna"] = tag.antennaId;
            line["rssi"] = tag.peakRssi;
            line["first_seen"] = seen;
            line["count"] = tag.tagSeenCount;
            PrintJson(line, JsonLayout::Line);
        } else {
            std::printf("%s  antenna %u  rssi %d  first seen %s  count %u\n", epc.c_str(),
                        unsigned{tag.antennaId}, int{tag.peakRssi}, seen.c_str(), unsigned{tag.tagSeenCount});
        }
        // Lines go out as they arrive, also through a pipe.
        std::fflush(stdout);
    }

    std::size_t Distinct() const { return m_seen.size(); }

private:
    // Held by reference, as is the progress, so both must outlive the printer; RunInventory
    // declares the progress first.
    const InventoryArguments &m_args;
    bool m_utc;
    Progress &m_progress;
    std::set<std::string> m_seen;
};

// Reuses one record for every read, so Print must be done with it before the next call. Any status
// but success ends the loop, an error as well as an empty queue.
void Drain(RFID_HANDLE32 handle, TAG_DATA *tag, TagPrinter &printer)
{
    while (RFID_GetReadTag(handle, tag) == RFID_API_SUCCESS)
        printer.Print(*tag);
}

int Fail(const InventoryArguments &args, const char *what, RFID_STATUS status, RFID_HANDLE32 handle)
{
    std::fprintf(stderr, "rfidlink: %s on %s: %s\n", what, args.reader.address.c_str(),
                 DescribeStatus(status, handle).c_str());
    return 1;
}

int RunInventory(const InventoryArguments &args, ConnectedReader &reader)
{
    const RFID_HANDLE32 handle = reader.Handle();
    // Seen times are UTC or uptime depending on the reader's clock.
    READER_CAPS caps{};
    if (RFID_STATUS status = RFID_GetReaderCapsW(handle, &caps); status != RFID_API_SUCCESS)
        return Fail(args, "cannot read the capabilities", status, handle);

    EventPtr tagEvent(RFID_CreateEvent(FALSE, FALSE));
    if (!tagEvent) {
        std::fprintf(stderr, "rfidlink: cannot create an event object\n");
        return 1;
    }
    // Registered before the inventory starts, so the first reads can already signal the event.
    if (RFID_STATUS status = RFID_RegisterEventNotification(handle, TAG_READ_EVENT, tagEvent.get());
        status != RFID_API_SUCCESS)
        return Fail(args, "cannot register for tag reads", status, handle);
    const EventRegistration registration(handle, TAG_READ_EVENT);

    const TagRecord tag(handle);
    if (tag.Get() == nullptr) {
        std::fprintf(stderr, "rfidlink: cannot allocate a tag record\n");
        return 1;
    }

    // antennaInfo points into this vector, so it must not be resized or destroyed while that is in
    // use. With an empty list, a null pointer is passed below in place of a zero-length list.
    std::vector<uint16_t> antennaList = args.antennas;
    ANTENNA_INFO antennaInfo{};
    antennaInfo.pAntennaList = antennaList.data();
    antennaInfo.length = static_cast<uint32_t>(antennaList.size());

    // Installed before the start, so a signal arriving just after it still leads to an orderly
    // stop.
    const StopSignals signals;
    if (RFID_STATUS status =
            RFID_PerformInventory(handle, nullptr, antennaList.empty() ? nullptr : &antennaInfo, nullptr);
        status != RFID_API_SUCCESS)
        return Fail(args, "cannot start the inventory", status, handle);

    Progress progress;
    TagPrinter printer(args, caps.utcClockSupported != 0, progress);
    // Measured from after the start; a duration of 0 leaves the deadline empty and the loop
    // without a time limit.
    const std::optional<Clock::time_point> deadline =
        args.durationMilliseconds != 0
            ? std::optional(Clock::now() + std::chrono::milliseconds(args.durationMilliseconds))
            : std::nullopt;
    // Short waits so a signal or the deadline is noticed promptly.
    constexpr auto kPoll = std::chrono::milliseconds(100);
    while (g_stopRequested == 0) {
        auto wait = kPoll;
        if (deadline) {
            const Clock::time_point now = Clock::now();
            if (now >= *deadline)
                break;
            // Shortens the last wait, to 40 ms when 40 remain. Rounding up matters below a
            // millisecond: 0.4 ms becomes 1, where truncation would give 0 and spin until the
            // deadline.
            wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(*deadline - now));
        }
        const uint32_t result = RFID_WaitForEvent(tagEvent.get(), static_cast<uint32_t>(wait.count()));
        if (result == RFID_WAIT_FAILED) {
            std::fprintf(stderr, "rfidlink: waiting for tags failed\n");
            break;
        }
        // Runs after a time-out too, so printing queued tags does not depend on the event having
        // fired.
        Drain(handle, tag.Get(), printer);
        progress.Redraw();
    }

    // The status is kept, not acted on at once, so that the remaining tags and the summary come
    // out even if the stop fails.
    const RFID_STATUS stopStatus = RFID_StopInventory(handle);
    // Tags reported up to the stop are still queued; they belong to the run.
    Drain(handle, tag.Get(), printer);
    progress.Redraw(true);
    progress.Summary(printer.Distinct());
    // An inventory that is no longer running is already in the wanted state, so that status counts
    // as success.
    if (stopStatus != RFID_API_SUCCESS && stopStatus != RFID_API_NO_INVENTORY_IN_PROGRESS)
        return Fail(args, "cannot stop the inventory", stopStatus, handle);
    return 0;
}

} // namespace

void AddInventoryCommand(CLI::App &app, int &exitCode)
{
    auto args = std::make_shared<InventoryArguments>();
    CLI::App *command = app.add_subcommand(
        "inventory", "Run an inventory and print each tag read (until Ctrl-C or --duration)");
    AddReaderArguments(*command, args->reader);
    command->add_flag("--json", args->json, "Print one JSON object per tag line");
    command->add_option("--duration", args->durationMilliseconds,
                        "Stop after this many milliseconds (0: run until SIGINT or SIGTERM)");
    // "1,3" becomes two entries, and the range is checked for each: 0 is refused, and 65535 is the
    // most a uint16_t holds.
    command
        ->add_option("--antennas", args->antennas,
                     "Antennas to read with, 1-based, comma-separated (default: all)")
        ->delimiter(',')
        ->check(CLI::Range(1, 65535));
    command->add_flag("--unique", args->unique, "Print each EPC only the first time it is read");
    command->callback([args, &exitCode] {
        exitCode =
            WithReader(args->reader, [&](ConnectedReader &reader) { return RunInventory(*args, reader); });
    });
}

} // namespace rfidlink::tool
