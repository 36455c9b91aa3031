// rfidlink mgmt HOST[:PORT] [--user U] [--https] [--json] [--family F] SUBCOMMAND: reader
// management. Logs in (the password from RFIDLINK_RM_PASSWORD or the
// terminal), runs one management call or a few, and always logs out.
#include "commands.h"
#include "connected_reader.h"
#include "mgmt_args.h"
#include "mgmt_secret.h"

#include "log/printable_text.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace rfidlink::tool {
namespace {

using nlohmann::ordered_json;

constexpr const char *kPasswordVariable = "RFIDLINK_RM_PASSWORD";
constexpr const char *kFtpPasswordVariable = "RFIDLINK_FTP_PASSWORD";
// Profiles listed from one answer; the library bounds it too.
constexpr uint32_t kMaxProfiles = 4096;
// An update that still runs after this long is reported as a failure.
constexpr int kMaxUpdateWaitSeconds = 2 * 60 * 60;

struct MgmtArguments {
    std::string host;
    std::string user = "admin";
    bool https = false;
    bool json = false;
    std::string family = "xml";
    uint32_t readPoint = 1;
    std::string profileFile;
    bool activate = false;
    std::string profileName;
    std::string profileFolder;
    std::string time;
    std::string source;
    std::string ftpUser;
    bool wait = false;
    uint32_t llrpPort = 0;
    bool llrpClient = false;
    std::string llrpServer;
};

// A text of the reader's record: at most its field, terminated or not.
std::string Field(const char (&text)[MAX_PATH])
{
    return std::string(text, strnlen(text, MAX_PATH));
}

void CopyField(char (&field)[MAX_PATH], const std::string &text)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

void PrintJson(const ordered_json &out)
{
    std::printf("%s\n", out.dump(2, ' ', false, ordered_json::error_handler_t::replace).c_str());
}

void Line(const std::string &label, const std::string &value)
{
    std::printf("%-20s %s\n", label.c_str(), log::Printable(value).c_str());
}

// A logged-in management session; logs out however the command ends.
class Session {
public:
    Session(RFID_HANDLE32 handle, const MgmtArguments &args) : m_handle(handle), m_args(args) {}
    ~Session() { RFID_Logout(m_handle); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    RFID_HANDLE32 Handle() const { return m_handle; }
    const MgmtArguments &Args() const { return m_args; }

    // Reports a failed call with the handle's last-error detail, read while
    // the session still holds it; exit code 1.
    int Fail(RFID_STATUS status) const
    {
        std::fprintf(stderr, "rfidlink: %s\n", DescribeStatus(status, m_handle).c_str());
        return 1;
    }

private:
    RFID_HANDLE32 m_handle;
    const MgmtArguments &m_args;
};

int RunLogin(Session &session)
{
    const MgmtArguments &args = session.Args();
    if (args.json)
        PrintJson({{"host", args.host}, {"user", args.user}, {"logged_in", true}});
    else
        std::printf("logged in to %s as %s\n", log::Printable(args.host).c_str(),
                    log::Printable(args.user).c_str());
    return 0;
}

ordered_json Memory(const MEMORY_USAGE &m)
{
    return {{"total", m.total}, {"used", m.used}, {"free", m.free}};
}

int RunInfo(Session &session)
{
    const RFID_HANDLE32 handle = session.Handle();
    SYSTEM_INFOA system{};
    if (const RFID_STATUS status = RFID_GetSystemInfoA(handle, &system); status != RFID_API_SUCCESS)
        return session.Fail(status);
    READER_INFOA reader{};
    if (const RFID_STATUS status = RFID_GetReaderInfoA(handle, &reader); status != RFID_API_SUCCESS)
        return session.Fail(status);
    const ordered_json out{{"system",
                            {{"reader_name", Field(system.readerName)},
                             {"software_version", Field(system.softwareVersion)},
                             {"serial_number", Field(system.serialNumber)},
                             {"location", Field(system.location)},
                             {"up_time", Field(system.upTime)},
                             {"cpu_user_percent", system.cpuUser},
                             {"cpu_system_percent", system.cpuSystem},
                             {"ram", Memory(system.ram)},
                             {"flash", Memory(system.flash)}}},
                           {"reader",
                            {{"name", Field(reader.name)},
                             {"description", Field(reader.description)},
                             {"location", Field(reader.location)},
                             {"contact", Field(reader.contact)}}}};
    if (session.Args().json) {
        PrintJson(out);
        return 0;
    }
    auto memory = [](const MEMORY_USAGE &m) {
        return std::to_string(m.used) + " used, " + std::to_string(m.free) + " free of " +
               std::to_string(m.total);
    };
    Line("Reader name", Field(system.readerName));
    Line("Software version", Field(system.softwareVersion));
    Line("Serial number", Field(system.serialNumber));
    Line("Up time", Field(system.upTime));
    Line("CPU",
         "user " + std::to_string(system.cpuUser) + " %, system " + std::to_string(system.cpuSystem) + " %");
    Line("RAM", memory(system.ram));
    Line("Flash", memory(system.flash));
    Line("Name", Field(reader.name));
    Line("Description", Field(reader.description));
    Line("Location", Field(reader.location));
    Line("Contact", Field(reader.contact));
    return 0;
}

int RunStats(Session &session)
{
    static constexpr std::pair<const char *, RM_OPERATION_COUNT READER_STATS::*> kCounters[] = {
        {"identification", &READER_STATS::identification},
        {"memory_read", &READER_STATS::memoryRead},
        {"write", &READER_STATS::write},
        {"kill", &READER_STATS::kill},
        {"lock", &READER_STATS::lock},
        {"block_erase", &READER_STATS::blockErase},
        {"block_write", &READER_STATS::blockWrite},
        {"block_permalock", &READER_STATS::blockPermalock},
        {"nxp_change_eas", &READER_STATS::nxpChangeEAS},
        {"nxp_eas_alarm", &READER_STATS::nxpEASAlarm},
        {"nxp_set_quiet", &READER_STATS::nxpSetQuiet},
        {"nxp_reset_quiet", &READER_STATS::nxpResetQuiet},
        {"nxp_calibrate", &READER_STATS::nxpCalibrate},
        {"nxp_change_config", &READER_STATS::nxpChangeConfig},
        {"fujitsu_change_word_lock", &READER_STATS::fujitsuChangeWordLock},
        {"fujitsu_change_block_lock", &READER_STATS::fujitsuChangeBlockLock},
        {"fujitsu_read_block_lock", &READER_STATS::fujitsuReadBlockLock},
        {"fujitsu_change_block_or_area_group_password", &READER_STATS::fujitsuChangeBlockOrAreaGroupPassword},
        {"fujitsu_burst_write", &READER_STATS::fujitsuBurstWrite},
        {"fujitsu_burst_erase", &READER_STATS::fujitsuBurstErase},
        {"fujitsu_area_read_lock", &READER_STATS::fujitsuAreaReadLock},
        {"fujitsu_area_write_lock", &READER_STATS::fujitsuAreaWriteLock},
        {"fujitsu_area_write_lock_without_password", &READER_STATS::fujitsuAreaWriteLockWithoutPassword},
        {"impinj_qt", &READER_STATS::impinjQT},
    };
    READER_STATS stats{};
    const uint32_t readPoint = session.Args().readPoint;
    if (const RFID_STATUS status = RFID_GetReaderStats(session.Handle(), readPoint, &stats);
        status != RFID_API_SUCCESS)
        return session.Fail(status);
    if (session.Args().json) {
        ordered_json out{{"read_point", readPoint}};
        for (const auto &[name, member] : kCounters)
            out[name] = {{"success", (stats.*member).successCount},
                         {"failure", (stats.*member).failureCount}};
        PrintJson(out);
        return 0;
    }
    std::printf("Read point %u\n", readPoint);
    std::printf("%-44s %10s %10s\n", "operation", "success", "failure");
    for (const auto &[name, member] : kCounters)
        std::printf("%-44s %10u %10u\n", name, (stats.*member).successCount, (stats.*member).failureCount);
    return 0;
}

int RunProfileList(Session &session)
{
    PROFILE_LISTA list{};
    if (const RFID_STATUS status = RFID_GetProfileListA(session.Handle(), &list); status != RFID_API_SUCCESS)
        return session.Fail(status);
    std::vector<std::string> names;
    if (list.pProfileNames != nullptr)
        for (uint32_t i = 0; i < list.numProfiles && i < kMaxProfiles; ++i)
            if (const char *name = list.pProfileNames[i]; name != nullptr)
                names.emplace_back(name, strnlen(name, MAX_PATH));
    const std::string active = Field(list.activeProfileName);
    if (session.Args().json) {
        PrintJson({{"active", active}, {"profiles", names}});
        return 0;
    }
    for (const std::string &name : names)
        std::printf("%s %s\n", name == active ? "*" : " ", log::Printable(name).c_str());
    return 0;
}

// The outcome of a call that changes something: a line, or {"ok": true, ...}.
int Done(Session &session, RFID_STATUS status, const std::string &text, ordered_json json)
{
    if (status != RFID_API_SUCCESS)
        return session.Fail(status);
    if (session.Args().json) {
        json["ok"] = true;
        PrintJson(json);
    } else {
        std::printf("%s\n", log::Printable(text).c_str());
    }
    return 0;
}

int RunProfileExport(Session &session, const ProfileFile &file)
{
    const bool activate = session.Args().activate;
    const RFID_STATUS status = RFID_ExportProfileToReaderA(session.Handle(), file.name.c_str(),
                                                           file.folder.c_str(), activate ? 1 : 0);
    return Done(session, status, std::string(activate ? "sent and activated " : "sent ") + file.name,
                {{"profile", file.name}, {"activated", activate}});
}

int RunProfileImport(Session &session)
{
    const MgmtArguments &args = session.Args();
    const RFID_STATUS status =
        RFID_ImportProfileFromReaderA(session.Handle(), args.profileName.c_str(), args.profileFolder.c_str());
    return Done(session, status, "wrote " + args.profileName + " into " + args.profileFolder,
                {{"profile", args.profileName}, {"folder", args.profileFolder}});
}

int RunTime(Session &session)
{
    SYSTEMTIME time{};
    if (const RFID_STATUS status = RFID_GetLocalTime(session.Handle(), &time); status != RFID_API_SUCCESS)
        return session.Fail(status);
    const std::string text = FormatLocalTime(time);
    if (session.Args().json)
        PrintJson({{"time", text}});
    else
        std::printf("%s\n", text.c_str());
    return 0;
}

int RunTimeSet(Session &session, SYSTEMTIME time)
{
    const std::string text = FormatLocalTime(time);
    return Done(session, RFID_SetLocalTime(session.Handle(), &time), "set the time to " + text,
                {{"time", text}});
}

ordered_json LlrpJson(const LLRP_CONNECTION_CONFIGA &config)
{
    return {{"mode", config.isClient != 0 ? "client" : "server"},
            {"port", config.port},
            {"server_address", Field(config.serverAddress)}};
}

int RunLlrp(Session &session)
{
    LLRP_CONNECTION_CONFIGA config{};
    if (const RFID_STATUS status = RFID_GetLLRPConnectionConfigA(session.Handle(), &config);
        status != RFID_API_SUCCESS)
        return session.Fail(status);
    if (session.Args().json) {
        PrintJson(LlrpJson(config));
        return 0;
    }
    Line("Mode", config.isClient != 0 ? "client" : "server");
    Line("Port", std::to_string(config.port));
    if (config.isClient != 0)
        Line("Server address", Field(config.serverAddress));
    return 0;
}

int RunLlrpSet(Session &session)
{
    const MgmtArguments &args = session.Args();
    LLRP_CONNECTION_CONFIGA config{};
    config.port = args.llrpPort;
    config.isClient = args.llrpClient ? 1 : 0;
    CopyField(config.serverAddress, args.llrpServer);
    const RFID_STATUS status = RFID_SetLLRPConnectionConfigA(session.Handle(), &config);
    return Done(session, status,
                args.llrpClient ? "LLRP client of " + args.llrpServer + ":" + std::to_string(args.llrpPort)
                                : "LLRP server on port " + std::to_string(args.llrpPort),
                LlrpJson(config));
}

int RunRestart(Session &session)
{
    return Done(session, RFID_Restart(session.Handle()), "restart requested", {{"restart", true}});
}

// Starts the update; with --wait, shows the library's progress once a second
// until the update is no longer monitored.
int RunUpdate(Session &session, const SecretText &ftpPassword)
{
    const MgmtArguments &args = session.Args();
    FTP_LOGIN_INFOA source{};
    CopyField(source.hostName, args.source);
    CopyField(source.userName, args.ftpUser);
    std::memcpy(source.password, ftpPassword.CStr(), ftpPassword.Size());
    const RFID_STATUS started = RFID_UpdateSoftwareA(session.Handle(), &source);
    WipeBytes(&source, sizeof source);
    if (started != RFID_API_SUCCESS)
        return session.Fail(started);
    ordered_json out{{"source", args.source}, {"started", true}};
    if (!args.json)
        std::printf("update started from %s\n", log::Printable(args.source).c_str());
    if (!args.wait) {
        if (args.json)
            PrintJson(out);
        return 0;
    }
    // Progress is for the user: on stdout as text, on stderr beside the one JSON object.
    std::FILE *progress = args.json ? stderr : stdout;
    UPDATE_STATUS_INFOA last{};
    bool seen = false;
    for (int second = 0;; ++second) {
        UPDATE_STATUS_INFOA now{};
        const RFID_STATUS status = RFID_GetUpdateStatusA(session.Handle(), &now);
        if (status == RFID_API_NO_UPDATE_IN_PROGRESS)
            break;
        if (status != RFID_API_SUCCESS)
            return session.Fail(status);
        if (!seen || now.percentComplete != last.percentComplete ||
            Field(now.statusText) != Field(last.statusText)) {
            std::fprintf(progress, "%3u%% %s\n", now.percentComplete,
                         log::Printable(Field(now.statusText)).c_str());
            std::fflush(progress);
        }
        last = now;
        seen = true;
        if (second >= kMaxUpdateWaitSeconds) {
            std::fprintf(stderr, "rfidlink: the update still runs after %d seconds\n", kMaxUpdateWaitSeconds);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (seen)
        out["last_progress"] = {{"percent", last.percentComplete}, {"status", Field(last.statusText)}};
    if (args.json)
        PrintJson(out);
    else
        std::printf("update no longer in progress\n");
    return 0;
}

// A usage error: one line, exit code 2.
int Usage(const std::string &message)
{
    std::fprintf(stderr, "rfidlink: %s\n", log::Printable(message).c_str());
    return 2;
}

// Asks for a password; a usage error when there is none to be had.
std::optional<int> ReadPassword(const char *variable, const std::string &prompt, SecretText &out)
{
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
    std::function<int(Session &)> run;
    std::optional<int> refused; // an exit code when the arguments are refused
};

struct Subcommands {
    CLI::App *login, *info, *stats, *profiles, *profilesExport, *profilesImport, *profilesActivate,
        *profilesDelete, *time, *timeSet, *update, *llrp, *llrpSet, *restart;
};

Chosen Choose(const Subcommands &sub, const MgmtArguments &args, const SecretText &ftpPassword)
{
    auto refuse = [](const std::string &message) { return Chosen{{}, Usage(message)}; };
    if (sub.login->parsed())
        return {RunLogin, {}};
    if (sub.info->parsed())
        return {RunInfo, {}};
    if (sub.stats->parsed())
        return {RunStats, {}};
    if (sub.profilesExport->parsed()) {
        Parsed<ProfileFile> file = ParseProfileFile(args.profileFile);
        if (!file)
            return refuse(file.error);
        return {[file = *file.value](Session &s) { return RunProfileExport(s, file); }, {}};
    }
    if (sub.profilesImport->parsed()) {
        if (auto name = ParseField(args.profileName, "the profile name"); !name)
            return refuse(name.error);
        if (args.profileName.size() + args.profileFolder.size() >= MAX_PATH)
            return refuse("the folder and the profile name are longer than " + std::to_string(MAX_PATH - 1) +
                          " bytes together");
        return {RunProfileImport, {}};
    }
    if (sub.profilesActivate->parsed() || sub.profilesDelete->parsed()) {
        if (auto name = ParseField(args.profileName, "the profile name"); !name)
            return refuse(name.error);
        const bool activate = sub.profilesActivate->parsed();
        return {[activate](Session &s) {
                    const std::string &name = s.Args().profileName;
                    const RFID_STATUS status = activate ? RFID_SetActiveProfileA(s.Handle(), name.c_str())
                                                        : RFID_DeleteProfileA(s.Handle(), name.c_str());
                    return Done(s, status, (activate ? "activated " : "deleted ") + name,
                                {{"profile", name}, {activate ? "activated" : "deleted", true}});
                },
                {}};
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
        return {[&ftpPassword](Session &s) { return RunUpdate(s, ftpPassword); }, {}};
    }
    if (sub.llrpSet->parsed()) {
        if (args.llrpClient && args.llrpServer.empty())
            return refuse("llrp set --client needs --server ADDR");
        if (!args.llrpClient && !args.llrpServer.empty())
            return refuse("llrp set --server goes with --client");
        if (auto server = ParseField(args.llrpServer, "the server address"); args.llrpClient && !server)
            return refuse(server.error);
        return {RunLlrpSet, {}};
    }
    if (sub.llrp->parsed())
        return {RunLlrp, {}};
    if (sub.restart->parsed())
        return {RunRestart, {}};
    return refuse("mgmt needs a subcommand (see rfidlink mgmt --help)");
}

int RunMgmt(const Subcommands &sub, const MgmtArguments &args)
{
    const std::optional<uint32_t> family = ParseReaderFamily(args.family);
    if (!family)
        return Usage("unknown reader family '" + args.family + "': expected cgi, xml or handheld");
    if (auto host = ParseField(args.host, "the host"); !host)
        return Usage(host.error);
    if (args.user.size() >= MAX_PATH)
        return Usage("the user name is longer than " + std::to_string(MAX_PATH - 1) + " bytes");
    SecretText ftpPassword;
    const Chosen chosen = Choose(sub, args, ftpPassword);
    if (chosen.refused)
        return *chosen.refused;
    // Both passwords are asked for before the reader is, so a prompt never waits on an open session.
    SecretText password;
    if (auto refused =
            ReadPassword(kPasswordVariable, "Password for " + args.user + "@" + args.host + ": ", password))
        return *refused;
    if (sub.update->parsed() && IsFtpSource(args.source))
        if (auto refused =
                ReadPassword(kFtpPasswordVariable, "FTP password for " + args.ftpUser + ": ", ftpPassword))
            return *refused;

    LOGIN_INFOA login{};
    CopyField(login.hostName, args.host);
    CopyField(login.userName, args.user);
    std::memcpy(login.password, password.CStr(), password.Size());
    password.Wipe();
    RFID_HANDLE32 handle = 0;
    const RFID_STATUS status = RFID_LoginA(&handle, &login, *family, args.https ? 1 : 0);
    WipeBytes(&login, sizeof login);
    if (status != RFID_API_SUCCESS) {
        std::fprintf(stderr, "rfidlink: cannot log in to %s: %s\n", log::Printable(args.host).c_str(),
                     DescribeStatus(status).c_str());
        return 1;
    }
    Session session(handle, args);
    return chosen.run(session);
}

} // namespace

void AddMgmtCommand(CLI::App &app, int &exitCode)
{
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
    sub->login = command->add_subcommand("login", "Log in and out: checks the credentials");
    sub->info = command->add_subcommand("info", "System information and reader information");
    sub->stats = command->add_subcommand("stats", "Operation counters of one read point");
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

    command->callback([command, args, sub, &exitCode] {
        if (const std::vector<std::string> extra = command->remaining(true); !extra.empty()) {
            exitCode = Usage("mgmt: unexpected '" + extra.front() + "' (see rfidlink mgmt --help)");
            return;
        }
        exitCode = RunMgmt(*sub, *args);
    });
}

} // namespace rfidlink::tool
