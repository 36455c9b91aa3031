/*
 * Reader management: logging in to a reader's management interface, and
 * what can be done there (statistics, system information, profiles, software
 * updates with their progress, read points, health, USB mode, GPI debounce,
 * the user LED, time and time zones, reader information, the reader's LLRP
 * connection settings, restart).
 *
 * RFID_LoginW / RFID_LoginA open a management session on a reader of one of
 * three families (the reader type):
 *   RFID_RM_READER_CGI       0  readers managed through their web pages
 *   RFID_RM_READER_XML       1  readers managed through RM XML commands over HTTP(S)
 *   RFID_RM_READER_HANDHELD  2  the terminal's own RFID engine, through the
 *                                connected reader of the same host
 * and hand out a management handle; every call below takes it, and
 * RFID_Logout ends the session. RFID_SetTraceLevel and RFID_GetLastErrorInfo
 * accept a management handle too. Calls on one handle are serialised; calls
 * on different handles run in parallel.
 *
 * The host may carry a port ("reader1:8080", "[fe80::1]:8443") where the
 * reader's web server does not use the standard one. With secure login the
 * reader's certificate and host name are always verified: against the system
 * store, or the CA certificates named by RFIDLINK_CA_FILE (a PEM file) or
 * RFIDLINK_CA_PATH (a hashed folder). Transfers to a reader's FTP server use
 * port 21, or RFIDLINK_RM_FTP_PORT when set.
 *
 * Texts are at most MAX_PATH characters with the terminator. The narrow (A)
 * forms take and give UTF-8. Passwords never appear in trace files or
 * last-error texts.
 */
#ifndef RFIDLINK_MANAGEMENT_H
#define RFIDLINK_MANAGEMENT_H

#include "rfidlink/status.h"
#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define RFID_RM_READER_CGI 0u
#define RFID_RM_READER_XML 1u
#define RFID_RM_READER_HANDHELD 2u

/*
 * A login. forceLogin takes the session over from another client that is
 * still logged in; it is honoured when loginMode is 0 or 1 and cleared
 * otherwise.
 */
typedef struct _LOGIN_INFO {
    WCHAR hostName[MAX_PATH];
    WCHAR userName[MAX_PATH];
    WCHAR password[MAX_PATH];
    uint32_t loginMode;
    BOOLEAN forceLogin;
    uint8_t reserved1[3];
    uint32_t reserved2[2];
} LOGIN_INFO;

typedef struct _LOGIN_INFOA {
    char hostName[MAX_PATH];
    char userName[MAX_PATH];
    char password[MAX_PATH];
    uint32_t loginMode;
    BOOLEAN forceLogin;
    uint8_t reserved1[3];
    uint32_t reserved2[2];
} LOGIN_INFOA;

/*
 * Where a software update comes from: an "ftp://..." URL that the reader
 * fetches itself (with this user name and password), or a folder of the
 * local machine whose update files are uploaded to the reader.
 */
typedef struct _FTP_LOGIN_INFO {
    WCHAR hostName[MAX_PATH];
    WCHAR userName[MAX_PATH];
    WCHAR password[MAX_PATH];
    uint32_t reserved[4];
} FTP_LOGIN_INFO;

typedef struct _FTP_LOGIN_INFOA {
    char hostName[MAX_PATH];
    char userName[MAX_PATH];
    char password[MAX_PATH];
    uint32_t reserved[4];
} FTP_LOGIN_INFOA;

/* Progress of a software or radio update, kept by the library once a second. */
typedef struct _UPDATE_STATUS_INFO {
    uint32_t percentComplete; /* 0 to 100 */
    WCHAR statusText[MAX_PATH];
    uint8_t reserved[16];
} UPDATE_STATUS_INFO;

typedef struct _UPDATE_STATUS_INFOA {
    uint32_t percentComplete;
    char statusText[MAX_PATH];
} UPDATE_STATUS_INFOA;

/* Successful and failed attempts of one kind of tag operation. */
typedef struct _RM_OPERATION_COUNT {
    uint32_t successCount;
    uint32_t failureCount;
} RM_OPERATION_COUNT;

