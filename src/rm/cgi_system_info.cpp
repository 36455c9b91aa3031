// The CGI family's system information, read from the version page and the
// device status page.
//
// The record's fields are filled so:
//   softwareVersion  the application's version, followed by the other
//                    components in brackets:
//                    "<Application> (Platform <p>, ReaderConfig <r>, FPGA <f>, DSP <d>)"
//   upTime           the reader's "Up Time" text as it shows it
//   ram              from "Memory Usage", "<used> ... <total>" (the reader counts kilobytes);
//                    free is total minus used
//   readerName, serialNumber, location
//                    "Not Applicable": these pages do not carry them
//   cpuUser, cpuSystem, flash
//                    0: not shown by the reader
// "Not Applicable" stands for any value a page does not show.
#include "rm/cgi_handler.h"

#include "platform/text.h"
#include "rm/cgi_page_text.h"
#include "rm/record_text.h"

#include <algorithm>
#include <limits>

namespace rfidlink::rm {

namespace {

constexpr const char *kNotApplicable = "Not Applicable";
// Digits of one memory figure.
constexpr std::size_t kMaxFigureDigits = 9;

std::string ValueOr(std::string_view page, std::string_view label)
{
    return CgiTextAfter(page, label).value_or(kNotApplicable);
}

void CopyNarrow(const std::string &text, WCHAR *field)
{
    std::wstring wide;
    platform::Utf8ToWide(text, wide);
    CopyToField(wide, field);
}

// The first two numbers of `text`; false when it holds fewer.
bool TwoFigures(std::string_view text, uint32_t &first, uint32_t &second)
{
    uint32_t figures[2] = {};
    std::size_t found = 0;
    std::size_t i = 0;
    while (i < text.size() && found < 2) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        uint64_t value = 0;
        std::size_t digits = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            if (++digits <= kMaxFigureDigits)
                value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        figures[found++] =
            static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
    }
    first = figures[0];
    second = figures[1];
    return found == 2;
}

} // namespace

RFID_STATUS CProxyCommandHandlerZQ::GetReaderSystemInfo(SYSTEM_INFO &info)
{
    const CgiReply versions = ProcessRequest("/cgi-bin/coreProxy?oper=emitVersionInfo");
    if (versions.status != RFID_API_SUCCESS)
        return versions.status;
    const CgiReply device = ProcessRequest("/cgi-bin/coreProxy?oper=emitDeviceStatus");
    if (device.status != RFID_API_SUCCESS)
        return device.status;

    info = SYSTEM_INFO{};
    const std::string version =
        ValueOr(versions.text, "Application") + " (Platform " + ValueOr(versions.text, "Platform") +
        ", ReaderConfig " + ValueOr(versions.text, "ReaderConfig") + ", FPGA " +
        ValueOr(versions.text, "FPGA Version:") + ", DSP " + ValueOr(versions.text, "DSP Version:") + ")";
    CopyNarrow(version, info.softwareVersion);
    CopyNarrow(ValueOr(device.text, "Up Time"), info.upTime);
    CopyNarrow(kNotApplicable, info.readerName);
    CopyNarrow(kNotApplicable, info.serialNumber);
    CopyNarrow(kNotApplicable, info.location);
    if (const std::optional<std::string> memory = CgiTextAfter(device.text, "Memory Usage")) {
        uint32_t used = 0;
        uint32_t total = 0;
        if (TwoFigures(*memory, used, total) && used <= total) {
            info.ram.used = used;
            info.ram.total = total;
            info.ram.free = total - used;
        }
    }
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::rm
