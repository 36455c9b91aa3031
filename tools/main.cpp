// rfidlink: command-line tool over the public API, the program a user runs first.
#include "commands.h"

#include <rfidlink/rfidlink.h>

#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    CLI::App app{"rfidlink: talk to UHF RFID readers over LLRP"};
    app.require_subcommand(1);
    char version[RFID_VERSION_TEXT_LENGTH] = {};
    RFID_GetDllVersionInfoA(version);
    app.set_version_flag("--version", std::string("rfidlink ") + version);
    int exitCode = 0;
    rfidlink::tool::AddConnectCommand(app, exitCode);
    rfidlink::tool::AddCapsCommand(app, exitCode);
    rfidlink::tool::AddInventoryCommand(app, exitCode);
    rfidlink::tool::AddResetCommand(app, exitCode);
    rfidlink::tool::AddReadCommand(app, exitCode);
    rfidlink::tool::AddWriteCommand(app, exitCode);
    rfidlink::tool::AddLockCommand(app, exitCode);
    rfidlink::tool::AddKillCommand(app, exitCode);
    rfidlink::tool::AddConfigCommand(app, exitCode);
    rfidlink::tool::AddMgmtCommand(app, exitCode);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        // Help is a success; any other parse failure is a usage error: one line and a hint, exit 2.
        if (error.get_exit_code() == 0)
            return app.exit(error);
        std::cerr << "rfidlink: " << error.what() << "\nTry 'rfidlink --help' for more information.\n";
        return 2;
    }
    return exitCode;
}
