/*
 * Tag records and the settings that bound the tag queue.
 *
 * Every TAG_DATA comes from the library: RFID_AllocateTag gives one to the
 * application, which passes it to RFID_GetReadTag to receive the oldest tag
 * read, and gives it back with RFID_DeallocateTag. A record owns its two
 * buffers (tag ID and memory bank data) and the blocks attached to it
 * (location, vendor access result, portal events); they are released with
 * the record. Records the application made itself are refused.
 *
 * TAG_STORAGE_SETTINGS (RFID_SetTagStorageSettings) bound how many tags the
 * library queues and how large the buffers of new records are.
 */
#ifndef RFIDLINK_TAG_DATA_H
#define RFIDLINK_TAG_DATA_H

#include "rfidlink/access.h"
#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Optional report fields (tagFieldMask): which ones the reader is asked for and copied. */
#define TAG_FIELD_ANTENNA_ID 0x0001u
#define TAG_FIELD_FIRST_SEEN_TIME_STAMP 0x0002u
#define TAG_FIELD_LAST_SEEN_TIME_STAMP 0x0004u
#define TAG_FIELD_PEAK_RSSI 0x0008u
#define TAG_FIELD_TAG_SEEN_COUNT 0x0010u
#define TAG_FIELD_PC 0x0020u
#define TAG_FIELD_XPC 0x0040u
#define TAG_FIELD_CRC 0x0080u
#define TAG_FIELD_CHANNEL_INDEX 0x0100u
#define TAG_FIELD_ALL 0x01FFu

/*
 * Largest buffer sizes of new records that TAG_STORAGE_SETTINGS takes, in
 * bytes; RFID_SetTagStorageSettings refuses more with
 * RFID_API_PARAM_OUT_OF_RANGE. A Gen2 tag ID (the EPC) is at most 496 bits,
 * 62 bytes; the bound is the default of 64, which holds it. Memory bank data
 * is at most what the largest bank, the user bank, holds: 64 KiB.
 */
#define TAG_STORAGE_MAX_SIZE_EPC 64u
#define TAG_STORAGE_MAX_SIZE_MEMORY_BANK 65536u

typedef struct _TAG_STORAGE_SETTINGS {
    uint32_t maxTagCount;        /* tags queued at most; default 4096 */
    uint32_t maxSizeMemoryBank;  /* bytes of memory bank data per new record, even, <= 65536; default 64 */
    uint32_t maxSizeEPC;         /* bytes of tag ID per new record, <= 64; default 64 */
    uint16_t tagFieldMask;       /* TAG_FIELD_*; default all but the channel index */
    BOOLEAN reportAccessResults; /* also queue results of access operations other than reads */
    BOOLEAN discardOnStop;       /* drop reports that arrive after a stop was asked */
    uint8_t reserved[12];
} TAG_STORAGE_SETTINGS;

/* The tag event reported with a tag (tagEvent). */
typedef uint32_t TAG_EVENT;
#define TAG_EVENT_UNKNOWN 0u
#define TAG_EVENT_NEW_TAG_VISIBLE 1u
#define TAG_EVENT_TAG_NOT_VISIBLE 2u
#define TAG_EVENT_TAG_VISIBILITY_CHANGED 3u
#define TAG_EVENT_NONE 4u

/*
 * A time of a tag: a UTC calendar time, or for a reader without a UTC clock
 * the reader's uptime in microseconds.
 */
typedef union _TAG_TIME {
    SYSTEMTIME utcTime;
    uint64_t uptimeMicroseconds;
} TAG_TIME;

/* Result of locating a tag. */
typedef struct _LOCATION_INFO {
    int16_t relativeDistance;
    uint8_t reserved[78];
} LOCATION_INFO;

/* Data a vendor access operation returned with a tag. */
typedef struct _ACCESS_OPERATION_RESULT {
    uint16_t resultValue;
    uint8_t reserved[70];
} ACCESS_OPERATION_RESULT;

/* One portal directionality event of a tag. */
typedef struct _PORTAL_EVENT_ENTRY {
    SYSTEMTIME eventTime;
    uint16_t sourceId;
    uint8_t confidence;
} PORTAL_EVENT_ENTRY;

typedef struct _PORTAL_EVENTS {
    uint16_t count;
    PORTAL_EVENT_ENTRY *entries;
} PORTAL_EVENTS;

