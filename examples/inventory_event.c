/*
 * Inventory with an event object: connects to the reader at HOST:PORT,
 * registers an auto-reset event for TAG_READ_EVENT, starts an inventory and
 * waits on the event, draining every queued tag with RFID_GetReadTag and
 * printing its EPC, until MAX_TAGS tags (default 10) were read or 5 seconds
 * passed. Then it stops the inventory and disconnects. The loop itself is
 * inventory_with_event() in example_support.c, which accept_connection.c
 * uses too.
 *
 *     inventory_event HOST:PORT [MAX_TAGS]
 */
#include "example_support.h"

#include <rfidlink/rfidlink.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define RUN_MILLISECONDS 5000u

int main(int argc, char **argv)
{
    char host[MAX_PATH];
    uint32_t port;
    unsigned maxTags = 10;
    RFID_HANDLE32 reader = 0;
    RFID_EVENT_HANDLE event;
    TAG_DATA *tag;
    RFID_STATUS status;
    int rc;

    if (argc < 2 || argc > 3 || !parse_address(argv[1], host, sizeof host, &port)) {
        fprintf(stderr, "usage: %s HOST:PORT [MAX_TAGS]\n", argv[0]);
        return 2;
    }
    if (argc == 3 && (maxTags = (unsigned)strtoul(argv[2], NULL, 10)) == 0) {
        fprintf(stderr, "MAX_TAGS must be a positive number\n");
        return 2;
    }

    status = RFID_ConnectA(&reader, host, port, 0, NULL);
    if (status != RFID_API_SUCCESS)
        return fail(0, "RFID_ConnectA", status);
    printf("Connected to %s\n", argv[1]);

    event = RFID_CreateEvent(FALSE, FALSE);
    tag = RFID_AllocateTag(reader);
    if (event == NULL || tag == NULL) {
        fprintf(stderr, "out of memory or descriptors\n");
        rc = EXIT_FAILURE;
    } else {
        rc = inventory_with_event(reader, event, tag, maxTags, RUN_MILLISECONDS);
    }

    if (tag != NULL && (status = RFID_DeallocateTag(reader, tag)) != RFID_API_SUCCESS)
        rc = fail(reader, "RFID_DeallocateTag", status);
    /* The registration, if any is left, goes with the connection; close the event after it. */
    status = RFID_Disconnect(reader);
    if (status != RFID_API_SUCCESS)
        rc = fail(0, "RFID_Disconnect", status);
    if (event != NULL && !RFID_CloseEvent(event)) {
        fprintf(stderr, "RFID_CloseEvent failed\n");
        rc = EXIT_FAILURE;
    }
    return rc;
}
