// The caller's antenna and trigger records that an operation's ROSpec is
// built from, with short names for their trigger types inside the session.
#pragma once

#include <rfidlink/operation.h>

#include <cstdint>

namespace rfidlink::llrp {

using ::ANTENNA_INFO;
using ::GPI_TRIGGER;
using ::START_TRIGGER;
using ::STOP_TRIGGER;
using ::TAG_EVENT_REPORT_INFO;
using ::TRIGGER_INFO;

// Gives the trigger, qualifier and tag event values of the public header short, typed names, which
// addROSpec compares with the type fields of the caller's records. The values are taken over
// unchanged, so the records need no conversion, and a type the header adds has to get a name here
// and a branch in addROSpec.
inline constexpr uint32_t kQualifierNone = OPERATION_QUALIFIER_NONE;

inline constexpr uint32_t kStartImmediate = START_TRIGGER_TYPE_IMMEDIATE;
inline constexpr uint32_t kStartPeriodic = START_TRIGGER_TYPE_PERIODIC;
inline constexpr uint32_t kStartGPI = START_TRIGGER_TYPE_GPI;
inline constexpr uint32_t kStartHandheld = START_TRIGGER_TYPE_HANDHELD;
inline constexpr uint32_t kStopNone = STOP_TRIGGER_TYPE_NONE;
inline constexpr uint32_t kStopDuration = STOP_TRIGGER_TYPE_DURATION;
inline constexpr uint32_t kStopGPIWithTimeout = STOP_TRIGGER_TYPE_GPI_WITH_TIMEOUT;
inline constexpr uint32_t kStopTagObservation = STOP_TRIGGER_TYPE_TAG_OBSERVATION_WITH_TIMEOUT;
inline constexpr uint32_t kStopNAttempts = STOP_TRIGGER_TYPE_N_ATTEMPTS_WITH_TIMEOUT;
inline constexpr uint32_t kStopHandheldWithTimeout = STOP_TRIGGER_TYPE_HANDHELD_WITH_TIMEOUT;

inline constexpr uint32_t kTagEventNever = TAG_EVENT_REPORT_NEVER;
inline constexpr uint32_t kTagEventImmediate = TAG_EVENT_REPORT_IMMEDIATE;
// IsTagEventMode uses this as the upper limit of valid modes, so it must stay the largest of the
// three.
inline constexpr uint32_t kTagEventModerated = TAG_EVENT_REPORT_MODERATED;

} // namespace rfidlink::llrp
