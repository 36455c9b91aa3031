/*
 * Reader settings: antenna RF settings and RF mode (as indexes into the
 * capability tables of READER_CAPS), singulation, duty cycle, radio power,
 * the GPO and GPI ports, physical antenna properties and the factory reset.
 *
 * Every setter checks its values against the reader's capabilities before
 * anything is sent (RFID_API_PARAM_OUT_OF_RANGE or RFID_API_PARAM_ERROR with
 * the reason in the last-error record), and a setting the reader refuses
 * gives RFID_API_SET_CONFIG_FAILED; a query the reader refuses gives
 * RFID_API_GET_CONFIG_FAILED.
 */
#ifndef RFIDLINK_READER_CONFIG_H
#define RFIDLINK_READER_CONFIG_H

#include "rfidlink/access.h"
#include "rfidlink/status.h"
#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The state of a GPI port. */
typedef uint32_t GPI_PORT_STATE;
#define GPI_PORT_STATE_LOW 0u
#define GPI_PORT_STATE_HIGH 1u
#define GPI_PORT_STATE_UNKNOWN 2u

/*
 * Receive sensitivity and transmit power are positions in the capability
 * tables (from 0); the frequency is a hop table identifier on a hopping
 * reader, else a channel from 1. Antenna 0 sets every antenna.
 */
RFIDLINK_API RFID_STATUS RFID_GetAntennaConfig(RFID_HANDLE32 hReader, uint16_t antennaID,
                                               uint16_t *pReceiveSensitivityIndex,
                                               uint16_t *pTransmitPowerIndex,
                                               uint16_t *pTransmitFrequencyIndex);
RFIDLINK_API RFID_STATUS RFID_SetAntennaConfig(RFID_HANDLE32 hReader, uint16_t antennaID,
                                               uint16_t receiveSensitivityIndex, uint16_t transmitPowerIndex,
                                               uint16_t transmitFrequencyIndex);
/* Whether an antenna is connected, and its gain. */
RFIDLINK_API RFID_STATUS RFID_GetPhysicalAntennaProperties(RFID_HANDLE32 hReader, uint16_t antennaID,
                                                           BOOLEAN *pStatus, int32_t *pAntennaGain);
RFIDLINK_API RFID_STATUS RFID_GetSingulationControl(RFID_HANDLE32 hReader, uint16_t antennaID,
                                                    SINGULATION_CONTROL *pSingulationControl);
RFIDLINK_API RFID_STATUS RFID_SetSingulationControl(RFID_HANDLE32 hReader, uint16_t antennaID,
                                                    SINGULATION_CONTROL *pSingulationControl);
/* Back to the reader's own settings; prefilters and tag storage settings return to their defaults. */
RFIDLINK_API RFID_STATUS RFID_ResetConfigToFactoryDefaults(RFID_HANDLE32 hReader);
RFIDLINK_API RFID_STATUS RFID_SetGPOState(RFID_HANDLE32 hReader, uint16_t portNumber, BOOLEAN gpoState);
RFIDLINK_API RFID_STATUS RFID_GetGPOState(RFID_HANDLE32 hReader, uint16_t portNumber, BOOLEAN *pGPOState);
RFIDLINK_API RFID_STATUS RFID_GetGPIState(RFID_HANDLE32 hReader, uint16_t portNumber, BOOLEAN *pGPIEnable,
                                          GPI_PORT_STATE *pState);
RFIDLINK_API RFID_STATUS RFID_EnableGPIPort(RFID_HANDLE32 hReader, uint16_t portNumber, BOOLEAN enable);
/* The RF mode is a position in the RF mode table; tari 0 is the mode's own. */
RFIDLINK_API RFID_STATUS RFID_GetRFMode(RFID_HANDLE32 hReader, uint16_t antennaID,
                                        uint32_t *pRfModeTableIndex, uint32_t *pTari);
RFIDLINK_API RFID_STATUS RFID_SetRFMode(RFID_HANDLE32 hReader, uint16_t antennaID, uint32_t rfModeTableIndex,
                                        uint32_t tari);
/* Readers with radio power control (RFID_API_FEATURE_NOT_SUPPORTED on others). */
RFIDLINK_API RFID_STATUS RFID_GetRadioPowerState(RFID_HANDLE32 hReader, BOOLEAN *pPowerState);
RFIDLINK_API RFID_STATUS RFID_SetRadioPowerState(RFID_HANDLE32 hReader, BOOLEAN powerState);
/* A position in the duty cycle table (readers with one). */
RFIDLINK_API RFID_STATUS RFID_GetDutyCycle(RFID_HANDLE32 hReader, uint16_t *pDutyCycleIndex);
RFIDLINK_API RFID_STATUS RFID_SetDutyCycle(RFID_HANDLE32 hReader, uint16_t dutyCycleIndex);

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_READER_CONFIG_H */
