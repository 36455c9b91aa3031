/*
 * An access sequence: connects to the reader at HOST:PORT, collects one
 * operation (a read of the first two words of user memory) into an access
 * sequence and runs it for one second on every tag in the field. Each tag's
 * result arrives as a tag record (TAG_READ_EVENT) carrying the operation and
 * the data read; ACCESS_STOP_EVENT marks the end, after which
 * RFID_GetLastAccessResult tells on how many tags it succeeded and failed.
 *
 *     access_sequence HOST:PORT
 */
#include "example_support.h"

#include <rfidlink/rfidlink.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* How long the sequence runs on the reader, and how long to wait for its end. */
#define RUN_MILLISECONDS 1000u
#define WAIT_MILLISECONDS 10000u

static void print_result(const TAG_DATA *tag)
{
    uint32_t i, length = tag->epcLength < tag->epcCapacity ? tag->epcLength : tag->epcCapacity;
    printf("Tag ");
    for (i = 0; i < length; ++i)
        printf("%02X", tag->epc[i]);
    if (tag->accessOperation == ACCESS_OPERATION_READ && tag->accessStatus == 0) {
        length =
            tag->memoryDataLength < tag->memoryDataCapacity ? tag->memoryDataLength : tag->memoryDataCapacity;
        print_hex("  user memory ", tag->memoryData, length);
    } else {
        printf("  operation %u status %u\n", (unsigned)tag->accessOperation, (unsigned)tag->accessStatus);
    }
}

/* Waits for the end of the sequence, printing each tag's result on the way. */
static int collect(RFID_HANDLE32 reader, RFID_EVENT_HANDLE events[2], TAG_DATA *tag)
{
    const uint64_t deadline = now_ms() + WAIT_MILLISECONDS;
    int stopped = 0;
    RFID_STATUS status;

    while (!stopped) {
        const uint32_t left = ms_left(deadline);
        const uint32_t result = RFID_WaitForMultipleEvents(2, events, FALSE, left);
        if (result == RFID_WAIT_FAILED || result == RFID_WAIT_TIMEOUT || left == 0) {
            fprintf(stderr, "the access sequence did not end\n");
            return 0;
        }
        stopped = result == RFID_WAIT_OBJECT_0;
        /* Results reported before the stop are queued before it too. */
        while ((status = RFID_GetReadTag(reader, tag)) == RFID_API_SUCCESS)
            print_result(tag);
        if (status != RFID_API_NO_TAGS_READ) {
            fail(reader, "RFID_GetReadTag", status);
            return 0;
        }
    }
    return 1;
}

