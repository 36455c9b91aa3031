// rfidlink reset HOST[:PORT]: deletes every ROSpec and AccessSpec of a
// reader, the usual cure for a reader that another client left running.
#include "commands.h"
#include "connected_reader.h"
#include "json_output.h"

#include <cstdio>
#include <memory>

namespace rfidlink::tool {

void AddResetCommand(CLI::App &app, int &exitCode)
{
    struct ResetArguments {
        ReaderArguments reader;
        bool json = false;
    };
    auto args = std::make_shared<ResetArguments>();
    CLI::App *command = app.add_subcommand("reset", "Delete every ROSpec and AccessSpec of a reader");
    AddReaderArguments(*command, args->reader);
    command->add_flag("--json", args->json, "Print the outcome as one JSON object");
    command->callback([args, &exitCode] {
        // A connect deletes every AccessSpec and ROSpec of the reader before
        // it succeeds (and fails when the reader refuses to), so the reader
        // is reset once connected; nothing of this run is left behind either.
        exitCode = WithReader(args->reader, [&](ConnectedReader &) {
            if (args->json)
                PrintJson({{"reader", args->reader.address}, {"reset", true}});
            else
                std::printf("Deleted the ROSpecs and AccessSpecs of %s\n", args->reader.address.c_str());
            return 0;
        });
    });
}

} // namespace rfidlink::tool
