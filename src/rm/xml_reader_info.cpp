// The XML family's system information, health, and the reader's own
// description (name, description, location, contact).
#include "rm/xml_handler.h"

#include "platform/text.h"
#include "rm/record_text.h"

#include <cstdio>
#include <limits>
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

// Saturates instead of wrapping: -1 gives 0, and 5000000000 gives 4294967295. A plain cast would
// turn -1 into the largest value.
uint32_t Clamp32(long long value)
{
    if (value < 0)
        return 0;
    return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                        : static_cast<uint32_t>(value);
}

// A number under the reader device element of `command` (0 when absent).
uint32_t DeviceNumber(const CRmXmlReply &reply, const char *prefix, std::string_view command,
                      std::string_view element)
{
    // With "g3", "getRAMUsage" and "total" the path is g1:reply, g3:readerDevice, g3:getRAMUsage,
    // g3:total. The root stays "g1" whatever the prefix.
    const std::string device = std::string(prefix) + ":readerDevice";
    const std::string commandPath = std::string(prefix) + ":" + std::string(command);
    const std::string elementPath = std::string(prefix) + ":" + std::string(element);
    long long value = 0;
    // A caller can't tell an absent element from a real 0.
    if (!reply.ReadNumber({"g1:reply", device, commandPath, elementPath}, value))
        return 0;
    return Clamp32(value);
}

// A text under the reader device element of `command` into a record field; false when absent.
bool DeviceText(const CRmXmlReply &reply, const char *prefix, std::string_view command,
                std::string_view element, WCHAR *field)
{
    const std::string device = std::string(prefix) + ":readerDevice";
    const std::string commandPath = std::string(prefix) + ":" + std::string(command);
    const std::string elementPath = std::string(prefix) + ":" + std::string(element);
    // The helper takes no size, so field must point to at least MAX_PATH characters. The same
    // holds for FormatInto.
    return reply.ReadValue({"g1:reply", device, commandPath, elementPath}, field, MAX_PATH);
}

void FormatInto(WCHAR *field, const char *text)
{
    platform::Utf8ToWide(text, field, MAX_PATH);
}

} // namespace

RFID_STATUS CProxyCommandHandlerVELTRA::GetReaderSystemInfo(SYSTEM_INFO &info)
{
    SYSTEM_INFO filled{};
    // One row for each usage command. The member pointer says which MEMORY_USAGE of the record
    // receives the answer, so a further memory kind needs only a row here.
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
        // The CPU answer has user and system figures instead of total, used and free, hence its
        // own branch.
        if (usage.memory == nullptr) {
            filled.cpuUser = DeviceNumber(reply, "g3", usage.command, "user");
            filled.cpuSystem = DeviceNumber(reply, "g3", usage.command, "system");
        } else {
            // Reads as filled.*(usage.memory): for getFlashMemoryUsage this refers to
            // filled.flash, and the three assignments below write straight into the record.
            MEMORY_USAGE &memory = filled.*usage.memory;
            memory.total = DeviceNumber(reply, "g3", usage.command, "total");
            memory.used = DeviceNumber(reply, "g3", usage.command, "used");
            memory.free = DeviceNumber(reply, "g3", usage.command, "free");
        }
    }

    RmXmlOutcome ticks = Vendor(kIdTimeTicks, "getTimeTicks", {}, RmEnvelope::Vendor);
    if (ticks.status != RFID_API_SUCCESS)
        return ticks.status;
    const uint32_t seconds = DeviceNumber(*ticks.reply, "g3", "getTimeTicks", "returnValue");
    char text[MAX_PATH];
    // The ticks are taken as whole seconds. 93784 gives 93784 / 86400 = 1 day, 26 % 24 = 2 hours,
    // 1563 % 60 = 3 minutes and 4 seconds. The uneven spacing is part of the text callers receive.
    std::snprintf(text, sizeof text, "%d Days %d  Hours %d  Minutes %d  Seconds",
                  static_cast<int>(seconds / 86400), static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    FormatInto(filled.upTime, text);

    RmXmlOutcome version = Vendor(kIdVersion, "getReaderVersionInfo", {}, RmEnvelope::Vendor);
    if (version.status != RFID_API_SUCCESS)
        return version.status;
    // A missing part is printed as 0, so a reply without BuildNumber still gives three numbers,
    // such as "2.5.0".
    std::snprintf(
        text, sizeof text, "%d.%d.%d",
        static_cast<int>(DeviceNumber(*version.reply, "g3", "getReaderVersionInfo", "MajorVersion")),
        static_cast<int>(DeviceNumber(*version.reply, "g3", "getReaderVersionInfo", "MinorVersion")),
        static_cast<int>(DeviceNumber(*version.reply, "g3", "getReaderVersionInfo", "BuildNumber")));
    FormatInto(filled.softwareVersion, text);

    RmXmlOutcome name = Vendor(kIdName, "getName", {}, RmEnvelope::Vendor);
    if (name.status != RFID_API_SUCCESS)
        return name.status;
    // The result is deliberately not a condition: a reader that sends no name still gets the rest
    // of its information returned. The serial number and location are handled alike.
    DeviceText(*name.reply, "g3", "getName", "returnValue", filled.readerName);

    // From here the answers come from Standard commands, so the prefix changes to "g1".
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
    HEALTH_STATUS filled{};
    RmXmlOutcome oper = Standard(kIdOperStatus, "getOperStatus");
    if (oper.status != RFID_API_SUCCESS)
        return oper.status;
    std::string value;
    oper.reply->ReadValue({"g1:reply", "g1:readerDevice", "g1:getOperStatus", "g1:returnValue"}, value, 64);
    // Lowers A to Z only, without depending on the locale, so that "UP" and "Up" both match below.
    for (char &c : value)
        c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    // A missing value or an unfamiliar word ends as UNKNOWN and doesn't fail the call.
    filled.operStatus = value == "up"      ? RFID_RM_OPER_STATUS_UP
                        : value == "down"  ? RFID_RM_OPER_STATUS_DOWN
                        : value == "other" ? RFID_RM_OPER_STATUS_OTHER
                                           : RFID_RM_OPER_STATUS_UNKNOWN;

    RmXmlOutcome llrp = Vendor(kIdDeviceInfo, "isLLRPRunning");
    if (llrp.status != RFID_API_SUCCESS)
        return llrp.status;
    std::string running;
    // Unlike the Standard reply above, this path has "g3" below the root, and the value element
    // repeats the command's own name.
    llrp.reply->ReadValue({"g1:reply", "g3:readerDevice", "g3:isLLRPRunning", "g3:isLLRPRunning"}, running,
                          16);
    // The text is compared as sent, without lowering: exactly "true" gives TRUE, and an absent
    // value gives FALSE.
    filled.llrpRunning = running == "true" ? TRUE : FALSE;
    filled.llrpStartStatus = DeviceNumber(*llrp.reply, "g3", "isLLRPRunning", "LLRPStartStatus");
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
    READER_INFO filled{};
    struct Text {
        uint32_t id;
        const char *command;
        WCHAR *field;
    };
    // The rows point into filled, so that record has to stay in place until the loop is done. The
    // message ids are per command: the location has a different one from the description and
    // contact.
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
    // The name can't be a row of the table: it is a Vendor command with its own envelope, and its
    // answer is read with "g3".
    RmXmlOutcome name = Vendor(kIdName, "getName", {}, RmEnvelope::Vendor);
    if (name.status != RFID_API_SUCCESS)
        return name.status;
    DeviceText(*name.reply, "g3", "getName", "returnValue", filled.name);
    info = filled;
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::rm
