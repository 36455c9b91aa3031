/*
 * rfidlink: client library for UHF RFID readers (EPC Class 1 Gen2 tags).
 *
 * This is the one header an application includes. It declares the current
 * function set (RFID_*), every record and constant it uses, the status codes
 * and the event objects.
 *
 * Every text-carrying call has a wide form (suffix W, wchar_t) and a narrow
 * form (suffix A, UTF-8). Texts hold at most MAX_PATH characters.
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

/* What a registered event object is signalled for. */
typedef uint32_t RFID_EVENT_TYPE;
#define GPI_EVENT 0u
#define TAG_READ_EVENT 1u
#define BUFFER_FULL_WARNING_EVENT 2u
#define ANTENNA_EVENT 3u
#define INVENTORY_START_EVENT 4u
#define INVENTORY_STOP_EVENT 5u
#define ACCESS_START_EVENT 6u
#define ACCESS_STOP_EVENT 7u
#define DISCONNECTION_EVENT 8u
#define BUFFER_FULL_EVENT 9u
#define NXP_EAS_ALARM_EVENT 10u
#define READER_EXCEPTION_EVENT 11u
#define HANDHELD_TRIGGER_EVENT 12u

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_RFIDLINK_H */
