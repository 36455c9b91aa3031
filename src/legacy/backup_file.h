// The backup file: the statistics and the capability summary as a registry
// script ($RFIDLINK_HOME/Application/RFIDInfo.reg) that a cold-booted
// terminal imports again. It is replaced whole, never rewritten in place, so
// a crash while writing leaves the previous file.
#pragma once

#include <rfidlink/legacy.h>

#include <filesystem>
#include <optional>
#include <string>

namespace rfidlink::legacy {

// Where the file lives; nullopt when no home folder is known.
std::optional<std::filesystem::path> BackupFilePath();

// The script's text for these blocks (read word by word: others count on meanwhile).
std::string FormatBackupFile(RFID_STATS_BLOCK &stats, RFID_CAPS_BLOCK &caps);

// Writes `text` into a new file beside `file`, flushes it to the disk and
// renames it over `file`; the folder is made (mode 0700) when missing. False
// when any step failed, `file` then being as it was.
bool ReplaceFile(const std::filesystem::path &file, const std::string &text);

} // namespace rfidlink::legacy
