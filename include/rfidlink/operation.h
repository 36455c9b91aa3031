/*
 * Operations that run on the reader until they end or are stopped:
 * inventory, tag locating, NXP EAS scan and portal directionality.
 *
 * Each takes an optional antenna list (ANTENNA_INFO; NULL: every antenna)
 * and an optional trigger record (TRIGGER_INFO; NULL: start at once and run
 * until stopped). Tags arrive as TAG_READ_EVENT and are drained with
 * RFID_GetReadTag; INVENTORY_START_EVENT and INVENTORY_STOP_EVENT mark each
 * run of the operation on the reader. One operation runs at a time.
 */
#ifndef RFIDLINK_OPERATION_H
#define RFIDLINK_OPERATION_H

#include "rfidlink/access.h"
#include "rfidlink/status.h"
#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The trigger records keep their value fields in unnamed unions, read as the
 * trigger type says; C99 has no unnamed members, so GNU compilers are told
 * the extension is meant.
 */
#if defined(__GNUC__) && !defined(__cplusplus)
#define RFIDLINK_UNNAMED __extension__
#else
#define RFIDLINK_UNNAMED
#endif

/* Per-antenna operation qualifiers. */
typedef uint32_t OPERATION_QUALIFIER;
#define OPERATION_QUALIFIER_NONE 0u
#define NXP_EAS_SCAN 1u
#define LOCATE_TAG 2u

typedef struct _ANTENNA_INFO {
    uint16_t *pAntennaList; /* 1-based antenna numbers */
    uint32_t length;        /* entries; 0: every antenna */
    /* `length` qualifiers, or NULL for none (read with API version 1 or more). */
    OPERATION_QUALIFIER *pOperationQualifier;
} ANTENNA_INFO;

/* Start trigger types. */
#define START_TRIGGER_TYPE_IMMEDIATE 0u
#define START_TRIGGER_TYPE_PERIODIC 1u
#define START_TRIGGER_TYPE_GPI 2u
#define START_TRIGGER_TYPE_HANDHELD 3u
/* Stop trigger types; all but NONE and DURATION end at their time-out too. */
#define STOP_TRIGGER_TYPE_NONE 0u
#define STOP_TRIGGER_TYPE_DURATION 1u
#define STOP_TRIGGER_TYPE_GPI_WITH_TIMEOUT 2u
#define STOP_TRIGGER_TYPE_TAG_OBSERVATION_WITH_TIMEOUT 3u
#define STOP_TRIGGER_TYPE_N_ATTEMPTS_WITH_TIMEOUT 4u
#define STOP_TRIGGER_TYPE_HANDHELD_WITH_TIMEOUT 5u

/* A GPI port and the state (0 low, 1 high) that fires the trigger. */
typedef struct _GPI_TRIGGER {
    uint16_t port; /* 1 to the reader's GPI count */
    uint8_t gpiEvent;
    uint8_t reserved;
} GPI_TRIGGER;

typedef struct _START_TRIGGER {
    uint32_t type;
    RFIDLINK_UNNAMED union {
        uint32_t period; /* periodic: milliseconds, not 0 */
        GPI_TRIGGER gpi;
        uint32_t handheldEvent; /* handheld: the trigger state that starts */
    };
    /* Periodic: the first start in local time (year 1970 or later); NULL: after one period. */
    SYSTEMTIME *startTime;
} START_TRIGGER;

typedef struct _STOP_TRIGGER {
    uint32_t type;
    RFIDLINK_UNNAMED union {
        uint32_t duration; /* duration: milliseconds */
        GPI_TRIGGER gpi;
        uint16_t n;             /* tags (tag observation) or attempts (N attempts) */
        uint32_t handheldEvent; /* handheld: the trigger state that stops */
    };
    uint32_t timeoutMilliseconds;
} STOP_TRIGGER;

/* When the reader reports a tag event. */
#define TAG_EVENT_REPORT_NEVER 0u
#define TAG_EVENT_REPORT_IMMEDIATE 1u
#define TAG_EVENT_REPORT_MODERATED 2u

/* Tag events instead of plain reads (readers with tag event reporting). */
typedef struct _TAG_EVENT_REPORT_INFO {
    uint32_t reportNewTagEvent;
    uint32_t newTagEventModeratedTimeoutMilliseconds;
    uint32_t reportTagInvisibleEvent;
    uint32_t tagInvisibleEventModeratedTimeoutMilliseconds;
    uint32_t reportTagVisibilityChangeEvent;
    uint32_t tagVisibilityChangeEventModeratedTimeoutMilliseconds;
} TAG_EVENT_REPORT_INFO;

typedef struct _TRIGGER_INFO {
    START_TRIGGER startTrigger;
    STOP_TRIGGER stopTrigger;
    uint32_t tagsPerReport; /* tags the reader gathers before it reports; 0: at the end of each run */
    /* Honoured with API version 1 or more; set to NULL by the call with version 0. */
    TAG_EVENT_REPORT_INFO *lpTagEventReportInfo;
} TRIGGER_INFO;

/* A tag pattern: tagPatternBitCount bits of a memory bank from bitOffset, under a mask. */
typedef struct _TAG_PATTERN {
    MEMORY_BANK memoryBank;
    uint16_t bitOffset;
    uint8_t *pTagPattern;
    uint16_t tagPatternBitCount;
    /* The bits of the pattern that count. NULL (or a bit count of 0) sends the
     * protocol's one-bit zero mask, which readers take as matching every tag. */
    uint8_t *pTagMask;
    uint16_t tagMaskBitCount;
} TAG_PATTERN;

/* How the two patterns of a filter combine. */
typedef uint32_t MATCH_PATTERN;
#define A_AND_B 0u
#define NOTA_AND_B 1u
#define NOTA_AND_NOTB 2u
#define A_AND_NOTB 3u

