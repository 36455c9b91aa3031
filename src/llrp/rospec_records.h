// The caller's antenna and trigger records that an operation's ROSpec is
// built from (ANTENNA_INFO, TRIGGER_INFO and the tag event report settings),
// in the shapes the reader core hands to addROSpec.
//
// They keep the fields, order and widths of the caller's records; the
// public header does not declare them yet, so the session declares them here
// until it does. The value unions of the triggers are read as the trigger
// type says; a field of another type's member is never read.
#pragma once

#include <rfidlink/types.h>

#include <cstdint>

namespace rfidlink::llrp {

// Per-antenna operation qualifiers (read only with API version 1 or more).
inline constexpr uint32_t kQualifierNone = 0;
inline constexpr uint32_t NXP_EAS_SCAN = 1;
inline constexpr uint32_t LOCATE_TAG = 2;

struct ANTENNA_INFO {
    uint16_t *pAntennaList = nullptr; // 1-based antenna numbers
    uint32_t length = 0;
    uint32_t *pOperationQualifier = nullptr; // `length` entries, or NULL for none
};

// Start trigger types.
inline constexpr uint32_t kStartImmediate = 0;
inline constexpr uint32_t kStartPeriodic = 1;
inline constexpr uint32_t kStartGPI = 2;
inline constexpr uint32_t kStartHandheld = 3;
// Stop trigger types.
inline constexpr uint32_t kStopNone = 0;
inline constexpr uint32_t kStopDuration = 1;
inline constexpr uint32_t kStopGPIWithTimeout = 2;
inline constexpr uint32_t kStopTagObservation = 3;
inline constexpr uint32_t kStopNAttempts = 4;
inline constexpr uint32_t kStopHandheldWithTimeout = 5;

struct GPI_TRIGGER {
    uint16_t port;
    uint8_t gpiEvent; // the port state that fires the trigger
    uint8_t reserved;
};

struct START_TRIGGER {
    uint32_t type;
    union {
        uint32_t period; // periodic, milliseconds
        GPI_TRIGGER gpi;
        uint32_t handheldEvent;
    };
    SYSTEMTIME *startTime; // periodic: optional first start
};

struct STOP_TRIGGER {
    uint32_t type;
    union {
        uint32_t duration; // milliseconds
        GPI_TRIGGER gpi;
        uint16_t n; // tags (tag observation) or attempts (N attempts)
        uint32_t handheldEvent;
    };
    uint32_t timeoutMilliseconds;
};

// Tag event report modes.
inline constexpr uint32_t kTagEventNever = 0;
inline constexpr uint32_t kTagEventImmediate = 1;
inline constexpr uint32_t kTagEventModerated = 2;

struct TAG_EVENT_REPORT_INFO {
    uint32_t reportNewTagEvent;
    uint32_t newTagEventModeratedTimeoutMilliseconds;
    uint32_t reportTagInvisibleEvent;
    uint32_t tagInvisibleEventModeratedTimeoutMilliseconds;
    uint32_t reportTagVisibilityChangeEvent;
    uint32_t tagVisibilityChangeEventModeratedTimeoutMilliseconds;
};

struct TRIGGER_INFO {
    START_TRIGGER startTrigger;
    STOP_TRIGGER stopTrigger;
    uint32_t tagsPerReport;
    TAG_EVENT_REPORT_INFO *lpTagEventReportInfo; // honoured only with API version 1 or more
};

} // namespace rfidlink::llrp
