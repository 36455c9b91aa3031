// Writing the backup file.
#include "legacy/backup_file.h"

#include "legacy/stats_names.h"
#include "platform/home_folder.h"
#include "platform/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <string_view>

namespace rfidlink::legacy {

namespace {

// Gives one line such as "Name"=dword:000000FF for a value of 255. The precision in %8.8X pads
// with zeros to eight upper-case digits, and those digits plus the terminator fit the 16-byte
// buffer for any 32-bit value.
std::string DwordLine(std::string_view name, uint32_t value)
{
    std::array<char, 16> hex{};
    std::snprintf(hex.data(), hex.size(), "%8.8X", value);
    std::string line = "\"";
    line += name;
    line += "\"=dword:";
    line += hex.data();
    line += '\n';
    return line;
}

// A text of the capability block (terminated or not) as a quoted script
// string. The firmware text comes from the reader: quotes and backslashes
// are escaped and control characters replaced, so it cannot break the line.
std::string TextLine(std::string_view name, const WCHAR *text, std::size_t capacity)
{
    std::string utf8;
    const std::size_t length = platform::BoundedLength(text, capacity);
    // A text that cannot be converted is written as an empty string, so its line still appears in
    // the script.
    if (!platform::WideToUtf8(std::wstring_view(text, length), utf8))
        utf8.clear();
    std::string line = "\"";
    line += name;
    line += "\"=\"";
    // The loop works on UTF-8 bytes. The bytes of a multi-byte character are 0x80 or above, so
    // they pass unchanged; the cast to unsigned char keeps them from comparing as negative, and so
    // below 0x20, where char is signed. A"B becomes A\"B, and a line feed becomes a question mark.
    for (const char c : utf8) {
        if (c == '"' || c == '\\')
            line += '\\';
        line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    }
    line += "\"\n";
    return line;
}

// Repeats write() because one call may take only part of the text. An interrupted call is tried
// again, while a result of 0 counts as failure so that the loop cannot spin. An empty text
// succeeds without any write.
bool WriteAll(int fd, const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

std::optional<std::filesystem::path> BackupFilePath()
{
    const std::optional<std::filesystem::path> home = platform::HomeFolder();
    if (!home)
        return std::nullopt;
    return *home / "Application" / "RFIDInfo.reg";
}

std::string FormatBackupFile(RFID_STATS_BLOCK &stats, RFID_CAPS_BLOCK &caps)
{
    std::string text = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VARNOK\\RFID]\n"
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VARNOK\\RFID\\Stats]\n";
    const std::vector<NamedCounter> counters = NamedCounters(stats);
    // BackupCounterOrder() sets the order of the lines, not NamedCounters(). A name in that order
    // without a matching counter is left out.
    for (const std::string_view name : BackupCounterOrder()) {
        const auto counter = std::find_if(counters.begin(), counters.end(),
                                          [&](const NamedCounter &c) { return c.name == name; });
        if (counter != counters.end())
            text += DwordLine(name, LoadWord(*counter->word));
    }
    // The device list that the registry store keeps is not part of the script; only the texts and
    // the two sequence numbers are.
    text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VARNOK\\RFID\\Caps]\n";
    text += TextLine("SerialInfo", caps.serial, std::size(caps.serial));
    text += TextLine("Firmware Ver", caps.firmware, std::size(caps.firmware));
    text += TextLine("DateCode", caps.dateCode, std::size(caps.dateCode));
    text += TextLine("APIVersionString", caps.version, std::size(caps.version));
    text += DwordLine("LastReaderCmdSeqNum", LoadWord(caps.commandSequence));
    text += DwordLine("TagListSeqNum", LoadWord(caps.tagListSequence));
    return text;
}

bool ReplaceFile(const std::filesystem::path &file, const std::string &text)
{
    const std::filesystem::path folder = file.parent_path();
    if (!platform::CreatePrivateFolders(folder))
        return false;
    // The temporary file lies in the target's own folder so that rename() stays within one file
    // system. mkostemp() writes the real name over the six X characters, and the rename or unlink
    // below needs that changed string.
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // The text is flushed before the rename; otherwise a crash could leave the final name pointing
    // at content that never reached the disk.
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    // close() stands first so that it runs even after an earlier failure, and its own error counts
    // as one too.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here does not change the result, because the new content already stands under the
    // final name.
    if (folderFd >= 0) {
        (void)::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

} // namespace rfidlink::legacy