/* Which tags an RSSI range filter lets through (peak RSSI in dBm). */
typedef uint32_t MATCH_RANGE;
#define WITHIN_RANGE 0u
#define OUTSIDE_RANGE 1u
#define GREATER_THAN_LOWER_LIMIT 2u
#define LOWER_THAN_UPPER_LIMIT 3u

typedef struct _RSSI_RANGE_FILTER {
    int8_t peakRSSILowerLimit;
    int8_t peakRSSIUpperLimit;
    MATCH_RANGE matchRange;
} RSSI_RANGE_FILTER;

/*
 * The tags an inventory reports (POST_FILTER) or an access acts on
 * (ACCESS_FILTER). Without pattern A every tag matches.
 */
typedef struct _POST_FILTER {
    uint32_t reserved1;
    uint32_t reserved2;
    TAG_PATTERN *lpTagPatternA;
    TAG_PATTERN *lpTagPatternB; /* NULL: pattern A alone */
    MATCH_PATTERN matchPattern;
    RSSI_RANGE_FILTER *lpRSSIRangeFilter; /* read with API version 1 or more */
} POST_FILTER;
typedef POST_FILTER ACCESS_FILTER;

/* Portal directionality: which way tags pass through a portal of antenna sources. */
#define PORTAL_DIRECTION_INPUT 0u
#define PORTAL_DIRECTION_OUTPUT 1u

typedef struct _PORTAL_ANTENNA {
    uint16_t antennaID;
    uint32_t direction; /* PORTAL_DIRECTION_* */
} PORTAL_ANTENNA;

typedef struct _PORTAL_SOURCE {
    uint16_t sourceID;
    uint16_t numAntennas;
    PORTAL_ANTENNA *pAntennas;
} PORTAL_SOURCE;

typedef struct _PORTAL_DIRECTIONALITY_PARAMS {
    uint32_t mode;
    uint32_t numSources;
    PORTAL_SOURCE *pSources; /* required */
    uint32_t confidenceThreshold;
} PORTAL_DIRECTIONALITY_PARAMS;

/* The portal engine's tuning, in the reader's own units. */
typedef struct _PORTAL_DIR_ENG_PARAMS {
    uint32_t timeSinceFirst;
    uint32_t timeSinceLast;
    uint32_t generic;
} PORTAL_DIR_ENG_PARAMS;

/*
 * Starts an inventory. The filter limits the tags reported; a filter with
 * pattern A makes the reader read each tag's PC word too. Statuses besides
 * RFID_API_SUCCESS: RFID_API_INVALID_HANDLE; RFID_API_PARAM_ERROR and
 * RFID_API_PARAM_OUT_OF_RANGE (antenna list or triggers, with the detail
 * in the last-error record); RFID_API_FEATURE_NOT_SUPPORTED (a trigger or
 * qualifier the reader lacks); an *_IN_PROGRESS status while another
 * operation runs; the reader's refusal as its status.
 */
RFIDLINK_API RFID_STATUS RFID_PerformInventory(RFID_HANDLE32 hReader, POST_FILTER *pPostFilter,
                                               ANTENNA_INFO *pAntennaInfo, TRIGGER_INFO *pTriggerInfo);
/* Stops the inventory; RFID_API_NO_INVENTORY_IN_PROGRESS when none runs or waits for its trigger. */
RFIDLINK_API RFID_STATUS RFID_StopInventory(RFID_HANDLE32 hReader);

/* Locates one tag on one antenna: each report gives its relative distance. */
RFIDLINK_API RFID_STATUS RFID_PerformTagLocationing(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                    uint32_t tagIDLength, ANTENNA_INFO *pAntennaInfo);
RFIDLINK_API RFID_STATUS RFID_StopTagLocationing(RFID_HANDLE32 hReader);

/* Watches for NXP tags with their EAS bit set: each one raises NXP_EAS_ALARM_EVENT. */
RFIDLINK_API RFID_STATUS RFID_PerformNXPEASScan(RFID_HANDLE32 hReader, ANTENNA_INFO *pAntennaInfo,
                                                TRIGGER_INFO *pTriggerInfo);
RFIDLINK_API RFID_STATUS RFID_StopNXPEASScan(RFID_HANDLE32 hReader);

/* Reports the direction of tags passing a portal (readers with portal directionality). */
RFIDLINK_API RFID_STATUS RFID_PerformPortalDirectionality(
    RFID_HANDLE32 hReader, PORTAL_DIRECTIONALITY_PARAMS *lpPortalDirectionalityParams,
    TRIGGER_INFO *pTriggerInfo);
RFIDLINK_API RFID_STATUS RFID_StopPortalDirectionality(RFID_HANDLE32 hReader);
/*
 * The portal engine's tuning, for the portal directionality engine itself:
 * RFID_API_FEATURE_NOT_SUPPORTED on readers without portal directionality.
 */
RFIDLINK_API RFID_STATUS rfid_GetPortalDirEngParams(RFID_HANDLE32 hReader,
                                                    PORTAL_DIR_ENG_PARAMS *lpPorlaDirEngParams);
RFIDLINK_API RFID_STATUS rfid_SetPortalDirEngParams(RFID_HANDLE32 hReader,
                                                    PORTAL_DIR_ENG_PARAMS *lpPorlaDirEngParams);

/*
 * Empties the reader's tag event state and its buffered tags (readers with
 * tag event reporting; RFID_API_FEATURE_NOT_SUPPORTED on others).
 */
RFIDLINK_API RFID_STATUS RFID_PurgeTags(RFID_HANDLE32 hReader);

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_OPERATION_H */
