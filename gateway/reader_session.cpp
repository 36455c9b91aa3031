// Connecting, configuring and draining one reader through the public API.
#include "reader_session.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace rfidlink::gateway {
namespace {

// Opens a reader connection, sets the reader up and turns what the library queues into batches of
// tags and reader events. Connect and Adopt differ only in how they get the handle; both then run
// Start, which configures, registers events and starts the inventory, in that order. From then on
// the owner waits on the event descriptors and calls Drain, TakeNotices or TakeBufferEvent for the
// one that is readable. Each of these resets its event before taking anything, and the first two
// set it again when their limit stopped them.
constexpr uint32_t kApiVersion = 1;

// The position of the strongest transmit power that does not exceed `dbm`
// (the weakest when all do), in the reader's table of hundredths of a dBm.
std::optional<uint16_t> PowerIndex(const TRANSMIT_POWER_LEVEL_TABLE &table, double dbm)
{
    // Without a table there is no index to choose, not even a weakest one; Configure turns this
    // into a failed set-up.
    if (table.numValues == 0 || table.pPowerValueList == nullptr)
        return std::nullopt;
    // Brings the setting to the table's unit: 27.5 dBm becomes 2750.
    const double wanted = dbm * 100.0;
    std::optional<uint16_t> best;
    uint16_t weakest = 0;
    for (uint16_t i = 0; i < table.numValues; ++i) {
        const int16_t level = table.pPowerValueList[i];
        if (level < table.pPowerValueList[weakest])
            weakest = i;
        // The table need not be sorted. With levels 1000, 2000, 3000 and a wanted 2500, index 1 is
        // chosen; with a wanted 500 nothing fits and the weakest, index 0, is returned. The 0.5
        // absorbs floating-point error in the product, while a level one whole hundredth above an
        // exact setting is still refused.
        if (level <= wanted + 0.5 && (!best || level > table.pPowerValueList[*best]))
            best = i;
    }
    return best ? best : std::optional<uint16_t>(weakest);
}

} // namespace

std::string StatusText(RFID_STATUS status)
{
    // A status without a text is still reported, by its number.
    const char *text = RFID_GetErrorDescriptionA(status);
    return text ? std::string(text) : "status " + std::to_string(status);
}

ReaderSession::ReaderSession(Key, ReaderSettings settings, RFID_HANDLE32 handle)
    : m_settings(std::move(settings)), m_handle(handle)
{
}

ReaderSession::~ReaderSession()
{
    if (m_handle != 0)
        RFID_Disconnect(m_handle);
    // The events outlive the registration: the library skips closed events, but
    // the handle is gone first anyway.
}

std::unique_ptr<ReaderSession> ReaderSession::Connect(const ReaderSettings &settings, std::string &why)
{
    CONNECTION_INFO info{};
    info.version = kApiVersion;
    RFID_HANDLE32 handle = 0;
    const RFID_STATUS status = RFID_ConnectA(&handle, settings.host.c_str(), settings.port, 0, &info);
    if (status != RFID_API_SUCCESS) {
        why = "connect failed: " + StatusText(status);
        return nullptr;
    }
    // The handle gets its owner before anything else can fail: when Start returns false, dropping
    // the session disconnects, and `why` already holds the reason.
    auto session = std::make_unique<ReaderSession>(Key{}, settings, handle);
    if (!session->Start(why))
        return nullptr;
    return session;
}

std::unique_ptr<ReaderSession> ReaderSession::Adopt(const ReaderSettings &settings, int socket,
                                                    std::string &why)
{
    ACCEPT_CONNECTION_INFO info{};
    info.version = kApiVersion;
    RFID_HANDLE32 handle = 0;
    const RFID_STATUS status = RFID_AcceptConnection(&handle, socket, nullptr, &info);
    if (status != RFID_API_SUCCESS) {
        // Refusals before the library took the socket leave it ours.
        if (status == RFID_API_INVALID_HANDLE || status == RFID_API_PARAM_ERROR ||
            status == RFID_API_PARAM_OUT_OF_RANGE || status == RFID_API_INVALID_SOCKET ||
            status == RFID_API_CANNOT_ALLOC_MEM)
            ::close(socket);
        why = "accepted connection failed: " + StatusText(status);
        return nullptr;
    }
    auto session = std::make_unique<ReaderSession>(Key{}, settings, handle);
    // The library does not say in which form an adopted reader's exception
    // texts come, so they are not read as text.
    session->m_utf8Exceptions = false;
    if (!session->Start(why))
        return nullptr;
    return session;
}

