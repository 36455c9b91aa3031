/**
 * @file rfidlink/error_info.h
 * @brief Status texts, the last-error record and the trace level.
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

/**
 * @defgroup rfidlink_errors Errors and tracing
 * @brief Status texts, the last-error record of a handle, and trace files.
 * @{
 */

/** The last-error record with wide texts. */
typedef struct _ERROR_INFO {
    SYSTEMTIME timeStamp;          /**< Local time of the error. */
    RFID_STATUS statusCode;        /**< The status the failing call returned. */
    WCHAR statusDesc[MAX_PATH];    /**< The code's text; empty when the code has none. */
    WCHAR vendorMessage[MAX_PATH]; /**< Detail of the error; empty when there is none. */
} ERROR_INFO;

/** The same record with UTF-8 texts of at most MAX_PATH bytes, terminator included. */
typedef struct _ERROR_INFOA {
    SYSTEMTIME timeStamp;         /**< Local time of the error. */
    RFID_STATUS statusCode;       /**< The status the failing call returned. */
    char statusDesc[MAX_PATH];    /**< The code's text; empty when the code has none. */
    char vendorMessage[MAX_PATH]; /**< Detail of the error; empty when there is none. */
} ERROR_INFOA;

/** Trace level: nothing is written, and the trace file is closed. */
#define RFID_TRACE_LEVEL_OFF 0x00u
/** Trace level bit: fatal errors. */
#define RFID_TRACE_LEVEL_FATAL 0x01u
/** Trace level bit: failed calls and refused requests. */
#define RFID_TRACE_LEVEL_ERROR 0x02u
/** Trace level bit: unexpected but handled conditions. */
#define RFID_TRACE_LEVEL_WARNING 0x04u
/** Trace level bit: the entry and exit of every call, with its status. */
#define RFID_TRACE_LEVEL_INFO 0x08u
/** Trace level bit: the detail of the exchanges with the reader. */
#define RFID_TRACE_LEVEL_VERBOSE 0x10u
/** Trace level: every bit. */
#define RFID_TRACE_LEVEL_ALL 0x1Fu

/**
 * The text of a status code.
 *
 * The result points to a constant text of the library, valid and unchanged
 * for the life of the process; the caller must not write to it or free it.
 * Any thread may call this at any time.
 *
 * @param statusCode any status.
 * @return the text (see @ref rfidlink_status), or NULL when the code has none.
 */
RFIDLINK_API const WCHAR *RFID_GetErrorDescriptionW(RFID_STATUS statusCode);
/**
 * The same as RFID_GetErrorDescriptionW() as a UTF-8 text.
 *
 * @param statusCode any status.
 * @return the text, or NULL when the code has none.
 */
RFIDLINK_API const char *RFID_GetErrorDescriptionA(RFID_STATUS statusCode);

/**
 * The text of a status code copied into the caller's buffer. Any thread may
 * call this at any time.
 *
 * @param statusCode any status.
 * @param buffer at least MAX_PATH characters.
 * @return ::RFID_API_SUCCESS, or ::RFID_API_PARAM_ERROR when the code has no
 *         text or the buffer is NULL.
 */
RFIDLINK_API RFID_STATUS rfid_GetErrorDescription(RFID_STATUS statusCode, WCHAR *buffer);

/**
 * The last-error record of a reader or reader-management handle.
 *
 * @param handle a reader or reader-management handle.
 * @param errorInfo receives the record.
 * @return ::RFID_API_SUCCESS; ::RFID_API_PARAM_ERROR for a NULL record (the
 *         stored record is left as it is); ::RFID_API_INVALID_HANDLE for an
 *         unknown handle.
 */
RFIDLINK_API RFID_STATUS RFID_GetLastErrorInfoW(RFID_HANDLE32 handle, ERROR_INFO *errorInfo);
/**
 * The same as RFID_GetLastErrorInfoW() with UTF-8 texts.
 *
 * @param handle a reader or reader-management handle.
 * @param errorInfo receives the record.
 * @return as RFID_GetLastErrorInfoW().
 */
RFIDLINK_API RFID_STATUS RFID_GetLastErrorInfoA(RFID_HANDLE32 handle, ERROR_INFOA *errorInfo);

/**
 * Sets the trace level mask of a reader or reader-management handle.
 *
 * A non-zero mask opens the trace file (named after the host, in the folder
 * that the environment variable RFIDLINK_TRACE_DIR names, else the current
 * directory); 0 closes it. Passwords never reach the file.
 *
 * @param handle a reader or reader-management handle.
 * @param traceLevel RFID_TRACE_LEVEL_* bits.
 * @return ::RFID_API_SUCCESS, also when the file cannot be opened (tracing
 *         then stays off until the level is set again), or
 *         ::RFID_API_INVALID_HANDLE for an unknown handle.
 */
RFIDLINK_API RFID_STATUS RFID_SetTraceLevel(RFID_HANDLE32 handle, uint32_t traceLevel);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_ERROR_INFO_H */
