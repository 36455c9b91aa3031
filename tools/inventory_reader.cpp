// One reader's part of an inventory run (see inventory_reader.h).
#include "inventory_reader.h"
#include "diagnostics.h"

#include <rfidlink/rfidlink.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace rfidlink::tool {
namespace {

struct EventCloser {
    void operator()(RFID_EVENT_OBJECT *event) const { RFID_CloseEvent(event); }
};
using EventPtr = std::unique_ptr<RFID_EVENT_OBJECT, EventCloser>;

// Deregisters before the event is closed, so the library never holds a
// registration for an event that is gone.
class EventRegistration {
public:
    EventRegistration(RFID_HANDLE32 handle, uint32_t type) : m_handle(handle), m_type(type) {}
    ~EventRegistration() { RFID_DeregisterEventNotification(m_handle, m_type); }
    EventRegistration(const EventRegistration &) = delete;
    EventRegistration &operator=(const EventRegistration &) = delete;

private:
    RFID_HANDLE32 m_handle;
    uint32_t m_type;
};

// One whole line, so lines of several readers' threads do not mix.
void Say(const std::string &line)
{
    Diagnostic("%s", line.c_str());
}

std::string Seconds(std::chrono::milliseconds pause)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(pause.count()) / 1000.0);
    return text;
}

const char *LossText(uint32_t reason)
{
    return reason == DISCONNECTION_REASON_READER_CLOSED
               ? "the reader closed the connection"
               : "the link failed or the reader stopped answering keep-alives";
}

// Everything queued so far, in batches for the sink.
bool Drain(RFID_HANDLE32 handle, TAG_DATA *tag, bool utc, const std::string &name, InventorySink &sink)
{
    std::vector<TagSight> batch;
    while (RFID_GetReadTag(handle, tag) == RFID_API_SUCCESS) {
        batch.push_back(SightOf(*tag, utc));
        if (batch.size() == 256) {
            if (!sink.Take(name, batch))
                return false;
            batch.clear();
        }
    }
    return batch.empty() || sink.Take(name, batch);
}

} // namespace

void InventoryReader::Start()
{
    m_thread = std::thread([this] {
        m_result = Run();
        m_done = true;
    });
}

void InventoryReader::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool InventoryReader::Pause(std::chrono::milliseconds pause) const
{
    const auto end = std::chrono::steady_clock::now() + pause;
    while (!m_stop.load()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return true;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(20)));
    }
    return false;
}

int InventoryReader::Run()
{
    Backoff backoff(m_plan.backoff, std::random_device{}());
    bool everConnected = false;
    while (!m_stop.load()) {
        std::string why;
        bool connected = false;
        const Ending ending = Session(why, connected, everConnected);
        if (ending == Ending::Stopped)
            return 0;
        if (connected)
            everConnected = true;
        if (!m_plan.reconnect || ending == Ending::Failed)
            return 1;
        // A connection that came up starts the series of pauses again.
        if (connected)
            backoff.Reset();
        const std::chrono::milliseconds pause = backoff.Next();
        Say(why + "; " + (everConnected ? "reconnecting" : "trying again") + " in " + Seconds(pause));
        if (!Pause(pause))
            return 0;
    }
    return 0;
}

InventoryReader::Ending InventoryReader::Session(std::string &lostWhy, bool &connected, bool again)
{
    const std::string &name = m_plan.name;
    ConnectedReader reader(m_plan.address, m_plan.connect);
    if (!reader.Connected()) {
        lostWhy = reader.ConnectFailure(name);
        if (!m_plan.reconnect)
            Say(lostWhy);
        return Ending::Lost;
    }
    connected = true;
    const RFID_HANDLE32 handle = reader.Handle();
    // A call that failed because the link went is a loss (reconnected with
    // --reconnect); any other failure ends this reader's part of the run.
    auto fail = [&](const std::string &what, RFID_STATUS status) {
        const std::string line = what + " on " + name + ": " + DescribeStatus(status, handle);
        const bool linkFailed = status == RFID_API_COMMAND_TIMEOUT || status == RFID_API_SEND_FAILED ||
                                status == RFID_API_RECEIVE_FAILED || status == RFID_API_NO_CONNECTION;
        if (m_plan.reconnect && linkFailed) {
            lostWhy = line;
            return Ending::Lost;
        }
        Say(line);
        return Ending::Failed;
    };
    // Seen times are UTC or uptime depending on the reader's clock.
    READER_CAPS caps{};
    if (RFID_STATUS status = RFID_GetReaderCapsW(handle, &caps); status != RFID_API_SUCCESS)
        return fail("cannot read the capabilities", status);
    if (m_plan.setup)
        if (const int code = m_plan.setup(handle, name); code != 0)
            return Ending::Failed;

    // Tags and the loss of the connection wake the same wait.
    EventPtr wake(RFID_CreateEvent(FALSE, FALSE));
    if (!wake) {
        Say("cannot create an event object");
        return Ending::Failed;
    }
    for (uint32_t type : {TAG_READ_EVENT, DISCONNECTION_EVENT})
        if (RFID_STATUS status = RFID_RegisterEventNotification(handle, type, wake.get());
            status != RFID_API_SUCCESS)
            return fail("cannot register for reader events", status);
    const EventRegistration tagRegistration(handle, TAG_READ_EVENT);
    const EventRegistration lossRegistration(handle, DISCONNECTION_EVENT);
    const TagRecord tag(handle);
    if (tag.Get() == nullptr) {
        Say("cannot allocate a tag record");
        return Ending::Failed;
    }

    std::vector<uint16_t> antennaList = m_plan.antennas;
    ANTENNA_INFO antennaInfo{};
    antennaInfo.pAntennaList = antennaList.data();
    antennaInfo.length = static_cast<uint32_t>(antennaList.size());
    if (RFID_STATUS status =
            RFID_PerformInventory(handle, nullptr, antennaList.empty() ? nullptr : &antennaInfo, nullptr);
        status != RFID_API_SUCCESS)
        return fail("cannot start the inventory", status);
    if (again)
        Say("reconnected to " + name + "; the inventory goes on");

    const bool utc = caps.utcClockSupported != 0;
    // Short waits so that a stop is noticed promptly.
    constexpr uint32_t kPollMs = 100;
    while (!m_stop.load()) {
        if (RFID_WaitForEvent(wake.get(), kPollMs) == RFID_WAIT_FAILED) {
            Say("waiting for tags from " + name + " failed");
            return Ending::Failed;
        }
        if (!Drain(handle, tag.Get(), utc, name, m_sink))
            return Ending::Failed;
        DISCONNECTION_EVENT_DATA loss{};
        if (RFID_GetEventData(handle, DISCONNECTION_EVENT, &loss) == RFID_API_SUCCESS) {
            // Tags reported before the loss belong to the run.
            Drain(handle, tag.Get(), utc, name, m_sink);
            lostWhy = "lost the connection to " + name + ": " + LossText(loss.reason);
            if (!m_plan.reconnect)
                Say(lostWhy);
            return Ending::Lost;
        }
    }

    const RFID_STATUS stopStatus = RFID_StopInventory(handle);
    // Tags reported up to the stop are still queued; they belong to the run.
    if (!Drain(handle, tag.Get(), utc, name, m_sink))
        return Ending::Failed;
    if (stopStatus != RFID_API_SUCCESS && stopStatus != RFID_API_NO_INVENTORY_IN_PROGRESS)
        return fail("cannot stop the inventory", stopStatus);
    return Ending::Stopped;
}

} // namespace rfidlink::tool
