/*
 * Status texts, the last-error record and the trace level.
 *
 * Every reader (and every reader-management session) remembers its most
 * recent error: when it happened, its status code, the code's text and a
 * detail message written where the error was found. A successful call does
 * not clear it; the next error replaces it.
 *
 * The trace level is a mask of RFID_TRACE_LEVEL_* bits; each reader writes
 * the lines whose bit is set into its own trace file.
 */
#ifndef RFIDLINK_ERROR_INFO_H
#define RFIDLINK_ERROR_INFO_H

#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The last-error record with wide texts. */
typedef struct _ERROR_INFO {
    SYSTEMTIME timeStamp; /* local time of the error */
    RFID_STATUS statusCode;
    WCHAR statusDesc[MAX_PATH];    /* the code's text; empty when the code has none */
    WCHAR vendorMessage[MAX_PATH]; /* detail of the error; empty when there is none */
} ERROR_INFO;

/* The same record with UTF-8 texts of at most MAX_PATH bytes, terminator included. */
typedef struct _ERROR_INFOA {
    SYSTEMTIME timeStamp;
    RFID_STATUS statusCode;
    char statusDesc[MAX_PATH];
    char vendorMessage[MAX_PATH];
} ERROR_INFOA;

/* Bits of the trace level mask. */
#define RFID_TRACE_LEVEL_OFF 0x00u
#define RFID_TRACE_LEVEL_FATAL 0x01u
#define RFID_TRACE_LEVEL_ERROR 0x02u
#define RFID_TRACE_LEVEL_WARNING 0x04u
#define RFID_TRACE_LEVEL_INFO 0x08u
#define RFID_TRACE_LEVEL_VERBOSE 0x10u
#define RFID_TRACE_LEVEL_ALL 0x1Fu

/*
 * The text of a status code, or NULL when the code has none. The result
 * points to a constant text of the library, valid and unchanged for the
 * life of the process; the caller must not write to it or free it. Any
 * thread may call these at any time.
 */
RFIDLINK_API const WCHAR *RFID_GetErrorDescriptionW(RFID_STATUS statusCode);
RFIDLINK_API const char *RFID_GetErrorDescriptionA(RFID_STATUS statusCode);

/*
 * The text of a status code copied into the caller's buffer of at least
 * MAX_PATH characters: RFID_API_SUCCESS, or RFID_API_PARAM_ERROR when the
 * code has no text or the buffer is NULL.
 */
RFIDLINK_API RFID_STATUS rfid_GetErrorDescription(RFID_STATUS statusCode, WCHAR *buffer);

/*
 * The last-error record of a reader or reader-management handle:
 * RFID_API_SUCCESS, RFID_API_PARAM_ERROR for a NULL record (the stored
 * record is left as it is), RFID_API_INVALID_HANDLE for an unknown handle.
 */
RFIDLINK_API RFID_STATUS RFID_GetLastErrorInfoW(RFID_HANDLE32 handle, ERROR_INFO *errorInfo);
RFIDLINK_API RFID_STATUS RFID_GetLastErrorInfoA(RFID_HANDLE32 handle, ERROR_INFOA *errorInfo);

/*
 * Sets the trace level mask of a reader or reader-management handle. A
 * non-zero mask opens the trace file (named after the host, in the folder
 * that RFIDLINK_TRACE_DIR names, else the current directory); 0 closes it.
 * RFID_API_SUCCESS, also when the file cannot be opened (tracing then stays
 * off until the level is set again), or RFID_API_INVALID_HANDLE for an
 * unknown handle.
 */
RFIDLINK_API RFID_STATUS RFID_SetTraceLevel(RFID_HANDLE32 handle, uint32_t traceLevel);

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_ERROR_INFO_H */
