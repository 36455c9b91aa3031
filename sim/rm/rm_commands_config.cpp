// Antenna mode, USB mode, GPI debounce, user LED, clock, time zone and LLRP
// connection settings of the emulated reader.
#include "sim/rm/rm_xml_commands.h"

#include <array>
#include <cctype>

namespace rfidlink::sim::rm {

namespace {

// Reads and changes the reader settings held in the model, one handler per command. A get handler
// formats model fields as reply values; a set handler fetches its arguments by name, checks them,
// and only then writes to the model, so a refused command leaves the settings as they were. The
// handlers share no state but the model reached through the context, and kCommands ties each one
// to its command name for ConfigCommands to hand out.
constexpr std::size_t kMaxServerBytes = 255;

RmOutcome GetExtAntennaMode(const RmCommandContext &c)
{
    return RmOutcome::Ok({ReturnValue(c.model.extAntennaMode)});
}

RmOutcome SetExtAntennaMode(const RmCommandContext &c)
{
    const std::string *mode = c.command.Argument("extAntennaMode");
    // The comparison is exact, including case; the null test comes first because the text is read
    // through the pointer.
    if (mode == nullptr || (*mode != "MonoStatic" && *mode != "BiStatic"))
        return InvalidArgument("extAntennaMode");
    c.model.extAntennaMode = *mode;
    return RmOutcome::Ok();
}

RmOutcome GetUsbMode(const RmCommandContext &c)
{
    return RmOutcome::Ok(
        {Value("usbMode", c.model.usbMode),
         Value("allowLLRPConnectionOverride", BoolText(c.model.allowLLRPConnectionOverride))});
}

RmOutcome SetUsbMode(const RmCommandContext &c)
{
    const std::string *mode = c.command.Argument("usbMode");
    bool allow = false;
    if (mode == nullptr || (*mode != "Network" && *mode != "Active Sync"))
        return InvalidArgument("usbMode");
    // Both arguments are checked before either field is written, so a bad override flag cannot
    // leave a new USB mode behind.
    if (!ParseBool(c.command.Argument("allowLLRPConnectionOverride"), allow))
        return InvalidArgument("allowLLRPConnectionOverride");
    c.model.usbMode = *mode;
    c.model.allowLLRPConnectionOverride = allow;
    return RmOutcome::Ok();
}

RmOutcome GetDebounceTime(const RmCommandContext &c)
{
    return RmOutcome::Ok({ReturnValue(std::to_string(c.model.debounceMs))});
}

RmOutcome SetDebounceTime(const RmCommandContext &c)
{
    uint64_t value = 0;
    // The limit matches the 32-bit type of the cast below, so an accepted value is stored without
    // losing bits.
    if (!ParseUnsigned(c.command.Argument("dbtime"), UINT32_MAX, value))
        return InvalidArgument("dbtime");
    c.model.debounceMs = static_cast<uint32_t>(value);
    return RmOutcome::Ok();
}

RmOutcome SetUserLed(const RmCommandContext &c)
{
    const std::string *color = c.command.Argument("ledColor");
    uint64_t duration = 0;
    bool blink = false;
    // Any colour text of 1 to kMaxNameBytes bytes is taken; there is no list of known colours to
    // match.
    if (color == nullptr || color->empty() || color->size() > kMaxNameBytes)
        return InvalidArgument("ledColor");
    if (!ParseUnsigned(c.command.Argument("duration"), UINT32_MAX, duration))
        return InvalidArgument("duration");
    if (!ParseBool(c.command.Argument("blink"), blink))
        return InvalidArgument("blink");
    // Replaces the whole LED record at once, after all three arguments have passed.
    c.model.led = {*color, static_cast<uint32_t>(duration), blink};
    return RmOutcome::Ok();
}

// "YYYY-MM-DDTHH:MM:SS" with each field in its range.
bool ValidDateTime(const std::string &text)
{
    // In the pattern, 'd' stands for one digit and any other character for itself. The length test
    // that follows lets the loop index both texts with the same position.
    constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
    if (text.size() != kShape.size())
        return false;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        // The cast is needed because std::isdigit is undefined for negative char values, which
        // bytes above 127 can be.
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i])
            return false;
    }
    // Reads two digits starting at a position. It relies on the loop above having proved that they
    // are digits: in "2024-03-15T08:30:00", field(5) sees '0' and '3' and gives 3.
    const auto field = [&text](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const int month = field(5), day = field(8), hour = field(11), minute = field(14), second = field(17);
    // The year is free, hours run from 0 to 23, and a leap second written as 60 is refused.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour < 24 && minute < 60 && second < 60;
}

RmOutcome GetLocalTime(const RmCommandContext &c)
{
    return RmOutcome::Ok({ReturnValue(c.model.localTime)});
}

RmOutcome SetLocalTime(const RmCommandContext &c)
{
    const std::string *text = c.command.Argument("dateTime");
    if (text == nullptr || !ValidDateTime(*text))
        return RmOutcome::Fail(kErrBadDateTime, "Invalid date and time");
    c.model.localTime = *text;
    return RmOutcome::Ok();
}

