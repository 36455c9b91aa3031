/**
 * @file rfidlink/tag_data.h
 * @brief Tag records and the settings that bound the tag queue.
 *
 * Every TAG_DATA comes from the library: RFID_AllocateTag gives one to the
 * application, which passes it to RFID_GetReadTag to receive the oldest tag
 * read, and gives it back with RFID_DeallocateTag. A record owns its two
 * buffers (tag ID and memory bank data) and the blocks attached to it
 * (location, vendor access result, portal events); they are released with
 * the record. Records the application made itself are refused.
 *
 * TAG_STORAGE_SETTINGS (RFID_SetTagStorageSettings()) bound how many tags the
 * library queues and how large the buffers of new records are.
 */
#ifndef RFIDLINK_TAG_DATA_H
#define RFIDLINK_TAG_DATA_H

#include "rfidlink/access.h"
#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup rfidlink_tags Tag records
 * @brief Tag records, draining the tag queue, and the tag storage settings.
 * @{
 */

/** @name Optional report fields
 * TAG_STORAGE_SETTINGS::tagFieldMask bits: which fields the reader is asked
 * for and copied into TAG_DATA.
 * @{ */
#define TAG_FIELD_ANTENNA_ID 0x0001u            /**< TAG_DATA::antennaId. */
#define TAG_FIELD_FIRST_SEEN_TIME_STAMP 0x0002u /**< TAG_DATA::firstSeen. */
#define TAG_FIELD_LAST_SEEN_TIME_STAMP 0x0004u  /**< TAG_DATA::lastSeen. */
#define TAG_FIELD_PEAK_RSSI 0x0008u             /**< TAG_DATA::peakRssi. */
#define TAG_FIELD_TAG_SEEN_COUNT 0x0010u        /**< TAG_DATA::tagSeenCount. */
#define TAG_FIELD_PC 0x0020u                    /**< TAG_DATA::pc. */
#define TAG_FIELD_XPC 0x0040u                   /**< TAG_DATA::xpc. */
#define TAG_FIELD_CRC 0x0080u                   /**< TAG_DATA::crc. */
#define TAG_FIELD_CHANNEL_INDEX 0x0100u         /**< TAG_DATA::channelIndex. */
#define TAG_FIELD_ALL 0x01FFu                   /**< Every field above. */
/** @} */

/**
 * Largest buffer sizes of new records that TAG_STORAGE_SETTINGS takes, in
 * bytes; RFID_SetTagStorageSettings refuses more with
 * RFID_API_PARAM_OUT_OF_RANGE. A Gen2 tag ID (the EPC) is at most 496 bits,
 * 62 bytes; the bound is the default of 64, which holds it. Memory bank data
 * is at most what the largest bank, the user bank, holds: 64 KiB.
 * @{
 */
#define TAG_STORAGE_MAX_SIZE_EPC 64u            /**< Largest maxSizeEPC, bytes. */
#define TAG_STORAGE_MAX_SIZE_MEMORY_BANK 65536u /**< Largest maxSizeMemoryBank, bytes. */
/** @} */

/** How many tags the library queues, how large new records' buffers are, and what reports carry. */
typedef struct _TAG_STORAGE_SETTINGS {
    uint32_t maxTagCount;        /**< Tags queued at most; default 4096. */
    uint32_t maxSizeMemoryBank;  /**< Bytes of memory bank data per new record, even, <= 65536; default 64. */
    uint32_t maxSizeEPC;         /**< Bytes of tag ID per new record, <= 64; default 64. */
    uint16_t tagFieldMask;       /**< TAG_FIELD_*; default all but the channel index. */
    BOOLEAN reportAccessResults; /**< Also queue results of access operations other than reads. */
    BOOLEAN discardOnStop;       /**< Drop reports that arrive after a stop was asked. */
    uint8_t reserved[12];        /**< Not used. */
} TAG_STORAGE_SETTINGS;

/** The tag event reported with a tag (TAG_DATA::tagEvent). */
typedef uint32_t TAG_EVENT;
#define TAG_EVENT_UNKNOWN 0u                /**< The reader reported an event the library does not know. */
#define TAG_EVENT_NEW_TAG_VISIBLE 1u        /**< The tag came into view. */
#define TAG_EVENT_TAG_NOT_VISIBLE 2u        /**< The tag left the view. */
#define TAG_EVENT_TAG_VISIBILITY_CHANGED 3u /**< The tag was seen again after it had left. */
#define TAG_EVENT_NONE 4u                   /**< No tag event: a plain read. */

/**
 * A time of a tag: a UTC calendar time, or for a reader without a UTC clock
 * the reader's uptime in microseconds.
 */
typedef union _TAG_TIME {
    SYSTEMTIME utcTime;          /**< UTC time (READER_CAPS::utcClockSupported). */
    uint64_t uptimeMicroseconds; /**< Reader uptime, microseconds (no UTC clock). */
} TAG_TIME;

/** Result of locating a tag. */
typedef struct _LOCATION_INFO {
    int16_t relativeDistance; /**< Relative distance as the reader reports it. */
    uint8_t reserved[78];     /**< Not used. */
} LOCATION_INFO;

/** Data a vendor access operation returned with a tag. */
typedef struct _ACCESS_OPERATION_RESULT {
    uint16_t resultValue; /**< The value the operation returned (for example a lock state word). */
    uint8_t reserved[70]; /**< Not used. */
} ACCESS_OPERATION_RESULT;

/** One portal directionality event of a tag. */
typedef struct _PORTAL_EVENT_ENTRY {
    SYSTEMTIME eventTime; /**< When the tag passed. */
    uint16_t sourceId;    /**< The portal source (PORTAL_SOURCE::sourceID) it passed. */
    uint8_t confidence;   /**< The engine's confidence in the direction. */
} PORTAL_EVENT_ENTRY;

/** The portal directionality events of a tag. */
typedef struct _PORTAL_EVENTS {
    uint16_t count;              /**< Entries in the list. */
    PORTAL_EVENT_ENTRY *entries; /**< The events. */
} PORTAL_EVENTS;

/** One tag read or accessed, as RFID_GetReadTag() fills it. */
typedef struct _TAG_DATA {
    uint32_t reserved1[2];                 /**< Not used. */
    uint8_t *epc;                          /**< Tag ID. */
    uint32_t epcLength;                    /**< Bytes held in epc. */
    uint32_t epcCapacity;                  /**< Size of epc. */
    uint16_t pc;                           /**< PC word (TAG_FIELD_PC). */
    uint32_t xpc;                          /**< 0, the one XPC word, or the first word in the low half. */
    uint16_t crc;                          /**< CRC word (TAG_FIELD_CRC). */
    uint16_t antennaId;                    /**< Antenna that read it. */
    TAG_TIME firstSeen;                    /**< First seen in this report. */
    TAG_TIME lastSeen;                     /**< Last seen in this report. */
    int8_t peakRssi;                       /**< Peak RSSI, dBm. */
    uint16_t channelIndex;                 /**< Channel index of the read (TAG_FIELD_CHANNEL_INDEX). */
    uint16_t tagSeenCount;                 /**< Times seen in this report. */
    ACCESS_OPERATION_CODE accessOperation; /**< ACCESS_OPERATION_NONE for an inventory tag. */
    /** 0 when the operation succeeded; else 1 an error of the tag, 2 an error of the reader, 3 no answer
     * from the tag, 4 not enough power, 5 memory locked, 6 memory overrun, 7 a kill password of 0, 255 a
     * result the library does not know. */
    uint32_t accessStatus;
    MEMORY_BANK memoryBank;                /**< Bank of memoryData. */
    uint8_t *memoryData;                   /**< Data an access read. */
    uint32_t memoryDataOffset;             /**< Byte offset of memoryData in the bank. */
    uint32_t memoryDataLength;             /**< Bytes held in memoryData. */
    uint32_t memoryDataCapacity;           /**< Size of memoryData. */
    TAG_EVENT tagEvent;                    /**< Tag event, TAG_EVENT_NONE for a plain read. */
    SYSTEMTIME tagEventTime;               /**< Zero without a tag event. */
    LOCATION_INFO *location;               /**< Locating result, or NULL. */
    ACCESS_OPERATION_RESULT *accessResult; /**< Vendor access result, or NULL. */
    PORTAL_EVENTS *portalEvents;           /**< Portal events, or NULL. */
    uint8_t reserved2[36];                 /**< Not used. */
} TAG_DATA;

/**
 * The tag storage settings in force.
 *
 * @param hReader the reader.
 * @param pTagStorageSettings receives the settings.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (NULL record).
 */
RFIDLINK_API RFID_STATUS RFID_GetTagStorageSettings(RFID_HANDLE32 hReader,
                                                    TAG_STORAGE_SETTINGS *pTagStorageSettings);
/**
 * Replaces the tag storage settings: maxTagCount above 0, maxSizeMemoryBank
 * above 0 and even, maxSizeEPC above 0 (else RFID_API_PARAM_ERROR, as for a
 * NULL record), and the two sizes at most TAG_STORAGE_MAX_SIZE_MEMORY_BANK
 * and TAG_STORAGE_MAX_SIZE_EPC (else RFID_API_PARAM_OUT_OF_RANGE); a refused
 * record changes nothing. Records allocated from now on get the new buffer
 * sizes. An application that gave
 * no API version at connect always gets every report field and neither flag;
 * its record is rewritten to show that.
 *
 * @param hReader the reader.
 * @param pTagStorageSettings the new settings.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR; ::RFID_API_PARAM_OUT_OF_RANGE.
 */
RFIDLINK_API RFID_STATUS RFID_SetTagStorageSettings(RFID_HANDLE32 hReader,
                                                    TAG_STORAGE_SETTINGS *pTagStorageSettings);

/**
 * A new tag record of the reader, with buffers of the sizes the tag storage
 * settings give. Nothing is sent to the reader.
 *
 * @param hReader the reader.
 * @return the record, or NULL (unknown handle, no memory).
 */
RFIDLINK_API TAG_DATA *RFID_AllocateTag(RFID_HANDLE32 hReader);
/**
 * Gives a record back and releases it with its buffers.
 *
 * @param hReader the reader that handed it out.
 * @param pTagData the record.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR for one the reader did not hand out.
 */
RFIDLINK_API RFID_STATUS RFID_DeallocateTag(RFID_HANDLE32 hReader, TAG_DATA *pTagData);

/**
 * Copies the oldest tag read into lpTagData (a record from RFID_AllocateTag).
 * It does not wait for the reader's other calls: one thread may drain tags
 * while another is inside a long call on the same reader. Statuses:
 * RFID_API_SUCCESS, RFID_API_INVALID_HANDLE, RFID_API_PARAM_ERROR (NULL or a
 * record the reader did not hand out), RFID_API_NO_TAGS_READ.
 *
 * @param hReader the reader.
 * @param lpTagData a record from RFID_AllocateTag(); buffers too small for the
 *        tag are filled as far as they go.
 * @return the statuses above.
 */
RFIDLINK_API RFID_STATUS RFID_GetReadTag(RFID_HANDLE32 hReader, TAG_DATA *lpTagData);

/**
 * Bulk transfer: hands up to tagCountRequested of the oldest queued records
 * themselves into lpTagDataArray and their number into *tagCountReturned.
 * The caller gives them back with rfid_DeallocateTags (or RFID_DeallocateTag).
 * RFID_API_SUCCESS also when none is queued (*tagCountReturned is then 0);
 * RFID_API_PARAM_ERROR for a count of 0 or a NULL pointer.
 *
 * @param hReader the reader.
 * @param tagCountRequested records wanted at most, not 0.
 * @param lpTagDataArray room for @p tagCountRequested record pointers.
 * @param tagCountReturned receives the number handed over.
 * @return the statuses above; ::RFID_API_INVALID_HANDLE.
 */
RFIDLINK_API RFID_STATUS rfid_GetReadTags(RFID_HANDLE32 hReader, uint32_t tagCountRequested,
                                          TAG_DATA **lpTagDataArray, uint32_t *tagCountReturned);
/**
 * Releases each listed record the reader handed out; others are skipped.
 *
 * @param hReader the reader.
 * @param lpTagDataArray the records.
 * @param tagCount entries in @p lpTagDataArray.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (NULL array or a count of 0).
 */
RFIDLINK_API RFID_STATUS rfid_DeallocateTags(RFID_HANDLE32 hReader, TAG_DATA **lpTagDataArray,
                                             uint32_t tagCount);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_TAG_DATA_H */
