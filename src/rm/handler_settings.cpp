// The handlers' settings: defaults from the environment, or a replacement.
#include "rm/handler_settings.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace rfidlink::rm {

namespace {

std::mutex g_lock;
// Empty means that the defaults and the environment apply.
std::optional<RmHandlerSettings> g_replacement; // guarded by g_lock

uint16_t FtpPortFromEnvironment()
{
    const char *text = std::getenv("RFIDLINK_RM_FTP_PORT");
    if (text == nullptr)
        return kDefaultFtpPort;
    unsigned value = 0;
    const char *end = text + std::strlen(text);
    const auto [next, error] = std::from_chars(text, end, value);
    // The whole text must be a number: "2121" gives 2121, while "21x" stops before the end and
    // "70000" is out of range, so both fall back to the default, as does an empty text.
    if (error != std::errc() || next != end || value == 0 || value > 65535)
        return kDefaultFtpPort;
    return static_cast<uint16_t>(value);
}

} // namespace

RmHandlerSettings CurrentRmHandlerSettings()
{
    std::lock_guard lock(g_lock);
    // A replacement is taken whole; the environment is then not read at all.
    if (g_replacement)
        return *g_replacement;
    RmHandlerSettings settings;
    settings.ftpPort = FtpPortFromEnvironment();
    if (const char *user = std::getenv("RFIDLINK_RM_ADMIN_USER"); user != nullptr)
        settings.adminUser = user;
    if (const char *password = std::getenv("RFIDLINK_RM_ADMIN_PASSWORD"); password != nullptr)
        settings.adminPassword = password;
    return settings;
}

std::optional<RmHandlerSettings> SetRmHandlerSettings(std::optional<RmHandlerSettings> settings)
{
    std::lock_guard lock(g_lock);
    // The old value is handed back in the same locked step, so a caller can restore it later by
    // passing it in again.
    return std::exchange(g_replacement, std::move(settings));
}

} // namespace rfidlink::rm
