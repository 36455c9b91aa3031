// A real FTP server for tests: pyftpdlib run by the system's Python on
// 127.0.0.1 and a free port, with one user whose login folder is a fresh
// temporary folder. It is ready (accepting logins) when the constructor
// returns, and killed and reaped by the destructor.
#pragma once

#include "platform/temp_folder.h"
#include "rm/ftp_transfer.h"

#include <cstdint>
#include <filesystem>
#include <string>

#include <sys/types.h>

namespace rfidlink::rm::testing {

class FtpServer {
public:
    FtpServer();
    ~FtpServer();
    FtpServer(const FtpServer &) = delete;
    FtpServer &operator=(const FtpServer &) = delete;

    // False when the server did not come up; Error() says why.
    bool Ok() const { return m_port != 0; }
    const std::string &Error() const { return m_error; }

    uint16_t Port() const { return m_port; }
    // The login folder of the user.
    const std::filesystem::path &Root() const { return m_root; }
    // Host, port and the user's credentials.
    FtpEndpoint Endpoint() const;

    static constexpr const char *kUser = "updater";
    // Characters a URL would have to encode, so a password that slipped into
    // one would break the login.
    static constexpr const char *kPassword = "p@ss:w/rd%20#?";

private:
    bool Start();
    void Stop();

    TempFolder m_folder;
    std::filesystem::path m_root;
    pid_t m_pid = -1;
    uint16_t m_port = 0;
    std::string m_error;
};

} // namespace rfidlink::rm::testing
