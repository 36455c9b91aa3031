/*
 * Inventory driven by poll(2): as inventory_event.c, but the event's
 * descriptor (RFID_GetEventFd) is polled, so tag reads fit into a program's
 * own poll or epoll loop next to its other descriptors. The descriptor is
 * readable while the event is signalled; polling does not clear it, so the
 * event is manual-reset and reset before each drain (a tag queued after the
 * reset signals it again).
 *
 *     inventory_poll HOST:PORT [MAX_TAGS]
 */
#include "example_support.h"

#include <rfidlink/rfidlink.h>

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define RUN_MILLISECONDS 5000u

static int run(RFID_HANDLE32 reader, RFID_EVENT_HANDLE event, TAG_DATA *tag, unsigned maxTags)
{
    RFID_STATUS status;
    unsigned count = 0;
    const uint64_t deadline = now_ms() + RUN_MILLISECONDS;

    status = RFID_RegisterEventNotification(reader, TAG_READ_EVENT, event);
    if (status != RFID_API_SUCCESS)
        return fail(reader, "RFID_RegisterEventNotification", status);
    /* No filter, every antenna, no trigger: runs until stopped. */
    status = RFID_PerformInventory(reader, NULL, NULL, NULL);
    if (status != RFID_API_SUCCESS)
        return fail(reader, "RFID_PerformInventory", status);

    while (count < maxTags && now_ms() < deadline) {
        struct pollfd fds[1];
        int ready;
        fds[0].fd = RFID_GetEventFd(event);
        fds[0].events = POLLIN;
        fds[0].revents = 0;
        if (fds[0].fd < 0) {
            fprintf(stderr, "RFID_GetEventFd failed\n");
            RFID_StopInventory(reader);
            return EXIT_FAILURE;
        }
        ready = poll(fds, 1, (int)ms_left(deadline));
        if (ready < 0 && errno != EINTR) {
            perror("poll");
            RFID_StopInventory(reader);
            return EXIT_FAILURE;
        }
        if (ready <= 0)
            continue;
        if (!RFID_ResetEvent(event)) {
            fprintf(stderr, "RFID_ResetEvent failed\n");
            RFID_StopInventory(reader);
            return EXIT_FAILURE;
        }
        /* One signal may stand for many tags: take all that are queued. */
        while (count < maxTags && (status = RFID_GetReadTag(reader, tag)) == RFID_API_SUCCESS) {
            print_epc(tag);
            ++count;
        }
        if (status != RFID_API_SUCCESS && status != RFID_API_NO_TAGS_READ)
            return fail(reader, "RFID_GetReadTag", status);
    }

    status = RFID_StopInventory(reader);
    if (status != RFID_API_SUCCESS)
        return fail(reader, "RFID_StopInventory", status);
    status = RFID_DeregisterEventNotification(reader, TAG_READ_EVENT);
    if (status != RFID_API_SUCCESS)
        return fail(reader, "RFID_DeregisterEventNotification", status);
    printf("%u tags read\n", count);
    return count > 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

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

    event = RFID_CreateEvent(TRUE, FALSE);
    tag = RFID_AllocateTag(reader);
    if (event == NULL || tag == NULL) {
        fprintf(stderr, "out of memory or descriptors\n");
        rc = EXIT_FAILURE;
    } else {
        rc = run(reader, event, tag, maxTags);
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