static int run_sequence(RFID_HANDLE32 reader, RFID_EVENT_HANDLE events[2], TAG_DATA *tag)
{
    READ_ACCESS_PARAMS read;
    ACCESS_SEQUENCE_OPERATION operation;
    TRIGGER_INFO trigger;
    uint32_t index = 0, succeeded = 0, failed = 0;
    RFID_STATUS status;
    int ok;

    memset(&read, 0, sizeof read);
    read.memoryBank = MEMORY_BANK_USER;
    read.byteOffset = 0;
    read.byteCount = 4;
    operation.operationCode = ACCESS_OPERATION_READ;
    operation.operationParams = &read;
    /* The sequence keeps its own copy of the parameters. */
    status = RFID_AddOperationToAccessSequence(reader, &operation, &index);
    if (status != RFID_API_SUCCESS)
        return fail(reader, "RFID_AddOperationToAccessSequence", status);
    printf("Read added as operation %u\n", (unsigned)index);

    memset(&trigger, 0, sizeof trigger);
    trigger.startTrigger.type = START_TRIGGER_TYPE_IMMEDIATE;
    trigger.stopTrigger.type = STOP_TRIGGER_TYPE_DURATION;
    trigger.stopTrigger.duration = RUN_MILLISECONDS;
    /* No filter and every antenna: every tag in the field. */
    status = RFID_PerformAccessSequence(reader, NULL, NULL, &trigger);
    if (status != RFID_API_SUCCESS)
        return fail(reader, "RFID_PerformAccessSequence", status);

    ok = collect(reader, events, tag);
    if (!ok) {
        status = RFID_StopAccessSequence(reader);
        if (status != RFID_API_SUCCESS && status != RFID_API_NO_ACCESS_IN_PROGRESS)
            fail(reader, "RFID_StopAccessSequence", status);
        return EXIT_FAILURE;
    }
    status = RFID_GetLastAccessResult(reader, &succeeded, &failed);
    if (status != RFID_API_SUCCESS)
        return fail(reader, "RFID_GetLastAccessResult", status);
    printf("Access sequence: %u succeeded, %u failed\n", (unsigned)succeeded, (unsigned)failed);
    return succeeded > 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

static int with_events(RFID_HANDLE32 reader, TAG_DATA *tag)
{
    /* Index 0 is the stop, so a wait that sees both reports the stop. */
    RFID_EVENT_HANDLE events[2];
    RFID_STATUS status;
    int rc = EXIT_FAILURE;

    events[0] = RFID_CreateEvent(FALSE, FALSE);
    events[1] = RFID_CreateEvent(FALSE, FALSE);
    if (events[0] == NULL || events[1] == NULL) {
        fprintf(stderr, "RFID_CreateEvent failed\n");
    } else if ((status = RFID_RegisterEventNotification(reader, ACCESS_STOP_EVENT, events[0])) !=
                   RFID_API_SUCCESS ||
               (status = RFID_RegisterEventNotification(reader, TAG_READ_EVENT, events[1])) !=
                   RFID_API_SUCCESS) {
        fail(reader, "RFID_RegisterEventNotification", status);
    } else if ((status = RFID_InitializeAccessSequence(reader)) != RFID_API_SUCCESS) {
        fail(reader, "RFID_InitializeAccessSequence", status);
    } else {
        rc = run_sequence(reader, events, tag);
        status = RFID_DeinitializeAccessSequence(reader);
        if (status != RFID_API_SUCCESS)
            rc = fail(reader, "RFID_DeinitializeAccessSequence", status);
    }
    /* Registrations go before the events they name. */
    if ((status = RFID_DeregisterEventNotification(reader, TAG_READ_EVENT)) != RFID_API_SUCCESS)
        rc = fail(reader, "RFID_DeregisterEventNotification", status);
    if ((status = RFID_DeregisterEventNotification(reader, ACCESS_STOP_EVENT)) != RFID_API_SUCCESS)
        rc = fail(reader, "RFID_DeregisterEventNotification", status);
    if (events[0] != NULL)
        RFID_CloseEvent(events[0]);
    if (events[1] != NULL)
        RFID_CloseEvent(events[1]);
    return rc;
}
int main(int argc, char **argv)
{
    char host[MAX_PATH];
    uint32_t port;
    RFID_HANDLE32 reader = 0;
    TAG_DATA *tag;
    RFID_STATUS status;
    int rc;

    if (argc != 2 || !parse_address(argv[1], host, sizeof host, &port)) {
        fprintf(stderr, "usage: %s HOST:PORT\n", argv[0]);
        return 2;
    }
    status = RFID_ConnectA(&reader, host, port, 0, NULL);
    if (status != RFID_API_SUCCESS)
        return fail(0, "RFID_ConnectA", status);

    tag = RFID_AllocateTag(reader);
    if (tag == NULL) {
        fprintf(stderr, "RFID_AllocateTag failed\n");
        rc = EXIT_FAILURE;
    } else {
        rc = with_events(reader, tag);
        if ((status = RFID_DeallocateTag(reader, tag)) != RFID_API_SUCCESS)
            rc = fail(reader, "RFID_DeallocateTag", status);
    }
    status = RFID_Disconnect(reader);
    if (status != RFID_API_SUCCESS)
        rc = fail(0, "RFID_Disconnect", status);
    return rc;
}
