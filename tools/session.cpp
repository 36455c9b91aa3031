// Connecting and disconnecting around a command; status texts for the user.
#include "session.h"

namespace rfidlink::tool {

ReaderSession::ReaderSession(const ReaderAddress &address, const SessionOptions &options)
{
    m_connectStatus =
        RFID_ConnectA(&m_handle, address.host.c_str(), address.port, options.timeoutMilliseconds, nullptr);
    if (m_connectStatus != RFID_API_SUCCESS) {
        // A zero handle is the one sign of no connection: Connected() tests it, and the destructor
        // then skips the disconnect. The constructor reports failure only this way and through
        // ConnectStatus().
        m_handle = 0;
        return;
    }
    if (options.traceLevel != 0)
        RFID_SetTraceLevel(m_handle, options.traceLevel);
}

ReaderSession::~ReaderSession()
{
    if (m_handle != 0)
        RFID_Disconnect(m_handle);
}

std::string DescribeStatus(RFID_STATUS status, RFID_HANDLE32 handle)
{
    const char *text = RFID_GetErrorDescriptionA(status);
    std::string out = text != nullptr && *text != '\0' ? text : "Unknown status";
    out += " (" + std::to_string(status) + ")";
    ERROR_INFOA info{};
    // The detail is added only if the last error has this same status, so a message left by a
    // different failure is not attached. Without a handle the result is just "text (code)".
    if (handle != 0 && RFID_GetLastErrorInfoA(handle, &info) == RFID_API_SUCCESS && info.statusCode == status &&
        info.vendorMessage[0] != '\0')
        out += ": " + std::string(info.vendorMessage);
    return out;
}

} // namespace rfidlink::tool
