/*
 * Event data records: what RFID_GetEventData writes for each event type.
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

/* A GPI port changed state (GPI_EVENT). */
typedef struct _GPI_EVENT_DATA {
    uint16_t port; /* GPI port number */
    BOOLEAN state; /* 1 high, 0 low, as the reader reported it */
    uint8_t reserved[17];
} GPI_EVENT_DATA;

/* An antenna was connected or disconnected (ANTENNA_EVENT). */
typedef struct _ANTENNA_EVENT_DATA {
    uint16_t antennaId;
    uint32_t connected; /* 1 connected, 0 disconnected */
    uint8_t reserved[16];
} ANTENNA_EVENT_DATA;

/* Why the connection to the reader ended (DISCONNECTION_EVENT). */
#define DISCONNECTION_REASON_READER_CLOSED 0u
#define DISCONNECTION_REASON_CONNECTION_LOST 2u

typedef struct _DISCONNECTION_EVENT_DATA {
    uint32_t reason; /* DISCONNECTION_REASON_* */
    uint8_t reserved[16];
} DISCONNECTION_EVENT_DATA;

/* An NXP EAS alarm tag was seen (NXP_EAS_ALARM_EVENT). */
typedef struct _NXP_EAS_ALARM_DATA {
    uint64_t alarmCode;
    uint16_t antennaId;
    uint8_t reserved[22];
} NXP_EAS_ALARM_DATA;

/*
 * The reader reported an exception (READER_EXCEPTION_EVENT). `kind` is
 * always 0. A reader connected through RFID_ConnectW receives the message as
 * wide text; one connected through RFID_ConnectA receives it as UTF-8 in the
 * same bytes, which READER_EXCEPTION_EVENT_DATAA describes.
 */
typedef struct _READER_EXCEPTION_EVENT_DATA {
    uint32_t kind;
    WCHAR message[MAX_PATH];
    uint8_t reserved[16];
} READER_EXCEPTION_EVENT_DATA;

typedef struct _READER_EXCEPTION_EVENT_DATAA {
    uint32_t kind;
    char message[MAX_PATH * sizeof(WCHAR)];
    uint8_t reserved[16];
} READER_EXCEPTION_EVENT_DATAA;

/* The handheld trigger was pressed or released (HANDHELD_TRIGGER_EVENT). */
#define HANDHELD_TRIGGER_RELEASED 0u
#define HANDHELD_TRIGGER_PRESSED 1u

typedef struct _HANDHELD_TRIGGER_EVENT_DATA {
    uint32_t state; /* HANDHELD_TRIGGER_* */
} HANDHELD_TRIGGER_EVENT_DATA;

/*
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
 */
RFIDLINK_API RFID_STATUS RFID_RegisterEventNotification(RFID_HANDLE32 hReader, uint32_t eventType,
                                                        RFID_EVENT_HANDLE event);
/*
 * Removes the registration of `eventType`; the application keeps its event.
 * The statuses are those of RFID_RegisterEventNotification with NULL.
 */
RFIDLINK_API RFID_STATUS RFID_DeregisterEventNotification(RFID_HANDLE32 hReader, uint32_t eventType);

/*
 * Takes the oldest record of `eventType` into pEventData, a record of the
 * type's shape above (TAG_DATA from RFID_AllocateTag for TAG_READ_EVENT).
 * Statuses: RFID_API_SUCCESS, RFID_API_INVALID_HANDLE, RFID_API_PARAM_ERROR
 * (pEventData NULL, an invalid type or one without records, a TAG_DATA that
 * RFID_AllocateTag did not hand out), RFID_API_NO_EVENTS (nothing pending),
 * RFID_API_NO_TAGS_READ (no tag queued).
 */
RFIDLINK_API RFID_STATUS RFID_GetEventData(RFID_HANDLE32 hReader, uint32_t eventType, void *pEventData);

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_EVENT_DATA_H */
