/*
 * The older function set from plain C99: open a handle and the reader given
 * as HOST PORT, read and write a few capabilities, read an inventory into a
 * tag list, add a filter, set a mask, write the tags, close. Every status is
 * checked; the exit code is 0 only when all went as expected.
 */
#include <rfidlink/legacy.h>
#include <rfidlink/rfidlink.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Failures are counted, not fatal: after a wrong status the later calls still run, and the count
   decides the exit code at the end. */
static int g_failures = 0;

static void Check(const char *what, RFID_STATUS status, RFID_STATUS expected)
{
    if (status != expected) {
        fprintf(stderr, "%s: status %u, expected %u\n", what, (unsigned)status, (unsigned)expected);
        ++g_failures;
    }
}

static void CheckTrue(const char *what, int condition)
{
    if (!condition) {
        fprintf(stderr, "%s: failed\n", what);
        ++g_failures;
    }
}

int main(int argc, char **argv)
{
    RFID_HANDLE32 handle = 0;
    uint16_t host[64];
    uint32_t hostLength = 0;
    uint32_t port = 0;
    uint32_t value = 0;
    uint32_t count = 1;
    uint8_t attenuation = 255;
    uint8_t bank = MEMORY_BANK_USER;
    uint16_t wordPointer = 0;
    /* Only the first byte takes part in the filter, as its bit count below is 8. */
    uint8_t pattern[2] = {0x30, 0x00};
    uint8_t data[2] = {0x5A, 0xA5};
    TAG_LIST *list = NULL;
    TAG_MASK_EX mask;
    size_t i;

    if (argc != 3) {
        fprintf(stderr, "usage: %s HOST PORT\n", argv[0]);
        return 2;
    }
    for (i = 0; argv[1][i] != '\0' && i < 63; ++i)
        host[i] = (uint16_t)(unsigned char)argv[1][i];
    hostLength = (uint32_t)i;
    port = (uint32_t)strtoul(argv[2], NULL, 10);

    Check("RFID_Open", RFID_Open(&handle), RFID_SUCCESS);
    Check("set IP name", RFID_SetCapCurrValue(handle, RFID_DEVCAP_IP_NAME, hostLength, hostLength * 2, host),
          RFID_SUCCESS);
    Check("set IP port", RFID_SetCapCurrValue(handle, RFID_DEVCAP_IP_PORT, 1, sizeof port, &port),
          RFID_SUCCESS);
    Check("RFID_OpenReader", RFID_OpenReader(handle, 3), RFID_SUCCESS);
    Check("get inner loop", RFID_GetCapCurrValue(handle, RFID_READCAP_INLOOP, &count, sizeof value, &value),
          RFID_SUCCESS);
    CheckTrue("inner loop default", count == 1 && value == 3);
    Check("set attenuation", RFID_SetCapCurrValue(handle, RFID_READCAP_RF_ATTENUATION, 1, 1, &attenuation),
          RFID_SUCCESS);
    /* One past 15, a start Q that is accepted, so here the refusal counts as the pass. */
    value = 16;
    Check("refused start Q", RFID_SetCapCurrValue(handle, RFID_READCAP_G2_START_Q, 1, sizeof value, &value),
          RFID_PARAM_ERROR);

    /* One block holds the list header and its tag array; the size counts from the offset of tags,
       so the entries follow the header directly. */
    list = (TAG_LIST *)calloc(1, offsetof(TAG_LIST, tags) + RFID_TAG_LIST_DEFAULT_CAPACITY * sizeof(TAG_ID));
    if (list == NULL)
        return 1;
    Check("RFID_ReadTagInventory", RFID_ReadTagInventory(handle, list, TRUE), RFID_SUCCESS);
    /* The count is tested first, so tags[0] is looked at only when an entry was listed. */
    CheckTrue("tags listed", list->count > 0 && list->tags[0].idLength == 12);
    printf("%u tags listed\n", (unsigned)list->count);

    /* Every generated tag's ID starts with 0x30: dropping them leaves nothing. */
    Check("RFID_TagFilterAdd", RFID_TagFilterAdd(handle, L"all", 8, 0, pattern, RFID_FILTER_MATCH_DROP, NULL),
          RFID_SUCCESS);
    Check("filtered inventory", RFID_ReadTagInventory(handle, list, TRUE), RFID_SUCCESS);
    CheckTrue("nothing listed", list->count == 0);
    /* The filter must go before the mask test, or it would drop the very tags the mask selects. */
    Check("RFID_TagFilterListFlush", RFID_TagFilterListFlush(handle), RFID_SUCCESS);

    memset(&mask, 0, sizeof mask);
    mask.header.signature = RFID_LEGACY_SIGNATURE;
    mask.header.size = sizeof mask;
    mask.bitCount = 8;
    /* The mask counts from 32 where the filter counted from 0, for the same ID byte: Gen2 EPC
       memory puts 32 bits of CRC and protocol control before the ID. */
    mask.startPosition = 32;
    mask.maskBits[0] = 0x30;
    mask.maskType = 1;
    Check("RFID_SetTagMaskEX", RFID_SetTagMaskEX(handle, &mask), RFID_SUCCESS);
    Check("masked inventory", RFID_ReadTagInventory(handle, list, TRUE), RFID_SUCCESS);
    CheckTrue("masked tags listed", list->count > 0);

    /* Bank and word pointer are set before the write, and the two data bytes make one 16-bit Gen2
       word. */
    Check("set memory bank", RFID_SetCapCurrValue(handle, RFID_TAGCAP_G2_MEM_BANK, 1, 1, &bank),
          RFID_SUCCESS);
    Check("set word pointer",
          RFID_SetCapCurrValue(handle, RFID_TAGCAP_G2_WORD_POINTER, 1, sizeof wordPointer, &wordPointer),
          RFID_SUCCESS);
    Check("RFID_ProgramTags", RFID_ProgramTags(handle, data, sizeof data, 0, 1), RFID_SUCCESS);

    Check("RFID_CloseReader", RFID_CloseReader(handle), RFID_SUCCESS);
    Check("RFID_Close", RFID_Close(&handle), RFID_SUCCESS);
    CheckTrue("handle cleared", handle == 0);
    free(list);
    if (g_failures == 0)
        printf("legacy smoke passed\n");
    return g_failures == 0 ? 0 : 1;
}
