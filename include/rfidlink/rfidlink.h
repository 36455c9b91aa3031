/**
 * @file rfidlink/rfidlink.h
 * @brief rfidlink: client library for UHF RFID readers (EPC Class 1 Gen2 tags).
 *
 * This is the one header an application includes. It declares the current
 * function set (RFID_*), every record and constant it uses, the status codes
 * and the event objects.
 *
 * Every text-carrying call has a wide form (suffix W, wchar_t) and a narrow
 * form (suffix A, UTF-8). Texts hold at most MAX_PATH characters.
 *
 * The event types below are what RFID_RegisterEventNotification() and
 * RFID_GetEventData() take (see @ref rfidlink_event_data).
 */
#ifndef RFIDLINK_RFIDLINK_H
#define RFIDLINK_RFIDLINK_H

#include "rfidlink/access.h"
#include "rfidlink/caps.h"
#include "rfidlink/connection.h"
#include "rfidlink/error_info.h"
#include "rfidlink/event.h"
#include "rfidlink/event_data.h"
#include "rfidlink/filters.h"
#include "rfidlink/management.h"
#include "rfidlink/operation.h"
#include "rfidlink/reader_config.h"
#include "rfidlink/stats.h"
#include "rfidlink/status.h"
#include "rfidlink/tag_access.h"
#include "rfidlink/tag_data.h"
#include "rfidlink/types.h"
#include "rfidlink/version.h"

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @addtogroup rfidlink_event_data
 * @{
 */

/** What a registered event object is signalled for. */
typedef uint32_t RFID_EVENT_TYPE;
/** A GPI port changed state; record GPI_EVENT_DATA. */
#define GPI_EVENT 0u
/** Tags were queued; drained with RFID_GetReadTag() or RFID_GetEventData() into a TAG_DATA. */
#define TAG_READ_EVENT 1u
/** The tag queue is close to its maxTagCount (with API version 0: full); no record. */
#define BUFFER_FULL_WARNING_EVENT 2u
/** An antenna was connected or disconnected; record ANTENNA_EVENT_DATA. */
#define ANTENNA_EVENT 3u
/** A run of an operation began on the reader; no record. */
#define INVENTORY_START_EVENT 4u
/** A run of an operation ended on the reader; no record. */
#define INVENTORY_STOP_EVENT 5u
/** An access sequence (or single access) began; no record. */
#define ACCESS_START_EVENT 6u
/** An access sequence (or single access) ended; no record. */
#define ACCESS_STOP_EVENT 7u
/** The connection to the reader ended; record DISCONNECTION_EVENT_DATA. */
#define DISCONNECTION_EVENT 8u
/** The tag queue reached its maxTagCount (API version 1 or more); no record. */
#define BUFFER_FULL_EVENT 9u
/** An NXP tag with its EAS bit set was seen; record NXP_EAS_ALARM_DATA. */
#define NXP_EAS_ALARM_EVENT 10u
/** The reader reported an exception; record READER_EXCEPTION_EVENT_DATA (or its A form). */
#define READER_EXCEPTION_EVENT 11u
/** The handheld trigger was pressed or released; record HANDHELD_TRIGGER_EVENT_DATA. */
#define HANDHELD_TRIGGER_EVENT 12u

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_RFIDLINK_H */
