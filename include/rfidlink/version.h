/**
 * @file rfidlink/version.h
 * @brief The library's own version.
 */
#ifndef RFIDLINK_VERSION_H
#define RFIDLINK_VERSION_H

#include "rfidlink/status.h"
#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup rfidlink_version Library version
 * @brief The version text of librfidlink, "5.2.0.10" in this release.
 * @{
 */

/** Characters a version buffer must hold at least, the terminator included. */
#define RFID_VERSION_TEXT_LENGTH 16

/**
 * Writes the library's version ("5.2.0.10": major, minor, patch, build) as a
 * terminated wide text.
 *
 * Needs no reader and may be called from any thread at any time.
 *
 * @param pVersion buffer of at least RFID_VERSION_TEXT_LENGTH characters.
 * @return ::RFID_API_SUCCESS, or ::RFID_API_PARAM_ERROR when @p pVersion is NULL.
 */
RFIDLINK_API RFID_STATUS RFID_GetDllVersionInfoW(WCHAR *pVersion);
/**
 * The same as RFID_GetDllVersionInfoW() with a narrow (ASCII) text.
 *
 * @param pVersion buffer of at least RFID_VERSION_TEXT_LENGTH bytes.
 * @return ::RFID_API_SUCCESS, or ::RFID_API_PARAM_ERROR when @p pVersion is NULL.
 */
RFIDLINK_API RFID_STATUS RFID_GetDllVersionInfoA(char *pVersion);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_VERSION_H */
