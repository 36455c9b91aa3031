// rfidlink mgmt HOST[:PORT] [--user U] [--https] [--json] [--family F] SUBCOMMAND: reader
// management. Checks the arguments, takes the password from
// RFIDLINK_RM_PASSWORD or the terminal, logs in, runs the subcommand and
// always logs out.
#include "commands.h"
#include "connected_reader.h"
#include "diagnostics.h"
#include "mgmt_args.h"
#include "mgmt_run.h"
#include "mgmt_secret.h"
#include "mgmt_session.h"

#include "log/printable_text.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rfidlink::tool {
namespace {

// Turns a `mgmt` command line into one function to run on a logged-in session, and into an exit
// code. AddMgmtCommand binds the options and subcommands to two shared structs, and its single
// callback calls RunMgmt once the line is parsed. RunMgmt has Choose check the arguments and pick
// the function, then asks for passwords, logs in and passes a Session to that function. Refused
// arguments end with 2 and a failed login with 1; otherwise the function's own result is the exit
// code.
constexpr const char *kPasswordVariable = "RFIDLINK_RM_PASSWORD";
constexpr const char *kFtpPasswordVariable = "RFIDLINK_FTP_PASSWORD";

// A usage error: one line and the hint, exit code 2.
int Usage(const std::string &message)
{
    // Messages can quote words from the command line, such as an unknown family or an unexpected
    // argument, so they go through Printable here, once for all callers.
    return UsageError(log::Printable(message), "mgmt");
}

// Asks for a password; a usage error when there is none to be had.
std::optional<int> ReadPassword(const char *variable, const std::string &prompt, SecretText &out)
{
    // An empty result means the password is in `out`; a value is the exit code the caller must
    // return, with the message already given. Cancelled leaves the switch for the final return,
    // which also covers a value outside the enum.
    switch (ReadSecret(variable, prompt, out)) {
    case SecretOutcome::Read:
        return std::nullopt;
    case SecretOutcome::NoTerminal:
        return Usage(std::string("no terminal to ask for the password on: set ") + variable);
    case SecretOutcome::TooLong:
        return Usage("the password is longer than " + std::to_string(MAX_PATH - 1) + " bytes");
    case SecretOutcome::Cancelled:
        break;
    }
    return Usage("no password given");
}

// The subcommands, each with the checks made before logging in.
struct Chosen {
    // Empty when `refused` is set, and calling an empty std::function throws, so RunMgmt tests
    // `refused` first.
    std::function<int(Session &)> run;
    std::optional<int> refused; // an exit code when the arguments are refused
};

// The pointers belong to the CLI11 app and stay valid as long as it does. Choose calls parsed()
// through them, so a subcommand added here must also be set in AddMgmtCommand and given a branch
// in Choose.
struct Subcommands {
    CLI::App *login, *info, *stats, *profiles, *profilesExport, *profilesImport, *profilesActivate,
        *profilesDelete, *time, *timeSet, *update, *llrp, *llrpSet, *restart;
};

Chosen Choose(const Subcommands &sub, const MgmtArguments &args, const SecretText &ftpPassword)
{
    // The message goes out at once and only the exit code is kept, so the caller has nothing left
    // to print.
    auto refuse = [](const std::string &message) { return Chosen{{}, Usage(message)}; };
    if (sub.login->parsed())
        return {RunLogin, {}};
    if (sub.info->parsed())
        return {RunInfo, {}};
    if (sub.stats->parsed())
        return {RunStats, {}};
    // A parent command counts as parsed when its child is, so children are tested before their
    // parents: `profiles export` would otherwise end up as a plain listing. The same holds for
    // `time set` before `time` and `llrp set` before `llrp`.
    if (sub.profilesExport->parsed()) {
        Parsed<ProfileFile> file = ParseProfileFile(args.profileFile);
        if (!file)
            return refuse(file.error);
        return {[file = *file.value](Session &s) { return RunProfileExport(s, file); }, {}};
    }
    if (sub.profilesImport->parsed()) {
        if (auto name = ParseField(args.profileName, "the profile name"); !name)
            return refuse(name.error);
        // The two lengths are limited together as well, because folder and name make up one path,
        // DIR/NAME.
        if (args.profileName.size() + args.profileFolder.size() >= MAX_PATH)
            return refuse("the folder and the profile name are longer than " + std::to_string(MAX_PATH - 1) +
                          " bytes together");
        return {RunProfileImport, {}};
    }
    if (sub.profilesActivate->parsed() || sub.profilesDelete->parsed()) {
        if (auto name = ParseField(args.profileName, "the profile name"); !name)
            return refuse(name.error);
        const bool activate = sub.profilesActivate->parsed();
        // `activate` is captured by value because the function runs after Choose has returned.
        return {[activate](Session &s) { return RunProfileChoice(s, activate); }, {}};
    }
    if (sub.profiles->parsed())
        return {RunProfileList, {}};
    if (sub.timeSet->parsed()) {
        Parsed<SYSTEMTIME> time = ParseLocalTime(args.time);
        if (!time)
            return refuse(time.error);
        return {[time = *time.value](Session &s) { return RunTimeSet(s, time); }, {}};
    }
    if (sub.time->parsed())
        return {RunTime, {}};
    if (sub.update->parsed()) {
        if (auto source = ParseField(args.source, "the update source"); !source)
            return refuse(source.error);
        if (args.ftpUser.size() >= MAX_PATH)
            return refuse("the FTP user name is longer than " + std::to_string(MAX_PATH - 1) + " bytes");
        // Captured by reference on purpose: the password is still unread at this point. RunMgmt
        // owns the object, fills it after Choose returns and keeps it until the function has run;
        // a copy taken here would stay empty.
        return {[&ftpPassword](Session &s) { return RunUpdate(s, ftpPassword); }, {}};
    }
    if (sub.llrpSet->parsed()) {
        if (args.llrpClient && args.llrpServer.empty())
            return refuse("llrp set --client needs --server ADDR");
        if (!args.llrpClient && !args.llrpServer.empty())
            return refuse("llrp set --server goes with --client");
        // ParseField refuses an empty text, and without --client the address is empty by now, so
        // its verdict counts only for a client.
        if (auto server = ParseField(args.llrpServer, "the server address"); args.llrpClient && !server)
            return refuse(server.error);
        return {RunLlrpSet, {}};
    }
    if (sub.llrp->parsed())
        return {RunLlrp, {}};
    if (sub.restart->parsed())
        return {RunRestart, {}};
    // Reached by `rfidlink mgmt HOST` alone, since the parser is told to accept zero subcommands.
    return refuse("mgmt needs a subcommand (see rfidlink mgmt --help)");
}

int RunMgmt(const Subcommands &sub, const MgmtArguments &args)
{
    const std::optional<uint32_t> family = ParseReaderFamily(args.family);
    if (!family)
        return Usage("unknown reader family '" + args.family + "': expected cgi, xml or handheld");
    if (auto host = ParseField(args.host, "the host"); !host)
        return Usage(host.error);
    // Only the length is checked, so an empty user name passes, unlike an empty host.
    if (args.user.size() >= MAX_PATH)
        return Usage("the user name is longer than " + std::to_string(MAX_PATH - 1) + " bytes");
    SecretText ftpPassword;
    // Runs before the prompts, so a mistyped argument is refused without the user having entered a
    // password.
    const Chosen chosen = Choose(sub, args, ftpPassword);
    if (chosen.refused)
        return *chosen.refused;
    // Both passwords are asked for before the reader is, so a prompt never waits on an open session.
    SecretText password;
    if (auto refused =
            ReadPassword(kPasswordVariable, "Password for " + args.user + "@" + args.host + ": ", password))
        return *refused;
    // Only an update fetched over FTP needs this second password; for a local folder ftpPassword
    // stays as constructed.
    if (sub.update->parsed() && IsFtpSource(args.source))
        if (auto refused = ReadPassword(kFtpPasswordVariable,
                                        args.ftpUser.empty() ? std::string("FTP password: ")
                                                             : "FTP password for " + args.ftpUser + ": ",
                                        ftpPassword))
            return *refused;

    // Starts zeroed, so the bytes after the copied password are zero. The memcpy below has no
    // bound of its own and relies on ReadPassword having turned away a password longer than
    // MAX_PATH - 1 bytes.
    LOGIN_INFOA login{};
    CopyField(login.hostName, args.host);
    CopyField(login.userName, args.user);
    std::memcpy(login.password, password.CStr(), password.Size());
    password.Wipe();
    RFID_HANDLE32 handle = 0;
    const RFID_STATUS status = RFID_LoginA(&handle, &login, *family, args.https ? 1 : 0);
    // Done before the status is looked at, so the copy of the password is cleared whether or not
    // the login worked.
    WipeBytes(&login, sizeof login);
    if (status != RFID_API_SUCCESS) {
        Diagnostic("cannot log in to %s: %s", log::Printable(args.host).c_str(),
                   DescribeStatus(status).c_str());
        return 1;
    }
    // Created only after a successful login, so the returns above leave no session to close. It
    // lives until the chosen function has returned its exit code.
    Session session(handle, args);
    return chosen.run(session);
}

} // namespace

