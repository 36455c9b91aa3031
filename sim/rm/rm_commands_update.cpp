// Firmware and OS updates of the emulated reader: the update parameters, the
// start, the progress that advances with each poll, and the response file
// that lists the files an OS update takes.
#include "sim/rm/rm_xml_commands.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace rfidlink::sim::rm {

namespace {

// Moves an emulated update forward without fetching anything. Setting the parameters stores the
// URL that a firmware start needs, while an OS start needs none. Both starts write the same update
// record of the model, so a new start replaces the progress of a running one. Time passes only
// through polls: each one moves a running update a step on, and the poll after 100 sends it to
// idle. Reading the response file fills a separate record and starts no update.
constexpr std::size_t kMaxUrlBytes = 1024;
constexpr std::size_t kMaxResponseFileBytes =
    std::size_t{64} * 1024; // read at most this much of Response.txt

// Clears the progress and the completion flag, so an update started over a running or finished one
// counts from 0 again. The URL, user name and password flag stay, so a firmware start can be
// repeated without new parameters.
void StartUpdate(RmUpdateState &update, std::string imageName)
{
    update.currentStatus = 1;
    update.currentActivity = "Downloading";
    update.imageName = std::move(imageName);
    update.overallProgress = 0;
    update.completionReported = false;
    ++update.startCount;
}

RmOutcome SetFirmwareUpdateParams(const RmCommandContext &c)
{
    const std::string *url = c.command.Argument("imageLocationURL");
    const std::string *user = c.command.Argument("userName");
    // Both checks come before the first write to the model, so a refused request leaves the
    // earlier parameters as they were.
    if (url == nullptr || url->empty() || url->size() > kMaxUrlBytes)
        return InvalidArgument("imageLocationURL");
    if (user != nullptr && user->size() > kMaxNameBytes * 4)
        return InvalidArgument("userName");
    c.model.update.url = *url;
    c.model.update.userName = user != nullptr ? *user : std::string();
    const std::string *password = c.command.Argument("password");
    // An empty password counts as none given.
    c.model.update.passwordGiven = password != nullptr && !password->empty();
    return RmOutcome::Ok();
}

RmOutcome DoFirmwareUpdate(const RmCommandContext &c)
{
    const std::string &url = c.model.update.url;
    if (url.empty())
        return RmOutcome::Fail(kErrNoUpdateParams, "Firmware update parameters not set");
    // The image name is what follows the last slash: "a/b/image.bin" gives "image.bin". A URL
    // without a slash is used whole, and one that ends in a slash gives an empty name.
    const auto slash = url.find_last_of('/');
    StartUpdate(c.model.update, slash == std::string::npos ? url : url.substr(slash + 1));
    return RmOutcome::Ok();
}

RmOutcome GetFirmwareUpdateProgress(const RmCommandContext &c)
{
    RmUpdateState &update = c.model.update;
    // With a step of 25, four polls report 25, 50, 75 and 100, all with status 1. The fifth finds
    // the completion flag set and reports status 0 and "Idle", with the progress still at 100.
    if (update.currentStatus == 1) {
        if (update.completionReported) {
            update.currentStatus = 0;
            update.currentActivity = "Idle";
        } else {
            // The cap lets the equality test below hold for steps that do not divide 100: with 30,
            // the fourth poll turns 120 into 100.
            update.overallProgress =
                std::min<uint32_t>(100, update.overallProgress + c.settings.progressStep);
            update.completionReported = update.overallProgress == 100;
        }
    }
    return RmOutcome::Ok({Value("currentStatus", std::to_string(update.currentStatus)),
                          Value("currentActivity", update.currentActivity),
                          Value("imageName", update.imageName),
                          Value("overallProgress", std::to_string(update.overallProgress))});
}

// A name a client may fetch from the FTP root: printable ASCII, no path.
bool PlainFileName(const std::string &name)
{
    if (name.empty() || name.size() > kMaxResponseFileNameBytes || name.find("..") != std::string::npos)
        return false;
    // Bytes from 0x80 up are refused whether char is signed or not: they are either negative, so
    // below 0x20, or above 0x7E.
    return std::all_of(name.begin(), name.end(),
                       [](char ch) { return ch >= 0x20 && ch < 0x7F && ch != '/' && ch != '\\'; });
}

RmOutcome ProcessResponseFile(const RmCommandContext &c)
{
    // With an empty root the path below would be a plain "Response.txt", looked up in the working
    // directory of the process.
    if (c.settings.ftpRoot.empty())
        return RmOutcome::Fail(kErrResponseFileMissing, "Response file not found");
    std::ifstream file(c.settings.ftpRoot / "Response.txt", std::ios::binary);
    if (!file)
        return RmOutcome::Fail(kErrResponseFileMissing, "Response file not found");
    std::string text(kMaxResponseFileBytes, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer makes read() fail, but its bytes are in place and gcount()
    // counts them. Without this cut the zero bytes after them would be parsed too.
    text.resize(static_cast<std::size_t>(file.gcount()));
    std::vector<std::string> names;
    std::istringstream lines(text);
    for (std::string line; names.size() < kMaxResponseFileNames && std::getline(lines, line);) {
        // The file is opened as binary, so a CRLF line keeps its "\r", which PlainFileName would
        // refuse.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Lines that fail the check, empty ones among them, are skipped and do not count towards
        // the limit. A file with no usable name still succeeds, with an empty list.
        if (PlainFileName(line))
            names.push_back(line);
    }
    const std::string *all = c.command.Argument("updateAllPartitions");
    c.model.responseFile.updateAllPartitions =
        all != nullptr ? BoundedText(*all, kMaxNameBytes) : std::string();
    c.model.responseFile.fileNames = names;
    ++c.model.responseFile.processCount;
    return RmOutcome::Ok({List("returnValue", names)});
}

RmOutcome StartOsUpdate(const RmCommandContext &c)
{
    StartUpdate(c.model.update, "OS");
    ++c.model.responseFile.osUpdateCount;
    return RmOutcome::Ok();
}

constexpr std::array kCommands = {
    RmCommandEntry{"setFirmwareUpdateParams", true, SetFirmwareUpdateParams},
    RmCommandEntry{"doFirmwareUpdate", true, DoFirmwareUpdate},
    RmCommandEntry{"getFirmwareUpdateProgress", false, GetFirmwareUpdateProgress},
    RmCommandEntry{"processResponseFile", false, ProcessResponseFile},
    RmCommandEntry{"startOSupdate", false, StartOsUpdate},
};

} // namespace

// The span views a table with static lifetime, so pointers to its entries, as FindRmCommand
// returns them, stay valid.
std::span<const RmCommandEntry> UpdateCommands()
{
    return kCommands;
}

} // namespace rfidlink::sim::rm
