// The CGI family's profiles: the reader keeps one configuration file, sent
// and fetched over FTP with the login's account.
#include "rm/cgi_handler.h"

#include "platform/text.h"
#include "rm/ftp_transfer.h"
#include "rm/record_text.h"

#include <algorithm>
#include <filesystem>

namespace rfidlink::rm {

namespace {

// The reader's configuration file, inside its FTP login folder.
constexpr const char *kReaderConfigFile = "ReaderConfig/AdvReaderConfig.xml";

// The folder comes first here, while the profile methods take the name first. The '/' operator
// adds a separator only where one is needed, and an empty folder leaves the name relative to the
// working directory.
std::filesystem::path ProfileFile(std::wstring_view path, std::wstring_view name)
{
    return std::filesystem::path(std::wstring(path)) / std::filesystem::path(std::wstring(name));
}

void WipeText(std::string &text)
{
    std::fill(text.begin(), text.end(), '\0');
}

} // namespace

// The name only picks the local file: whatever it is, the upload goes to kReaderConfigFile.
RFID_STATUS CProxyCommandHandlerZQ::ExportProfileToReader(std::wstring_view name, std::wstring_view path,
                                                          bool)
{
    constexpr const char *kFunction = "CProxyCommandHandlerZQ::ExportProfileToReader";
    const std::filesystem::path file = ProfileFile(path, name);
    std::error_code error;
    // With the error_code overload a missing folder or denied access yields false instead of an
    // exception, and so ends as a parameter error before any connection is made.
    if (!std::filesystem::is_regular_file(file, error))
        return Fail(RFID_API_PARAM_ERROR, kFunction, "Config file not found in given path");
    FtpEndpoint endpoint;
    platform::WideToUtf8(m_hostName, endpoint.host);
    // A port given with the host is for HTTP only; FTP takes its port from the settings.
    endpoint.port = m_settings.ftpPort;
    // m_login is filled by a successful LogIn; before that it is still all zero.
    endpoint.userName = FieldUtf8(m_login.userName);
    endpoint.password = FieldUtf8(m_login.password);
    FtpFailure failure;
    const int result = FtpPut(endpoint, file, kReaderConfigFile, &failure);
    // Wiped before the result is looked at, so both the failure and the success return come after
    // it.
    WipeText(endpoint.password);
    if (result != 0) {
        const RFID_STATUS status = FtpFailureStatus(failure);
        m_errors.SetError(status, RFIDLINK_SITE("CProxyCommandHandlerZQ::ExportProfileToReader"),
                          "Config File upload failed (%s)", failure.text.c_str());
        return status;
    }
    return RFID_API_SUCCESS;
}

// Needs an earlier LogIn for the account, but sends no page request, so the HTTP client and its
// lock are not involved.
RFID_STATUS CProxyCommandHandlerZQ::ImportProfileFromReader(std::wstring_view name, std::wstring_view path)
{
    FtpEndpoint endpoint;
    platform::WideToUtf8(m_hostName, endpoint.host);
    endpoint.port = m_settings.ftpPort;
    endpoint.userName = FieldUtf8(m_login.userName);
    endpoint.password = FieldUtf8(m_login.password);
    FtpFailure failure;
    // The source comes first in both transfers: here the reader's file and then the local one, the
    // reverse of FtpPut above.
    const int result = FtpGet(endpoint, kReaderConfigFile, ProfileFile(path, name), &failure);
    WipeText(endpoint.password);
    if (result != 0) {
        const RFID_STATUS status = FtpFailureStatus(failure);
        m_errors.SetError(status, RFIDLINK_SITE("CProxyCommandHandlerZQ::ImportProfileFromReader"),
                          "Config File download failed (%s)", failure.text.c_str());
        return status;
    }
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::rm
