// rfidlink: command-line tool over the public API, the program a user runs first.
#include "commands.h"
#include "diagnostics.h"
#include "json_output.h"
#include "trace_capture.h"

#include <rfidlink/rfidlink.h>

#include <csignal>
#include <iostream>
#include <string>

namespace {

// The innermost command the line chose, as "rfidlink connect" or "rfidlink mgmt time".
std::string ChosenCommand(CLI::App &app)
{
    std::string path = "rfidlink";
    for (CLI::App *at = &app;;) {
        const std::vector<CLI::App *> chosen = at->get_subcommands();
        if (chosen.empty())
            return path;
        at = chosen.front();
        path += " " + at->get_name();
    }
}

// Whether the chosen command was asked for JSON (--json, or inventory's --format jsonl).
bool JsonAsked(CLI::App &app)
{
    for (CLI::App *at = &app;;) {
        if (const CLI::Option *json = at->get_option_no_throw("--json"); json != nullptr && json->count() > 0)
            return true;
        if (const CLI::Option *format = at->get_option_no_throw("--format");
            format != nullptr && format->count() > 0 && format->as<std::string>() == "jsonl")
            return true;
        const std::vector<CLI::App *> chosen = at->get_subcommands();
        if (chosen.empty())
            return false;
        at = chosen.front();
    }
}

// The first word that is no option, when it names no command.
std::optional<std::string> UnknownCommand(CLI::App &app, int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.empty() || word[0] == '-')
            continue;
        const std::vector<CLI::App *> named =
            app.get_subcommands([&](CLI::App *command) { return command->check_name(word); });
        if (named.empty())
            return word;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    // A closed pipe is a failed write that the command reports (exit 1),
    // not a death by signal.
    std::signal(SIGPIPE, SIG_IGN);
    CLI::App app{"rfidlink: talk to UHF RFID readers over LLRP"};
    app.require_subcommand(1);
    char version[RFID_VERSION_TEXT_LENGTH] = {};
    RFID_GetDllVersionInfoA(version);
    app.set_version_flag("--version",
                         std::string("rfidlink " RFIDLINK_TOOL_VERSION " (librfidlink ") + version + ")");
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
        // Help is a success; any other parse failure is a usage error: one
        // line and a hint to the help of the command it concerns, exit 2.
        if (error.get_exit_code() == 0)
            return app.exit(error);
        const std::optional<std::string> unknown = UnknownCommand(app, argc, argv);
        const std::string message =
            unknown ? "'" + *unknown + "' is not a command" : std::string(error.what());
        const std::string command = unknown ? std::string("rfidlink") : ChosenCommand(app);
        std::cerr << "rfidlink: " << message << "\nTry '" << command << " --help' for more information.\n";
        return 2;
    }
    if (!rfidlink::tool::FinishTraceCapture() && exitCode == 0)
        exitCode = 1;
    // A failure with --json is also one JSON object on stdout, unless the
    // command already printed its own.
    if (exitCode == 1 && JsonAsked(app) && !rfidlink::tool::JsonPrinted()) {
        const rfidlink::tool::LastDiagnostic last = rfidlink::tool::LastDiagnosticSaid();
        nlohmann::ordered_json out;
        out["error"] = last.message.empty() ? std::string("failed") : last.message;
        if (last.status) {
            out["status"] = *last.status;
            const char *text = RFID_GetErrorDescriptionA(*last.status);
            out["status_text"] = text != nullptr ? text : "";
        }
        rfidlink::tool::PrintJson(out, rfidlink::tool::JsonLayout::Line);
    }
    return exitCode;
}
