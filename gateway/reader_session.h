// One connected reader, through the library's public calls: connected (or
// adopted from an accepted socket), configured as its [[reader]] table says,
// its inventory running, its tags drained in batches and its disconnection
// noticed through event descriptors. Opening and closing block, so they run
// on the connect workers; the rest runs on the reader loop.
#pragma once

#include "config.h"
#include "reader_event.h"
#include "tag_read.h"

#include <rfidlink/rfidlink.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rfidlink::gateway {

// An event object of the application's, closed with its owner.
struct EventCloser {
    void operator()(RFID_EVENT_OBJECT *event) const { RFID_CloseEvent(event); }
};
using EventObject = std::unique_ptr<RFID_EVENT_OBJECT, EventCloser>;

class ReaderSession {
    struct Key {}; // only the factories below make sessions

public:
    ReaderSession(Key, ReaderSettings settings, RFID_HANDLE32 handle);
    // Connects to settings.host:port; nullptr with the reason on failure.
    static std::unique_ptr<ReaderSession> Connect(const ReaderSettings &settings, std::string &why);
    // Adopts a socket the reader opened to the gateway (closed on failure).
    static std::unique_ptr<ReaderSession> Adopt(const ReaderSettings &settings, int socket, std::string &why);
    ~ReaderSession(); // disconnects
    ReaderSession(const ReaderSession &) = delete;
    ReaderSession &operator=(const ReaderSession &) = delete;

    // Readable while tags are queued; while a reader event or the
    // disconnection is pending; after a buffer warning; after the buffer filled.
    int TagFd() const { return RFID_GetEventFd(m_tagEvent.get()); }
    int NoticeFd() const { return RFID_GetEventFd(m_noticeEvent.get()); }
    int BufferWarningFd() const { return RFID_GetEventFd(m_bufferWarningEvent.get()); }
    int BufferFullFd() const { return RFID_GetEventFd(m_bufferFullEvent.get()); }

    // Takes up to `maxBatches` batches of at most `batchMax` tags, each handed
    // to `take`; true when tags may be left (the tag event is set again then).
    bool Drain(uint32_t batchMax, int maxBatches, const std::function<void(std::vector<TagRead> &&)> &take);
    // The reader events pending (at most a bounded number per call), taken
    // into `events`; the reason of a pending disconnection, or nullopt.
    std::optional<std::string> TakeNotices(std::vector<ReaderEvent> &events);
    // A buffer event ("buffer_warning" or "buffer_full") taken.
    ReaderEvent TakeBufferEvent(bool full);
    // Stops the inventory (before a last drain and the close).
    void StopInventory();

private:
    bool Start(std::string &why);
    bool RegisterEvents(std::string &why);
    bool Configure(std::string &why);

    ReaderSettings m_settings;
    RFID_HANDLE32 m_handle;
    bool m_utcClock = true;
    EventObject m_tagEvent;
    EventObject m_noticeEvent;
    EventObject m_bufferWarningEvent;
    EventObject m_bufferFullEvent;
    bool m_utf8Exceptions = true; // exception texts as UTF-8 (connected with the narrow call)
    std::vector<TAG_DATA *> m_records;
};

// The library's text for a status, for logs and status messages.
std::string StatusText(RFID_STATUS status);

} // namespace rfidlink::gateway
