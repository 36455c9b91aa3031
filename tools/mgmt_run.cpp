// The management subcommands: each calls the library on the session and
// shows the result, readable or as one JSON object.
#include "mgmt_run.h"
#include "diagnostics.h"

#include "log/printable_text.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace rfidlink::tool {
namespace {

using nlohmann::ordered_json;

// Profiles listed from one answer; the library bounds it too.
constexpr uint32_t kMaxProfiles = 4096;
// An update that still runs after this long is reported as a failure.
constexpr int kMaxUpdateWaitSeconds = 2 * 60 * 60;

// nlohmann/json makes an object of a brace list only if each entry is a pair that starts with a
// string; with any other entry the whole list becomes an array. This applies to the other literals
// here too.
ordered_json Memory(const MEMORY_USAGE &m)
{
    return {{"total", m.total}, {"used", m.used}, {"free", m.free}};
}

// Used for both reading and setting, so the two commands print the same keys. Any nonzero isClient
// counts as client.
ordered_json LlrpJson(const LLRP_CONNECTION_CONFIGA &config)
{
    return {{"mode", config.isClient != 0 ? "client" : "server"},
            {"port", config.port},
            {"server_address", Field(config.serverAddress)}};
}

} // namespace

// Makes no library call: RunMgmt has already logged in by the time this runs, so getting here is
// itself the proof that the credentials work.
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

// Both answers are fetched before anything is printed, so a failure of the second call leaves no
// half result on stdout, and with --json main can still write its error object.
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
    // Gives for example "30 used, 70 free of 100" for used 30, free 70 and total 100; the numbers
    // are shown as the library returns them, without a unit.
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
    // These four come from the reader information, the lines above from the system information.
    // Both structs have a location; the text shows the reader's, while the JSON holds each under
    // its own object.
    Line("Name", Field(reader.name));
    Line("Description", Field(reader.description));
    Line("Location", Field(reader.location));
    Line("Contact", Field(reader.contact));
    return 0;
}

int RunStats(Session &session)
{
    // Pairs each printed name with a pointer to the matching member of READER_STATS. Both output
    // forms loop over this table, so a new counter needs one row here, and the row order is the
    // output order. The names are also the JSON keys, so renaming one changes what scripts read.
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
        // The read point goes in first and ordered_json keeps insertion order, so it stays ahead
        // of the counters.
        ordered_json out{{"read_point", readPoint}};
        for (const auto &[name, member] : kCounters)
            out[name] = {{"success", (stats.*member).successCount},
                         {"failure", (stats.*member).failureCount}};
        PrintJson(out);
        return 0;
    }
    std::printf("Read point %u\n", readPoint);
    // The longest name in the table has 43 characters and fits the 44 wide column; a name longer
    // than 44 would push its numbers out of line. The rows below must use the same widths.
    std::printf("%-44s %10s %10s\n", "operation", "success", "failure");
    for (const auto &[name, member] : kCounters)
        std::printf("%-44s %10u %10u\n", name, (stats.*member).successCount, (stats.*member).failureCount);
    return 0;
}

// Copies the names out of the library's array into strings, then marks the active one. A null
// array gives an empty list and exit code 0, null entries are skipped, and strnlen stops at
// MAX_PATH bytes if a name has no terminator.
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
    // With "A" active among "A" and "B" this prints "* A" and then "B" indented by two spaces, so
    // the names line up.
    for (const std::string &name : names)
        std::printf("%s %s\n", name == active ? "*" : " ", log::Printable(name).c_str());
    return 0;
}

// Export means towards the reader and import means from it, following the library's function
// names. Done receives the status together with the success text and JSON, which are built before
// anyone knows whether the call worked.
int RunProfileExport(Session &session, const ProfileFile &file)
{
    const bool activate = session.Args().activate;
    const RFID_STATUS status = RFID_ExportProfileToReaderA(session.Handle(), file.name.c_str(),
                                                           file.folder.c_str(), activate ? 1 : 0);
    return Done(session, status, std::string(activate ? "sent and activated " : "sent ") + file.name,
                {{"profile", file.name}, {"activated", activate}});
}

