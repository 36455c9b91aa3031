/**
 * @file rfidlink/management.h
 * @brief Reader management: logging in to a reader's management interface,
 * and what can be done there (statistics, system information, profiles, software
 * updates with their progress, read points, health, USB mode, GPI debounce,
 * the user LED, time and time zones, reader information, the reader's LLRP
 * connection settings, restart).
 *
 * RFID_LoginW() / RFID_LoginA() open a management session on a reader of one
 * of three families (the reader type: RFID_RM_READER_CGI, RFID_RM_READER_XML,
 * RFID_RM_READER_HANDHELD) and hand out a management handle; every call below
 * takes it, and RFID_Logout() ends the session. RFID_SetTraceLevel() and
 * RFID_GetLastErrorInfoW() accept a management handle too. Calls on one handle are serialised; calls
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
 *
 * Every call except RFID_GetUpdateStatusW() / RFID_GetUpdateStatusA() talks
 * to the reader over HTTP(S) (or FTP) and blocks until it answered or the
 * transfer's time-out passed; that time-out bounds each exchange as a whole.
 * A request is sent again only when no connection to the reader could be
 * made, never when the reader may have received it, so a restart, a setting
 * or an update never acts twice.
 *
 * XML family: a reply whose HTTP status is not 2xx is
 * ::RFID_API_RECEIVE_FAILED, the status named in the last-error text. A
 * getter writes only the values the reader's reply carried; every other
 * value of the caller's record keeps what it held.
 *
 * A user name, password or FTP location holding a control character (CR, LF,
 * NUL, ...), which would end an FTP command early and start another, is
 * refused with ::RFID_API_PARAM_ERROR before anything is sent.
 */
#ifndef RFIDLINK_MANAGEMENT_H
#define RFIDLINK_MANAGEMENT_H

