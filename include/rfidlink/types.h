/*
 * Basic types shared by every rfidlink header.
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

#if defined(RFIDLINK_BUILDING_LIBRARY)
#define RFIDLINK_API __attribute__((visibility("default")))
#else
#define RFIDLINK_API
#endif

/* Status of every call: 0 is success, anything else a failure (see status.h). */
typedef uint32_t RFID_STATUS;

/* Handle of a connected reader or of a reader-management session. */
typedef uint32_t RFID_HANDLE32;

typedef wchar_t WCHAR;
typedef uint8_t BOOLEAN;
typedef int32_t BOOL;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/* Longest text, in characters, that any record or call carries. */
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

/* A calendar time broken into fields, as local or UTC time. */
typedef struct _SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek; /* 0 = Sunday */
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
} SYSTEMTIME;

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_TYPES_H */