// Relies on Choose having checked the name and the combined length of folder and name; nothing is
// checked again here.
int RunProfileImport(Session &session)
{
    const MgmtArguments &args = session.Args();
    const RFID_STATUS status =
        RFID_ImportProfileFromReaderA(session.Handle(), args.profileName.c_str(), args.profileFolder.c_str());
    return Done(session, status, "wrote " + args.profileName + " into " + args.profileFolder,
                {{"profile", args.profileName}, {"folder", args.profileFolder}});
}

// One function for two calls that differ only in the library function and the wording. The JSON
// key changes with the choice: activating "p" gives "activated": true beside the profile, deleting
// it gives "deleted": true.
int RunProfileChoice(Session &session, bool activate)
{
    const std::string &name = session.Args().profileName;
    const RFID_STATUS status = activate ? RFID_SetActiveProfileA(session.Handle(), name.c_str())
                                        : RFID_DeleteProfileA(session.Handle(), name.c_str());
    return Done(session, status, (activate ? "activated " : "deleted ") + name,
                {{"profile", name}, {activate ? "activated" : "deleted", true}});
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

// `time` is taken by value because the library call wants the address of a modifiable SYSTEMTIME,
// while the copy held by the lambda in Choose is const. The result repeats the time that was sent;
// it is not read back from the reader.
int RunTimeSet(Session &session, SYSTEMTIME time)
{
    const std::string text = FormatLocalTime(time);
    return Done(session, RFID_SetLocalTime(session.Handle(), &time), "set the time to " + text,
                {{"time", text}});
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
    // The address is shown only for a client here, whereas the JSON carries server_address in both
    // modes so that its keys do not vary.
    if (config.isClient != 0)
        Line("Server address", Field(config.serverAddress));
    return 0;
}

// Sends a complete configuration built from the arguments and prints that same struct, not one
// read back. Without --client the address is empty, because Choose refuses --server on its own;
// `--port 5084` alone then reports "LLRP server on port 5084".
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

// The wording is "requested" because nothing here waits for the reader to come back.
int RunRestart(Session &session)
{
    return Done(session, RFID_Restart(session.Handle()), "restart requested", {{"restart", true}});
}

// The library's progress is asked for once a second until the update is no longer monitored.
int RunUpdate(Session &session, const SecretText &ftpPassword)
{
    const MgmtArguments &args = session.Args();
    FTP_LOGIN_INFOA source{};
    CopyField(source.hostName, args.source);
    CopyField(source.userName, args.ftpUser);
    std::memcpy(source.password, ftpPassword.CStr(), ftpPassword.Size());
    const RFID_STATUS started = RFID_UpdateSoftwareA(session.Handle(), &source);
    // Cleared before the status is tested, so a failed start does not leave the password behind
    // either.
    WipeBytes(&source, sizeof source);
    if (started != RFID_API_SUCCESS)
        return session.Fail(started);
    // Printed once at most, at the end. The failure returns further down print no JSON, which
    // leaves main free to write its error object as the only document on stdout.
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
    // `second` counts polls, with a pause of one second after each, so the real time is a little
    // longer than the count because the calls take time too.
    for (int second = 0;; ++second) {
        UPDATE_STATUS_INFOA now{};
        const RFID_STATUS status = RFID_GetUpdateStatusA(session.Handle(), &now);
        // This status is the normal way out, so it must be tested before the general failure
        // check. If the first poll already returns it, `seen` stays false and last_progress is
        // left out of the JSON.
        if (status == RFID_API_NO_UPDATE_IN_PROGRESS)
            break;
        if (status != RFID_API_SUCCESS)
            return session.Fail(status);
        // Prints only when percentage or text has changed. `seen` forces the first line: `last`
        // starts zeroed, so a first answer of 0 % with an empty text would otherwise look
        // unchanged.
        if (!seen || now.percentComplete != last.percentComplete ||
            Field(now.statusText) != Field(last.statusText)) {
            std::fprintf(progress, "%3u%% %s\n", now.percentComplete,
                         log::Printable(Field(now.statusText)).c_str());
            // stdout is buffered when it goes to a pipe or file, and the lines would otherwise
            // arrive late and in bulk.
            std::fflush(progress);
        }
        last = now;
        seen = true;
        // The limit is 7200, reached after 7200 pauses. Only the watching ends here; nothing tells
        // the reader to stop the update.
        if (second >= kMaxUpdateWaitSeconds) {
            Diagnostic("the update still runs after %d seconds", kMaxUpdateWaitSeconds);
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

} // namespace rfidlink::tool
