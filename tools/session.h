// A connected reader for the length of one command, with readable failures.
#pragma once

#include "reader_address.h"

#include <rfidlink/rfidlink.h>

#include <string>

namespace rfidlink::tool {

struct SessionOptions {
    uint32_t timeoutMilliseconds = 0; // 0: the library's default
    uint32_t traceLevel = 0;
};

// Connects on construction and disconnects on destruction.
class ReaderSession {
public:
    ReaderSession(const ReaderAddress &address, const SessionOptions &options);
    ~ReaderSession();
    ReaderSession(const ReaderSession &) = delete;
    ReaderSession &operator=(const ReaderSession &) = delete;

    bool Connected() const { return m_handle != 0; }
    RFID_STATUS ConnectStatus() const { return m_connectStatus; }
    RFID_HANDLE32 Handle() const { return m_handle; }

private:
    RFID_HANDLE32 m_handle = 0;
    RFID_STATUS m_connectStatus = RFID_API_SUCCESS;
};

// "text (code)", with the detail of the reader's last error when there is one.
std::string DescribeStatus(RFID_STATUS status, RFID_HANDLE32 handle = 0);

} // namespace rfidlink::tool
