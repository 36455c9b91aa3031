/*
 * What the examples share: status reporting, the HOST:PORT argument, a
 * monotonic clock for their deadlines, printing tag data, and the inventory
 * loop of an event object (inventory_event.c, accept_connection.c).
 */
#include "example_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Prints the status text and the reader's detail of the failure. */
int fail(RFID_HANDLE32 reader, const char *what, RFID_STATUS status)
{
    const WCHAR *text = RFID_GetErrorDescriptionW(status);
    ERROR_INFOA info;
    fprintf(stderr, "%s failed: %ls (%u)\n", what, text != NULL ? text : L"unknown status", status);
    if (reader != 0 && RFID_GetLastErrorInfoA(reader, &info) == RFID_API_SUCCESS &&
        info.vendorMessage[0] != '\0')
        fprintf(stderr, "  detail: %s\n", info.vendorMessage);
    return EXIT_FAILURE;
}

/* Splits "HOST:PORT"; the host keeps everything before the last colon. */
int parse_address(const char *address, char *host, size_t hostSize, uint32_t *port)
{
    const char *colon = strrchr(address, ':');
    char *end = NULL;
    unsigned long value;
    if (colon == NULL || (size_t)(colon - address) >= hostSize)
        return 0;
    value = strtoul(colon + 1, &end, 10);
    if (end == colon + 1 || *end != '\0' || value > 65535)
        return 0;
    memcpy(host, address, (size_t)(colon - address));
    host[colon - address] = '\0';
    *port = (uint32_t)value;
    return 1;
}

uint64_t now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

uint32_t ms_left(uint64_t deadline)
{
    const uint64_t now = now_ms();
    return now < deadline ? (uint32_t)(deadline - now) : 0u;
}

void print_epc(const TAG_DATA *tag)
{
    uint32_t i, length = tag->epcLength < tag->epcCapacity ? tag->epcLength : tag->epcCapacity;
    printf("EPC ");
    for (i = 0; i < length; ++i)
        printf("%02X", tag->epc[i]);
    printf("  antenna %u\n", (unsigned)tag->antennaId);
}

void print_hex(const char *label, const uint8_t *bytes, uint32_t length)
{
    uint32_t i;
    printf("%s", label);
    for (i = 0; i < length; ++i)
        printf("%02X", bytes[i]);
    printf("\n");
}

/* Registers the event for TAG_READ_EVENT, starts an inventory on every antenna and drains the
 * tags it reads until maxTags were read or runMilliseconds passed; then stops it. */
int inventory_with_event(RFID_HANDLE32 reader, RFID_EVENT_HANDLE event, TAG_DATA *tag, unsigned maxTags,
                         uint32_t runMilliseconds)
{
    RFID_STATUS status;
    unsigned count = 0;
    const uint64_t deadline = now_ms() + runMilliseconds;

    status = RFID_RegisterEventNotification(reader, TAG_READ_EVENT, event);
    if (status != RFID_API_SUCCESS)
        return fail(reader, "RFID_RegisterEventNotification", status);
    /* No filter, every antenna, no trigger: runs until stopped. */
    status = RFID_PerformInventory(reader, NULL, NULL, NULL);
    if (status != RFID_API_SUCCESS)
        return fail(reader, "RFID_PerformInventory", status);

    while (count < maxTags && now_ms() < deadline) {
        const uint32_t result = RFID_WaitForEvent(event, ms_left(deadline));
        if (result == RFID_WAIT_FAILED) {
            fprintf(stderr, "RFID_WaitForEvent failed\n");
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
