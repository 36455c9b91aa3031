// Shared pieces of the events tests: an error manager that traces every
// level into a temporary folder, with readers for its last-error record and
// its lines, and application event handles that close themselves.
#pragma once

#include "events/event_log.h"
#include "log/trace_lines.h"
#include "platform/event_object.h"
#include "platform/temp_folder.h"

#include <rfidlink/rfidlink.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

class Recorder {
public:
    Recorder()
        : m_errors(rfidlink::log::TraceOptions{rfidlink::log::kTraceFileLimit, m_folder.path().string()})
    {
        m_errors.InitTrace(L"events", RFID_TRACE_LEVEL_ALL);
    }

    rfidlink::log::CErrorManager *errors() { return &m_errors; }

    ERROR_INFO Last() const
    {
        ERROR_INFO info{};
        m_errors.GetLastErrorInfo(info);
        return info;
    }
    RFID_STATUS LastStatus() const { return Last().statusCode; }
    std::wstring LastDetail() const { return Last().vendorMessage; }

    TraceFile Trace() const { return ReadTraceFile(m_folder.path() / "events_0.txt"); }
    std::size_t LineCount() const { return Trace().raw.size(); }
    // Lines with the level tag ("ERR", "WRN", "INF") whose message is `message`.
    std::size_t Count(std::string_view tag, std::string_view message) const
    {
        const TraceFile file = Trace();
        return static_cast<std::size_t>(
            std::count_if(file.lines.begin(), file.lines.end(),
                          [&](const TraceLine &l) { return l.tag == tag && l.message == message; }));
    }
    std::size_t CountTag(std::string_view tag) const
    {
        const TraceFile file = Trace();
        return static_cast<std::size_t>(std::count_if(file.lines.begin(), file.lines.end(),
                                                      [&](const TraceLine &l) { return l.tag == tag; }));
    }
    // Lines with the tag whose message contains `part`.
    std::size_t CountContaining(std::string_view tag, std::string_view part) const
    {
        const TraceFile file = Trace();
        return static_cast<std::size_t>(
            std::count_if(file.lines.begin(), file.lines.end(), [&](const TraceLine &l) {
                return l.tag == tag && l.message.find(part) != std::string::npos;
            }));
    }

private:
    TempFolder m_folder;
    rfidlink::log::CErrorManager m_errors;
};

// An application's event handle (manual reset, so a test can look without consuming).
class AppEvent {
public:
    AppEvent() : m_handle(rfidlink::platform::EventObject::CreateHandle(true, false)) {}
    ~AppEvent()
    {
        if (m_handle != nullptr)
            rfidlink::platform::EventObject::CloseHandle(m_handle);
    }
    AppEvent(const AppEvent &) = delete;
    AppEvent &operator=(const AppEvent &) = delete;

    RFID_EVENT_HANDLE handle() const { return m_handle; }
    bool signalled() const
    {
        auto event = rfidlink::platform::EventObject::FromHandle(m_handle);
        return event && event->IsSignalled();
    }
    void reset() const { RFID_ResetEvent(m_handle); }
    void close()
    {
        rfidlink::platform::EventObject::CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    RFID_EVENT_HANDLE m_handle;
};

// The narrow form of a wide text, for comparing details with literals.
inline std::wstring Wide(std::string_view text)
{
    return std::wstring(text.begin(), text.end());
}
