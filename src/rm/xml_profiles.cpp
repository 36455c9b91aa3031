// The XML family's profiles: a profile file sent to the reader, one fetched
// from it, the list, and which one is active.
//
// The reader names a profile without the ".xml" ending its file has; a name
// given with that ending (in any case) is sent without it.
#include "rm/xml_handler.h"

#include "platform/text.h"
#include "rm/record_text.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace rfidlink::rm {

namespace {

// Moves profiles between local files and the reader, with one Vendor command per operation. On the
// way to the reader the local file is read before the command is sent, so an unusable file costs
// no exchange. On the way back the file is opened only after the command has succeeded, so a
// failed command leaves an existing file as it was. A reply is dereferenced only once the
// outcome's status is RFID_API_SUCCESS, and new operations must keep that order.
constexpr uint32_t kIdProfileTransfer = 826;
constexpr uint32_t kIdProfileList = 104;
constexpr uint32_t kIdProfileChoice = 100;
// A profile larger than this is no profile: refused before it is read.
constexpr std::uintmax_t kMaxProfileBytes = std::uintmax_t{8} << 20;
// Names taken from one list reply.
constexpr std::size_t kMaxListedProfiles = 4096;

std::string ReaderProfileName(std::wstring_view name)
{
    // One ending is taken off: "Dense.XML" becomes "Dense", while "Dense.xml.xml" becomes
    // "Dense.xml".
    if (EndsWithNoCase(name, L".xml"))
        name.remove_suffix(4);
    std::string narrow;
    platform::WideToUtf8(name, narrow);
    return narrow;
}

// Joins the two parts as given. No ending is added or removed here, so a caller must pass
// "Dense.xml" to reach that file, although the reader is told "Dense".
std::filesystem::path ProfileFile(std::wstring_view path, std::wstring_view name)
{
    return std::filesystem::path(std::wstring(path)) / std::filesystem::path(std::wstring(name));
}

} // namespace

RFID_STATUS CProxyCommandHandlerVELTRA::ExportProfileToReader(std::wstring_view name, std::wstring_view path,
                                                              bool activate)
{
    const std::filesystem::path file = ProfileFile(path, name);
    std::error_code error;
    // The error_code form reports a missing file through error instead of throwing.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    // This test has to come before the size check: on failure file_size returns the largest
    // uintmax_t, which would otherwise be reported as a file that is too large.
    if (error || !in)
        return Refuse("CProxyCommandHandlerVELTRA::ExportProfileToReader",
                      "Config file not found in given path");
    if (size > kMaxProfileBytes)
        return Refuse("CProxyCommandHandlerVELTRA::ExportProfileToReader", "Config file is too large");
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string profileName = ReaderProfileName(name);
    // One flag drives three arguments, so activate = false also sends doSaveChange and
    // doForceOverwrite as false.
    const std::string_view flag = RmXmlBool(activate);
    const RmXmlArgument arguments[] = {
        {"ProfileName", profileName}, {"ProfileData", data},      {"doSetActive", flag},
        {"doSaveChange", flag},       {"doForceOverwrite", flag},
    };
    return Vendor(kIdProfileTransfer, "importProfileToReader", arguments).status;
}

RFID_STATUS CProxyCommandHandlerVELTRA::ImportProfileFromReader(std::wstring_view name,
                                                                std::wstring_view path)
{
    const std::string profileName = ReaderProfileName(name);
    const RmXmlArgument arguments[] = {{"ProfileName", profileName}};
    // The command names take the opposite direction to the method names: importing here sends
    // exportProfileFromReader, and ExportProfileToReader sends importProfileToReader. Both share
    // one message id.
    RmXmlOutcome outcome = Vendor(kIdProfileTransfer, "exportProfileFromReader", arguments);
    if (outcome.status != RFID_API_SUCCESS)
        return outcome.status;
    std::string data;
    outcome.reply->ReadValue({"g1:reply", "g3:readerDevice", "g3:exportProfileFromReader", "g3:returnValue"},
                             data);
    std::ofstream out(ProfileFile(path, name), std::ios::binary | std::ios::trunc);
    if (!out)
        return Refuse("CProxyCommandHandlerVELTRA::ImportProfileFromReader",
                      "Profile Path could not be opened");
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing explicitly flushes the buffered bytes while the stream can still be tested. Left to
    // the destructor, a write that fails at the flush would go unnoticed and the call would report
    // success.
    out.close();
    if (!out)
        return Refuse("CProxyCommandHandlerVELTRA::ImportProfileFromReader",
                      "Profile file could not be written");
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerVELTRA::ReadProfileList(std::vector<std::wstring> &names,
                                                        std::optional<std::wstring> &active)
{
    RmXmlOutcome outcome = Vendor(kIdProfileList, "getReaderProfileList");
    if (outcome.status != RFID_API_SUCCESS)
        return outcome.status;
    WCHAR activeName[MAX_PATH] = {};
    if (outcome.reply->ReadValue(
            {"g1:reply", "g3:readerDevice", "g3:getReaderProfileList", "g3:activeProfileName"}, activeName,
            MAX_PATH))
        active = activeName;
    names = outcome.reply->ReadList(
        {"g1:reply", "g3:readerDevice", "g3:getReaderProfileList", "g3:returnValue", "g3:list", "g3:value"},
        MAX_PATH - 1);
    if (names.size() > kMaxListedProfiles)
        names.resize(kMaxListedProfiles);
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerVELTRA::SetActiveProfile(std::wstring_view name)
{
    const std::string profileName = ReaderProfileName(name);
    const RmXmlArgument arguments[] = {{"ProfileName", profileName}};
    // Activating and deleting share a message id, so the command name alone tells them apart.
    return Vendor(kIdProfileChoice, "setProfileActive", arguments).status;
}

RFID_STATUS CProxyCommandHandlerVELTRA::DeleteProfile(std::wstring_view name)
{
    const std::string profileName = ReaderProfileName(name);
    const RmXmlArgument arguments[] = {{"ProfileName", profileName}};
    return Vendor(kIdProfileChoice, "deleteProfile", arguments).status;
}

} // namespace rfidlink::rm
