// The reader settings exports: antenna RF settings, antenna properties,
// singulation, factory reset, GPIO, RF mode, radio power and duty cycle.
// Each is the frame over one reader operation with its NULL checks.
#include "api/export_frame.h"

#include <rfidlink/reader_config.h>

using namespace rfidlink;
using api::ReaderCall;
using api::ReaderExport;

extern "C" {

// Each export wraps one reader operation in ReaderExport, giving it the call site, the handle, a
// list of pointer checks where there are pointers, and a lambda that makes the call. Getters write
// through the caller's pointers, and setters mostly pass plain values and so need no list. Nothing
// is stored or range-checked in this file: antenna IDs, port numbers and table indexes go to the
// reader as given, and its status is what the lambda returns. The site text repeats the export's
// name by hand, so a copied export needs it changed too.
RFIDLINK_API RFID_STATUS RFID_GetAntennaConfig(RFID_HANDLE32 hReader, uint16_t antennaID,
                                               uint16_t *pReceiveSensitivityIndex,
                                               uint16_t *pTransmitPowerIndex,
                                               uint16_t *pTransmitFrequencyIndex)
{
    // Each pointer has its own entry, so the message names the argument that was NULL. All three
    // are required: a caller who wants just one of the values still has to supply room for the
    // others.
    return ReaderExport(RFIDLINK_SITE("RFID_GetAntennaConfig"), hReader,
                        {{pReceiveSensitivityIndex != nullptr, "pReceiveSensitivityIndex is NULL"},
                         {pTransmitPowerIndex != nullptr, "pTransmitPowerIndex is NULL"},
                         {pTransmitFrequencyIndex != nullptr, "pTransmitFrequencyIndex is NULL"}},
                        [&](ReaderCall &call) {
                            // The lambda captures by reference, which holds only while this export
                            // is running; it must not be kept for later use.
                            return call.reader.GetAntennaConfig(antennaID, pReceiveSensitivityIndex,
                                                                pTransmitPowerIndex, pTransmitFrequencyIndex);
                        });
}

RFIDLINK_API RFID_STATUS RFID_SetAntennaConfig(RFID_HANDLE32 hReader, uint16_t antennaID,
                                               uint16_t receiveSensitivityIndex, uint16_t transmitPowerIndex,
                                               uint16_t transmitFrequencyIndex)
{
    // With values only there is nothing to check for NULL, so the overload without a list is used.
    // The three indexes are set together, so changing one means passing the present values of the
    // other two, which RFID_GetAntennaConfig supplies.
    return ReaderExport(RFIDLINK_SITE("RFID_SetAntennaConfig"), hReader, [&](ReaderCall &call) {
        return call.reader.SetAntennaConfig(antennaID, receiveSensitivityIndex, transmitPowerIndex,
                                            transmitFrequencyIndex);
    });
}

RFIDLINK_API RFID_STATUS RFID_GetPhysicalAntennaProperties(RFID_HANDLE32 hReader, uint16_t antennaID,
                                                           BOOLEAN *pStatus, int32_t *pAntennaGain)
{
    // The status and the gain come from one call, and both pointers are required even if only one
    // result is of interest. The gain is a signed number, unlike the indexes above.
    return ReaderExport(
        RFIDLINK_SITE("RFID_GetPhysicalAntennaProperties"), hReader,
        {{pStatus != nullptr, "pStatus is NULL"}, {pAntennaGain != nullptr, "pAntennaGain is NULL"}},
        [&](ReaderCall &call) {
            return call.reader.GetPhysicalAntennaProperties(antennaID, pStatus, pAntennaGain);
        });
}

RFIDLINK_API RFID_STATUS RFID_GetSingulationControl(RFID_HANDLE32 hReader, uint16_t antennaID,
                                                    SINGULATION_CONTROL *pSingulationControl)
{
    // The reader is given the caller's own structure to fill, with no local copy between, so its
    // content after a failed call depends on how far the operation got.
    return ReaderExport(
        RFIDLINK_SITE("RFID_GetSingulationControl"), hReader,
        {{pSingulationControl != nullptr, "pSingulationControl is NULL"}},
        [&](ReaderCall &call) { return call.reader.GetSingulationControl(antennaID, pSingulationControl); });
}

RFIDLINK_API RFID_STATUS RFID_SetSingulationControl(RFID_HANDLE32 hReader, uint16_t antennaID,
                                                    SINGULATION_CONTROL *pSingulationControl)
{
    // The structure is input here, yet it still comes by pointer, so it needs the same NULL check
    // as the getter. The pointer is not const, so the signature does not promise the caller that
    // the structure stays unchanged.
    return ReaderExport(
        RFIDLINK_SITE("RFID_SetSingulationControl"), hReader,
        {{pSingulationControl != nullptr, "pSingulationControl is NULL"}},
        [&](ReaderCall &call) { return call.reader.SetSingulationControl(antennaID, pSingulationControl); });
}

RFIDLINK_API RFID_STATUS RFID_ResetConfigToFactoryDefaults(RFID_HANDLE32 hReader)
{
    // The lambda captures nothing because the reader in the call is all it needs. There is no
    // antenna argument, so the reset cannot be limited to one antenna from here.
    return ReaderExport(RFIDLINK_SITE("RFID_ResetConfigToFactoryDefaults"), hReader,
                        [](ReaderCall &call) { return call.reader.ResetConfigToFactoryDefaults(); });
}

RFIDLINK_API RFID_STATUS RFID_SetGPOState(RFID_HANDLE32 hReader, uint16_t portNumber, BOOLEAN gpoState)
{
    // The BOOLEAN is handed on without being reduced to 0 or 1, so a caller's 2 arrives at the
    // reader as 2.
    return ReaderExport(RFIDLINK_SITE("RFID_SetGPOState"), hReader,
                        [&](ReaderCall &call) { return call.reader.SetGPOState(portNumber, gpoState); });
}

RFIDLINK_API RFID_STATUS RFID_GetGPOState(RFID_HANDLE32 hReader, uint16_t portNumber, BOOLEAN *pGPOState)
{
    return ReaderExport(RFIDLINK_SITE("RFID_GetGPOState"), hReader,
                        {{pGPOState != nullptr, "pGPOState is NULL"}},
                        [&](ReaderCall &call) { return call.reader.GetGPOState(portNumber, pGPOState); });
}

RFIDLINK_API RFID_STATUS RFID_GetGPIState(RFID_HANDLE32 hReader, uint16_t portNumber, BOOLEAN *pGPIEnable,
                                          GPI_PORT_STATE *pState)
{
    // Two separate results come back, whether the port is enabled and its state, so both pointers
    // must be given. The second message names the type as well as the argument.
    return ReaderExport(
        RFIDLINK_SITE("RFID_GetGPIState"), hReader,
        {{pGPIEnable != nullptr, "pGPIEnable is NULL"},
         {pState != nullptr, "pState for GPI_PORT_STATE is NULL"}},
        [&](ReaderCall &call) { return call.reader.GetGPIState(portNumber, pGPIEnable, pState); });
}

RFIDLINK_API RFID_STATUS RFID_EnableGPIPort(RFID_HANDLE32 hReader, uint16_t portNumber, BOOLEAN enable)
{
    return ReaderExport(RFIDLINK_SITE("RFID_EnableGPIPort"), hReader,
                        [&](ReaderCall &call) { return call.reader.EnableGPIPort(portNumber, enable); });
}

RFIDLINK_API RFID_STATUS RFID_GetRFMode(RFID_HANDLE32 hReader, uint16_t antennaID,
                                        uint32_t *pRfModeTableIndex, uint32_t *pTari)
{
    // The mode index and the Tari value are read as a pair, matching the pair that RFID_SetRFMode
    // takes.
    return ReaderExport(
        RFIDLINK_SITE("RFID_GetRFMode"), hReader,
        {{pRfModeTableIndex != nullptr, "pRfModeTableIndex Parameter is NULL"},
         {pTari != nullptr, "pTari Parameter is NULL"}},
        [&](ReaderCall &call) { return call.reader.GetRFMode(antennaID, pRfModeTableIndex, pTari); });
}

RFIDLINK_API RFID_STATUS RFID_SetRFMode(RFID_HANDLE32 hReader, uint16_t antennaID, uint32_t rfModeTableIndex,
                                        uint32_t tari)
{
    // Both values are 32 bits wide here, unlike the 16-bit indexes of the antenna settings, and
    // are passed on without narrowing.
    return ReaderExport(RFIDLINK_SITE("RFID_SetRFMode"), hReader, [&](ReaderCall &call) {
        return call.reader.SetRFMode(antennaID, rfModeTableIndex, tari);
    });
}

RFIDLINK_API RFID_STATUS RFID_GetRadioPowerState(RFID_HANDLE32 hReader, BOOLEAN *pPowerState)
{
    // The power state has no antenna argument in either direction, so it is read and set for the
    // reader as a whole.
    return ReaderExport(RFIDLINK_SITE("RFID_GetRadioPowerState"), hReader,
                        {{pPowerState != nullptr, "pPowerState Parameter is NULL"}},
                        [&](ReaderCall &call) { return call.reader.GetRadioPowerState(pPowerState); });
}

RFIDLINK_API RFID_STATUS RFID_SetRadioPowerState(RFID_HANDLE32 hReader, BOOLEAN powerState)
{
    return ReaderExport(RFIDLINK_SITE("RFID_SetRadioPowerState"), hReader,
                        [&](ReaderCall &call) { return call.reader.SetRadioPowerState(powerState); });
}

RFIDLINK_API RFID_STATUS RFID_GetDutyCycle(RFID_HANDLE32 hReader, uint16_t *pDutyCycleIndex)
{
    // The result is a 16-bit index, not a duty cycle value, and RFID_SetDutyCycle takes the same
    // form back.
    return ReaderExport(RFIDLINK_SITE("RFID_GetDutyCycle"), hReader,
                        {{pDutyCycleIndex != nullptr, "pDutyCycleIndex Parameter is NULL"}},
                        [&](ReaderCall &call) { return call.reader.GetDutyCycle(pDutyCycleIndex); });
}

RFIDLINK_API RFID_STATUS RFID_SetDutyCycle(RFID_HANDLE32 hReader, uint16_t dutyCycleIndex)
{
    // The index is not compared with any table here, so an index out of range is left for the
    // reader to handle.
    return ReaderExport(RFIDLINK_SITE("RFID_SetDutyCycle"), hReader,
                        [&](ReaderCall &call) { return call.reader.SetDutyCycle(dutyCycleIndex); });
}

} // extern "C"