/* The operation counters of one read point since they were last cleared. */
typedef struct _READER_STATS {
    RM_OPERATION_COUNT identification;
    RM_OPERATION_COUNT memoryRead;
    RM_OPERATION_COUNT write;
    RM_OPERATION_COUNT kill;
    RM_OPERATION_COUNT lock;
    /* Optional Gen2 operations */
    RM_OPERATION_COUNT blockErase;
    RM_OPERATION_COUNT blockWrite;
    RM_OPERATION_COUNT blockPermalock;
    /* NXP chip commands */
    RM_OPERATION_COUNT nxpChangeEAS;
    RM_OPERATION_COUNT nxpEASAlarm;
    RM_OPERATION_COUNT nxpSetQuiet;
    RM_OPERATION_COUNT nxpResetQuiet;
    RM_OPERATION_COUNT nxpCalibrate;
    RM_OPERATION_COUNT nxpChangeConfig;
    /* Fujitsu chip commands */
    RM_OPERATION_COUNT fujitsuChangeWordLock;
    RM_OPERATION_COUNT fujitsuChangeBlockLock;
    RM_OPERATION_COUNT fujitsuReadBlockLock;
    RM_OPERATION_COUNT fujitsuChangeBlockOrAreaGroupPassword;
    RM_OPERATION_COUNT fujitsuBurstWrite;
    RM_OPERATION_COUNT fujitsuBurstErase;
    RM_OPERATION_COUNT fujitsuAreaReadLock;
    RM_OPERATION_COUNT fujitsuAreaWriteLock;
    RM_OPERATION_COUNT fujitsuAreaWriteLockWithoutPassword;
    /* Impinj chip commands */
    RM_OPERATION_COUNT impinjQT;
} READER_STATS;

typedef struct _MEMORY_USAGE {
    uint32_t total;
    uint32_t used;
    uint32_t free;
} MEMORY_USAGE;

typedef struct _SYSTEM_INFO {
    uint32_t cpuUser;                /* per cent */
    uint32_t cpuSystem;              /* per cent */
    WCHAR upTime[MAX_PATH];          /* "<d> Days <h>  Hours <m>  Minutes <s>  Seconds" */
    WCHAR softwareVersion[MAX_PATH]; /* "<major>.<minor>.<build>" */
    WCHAR readerName[MAX_PATH];
    WCHAR serialNumber[MAX_PATH];
    WCHAR location[MAX_PATH];
    MEMORY_USAGE ram; /* as the reader counts it, usually kilobytes */
    MEMORY_USAGE flash;
} SYSTEM_INFO;

typedef struct _SYSTEM_INFOA {
    uint32_t cpuUser;
    uint32_t cpuSystem;
    char upTime[MAX_PATH];
    char softwareVersion[MAX_PATH];
    char readerName[MAX_PATH];
    char serialNumber[MAX_PATH];
    char location[MAX_PATH];
    MEMORY_USAGE ram;
    MEMORY_USAGE flash;
} SYSTEM_INFOA;

/* The reader's operational state: RFID_RM_OPER_STATUS_... */
#define RFID_RM_OPER_STATUS_UNKNOWN 0u
#define RFID_RM_OPER_STATUS_OTHER 1u
#define RFID_RM_OPER_STATUS_UP 2u
#define RFID_RM_OPER_STATUS_DOWN 3u

typedef struct _HEALTH_STATUS {
    uint32_t operStatus;
    BOOLEAN llrpRunning;
    uint8_t reserved[3];
    uint32_t llrpStartStatus; /* the reader's code for how its LLRP server started */
} HEALTH_STATUS;

/* RFID_RM_USB_... */
#define RFID_RM_USB_ACTIVE_SYNC 0u
#define RFID_RM_USB_NETWORK 1u

typedef struct _USB_OPERATION_INFO {
    uint32_t mode;
    BOOLEAN allowLLRPConnectionOverride;
} USB_OPERATION_INFO;

/* RFID_RM_LED_... */
#define RFID_RM_LED_OFF 0u
#define RFID_RM_LED_RED 1u
#define RFID_RM_LED_GREEN 2u
#define RFID_RM_LED_YELLOW 3u

typedef struct _LED_INFO {
    uint32_t color;
    uint32_t durationMilliseconds;
    BOOLEAN blink;
} LED_INFO;

/*
 * The reader's profiles. The names stay owned by the management handle:
 * valid until the next RFID_GetProfileList of the same form on it, or logout.
 */
typedef struct _PROFILE_LIST {
    uint32_t numProfiles;
    WCHAR activeProfileName[MAX_PATH];
    const WCHAR *const *pProfileNames;
} PROFILE_LIST;

