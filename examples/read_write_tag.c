/*
 * Single-tag access: connects to the reader at HOST:PORT, takes the first tag
 * an inventory reports, reads that tag's whole EPC bank, writes one word of
 * its user memory and reads the word back. A call given a tag ID works on
 * that one tag and returns its result (RFID_API_TAG_NOT_FOUND when it did
 * not answer).
 *
 *     read_write_tag HOST:PORT
 */
#include "example_support.h"

#include <rfidlink/rfidlink.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define SEARCH_MILLISECONDS 5000u

/* Runs an inventory until one tag is read and copies its EPC. */
static int find_tag(RFID_HANDLE32 reader, TAG_DATA *tag, uint8_t *epc, uint32_t *epcLength)
{
    const uint64_t deadline = now_ms() + SEARCH_MILLISECONDS;
    RFID_EVENT_HANDLE event = RFID_CreateEvent(FALSE, FALSE);
    RFID_STATUS status;
    int found = 0;

    if (event == NULL) {
        fprintf(stderr, "RFID_CreateEvent failed\n");
        return 0;
    }
    status = RFID_RegisterEventNotification(reader, TAG_READ_EVENT, event);
    if (status == RFID_API_SUCCESS)
        status = RFID_PerformInventory(reader, NULL, NULL, NULL);
    if (status != RFID_API_SUCCESS) {
        fail(reader, "starting the inventory", status);
    } else {
        while (!found && now_ms() < deadline) {
            if (RFID_WaitForEvent(event, ms_left(deadline)) == RFID_WAIT_FAILED)
                break;
            if (RFID_GetReadTag(reader, tag) == RFID_API_SUCCESS && tag->epcLength <= tag->epcCapacity) {
                *epcLength = tag->epcLength;
                memcpy(epc, tag->epc, tag->epcLength);
                found = 1;
            }
        }
        status = RFID_StopInventory(reader);
        if (status != RFID_API_SUCCESS) {
            fail(reader, "RFID_StopInventory", status);
            found = 0;
        }
        if (!found && status == RFID_API_SUCCESS)
            fprintf(stderr, "no tag seen\n");
    }
    status = RFID_DeregisterEventNotification(reader, TAG_READ_EVENT);
    if (status != RFID_API_SUCCESS) {
        fail(reader, "RFID_DeregisterEventNotification", status);
        found = 0;
    }
    RFID_CloseEvent(event);
    return found;
}

static int access_tag(RFID_HANDLE32 reader, TAG_DATA *tag)
{
    uint8_t epc[TAG_STORAGE_MAX_SIZE_EPC];
    uint32_t epcLength = 0;
    uint8_t word[2] = {0xC0, 0xDE};
    READ_ACCESS_PARAMS read;
    WRITE_ACCESS_PARAMS write;
    RFID_STATUS status;

    if (!find_tag(reader, tag, epc, &epcLength))
        return EXIT_FAILURE;
    print_hex("Tag ", epc, epcLength);

    /* The whole EPC bank: CRC, PC word and the EPC itself. */
    memset(&read, 0, sizeof read);
    read.memoryBank = MEMORY_BANK_EPC;
    read.byteOffset = 0;
    read.byteCount = 0;
    status = RFID_Read(reader, epc, epcLength, &read, NULL, NULL, tag);
    if (status != RFID_API_SUCCESS)
        return fail(reader, "RFID_Read of the EPC bank", status);
    print_hex("EPC bank ", tag->memoryData, tag->memoryDataLength);

    /* One word (two bytes, big-endian) at the start of user memory. */
    memset(&write, 0, sizeof write);
    write.memoryBank = MEMORY_BANK_USER;
    write.byteOffset = 0;
    write.pWriteData = word;
    write.writeDataLength = sizeof word;
    status = RFID_Write(reader, epc, epcLength, &write, NULL, NULL);
    if (status != RFID_API_SUCCESS)
        return fail(reader, "RFID_Write of user memory", status);
    print_hex("Wrote ", word, sizeof word);

    memset(&read, 0, sizeof read);
    read.memoryBank = MEMORY_BANK_USER;
    read.byteOffset = 0;
    read.byteCount = sizeof word;
    status = RFID_Read(reader, epc, epcLength, &read, NULL, NULL, tag);
    if (status != RFID_API_SUCCESS)
        return fail(reader, "RFID_Read of user memory", status);
    if (tag->memoryDataLength != sizeof word || memcmp(tag->memoryData, word, sizeof word) != 0) {
        print_hex("Read back a different word: ", tag->memoryData, tag->memoryDataLength);
        return EXIT_FAILURE;
    }
    print_hex("Read back ", tag->memoryData, tag->memoryDataLength);
    printf("Read back %02X%02X matches\n", word[0], word[1]);
    return EXIT_SUCCESS;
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
        rc = access_tag(reader, tag);
        if ((status = RFID_DeallocateTag(reader, tag)) != RFID_API_SUCCESS)
            rc = fail(reader, "RFID_DeallocateTag", status);
    }
    status = RFID_Disconnect(reader);
    if (status != RFID_API_SUCCESS)
        rc = fail(0, "RFID_Disconnect", status);
    return rc;
}
