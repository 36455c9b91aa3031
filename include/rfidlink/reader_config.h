/**
 * @file rfidlink/reader_config.h
 * @brief Reader settings: antennas, RF mode, singulation, duty cycle, radio power, GPIO.
 *
 * Antenna RF settings and the RF mode are indexes into the capability tables
 * of READER_CAPS; further settings are singulation, duty cycle, radio power,
 * the GPO and GPI ports, physical antenna properties and the factory reset.
 *
 * Every setter checks its values against the reader's capabilities before
 * anything is sent (::RFID_API_PARAM_OUT_OF_RANGE or ::RFID_API_PARAM_ERROR
 * with the reason in the last-error record), and a setting the reader refuses
 * gives ::RFID_API_SET_CONFIG_FAILED; a query the reader refuses gives
 * ::RFID_API_GET_CONFIG_FAILED. Every call also returns
 * ::RFID_API_INVALID_HANDLE for an unknown handle, and blocks until the
 * reader answered or the connection's response time-out passed.
 */
#ifndef RFIDLINK_READER_CONFIG_H
#define RFIDLINK_READER_CONFIG_H

#include "rfidlink/access.h"
#include "rfidlink/status.h"
#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup rfidlink_reader_config Reader settings
 * @brief Antenna, RF mode, singulation, duty cycle, radio power and GPIO settings.
 * @{
 */

/** The state of a GPI port. */
typedef uint32_t GPI_PORT_STATE;
/** The port is low. */
#define GPI_PORT_STATE_LOW 0u
/** The port is high. */
#define GPI_PORT_STATE_HIGH 1u
/** The reader does not know the port's state (for example, the port is disabled). */
#define GPI_PORT_STATE_UNKNOWN 2u

/**
 * An antenna's RF settings. Receive sensitivity and transmit power are
 * positions in the capability tables (from 0); the frequency is a hop table
 * identifier on a hopping reader, else a channel from 1.
 *
 * @param hReader the reader.
 * @param antennaID the antenna, 1 to the reader's antenna count.
 * @param pReceiveSensitivityIndex receives the receive sensitivity index.
 * @param pTransmitPowerIndex receives the transmit power index.
 * @param pTransmitFrequencyIndex receives the hop table identifier or channel.
 * @return ::RFID_API_SUCCESS; ::RFID_API_PARAM_ERROR (a NULL pointer);
 *         ::RFID_API_PARAM_OUT_OF_RANGE (antenna); ::RFID_API_GET_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_GetAntennaConfig(RFID_HANDLE32 hReader, uint16_t antennaID,
                                               uint16_t *pReceiveSensitivityIndex,
                                               uint16_t *pTransmitPowerIndex,
                                               uint16_t *pTransmitFrequencyIndex);
/**
 * Sets an antenna's RF settings (indexes as for RFID_GetAntennaConfig()).
 *
 * @param hReader the reader.
 * @param antennaID the antenna, or 0 for every antenna.
 * @param receiveSensitivityIndex position in the receive sensitivity table.
 * @param transmitPowerIndex position in the transmit power table.
 * @param transmitFrequencyIndex hop table identifier (hopping reader) or channel from 1.
 * @return ::RFID_API_SUCCESS; ::RFID_API_PARAM_OUT_OF_RANGE (antenna or an
 *         index beyond its table); ::RFID_API_SET_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_SetAntennaConfig(RFID_HANDLE32 hReader, uint16_t antennaID,
                                               uint16_t receiveSensitivityIndex, uint16_t transmitPowerIndex,
                                               uint16_t transmitFrequencyIndex);
/**
 * Whether an antenna is connected, and its gain.
 *
 * @param hReader the reader.
 * @param antennaID the antenna, 1 to the reader's antenna count.
 * @param pStatus receives TRUE when the antenna is connected.
 * @param pAntennaGain receives the antenna's gain as the reader reports it.
 * @return ::RFID_API_SUCCESS; ::RFID_API_PARAM_ERROR (a NULL pointer);
 *         ::RFID_API_PARAM_OUT_OF_RANGE (antenna); ::RFID_API_GET_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_GetPhysicalAntennaProperties(RFID_HANDLE32 hReader, uint16_t antennaID,
                                                           BOOLEAN *pStatus, int32_t *pAntennaGain);
/**
 * How an antenna singulates tags.
 *
 * @param hReader the reader.
 * @param antennaID the antenna, 1 to the reader's antenna count.
 * @param pSingulationControl receives the settings.
 * @return ::RFID_API_SUCCESS; ::RFID_API_PARAM_ERROR (NULL record);
 *         ::RFID_API_PARAM_OUT_OF_RANGE (antenna); ::RFID_API_GET_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_GetSingulationControl(RFID_HANDLE32 hReader, uint16_t antennaID,
                                                    SINGULATION_CONTROL *pSingulationControl);
/**
 * Sets how an antenna singulates tags; the next inventory uses it.
 *
 * @param hReader the reader.
 * @param antennaID the antenna, or 0 for every antenna.
 * @param pSingulationControl the settings (session 0 to 3; state-aware fields
 *        only on readers with state-aware singulation).
 * @return ::RFID_API_SUCCESS; ::RFID_API_PARAM_ERROR (NULL record, or a field
 *         the reader cannot take); ::RFID_API_PARAM_OUT_OF_RANGE (antenna,
 *         session); ::RFID_API_SET_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_SetSingulationControl(RFID_HANDLE32 hReader, uint16_t antennaID,
                                                    SINGULATION_CONTROL *pSingulationControl);
/**
 * Back to the reader's own settings; prefilters and tag storage settings
 * return to their defaults.
 *
 * @param hReader the reader.
 * @return ::RFID_API_SUCCESS; ::RFID_API_SET_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_ResetConfigToFactoryDefaults(RFID_HANDLE32 hReader);
/**
 * Drives a GPO port.
 *
 * @param hReader the reader.
 * @param portNumber the port, 1 to the reader's GPO count.
 * @param gpoState TRUE high, FALSE low.
 * @return ::RFID_API_SUCCESS; ::RFID_API_PARAM_OUT_OF_RANGE (port); ::RFID_API_SET_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_SetGPOState(RFID_HANDLE32 hReader, uint16_t portNumber, BOOLEAN gpoState);
/**
 * The state of a GPO port.
 *
 * @param hReader the reader.
 * @param portNumber the port, 1 to the reader's GPO count.
 * @param pGPOState receives TRUE for high, FALSE for low.
 * @return ::RFID_API_SUCCESS; ::RFID_API_PARAM_ERROR (NULL pointer);
 *         ::RFID_API_PARAM_OUT_OF_RANGE (port); ::RFID_API_GET_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_GetGPOState(RFID_HANDLE32 hReader, uint16_t portNumber, BOOLEAN *pGPOState);
/**
 * Whether a GPI port is enabled, and its state.
 *
 * @param hReader the reader.
 * @param portNumber the port, 1 to the reader's GPI count.
 * @param pGPIEnable receives TRUE when the port is enabled.
 * @param pState receives a GPI_PORT_STATE_* value.
 * @return ::RFID_API_SUCCESS; ::RFID_API_PARAM_ERROR (a NULL pointer);
 *         ::RFID_API_PARAM_OUT_OF_RANGE (port); ::RFID_API_GET_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_GetGPIState(RFID_HANDLE32 hReader, uint16_t portNumber, BOOLEAN *pGPIEnable,
                                          GPI_PORT_STATE *pState);
/**
 * Enables or disables a GPI port (a disabled port raises no GPI_EVENT and fires no trigger).
 *
 * @param hReader the reader.
 * @param portNumber the port, 1 to the reader's GPI count.
 * @param enable TRUE to enable.
 * @return ::RFID_API_SUCCESS; ::RFID_API_PARAM_OUT_OF_RANGE (port); ::RFID_API_SET_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_EnableGPIPort(RFID_HANDLE32 hReader, uint16_t portNumber, BOOLEAN enable);
/**
 * An antenna's RF mode: a position in the RF mode table and the tari.
 *
 * @param hReader the reader.
 * @param antennaID the antenna, 1 to the reader's antenna count.
 * @param pRfModeTableIndex receives the position in the RF mode table.
 * @param pTari receives the tari in ns.
 * @return ::RFID_API_SUCCESS; ::RFID_API_PARAM_ERROR (a NULL pointer);
 *         ::RFID_API_PARAM_OUT_OF_RANGE (antenna); ::RFID_API_GET_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_GetRFMode(RFID_HANDLE32 hReader, uint16_t antennaID,
                                        uint32_t *pRfModeTableIndex, uint32_t *pTari);
/**
 * Sets an antenna's RF mode.
 *
 * @param hReader the reader.
 * @param antennaID the antenna, or 0 for every antenna.
 * @param rfModeTableIndex position in the RF mode table.
 * @param tari tari in ns within the mode's range; 0 for the mode's own.
 * @return ::RFID_API_SUCCESS; ::RFID_API_PARAM_OUT_OF_RANGE (antenna, index
 *         or tari); ::RFID_API_SET_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_SetRFMode(RFID_HANDLE32 hReader, uint16_t antennaID, uint32_t rfModeTableIndex,
                                        uint32_t tari);
/**
 * Whether the radio is on (readers with radio power control).
 *
 * @param hReader the reader.
 * @param pPowerState receives TRUE when the radio is on.
 * @return ::RFID_API_SUCCESS; ::RFID_API_PARAM_ERROR (NULL pointer);
 *         ::RFID_API_FEATURE_NOT_SUPPORTED on readers without radio power
 *         control; ::RFID_API_GET_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_GetRadioPowerState(RFID_HANDLE32 hReader, BOOLEAN *pPowerState);
/**
 * Switches the radio on or off (readers with radio power control).
 *
 * @param hReader the reader.
 * @param powerState TRUE on, FALSE off.
 * @return ::RFID_API_SUCCESS; ::RFID_API_FEATURE_NOT_SUPPORTED on readers
 *         without radio power control; ::RFID_API_SET_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_SetRadioPowerState(RFID_HANDLE32 hReader, BOOLEAN powerState);
/**
 * The duty cycle in force: a position in the duty cycle table (readers with one).
 *
 * @param hReader the reader.
 * @param pDutyCycleIndex receives the position in READER_CAPS::pDutyCycleTable.
 * @return ::RFID_API_SUCCESS; ::RFID_API_PARAM_ERROR (NULL pointer);
 *         ::RFID_API_FEATURE_NOT_SUPPORTED on readers without a duty cycle
 *         table; ::RFID_API_GET_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_GetDutyCycle(RFID_HANDLE32 hReader, uint16_t *pDutyCycleIndex);
/**
 * Sets the duty cycle (readers with a duty cycle table).
 *
 * @param hReader the reader.
 * @param dutyCycleIndex position in READER_CAPS::pDutyCycleTable.
 * @return ::RFID_API_SUCCESS; ::RFID_API_PARAM_OUT_OF_RANGE (index);
 *         ::RFID_API_FEATURE_NOT_SUPPORTED on readers without a duty cycle
 *         table; ::RFID_API_SET_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_SetDutyCycle(RFID_HANDLE32 hReader, uint16_t dutyCycleIndex);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_READER_CONFIG_H */
