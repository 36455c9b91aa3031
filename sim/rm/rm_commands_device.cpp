// System information and the identity texts of the emulated reader.
#include "sim/rm/rm_xml_commands.h"

#include <array>

namespace rfidlink::sim::rm {

namespace {

// Reports usage figures, up time and version numbers from the model, and reads or replaces the
// reader's descriptive texts. The text commands share two templates that take a pointer to a model
// member, so one body serves several fields; the table at the end binds each command name to a
// handler. Nothing is measured: the replies carry whatever the model holds at that moment.
constexpr std::size_t kMaxInfoBytes = 1024;

RmOutcome GetCpuUsage(const RmCommandContext &c)
{
    return RmOutcome::Ok(
        {Value("user", std::to_string(c.model.cpuUser)), Value("system", std::to_string(c.model.cpuSystem))});
}

// The three figures are passed on as given. Nothing makes used and free add up to total, so
// whoever fills the model has to keep them consistent.
std::vector<RmValue> Memory(uint64_t total, uint64_t used, uint64_t free)
{
    return {Value("total", std::to_string(total)), Value("used", std::to_string(used)),
            Value("free", std::to_string(free))};
}

RmOutcome GetRamUsage(const RmCommandContext &c)
{
    return RmOutcome::Ok(Memory(c.model.ramTotal, c.model.ramUsed, c.model.ramFree));
}

RmOutcome GetFlashMemoryUsage(const RmCommandContext &c)
{
    return RmOutcome::Ok(Memory(c.model.flashTotal, c.model.flashUsed, c.model.flashFree));
}

RmOutcome GetTimeTicks(const RmCommandContext &c)
{
    return RmOutcome::Ok({ReturnValue(std::to_string(c.model.upTimeSeconds))});
}

RmOutcome GetReaderVersionInfo(const RmCommandContext &c)
{
    return RmOutcome::Ok({Value("MajorVersion", std::to_string(c.model.versionMajor)),
                          Value("MinorVersion", std::to_string(c.model.versionMinor)),
                          Value("BuildNumber", std::to_string(c.model.versionBuild))});
}

// A get command answering one text of the model, and its set command taking it.
template <std::string RmXmlModel::*Field> RmOutcome GetText(const RmCommandContext &c)
{
    // The member is a template argument, so each instance is a plain function of the context and
    // can stand directly in the command table.
    return RmOutcome::Ok({ReturnValue(c.model.*Field)});
}

template <std::string RmXmlModel::*Field> RmOutcome SetText(const RmCommandContext &c, const char *argument)
{
    const std::string *text = c.command.Argument(argument);
    // Exactly 1024 bytes still pass, and so does an empty text, which clears the field.
    if (text == nullptr || text->size() > kMaxInfoBytes)
        return InvalidArgument(argument);
    c.model.*Field = *text;
    return RmOutcome::Ok();
}

// The table's handlers take only the context, while SetText also needs the argument name; this
// wrapper and the three after it supply it.
RmOutcome SetName(const RmCommandContext &c)
{
    return SetText<&RmXmlModel::name>(c, "name");
}
RmOutcome SetDescription(const RmCommandContext &c)
{
    return SetText<&RmXmlModel::description>(c, "description");
}
RmOutcome SetLocationDescription(const RmCommandContext &c)
{
    return SetText<&RmXmlModel::location>(c, "locationDescription");
}
RmOutcome SetContact(const RmCommandContext &c)
{
    return SetText<&RmXmlModel::contact>(c, "contact");
}

// The serial number and the operating status have a get entry but no set entry, so these commands
// cannot change them.
constexpr std::array kCommands = {
    RmCommandEntry{"getCPUUsage", false, GetCpuUsage},
    RmCommandEntry{"getRAMUsage", false, GetRamUsage},
    RmCommandEntry{"getFlashMemoryUsage", false, GetFlashMemoryUsage},
    RmCommandEntry{"getTimeTicks", false, GetTimeTicks},
    RmCommandEntry{"getReaderVersionInfo", false, GetReaderVersionInfo},
    RmCommandEntry{"getName", false, GetText<&RmXmlModel::name>},
    RmCommandEntry{"setName", false, SetName},
    RmCommandEntry{"getSerialNumber", false, GetText<&RmXmlModel::serialNumber>},
    RmCommandEntry{"getDescription", false, GetText<&RmXmlModel::description>},
    RmCommandEntry{"setDescription", false, SetDescription},
    RmCommandEntry{"getLocationDescription", false, GetText<&RmXmlModel::location>},
    RmCommandEntry{"setLocationDescription", false, SetLocationDescription},
    RmCommandEntry{"getContact", false, GetText<&RmXmlModel::contact>},
    RmCommandEntry{"setContact", false, SetContact},
    RmCommandEntry{"getOperStatus", false, GetText<&RmXmlModel::operStatus>},
};

} // namespace

std::span<const RmCommandEntry> DeviceCommands()
{
    return kCommands;
}

} // namespace rfidlink::sim::rm
