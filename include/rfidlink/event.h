/**
 * @file rfidlink/event.h
 * @brief Event objects: what the library signals when something happens on a reader.
 *
 * An application creates an event, registers it for an event type and waits
 * on it, exactly as ported Windows code waits on an event handle. Linux code
 * can instead poll the descriptor from RFID_GetEventFd(), which is readable
 * while the event is signalled.
 *
 * An auto-reset event releases one waiter per signal and clears itself as that
 * waiter returns; a manual-reset event stays signalled, releasing every waiter,
 * until RFID_ResetEvent(). The library only ever sets events that an
 * application registered; it never resets or closes them. All functions may
 * be called from any thread.
 */
#ifndef RFIDLINK_EVENT_H
#define RFIDLINK_EVENT_H

#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup rfidlink_event_objects Event objects
 * @brief Create, signal, wait on and close the events the library signals.
 *
 * Every function here may be called from any thread, also while another
 * thread waits on the same event.
 * @{
 */

/**
 * An event as the application holds it: an opaque value, not an address, so
 * it is never dereferenced. A new event's handle is never NULL and is never
 * given out again while the process lives, so a closed handle stays refused
 * by every function here (and by RFID_RegisterEventNotification()) even when
 * later events are created.
 */
typedef struct RFID_EVENT_OBJECT *RFID_EVENT_HANDLE;

#ifndef INFINITE
/** Time-out that waits without limit. */
#define INFINITE 0xFFFFFFFFu
#endif

/** A wait ended because an event was signalled: add the index of the signalled event. */
#define RFID_WAIT_OBJECT_0 0x00000000u
/** A wait ended because its time-out passed. */
#define RFID_WAIT_TIMEOUT 0x00000102u
/** A wait was refused: bad arguments, or an event closed while the wait ran. */
#define RFID_WAIT_FAILED 0xFFFFFFFFu

/** Largest number of events one multiple wait accepts. */
#define RFID_MAXIMUM_WAIT_OBJECTS 64u

/**
 * Creates an event.
 *
 * @param manualReset TRUE: stays signalled until RFID_ResetEvent(); FALSE:
 *        clears itself as it releases one waiter.
 * @param initialState TRUE to create it signalled.
 * @return a new event, or NULL when the system is out of descriptors or memory.
 */
RFIDLINK_API RFID_EVENT_HANDLE RFID_CreateEvent(BOOL manualReset, BOOL initialState);

/**
 * Signals an event: releases one waiter (auto-reset) or every waiter until reset (manual-reset).
 *
 * @param event an event from RFID_CreateEvent().
 * @return TRUE on success, FALSE for a NULL or closed event or a value that
 *         RFID_CreateEvent() did not return.
 */
RFIDLINK_API BOOL RFID_SetEvent(RFID_EVENT_HANDLE event);
/**
 * Clears an event.
 *
 * @param event an event from RFID_CreateEvent().
 * @return TRUE on success, FALSE as for RFID_SetEvent().
 */
RFIDLINK_API BOOL RFID_ResetEvent(RFID_EVENT_HANDLE event);
/**
 * Closes an event: waits running on it end with ::RFID_WAIT_FAILED, and a
 * reader it is registered with skips it from then on.
 *
 * @param event an event from RFID_CreateEvent().
 * @return TRUE on success, FALSE as for RFID_SetEvent().
 */
RFIDLINK_API BOOL RFID_CloseEvent(RFID_EVENT_HANDLE event);

/**
 * Waits until the event is signalled or the time-out passes; blocks the
 * calling thread meanwhile.
 *
 * @param event an event from RFID_CreateEvent().
 * @param timeoutMilliseconds how long to wait; ::INFINITE waits without limit, 0 only tests.
 * @return ::RFID_WAIT_OBJECT_0, ::RFID_WAIT_TIMEOUT, or ::RFID_WAIT_FAILED
 *         for a bad event (as for RFID_SetEvent()) and for one closed while
 *         the wait runs.
 */
RFIDLINK_API uint32_t RFID_WaitForEvent(RFID_EVENT_HANDLE event, uint32_t timeoutMilliseconds);

/**
 * Waits on several events; blocks the calling thread meanwhile.
 *
 * With @p waitAll FALSE it returns when any is signalled (and consumes only
 * that one if it is auto-reset); with @p waitAll TRUE it returns once all are
 * signalled at the same moment.
 *
 * @param count number of events, 1 to ::RFID_MAXIMUM_WAIT_OBJECTS.
 * @param events the events.
 * @param waitAll FALSE: any one; TRUE: all at once.
 * @param timeoutMilliseconds how long to wait; ::INFINITE waits without limit.
 * @return ::RFID_WAIT_OBJECT_0 + the lowest index among the signalled events
 *         (0 with @p waitAll TRUE); ::RFID_WAIT_TIMEOUT when the time passes;
 *         ::RFID_WAIT_FAILED for bad arguments.
 */
RFIDLINK_API uint32_t RFID_WaitForMultipleEvents(uint32_t count, const RFID_EVENT_HANDLE *events,
                                                 BOOL waitAll, uint32_t timeoutMilliseconds);

/**
 * A descriptor that polls readable exactly while the event is signalled, for
 * poll(2), epoll(7) or an event loop. Polling does not clear the event.
 *
 * @param event an event from RFID_CreateEvent().
 * @return the descriptor, which belongs to the event (do not read, write or
 *         close it); -1 for a bad event.
 */
RFIDLINK_API int RFID_GetEventFd(RFID_EVENT_HANDLE event);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_EVENT_H */
