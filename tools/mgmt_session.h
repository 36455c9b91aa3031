// What every `rfidlink mgmt` subcommand shares: its arguments, the logged-in
// session that logs out however the command ends, and the tool's ways of
// showing a result (readable text through the tool's escaping, or JSON).
#pragma once

#include <rfidlink/rfidlink.h>

#include "json_output.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace rfidlink::tool {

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

// A logged-in management session; logs out however the command ends.
class Session {
public:
    Session(RFID_HANDLE32 handle, const MgmtArguments &args) : m_handle(handle), m_args(args) {}
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    RFID_HANDLE32 Handle() const { return m_handle; }
    const MgmtArguments &Args() const { return m_args; }

    // Reports a failed call with the handle's last-error detail, read while
    // the session still holds it; exit code 1.
    int Fail(RFID_STATUS status) const;

private:
    RFID_HANDLE32 m_handle;
    const MgmtArguments &m_args;
};

// A text of the reader's record: at most its field, terminated or not.
std::string Field(const char (&text)[MAX_PATH]);

// `text` into a record's field, cut to fit with its terminator.
void CopyField(char (&field)[MAX_PATH], const std::string &text);

// "label   value", the value escaped: it is usually the reader's own text.
void Line(const std::string &label, const std::string &value);

// The outcome of a call that changes something: exit 1 with the failure, or
// 0 with the line `text` (readable) or `json` with "ok": true.
int Done(const Session &session, RFID_STATUS status, const std::string &text, nlohmann::ordered_json json);

} // namespace rfidlink::tool