// Lists the descriptions in model order and then the current index, which counts from 0 into that
// same list.
RmOutcome GetTimeZones(const RmCommandContext &c)
{
    std::vector<RmValue> values;
    for (const RmTimeZone &zone : c.model.timeZones)
        values.push_back(Value("TimeZoneDescription", zone.description));
    values.push_back(Value("currentTimeZone", std::to_string(c.model.currentTimeZone)));
    return RmOutcome::Ok(std::move(values));
}

RmOutcome SetTimeZone(const RmCommandContext &c)
{
    uint64_t index = 0;
    // The index is compared with the list only after it has parsed. With three zones 0 to 2 pass
    // and 3 fails; with an empty list every index fails. Both kinds of failure give the same
    // error.
    if (!ParseUnsigned(c.command.Argument("timeZoneIndex"), UINT32_MAX, index) ||
        index >= c.model.timeZones.size())
        return RmOutcome::Fail(kErrBadTimeZone, "Invalid time zone index");
    c.model.currentTimeZone = static_cast<uint32_t>(index);
    return RmOutcome::Ok();
}

RmOutcome GetLlrpConfig(const RmCommandContext &c)
{
    const RmLlrpConfig &config = c.model.llrpConfig;
    return RmOutcome::Ok({Value("portNum", std::to_string(config.portNum)),
                          Value("IsClient", BoolText(config.isClient)), Value("serverIP", config.serverIP),
                          Value("IsSecure", BoolText(config.isSecure)),
                          Value("ShouldReconnect", BoolText(config.shouldReconnect))});
}

RmOutcome SetLlrpConfig(const RmCommandContext &c)
{
    // Works on a copy that is stored only at the end. Without it, a bad serverIP, checked last,
    // would leave the port and flags already changed.
    RmLlrpConfig config = c.model.llrpConfig;
    uint64_t port = 0;
    if (!ParseUnsigned(c.command.Argument("portNum"), UINT16_MAX, port))
        return InvalidArgument("portNum");
    config.portNum = static_cast<uint32_t>(port);
    if (!ParseBool(c.command.Argument("IsClient"), config.isClient))
        return InvalidArgument("IsClient");
    // The others keep their values when left out.
    if (const std::string *secure = c.command.Argument("IsSecure");
        secure && !ParseBool(secure, config.isSecure))
        return InvalidArgument("IsSecure");
    if (const std::string *again = c.command.Argument("ShouldReconnect");
        again && !ParseBool(again, config.shouldReconnect))
        return InvalidArgument("ShouldReconnect");
    if (const std::string *server = c.command.Argument("serverIP")) {
        // Only the length is checked, not the address form; an empty text is accepted and clears
        // the server.
        if (server->size() > kMaxServerBytes)
            return InvalidArgument("serverIP");
        config.serverIP = *server;
    }
    c.model.llrpConfig = config;
    return RmOutcome::Ok();
}

RmOutcome ConnectLlrp(const RmCommandContext &c)
{
    bool connect = false;
    if (!ParseBool(c.command.Argument("LLRPConnectAction"), connect))
        return InvalidArgument("LLRPConnectAction");
    // Requests are recorded in order, both connect and disconnect. The running flag that
    // IsLlrpRunning reports is not touched here.
    c.model.llrpConnectActions.push_back(connect);
    return RmOutcome::Ok();
}

RmOutcome IsLlrpRunning(const RmCommandContext &c)
{
    return RmOutcome::Ok({Value("isLLRPRunning", BoolText(c.model.llrpRunning)),
                          Value("LLRPStartStatus", std::to_string(c.model.llrpStartStatus))});
}

// A handler can be reached through ConfigCommands only if it has an entry here; the array takes
// its size from the list.
constexpr std::array kCommands = {
    RmCommandEntry{"getExtAntennaMode", true, GetExtAntennaMode},
    RmCommandEntry{"setExtAntennaMode", true, SetExtAntennaMode},
    RmCommandEntry{"getUSBMode", true, GetUsbMode},
    RmCommandEntry{"setUSBMode", true, SetUsbMode},
    RmCommandEntry{"getDebounceTime", true, GetDebounceTime},
    RmCommandEntry{"setDebounceTime", true, SetDebounceTime},
    RmCommandEntry{"setUserLED", true, SetUserLed},
    RmCommandEntry{"getLocalTime", true, GetLocalTime},
    RmCommandEntry{"setLocalTime", true, SetLocalTime},
    RmCommandEntry{"getTimeZones", true, GetTimeZones},
    RmCommandEntry{"setTimeZone", true, SetTimeZone},
    RmCommandEntry{"getLLRPConfig", true, GetLlrpConfig},
    RmCommandEntry{"setLLRPConfig", true, SetLlrpConfig},
    RmCommandEntry{"ConnectLLRP", true, ConnectLlrp},
    RmCommandEntry{"isLLRPRunning", true, IsLlrpRunning},
};

} // namespace

// The span points into a constant with static lifetime, so it stays valid for the whole program
// run.
std::span<const RmCommandEntry> ConfigCommands()
{
    return kCommands;
}

} // namespace rfidlink::sim::rm