typedef struct _PROFILE_LISTA {
    uint32_t numProfiles;
    char activeProfileName[MAX_PATH];
    const char *const *pProfileNames;
} PROFILE_LISTA;

/*
 * The reader's profiles in one record, for components that cannot follow
 * pointers: the names joined by ':' in list order (names that would not fit
 * are left out), and the position of the active one (0xFFFF: none listed).
 */
#define RFID_FLAT_PROFILE_NAMES 5220
typedef struct _FLAT_PROFILE_LIST {
    uint16_t numProfiles;
    WCHAR profileNames[RFID_FLAT_PROFILE_NAMES];
    uint16_t activeProfileIndex;
} FLAT_PROFILE_LIST;

/* The reader's time zones, owned as the profile names are; RFID_SetTimeZone takes a position. */
typedef struct _TIME_ZONE_LIST {
    uint32_t numTimeZones;
    uint32_t currentTimeZone;
    const WCHAR *const *pTimeZones;
} TIME_ZONE_LIST;

typedef struct _TIME_ZONE_LISTA {
    uint32_t numTimeZones;
    uint32_t currentTimeZone;
    const char *const *pTimeZones;
} TIME_ZONE_LISTA;

typedef struct _READER_INFO {
    WCHAR description[MAX_PATH];
    WCHAR location[MAX_PATH];
    WCHAR contact[MAX_PATH];
    WCHAR name[MAX_PATH];
} READER_INFO;

typedef struct _READER_INFOA {
    char description[MAX_PATH];
    char location[MAX_PATH];
    char contact[MAX_PATH];
    char name[MAX_PATH];
} READER_INFOA;

/*
 * How the reader's LLRP side connects: as a server on `port` (isClient
 * FALSE), or as a client that connects out to serverAddress:port.
 */
typedef struct _LLRP_CONNECTION_CONFIG {
    BOOLEAN isClient;
    uint32_t port;
    WCHAR serverAddress[MAX_PATH];
} LLRP_CONNECTION_CONFIG;

typedef struct _LLRP_CONNECTION_CONFIGA {
    uint32_t port;
    BOOLEAN isClient;
    char serverAddress[MAX_PATH];
} LLRP_CONNECTION_CONFIGA;

/* ---- Session ------------------------------------------------------------- */

/* secureMode: HTTPS instead of HTTP (readers of the XML family). */
RFIDLINK_API RFID_STATUS RFID_LoginW(RFID_HANDLE32 *phReaderMgmt, LOGIN_INFO *pLoginInfo, uint32_t readerType,
                                     BOOLEAN secureMode);
RFIDLINK_API RFID_STATUS RFID_LoginA(RFID_HANDLE32 *phReaderMgmt, LOGIN_INFOA *pLoginInfo,
                                     uint32_t readerType, BOOLEAN secureMode);
/* Ends the session and frees the handle, whatever the reader answers. */
RFIDLINK_API RFID_STATUS RFID_Logout(RFID_HANDLE32 hReaderMgmt);
RFIDLINK_API RFID_STATUS RFID_Restart(RFID_HANDLE32 hReaderMgmt);

/* ---- Statistics and state ------------------------------------------------ */

/* readPoint: the antenna read point, from 1. */
RFIDLINK_API RFID_STATUS RFID_GetReaderStats(RFID_HANDLE32 hReaderMgmt, uint32_t readPoint,
                                             READER_STATS *lpReaderStats);
RFIDLINK_API RFID_STATUS RFID_ClearReaderStats(RFID_HANDLE32 hReaderMgmt);
RFIDLINK_API RFID_STATUS RFID_GetSystemInfoW(RFID_HANDLE32 hReaderMgmt, SYSTEM_INFO *lpSystemInfo);
RFIDLINK_API RFID_STATUS RFID_GetSystemInfoA(RFID_HANDLE32 hReaderMgmt, SYSTEM_INFOA *lpSystemInfo);
/* selector: reserved, 0. */
RFIDLINK_API RFID_STATUS RFID_GetHealthStatus(RFID_HANDLE32 hReaderMgmt, uint32_t selector,
                                              HEALTH_STATUS *pHealthStatus);

/* ---- Read points and antennas ---------------------------------------------- */

