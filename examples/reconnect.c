/*
 * An inventory that survives the reader going away: connects to HOST:PORT,
 * registers for TAG_READ_EVENT and DISCONNECTION_EVENT, and prints each EPC
 * until SIGINT or SIGTERM. When the connection is lost it calls
 * RFID_Reconnect (which keeps the handle and its settings) until it
 * succeeds, at most MAX_ATTEMPTS times with a pause between, and starts the
 * inventory again. A reader that restarted meanwhile has lost the state the
 * handle relied on and refuses the reconnection (RFID_API_RECONNECT_FAILED);
 * then the handle is given up and a new connection made.
 *
 *     reconnect HOST:PORT
 */
#include "example_support.h"

#include <rfidlink/rfidlink.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Reconnect attempts after a lost connection, and the pause between them. */
#define MAX_ATTEMPTS 40
#define RETRY_MILLISECONDS 500

/* Set by SIGINT or SIGTERM; the loop checks it between waits. */
static volatile sig_atomic_t stop_requested = 0;

static void request_stop(int signal_number)
{
    (void)signal_number;
    stop_requested = 1;
}

/* A connected reader with its tag record and registrations. */
struct session {
    RFID_HANDLE32 reader;
    TAG_DATA *tag;
};

static const struct timespec retry_pause = {RETRY_MILLISECONDS / 1000,
                                            (RETRY_MILLISECONDS % 1000) * 1000000L};

/* Registers both events and allocates the tag record of a new connection. */
static int prepare(struct session *s, RFID_EVENT_HANDLE events[2])
{
    RFID_STATUS status;
    if ((status = RFID_RegisterEventNotification(s->reader, DISCONNECTION_EVENT, events[0])) !=
        RFID_API_SUCCESS)
        return fail(s->reader, "RFID_RegisterEventNotification", status), 0;
    if ((status = RFID_RegisterEventNotification(s->reader, TAG_READ_EVENT, events[1])) != RFID_API_SUCCESS)
        return fail(s->reader, "RFID_RegisterEventNotification", status), 0;
    s->tag = RFID_AllocateTag(s->reader);
    if (s->tag == NULL) {
        fprintf(stderr, "RFID_AllocateTag failed\n");
        return 0;
    }
    return 1;
}

/* Gives the tag record back and ends the handle. */
static int close_session(struct session *s)
{
    RFID_STATUS status;
    int ok = 1;
    if (s->tag != NULL && (status = RFID_DeallocateTag(s->reader, s->tag)) != RFID_API_SUCCESS) {
        fail(s->reader, "RFID_DeallocateTag", status);
        ok = 0;
    }
    s->tag = NULL;
    if (s->reader != 0 && (status = RFID_Disconnect(s->reader)) != RFID_API_SUCCESS) {
        fail(0, "RFID_Disconnect", status);
        ok = 0;
    }
    s->reader = 0;
    return ok;
}

/* Gets the reader back, bounded: the same handle if it can, else a new one. */
static int recover(struct session *s, RFID_EVENT_HANDLE events[2], const char *host, uint32_t port)
{
    RFID_STATUS status = RFID_API_NO_CONNECTION;
    int attempt;

    for (attempt = 1; attempt <= MAX_ATTEMPTS && !stop_requested; ++attempt) {
        if (s->reader != 0) {
            status = RFID_Reconnect(s->reader);
            if (status == RFID_API_SUCCESS || status == RFID_API_CONNECTION_EXISTS) {
                printf("Reconnected after %d attempts\n", attempt);
                fflush(stdout);
                return 1;
            }
            if (status == RFID_API_RECONNECT_FAILED) {
                printf("The reader restarted: connecting anew\n");
                if (!close_session(s))
                    return 0;
                continue;
            }
        } else {
            status = RFID_ConnectA(&s->reader, host, port, 0, NULL);
            if (status == RFID_API_SUCCESS) {
                printf("Reconnected after %d attempts\n", attempt);
                fflush(stdout);
                return prepare(s, events);
            }
        }
        nanosleep(&retry_pause, NULL);
    }
    fail(s->reader, s->reader != 0 ? "RFID_Reconnect" : "RFID_ConnectA", status);
    return 0;
}