void AddMgmtCommand(CLI::App &app, int &exitCode)
{
    // The options write into this struct during parsing, after this function has returned; the
    // callback's shared_ptr copies keep it and `sub` alive.
    auto args = std::make_shared<MgmtArguments>();
    CLI::App *command = app.add_subcommand("mgmt", "Reader management: log in (password from " +
                                                       std::string(kPasswordVariable) +
                                                       " or the terminal) and run one SUBCOMMAND");
    // The options of `mgmt` are taken after its subcommand too.
    command->fallthrough();
    // A missing or unknown subcommand is a usage error of ours (exit 2), not the parser's.
    command->allow_extras();
    command->require_subcommand(0, 1);
    command->add_option("reader", args->host, "HOST[:PORT] of the reader's management (web) server")
        ->required();
    command->add_option("--user", args->user, "Management user name")->capture_default_str();
    command->add_flag("--https", args->https, "Log in over HTTPS, verifying the reader's certificate");
    command->add_flag("--json", args->json, "Print the result as one JSON object");
    command->add_option("--family", args->family, "Reader family: cgi, xml or handheld")
        ->capture_default_str();

    auto sub = std::make_shared<Subcommands>();
    // CLI11 copies fallthrough and allow_extras from the parent when a subcommand is added. Both
    // must therefore be set above this line, and switching fallthrough off at the end changes
    // `mgmt` alone.
    sub->login = command->add_subcommand("login", "Log in and out: checks the credentials");
    sub->info = command->add_subcommand("info", "System information and reader information");
    sub->stats = command->add_subcommand("stats", "Operation counters of one read point");
    // A given 0 or 65536 already fails in the parser, so RunStats does no range check of its own.
    sub->stats->add_option("--read-point", args->readPoint, "The read point, from 1")
        ->check(CLI::Range(1u, 0xFFFFu))
        ->capture_default_str();
    sub->profiles = command->add_subcommand("profiles", "List the reader's profiles, or change them");
    sub->profilesExport =
        sub->profiles->add_subcommand("export", "Send a profile file (NAME.xml) to the reader");
    sub->profilesExport->add_option("file", args->profileFile, "The profile file")->required();
    sub->profilesExport->add_flag("--activate", args->activate,
                                  "Make it the active profile, saved, replacing one of the same name");
    sub->profilesImport =
        sub->profiles->add_subcommand("import", "Write the reader's profile NAME into DIR/NAME");
    // Import, activate and delete share profileName; that works because only one subcommand can be
    // chosen per run.
    sub->profilesImport->add_option("name", args->profileName, "The profile")->required();
    sub->profilesImport->add_option("dir", args->profileFolder, "The folder")->required();
    sub->profilesActivate = sub->profiles->add_subcommand("activate", "Make a profile the active one");
    sub->profilesActivate->add_option("name", args->profileName, "The profile")->required();
    sub->profilesDelete = sub->profiles->add_subcommand("delete", "Delete a profile");
    sub->profilesDelete->add_option("name", args->profileName, "The profile")->required();
    sub->time = command->add_subcommand("time", "The reader's local time, or `time set`");
    sub->timeSet = sub->time->add_subcommand("set", "Set the reader's local time");
    sub->timeSet->add_option("time", args->time, "YYYY-MM-DDTHH:MM:SS")->required();
    sub->update =
        command->add_subcommand("update", "Start a software update (FTP password from " +
                                              std::string(kFtpPasswordVariable) + " or the terminal)");
    sub->update->add_option("source", args->source, "An ftp:// URL the reader fetches, or a local folder")
        ->required();
    sub->update->add_option("--ftp-user", args->ftpUser, "User name on the FTP server of an ftp:// source");
    sub->update->add_flag("--wait", args->wait, "Show the progress once a second until the update ends");
    sub->llrp = command->add_subcommand("llrp", "The reader's LLRP connection settings, or `llrp set`");
    sub->llrpSet = sub->llrp->add_subcommand("set", "Change the reader's LLRP connection settings");
    sub->llrpSet->add_option("--port", args->llrpPort, "LLRP port")
        ->required()
        ->check(CLI::Range(1u, 65535u));
    sub->llrpSet->add_flag("--client", args->llrpClient, "The reader connects out to --server");
    sub->llrpSet->add_option("--server", args->llrpServer, "The address a client reader connects to");
    sub->restart = command->add_subcommand("restart", "Restart the reader");
    // Only the subcommands hand options on: what `mgmt` itself does not know stays here, a usage error.
    command->fallthrough(false);

    // The subcommands have no callbacks of their own: this one serves them all, and Choose finds
    // out which was parsed.
    command->callback([command, args, sub, &exitCode] {
        // allow_extras makes the parser keep unknown words silently, so they are refused here;
        // `true` also collects those left in subcommands. `mgmt HOST foo` gives "mgmt: unexpected
        // 'foo'" and never reaches a password prompt.
        if (const std::vector<std::string> extra = command->remaining(true); !extra.empty()) {
            exitCode = Usage("mgmt: unexpected '" + extra.front() + "'");
            return;
        }
        exitCode = RunMgmt(*sub, *args);
    });
}

} // namespace rfidlink::tool
