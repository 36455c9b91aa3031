// Legacy status texts and the translation of current-API statuses.
#include "legacy/legacy_status.h"

#include <array>
#include <utility>

namespace rfidlink::legacy {
namespace {

// The "Unknown error" row must stay last, because StatusText falls back on the final element. The
// array size must equal the number of rows: a larger one would pad the end with null texts, and
// the fallback would return a null pointer. Codes may have gaps, such as 7 or 157 to 161.
constexpr std::array<std::pair<RFID_STATUS, const wchar_t *>, 58> kTexts{{
    {0, L"Success"},
    {1, L"Can not open Com Port"},
    {2, L"Bad parameter provided"},
    {3, L"CRC error"},
    {4, L"Can not allocate memory"},
    {5, L"Com Port Write error"},
    {6, L"Com Port Read error"},
    {8, L"Max Tags Buffer Exceeded"},
    {9, L"Timeout"},
    {10, L"Firmware Record Upload OK"},
    {11, L"Firmware Upload Completed OK"},
    {12, L"RFID Engine Busy"},
    {13, L"Com Port Open Error"},
    {14, L"Unknown command response"},
    {15, L"Response Buffer Too Small"},
    {16, L"RFID Find Complete"},
    {17, L"Invalid RFID device handle"},
    {18, L"RFID Device not powered on"},
    {19, L"Unable to use flashfile"},
    {20, L"Specified capability not supported"},
    {21, L"Specified capability read only"},
    {22, L"Tag detected"},
    {23, L"Specified tag type not enabled"},
    {24, L"Specified tag type not supported"},
    {25, L"Specified tag filter already exists"},
    {26, L"Specified tag filter does not exist"},
    {129, L"Unknown command length"},
    {130, L"Unknown command value"},
    {131, L"Unknown command code"},
    {132, L"Unknown tag command"},
    {133, L"Overflow error on directed list entry"},
    {134, L"No tag found"},
    {135, L"Tag Erase failure"},
    {136, L"Program Tag verification error"},
    {137, L"Tag is locked, can't program"},
    {138, L"Kill failure"},
    {139, L"Lock attempt failure"},
    {140, L"Tag data memory size mismatch"},
    {141, L"Hardware error"},
    {142, L"Command List Full Error"},
    {143, L"Error during flash upload"},
    {144, L"Invalid upload command error"},
    {145, L"CRC error during flash upload"},
    {146, L"Gen2 tag access lost"},
    {147, L"Gen2 tag access CRC error"},
    {148, L"Gen2 tag write verification error"},
    {149, L"Gen2 tag write erase error"},
    {150, L"Gen2 tag write lock error"},
    {151, L"Gen2 tag error other"},
    {152, L"Gen2 tag memory overrun"},
    {153, L"Gen2 tag memory locked"},
    {154, L"Gen2 tag not enough power"},
    {155, L"Gen2 tag error not specific"},
    {156, L"Gen2 select records buffer is full"},
    {162, L"No Select Record found at this index"},
    {163, L"Select Record could not be removed"},
    {164, L"Duty Cycle limit reached"},
    {0xFFFFFFFFu, L"Unknown error"},
}};

} // namespace

// Searches the table from the front, so the first row with a code wins. The text is a string
// literal: it stays valid for the life of the program and the caller must not free it. Code 7 has
// no row and gives "Unknown error".
const WCHAR *StatusText(RFID_STATUS status)
{
    for (const auto &[code, text] : kTexts) {
        if (code == status)
            return text;
    }
    return kTexts.back().second;
}

// Expects a current-API status. The two number ranges overlap, so a legacy status passed in would
// be misread: 1 is a port error in the text table but maps to a timeout here. Several codes share
// one result, so the original cannot be recovered from it.
RFID_STATUS MapStatus(RFID_STATUS current)
{
    switch (current) {
    // 400 and 403 count as success too, so callers of the legacy functions cannot tell them from
    // 0.
    case 0:
    case 400:
    case 403:
        return RFID_SUCCESS;
    case 1:
        return RFID_TIMEOUT_ERROR;
    case 2:
    case 3:
    case 401:
        return RFID_PARAM_ERROR;
    case 4:
        return RFID_NOMEM_ERROR;
    case 6:
        return RFID_INVALID_HANDLE;
    case 7:
        return RFID_BUFFER_TOO_SMALL;
    case 402:
        return RFID_G2_SELECT_BUFFER_FULL;
    case 300:
    case 301:
    case 405:
    case 406:
    case 407:
    case 500:
    case 501:
    case 601:
    case 604:
    case 700:
        return RFID_UNKNOWN_CMD_CODE;
    // 506 and 507 are not in this group and fall through to the default.
    case 502:
    case 503:
    case 504:
    case 505:
    case 508:
        return RFID_G2_ACCESS_LOST;
    // Codes without a case, such as 5, end here, so a new current-API status shows up as an
    // unknown error until it gets a case.
    default:
        return RFID_UNKNOWN_ERROR;
    }
}

} // namespace rfidlink::legacy
