// The XML family's system information, health, and the reader's own
// description (name, description, location, contact).
#include "rm/xml_handler.h"

#include "platform/text.h"
#include "rm/record_text.h"

#include <cstdio>
#include <string>

namespace rfidlink::rm {

namespace {

// Collects the reader's description and state one command at a time and joins the answers into a
// single record. Each getter fills a zeroed local record and copies it to the caller's only at the
// end, so a command that fails midway leaves the caller's record unchanged. Vendor commands are
// read with the "g3" prefix and Standard ones with "g1", and the prefix passed to the helpers has
// to match the command that produced the reply. An element missing from a successful reply is no
// failure. SetReaderInfo goes the other way and sends its fields together.
constexpr uint32_t kIdUsage = 802;
constexpr uint32_t kIdFlashUsage = 803;
constexpr uint32_t kIdVersion = 854;
constexpr uint32_t kIdName = 857;
constexpr uint32_t kIdTimeTicks = 859;
constexpr uint32_t kIdSerialNumber = 862;
constexpr uint32_t kIdLocation = 703;
constexpr uint32_t kIdDeviceInfo = 100;
constexpr uint32_t kIdOperStatus = 708;

// A number under the reader device element of `command` into `out`, only when the reply carries it.
bool DeviceNumber(const CRmXmlReply &reply, const char *prefix, std::string_view command,
                  std::string_view element, uint32_t &out)
{
    const std::string device = std::string(prefix) + ":readerDevice";
    const std::string commandPath = std::string(prefix) + ":" + std::string(command);
    const std::string elementPath = std::string(prefix) + ":" + std::string(element);
    return reply.ReadCount({"g1:reply", device, commandPath, elementPath}, out);
}

// A text under the reader device element of `command` into a record field, only when the reply carries it.
bool DeviceText(const CRmXmlReply &reply, const char *prefix, std::string_view command,
                std::string_view element, WCHAR *field)
{
    const std::string device = std::string(prefix) + ":readerDevice";
    const std::string commandPath = std::string(prefix) + ":" + std::string(command);
    const std::string elementPath = std::string(prefix) + ":" + std::string(element);
    return reply.ReadField({"g1:reply", device, commandPath, elementPath}, field, MAX_PATH);
}

void FormatInto(WCHAR *field, const char *text)
{
    platform::Utf8ToWide(text, field, MAX_PATH);
}

} // namespace

RFID_STATUS CProxyCommandHandlerVELTRA::GetReaderSystemInfo(SYSTEM_INFO &info)
{
    SYSTEM_INFO filled = info;
    struct Usage {
        const char *command;
        uint32_t id;
        MEMORY_USAGE SYSTEM_INFO::*memory; // nullptr: the CPU
    };
    constexpr Usage kUsages[] = {
        {"getCPUUsage", kIdUsage, nullptr},
        {"getRAMUsage", kIdUsage, &SYSTEM_INFO::ram},
        {"getFlashMemoryUsage", kIdFlashUsage, &SYSTEM_INFO::flash},
    };
    for (const Usage &usage : kUsages) {
        RmXmlOutcome outcome = Vendor(usage.id, usage.command, {}, RmEnvelope::Vendor);
        if (outcome.status != RFID_API_SUCCESS)
            return outcome.status;
        const CRmXmlReply &reply = *outcome.reply;
        if (usage.memory == nullptr) {
            DeviceNumber(reply, "g3", usage.command, "user", filled.cpuUser);
            DeviceNumber(reply, "g3", usage.command, "system", filled.cpuSystem);
        } else {
            MEMORY_USAGE &memory = filled.*usage.memory;
            DeviceNumber(reply, "g3", usage.command, "total", memory.total);
            DeviceNumber(reply, "g3", usage.command, "used", memory.used);
            DeviceNumber(reply, "g3", usage.command, "free", memory.free);
        }
    }

    RmXmlOutcome ticks = Vendor(kIdTimeTicks, "getTimeTicks", {}, RmEnvelope::Vendor);
    if (ticks.status != RFID_API_SUCCESS)
        return ticks.status;
    char text[MAX_PATH];
    if (uint32_t seconds = 0; DeviceNumber(*ticks.reply, "g3", "getTimeTicks", "returnValue", seconds)) {
        std::snprintf(text, sizeof text, "%d Days %d  Hours %d  Minutes %d  Seconds",
                      static_cast<int>(seconds / 86400), static_cast<int>(seconds / 3600 % 24),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
        FormatInto(filled.upTime, text);
    }

    RmXmlOutcome version = Vendor(kIdVersion, "getReaderVersionInfo", {}, RmEnvelope::Vendor);
    if (version.status != RFID_API_SUCCESS)
        return version.status;
    // A version without its major number is no version; a missing minor or build number reads as 0.
    if (uint32_t major = 0;
        DeviceNumber(*version.reply, "g3", "getReaderVersionInfo", "MajorVersion", major)) {
        uint32_t minor = 0;
        uint32_t build = 0;
        DeviceNumber(*version.reply, "g3", "getReaderVersionInfo", "MinorVersion", minor);
        DeviceNumber(*version.reply, "g3", "getReaderVersionInfo", "BuildNumber", build);
        std::snprintf(text, sizeof text, "%d.%d.%d", static_cast<int>(major), static_cast<int>(minor),
                      static_cast<int>(build));
        FormatInto(filled.softwareVersion, text);
    }

    RmXmlOutcome name = Vendor(kIdName, "getName", {}, RmEnvelope::Vendor);
    if (name.status != RFID_API_SUCCESS)
        return name.status;
    DeviceText(*name.reply, "g3", "getName", "returnValue", filled.readerName);

    RmXmlOutcome serial = Standard(kIdSerialNumber, "getSerialNumber");
    if (serial.status != RFID_API_SUCCESS)
        return serial.status;
    DeviceText(*serial.reply, "g1", "getSerialNumber", "returnValue", filled.serialNumber);

    RmXmlOutcome location = Standard(kIdLocation, "getLocationDescription");
    if (location.status != RFID_API_SUCCESS)
        return location.status;
    DeviceText(*location.reply, "g1", "getLocationDescription", "returnValue", filled.location);

    info = filled;
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerVELTRA::GetHealthStatus(uint32_t, HEALTH_STATUS &status)
{
    HEALTH_STATUS filled = status;
    RmXmlOutcome oper = Standard(kIdOperStatus, "getOperStatus");
    if (oper.status != RFID_API_SUCCESS)
        return oper.status;
    if (std::string value; oper.reply->ReadValue(
            {"g1:reply", "g1:readerDevice", "g1:getOperStatus", "g1:returnValue"}, value, 64)) {
        for (char &c : value)
            c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
        filled.operStatus = value == "up"      ? RFID_RM_OPER_STATUS_UP
                            : value == "down"  ? RFID_RM_OPER_STATUS_DOWN
                            : value == "other" ? RFID_RM_OPER_STATUS_OTHER
                                               : RFID_RM_OPER_STATUS_UNKNOWN;
    }

    RmXmlOutcome llrp = Vendor(kIdDeviceInfo, "isLLRPRunning");
    if (llrp.status != RFID_API_SUCCESS)
        return llrp.status;
    if (std::string running; llrp.reply->ReadValue(
            {"g1:reply", "g3:readerDevice", "g3:isLLRPRunning", "g3:isLLRPRunning"}, running, 16))
        filled.llrpRunning = running == "true" ? TRUE : FALSE;
    DeviceNumber(*llrp.reply, "g3", "isLLRPRunning", "LLRPStartStatus", filled.llrpStartStatus);
    status = filled;
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerVELTRA::SetReaderInfo(const READER_INFO &info)
{
    // The converted texts are named locals so that they live until the command built from them has
    // been sent.
    const std::string description = FieldUtf8(info.description);
    const std::string location = FieldUtf8(info.location);
    const std::string contact = FieldUtf8(info.contact);
    const std::string name = FieldUtf8(info.name);
    const RmXmlArgument descriptionArgument[] = {{"description", description}};
    const RmXmlArgument locationArgument[] = {{"locationDescription", location}};
    const RmXmlArgument contactArgument[] = {{"contact", contact}};
    const RmXmlArgument nameArgument[] = {{"name", name}};
    // All four travel in one Standard call and share one status. Each field is sent whatever it
    // holds, so a caller changing just one should fill the others first, for instance from
    // GetReaderInfo. The name belongs to another vocabulary than the other three.
    const RmXmlCommand commands[] = {
        {RmVocabulary::Rm, "setDescription", descriptionArgument},
        {RmVocabulary::Rm, "setLocationDescription", locationArgument},
        {RmVocabulary::Rm, "setContact", contactArgument},
        {RmVocabulary::QuonRm, "setName", nameArgument},
    };
    return ThenSave(Standard(kIdDeviceInfo, RmTarget::ReaderDevice, "", commands).status);
}

RFID_STATUS CProxyCommandHandlerVELTRA::GetReaderInfo(READER_INFO &info)
{
    READER_INFO filled = info;
    struct Text {
        uint32_t id;
        const char *command;
        WCHAR *field;
    };
    const Text standardTexts[] = {
        {kIdDeviceInfo, "getDescription", filled.description},
        {kIdLocation, "getLocationDescription", filled.location},
        {kIdDeviceInfo, "getContact", filled.contact},
    };
    for (const Text &text : standardTexts) {
        RmXmlOutcome outcome = Standard(text.id, text.command);
        if (outcome.status != RFID_API_SUCCESS)
            return outcome.status;
        DeviceText(*outcome.reply, "g1", text.command, "returnValue", text.field);
    }
    RmXmlOutcome name = Vendor(kIdName, "getName", {}, RmEnvelope::Vendor);
    if (name.status != RFID_API_SUCCESS)
        return name.status;
    DeviceText(*name.reply, "g3", "getName", "returnValue", filled.name);
    info = filled;
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::rm
