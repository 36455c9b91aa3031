// The CGI family's software update and its progress.
//
// The reader fetches the update itself from the FTP location it is given.
// While it updates, its web session restarts: the progress query logs in
// again with the reader's administrator account (a library setting) and
// reads the page the login leads to:
//   "/cgi-bin/mainPage"          no update runs (602, "No update in progress")
//   "All files are up to date"   the update is over (602 with that text, 100 %)
//   "Rebooting"                  the reader restarts into the new software
//   "Downloading"                the update page: one "Allocating <file> <size>" line per file,
//                                then after "Updating Flash Memory:" a
//                                "Writing <file> <percent>%" line per step written so far,
//                                so a file may have several
// The percentage complete is sum(size * percent) / sum(size) over the files,
// each file counted with the percentage of its last "Writing" line (the
// earlier ones are stale); a file not reached counts 0 %. The status text
// names the file written last. While the reader reboots, the progress
// reached stays shown (below 100 %, so the monitor keeps asking).
#include "rm/cgi_handler.h"

#include "platform/text.h"
#include "rm/cgi_page_text.h"
#include "rm/ftp_transfer.h"
#include "rm/record_text.h"

#include <algorithm>
#include <map>

namespace rfidlink::rm {

namespace {

constexpr std::size_t kMaxUpdateLines = 1024;
constexpr std::size_t kMaxUpdateLineLength = 512;
constexpr std::size_t kMaxUpdateFiles = 256;
constexpr std::size_t kMaxFileName = 64;
// Sizes beyond this are taken as this, so the weighted sum cannot overflow.
constexpr uint64_t kMaxFileSize = uint64_t{1} << 40;
constexpr std::size_t kMaxSizeDigits = 13;

void SetText(UPDATE_STATUS_INFO &status, std::string_view text)
{
    std::wstring wide;
    platform::Utf8ToWide(std::string(text), wide);
    CopyToField(wide, status.statusText);
}

// The whitespace-separated words of a line, at most `count`.
std::vector<std::string_view> Words(std::string_view line, std::size_t count)
{
    std::vector<std::string_view> words;
    while (words.size() < count) {
        const std::size_t begin = line.find_first_not_of(" \t");
        if (begin == std::string_view::npos)
            break;
        line.remove_prefix(begin);
        const std::size_t end = line.find_first_of(" \t");
        words.push_back(line.substr(0, end));
        if (end == std::string_view::npos)
            break;
        line.remove_prefix(end);
    }
    return words;
}

// The number at the start of `word` (digits, then anything); nullopt without digits.
std::optional<uint64_t> Number(std::string_view word, uint64_t limit)
{
    uint64_t value = 0;
    std::size_t digits = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            break;
        if (++digits <= kMaxSizeDigits)
            value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (digits == 0)
        return std::nullopt;
    return std::min(value, limit);
}

struct UpdateProgress {
    uint32_t percent = 0;
    std::string current; // the file written last
};

struct UpdateFile {
    uint64_t size = 0;
    uint64_t percent = 0; // of its last "Writing" line
};

UpdateProgress ReadDownloadPage(std::string_view page)
{
    // By the name as the page has it (a line is bounded), so that names alike
    // in their first characters stay apart; cut only for showing.
    std::map<std::string_view, UpdateFile> files;
    bool flashing = false;
    UpdateProgress progress;
    for (std::string_view line : CgiLines(page, kMaxUpdateLines, kMaxUpdateLineLength)) {
        if (line.find("Updating Flash Memory:") != std::string_view::npos) {
            flashing = true;
            continue;
        }
        const std::vector<std::string_view> words = Words(line, 3);
        if (words.size() < 3)
            continue;
        const std::string_view name = words[1];
        if (!flashing && words[0] == "Allocating" && files.size() < kMaxUpdateFiles) {
            if (const std::optional<uint64_t> size = Number(words[2], kMaxFileSize))
                files.emplace(name, UpdateFile{*size, 0});
        } else if (flashing && words[0] == "Writing") {
            const auto file = files.find(name);
            const std::optional<uint64_t> percent = Number(words[2], 100);
            if (file != files.end() && percent) {
                file->second.percent = *percent;
                progress.current = CgiPrintable(name, kMaxFileName);
            }
        }
    }
    uint64_t total = 0;
    uint64_t done = 0;
    for (const auto &[name, file] : files) {
        total += file.size;
        done += file.size * file.percent;
    }
    if (total > 0)
        progress.percent = static_cast<uint32_t>(std::min<uint64_t>(done / total, 100));
    return progress;
}

} // namespace

RFID_STATUS CProxyCommandHandlerZQ::UpdateSoftware(const FTP_LOGIN_INFO &source)
{
    // The reader puts these into FTP commands of its own.
    if (!IsFtpAccountText(source))
        return Fail(RFID_API_PARAM_ERROR, "CProxyCommandHandlerZQ::UpdateSoftware", kFtpAccountTextRefused);
    std::string password = FieldUtf8(source.password);
    std::string page = "/cgi-bin/coreProxy?oper=OSUpdate&server=" + UrlEncode(FieldUtf8(source.hostName)) +
                       "&user=" + UrlEncode(FieldUtf8(source.userName)) + "&pswd=" + UrlEncode(password) +
                       "&snmp=";
    std::fill(password.begin(), password.end(), '\0');
    const RFID_STATUS status = ProcessRequest(page, true).status;
    std::fill(page.begin(), page.end(), '\0');
    m_lastProgress = 0;
    return status;
}

RFID_STATUS CProxyCommandHandlerZQ::GetUpdateStatus(UPDATE_STATUS_INFO &status)
{
    return PollUpdateStatus(status, {});
}

RFID_STATUS CProxyCommandHandlerZQ::PollUpdateStatus(UPDATE_STATUS_INFO &status, const std::stop_token &stop)
{
    std::string page = LoginPage(m_settings.adminUser, m_settings.adminPassword);
    const CgiReply reply = ProcessRequest(page, true, stop);
    std::fill(page.begin(), page.end(), '\0');
    if (!reply.received) {
        SetText(status, "No response from reader");
        return reply.status;
    }
    if (reply.status != RFID_API_SUCCESS)
        return reply.status;
    const std::string_view text = reply.text;
    if (text.find("/cgi-bin/mainPage") != std::string_view::npos) {
        SetText(status, "No update in progress");
        m_lastProgress = 0;
        return RFID_API_NO_UPDATE_IN_PROGRESS;
    }
    if (text.find("All files are up to date") != std::string_view::npos) {
        SetText(status, "All files are up to date");
        status.percentComplete = 100;
        m_lastProgress = 0;
        return RFID_API_NO_UPDATE_IN_PROGRESS;
    }
    if (text.find("Rebooting") != std::string_view::npos) {
        SetText(status, "Rebooting");
        status.percentComplete = std::min<uint32_t>(m_lastProgress, 99);
        return RFID_API_SUCCESS;
    }
    if (text.find("Downloading") != std::string_view::npos) {
        const UpdateProgress progress = ReadDownloadPage(text);
        status.percentComplete = progress.percent;
        m_lastProgress = progress.percent;
        SetText(status, progress.percent >= 100
                            ? std::string_view("All files are up to date")
                            : std::string_view(progress.current.empty() ? std::string_view("Downloading")
                                                                        : progress.current));
        return RFID_API_SUCCESS;
    }
    SetText(status, "No response from reader");
    return RFID_API_RM_COMMAND_FAILED;
}

} // namespace rfidlink::rm
