// Connecting and disconnecting around a command; status texts for the user.
#include "connected_reader.h"

#include "log/printable_text.h"

#include <cstdio>

namespace rfidlink::tool {

ConnectedReader::ConnectedReader(const ReaderAddress &address, const ConnectOptions &options)
{
    m_connectStatus =
        RFID_ConnectA(&m_handle, address.host.c_str(), address.port, options.timeoutMilliseconds, nullptr);
    if (m_connectStatus != RFID_API_SUCCESS) {
        m_handle = 0;
        return;
    }
    if (options.traceLevel != 0)
        RFID_SetTraceLevel(m_handle, options.traceLevel);
}

ConnectedReader::~ConnectedReader()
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
    if (handle != 0 && RFID_GetLastErrorInfoA(handle, &info) == RFID_API_SUCCESS &&
        info.statusCode == status && info.vendorMessage[0] != '\0')
        out += ": " + log::Printable(info.vendorMessage); // may hold the reader's own text
    return out;
}

void AddConnectOptions(CLI::App &command, ConnectOptions &options)
{
    command.add_option("--timeout", options.timeoutMilliseconds,
                       "Response time-out in milliseconds (0: 5000; otherwise 2000 to 3600000)");
    command.add_option("--trace-level", options.traceLevel,
                       "Trace level mask for the reader's trace file (1 FTL, 2 ERR, 4 WRN, 8 INF, 16 VER)");
}

void AddReaderArguments(CLI::App &command, ReaderArguments &args)
{
    command.add_option("reader", args.address, "HOST[:PORT] of the reader (port 5084 by default)")
        ->required();
    AddConnectOptions(command, args.connect);
}

int UsageError(const std::string &message, const std::string &command)
{
    std::fprintf(stderr, "rfidlink: %s\nTry 'rfidlink %s --help' for more information.\n", message.c_str(),
                 command.c_str());
    return 2;
}

int WithReader(const ReaderArguments &args, const std::function<int(ConnectedReader &)> &body)
{
    const std::optional<ReaderAddress> address = ParseReaderAddress(args.address);
    if (!address) {
        std::fprintf(stderr, "rfidlink: '%s' is not HOST[:PORT]\n", args.address.c_str());
        return 2;
    }
    ConnectedReader reader(*address, args.connect);
    if (!reader.Connected()) {
        std::fprintf(stderr, "rfidlink: cannot connect to %s: %s\n", args.address.c_str(),
                     DescribeStatus(reader.ConnectStatus()).c_str());
        return 1;
    }
    return body(reader);
}

} // namespace rfidlink::tool
