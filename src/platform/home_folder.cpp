// Finding and creating the library's home folder.
#include "platform/home_folder.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rfidlink::platform {
namespace {

// Finds the library's home folder from the environment or the password database, and creates
// folders level by level. HomeFolder tries its sources in order and takes the first usable one; a
// variable set to an empty string counts as unset.
std::optional<std::filesystem::path> FromEnvironment(const char *name)
{
    const char *value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> UserHome()
{
    if (auto home = FromEnvironment("HOME"))
        return home;
    // The strings of `entry` point into this buffer, so it must live until pw_dir is copied into
    // the returned path.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || *found->pw_dir == '\0')
        return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}

bool IsFolder(const std::filesystem::path &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::optional<std::filesystem::path> HomeFolder()
{
    if (auto home = FromEnvironment("RFIDLINK_HOME"))
        return home;
    if (auto state = FromEnvironment("XDG_STATE_HOME"); state && state->is_absolute())
        return *state / "rfidlink";
    if (auto user = UserHome())
        return *user / ".local" / "state" / "rfidlink";
    return std::nullopt;
}

bool CreatePrivateFolders(const std::filesystem::path &folder)
{
    if (folder.empty())
        return false;
    const std::filesystem::path normal = folder.lexically_normal();
    std::filesystem::path partial;
    for (const auto &component : normal) {
        partial /= component;
        // The root cannot be created, and a trailing slash yields an empty last component; both
        // are passed over.
        if (component.empty() || partial == normal.root_path())
            continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also what mkdir gives for a plain file of that name, so only this check tells a
    // folder from a file.
    return IsFolder(folder);
}

} // namespace rfidlink::platform