typedef struct _TAG_DATA {
    uint32_t reserved1[2];
    uint8_t *epc;         /* tag ID */
    uint32_t epcLength;   /* bytes held */
    uint32_t epcCapacity; /* size of epc */
    uint16_t pc;
    uint32_t xpc; /* 0, the one XPC word, or the first word in the low half */
    uint16_t crc;
    uint16_t antennaId;
    TAG_TIME firstSeen;
    TAG_TIME lastSeen;
    int8_t peakRssi;
    uint16_t channelIndex;
    uint16_t tagSeenCount;
    ACCESS_OPERATION_CODE accessOperation; /* ACCESS_OPERATION_NONE for an inventory tag */
    uint32_t accessStatus;                 /* 0 when the operation succeeded */
    MEMORY_BANK memoryBank;
    uint8_t *memoryData;
    uint32_t memoryDataOffset;
    uint32_t memoryDataLength;   /* bytes held */
    uint32_t memoryDataCapacity; /* size of memoryData */
    TAG_EVENT tagEvent;
    SYSTEMTIME tagEventTime;               /* zero without a tag event */
    LOCATION_INFO *location;               /* or NULL */
    ACCESS_OPERATION_RESULT *accessResult; /* or NULL */
    PORTAL_EVENTS *portalEvents;           /* or NULL */
    uint8_t reserved2[36];
} TAG_DATA;

/* The tag storage settings in force. */
RFIDLINK_API RFID_STATUS RFID_GetTagStorageSettings(RFID_HANDLE32 hReader,
                                                    TAG_STORAGE_SETTINGS *pTagStorageSettings);
/*
 * Replaces the tag storage settings: maxTagCount above 0, maxSizeMemoryBank
 * above 0 and even, maxSizeEPC above 0 (else RFID_API_PARAM_ERROR, as for a
 * NULL record), and the two sizes at most TAG_STORAGE_MAX_SIZE_MEMORY_BANK
 * and TAG_STORAGE_MAX_SIZE_EPC (else RFID_API_PARAM_OUT_OF_RANGE); a refused
 * record changes nothing. Records allocated from now on get the new buffer
 * sizes. An application that gave
 * no API version at connect always gets every report field and neither flag;
 * its record is rewritten to show that.
 */
RFIDLINK_API RFID_STATUS RFID_SetTagStorageSettings(RFID_HANDLE32 hReader,
                                                    TAG_STORAGE_SETTINGS *pTagStorageSettings);

/* A new tag record of the reader, or NULL (unknown handle, no memory). */
RFIDLINK_API TAG_DATA *RFID_AllocateTag(RFID_HANDLE32 hReader);
/* Gives a record back; RFID_API_PARAM_ERROR for one the reader did not hand out. */
RFIDLINK_API RFID_STATUS RFID_DeallocateTag(RFID_HANDLE32 hReader, TAG_DATA *pTagData);

/*
 * Copies the oldest tag read into lpTagData (a record from RFID_AllocateTag).
 * It does not wait for the reader's other calls: one thread may drain tags
 * while another is inside a long call on the same reader. Statuses:
 * RFID_API_SUCCESS, RFID_API_INVALID_HANDLE, RFID_API_PARAM_ERROR (NULL or a
 * record the reader did not hand out), RFID_API_NO_TAGS_READ.
 */
RFIDLINK_API RFID_STATUS RFID_GetReadTag(RFID_HANDLE32 hReader, TAG_DATA *lpTagData);

/*
 * Bulk transfer: hands up to tagCountRequested of the oldest queued records
 * themselves into lpTagDataArray and their number into *tagCountReturned.
 * The caller gives them back with rfid_DeallocateTags (or RFID_DeallocateTag).
 * RFID_API_SUCCESS also when none is queued (*tagCountReturned is then 0);
 * RFID_API_PARAM_ERROR for a count of 0 or a NULL pointer.
 */
RFIDLINK_API RFID_STATUS rfid_GetReadTags(RFID_HANDLE32 hReader, uint32_t tagCountRequested,
                                          TAG_DATA **lpTagDataArray, uint32_t *tagCountReturned);
/* Releases each listed record the reader handed out; others are skipped. */
RFIDLINK_API RFID_STATUS rfid_DeallocateTags(RFID_HANDLE32 hReader, TAG_DATA **lpTagDataArray,
                                             uint32_t tagCount);

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_TAG_DATA_H */
