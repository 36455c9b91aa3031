// Configuration profiles of the emulated reader: import, export, list,
// activation and deletion.
#include "sim/rm/rm_xml_commands.h"

#include <array>

namespace rfidlink::sim::rm {

namespace {

// Keeps named profile texts in the model and tracks which one is active. Import, activation and
// deletion work together so that the active name refers to a stored profile: import stores before
// it activates, activation requires an existing name, and the active profile cannot be deleted.
// The handlers share the name check in ProfileName and are published through kCommands.
constexpr std::size_t kMaxProfileNameBytes = 255;

// The ProfileName argument, or nullptr when missing, empty or too long.
const std::string *ProfileName(const RmCommandContext &c)
{
    const std::string *name = c.command.Argument("ProfileName");
    return name == nullptr || name->empty() || name->size() > kMaxProfileNameBytes ? nullptr : name;
}

// A value that fails to parse counts as false, so an unreadable flag is not reported as an error;
// the import simply goes on without that option.
bool Flag(const RmCommandContext &c, const char *argument)
{
    bool value = false;
    return ParseBool(c.command.Argument(argument), value) && value;
}

RmOutcome ImportProfileToReader(const RmCommandContext &c)
{
    const std::string *name = ProfileName(c);
    const std::string *data = c.command.Argument("ProfileData");
    if (name == nullptr)
        return InvalidArgument("ProfileName");
    if (data == nullptr)
        return InvalidArgument("ProfileData");
    // The overwrite flag matters only for a name already stored. Refusing here, before any write,
    // keeps the old data and the active profile.
    if (c.model.profiles.count(*name) != 0 && !Flag(c, "doForceOverwrite"))
        return RmOutcome::Fail(kErrProfileExists, "Profile already exists");
    c.model.profiles[*name] = *data;
    // Comes after the store, so the name made active already exists in the map.
    if (Flag(c, "doSetActive"))
        c.model.activeProfile = *name;
    if (Flag(c, "doSaveChange"))
        ++c.model.saveCount;
    return RmOutcome::Ok();
}

RmOutcome ExportProfileFromReader(const RmCommandContext &c)
{
    const std::string *name = ProfileName(c);
    // A missing or unusable name is turned into end(), so it gets the same "not found" answer as
    // an unknown name.
    const auto found = name != nullptr ? c.model.profiles.find(*name) : c.model.profiles.end();
    if (found == c.model.profiles.end())
        return RmOutcome::Fail(kErrProfileNotFound, "Profile not found");
    RmValue value = ReturnValue(found->second);
    // Marks the profile text to be sent as CDATA, since it may itself contain markup.
    value.cdata = true;
    return RmOutcome::Ok({std::move(value)});
}

RmOutcome GetReaderProfileList(const RmCommandContext &c)
{
    std::vector<std::string> names;
    for (const auto &entry : c.model.profiles)
        names.push_back(entry.first);
    return RmOutcome::Ok({Value("activeProfileName", c.model.activeProfile), List("returnValue", names)});
}

RmOutcome SetProfileActive(const RmCommandContext &c)
{
    const std::string *name = ProfileName(c);
    if (name == nullptr || c.model.profiles.count(*name) == 0)
        return RmOutcome::Fail(kErrProfileNotFound, "Profile not found");
    c.model.activeProfile = *name;
    return RmOutcome::Ok();
}

RmOutcome DeleteProfile(const RmCommandContext &c)
{
    const std::string *name = ProfileName(c);
    if (name == nullptr || c.model.profiles.count(*name) == 0)
        return RmOutcome::Fail(kErrProfileNotFound, "Profile not found");
    // Existence is checked first, so an unknown name gives "not found". This test keeps
    // activeProfile from naming an erased entry.
    if (*name == c.model.activeProfile)
        return RmOutcome::Fail(kErrProfileActive, "Cannot delete the active profile");
    c.model.profiles.erase(*name);
    return RmOutcome::Ok();
}

constexpr std::array kCommands = {
    RmCommandEntry{"importProfileToReader", true, ImportProfileToReader},
    RmCommandEntry{"exportProfileFromReader", true, ExportProfileFromReader},
    RmCommandEntry{"getReaderProfileList", true, GetReaderProfileList},
    RmCommandEntry{"setProfileActive", true, SetProfileActive},
    RmCommandEntry{"deleteProfile", true, DeleteProfile},
};

} // namespace

std::span<const RmCommandEntry> ProfileCommands()
{
    return kCommands;
}

} // namespace rfidlink::sim::rm
