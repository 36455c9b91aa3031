// The XML family's reader settings: antenna mode, read points, USB mode,
// GPI debounce, the user LED, time and time zones, and the reader's LLRP
// connection.
#include "rm/xml_handler.h"

#include "platform/text.h"
#include "rm/record_text.h"

#include <cstdio>
#include <string>

namespace rfidlink::rm {

namespace {

// Turns each setting into a command with text arguments, and each answer back into numbers, flags
// or records. Arguments that index a table or have a fixed range are checked before anything is
// sent. The setters for modes, read points, debounce, time zone and LLRP configuration hand their
// status to ThenSave, whereas the LED, the clock and the LLRP connect and disconnect commands
// return theirs directly. Getters compare the reader's words exactly, and an absent or unfamiliar
// word falls to the default side of the comparison. Output parameters are set only after the
// command has succeeded.
constexpr uint32_t kIdReadPoint = 703;
constexpr uint32_t kIdAntennaModeGet = 852;
constexpr uint32_t kIdAntennaModeSet = 853;
constexpr uint32_t kIdDevice = 100;
constexpr uint32_t kIdLlrp = 104;
constexpr std::size_t kMaxTimeZones = 1024;

// In these three tables the position is the caller's number and the text is what the reader
// receives: USB mode 1 sends "Network". Reordering a table changes the meaning of the callers'
// values, and the getters spell some of these words again for their comparisons.
constexpr const char *kUsbModes[] = {"Active Sync", "Network"};
constexpr const char *kLedColors[] = {"Off", "Red", "Green", "Yellow"};
constexpr const char *kAntennaModes[] = {"MonoStatic", "BiStatic"};
// Used for both parsing and printing, so the two directions agree: 5 March 2024, 07:08:09 is
// "2024-03-05T07:08:09".
constexpr const char *kTimeFormat = "%04d-%02d-%02dT%02d:%02d:%02d";

// The reader addresses a read point by this text, so 3 becomes "Read Point 3". Setting and reading
// the status both build it here and so reach the same point.
std::string ReadPointName(uint32_t readPoint)
{
    return "Read Point " + std::to_string(readPoint);
}

// The vendor reply value `element` of `command`; false when the reply does not carry it.
bool VendorValue(const CRmXmlReply &reply, std::string_view command, std::string_view element,
                 std::string &out)
{
    // For "getUSBMode" and "usbMode" the path ends in g3:getUSBMode, g3:usbMode. It suits replies
    // under g3:readerDevice only.
    const std::string commandPath = "g3:" + std::string(command);
    const std::string elementPath = "g3:" + std::string(element);
    return reply.ReadValue({"g1:reply", "g3:readerDevice", commandPath, elementPath}, out,
                           std::size_t{MAX_PATH} * 4);
}

// The vendor reply number `element` of `command` into `out`, only when the reply carries it.
bool VendorNumber(const CRmXmlReply &reply, std::string_view command, std::string_view element, uint32_t &out)
{
    const std::string commandPath = "g3:" + std::string(command);
    const std::string elementPath = "g3:" + std::string(element);
    return reply.ReadCount({"g1:reply", "g3:readerDevice", commandPath, elementPath}, out);
}

bool IsValidTime(const SYSTEMTIME &time)
{
    // Each field is checked by itself against its own range. The year limit also keeps the printed
    // form at four digits.
    return time.wYear <= 9999 && time.wMonth >= 1 && time.wMonth <= 12 && time.wDay >= 1 && time.wDay <= 31 &&
           time.wHour <= 23 && time.wMinute <= 59 && time.wSecond <= 59;
}

} // namespace

RFID_STATUS CProxyCommandHandlerVELTRA::SetAntennaMode(uint32_t mode)
{
    // Guards the table lookup below, so it has to stay ahead of it.
    if (mode >= std::size(kAntennaModes))
        return Refuse("CProxyCommandHandlerVELTRA::SetAntennaMode", "Antenna mode must be 0 or 1");
    const RmXmlArgument arguments[] = {{"extAntennaMode", kAntennaModes[mode]}};
    return ThenSave(Vendor(kIdAntennaModeSet, "setExtAntennaMode", arguments).status);
}

RFID_STATUS CProxyCommandHandlerVELTRA::GetAntennaMode(uint32_t &mode)
{
    RmXmlOutcome outcome = Vendor(kIdAntennaModeGet, "getExtAntennaMode");
    if (outcome.status != RFID_API_SUCCESS)
        return outcome.status;
    std::string value;
    if (VendorValue(*outcome.reply, "getExtAntennaMode", "returnValue", value))
        mode = value == "BiStatic" ? 1 : 0;
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerVELTRA::EnableReadPoint(uint32_t readPoint, bool enable)
{
    // GetReadPointStatus looks for the same "UP", so the two spellings belong together.
    const RmXmlArgument arguments[] = {{"status", enable ? "UP" : "DOWN"}};
    const RmXmlCommand commands[] = {{RmVocabulary::Rm, "setAdminStatus", arguments}};
    return ThenSave(Standard(kIdReadPoint, RmTarget::ReadPoint, ReadPointName(readPoint), commands).status);
}

RFID_STATUS CProxyCommandHandlerVELTRA::GetReadPointStatus(uint32_t readPoint, BOOLEAN &enabled)
{
    const RmXmlCommand commands[] = {{RmVocabulary::Rm, "getAdminStatus"}};
    RmXmlOutcome outcome = Standard(kIdReadPoint, RmTarget::ReadPoint, ReadPointName(readPoint), commands);
    if (outcome.status != RFID_API_SUCCESS)
        return outcome.status;
    std::string value;
    if (outcome.reply->ReadValue({"g1:reply", "g1:readPoint", "g1:getAdminStatus", "g1:returnValue"}, value,
                                 64))
        enabled = value == "UP" ? TRUE : FALSE;
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerVELTRA::GetUSBOperationMode(USB_OPERATION_INFO &info)
{
    RmXmlOutcome outcome = Vendor(kIdDevice, "getUSBMode");
    if (outcome.status != RFID_API_SUCCESS)
        return outcome.status;
    std::string mode;
    std::string override;
    if (VendorValue(*outcome.reply, "getUSBMode", "usbMode", mode))
        info.mode = mode == "Network" ? RFID_RM_USB_NETWORK : RFID_RM_USB_ACTIVE_SYNC;
    if (VendorValue(*outcome.reply, "getUSBMode", "allowLLRPConnectionOverride", override))
        info.allowLLRPConnectionOverride = override == "true" ? TRUE : FALSE;
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerVELTRA::SetUSBOperationMode(const USB_OPERATION_INFO &info)
{
    if (info.mode >= std::size(kUsbModes))
        return Refuse("CProxyCommandHandlerVELTRA::SetUSBOperationMode", "USB mode must be 0 or 1");
    const RmXmlArgument arguments[] = {
        {"usbMode", kUsbModes[info.mode]},
        {"allowLLRPConnectionOverride", RmXmlBool(info.allowLLRPConnectionOverride != 0)},
    };
    return ThenSave(Vendor(kIdDevice, "setUSBMode", arguments).status);
}

RFID_STATUS CProxyCommandHandlerVELTRA::GetGPIDebounceTime(uint32_t &milliseconds)
{
    RmXmlOutcome outcome = Vendor(kIdDevice, "getDebounceTime");
    if (outcome.status != RFID_API_SUCCESS)
        return outcome.status;
    VendorNumber(*outcome.reply, "getDebounceTime", "returnValue", milliseconds);
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerVELTRA::SetGPIDebounceTime(uint32_t milliseconds)
{
    const std::string value = std::to_string(milliseconds);
    const RmXmlArgument arguments[] = {{"dbtime", value}};
    return ThenSave(Vendor(kIdDevice, "setDebounceTime", arguments).status);
}

RFID_STATUS CProxyCommandHandlerVELTRA::SetUserLED(const LED_INFO &led)
{
    if (led.color >= std::size(kLedColors))
        return Refuse("CProxyCommandHandlerVELTRA::SetUserLED", "LED colour must be 0 to 3");
    const std::string duration = std::to_string(led.durationMilliseconds);
    const RmXmlArgument arguments[] = {
        {"ledColor", kLedColors[led.color]},
        {"duration", duration},
        {"blink", RmXmlBool(led.blink != 0)},
    };
    // The colour and duration go out as a single action whose status is returned as it is, without
    // ThenSave.
    return Vendor(kIdDevice, "setUserLED", arguments).status;
}

RFID_STATUS CProxyCommandHandlerVELTRA::GetLocalTime(SYSTEMTIME &time)
{
    RmXmlOutcome outcome = Vendor(kIdDevice, "getLocalTime");
    if (outcome.status != RFID_API_SUCCESS)
        return outcome.status;
    std::string value;
    if (!VendorValue(*outcome.reply, "getLocalTime", "returnValue", value))
        return RFID_API_SUCCESS;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(value.c_str(), kTimeFormat, &year, &month, &day, &hour, &minute, &second) == 6) {
        SYSTEMTIME parsed{};
        parsed.wYear = static_cast<uint16_t>(year);
        parsed.wMonth = static_cast<uint16_t>(month);
        parsed.wDay = static_cast<uint16_t>(day);
        parsed.wHour = static_cast<uint16_t>(hour);
        parsed.wMinute = static_cast<uint16_t>(minute);
        parsed.wSecond = static_cast<uint16_t>(second);
        if (IsValidTime(parsed) && year >= 0) {
            time = parsed;
            return RFID_API_SUCCESS;
        }
    }
    m_errors.SetError(RFID_API_RM_COMMAND_FAILED, RFIDLINK_SITE("CProxyCommandHandlerVELTRA::GetLocalTime"),
                      "The reader's time is not a time: %s", value.c_str());
    return RFID_API_RM_COMMAND_FAILED;
}

RFID_STATUS CProxyCommandHandlerVELTRA::SetLocalTime(const SYSTEMTIME &time)
{
    // Checking first guarantees the fixed width: the text is 19 characters plus the terminator,
    // well within the 64 of value.
    if (!IsValidTime(time))
        return Refuse("CProxyCommandHandlerVELTRA::SetLocalTime", "lpSystemTime is not a valid time");
    char value[64];
    std::snprintf(value, sizeof value, kTimeFormat, time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond);
    const RmXmlArgument arguments[] = {{"dateTime", value}};
    return Vendor(kIdDevice, "setLocalTime", arguments).status;
}

RFID_STATUS CProxyCommandHandlerVELTRA::ReadTimeZoneList(std::vector<std::wstring> &zones, uint32_t &current)
{
    RmXmlOutcome outcome = Vendor(kIdDevice, "getTimeZones");
    if (outcome.status != RFID_API_SUCCESS)
        return outcome.status;
    zones = outcome.reply->ReadList(
        {"g1:reply", "g3:readerDevice", "g3:getTimeZones", "g3:TimeZoneDescription"}, MAX_PATH - 1);
    if (zones.size() > kMaxTimeZones)
        zones.resize(kMaxTimeZones);
    VendorNumber(*outcome.reply, "getTimeZones", "currentTimeZone", current);
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerVELTRA::SetTimeZone(uint32_t index)
{
    const std::string value = std::to_string(index);
    const RmXmlArgument arguments[] = {{"timeZoneIndex", value}};
    return ThenSave(Vendor(kIdDevice, "setTimeZone", arguments).status);
}

RFID_STATUS CProxyCommandHandlerVELTRA::SetLLRPConnectionConfig(const LLRP_CONNECTION_CONFIG &config)
{
    // The field can hold more than 16 bits, so 65536 is refused here instead of being sent as a
    // port that can't exist.
    if (config.port == 0 || config.port > 65535)
        return Refuse("CProxyCommandHandlerVELTRA::SetLLRPConnectionConfig", "port must be 1 to 65535");
    const std::string port = std::to_string(config.port);
    const std::string server = FieldUtf8(config.serverAddress);
    // IsSecure and ShouldReconnect have no counterpart in the record; every call sends both as
    // "false".
    const RmXmlArgument arguments[] = {
        {"portNum", port},    {"IsSecure", "false"},        {"IsClient", RmXmlBool(config.isClient != 0)},
        {"serverIP", server}, {"ShouldReconnect", "false"},
    };
    return ThenSave(Vendor(kIdLlrp, "setLLRPConfig", arguments).status);
}

RFID_STATUS CProxyCommandHandlerVELTRA::GetLLRPConnectionConfig(LLRP_CONNECTION_CONFIG &config)
{
    RmXmlOutcome outcome = Vendor(kIdLlrp, "getLLRPConfig");
    if (outcome.status != RFID_API_SUCCESS)
        return outcome.status;
    VendorNumber(*outcome.reply, "getLLRPConfig", "portNum", config.port);
    std::string isClient;
    if (VendorValue(*outcome.reply, "getLLRPConfig", "IsClient", isClient))
        config.isClient = isClient == "true" ? TRUE : FALSE;
    outcome.reply->ReadField({"g1:reply", "g3:readerDevice", "g3:getLLRPConfig", "g3:serverIP"},
                             config.serverAddress, MAX_PATH);
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerVELTRA::InitiateLLRPConnectionFromReader()
{
    // Connecting and disconnecting are the same command: "true" here opens the connection, and
    // "false" in the next method closes it.
    const RmXmlArgument arguments[] = {{"LLRPConnectAction", "true"}};
    return Vendor(kIdLlrp, "ConnectLLRP", arguments).status;
}

RFID_STATUS CProxyCommandHandlerVELTRA::DisconnectLLRPConnectionFromReader()
{
    const RmXmlArgument arguments[] = {{"LLRPConnectAction", "false"}};
    return Vendor(kIdLlrp, "ConnectLLRP", arguments).status;
}

} // namespace rfidlink::rm
