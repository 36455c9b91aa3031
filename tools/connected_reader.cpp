// Connecting and disconnecting around a command; status texts for the user.
#include "connected_reader.h"
#include "diagnostics.h"

#include "connect_probe.h"
#include "log/printable_text.h"
#include "trace_capture.h"

#include <charconv>
#include <cstdio>

namespace rfidlink::tool {

namespace {
// The lowest port the library connects to.
constexpr uint32_t kLowestReaderPort = 1024;
} // namespace

ConnectedReader::ConnectedReader(const ReaderAddress &address, const ConnectOptions &options)
    : m_address(address), m_options(options)
{
    const std::string name = address.host + ":" + std::to_string(address.port != 0 ? address.port : 5084);
    Step("connecting to " + name);
    m_connectStatus =
        RFID_ConnectA(&m_handle, address.host.c_str(), address.port, options.timeoutMilliseconds, nullptr);
    if (m_connectStatus != RFID_API_SUCCESS) {
        Step("the connect to " + name + " failed with status " + std::to_string(m_connectStatus));
        m_handle = 0;
        return;
    }
    Step("connected to " + name);
    // With --trace and no mask, every level.
    const uint32_t level = options.traceLevel != 0 ? options.traceLevel : TraceCaptured() ? 31u : 0u;
    if (level != 0)
        RFID_SetTraceLevel(m_handle, level);
}

ConnectedReader::~ConnectedReader()
{
    if (m_handle != 0) {
        RFID_Disconnect(m_handle);
        Step("disconnected from " + m_address.host);
    }
}

std::string ConnectedReader::ConnectFailure(const std::string &name) const
{
    std::string out = "cannot connect to " + name + ": " + DescribeStatus(m_connectStatus);
    if (m_connectStatus == RFID_API_OPEN_CONNECTION_FAILED)
        if (const std::string reason = ConnectFailureReason(m_address, m_options.timeoutMilliseconds);
            !reason.empty())
            out += ": " + reason;
    return out;
}

std::string DescribeStatus(RFID_STATUS status, RFID_HANDLE32 handle)
{
    NoteStatus(status);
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
    // The library refuses other time-outs; refused here, they are usage errors.
    const CLI::Validator timeoutRange(
        [](std::string &text) -> std::string {
            uint64_t value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            const bool number = !text.empty() && error == std::errc() && end == text.data() + text.size();
            if (number && (value == 0 || (value >= RFID_MIN_TIMEOUT_MS && value <= RFID_MAX_TIMEOUT_MS)))
                return {};
            return "--timeout " + text + " is out of range: 0 (5000 ms) or " +
                   std::to_string(RFID_MIN_TIMEOUT_MS) + " to " + std::to_string(RFID_MAX_TIMEOUT_MS) + " ms";
        },
        "MS");
    command
        .add_option("--timeout", options.timeoutMilliseconds,
                    "Response time-out in milliseconds (0: 5000; otherwise 2000 to 3600000)")
        ->check(timeoutRange);
    command.add_option("--trace-level", options.traceLevel,
                       "Trace level mask for the reader's trace file (1 FTL, 2 ERR, 4 WRN, 8 INF, 16 VER)");
    command
        .add_option_function<std::string>(
            "--trace", [](const std::string &file) { CaptureTraceInto(file); },
            "Append the library's trace of the readers (every level unless --trace-level) to FILE at the end")
        ->type_name("FILE");
    command.add_flag_callback(
        "-v,--verbose", [] { SetVerbose(true); }, "Say each step on stderr, with its time");
}

std::optional<ReaderAddress> CheckedAddress(const std::string &text, const std::string &command)
{
    const std::optional<ReaderAddress> address = ParseReaderAddress(text);
    if (!address) {
        UsageError("'" + text + "' is not HOST[:PORT] (a port from " + std::to_string(kLowestReaderPort) +
                       " to 65535)",
                   command);
        return std::nullopt;
    }
    if (address->port != 0 && address->port < kLowestReaderPort) {
        UsageError("port " + std::to_string(address->port) + " of '" + text +
                       "' is out of range: " + std::to_string(kLowestReaderPort) + " to 65535",
                   command);
        return std::nullopt;
    }
    return address;
}

void AddReaderArguments(CLI::App &command, ReaderArguments &args)
{
    command.add_option("reader", args.address, "HOST[:PORT] of the reader (port 5084 by default)")
        ->required();
    AddConnectOptions(command, args.connect);
    args.command = command.get_name();
}

int UsageError(const std::string &message, const std::string &command)
{
    Diagnostic("%s\nTry 'rfidlink %s --help' for more information.", message.c_str(), command.c_str());
    return 2;
}

int WithReader(const ReaderArguments &args, const std::function<int(ConnectedReader &)> &body)
{
    const std::optional<ReaderAddress> address = CheckedAddress(args.address, args.command);
    if (!address)
        return 2;
    ConnectedReader reader(*address, args.connect);
    if (!reader.Connected()) {
        Diagnostic("%s", reader.ConnectFailure(args.address).c_str());
        return 1;
    }
    return body(reader);
}

} // namespace rfidlink::tool