bool ReaderSession::Configure(std::string &why)
{
    READER_CAPS caps{};
    if (const RFID_STATUS status = RFID_GetReaderCapsW(m_handle, &caps); status != RFID_API_SUCCESS) {
        why = "reading capabilities failed: " + StatusText(status);
        return false;
    }
    // Kept for Drain, which passes it on with each tag it converts.
    m_utcClock = caps.utcClockSupported != 0;
    // The per-antenna calls below need explicit numbers, so an empty setting is spelled out: with
    // numAntennas at 4 it becomes 1, 2, 3, 4. This list is local; m_settings.antennas stays empty.
    std::vector<uint16_t> antennas = m_settings.antennas;
    if (antennas.empty())
        for (uint16_t a = 1; a <= caps.numAntennas; ++a)
            antennas.push_back(a);
    if (m_settings.txPowerDbm) {
        const std::optional<uint16_t> index =
            PowerIndex(caps.transmitPowerLevelTable, *m_settings.txPowerDbm);
        if (!index) {
            why = "the reader reports no transmit power levels";
            return false;
        }
        for (const uint16_t antenna : antennas) {
            // Read, change, write back: the set call takes all three values at once, so the
            // reader's present sensitivity and frequency are fetched first and returned unchanged
            // with the new power index.
            uint16_t sensitivity = 0, power = 0, frequency = 0;
            RFID_STATUS status = RFID_GetAntennaConfig(m_handle, antenna, &sensitivity, &power, &frequency);
            if (status == RFID_API_SUCCESS)
                status = RFID_SetAntennaConfig(m_handle, antenna, sensitivity, *index, frequency);
            if (status != RFID_API_SUCCESS) {
                why = "setting the transmit power of antenna " + std::to_string(antenna) +
                      " failed: " + StatusText(status);
                return false;
            }
        }
    }
    if (m_settings.session) {
        for (const uint16_t antenna : antennas) {
            SINGULATION_CONTROL control{};
            RFID_STATUS status = RFID_GetSingulationControl(m_handle, antenna, &control);
            // Only this field is altered; the rest of the structure goes back as it was read. If
            // the read failed, the assignment has no effect, since the set call is skipped.
            control.session = *m_settings.session;
            if (status == RFID_API_SUCCESS)
                status = RFID_SetSingulationControl(m_handle, antenna, &control);
            if (status != RFID_API_SUCCESS) {
                why = "setting the session of antenna " + std::to_string(antenna) +
                      " failed: " + StatusText(status);
                return false;
            }
        }
    }
    return true;
}

bool ReaderSession::Start(std::string &why)
{
    if (!Configure(why))
        return false;
    // Events come before the inventory, so that the first tags read already find an event to
    // signal.
    if (!RegisterEvents(why))
        return false;
    ANTENNA_INFO antennas{};
    std::vector<uint16_t> list = m_settings.antennas;
    antennas.pAntennaList = list.data();
    antennas.length = static_cast<uint32_t>(list.size());
    // An empty antenna setting is passed as no antenna information at all, not as a list of length
    // zero. Both `list` and `antennas` must live until the call returns, as it is given pointers
    // into them.
    const RFID_STATUS status =
        RFID_PerformInventory(m_handle, nullptr, list.empty() ? nullptr : &antennas, nullptr);
    if (status != RFID_API_SUCCESS) {
        why = "starting the inventory failed: " + StatusText(status);
        return false;
    }
    return true;
}

bool ReaderSession::RegisterEvents(std::string &why)
{
    // Manual-reset: polling a descriptor does not clear an event, so each is
    // cleared before what it announces is taken, and nothing set later is missed.
    for (EventObject *event : {&m_tagEvent, &m_noticeEvent, &m_bufferWarningEvent, &m_bufferFullEvent}) {
        // The arguments ask for manual reset and an initially unset event, so a descriptor does
        // not report anything before its first notification.
        event->reset(RFID_CreateEvent(TRUE, FALSE));
        if (!*event) {
            why = "no event objects left";
            return false;
        }
    }
    // These two are required: without them the loop would learn neither of queued tags nor of a
    // lost connection.
    RFID_STATUS status = RFID_RegisterEventNotification(m_handle, TAG_READ_EVENT, m_tagEvent.get());
    if (status == RFID_API_SUCCESS)
        status = RFID_RegisterEventNotification(m_handle, DISCONNECTION_EVENT, m_noticeEvent.get());
    if (status != RFID_API_SUCCESS) {
        why = "registering events failed: " + StatusText(status);
        return false;
    }
    // The rest is forwarded where the reader has it: a reader that refuses
    // one (no GPI ports, say) is still read.
    const struct {
        // Antenna, GPI and exception events share the notice event with the disconnection, so
        // TakeNotices has to ask for all four types whenever it fires. The buffer events carry no
        // data that is fetched later, so each has an event object of its own to tell them apart.
        uint32_t type;
        RFID_EVENT_HANDLE event;
    } optional[] = {{ANTENNA_EVENT, m_noticeEvent.get()},
                    {GPI_EVENT, m_noticeEvent.get()},
                    {READER_EXCEPTION_EVENT, m_noticeEvent.get()},
                    {BUFFER_FULL_WARNING_EVENT, m_bufferWarningEvent.get()},
                    {BUFFER_FULL_EVENT, m_bufferFullEvent.get()}};
    for (const auto &entry : optional)
        RFID_RegisterEventNotification(m_handle, entry.type, entry.event);
    return true;
}

