// The XML family's software update and its progress.
//
// An update comes either from an FTP location, which the reader fetches
// itself, or from a folder of this machine: then the reader's response file
// goes up first, the reader answers with the files it needs, and those go
// up after the update utility and the OS image, before the update starts.
// The file names in that answer come from the reader: a name that is not a
// plain file name (a separator, "..", a control character) is refused, so no
// reply can make the library read outside the folder.
#include "rm/xml_handler.h"

#include "platform/text.h"
#include "rm/ftp_transfer.h"
#include "rm/record_text.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace rfidlink::rm {

namespace {

// Starts an update by one of two routes, chosen from the text of the source location, and reports
// how far it has got. Both routes end with a start command and then set m_lastProgress and
// m_heldProgress to 0. GetUpdateStatus carries those two values from poll to poll to smooth the
// percentage, and clears them when no update is running. On the folder route every upload has to
// succeed before the start command is sent, so a missing file or failed transfer ends the attempt
// early.
constexpr uint32_t kIdUpdateProgress = 104;
constexpr uint32_t kIdUpdateParams = 806;
constexpr uint32_t kIdUpdateStart = 804;
constexpr uint32_t kIdResponseFile = 105;
constexpr uint32_t kIdOsUpdate = 106;
constexpr std::size_t kMaxUpdateFiles = 256;
// Progress that jumps by this much to completion is shown only once the reader repeats it.
constexpr uint32_t kProgressJump = 10;

constexpr const char *kResponseFile = "Response.txt";
// These go through Upload like the listed files but are placed ahead of them, in this order.
constexpr const char *kFixedUploads[] = {"FlashUpdateUtility.dll", "OSUpdVeltra.exe"};

bool ContainsNoCase(std::wstring_view text, std::wstring_view part)
{
    // Folds A to Z only; other letters have to match exactly.
    auto lower = [](wchar_t c) {
        return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](wchar_t a, wchar_t b) { return lower(a) == lower(b); }) != text.end();
}

