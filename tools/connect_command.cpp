// rfidlink connect HOST[:PORT]: proves that a reader can be reached and spoken to.
#include "commands.h"
#include "connected_reader.h"
#include "json_output.h"

#include <cstdio>
#include <memory>

namespace rfidlink::tool {

// Registers the connect subcommand, whose callback leaves the work to WithReader: the body runs
// only once the connection stands, so it just prints the outcome and returns 0, while a bad
// address or failed connect puts 2 or 1 in exitCode.
void AddConnectCommand(CLI::App &app, int &exitCode)
{
    struct ConnectArguments {
        ReaderArguments reader;
        bool json = false;
    };
    // The callback's copy of this pointer keeps the option targets alive after this function
    // returns.
    auto args = std::make_shared<ConnectArguments>();
    CLI::App *command = app.add_subcommand("connect", "Connect to a reader and report the outcome");
    AddReaderArguments(*command, args->reader);
    command->add_flag("--json", args->json, "Print the outcome as one JSON object");
    command->callback([args, &exitCode] {
        exitCode = WithReader(args->reader, [&](ConnectedReader &) {
            if (args->json)
                PrintJson({{"reader", args->reader.address}, {"connected", true}});
            else
                std::printf("Connected to %s\n", args->reader.address.c_str());
            return 0;
        });
    });
}

} // namespace rfidlink::tool