bool ReaderSession::Drain(uint32_t batchMax, int maxBatches,
                          const std::function<void(std::vector<TagRead> &&)> &take)
{
    RFID_ResetEvent(m_tagEvent.get());
    m_records.resize(batchMax);
    // With batchMax 500 and maxBatches 4, 1300 queued tags go out as 500, 500 and 300, and the
    // short batch ends the call with false. With 2000 queued, four full batches use up the limit
    // and the result is true, although the next call may then find nothing.
    for (int b = 0; b < maxBatches; ++b) {
        uint32_t count = 0;
        // A failed call ends the drain just like an empty queue; a lost connection is reported by
        // TakeNotices, not here.
        if (rfid_GetReadTags(m_handle, batchMax, m_records.data(), &count) != RFID_API_SUCCESS || count == 0)
            return false;
        std::vector<TagRead> batch;
        batch.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            batch.push_back(ToTagRead(*m_records[i], m_settings.name, m_settings.aliases, m_utcClock));
        // The records belong to the library and go back once converted, before `take` runs; the
        // pointers in m_records must not be used after this.
        rfid_DeallocateTags(m_handle, m_records.data(), count);
        take(std::move(batch));
        if (count < batchMax)
            return false;
    }
    // Left for the next turn of the loop, after the other readers.
    RFID_SetEvent(m_tagEvent.get());
    return true;
}

// Events are stamped with the time they are taken here, not a time given by the reader.
std::optional<std::string> ReaderSession::TakeNotices(std::vector<ReaderEvent> &events)
{
    RFID_ResetEvent(m_noticeEvent.get());
    // Bounded per turn, so a chattering reader does not hold the loop; the
    // event is set again when some may be left.
    constexpr int kPerType = 64;
    bool more = false;
    // The limit is tested before each fetch, so a 65th event is never taken out and then lost.
    // Ending with n at 64 means the limit stopped the loop and more may wait; ending lower means
    // that type had run out.
    int n = 0;
    for (ANTENNA_EVENT_DATA antenna{};
         n < kPerType && RFID_GetEventData(m_handle, ANTENNA_EVENT, &antenna) == RFID_API_SUCCESS; ++n)
        events.push_back({"antenna",
                          UtcNowIso(),
                          {{"antenna", int64_t{antenna.antennaId}}, {"connected", antenna.connected != 0}}});
    more = more || n == kPerType;
    n = 0;
    for (GPI_EVENT_DATA gpi{};
         n < kPerType && RFID_GetEventData(m_handle, GPI_EVENT, &gpi) == RFID_API_SUCCESS; ++n)
        events.push_back({"gpi", UtcNowIso(), {{"port", int64_t{gpi.port}}, {"high", gpi.state != 0}}});
    more = more || n == kPerType;
    n = 0;
    for (READER_EXCEPTION_EVENT_DATAA exception{};
         n < kPerType && RFID_GetEventData(m_handle, READER_EXCEPTION_EVENT, &exception) == RFID_API_SUCCESS;
         ++n) {
        std::string text;
        // The length is capped by the array size in case the message fills it without a
        // terminator. When the texts are not read, the event is still passed on, with an empty
        // message.
        if (m_utf8Exceptions)
            text.assign(exception.message, strnlen(exception.message, sizeof exception.message));
        events.push_back({"reader_exception", UtcNowIso(), {{"message", text}}});
    }
    more = more || n == kPerType;
    if (more)
        RFID_SetEvent(m_noticeEvent.get());
    // Asked for last, so events that were pending along with the disconnection are already in
    // `events` when the reason is returned.
    DISCONNECTION_EVENT_DATA data{};
    if (RFID_GetEventData(m_handle, DISCONNECTION_EVENT, &data) != RFID_API_SUCCESS)
        return std::nullopt;
    return data.reason == DISCONNECTION_REASON_READER_CLOSED ? "reader closed the connection"
                                                             : "connection lost";
}

// `full` must match the descriptor that became readable, since it selects both the event to reset
// and the name reported.
ReaderEvent ReaderSession::TakeBufferEvent(bool full)
{
    RFID_ResetEvent(full ? m_bufferFullEvent.get() : m_bufferWarningEvent.get());
    return {full ? "buffer_full" : "buffer_warning", UtcNowIso(), {}};
}

void ReaderSession::StopInventory()
{
    // Only the inventory ends; the handle and the events stay, so a last Drain can still follow.
    RFID_StopInventory(m_handle);
}

} // namespace rfidlink::gateway
