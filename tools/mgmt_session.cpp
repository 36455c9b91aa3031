// The session of a management subcommand and the tool's output of results.
#include "mgmt_session.h"
#include "diagnostics.h"

#include "connected_reader.h"
#include "log/printable_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace rfidlink::tool {

Session::~Session()
{
    // The handle is gone whatever the reader answers.
    RFID_Logout(m_handle);
}

int Session::Fail(RFID_STATUS status) const
{
    Diagnostic("%s", DescribeStatus(status, m_handle).c_str());
    return 1;
}

std::string Field(const char (&text)[MAX_PATH])
{
    // strnlen stops at MAX_PATH, so a field filled to its last byte without a terminator is not
    // read past its end.
    return std::string(text, strnlen(text, MAX_PATH));
}

void CopyField(char (&field)[MAX_PATH], const std::string &text)
{
    std::memset(field, 0, sizeof field);
    // Copying at most MAX_PATH - 1 bytes leaves the last zero of the memset as the terminator, and
    // no old text remains behind a shorter value.
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

void Line(const std::string &label, const std::string &value)
{
    std::printf("%-20s %s\n", label.c_str(), log::Printable(value).c_str());
}

// The json comes by value, so "ok" goes into this function's own copy. A failed status returns
// through Fail before either form of the result is printed.
int Done(const Session &session, RFID_STATUS status, const std::string &text, nlohmann::ordered_json json)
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

} // namespace rfidlink::tool
