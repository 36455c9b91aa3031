// The folder of the library's own files (registry database, backup files).
//
// $RFIDLINK_HOME when set, else $XDG_STATE_HOME/rfidlink (an absolute
// XDG_STATE_HOME only), else ~/.local/state/rfidlink with ~ from $HOME or the
// password database.
#pragma once

#include <filesystem>
#include <optional>

namespace rfidlink::platform {

// nullopt when no home folder can be found at all.
std::optional<std::filesystem::path> HomeFolder();

// Creates `folder` and any missing parents, each new one with mode 0700 (an
// existing folder keeps its mode). True when `folder` is a folder afterwards.
bool CreatePrivateFolders(const std::filesystem::path &folder);

} // namespace rfidlink::platform