bool IsPlainFileName(std::string_view name)
{
    // The limit counts UTF-8 bytes, not characters. The dots are refused only as the whole name,
    // so "a..b" passes.
    if (name.empty() || name.size() > 255 || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // The cast matters where char is signed: a byte such as 0xC3 in an accented letter would
        // be negative, count as below 0x20, and get a valid name refused.
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

} // namespace

RFID_STATUS CProxyCommandHandlerVELTRA::UpdateSoftware(const FTP_LOGIN_INFO &source)
{
    const std::wstring location = FieldWide(source.hostName);
    if (!ContainsNoCase(location, L"ftp:"))
        return UpdateFromFolder(location);
    // The reader puts these into FTP commands of its own.
    if (!IsFtpAccountText(source))
        return Refuse("CProxyCommandHandlerVELTRA::UpdateSoftware", kFtpAccountTextRefused);

    std::string url;
    platform::WideToUtf8(location, url);
    const std::string user = FieldUtf8(source.userName);
    std::string password = FieldUtf8(source.password);
    const RmXmlArgument arguments[] = {{"imageLocationURL", url}, {"userName", user}, {"password", password}};
    RFID_STATUS status = Vendor(kIdUpdateParams, "setFirmwareUpdateParams", arguments).status;
    std::fill(password.begin(), password.end(), '\0');
    if (status == RFID_API_SUCCESS)
        status = Vendor(kIdUpdateStart, "doFirmwareUpdate").status;
    m_lastProgress = 0;
    m_heldProgress = 0;
    return status;
}

RFID_STATUS CProxyCommandHandlerVELTRA::Upload(const std::wstring &folder, const std::string &fileName)
{
    std::wstring wideName;
    platform::Utf8ToWide(fileName, wideName);
    const std::filesystem::path local = std::filesystem::path(folder) / std::filesystem::path(wideName);
    std::error_code error;
    if (!std::filesystem::is_regular_file(local, error)) {
        m_errors.SetError(RFID_API_PARAM_ERROR, RFIDLINK_SITE("CProxyCommandHandlerVELTRA::UpdateSoftware"),
                          "%s file not found in the source path", fileName.c_str());
        return RFID_API_PARAM_ERROR;
    }
    FtpEndpoint endpoint;
    platform::WideToUtf8(m_hostName, endpoint.host);
    endpoint.port = m_settings.ftpPort;
    endpoint.userName = FieldUtf8(m_login.userName);
    endpoint.password = FieldUtf8(m_login.password);
    FtpFailure failure;
    const int result = FtpPut(endpoint, local, fileName, &failure);
    std::fill(endpoint.password.begin(), endpoint.password.end(), '\0');
    if (result != 0) {
        const RFID_STATUS status = FtpFailureStatus(failure);
        m_errors.SetError(status, RFIDLINK_SITE("CProxyCommandHandlerVELTRA::UpdateSoftware"),
                          "Upload of file %s is failed (%s)", fileName.c_str(), failure.text.c_str());
        return status;
    }
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerVELTRA::UpdateFromFolder(const std::wstring &folder)
{
    if (RFID_STATUS status = Upload(folder, kResponseFile); status != RFID_API_SUCCESS)
        return status;
    const RmXmlArgument arguments[] = {{"updateAllPartitions", "false"}};
    RmXmlOutcome outcome = Vendor(kIdResponseFile, "processResponseFile", arguments, RmEnvelope::Vendor);
    if (outcome.status != RFID_API_SUCCESS)
        return outcome.status;
    const std::vector<std::wstring> listed = outcome.reply->ReadList(
        {"g1:reply", "g3:readerDevice", "g3:processResponseFile", "g3:returnValue", "g3:list", "g3:value"},
        MAX_PATH - 1);
    // An overlong list is refused, not cut: leaving out files the reader asked for would start an
    // update with an incomplete set.
    if (listed.size() > kMaxUpdateFiles) {
        m_errors.SetError(RFID_API_RM_COMMAND_FAILED,
                          RFIDLINK_SITE("CProxyCommandHandlerVELTRA::UpdateSoftware"),
                          "The reader asked for %zu files, more than %zu", listed.size(), kMaxUpdateFiles);
        return RFID_API_RM_COMMAND_FAILED;
    }

    // Names are gathered and checked in full before any of them is sent, so a bad last name stops
    // the update with only the response file uploaded. Three listed names give five uploads.
    std::vector<std::string> uploads(std::begin(kFixedUploads), std::end(kFixedUploads));
    for (const std::wstring &name : listed) {
        std::string narrow;
        // A name that can't be converted is refused as well; the check on its form runs only after
        // a successful conversion.
        if (!platform::WideToUtf8(name, narrow) || !IsPlainFileName(narrow)) {
            m_errors.SetError(
                RFID_API_RM_COMMAND_FAILED, RFIDLINK_SITE("CProxyCommandHandlerVELTRA::UpdateSoftware"),
                "The reader asked for a file that is not a plain file name: %s", narrow.c_str());
            return RFID_API_RM_COMMAND_FAILED;
        }
        uploads.push_back(std::move(narrow));
    }
    for (const std::string &name : uploads)
        if (RFID_STATUS status = Upload(folder, name); status != RFID_API_SUCCESS)
            return status;

    const RFID_STATUS status = Vendor(kIdOsUpdate, "startOSupdate", {}, RmEnvelope::Vendor).status;
    m_lastProgress = 0;
    m_heldProgress = 0;
    return status;
}

RFID_STATUS CProxyCommandHandlerVELTRA::GetUpdateStatus(UPDATE_STATUS_INFO &status)
{
    return PollUpdateStatus(status, {});
}

RFID_STATUS CProxyCommandHandlerVELTRA::PollUpdateStatus(UPDATE_STATUS_INFO &status,
                                                         const std::stop_token &stop)
{
    const RmXmlCommand commands[] = {{RmVocabulary::QuonRm, "getFirmwareUpdateProgress"}};
    RmXmlOutcome outcome = m_exchange.Exchange(
        {RmEnvelope::Vendor, kIdUpdateProgress, RmTarget::ReaderDevice, "", commands, stop});
    if (outcome.status != RFID_API_SUCCESS)
        return outcome.status;
    const CRmXmlReply &reply = *outcome.reply;
    long long current = 0;
    if (!reply.ReadNumber({"g1:reply", "g3:readerDevice", "g3:getFirmwareUpdateProgress", "g3:currentStatus"},
                          current) ||
        current != 1) {
        m_lastProgress = 0;
        m_heldProgress = 0;
        return RFID_API_NO_UPDATE_IN_PROGRESS;
    }

    std::wstring activity;
    std::wstring image;
    WCHAR text[MAX_PATH] = {};
    if (reply.ReadValue({"g1:reply", "g3:readerDevice", "g3:getFirmwareUpdateProgress", "g3:currentActivity"},
                        text, MAX_PATH))
        activity = text;
    if (reply.ReadValue({"g1:reply", "g3:readerDevice", "g3:getFirmwareUpdateProgress", "g3:imageName"}, text,
                        MAX_PATH))
        image = text;
    CopyToField(activity + L" " + image, status.statusText);

    long long progress = 0;
    reply.ReadNumber({"g1:reply", "g3:readerDevice", "g3:getFirmwareUpdateProgress", "g3:overallProgress"},
                     progress);
    const uint32_t reported = static_cast<uint32_t>(std::clamp<long long>(progress, 0, 100));
    const uint32_t previous = m_lastProgress;
    // A jump to completion is held back once; reported again, it is taken.
    uint32_t shown = reported;
    if (reported >= 100 && reported >= previous + kProgressJump && m_heldProgress != reported) {
        shown = previous;
        m_heldProgress = reported;
    } else {
        m_heldProgress = 0;
    }
    m_lastProgress = shown;
    status.percentComplete = shown;
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::rm
