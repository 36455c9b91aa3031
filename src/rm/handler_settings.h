// Settings of the reader-management handlers that do not come from the
// caller's calls: transport bounds, the reader's FTP port and the trace
// level and folder a new session starts with.
//
// The FTP port is 21 unless the environment names another in
// RFIDLINK_RM_FTP_PORT. The CGI family's readers restart their web session
// during a software update; the handler then logs in again with the reader's
// administrator account: "admin" / "change" unless RFIDLINK_RM_ADMIN_USER and
// RFIDLINK_RM_ADMIN_PASSWORD name another. A process may replace the whole set for the
// handlers made after it (tests point them at their own servers and trace
// every session from its first line).
#pragma once

#include "log/trace_writer.h"
#include "rm/http_client.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rfidlink::rm {

inline constexpr uint16_t kDefaultFtpPort = 21;

struct RmHandlerSettings {
    HttpClientSettings http;
    uint16_t ftpPort = kDefaultFtpPort;
    uint32_t initialTraceLevel = 0;
    std::string adminUser = "admin";
    std::string adminPassword = "change";
    log::TraceOptions trace; // where the session's trace files go
};

// The settings for a handler made now.
RmHandlerSettings CurrentRmHandlerSettings();
// Replaces them for later handlers (nullopt: back to the defaults); returns the previous replacement.
std::optional<RmHandlerSettings> SetRmHandlerSettings(std::optional<RmHandlerSettings> settings);

} // namespace rfidlink::rm