#include "rfidlink/status.h"
#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup rfidlink_management Reader management
 * @brief Management sessions over HTTP(S) and FTP: statistics, system
 * information, profiles, updates, reader settings and the reader's LLRP
 * connection.
 * @{
 */

/** Reader type: readers managed through their web pages. */
#define RFID_RM_READER_CGI 0u
/** Reader type: readers managed through RM XML commands over HTTP(S). */
#define RFID_RM_READER_XML 1u
/** Reader type: the terminal's own RFID engine, through the connected reader of the same host. */
#define RFID_RM_READER_HANDHELD 2u

/**
 * A login. forceLogin takes the session over from another client that is
 * still logged in; it is honoured when loginMode is 0 or 1 and cleared
 * otherwise.
 */
typedef struct _LOGIN_INFO {
    WCHAR hostName[MAX_PATH]; /**< The reader's host, optionally with its web port. */
    WCHAR userName[MAX_PATH]; /**< The user name. */
    WCHAR password[MAX_PATH]; /**< The password; never traced. */
    uint32_t loginMode;       /**< The reader's login mode. */
    BOOLEAN forceLogin;       /**< Take the session over from another client. */
    uint8_t reserved1[3];     /**< Not used. */
    uint32_t reserved2[2];    /**< Not used. */
} LOGIN_INFO;

/** LOGIN_INFO with UTF-8 texts. */
typedef struct _LOGIN_INFOA {
    char hostName[MAX_PATH]; /**< The reader's host, optionally with its web port. */
    char userName[MAX_PATH]; /**< The user name. */
    char password[MAX_PATH]; /**< The password; never traced. */
    uint32_t loginMode;      /**< The reader's login mode. */
    BOOLEAN forceLogin;      /**< Take the session over from another client. */
    uint8_t reserved1[3];    /**< Not used. */
    uint32_t reserved2[2];   /**< Not used. */
} LOGIN_INFOA;

/**
 * Where a software update comes from: an "ftp://..." URL that the reader
 * fetches itself (with this user name and password), or a folder of the
 * local machine whose update files are uploaded to the reader.
 */
typedef struct _FTP_LOGIN_INFO {
    WCHAR hostName[MAX_PATH]; /**< "ftp://host/folder" the reader fetches from, or a local folder. */
    WCHAR userName[MAX_PATH]; /**< The FTP user name. */
    WCHAR password[MAX_PATH]; /**< The FTP password; never traced. */
    uint32_t reserved[4];     /**< Not used. */
} FTP_LOGIN_INFO;

/** FTP_LOGIN_INFO with UTF-8 texts. */
typedef struct _FTP_LOGIN_INFOA {
    char hostName[MAX_PATH]; /**< "ftp://host/folder" the reader fetches from, or a local folder. */
    char userName[MAX_PATH]; /**< The FTP user name. */
    char password[MAX_PATH]; /**< The FTP password; never traced. */
    uint32_t reserved[4];    /**< Not used. */
} FTP_LOGIN_INFOA;

/** Progress of a software or radio update, kept by the library once a second. */
typedef struct _UPDATE_STATUS_INFO {
    uint32_t percentComplete;   /**< 0 to 100. */
    WCHAR statusText[MAX_PATH]; /**< The reader's text for the step it is at. */
    uint8_t reserved[16];       /**< Not used. */
} UPDATE_STATUS_INFO;

/** UPDATE_STATUS_INFO with a UTF-8 text. */
typedef struct _UPDATE_STATUS_INFOA {
    uint32_t percentComplete;  /**< 0 to 100. */
    char statusText[MAX_PATH]; /**< The reader's text for the step it is at. */
} UPDATE_STATUS_INFOA;

/** Successful and failed attempts of one kind of tag operation. */
typedef struct _RM_OPERATION_COUNT {
    uint32_t successCount; /**< Attempts that succeeded. */
    uint32_t failureCount; /**< Attempts that failed. */
} RM_OPERATION_COUNT;

/** The operation counters of one read point since they were last cleared. */
typedef struct _READER_STATS {
    RM_OPERATION_COUNT identification;                        /**< Tags identified (inventory). */
    RM_OPERATION_COUNT memoryRead;                            /**< Reads. */
    RM_OPERATION_COUNT write;                                 /**< Writes. */
    RM_OPERATION_COUNT kill;                                  /**< Kills. */
    RM_OPERATION_COUNT lock;                                  /**< Locks. */
    RM_OPERATION_COUNT blockErase;                            /**< Optional Gen2: block erases. */
    RM_OPERATION_COUNT blockWrite;                            /**< Optional Gen2: block writes. */
    RM_OPERATION_COUNT blockPermalock;                        /**< Optional Gen2: block permalocks. */
    RM_OPERATION_COUNT nxpChangeEAS;                          /**< NXP: EAS changes. */
    RM_OPERATION_COUNT nxpEASAlarm;                           /**< NXP: EAS alarms. */
    RM_OPERATION_COUNT nxpSetQuiet;                           /**< NXP: set quiet. */
    RM_OPERATION_COUNT nxpResetQuiet;                         /**< NXP: reset quiet. */
    RM_OPERATION_COUNT nxpCalibrate;                          /**< NXP: calibrate. */
    RM_OPERATION_COUNT nxpChangeConfig;                       /**< NXP: configuration changes. */
    RM_OPERATION_COUNT fujitsuChangeWordLock;                 /**< Fujitsu: word lock changes. */
    RM_OPERATION_COUNT fujitsuChangeBlockLock;                /**< Fujitsu: block lock changes. */
    RM_OPERATION_COUNT fujitsuReadBlockLock;                  /**< Fujitsu: block lock reads. */
    RM_OPERATION_COUNT fujitsuChangeBlockOrAreaGroupPassword; /**< Fujitsu: group password changes. */
    RM_OPERATION_COUNT fujitsuBurstWrite;                     /**< Fujitsu: burst writes. */
    RM_OPERATION_COUNT fujitsuBurstErase;                     /**< Fujitsu: burst erases. */
    RM_OPERATION_COUNT fujitsuAreaReadLock;                   /**< Fujitsu: area read locks. */
    RM_OPERATION_COUNT fujitsuAreaWriteLock;                  /**< Fujitsu: area write locks. */
    RM_OPERATION_COUNT fujitsuAreaWriteLockWithoutPassword;   /**< Fujitsu: area write locks, no password. */
    RM_OPERATION_COUNT impinjQT;                              /**< Impinj: QT commands. */
} READER_STATS;

/** Memory sizes, as the reader counts them (usually kilobytes). */
typedef struct _MEMORY_USAGE {
    uint32_t total; /**< All of it. */
    uint32_t used;  /**< In use. */
    uint32_t free;  /**< Free. */
} MEMORY_USAGE;

/** The reader's system information. */
typedef struct _SYSTEM_INFO {
    uint32_t cpuUser;                /**< CPU in user mode, per cent. */
    uint32_t cpuSystem;              /**< CPU in system mode, per cent. */
    WCHAR upTime[MAX_PATH];          /**< "<d> Days <h>  Hours <m>  Minutes <s>  Seconds". */
    WCHAR softwareVersion[MAX_PATH]; /**< "<major>.<minor>.<build>". */
    WCHAR readerName[MAX_PATH];      /**< The reader's name. */
    WCHAR serialNumber[MAX_PATH];    /**< Its serial number. */
    WCHAR location[MAX_PATH];        /**< Its location text. */
    MEMORY_USAGE ram;                /**< RAM, as the reader counts it, usually kilobytes. */
    MEMORY_USAGE flash;              /**< Flash memory. */
} SYSTEM_INFO;

/** SYSTEM_INFO with UTF-8 texts. */
typedef struct _SYSTEM_INFOA {
    uint32_t cpuUser;               /**< CPU in user mode, per cent. */
    uint32_t cpuSystem;             /**< CPU in system mode, per cent. */
    char upTime[MAX_PATH];          /**< As in SYSTEM_INFO. */
    char softwareVersion[MAX_PATH]; /**< "<major>.<minor>.<build>". */
    char readerName[MAX_PATH];      /**< The reader's name. */
    char serialNumber[MAX_PATH];    /**< Its serial number. */
    char location[MAX_PATH];        /**< Its location text. */
    MEMORY_USAGE ram;               /**< RAM. */
    MEMORY_USAGE flash;             /**< Flash memory. */
} SYSTEM_INFOA;

/** HEALTH_STATUS::operStatus: unknown. */
#define RFID_RM_OPER_STATUS_UNKNOWN 0u
/** HEALTH_STATUS::operStatus: another state. */
#define RFID_RM_OPER_STATUS_OTHER 1u
/** HEALTH_STATUS::operStatus: up. */
#define RFID_RM_OPER_STATUS_UP 2u
/** HEALTH_STATUS::operStatus: down. */
#define RFID_RM_OPER_STATUS_DOWN 3u

/** The reader's health. */
typedef struct _HEALTH_STATUS {
    uint32_t operStatus;      /**< RFID_RM_OPER_STATUS_*. */
    BOOLEAN llrpRunning;      /**< The reader's LLRP server runs. */
    uint8_t reserved[3];      /**< Not used. */
    uint32_t llrpStartStatus; /**< The reader's code for how its LLRP server started. */
} HEALTH_STATUS;

/** USB_OPERATION_INFO::mode: ActiveSync. */
#define RFID_RM_USB_ACTIVE_SYNC 0u
/** USB_OPERATION_INFO::mode: USB networking. */
#define RFID_RM_USB_NETWORK 1u

/** The reader's USB mode. */
typedef struct _USB_OPERATION_INFO {
    uint32_t mode;                       /**< RFID_RM_USB_*. */
    BOOLEAN allowLLRPConnectionOverride; /**< The reader's "allow LLRP connection override" setting. */
} USB_OPERATION_INFO;

/** LED_INFO::color: off. */
#define RFID_RM_LED_OFF 0u
/** LED_INFO::color: red. */
#define RFID_RM_LED_RED 1u
/** LED_INFO::color: green. */
#define RFID_RM_LED_GREEN 2u
/** LED_INFO::color: yellow. */
#define RFID_RM_LED_YELLOW 3u

/** How the user LED lights. */
typedef struct _LED_INFO {
    uint32_t color;                /**< RFID_RM_LED_*. */
    uint32_t durationMilliseconds; /**< How long it stays lit. */
    BOOLEAN blink;                 /**< TRUE: blinks. */
} LED_INFO;

/**
 * The reader's profiles. The names stay owned by the management handle:
 * valid until the next RFID_GetProfileListW() of the same form on it, or logout.
 */
typedef struct _PROFILE_LIST {
    uint32_t numProfiles;              /**< Entries in pProfileNames. */
    WCHAR activeProfileName[MAX_PATH]; /**< The active profile's name. */
    const WCHAR *const *pProfileNames; /**< The names. */
} PROFILE_LIST;

/** PROFILE_LIST with UTF-8 names. */
typedef struct _PROFILE_LISTA {
    uint32_t numProfiles;             /**< Entries in pProfileNames. */
    char activeProfileName[MAX_PATH]; /**< The active profile's name. */
    const char *const *pProfileNames; /**< The names. */
} PROFILE_LISTA;

/** Characters of FLAT_PROFILE_LIST::profileNames. */
#define RFID_FLAT_PROFILE_NAMES 5220
/**
 * The reader's profiles in one record, for components that cannot follow
 * pointers: the names joined by ':' in list order (names that would not fit
 * are left out), and the position of the active one (0xFFFF: none listed).
 */
typedef struct _FLAT_PROFILE_LIST {
    uint16_t numProfiles;                        /**< Names listed. */
    WCHAR profileNames[RFID_FLAT_PROFILE_NAMES]; /**< The names joined by ':'. */
    uint16_t activeProfileIndex;                 /**< Position of the active one; 0xFFFF: none listed. */
} FLAT_PROFILE_LIST;

/** The reader's time zones, owned as the profile names are; RFID_SetTimeZone() takes a position. */
typedef struct _TIME_ZONE_LIST {
    uint32_t numTimeZones;          /**< Entries in pTimeZones. */
    uint32_t currentTimeZone;       /**< Position of the current one. */
    const WCHAR *const *pTimeZones; /**< The time zone names. */
} TIME_ZONE_LIST;

/** TIME_ZONE_LIST with UTF-8 names. */
typedef struct _TIME_ZONE_LISTA {
    uint32_t numTimeZones;         /**< Entries in pTimeZones. */
    uint32_t currentTimeZone;      /**< Position of the current one. */
    const char *const *pTimeZones; /**< The time zone names. */
} TIME_ZONE_LISTA;

/** The reader's descriptive texts. */
typedef struct _READER_INFO {
    WCHAR description[MAX_PATH]; /**< Description. */
    WCHAR location[MAX_PATH];    /**< Location. */
    WCHAR contact[MAX_PATH];     /**< Contact. */
    WCHAR name[MAX_PATH];        /**< Name. */
} READER_INFO;

/** READER_INFO with UTF-8 texts. */
typedef struct _READER_INFOA {
    char description[MAX_PATH]; /**< Description. */
    char location[MAX_PATH];    /**< Location. */
    char contact[MAX_PATH];     /**< Contact. */
    char name[MAX_PATH];        /**< Name. */
} READER_INFOA;

/**
 * How the reader's LLRP side connects: as a server on `port` (isClient
 * FALSE), or as a client that connects out to serverAddress:port.
 */
typedef struct _LLRP_CONNECTION_CONFIG {
    BOOLEAN isClient;              /**< TRUE: the reader connects out. */
    uint32_t port;                 /**< The port listened on, or connected to. */
    WCHAR serverAddress[MAX_PATH]; /**< As a client: the server it connects to. */
} LLRP_CONNECTION_CONFIG;

/** LLRP_CONNECTION_CONFIG with a UTF-8 address (fields in another order). */
typedef struct _LLRP_CONNECTION_CONFIGA {
    uint32_t port;                /**< The port listened on, or connected to. */
    BOOLEAN isClient;             /**< TRUE: the reader connects out. */
    char serverAddress[MAX_PATH]; /**< As a client: the server it connects to. */
} LLRP_CONNECTION_CONFIGA;

/** @name Session
 * @{ */

/**
 * Logs in to a reader's management interface and hands out a management handle. Blocks for the login
 * exchange.
 *
 * @param phReaderMgmt receives the new handle on success, 0 on failure.
 * @param pLoginInfo host (with an optional port), user name, password and login mode.
 * @param readerType RFID_RM_READER_CGI, RFID_RM_READER_XML or RFID_RM_READER_HANDHELD.
 * @param secureMode TRUE: HTTPS instead of HTTP (readers of the XML family); the certificate and host
 *        name are verified.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE (@p phReaderMgmt NULL); ::RFID_API_PARAM_ERROR
 *         (NULL record, unknown reader type, text too long); ::RFID_API_INVALID_LOGIN (user name or
 *         password refused); ::RFID_API_CANNOT_ALLOC_MEM; transport statuses
 *         (::RFID_API_OPEN_CONNECTION_FAILED, ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED,
 *         ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_LoginW(RFID_HANDLE32 *phReaderMgmt, LOGIN_INFO *pLoginInfo, uint32_t readerType,
                                     BOOLEAN secureMode);
/**
 * The same as RFID_LoginW() with UTF-8 texts.
 *
 * @param phReaderMgmt receives the new handle on success, 0 on failure.
 * @param pLoginInfo host, user name, password and login mode (UTF-8).
 * @param readerType RFID_RM_READER_CGI, RFID_RM_READER_XML or RFID_RM_READER_HANDHELD.
 * @param secureMode TRUE: HTTPS instead of HTTP.
 * @return as RFID_LoginW().
 */
RFIDLINK_API RFID_STATUS RFID_LoginA(RFID_HANDLE32 *phReaderMgmt, LOGIN_INFOA *pLoginInfo,
                                     uint32_t readerType, BOOLEAN secureMode);
/**
 * Ends the session and frees the handle, whatever the reader answers. A
 * monitored update's progress query still waiting for the reader is ended,
 * not waited for.
 *
 * @param hReaderMgmt the management handle.
 * @return ::RFID_API_SUCCESS, or ::RFID_API_INVALID_HANDLE for an unknown handle.
 */
RFIDLINK_API RFID_STATUS RFID_Logout(RFID_HANDLE32 hReaderMgmt);
/**
 * Restarts the reader; the session ends with it.
 *
 * @param hReaderMgmt the management handle.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_Restart(RFID_HANDLE32 hReaderMgmt);

/** @} */

/** @name Statistics and state
 * @{ */

/**
 * readPoint: the antenna read point, from 1.
 *
 * The operation counters of one read point.
 *
 * @param hReaderMgmt the management handle.
 * @param readPoint the antenna read point, from 1.
 * @param lpReaderStats receives the counters.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetReaderStats(RFID_HANDLE32 hReaderMgmt, uint32_t readPoint,
                                             READER_STATS *lpReaderStats);
/**
 * Sets the operation counters of every read point to 0.
 *
 * @param hReaderMgmt the management handle.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_ClearReaderStats(RFID_HANDLE32 hReaderMgmt);
/**
 * The reader's CPU load, uptime, software version, identity and memory.
 *
 * @param hReaderMgmt the management handle.
 * @param lpSystemInfo receives the information.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetSystemInfoW(RFID_HANDLE32 hReaderMgmt, SYSTEM_INFO *lpSystemInfo);
/**
 * The same as RFID_GetSystemInfoW() with UTF-8 texts.
 *
 * @param hReaderMgmt the management handle.
 * @param lpSystemInfo receives the information.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetSystemInfoA(RFID_HANDLE32 hReaderMgmt, SYSTEM_INFOA *lpSystemInfo);
/**
 * selector: reserved, 0.
 *
 * The reader's operational state and whether its LLRP server runs.
 *
 * @param hReaderMgmt the management handle.
 * @param selector reserved; 0.
 * @param pHealthStatus receives the state.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetHealthStatus(RFID_HANDLE32 hReaderMgmt, uint32_t selector,
                                              HEALTH_STATUS *pHealthStatus);

/** @} */

/** @name Read points and antennas
 * @{ */

/**
 * Enables or disables a read point (an antenna).
 *
 * @param hReaderMgmt the management handle.
 * @param readPoint the read point, from 1.
 * @param enable TRUE to enable.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_EnableReadPoint(RFID_HANDLE32 hReaderMgmt, uint32_t readPoint, BOOLEAN enable);
/**
 * Whether a read point is enabled.
 *
 * @param hReaderMgmt the management handle.
 * @param readPoint the read point, from 1.
 * @param pStatus receives TRUE when enabled.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetReadPointStatus(RFID_HANDLE32 hReaderMgmt, uint32_t readPoint,
                                                 BOOLEAN *pStatus);
/**
 * 0 monostatic, 1 bistatic.
 *
 * Sets the antenna mode.
 *
 * @param hReaderMgmt the management handle.
 * @param antennaMode 0 monostatic, 1 bistatic.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_SetAntennaMode(RFID_HANDLE32 hReaderMgmt, uint32_t antennaMode);
/**
 * The antenna mode.
 *
 * @param hReaderMgmt the management handle.
 * @param pAntennaMode receives 0 (monostatic) or 1 (bistatic).
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetAntennaMode(RFID_HANDLE32 hReaderMgmt, uint32_t *pAntennaMode);

/** @} */

/** @name Profiles
 * @{ */

/**
 * Sends the profile file pProfilePath/pProfileName (a name ending in ".xml")
 * to the reader; with activate set it becomes the active profile, is saved
 * and replaces one of the same name.
 *
 * @param hReaderMgmt the management handle.
 * @param pProfileName the file name, ending in ".xml".
 * @param pProfilePath the local folder holding it.
 * @param activate TRUE: make it the active profile.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_ExportProfileToReaderW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pProfileName,
                                                     const WCHAR *pProfilePath, BOOLEAN activate);
/**
 * The same as RFID_ExportProfileToReaderW() with UTF-8 texts.
 *
 * @param hReaderMgmt the management handle.
 * @param pProfileName the file name, ending in ".xml".
 * @param pProfilePath the local folder holding it.
 * @param activate TRUE: make it the active profile.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_ExportProfileToReaderA(RFID_HANDLE32 hReaderMgmt, const char *pProfileName,
                                                     const char *pProfilePath, BOOLEAN activate);
/**
 * Writes the reader's profile pProfileName into the file pProfilePath/pProfileName.
 *
 * A file already there is replaced and keeps its permissions; a new file gets
 * those the process's umask gives.
 *
 * @param hReaderMgmt the management handle.
 * @param pProfileName the reader's profile.
 * @param pProfilePath the local folder written to.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_ImportProfileFromReaderW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pProfileName,
                                                       const WCHAR *pProfilePath);
/**
 * The same as RFID_ImportProfileFromReaderW() with UTF-8 texts.
 *
 * @param hReaderMgmt the management handle.
 * @param pProfileName the reader's profile.
 * @param pProfilePath the local folder written to.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_ImportProfileFromReaderA(RFID_HANDLE32 hReaderMgmt, const char *pProfileName,
                                                       const char *pProfilePath);
/**
 * The reader's profiles and the active one.
 *
 * @param hReaderMgmt the management handle.
 * @param lpProfileList receives the list; its names stay owned by the handle.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetProfileListW(RFID_HANDLE32 hReaderMgmt, PROFILE_LIST *lpProfileList);
/**
 * The same as RFID_GetProfileListW() with UTF-8 names.
 *
 * @param hReaderMgmt the management handle.
 * @param lpProfileList receives the list; its names stay owned by the handle.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetProfileListA(RFID_HANDLE32 hReaderMgmt, PROFILE_LISTA *lpProfileList);
/**
 * The reader's profiles in one flat record (FLAT_PROFILE_LIST).
 *
 * @param hReaderMgmt the management handle.
 * @param lpProfileList receives the list.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS rfid_GetProfileList(RFID_HANDLE32 hReaderMgmt, FLAT_PROFILE_LIST *lpProfileList);
/**
 * Makes a profile of the reader the active one.
 *
 * @param hReaderMgmt the management handle.
 * @param pProfileName the profile.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_SetActiveProfileW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pProfileName);
/**
 * The same as RFID_SetActiveProfileW() with a UTF-8 name.
 *
 * @param hReaderMgmt the management handle.
 * @param pProfileName the profile.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_SetActiveProfileA(RFID_HANDLE32 hReaderMgmt, const char *pProfileName);
/**
 * Deletes a profile of the reader.
 *
 * @param hReaderMgmt the management handle.
 * @param pProfileName the profile.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_DeleteProfileW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pProfileName);
/**
 * The same as RFID_DeleteProfileW() with a UTF-8 name.
 *
 * @param hReaderMgmt the management handle.
 * @param pProfileName the profile.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_DeleteProfileA(RFID_HANDLE32 hReaderMgmt, const char *pProfileName);

/** @} */

/** @name Updates
 * @{ */

/**
 * Starts a software update and the library's progress monitor, which asks
 * the reader once a second (on its own thread, stopped at logout);
 * RFID_GetUpdateStatusW() returns its last answer
 * until about ten seconds after the update ended, then
 * RFID_API_NO_UPDATE_IN_PROGRESS. A second update while one is monitored
 * gives RFID_API_UPDATE_IN_PROGRESS.
 *
 * @param hReaderMgmt the management handle.
 * @param lpFtpLoginInfo where the update comes from.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT);
 *         ::RFID_API_UPDATE_IN_PROGRESS.
 */
RFIDLINK_API RFID_STATUS RFID_UpdateSoftwareW(RFID_HANDLE32 hReaderMgmt, FTP_LOGIN_INFO *lpFtpLoginInfo);
/**
 * The same as RFID_UpdateSoftwareW() with UTF-8 texts.
 *
 * @param hReaderMgmt the management handle.
 * @param lpFtpLoginInfo where the update comes from.
 * @return as RFID_UpdateSoftwareW().
 */
RFIDLINK_API RFID_STATUS RFID_UpdateSoftwareA(RFID_HANDLE32 hReaderMgmt, FTP_LOGIN_INFOA *lpFtpLoginInfo);
/**
 * The progress of the update, as the monitor last heard it (no exchange with the reader).
 *
 * @param hReaderMgmt the management handle.
 * @param lpStatus receives the progress.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (NULL record);
 *         ::RFID_API_NO_UPDATE_IN_PROGRESS.
 */
RFIDLINK_API RFID_STATUS RFID_GetUpdateStatusW(RFID_HANDLE32 hReaderMgmt, UPDATE_STATUS_INFO *lpStatus);
/**
 * The same as RFID_GetUpdateStatusW() with a UTF-8 text.
 *
 * @param hReaderMgmt the management handle.
 * @param lpStatus receives the progress.
 * @return as RFID_GetUpdateStatusW().
 */
RFIDLINK_API RFID_STATUS RFID_GetUpdateStatusA(RFID_HANDLE32 hReaderMgmt, UPDATE_STATUS_INFOA *lpStatus);
/**
 * Updates the radio firmware of the terminal's own engine (reader type
 * RFID_RM_READER_HANDHELD) and starts the progress monitor. The radio
 * configuration has RFID_UpdateRadioConfigW(); the narrow forms of both start
 * no monitor.
 *
 * @param hReaderMgmt the management handle.
 * @param pFileName the firmware file.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT);
 *         ::RFID_API_UPDATE_IN_PROGRESS.
 */
RFIDLINK_API RFID_STATUS RFID_UpdateRadioFirmwareW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pFileName);
/**
 * The same as RFID_UpdateRadioFirmwareW() with a UTF-8 name; starts no progress monitor.
 *
 * @param hReaderMgmt the management handle.
 * @param pFileName the firmware file.
 * @return as RFID_UpdateRadioFirmwareW().
 */
