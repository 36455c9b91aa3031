/**
 * @file rfidlink/types.h
 * @brief Basic types shared by every rfidlink header.
 *
 * The library began on a Windows terminal; these are the few Windows-shaped
 * names its records and calls use (WCHAR, SYSTEMTIME, MAX_PATH), given their
 * Linux meaning: WCHAR is wchar_t (32 bits here), texts are limited in
 * characters, and handles are 32-bit opaque values that are never 0.
 */
#ifndef RFIDLINK_TYPES_H
#define RFIDLINK_TYPES_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup rfidlink_types Basic types
 * @brief Status, handle, text and time types of every record and call.
 * @{
 */

#if defined(RFIDLINK_BUILDING_LIBRARY)
#define RFIDLINK_API __attribute__((visibility("default")))
#else
/** Marks a function the library exports; empty for applications. */
#define RFIDLINK_API
#endif

/** Status of every call: 0 is success, anything else a failure (see @ref rfidlink_status). */
typedef uint32_t RFID_STATUS;

/** Handle of a connected reader or of a reader-management session; never 0 while valid. */
typedef uint32_t RFID_HANDLE32;

/** A wide character: wchar_t, 32 bits (UTF-32) on Linux. */
typedef wchar_t WCHAR;
/** A one-byte truth value: 0 false, anything else true. */
typedef uint8_t BOOLEAN;
/** A four-byte truth value, as the event functions take and return it. */
typedef int32_t BOOL;

#ifndef TRUE
/** True, as BOOL and BOOLEAN carry it. */
#define TRUE 1
#endif
#ifndef FALSE
/** False, as BOOL and BOOLEAN carry it. */
#define FALSE 0
#endif

#ifndef MAX_PATH
/** Longest text, in characters, that any record or call carries (terminator included). */
#define MAX_PATH 260
#endif

/** A calendar time broken into fields, as local or UTC time. */
typedef struct _SYSTEMTIME {
    uint16_t wYear;         /**< Year, e.g. 2026. */
    uint16_t wMonth;        /**< Month, 1 (January) to 12. */
    uint16_t wDayOfWeek;    /**< Day of the week, 0 = Sunday to 6 = Saturday. */
    uint16_t wDay;          /**< Day of the month, 1 to 31. */
    uint16_t wHour;         /**< Hour, 0 to 23. */
    uint16_t wMinute;       /**< Minute, 0 to 59. */
    uint16_t wSecond;       /**< Second, 0 to 59. */
    uint16_t wMilliseconds; /**< Millisecond, 0 to 999. */
} SYSTEMTIME;

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_TYPES_H */
