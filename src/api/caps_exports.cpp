// The capability exports: the reader's capability record in its wide form
// and in its narrow form, whose texts are converted and whose version list is
// a narrow copy kept by the reader.
#include "api/export_frame.h"
#include "platform/text.h"

#include <rfidlink/caps.h>
#include <rfidlink/status.h>

#include <cstring>

namespace rfidlink::api {

namespace {

// Both exports read the capabilities through the reader's GetReaderCaps, which works on the wide
// record. The wide export lets it fill the caller's record directly, while the narrow one reads
// into a local record and converts that field by field with ToNarrow. This message serves the NULL
// check of both, so they report the same text.
constexpr const char *kNullRecord = "lpReaderCaps Parameter is NULL";

void NarrowText(const WCHAR (&in)[MAX_PATH], char (&out)[MAX_PATH])
{
    // The length is capped at MAX_PATH - 1, so an array without a terminator is not read past its
    // end: with a MAX_PATH of 260, at most 259 characters are taken. The last argument limits
    // bytes, not characters, and 200 characters of two UTF-8 bytes each already need 400.
    platform::WideToUtf8(std::wstring_view(in, platform::BoundedLength(in, MAX_PATH - 1)), out, MAX_PATH);
}

// The narrow record from the wide one; the version list is the reader's narrow copy.
void ToNarrow(const READER_CAPS &in, VERSION_LISTA *versions, READER_CAPSA &out)
{
    // Clearing first leaves padding, and any field not assigned below, as zero instead of what the
    // caller's memory held.
    std::memset(&out, 0, sizeof out);
    // Here and in the copies below the size comes from the destination, so the two records must
    // keep the same layout for these members.
    std::memcpy(out.reserved1, in.reserved1, sizeof out.reserved1);
    out.readerIDType = in.readerID.type;
    NarrowText(in.readerID.value, out.readerID);
    NarrowText(in.firmWareVersion, out.firmWareVersion);
    NarrowText(in.modelName, out.modelName);
    out.numAntennas = in.numAntennas;
    out.numGPIs = in.numGPIs;
    out.numGPOs = in.numGPOs;
    out.utcClockSupported = in.utcClockSupported;
    std::memcpy(&out.receiveSensitivityTable, &in.receiveSensitivityTable,
                sizeof out.receiveSensitivityTable);
    std::memcpy(out.reserved2, in.reserved2, sizeof out.reserved2);
    out.blockEraseSupported = in.blockEraseSupported;
    out.blockWriteSupported = in.blockWriteSupported;
    out.stateAwareSingulationSupported = in.stateAwareSingulationSupported;
    out.recommissionSupported = in.recommissionSupported;
    out.blockPermalockSupported = in.blockPermalockSupported;
    out.writeUMISupported = in.writeUMISupported;
    out.radioPowerControlSupported = in.radioPowerControlSupported;
    out.maxNumOperationsInAccessSequence = in.maxNumOperationsInAccessSequence;
    out.maxNumPreFilters = in.maxNumPreFilters;
    std::memcpy(&out.rfModes, &in.rfModes, sizeof out.rfModes);
    out.countryCode = in.countryCode;
    out.communicationStandard = in.communicationStandard;
    std::memcpy(&out.transmitPowerLevelTable, &in.transmitPowerLevelTable,
                sizeof out.transmitPowerLevelTable);
    out.hoppingEnabled = in.hoppingEnabled;
    std::memcpy(&out.freqHopInfo, &in.freqHopInfo, sizeof out.freqHopInfo);
    std::memcpy(&out.fixedFreqInfo, &in.fixedFreqInfo, sizeof out.fixedFreqInfo);
    out.nxpCommandsSupported = in.nxpCommandsSupported;
    out.tagLocatingSupported = in.tagLocatingSupported;
    // Only the pointer is copied, so the narrow record refers to the same table as the wide one
    // and must not outlive it.
    out.pDutyCycleTable = in.pDutyCycleTable;
    out.fujitsuCommandsSupported = in.fujitsuCommandsSupported;
    out.impinjCommandsSupported = in.impinjCommandsSupported;
    // The caller gets a pointer to the reader's list, not a list of its own.
    out.pVersionInfo = versions;
    out.portalDirectionalitySupported = in.portalDirectionalitySupported;
}

} // namespace

} // namespace rfidlink::api

using namespace rfidlink;

extern "C" {

RFIDLINK_API RFID_STATUS RFID_GetReaderCapsW(RFID_HANDLE32 hReader, READER_CAPS *lpReaderCaps)
{
    return api::ReaderExport(RFIDLINK_SITE("RFID_GetReaderCapsW"), hReader,
                             {{lpReaderCaps != nullptr, api::kNullRecord}},
                             [&](api::ReaderCall &call) { return call.reader.GetReaderCaps(lpReaderCaps); });
}

RFIDLINK_API RFID_STATUS RFID_GetReaderCapsA(RFID_HANDLE32 hReader, READER_CAPSA *lpReaderCaps)
{
    return api::ReaderExport(RFIDLINK_SITE("RFID_GetReaderCapsA"), hReader,
                             {{lpReaderCaps != nullptr, api::kNullRecord}}, [&](api::ReaderCall &call) {
                                 READER_CAPS wide;
                                 // On failure the function leaves before the conversion, so the
                                 // caller's record stays untouched and the local one, which starts
                                 // uninitialised, is never converted.
                                 if (RFID_STATUS status = call.reader.GetReaderCaps(&wide);
                                     status != RFID_API_SUCCESS)
                                     return status;
                                 // The narrow list is asked for only once the read has succeeded.
                                 api::ToNarrow(wide, call.reader.NarrowVersionList(), *lpReaderCaps);
                                 return RFID_API_SUCCESS;
                             });
}

} // extern "C"