RFIDLINK_API RFID_STATUS RFID_UpdateRadioFirmwareA(RFID_HANDLE32 hReaderMgmt, const char *pFileName);
/**
 * Updates the radio configuration of the terminal's own engine and starts the progress monitor.
 *
 * @param hReaderMgmt the management handle.
 * @param pFileName the configuration file.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT);
 *         ::RFID_API_UPDATE_IN_PROGRESS.
 */
RFIDLINK_API RFID_STATUS RFID_UpdateRadioConfigW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pFileName);
/**
 * The same as RFID_UpdateRadioConfigW() with a UTF-8 name; starts no progress monitor.
 *
 * @param hReaderMgmt the management handle.
 * @param pFileName the configuration file.
 * @return as RFID_UpdateRadioConfigW().
 */
RFIDLINK_API RFID_STATUS RFID_UpdateRadioConfigA(RFID_HANDLE32 hReaderMgmt, const char *pFileName);

/** @} */

/** @name Reader settings
 * @{ */

/**
 * The reader's USB mode.
 *
 * @param hReaderMgmt the management handle.
 * @param lpUsbOperationInfo receives the mode.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetUSBOperationMode(RFID_HANDLE32 hReaderMgmt,
                                                  USB_OPERATION_INFO *lpUsbOperationInfo);
/**
 * Sets the reader's USB mode.
 *
 * @param hReaderMgmt the management handle.
 * @param lpUsbOperationInfo the mode.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_SetUSBOperationMode(RFID_HANDLE32 hReaderMgmt,
                                                  USB_OPERATION_INFO *lpUsbOperationInfo);
/**
 * Milliseconds.
 *
 * The GPI debounce time.
 *
 * @param hReaderMgmt the management handle.
 * @param pDebounceTime receives it, in milliseconds.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetGPIDebounceTime(RFID_HANDLE32 hReaderMgmt, uint32_t *pDebounceTime);
/**
 * Sets the GPI debounce time.
 *
 * @param hReaderMgmt the management handle.
 * @param debounceTime milliseconds.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_SetGPIDebounceTime(RFID_HANDLE32 hReaderMgmt, uint32_t debounceTime);
/**
 * Lights the user LED.
 *
 * @param hReaderMgmt the management handle.
 * @param lpLedInfo colour, duration and blinking.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_SetUserLED(RFID_HANDLE32 hReaderMgmt, LED_INFO *lpLedInfo);
/**
 * The reader's local time; wDayOfWeek and wMilliseconds are neither sent nor read.
 *
 * The reader's local time; wDayOfWeek and wMilliseconds are not read.
 *
 * @param hReaderMgmt the management handle.
 * @param lpSystemTime receives the time.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetLocalTime(RFID_HANDLE32 hReaderMgmt, SYSTEMTIME *lpSystemTime);
/**
 * Sets the reader's local time; wDayOfWeek and wMilliseconds are not sent.
 *
 * @param hReaderMgmt the management handle.
 * @param lpSystemTime the time.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_SetLocalTime(RFID_HANDLE32 hReaderMgmt, SYSTEMTIME *lpSystemTime);
/**
 * The reader's time zones and the current one.
 *
 * @param hReaderMgmt the management handle.
 * @param lpTimeZoneList receives the list; its names stay owned by the handle.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetTimeZoneListW(RFID_HANDLE32 hReaderMgmt, TIME_ZONE_LIST *lpTimeZoneList);
/**
 * The same as RFID_GetTimeZoneListW() with UTF-8 names.
 *
 * @param hReaderMgmt the management handle.
 * @param lpTimeZoneList receives the list.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetTimeZoneListA(RFID_HANDLE32 hReaderMgmt, TIME_ZONE_LISTA *lpTimeZoneList);
/**
 * Sets the reader's time zone.
 *
 * @param hReaderMgmt the management handle.
 * @param timeZoneIndex a position in the time zone list.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_SetTimeZone(RFID_HANDLE32 hReaderMgmt, uint32_t timeZoneIndex);
/**
 * Sets the reader's description, location, contact and name.
 *
 * @param hReaderMgmt the management handle.
 * @param lpReaderInfo the texts.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_SetReaderInfoW(RFID_HANDLE32 hReaderMgmt, READER_INFO *lpReaderInfo);
/**
 * The same as RFID_SetReaderInfoW() with UTF-8 texts.
 *
 * @param hReaderMgmt the management handle.
 * @param lpReaderInfo the texts.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_SetReaderInfoA(RFID_HANDLE32 hReaderMgmt, READER_INFOA *lpReaderInfo);
/**
 * The reader's description, location, contact and name.
 *
 * @param hReaderMgmt the management handle.
 * @param lpReaderInfo receives the texts.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetReaderInfoW(RFID_HANDLE32 hReaderMgmt, READER_INFO *lpReaderInfo);
/**
 * The same as RFID_GetReaderInfoW() with UTF-8 texts.
 *
 * @param hReaderMgmt the management handle.
 * @param lpReaderInfo receives the texts.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetReaderInfoA(RFID_HANDLE32 hReaderMgmt, READER_INFOA *lpReaderInfo);

/** @} */

