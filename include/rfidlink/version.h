/*
 * The library's own version: "5.2.0.10". The buffer must hold at least
 * RFID_VERSION_TEXT_LENGTH characters (the terminator included).
 */
#ifndef RFIDLINK_VERSION_H
#define RFIDLINK_VERSION_H

#include "rfidlink/status.h"
#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define RFID_VERSION_TEXT_LENGTH 16

/* RFID_API_PARAM_ERROR without a buffer. */
RFIDLINK_API RFID_STATUS RFID_GetDllVersionInfoW(WCHAR *pVersion);
RFIDLINK_API RFID_STATUS RFID_GetDllVersionInfoA(char *pVersion);

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_VERSION_H */
