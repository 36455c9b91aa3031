// rfidlink connect HOST[:PORT]: proves that a reader can be reached and spoken to.
#include "commands.h"
#include "connected_reader.h"

#include <cstdio>
#include <memory>

namespace rfidlink::tool {

void AddConnectCommand(CLI::App &app, int &exitCode)
{
    auto args = std::make_shared<ReaderArguments>();
    CLI::App *command = app.add_subcommand("connect", "Connect to a reader and report the outcome");
    AddReaderArguments(*command, *args);
    command->callback([args, &exitCode] {
        exitCode = WithReader(*args, [&](ConnectedReader &) {
            std::printf("Connected to %s\n", args->address.c_str());
            return 0;
        });
    });
}

} // namespace rfidlink::tool
