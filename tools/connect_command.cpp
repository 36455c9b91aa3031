// rfidlink connect HOST[:PORT]: proves that a reader can be reached and spoken to.
#include "commands.h"
#include "session.h"

#include <cstdio>
#include <memory>

namespace rfidlink::tool {
namespace {

struct ConnectArguments {
    std::string address;
    SessionOptions session;
};

int RunConnect(const ConnectArguments &args)
{
    const std::optional<ReaderAddress> address = ParseReaderAddress(args.address);
    if (!address) {
        std::fprintf(stderr, "rfidlink: '%s' is not HOST[:PORT]\n", args.address.c_str());
        return 2;
    }
    ReaderSession session(*address, args.session);
    if (!session.Connected()) {
        std::fprintf(stderr, "rfidlink: cannot connect to %s: %s\n", args.address.c_str(),
                     DescribeStatus(session.ConnectStatus()).c_str());
        return 1;
    }
    std::printf("Connected to %s\n", args.address.c_str());
    return 0;
}

} // namespace

void AddConnectCommand(CLI::App &app, int &exitCode)
{
    auto args = std::make_shared<ConnectArguments>();
    CLI::App *command = app.add_subcommand("connect", "Connect to a reader and report the outcome");
    command->add_option("reader", args->address, "HOST[:PORT] of the reader (port 5084 by default)")->required();
    command->add_option("--timeout", args->session.timeoutMilliseconds,
                        "Response time-out in milliseconds (0: 5000; otherwise at least 2000)");
    command->add_option("--trace-level", args->session.traceLevel,
                        "Trace level mask for the reader's trace file (1 FTL, 2 ERR, 4 WRN, 8 INF, 16 VER)");
    command->callback([args, &exitCode] { exitCode = RunConnect(*args); });
}

} // namespace rfidlink::tool