RFIDLINK_API RFID_STATUS RFID_EnableReadPoint(RFID_HANDLE32 hReaderMgmt, uint32_t readPoint, BOOLEAN enable);
RFIDLINK_API RFID_STATUS RFID_GetReadPointStatus(RFID_HANDLE32 hReaderMgmt, uint32_t readPoint,
                                                 BOOLEAN *pStatus);
/* 0 monostatic, 1 bistatic. */
RFIDLINK_API RFID_STATUS RFID_SetAntennaMode(RFID_HANDLE32 hReaderMgmt, uint32_t antennaMode);
RFIDLINK_API RFID_STATUS RFID_GetAntennaMode(RFID_HANDLE32 hReaderMgmt, uint32_t *pAntennaMode);

/* ---- Profiles --------------------------------------------------------------- */

/*
 * Sends the profile file pProfilePath/pProfileName (a name ending in ".xml")
 * to the reader; with activate set it becomes the active profile, is saved
 * and replaces one of the same name.
 */
RFIDLINK_API RFID_STATUS RFID_ExportProfileToReaderW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pProfileName,
                                                     const WCHAR *pProfilePath, BOOLEAN activate);
RFIDLINK_API RFID_STATUS RFID_ExportProfileToReaderA(RFID_HANDLE32 hReaderMgmt, const char *pProfileName,
                                                     const char *pProfilePath, BOOLEAN activate);
/* Writes the reader's profile pProfileName into the file pProfilePath/pProfileName. */
RFIDLINK_API RFID_STATUS RFID_ImportProfileFromReaderW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pProfileName,
                                                       const WCHAR *pProfilePath);
RFIDLINK_API RFID_STATUS RFID_ImportProfileFromReaderA(RFID_HANDLE32 hReaderMgmt, const char *pProfileName,
                                                       const char *pProfilePath);
RFIDLINK_API RFID_STATUS RFID_GetProfileListW(RFID_HANDLE32 hReaderMgmt, PROFILE_LIST *lpProfileList);
RFIDLINK_API RFID_STATUS RFID_GetProfileListA(RFID_HANDLE32 hReaderMgmt, PROFILE_LISTA *lpProfileList);
RFIDLINK_API RFID_STATUS rfid_GetProfileList(RFID_HANDLE32 hReaderMgmt, FLAT_PROFILE_LIST *lpProfileList);
RFIDLINK_API RFID_STATUS RFID_SetActiveProfileW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pProfileName);
RFIDLINK_API RFID_STATUS RFID_SetActiveProfileA(RFID_HANDLE32 hReaderMgmt, const char *pProfileName);
RFIDLINK_API RFID_STATUS RFID_DeleteProfileW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pProfileName);
RFIDLINK_API RFID_STATUS RFID_DeleteProfileA(RFID_HANDLE32 hReaderMgmt, const char *pProfileName);

/* ---- Updates ------------------------------------------------------------------ */

/*
 * Starts a software update and the library's progress monitor, which asks
 * the reader once a second; RFID_GetUpdateStatus returns its last answer
 * until about ten seconds after the update ended, then
 * RFID_API_NO_UPDATE_IN_PROGRESS. A second update while one is monitored
 * gives RFID_API_UPDATE_IN_PROGRESS.
 */
RFIDLINK_API RFID_STATUS RFID_UpdateSoftwareW(RFID_HANDLE32 hReaderMgmt, FTP_LOGIN_INFO *lpFtpLoginInfo);
RFIDLINK_API RFID_STATUS RFID_UpdateSoftwareA(RFID_HANDLE32 hReaderMgmt, FTP_LOGIN_INFOA *lpFtpLoginInfo);
RFIDLINK_API RFID_STATUS RFID_GetUpdateStatusW(RFID_HANDLE32 hReaderMgmt, UPDATE_STATUS_INFO *lpStatus);
RFIDLINK_API RFID_STATUS RFID_GetUpdateStatusA(RFID_HANDLE32 hReaderMgmt, UPDATE_STATUS_INFOA *lpStatus);
/*
 * Radio firmware and radio configuration updates of the terminal's own
 * engine. The wide forms start the progress monitor; the narrow forms do not.
 */
RFIDLINK_API RFID_STATUS RFID_UpdateRadioFirmwareW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pFileName);
RFIDLINK_API RFID_STATUS RFID_UpdateRadioFirmwareA(RFID_HANDLE32 hReaderMgmt, const char *pFileName);
RFIDLINK_API RFID_STATUS RFID_UpdateRadioConfigW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pFileName);
RFIDLINK_API RFID_STATUS RFID_UpdateRadioConfigA(RFID_HANDLE32 hReaderMgmt, const char *pFileName);

