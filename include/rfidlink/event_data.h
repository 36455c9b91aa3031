/**
 * @file rfidlink/event_data.h
 * @brief Event data records: what RFID_GetEventData() writes for each event type.
 *
 * After a registered event is signalled, the application calls
 * RFID_GetEventData with the type and a record of the type's shape; each call
 * takes the oldest record the library holds for that type. Types that only
 * signal (buffer warnings, inventory and access start and stop) have no
 * record. The library keeps at most 2000 records per queued type and drops
 * the oldest first when an application stops fetching.
 */
#ifndef RFIDLINK_EVENT_DATA_H
#define RFIDLINK_EVENT_DATA_H

#include "rfidlink/event.h"
#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup rfidlink_event_data Event notification
 * @brief Event types, their records, and registering events with a reader.
 *
 * The library signals registered events from its own threads (a few shared
 * by every reader of the process); the calls here may be made from any thread.
 * @{
 */

/** A GPI port changed state (GPI_EVENT). */
typedef struct _GPI_EVENT_DATA {
    uint16_t port;        /**< GPI port number. */
    BOOLEAN state;        /**< 1 high, 0 low, as the reader reported it. */
    uint8_t reserved[17]; /**< Not used. */
} GPI_EVENT_DATA;

/** An antenna was connected or disconnected (ANTENNA_EVENT). */
typedef struct _ANTENNA_EVENT_DATA {
    uint16_t antennaId;   /**< The antenna. */
    uint32_t connected;   /**< 1 connected, 0 disconnected. */
    uint8_t reserved[16]; /**< Not used. */
} ANTENNA_EVENT_DATA;

/** DISCONNECTION_EVENT_DATA::reason: the reader closed the connection. */
#define DISCONNECTION_REASON_READER_CLOSED 0u
/** DISCONNECTION_EVENT_DATA::reason: the connection was lost (socket error or keep-alives unanswered). */
#define DISCONNECTION_REASON_CONNECTION_LOST 2u

/** Why the connection to the reader ended (DISCONNECTION_EVENT). */
typedef struct _DISCONNECTION_EVENT_DATA {
    uint32_t reason;      /**< DISCONNECTION_REASON_*. */
    uint8_t reserved[16]; /**< Not used. */
} DISCONNECTION_EVENT_DATA;

/** An NXP EAS alarm tag was seen (NXP_EAS_ALARM_EVENT). */
typedef struct _NXP_EAS_ALARM_DATA {
    uint64_t alarmCode;   /**< The alarm code the tag answered with. */
    uint16_t antennaId;   /**< The antenna that saw it. */
    uint8_t reserved[22]; /**< Not used. */
} NXP_EAS_ALARM_DATA;

/**
 * The reader reported an exception (READER_EXCEPTION_EVENT). `kind` is
 * always 0. A reader connected through RFID_ConnectW receives the message as
 * wide text; one connected through RFID_ConnectA receives it as UTF-8 in the
 * same bytes, which READER_EXCEPTION_EVENT_DATAA describes.
 */
typedef struct _READER_EXCEPTION_EVENT_DATA {
    uint32_t kind;           /**< Always 0. */
    WCHAR message[MAX_PATH]; /**< The reader's message, terminated. */
    uint8_t reserved[16];    /**< Not used. */
} READER_EXCEPTION_EVENT_DATA;

/** READER_EXCEPTION_EVENT_DATA as a reader connected through RFID_ConnectA() fills it. */
typedef struct _READER_EXCEPTION_EVENT_DATAA {
    uint32_t kind;                          /**< Always 0. */
    char message[MAX_PATH * sizeof(WCHAR)]; /**< The reader's message as UTF-8, terminated. */
    uint8_t reserved[16];                   /**< Not used. */
} READER_EXCEPTION_EVENT_DATAA;

/** HANDHELD_TRIGGER_EVENT_DATA::state: the trigger was released. */
#define HANDHELD_TRIGGER_RELEASED 0u
/** HANDHELD_TRIGGER_EVENT_DATA::state: the trigger was pressed. */
#define HANDHELD_TRIGGER_PRESSED 1u

/** The handheld trigger was pressed or released (HANDHELD_TRIGGER_EVENT). */
typedef struct _HANDHELD_TRIGGER_EVENT_DATA {
    uint32_t state; /**< HANDHELD_TRIGGER_*. */
} HANDHELD_TRIGGER_EVENT_DATA;

/**
 * Registers `event`, an event from RFID_CreateEvent, to be signalled for
 * `eventType` (an RFID_EVENT_TYPE; a later registration of the same type
 * replaces the earlier one). A NULL `event` deregisters the type, exactly as
 * RFID_DeregisterEventNotification does. For GPI_EVENT, ANTENNA_EVENT and
 * HANDHELD_TRIGGER_EVENT the reader's notifications of that kind (GPI changes
 * for the handheld trigger) are switched on, or off for NULL. Statuses:
 * RFID_API_SUCCESS, RFID_API_INVALID_HANDLE, RFID_API_PARAM_ERROR (type 13
 * or above; an event that is closed or was not made by RFID_CreateEvent),
 * RFID_API_FEATURE_NOT_SUPPORTED (HANDHELD_TRIGGER_EVENT on a reader that is
 * no handheld), and the statuses of the reader's answer. A refused call keeps
 * the type's earlier registration. An event closed while registered is
 * skipped when the library signals it.
 *
 * @param hReader the reader.
 * @param eventType an RFID_EVENT_TYPE, 0 to 12.
 * @param event the event to signal, or NULL to deregister the type.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR;
 *         ::RFID_API_FEATURE_NOT_SUPPORTED; the statuses of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_RegisterEventNotification(RFID_HANDLE32 hReader, uint32_t eventType,
                                                        RFID_EVENT_HANDLE event);
/**
 * Removes the registration of `eventType`; the application keeps its event.
 *
 * @param hReader the reader.
 * @param eventType an RFID_EVENT_TYPE, 0 to 12.
 * @return the statuses of RFID_RegisterEventNotification() with a NULL event.
 */
RFIDLINK_API RFID_STATUS RFID_DeregisterEventNotification(RFID_HANDLE32 hReader, uint32_t eventType);

/**
 * Takes the oldest record of `eventType` into pEventData, a record of the
 * type's shape above (TAG_DATA from RFID_AllocateTag for TAG_READ_EVENT).
 * Statuses: RFID_API_SUCCESS, RFID_API_INVALID_HANDLE, RFID_API_PARAM_ERROR
 * (pEventData NULL, an invalid type or one without records, a TAG_DATA that
 * RFID_AllocateTag did not hand out), RFID_API_NO_EVENTS (nothing pending),
 * RFID_API_NO_TAGS_READ (no tag queued).
 *
 * Nothing is sent to the reader, but the call waits for another call running
 * on the same handle; to drain tags beside a long call use RFID_GetReadTag().
 *
 * @param hReader the reader.
 * @param eventType an RFID_EVENT_TYPE with a record.
 * @param pEventData the record to fill, of the type's shape.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR;
 *         ::RFID_API_NO_EVENTS; ::RFID_API_NO_TAGS_READ.
 */
RFIDLINK_API RFID_STATUS RFID_GetEventData(RFID_HANDLE32 hReader, uint32_t eventType, void *pEventData);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_EVENT_DATA_H */