static int start_inventory(RFID_HANDLE32 reader)
{
    RFID_STATUS status = RFID_StopInventory(reader);
    /* An inventory the handle still thinks runs is stopped first. */
    if (status != RFID_API_SUCCESS && status != RFID_API_NO_INVENTORY_IN_PROGRESS) {
        fail(reader, "RFID_StopInventory", status);
        return 0;
    }
    status = RFID_PerformInventory(reader, NULL, NULL, NULL);
    if (status != RFID_API_SUCCESS) {
        fail(reader, "RFID_PerformInventory", status);
        return 0;
    }
    return 1;
}

static int run(struct session *s, RFID_EVENT_HANDLE events[2], const char *host, uint32_t port)
{
    DISCONNECTION_EVENT_DATA lost;
    RFID_STATUS status;
    unsigned long count = 0;

    if (!prepare(s, events) || !start_inventory(s->reader))
        return EXIT_FAILURE;
    while (!stop_requested) {
        const uint32_t result = RFID_WaitForMultipleEvents(2, events, FALSE, 200);
        if (result == RFID_WAIT_FAILED) {
            fprintf(stderr, "RFID_WaitForMultipleEvents failed\n");
            return EXIT_FAILURE;
        }
        while ((status = RFID_GetReadTag(s->reader, s->tag)) == RFID_API_SUCCESS) {
            print_epc(s->tag);
            ++count;
        }
        fflush(stdout);
        if (status != RFID_API_NO_TAGS_READ)
            return fail(s->reader, "RFID_GetReadTag", status);
        if (result != RFID_WAIT_OBJECT_0)
            continue;
        status = RFID_GetEventData(s->reader, DISCONNECTION_EVENT, &lost);
        if (status != RFID_API_SUCCESS)
            return fail(s->reader, "RFID_GetEventData", status);
        printf("Connection lost (reason %u)\n", (unsigned)lost.reason);
        fflush(stdout);
        if (!recover(s, events, host, port) || !start_inventory(s->reader))
            return EXIT_FAILURE;
    }

    status = RFID_StopInventory(s->reader);
    if (status != RFID_API_SUCCESS)
        return fail(s->reader, "RFID_StopInventory", status);
    printf("%lu tags read\n", count);
    return EXIT_SUCCESS;
}

int main(int argc, char **argv)
{
    char host[MAX_PATH];
    uint32_t port;
    struct session s = {0, NULL};
    /* Index 0 is the disconnection, so a wait that sees both reports it. */
    RFID_EVENT_HANDLE events[2];
    struct sigaction action;
    RFID_STATUS status;
    int rc, i;

    if (argc != 2 || !parse_address(argv[1], host, sizeof host, &port)) {
        fprintf(stderr, "usage: %s HOST:PORT\n", argv[0]);
        return 2;
    }
    memset(&action, 0, sizeof action);
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGINT, &action, NULL) != 0 || sigaction(SIGTERM, &action, NULL) != 0) {
        perror("sigaction");
        return EXIT_FAILURE;
    }

    status = RFID_ConnectA(&s.reader, host, port, 0, NULL);
    if (status != RFID_API_SUCCESS)
        return fail(0, "RFID_ConnectA", status);
    printf("Connected to %s\n", argv[1]);

    events[0] = RFID_CreateEvent(FALSE, FALSE);
    events[1] = RFID_CreateEvent(FALSE, FALSE);
    if (events[0] == NULL || events[1] == NULL) {
        fprintf(stderr, "RFID_CreateEvent failed\n");
        rc = EXIT_FAILURE;
    } else {
        rc = run(&s, events, host, port);
    }
    /* The registrations go with the connection; close the events after it. */
    if (!close_session(&s))
        rc = EXIT_FAILURE;
    for (i = 0; i < 2; ++i) {
        if (events[i] != NULL && !RFID_CloseEvent(events[i])) {
            fprintf(stderr, "RFID_CloseEvent failed\n");
            rc = EXIT_FAILURE;
        }
    }
    return rc;
}