/** @name The reader's LLRP connection
 * @{ */

/**
 * How the reader's LLRP side connects.
 *
 * @param hReaderMgmt the management handle.
 * @param lpLLRPConnectionConfig receives the settings.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetLLRPConnectionConfigW(RFID_HANDLE32 hReaderMgmt,
                                                       LLRP_CONNECTION_CONFIG *lpLLRPConnectionConfig);
/**
 * The same as RFID_GetLLRPConnectionConfigW() with a UTF-8 address.
 *
 * @param hReaderMgmt the management handle.
 * @param lpLLRPConnectionConfig receives the settings.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_GetLLRPConnectionConfigA(RFID_HANDLE32 hReaderMgmt,
                                                       LLRP_CONNECTION_CONFIGA *lpLLRPConnectionConfig);
/**
 * Sets how the reader's LLRP side connects.
 *
 * @param hReaderMgmt the management handle.
 * @param lpLLRPConnectionConfig the settings.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_SetLLRPConnectionConfigW(RFID_HANDLE32 hReaderMgmt,
                                                       LLRP_CONNECTION_CONFIG *lpLLRPConnectionConfig);
/**
 * The same as RFID_SetLLRPConnectionConfigW() with a UTF-8 address.
 *
 * @param hReaderMgmt the management handle.
 * @param lpLLRPConnectionConfig the settings.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_SetLLRPConnectionConfigA(RFID_HANDLE32 hReaderMgmt,
                                                       LLRP_CONNECTION_CONFIGA *lpLLRPConnectionConfig);
/**
 * A reader set up as LLRP client connects out to its server, or drops that connection.
 *
 * A reader set up as LLRP client connects out to its server.
 *
 * @param hReaderMgmt the management handle.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_InitiateLLRPConnectionFromReader(RFID_HANDLE32 hReaderMgmt);
/**
 * A reader set up as LLRP client drops its connection to its server.
 *
 * @param hReaderMgmt the management handle.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer or a
 *         value the reader cannot take); ::RFID_API_FEATURE_NOT_SUPPORTED (the reader family has no
 *         such command); ::RFID_API_RM_COMMAND_FAILED (the reader refused; its reason is in the last-error
 *         record); transport statuses (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_SEND_FAILED, ::RFID_API_RECEIVE_FAILED, ::RFID_API_COMMAND_TIMEOUT).
 */
RFIDLINK_API RFID_STATUS RFID_DisconnectLLRPConnectionFromReader(RFID_HANDLE32 hReaderMgmt);

/** @} */

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_MANAGEMENT_H */