/* ---- Reader settings ------------------------------------------------------------ */

RFIDLINK_API RFID_STATUS RFID_GetUSBOperationMode(RFID_HANDLE32 hReaderMgmt,
                                                  USB_OPERATION_INFO *lpUsbOperationInfo);
RFIDLINK_API RFID_STATUS RFID_SetUSBOperationMode(RFID_HANDLE32 hReaderMgmt,
                                                  USB_OPERATION_INFO *lpUsbOperationInfo);
/* Milliseconds. */
RFIDLINK_API RFID_STATUS RFID_GetGPIDebounceTime(RFID_HANDLE32 hReaderMgmt, uint32_t *pDebounceTime);
RFIDLINK_API RFID_STATUS RFID_SetGPIDebounceTime(RFID_HANDLE32 hReaderMgmt, uint32_t debounceTime);
RFIDLINK_API RFID_STATUS RFID_SetUserLED(RFID_HANDLE32 hReaderMgmt, LED_INFO *lpLedInfo);
/* The reader's local time; wDayOfWeek and wMilliseconds are neither sent nor read. */
RFIDLINK_API RFID_STATUS RFID_GetLocalTime(RFID_HANDLE32 hReaderMgmt, SYSTEMTIME *lpSystemTime);
RFIDLINK_API RFID_STATUS RFID_SetLocalTime(RFID_HANDLE32 hReaderMgmt, SYSTEMTIME *lpSystemTime);
RFIDLINK_API RFID_STATUS RFID_GetTimeZoneListW(RFID_HANDLE32 hReaderMgmt, TIME_ZONE_LIST *lpTimeZoneList);
RFIDLINK_API RFID_STATUS RFID_GetTimeZoneListA(RFID_HANDLE32 hReaderMgmt, TIME_ZONE_LISTA *lpTimeZoneList);
RFIDLINK_API RFID_STATUS RFID_SetTimeZone(RFID_HANDLE32 hReaderMgmt, uint32_t timeZoneIndex);
RFIDLINK_API RFID_STATUS RFID_SetReaderInfoW(RFID_HANDLE32 hReaderMgmt, READER_INFO *lpReaderInfo);
RFIDLINK_API RFID_STATUS RFID_SetReaderInfoA(RFID_HANDLE32 hReaderMgmt, READER_INFOA *lpReaderInfo);
RFIDLINK_API RFID_STATUS RFID_GetReaderInfoW(RFID_HANDLE32 hReaderMgmt, READER_INFO *lpReaderInfo);
RFIDLINK_API RFID_STATUS RFID_GetReaderInfoA(RFID_HANDLE32 hReaderMgmt, READER_INFOA *lpReaderInfo);

/* ---- The reader's LLRP connection --------------------------------------------------- */

RFIDLINK_API RFID_STATUS RFID_GetLLRPConnectionConfigW(RFID_HANDLE32 hReaderMgmt,
                                                       LLRP_CONNECTION_CONFIG *lpLLRPConnectionConfig);
RFIDLINK_API RFID_STATUS RFID_GetLLRPConnectionConfigA(RFID_HANDLE32 hReaderMgmt,
                                                       LLRP_CONNECTION_CONFIGA *lpLLRPConnectionConfig);
RFIDLINK_API RFID_STATUS RFID_SetLLRPConnectionConfigW(RFID_HANDLE32 hReaderMgmt,
                                                       LLRP_CONNECTION_CONFIG *lpLLRPConnectionConfig);
RFIDLINK_API RFID_STATUS RFID_SetLLRPConnectionConfigA(RFID_HANDLE32 hReaderMgmt,
                                                       LLRP_CONNECTION_CONFIGA *lpLLRPConnectionConfig);
/* A reader set up as LLRP client connects out to its server, or drops that connection. */
RFIDLINK_API RFID_STATUS RFID_InitiateLLRPConnectionFromReader(RFID_HANDLE32 hReaderMgmt);
RFIDLINK_API RFID_STATUS RFID_DisconnectLLRPConnectionFromReader(RFID_HANDLE32 hReaderMgmt);

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_MANAGEMENT_H */
