// A connected reader for the length of one command, with readable failures.
#pragma once

#include "reader_address.h"

#include <rfidlink/rfidlink.h>

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>

namespace rfidlink::tool {

struct ConnectOptions {
    uint32_t timeoutMilliseconds = 0; // 0: the library's default
    uint32_t traceLevel = 0;          // 0: none, or every level with --trace
};

// Connects on construction and disconnects on destruction.
class ConnectedReader {
public:
    ConnectedReader(const ReaderAddress &address, const ConnectOptions &options);
    ~ConnectedReader();
    ConnectedReader(const ConnectedReader &) = delete;
    ConnectedReader &operator=(const ConnectedReader &) = delete;

    bool Connected() const { return m_handle != 0; }
    RFID_STATUS ConnectStatus() const { return m_connectStatus; }
    // "cannot connect to HOST:PORT: text (code)", with the system's reason
    // when the connection could not be opened.
    std::string ConnectFailure(const std::string &name) const;
    RFID_HANDLE32 Handle() const { return m_handle; }

private:
    ReaderAddress m_address;
    ConnectOptions m_options;
    RFID_HANDLE32 m_handle = 0;
    RFID_STATUS m_connectStatus = RFID_API_SUCCESS;
};

// A tag record of the reader for as long as one command needs it.
class TagRecord {
public:
    explicit TagRecord(RFID_HANDLE32 handle) : m_handle(handle), m_tag(RFID_AllocateTag(handle)) {}
    ~TagRecord()
    {
        if (m_tag != nullptr)
            RFID_DeallocateTag(m_handle, m_tag);
    }
    TagRecord(const TagRecord &) = delete;
    TagRecord &operator=(const TagRecord &) = delete;

    TAG_DATA *Get() const { return m_tag; }

private:
    RFID_HANDLE32 m_handle;
    TAG_DATA *m_tag;
};

// "text (code)", with the detail of the reader's last error when there is one.
std::string DescribeStatus(RFID_STATUS status, RFID_HANDLE32 handle = 0);

// What every command that talks to one reader takes from the command line.
struct ReaderArguments {
    std::string address;
    ConnectOptions connect;
    std::string command; // "connect", ...: the usage hint names its --help
};

// The address of the text, or nullopt after a usage error on stderr (not
// HOST[:PORT], or a port below 1024, which the library does not connect to).
std::optional<ReaderAddress> CheckedAddress(const std::string &text, const std::string &command);

// Adds --timeout and --trace-level to a command.
void AddConnectOptions(CLI::App &command, ConnectOptions &options);
// Adds the reader's HOST[:PORT] and the connect options to a command.
void AddReaderArguments(CLI::App &command, ReaderArguments &args);

// Prints a usage error of `command` and the hint to its --help; gives the
// usage exit code, 2.
int UsageError(const std::string &message, const std::string &command);

// Connects to the reader the arguments name and runs `body` on it; a bad
// address (exit code 2) or a failed connect (1) is reported on stderr.
int WithReader(const ReaderArguments &args, const std::function<int(ConnectedReader &)> &body);

} // namespace rfidlink::tool
