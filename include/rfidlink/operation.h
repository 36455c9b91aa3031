/**
 * @file rfidlink/operation.h
 * @brief Operations that run on the reader until they end or are stopped:
 * inventory, tag locating, NXP EAS scan and portal directionality.
 *
 * Each takes an optional antenna list (ANTENNA_INFO; NULL: every antenna)
 * and an optional trigger record (TRIGGER_INFO; NULL: start at once and run
 * until stopped). Tags arrive as TAG_READ_EVENT and are drained with
 * RFID_GetReadTag; INVENTORY_START_EVENT and INVENTORY_STOP_EVENT mark each
 * run of the operation on the reader. One operation runs at a time.
 *
 * The Perform and Stop calls block until the reader accepted (or refused)
 * the change, and return while the operation runs; tags are drained from
 * any thread meanwhile.
 */
#ifndef RFIDLINK_OPERATION_H
#define RFIDLINK_OPERATION_H

#include "rfidlink/access.h"
#include "rfidlink/status.h"
#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup rfidlink_operations Operations
 * @brief Inventory, tag locating, NXP EAS scan and portal directionality,
 * with their antenna, trigger and filter records.
 * @{
 */

/*
 * The trigger records keep their value fields in unnamed unions, read as the
 * trigger type says; C99 has no unnamed members, so GNU compilers are told
 * the extension is meant.
 */
#if defined(__GNUC__) && !defined(__cplusplus)
#define RFIDLINK_UNNAMED __extension__
#else
/** Marks the unnamed unions of the trigger records as meant (C99 with GNU compilers). */
#define RFIDLINK_UNNAMED
#endif

/** Per-antenna operation qualifiers. */
typedef uint32_t OPERATION_QUALIFIER;
#define OPERATION_QUALIFIER_NONE 0u /**< The antenna inventories. */
#define NXP_EAS_SCAN 1u             /**< The antenna scans for NXP EAS alarms. */
#define LOCATE_TAG 2u               /**< The antenna locates a tag. */

/** The antennas an operation runs on. */
typedef struct _ANTENNA_INFO {
    uint16_t *pAntennaList; /**< 1-based antenna numbers. */
    uint32_t length;        /**< Entries; 0: every antenna. */
    /** `length` qualifiers, or NULL for none (read with API version 1 or more). */
    OPERATION_QUALIFIER *pOperationQualifier;
} ANTENNA_INFO;

/** START_TRIGGER::type: start at once. */
#define START_TRIGGER_TYPE_IMMEDIATE 0u
/** START_TRIGGER::type: start every period (START_TRIGGER::period, START_TRIGGER::startTime). */
#define START_TRIGGER_TYPE_PERIODIC 1u
/** START_TRIGGER::type: start when a GPI port reaches a state (START_TRIGGER::gpi). */
#define START_TRIGGER_TYPE_GPI 2u
/** START_TRIGGER::type: start on the handheld trigger (START_TRIGGER::handheldEvent). */
#define START_TRIGGER_TYPE_HANDHELD 3u
/** STOP_TRIGGER::type: run until stopped. */
#define STOP_TRIGGER_TYPE_NONE 0u
/** STOP_TRIGGER::type: stop after STOP_TRIGGER::duration. */
#define STOP_TRIGGER_TYPE_DURATION 1u
/** STOP_TRIGGER::type: stop when a GPI port reaches a state, or at the time-out. */
#define STOP_TRIGGER_TYPE_GPI_WITH_TIMEOUT 2u
/** STOP_TRIGGER::type: stop after STOP_TRIGGER::n tags, or at the time-out. */
#define STOP_TRIGGER_TYPE_TAG_OBSERVATION_WITH_TIMEOUT 3u
/** STOP_TRIGGER::type: stop after STOP_TRIGGER::n attempts, or at the time-out. */
#define STOP_TRIGGER_TYPE_N_ATTEMPTS_WITH_TIMEOUT 4u
/** STOP_TRIGGER::type: stop on the handheld trigger, or at the time-out. */
#define STOP_TRIGGER_TYPE_HANDHELD_WITH_TIMEOUT 5u

/** A GPI port and the state that fires the trigger. */
typedef struct _GPI_TRIGGER {
    uint16_t port;    /**< 1 to the reader's GPI count. */
    uint8_t gpiEvent; /**< The state that fires: 0 low, 1 high. */
    uint8_t reserved; /**< Not used. */
} GPI_TRIGGER;

/** When an operation starts. */
typedef struct _START_TRIGGER {
    uint32_t type; /**< START_TRIGGER_TYPE_*. */
    RFIDLINK_UNNAMED union {
        uint32_t period;        /**< Periodic: milliseconds, not 0. */
        GPI_TRIGGER gpi;        /**< GPI: the port and state. */
        uint32_t handheldEvent; /**< Handheld: the trigger state that starts. */
    };
    /** Periodic: the first start in local time (year 1970 or later); NULL: after one period. */
    SYSTEMTIME *startTime;
} START_TRIGGER;

/** When an operation stops. */
typedef struct _STOP_TRIGGER {
    uint32_t type; /**< STOP_TRIGGER_TYPE_*. */
    RFIDLINK_UNNAMED union {
        uint32_t duration;      /**< Duration: milliseconds. */
        GPI_TRIGGER gpi;        /**< GPI: the port and state. */
        uint16_t n;             /**< Tags (tag observation) or attempts (N attempts). */
        uint32_t handheldEvent; /**< Handheld: the trigger state that stops. */
    };
    uint32_t timeoutMilliseconds; /**< Time-out of the *_WITH_TIMEOUT types, ms. */
} STOP_TRIGGER;

/** TAG_EVENT_REPORT_INFO: the event is not reported. */
#define TAG_EVENT_REPORT_NEVER 0u
/** TAG_EVENT_REPORT_INFO: the event is reported at once. */
#define TAG_EVENT_REPORT_IMMEDIATE 1u
/** TAG_EVENT_REPORT_INFO: the event is reported at most once per moderation time-out. */
#define TAG_EVENT_REPORT_MODERATED 2u

/** Tag events instead of plain reads (readers with tag event reporting). */
typedef struct _TAG_EVENT_REPORT_INFO {
    uint32_t reportNewTagEvent;                             /**< TAG_EVENT_REPORT_* for new tags. */
    uint32_t newTagEventModeratedTimeoutMilliseconds;       /**< Its moderation time-out, ms. */
    uint32_t reportTagInvisibleEvent;                       /**< TAG_EVENT_REPORT_* for tags gone. */
    uint32_t tagInvisibleEventModeratedTimeoutMilliseconds; /**< Its moderation time-out, ms. */
    uint32_t reportTagVisibilityChangeEvent;                /**< TAG_EVENT_REPORT_* for tags seen again. */
    uint32_t tagVisibilityChangeEventModeratedTimeoutMilliseconds; /**< Its moderation time-out, ms. */
} TAG_EVENT_REPORT_INFO;

/** When an operation starts and stops, and how the reader reports. */
typedef struct _TRIGGER_INFO {
    START_TRIGGER startTrigger; /**< When it starts. */
    STOP_TRIGGER stopTrigger;   /**< When it stops. */
    uint32_t tagsPerReport;     /**< Tags the reader gathers before it reports; 0: at the end of each run. */
    /** Honoured with API version 1 or more; set to NULL by the call with version 0. */
    TAG_EVENT_REPORT_INFO *lpTagEventReportInfo;
} TRIGGER_INFO;

/** A tag pattern: tagPatternBitCount bits of a memory bank from bitOffset, under a mask. */
typedef struct _TAG_PATTERN {
    MEMORY_BANK memoryBank;      /**< The bank compared. */
    uint16_t bitOffset;          /**< First bit compared. */
    uint8_t *pTagPattern;        /**< The pattern, MSB first. */
    uint16_t tagPatternBitCount; /**< Bits of the pattern. */
    /** The bits of the pattern that count. NULL (or a bit count of 0) sends the
     * protocol's one-bit zero mask, which readers take as matching every tag. */
    uint8_t *pTagMask;
    uint16_t tagMaskBitCount; /**< Bits of the mask. */
} TAG_PATTERN;

/** How the two patterns of a filter combine. */
typedef uint32_t MATCH_PATTERN;
#define A_AND_B 0u       /**< Tags matching A and B. */
#define NOTA_AND_B 1u    /**< Tags not matching A and matching B. */
#define NOTA_AND_NOTB 2u /**< Tags matching neither. */
#define A_AND_NOTB 3u    /**< Tags matching A and not B. */

/** Which tags an RSSI range filter lets through (peak RSSI in dBm). */
typedef uint32_t MATCH_RANGE;
#define WITHIN_RANGE 0u             /**< Between the limits. */
#define OUTSIDE_RANGE 1u            /**< Below the lower or above the upper limit. */
#define GREATER_THAN_LOWER_LIMIT 2u /**< Above the lower limit. */
#define LOWER_THAN_UPPER_LIMIT 3u   /**< Below the upper limit. */

/** A filter on the peak RSSI of tags (readers with RSSI filters). */
typedef struct _RSSI_RANGE_FILTER {
    int8_t peakRSSILowerLimit; /**< Lower limit, dBm. */
    int8_t peakRSSIUpperLimit; /**< Upper limit, dBm. */
    MATCH_RANGE matchRange;    /**< Which tags pass. */
} RSSI_RANGE_FILTER;

/**
 * The tags an inventory reports (POST_FILTER) or an access acts on
 * (ACCESS_FILTER). Without pattern A every tag matches.
 */
typedef struct _POST_FILTER {
    uint32_t reserved1;                   /**< Not used. */
    uint32_t reserved2;                   /**< Not used. */
    TAG_PATTERN *lpTagPatternA;           /**< Pattern A, or NULL: every tag. */
    TAG_PATTERN *lpTagPatternB;           /**< NULL: pattern A alone. */
    MATCH_PATTERN matchPattern;           /**< How A and B combine. */
    RSSI_RANGE_FILTER *lpRSSIRangeFilter; /**< Or NULL; read with API version 1 or more. */
} POST_FILTER;
/** The tags an access acts on; as POST_FILTER. */
typedef POST_FILTER ACCESS_FILTER;

/** PORTAL_ANTENNA::direction: the antenna faces the way in. */
#define PORTAL_DIRECTION_INPUT 0u
/** PORTAL_ANTENNA::direction: the antenna faces the way out. */
#define PORTAL_DIRECTION_OUTPUT 1u

/** One antenna of a portal source and the way it faces. */
typedef struct _PORTAL_ANTENNA {
    uint16_t antennaID; /**< The antenna. */
    uint32_t direction; /**< PORTAL_DIRECTION_*. */
} PORTAL_ANTENNA;

/** A portal source: the antennas of one portal. */
typedef struct _PORTAL_SOURCE {
    uint16_t sourceID;         /**< The source's identifier, reported with each portal event. */
    uint16_t numAntennas;      /**< Entries in pAntennas. */
    PORTAL_ANTENNA *pAntennas; /**< The antennas. */
} PORTAL_SOURCE;

/** Portal directionality: which way tags pass through a portal of antenna sources. */
typedef struct _PORTAL_DIRECTIONALITY_PARAMS {
    uint32_t mode;                /**< The reader's portal mode. */
    uint32_t numSources;          /**< Entries in pSources. */
    PORTAL_SOURCE *pSources;      /**< The sources; required. */
    uint32_t confidenceThreshold; /**< Least confidence of a reported direction. */
} PORTAL_DIRECTIONALITY_PARAMS;

/** The portal engine's tuning, in the reader's own units. */
typedef struct _PORTAL_DIR_ENG_PARAMS {
    uint32_t timeSinceFirst; /**< Time since a tag was first seen. */
    uint32_t timeSinceLast;  /**< Time since a tag was last seen. */
    uint32_t generic;        /**< The engine's generic setting. */
} PORTAL_DIR_ENG_PARAMS;

/**
 * Starts an inventory. The filter limits the tags reported; a filter with
 * pattern A makes the reader read each tag's PC word too. Statuses besides
 * RFID_API_SUCCESS: RFID_API_INVALID_HANDLE; RFID_API_PARAM_ERROR and
 * RFID_API_PARAM_OUT_OF_RANGE (antenna list or triggers, with the detail
 * in the last-error record); RFID_API_FEATURE_NOT_SUPPORTED (a trigger or
 * qualifier the reader lacks); an *_IN_PROGRESS status while another
 * operation runs; the reader's refusal as its status.
 *
 * @param hReader the reader.
 * @param pPostFilter the tags reported, or NULL for every tag.
 * @param pAntennaInfo the antennas, or NULL for every antenna.
 * @param pTriggerInfo start and stop triggers, or NULL: at once, until stopped.
 * @return the statuses above.
 */
RFIDLINK_API RFID_STATUS RFID_PerformInventory(RFID_HANDLE32 hReader, POST_FILTER *pPostFilter,
                                               ANTENNA_INFO *pAntennaInfo, TRIGGER_INFO *pTriggerInfo);
/**
 * Stops the inventory.
 *
 * @param hReader the reader.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_NO_INVENTORY_IN_PROGRESS when none runs or waits for its trigger.
 */
RFIDLINK_API RFID_STATUS RFID_StopInventory(RFID_HANDLE32 hReader);

/**
 * Locates one tag on one antenna (readers with tag locating): each report
 * gives its relative distance in TAG_DATA::location.
 *
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC).
 * @param tagIDLength bytes of @p pTagID.
 * @param pAntennaInfo the antenna to locate on (one entry).
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR;
 *         ::RFID_API_FEATURE_NOT_SUPPORTED; an *_IN_PROGRESS status while
 *         another operation runs; the reader's refusal.
 */
RFIDLINK_API RFID_STATUS RFID_PerformTagLocationing(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                    uint32_t tagIDLength, ANTENNA_INFO *pAntennaInfo);
/**
 * Stops tag locating.
 *
 * @param hReader the reader.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_NO_LOCATING_IN_PROGRESS.
 */
RFIDLINK_API RFID_STATUS RFID_StopTagLocationing(RFID_HANDLE32 hReader);

/**
 * Watches for NXP tags with their EAS bit set: each one raises NXP_EAS_ALARM_EVENT.
 *
 * @param hReader the reader.
 * @param pAntennaInfo the antennas, or NULL for every antenna.
 * @param pTriggerInfo start and stop triggers, or NULL: at once, until stopped.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR;
 *         ::RFID_API_FEATURE_NOT_SUPPORTED (no NXP commands); an
 *         *_IN_PROGRESS status while another operation runs; the reader's refusal.
 */
RFIDLINK_API RFID_STATUS RFID_PerformNXPEASScan(RFID_HANDLE32 hReader, ANTENNA_INFO *pAntennaInfo,
                                                TRIGGER_INFO *pTriggerInfo);
/**
 * Stops the NXP EAS scan.
 *
 * @param hReader the reader.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_NO_EAS_SCAN_IN_PROGRESS.
 */
RFIDLINK_API RFID_STATUS RFID_StopNXPEASScan(RFID_HANDLE32 hReader);

/**
 * Reports the direction of tags passing a portal (readers with portal
 * directionality), in TAG_DATA::portalEvents.
 *
 * @param hReader the reader.
 * @param lpPortalDirectionalityParams the portal's sources and threshold.
 * @param pTriggerInfo start and stop triggers, or NULL: at once, until stopped.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR;
 *         ::RFID_API_FEATURE_NOT_SUPPORTED; an *_IN_PROGRESS status while
 *         another operation runs; the reader's refusal.
 */
RFIDLINK_API RFID_STATUS RFID_PerformPortalDirectionality(
    RFID_HANDLE32 hReader, PORTAL_DIRECTIONALITY_PARAMS *lpPortalDirectionalityParams,
    TRIGGER_INFO *pTriggerInfo);
/**
 * Stops portal directionality.
 *
 * @param hReader the reader.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_NO_PORTAL_DIRECTIONALITY_IN_PROGRESS.
 */
RFIDLINK_API RFID_STATUS RFID_StopPortalDirectionality(RFID_HANDLE32 hReader);
/**
 * The portal engine's tuning, for the portal directionality engine itself.
 *
 * @param hReader the reader.
 * @param lpPorlaDirEngParams receives the tuning.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR;
 *         ::RFID_API_FEATURE_NOT_SUPPORTED on readers without portal directionality.
 */
RFIDLINK_API RFID_STATUS rfid_GetPortalDirEngParams(RFID_HANDLE32 hReader,
                                                    PORTAL_DIR_ENG_PARAMS *lpPorlaDirEngParams);
/**
 * Sets the portal engine's tuning.
 *
 * @param hReader the reader.
 * @param lpPorlaDirEngParams the tuning.
 * @return as rfid_GetPortalDirEngParams().
 */
RFIDLINK_API RFID_STATUS rfid_SetPortalDirEngParams(RFID_HANDLE32 hReader,
                                                    PORTAL_DIR_ENG_PARAMS *lpPorlaDirEngParams);

/**
 * Empties the reader's tag event state and its buffered tags (readers with
 * tag event reporting).
 *
 * @param hReader the reader.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_FEATURE_NOT_SUPPORTED on readers without tag event reporting.
 */
RFIDLINK_API RFID_STATUS RFID_PurgeTags(RFID_HANDLE32 hReader);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_OPERATION_H */
