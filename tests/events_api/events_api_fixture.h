// Shared pieces of the event and tag export tests: event objects that close
// themselves, reader event notifications built with the codec and sent by
// the emulator as they are, and the hook that queues tag records into a
// reader's event manager the way report processing will.
#pragma once

#include "api/api_fixture.h"
#include "llrp/codec/codec.h"

#include <rfidlink/rfidlink.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace rfidlink::api::testing {

// An application's event object, closed when the test ends.
struct EventCloser {
    void operator()(RFID_EVENT_OBJECT *event) const { RFID_CloseEvent(event); }
};
using Event = std::unique_ptr<RFID_EVENT_OBJECT, EventCloser>;

inline Event MakeEvent(bool manualReset = false)
{
    return Event(RFID_CreateEvent(manualReset ? TRUE : FALSE, FALSE));
}

inline bool Signalled(const Event &event, uint32_t timeoutMs = 5000)
{
    return RFID_WaitForEvent(event.get(), timeoutMs) == RFID_WAIT_OBJECT_0;
}

inline bool NotSignalled(const Event &event)
{
    return RFID_WaitForEvent(event.get(), 0) == RFID_WAIT_TIMEOUT;
}

// Encodes one READER_EVENT_NOTIFICATION whose data `fill` completes.
inline std::vector<uint8_t> NotificationFrame(const std::function<void(llrp::Element &)> &fill,
                                              uint32_t id = 1)
{
    llrp::Message message(llrp::Msg::READER_EVENT_NOTIFICATION, id);
    llrp::Element &data = message.Add(llrp::Param::ReaderEventNotificationData);
    data.Add(llrp::Param::UTCTimestamp).Set(llrp::Field::Microseconds, uint64_t{1});
    fill(data);
    std::vector<uint8_t> frame;
    const llrp::ErrorDetails error = llrp::Encode(message, frame);
    EXPECT_TRUE(error.ok()) << error.text;
    return frame;
}

inline void AddGpi(llrp::Element &data, uint16_t port, bool high)
{
    data.Add(llrp::Param::GPIEvent).Set(llrp::Field::GPIPortNumber, port).Set(llrp::Field::GPIEvent, high);
}

inline void AddAntenna(llrp::Element &data, uint16_t antenna, bool connected)
{
    data.Add(llrp::Param::AntennaEvent)
        .Set(llrp::Field::EventType, connected ? llrp::AntennaEventType::Antenna_Connected
                                               : llrp::AntennaEventType::Antenna_Disconnected)
        .Set(llrp::Field::AntennaID, antenna);
}

inline void AddReaderException(llrp::Element &data, const std::string &text)
{
    data.Add(llrp::Param::ReaderExceptionEvent).SetText(llrp::Field::Message, text);
}

inline void AddRoSpecEvent(llrp::Element &data, llrp::ROSpecEventType type, uint32_t roSpecId)
{
    data.Add(llrp::Param::ROSpecEvent)
        .Set(llrp::Field::EventType, type)
        .Set(llrp::Field::ROSpecID, roSpecId)
        .Set(llrp::Field::PreemptingROSpecID, uint32_t{0});
}

// Readers made while it lives get the session time-outs `change` leaves;
// everything else of the environment, and afterwards all of it, stays.
class SessionTimeoutsScope {
public:
    explicit SessionTimeoutsScope(const std::function<void(core::SessionTimeouts &)> &change)
    {
        core::ReaderEnvironment environment = core::CurrentReaderEnvironment();
        change(environment.timeouts);
        m_previous = core::SetReaderEnvironment(environment);
    }
    ~SessionTimeoutsScope() { core::SetReaderEnvironment(m_previous); }
    SessionTimeoutsScope(const SessionTimeoutsScope &) = delete;
    SessionTimeoutsScope &operator=(const SessionTimeoutsScope &) = delete;

private:
    core::ReaderEnvironment m_previous;
};

class EventsApiTest : public ApiTest {
protected:
    // Sends notifications exactly as built, whatever the reader's notification settings.
    bool Inject(const std::function<void(llrp::Element &)> &fill)
    {
        return m_reader.Server().SendRaw(NotificationFrame(fill));
    }

    // Queues a tag with a one-byte tag ID into the reader's event manager and
    // signals the tag-read event, as report processing does for each tag.
    static void QueueTag(RFID_HANDLE32 handle, uint8_t id)
    {
        ReaderRef entry = Entry(handle);
        ASSERT_TRUE(entry);
        events::CRfidGlobalData &data = entry->reader.Data();
        TAG_DATA *tag = data.TagMemoryManager()->AllocateTagMemory();
        ASSERT_NE(tag, nullptr);
        tag->epc[0] = id;
        tag->epcLength = 1;
        tag->antennaId = 1;
        tag->accessOperation = ACCESS_OPERATION_NONE;
        tag->memoryBank = MEMORY_BANK_EPC;
        tag->tagEvent = TAG_EVENT_NONE;
        data.EventManager()->QueueTagData(tag);
        data.EventManager()->SignalEvent(TAG_READ_EVENT);
    }

    static uint32_t QueuedTags(RFID_HANDLE32 handle)
    {
        return Entry(handle)->reader.Data().EventManager()->TagQueueSize();
    }

    static std::string LastDetail(RFID_HANDLE32 handle)
    {
        const ERROR_INFO info = LastError(handle);
        std::string text;
        for (const WCHAR *c = info.vendorMessage; *c != 0; ++c)
            text.push_back(static_cast<char>(*c));
        return text;
    }
};

} // namespace rfidlink::api::testing
