// FTP transfers of the reader-management handlers: putting a file onto a
// reader's FTP server and getting one from it (profiles, update files).
//
// Transport: libcurl, one connection per transfer, passive mode (EPSV, then
// PASV, the data connection always going to the control connection's
// address), binary, never through a proxy whatever the environment says.
// The user name and password go to the server's USER and PASS only: they are
// never part of a URL, a detail text or a trace.
//
// Every text that goes into an FTP command (user name, password, the remote
// name) is refused before anything is sent when it holds a control
// character: a CR or LF would end the command there and start one of the
// text's own on the logged-in session, a NUL would cut it.
//
// Remote names are paths inside the login folder: '\' and '/' both separate
// folders, leading separators are dropped, and a name with an empty, "." or
// ".." segment is refused as well.
//
// A get writes into a temporary file next to the local file and renames it
// over the local file only once the whole transfer succeeded: a failed get
// leaves no partial file and an existing local file untouched. The new file
// keeps the permissions of the one it replaces; a file made afresh gets those
// of the umask. The size of a get is bounded (a hostile server could send
// without end).
//
// Both return 0 or -1; no error is recorded here, the calling handler reports
// its own status (FtpFailureStatus). `failure`, when given, receives
// libcurl's code and text of the failure (or a short reason for a refusal,
// which never quotes the refused text) for the caller's trace.
#pragma once

#include <rfidlink/management.h>
#include <rfidlink/status.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace rfidlink::rm {

// The largest file a get accepts by default.
inline constexpr std::uint64_t kMaxFtpGetBytes = std::uint64_t{256} * 1024 * 1024;

struct FtpEndpoint {
    std::string host; // a name or an IPv4/IPv6 address, no port
    uint16_t port = 21;
    std::string userName; // UTF-8
    std::string password; // UTF-8
    std::chrono::milliseconds connectTimeout{10000};
    // The whole transfer, connecting included.
    std::chrono::milliseconds transferTimeout{300000};
};

struct FtpFailure {
    int curlCode = 0; // CURLcode; 0 for a refusal before any transfer
    std::string text; // never holds the credentials
};

// Whether `text` can go into an FTP command whole: no control character.
bool IsFtpCommandText(std::string_view text);

// Whether an account a reader is to use for FTP commands of its own (an
// update's location, user name and password) can go into them whole.
bool IsFtpAccountText(const FTP_LOGIN_INFO &account);
inline constexpr const char *kFtpAccountTextRefused =
    "The FTP location, user name or password holds a control character (CR, LF, NUL, ...)";

// A handler's status for a failed transfer: RFID_API_PARAM_ERROR for a
// refusal of the caller's texts (nothing was sent), else RFID_API_RM_COMMAND_FAILED.
RFID_STATUS FtpFailureStatus(const FtpFailure &failure);

int FtpPut(const FtpEndpoint &endpoint, const std::filesystem::path &localFile, std::string_view remoteFile,
           FtpFailure *failure = nullptr);
int FtpGet(const FtpEndpoint &endpoint, std::string_view remoteFile, const std::filesystem::path &localFile,
           FtpFailure *failure = nullptr, std::uint64_t maxBytes = kMaxFtpGetBytes);

} // namespace rfidlink::rm
