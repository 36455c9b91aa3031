/*
 * The older function set, kept for applications written against it.
 *
 * An application opens a legacy handle (RFID_Open, or a CRFIDReader object
 * in C++), opens the reader with RFID_OpenReader, configures it through
 * numbered capabilities (RFID_GetCapCurrValue / RFID_SetCapCurrValue), reads
 * tags into tag lists, and closes again (RFID_CloseReader, RFID_Close). The
 * whole set runs on top of the current function set (rfidlink.h): a legacy
 * handle owns one reader connection of it.
 *
 * Beside the handles, the legacy layer keeps a system-wide capability
 * summary, statistics and the latest tag list in shared memory, so that a
 * monitor application in another process sees what the reader does. Only one
 * reader is open in the whole system at a time: while one handle (in any
 * process) has it open, RFID_OpenReader of every other handle answers
 * RFID_ENGINE_BUSY.
 *
 * Every call answers a legacy status (RFID_SUCCESS and the codes below, not
 * those of status.h); RFID_GetCommandStatusText gives its text. Handles are
 * 32-bit opaque values, never 0, never reused while the process lives.
 *
 * Records that carry a header (RFID_LEGACY_HEADER) must have it filled with
 * RFID_LEGACY_SIGNATURE, 0 and the record's size (sizeof as declared here);
 * any other header is refused with RFID_PARAM_ERROR.
 */
#ifndef RFIDLINK_LEGACY_H
#define RFIDLINK_LEGACY_H

#include "rfidlink/event.h"
#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Statuses --------------------------------------------------------- */

#define RFID_SUCCESS 0u
#define RFID_COMM_OPEN_ERROR 1u
#define RFID_PARAM_ERROR 2u
#define RFID_CRC_ERROR 3u
#define RFID_NOMEM_ERROR 4u
#define RFID_COMM_WRITE_ERROR 5u
#define RFID_COMM_READ_ERROR 6u
#define RFID_UNKNOWN_ERROR 7u /* also: the reader's capabilities could not be read at open */
#define RFID_MAX_TAGS_EXCEEDED 8u
#define RFID_TIMEOUT_ERROR 9u
#define RFID_FLASH_RECORD_OK 10u
#define RFID_FLASH_COMPLETE 11u
#define RFID_ENGINE_BUSY 12u
#define RFID_PORT_OPEN_ERROR 13u /* also: the reader is not open */
#define RFID_UNKNOWN_RESPONSE 14u
#define RFID_BUFFER_TOO_SMALL 15u
#define RFID_FIND_COMPLETE 16u
#define RFID_INVALID_HANDLE 17u
#define RFID_DEVICE_NOT_POWERED 18u
#define RFID_FLASHFILE_ERROR 19u
#define RFID_CAP_NOT_SUPPORTED 20u
#define RFID_CAP_READ_ONLY 21u
#define RFID_TAG_DETECTED 22u
#define RFID_TAGTYPE_NOT_ENABLED 23u
#define RFID_TAGTYPE_NOT_SUPPORTED 24u
#define RFID_FILTER_EXISTS 25u
#define RFID_FILTER_NOT_FOUND 26u
#define RFID_UNKNOWN_CMD_LENGTH 129u
#define RFID_UNKNOWN_CMD_VALUE 130u
#define RFID_UNKNOWN_CMD_CODE 131u /* also: the function is not available */
#define RFID_UNKNOWN_TAG_CMD 132u
#define RFID_DIRECTED_LIST_OVERFLOW 133u
#define RFID_NO_TAG_FOUND 134u
#define RFID_TAG_ERASE_FAILED 135u
#define RFID_TAG_VERIFY_ERROR 136u
#define RFID_TAG_LOCKED 137u
#define RFID_KILL_FAILED 138u
#define RFID_LOCK_FAILED 139u
#define RFID_TAG_SIZE_MISMATCH 140u
#define RFID_HARDWARE_ERROR 141u
#define RFID_CMD_LIST_FULL 142u
#define RFID_FLASH_UPLOAD_ERROR 143u
#define RFID_FLASH_INVALID_COMMAND 144u
#define RFID_FLASH_CRC_ERROR 145u
#define RFID_G2_ACCESS_LOST 146u
#define RFID_G2_ACCESS_CRC_ERROR 147u
#define RFID_G2_WRITE_VERIFY_ERROR 148u
#define RFID_G2_WRITE_ERASE_ERROR 149u
#define RFID_G2_WRITE_LOCK_ERROR 150u
#define RFID_G2_TAG_ERROR_OTHER 151u
#define RFID_G2_MEMORY_OVERRUN 152u
#define RFID_G2_MEMORY_LOCKED 153u
#define RFID_G2_NOT_ENOUGH_POWER 154u
#define RFID_G2_ERROR_NOT_SPECIFIC 155u
#define RFID_G2_SELECT_BUFFER_FULL 156u
#define RFID_G2_SELECT_NOT_FOUND 162u
#define RFID_G2_SELECT_NOT_REMOVED 163u
#define RFID_DUTY_CYCLE_LIMIT 164u

/* ---- Capability identifiers ------------------------------------------ */

#define RFID_INFCAP_SUPPORTEDCAPS 0u
#define RFID_READCAP_RF_ATTENUATION 1u
#define RFID_READCAP_EVENTNAME 2u
#define RFID_READCAP_EVENTTAGPTR 3u
#define RFID_WRITECAP_RF_ATTENUATION 4u
#define RFID_WRITECAP_TAGTYPE 5u
#define RFID_TAGCAP_LOCKCODE 6u
#define RFID_TAGCAP_SUPPORTED_TYPES 7u
#define RFID_TAGCAP_ENABLED_TYPES 8u
#define RFID_DEVCAP_IP_NAME 9u
#define RFID_DEVCAP_IP_PORT 10u
#define RFID_TAGCAP_C0_SINGULATION_FIELD 11u
#define RFID_READCAP_EVENT_ALLTAGS 12u
#define RFID_READCAP_METHOD 13u
#define RFID_READCAP_OUTLOOP 14u
#define RFID_READCAP_INLOOP 15u
#define RFID_DEVCAP_ANTENNA_SEQUENCE 16u
#define RFID_READCAP_READMODE 17u
#define RFID_WRITECAP_ANTENNA 18u
#define RFID_WRITECAP_C0_PAGE 19u
#define RFID_READCAP_C0_PAGE 20u
#define RFID_READCAP_EVENTTAGPTR_EX 21u
#define RFID_READCAP_DUTYCYCLE_ONTIME 22u
#define RFID_READCAP_DUTYCYCLE_OFFTIME_PCNT 23u
#define RFID_READCAP_G2_SEL 24u
#define RFID_READCAP_G2_SESSION 25u
#define RFID_READCAP_G2_TARGET 26u
#define RFID_READCAP_G2_START_Q 27u
#define RFID_TAGCAP_G2_RF_ON_TIME 28u
#define RFID_TAGCAP_G2_MEM_BANK 29u
#define RFID_TAGCAP_G2_WORD_POINTER 30u
#define RFID_WRITECAP_G2_WRITE_OPTIONS 31u
#define RFID_WRITECAP_G2_LOCK_OPTIONS 32u
#define RFID_WRITECAP_G2_LOCK_MASK 33u
#define RFID_WRITECAP_G2_LOCK_ACTION 34u
#define RFID_TAGCAP_G2_ACCESS_PASSWORD 35u
#define RFID_TAGCAP_G2_KILL_PASSWORD 36u
#define RFID_DEVCAP_VALID_ANTENNA_LIST 37u
#define RFID_DEVCAP_ANTENNA_GROUP 38u
#define RFID_WRITECAP_G2_SELECT_ACTION 39u
#define RFID_WRITECAP_G2_SELECT_TARGET 40u
#define RFID_TAGCAP_G2_REMOVE_SELECT_RECORD_INDEX 41u
#define RFID_READCAP_G2_MEM_BANK_WORD_LEN 42u
#define RFID_READCAP_DUTY_CYCLE_INTERVAL 43u

/* Number of plain identifiers (0 to RFID_CAP_PLAIN_COUNT - 1), as RFID_GetCapList lists them. */
#define RFID_CAP_PLAIN_COUNT 44u

/* Extended identifiers. The first three reach the capabilities METHOD, OUTLOOP and INLOOP. */
#define RFID_CAP_EXTENDED 0x800000u
#define RFID_READCAP_METHOD_P 0x800000u
#define RFID_READCAP_OUTLOOP_P 0x800001u
#define RFID_READCAP_INLOOP_P 0x800002u
#define RFID_READCAP_OUTLOOPWAKES 0x800003u
#define RFID_READCAP_LOOPPOSTWAKES 0x800004u
#define RFID_READCAP_HOP_FLAG_1 0x800005u
#define RFID_READCAP_SLEEPS 0x800006u
#define RFID_WRITECAP_VERIFY_ATTEMPTS 0x800007u
#define RFID_WRITECAP_KILL_ATTEMPTS 0x800008u
#define RFID_WRITECAP_ERASE_ATTEMPTS 0x800009u
#define RFID_WRITECAP_PROG_ATTEMPTS 0x80000au
#define RFID_WRITECAP_LOCK_ATTEMPTS 0x80000bu
#define RFID_TAGCAP_MASK_BITS 0x80000cu
#define RFID_TAGCAP_MASK_NUMBITS_TOMATCH 0x80000du
#define RFID_TAGCAP_MASK_STARTPOS 0x80000eu
#define RFID_TAGCAP_MASK_TYPE 0x80000fu
#define RFID_TAGCAP_MASK_LENGTH 0x800010u
#define RFID_DEVCAP_IOPORT_VALUE 0x800011u
#define RFID_DEVCAP_IODDR_VALUE 0x800012u
#define RFID_DEVCAP_IOMASK_VALUE 0x800013u
#define RFID_DEVCAP_IOLATCH_STATUS_VALUE 0x800014u
#define RFID_DEVCAP_HOP_ENABLED 0x800015u
#define RFID_DEVCAP_RF_CHANNEL 0x800016u
#define RFID_DEVCAP_CW_MODE_ENABLED 0x800017u
#define RFID_DEVCAP_HOPINTERVAL_MS 0x800018u
#define RFID_DEVCAP_POWERSTATE 0x800019u
#define RFID_DEVCAP_RFPOWERSTATE 0x80001au
#define RFID_DEVCAP_PORT_NUMBER 0x80001bu
#define RFID_DEVCAP_BAUDRATE 0x80001cu
#define RFID_DEVCAP_READERNUMBER 0x80001du
#define RFID_DEVCAP_DEVICETYPE 0x80001eu
#define RFID_DEVCAP_HOPTABLE 0x80001fu
#define RFID_DEVCAP_POWERUP_DELAY 0x800020u
#define RFID_DBGCAP_LOGIO 0x800021u
#define RFID_DBPCAP_LOGPROTOCOL 0x800022u
/* The last extended identifier. */
#define RFID_CAP_EXTENDED_LAST 0x800022u

/* Element types and kinds of CAP_INFO. */
#define RFID_CAPTYPE_UINT8 0u
#define RFID_CAPTYPE_UINT16 1u
#define RFID_CAPTYPE_UINT32 5u
#define RFID_CAPKIND_ARRAY 0x03000000u /* kind bits as they stand in the type descriptor */
#define RFID_CAPKIND_VALUE 0x05000000u

/* ---- Records ---------------------------------------------------------- */

#define RFID_LEGACY_SIGNATURE 1047u

typedef struct _RFID_LEGACY_HEADER {
    uint32_t signature; /* RFID_LEGACY_SIGNATURE */
    uint32_t reserved;  /* 0 */
    uint32_t size;      /* sizeof the whole record */
} RFID_LEGACY_HEADER;

/* What RFID_GetCapInfo tells of one capability. */
typedef struct _CAP_INFO {
    uint32_t size;          /* sizeof(CAP_INFO), written by the call */
    uint32_t size2;         /* the same */
    uint32_t row;           /* row of the capability table */
    uint8_t valid;          /* always 1 */
    uint32_t type;          /* RFID_CAPTYPE_* */
    uint32_t elementSize;   /* bytes of one element: 1, 2 or 4 */
    uint32_t kind;          /* RFID_CAPKIND_* */
    uint32_t currentBytes;  /* currentLength x elementSize */
    uint32_t currentLength; /* elements of the current value */
    WCHAR name[64];
} CAP_INFO;

/* The device RFID_FindFirst finds: the terminal's own engine. */
typedef struct _RFID_FIND_RECORD {
    uint32_t reserved; /* 0 */
    uint32_t port;
    WCHAR hostName[20];
} RFID_FIND_RECORD;

/* The system-wide capability summary (RFID_GetCaps). Texts are terminated. */
typedef struct _RFID_CAPS_BLOCK {
    WCHAR version[20];  /* the library's version */
    WCHAR firmware[20]; /* the open reader's firmware version */
    WCHAR dateCode[20];
    WCHAR serial[20];
    uint8_t readerNumber;
    uint8_t firstAntenna;        /* first antenna of the antenna sequence */
    uint8_t antennaSequence[66]; /* 0-based antennas, ended by 255 */
    uint32_t powerState;
    uint32_t openFlag; /* 1 while a reader is open anywhere in the system */
    uint32_t deviceType;
    uint32_t port;
    uint32_t baudRate;
    uint32_t deviceTable[10]; /* device number in the low 16 bits, device type in the high 16 */
    uint32_t deviceCount;
    uint32_t attenuation;
    uint32_t reserved1;
    uint32_t commandSequence; /* counts inventory calls */
    uint32_t reserved2;
    uint32_t lastStatus; /* status of the last inventory call */
    uint32_t tagListSequence;
    uint8_t supportedTypes[20];
    uint8_t enabledTypes[20];
    uint32_t monitorRegistered;
    uint8_t reserved3;
    uint8_t readerType; /* 2 or 1 from the reader's communication standard 2 or 3, else 0 */
    uint8_t txChannel;  /* selected transmit channel */
    uint8_t reserved4[329];
} RFID_CAPS_BLOCK;

/* The system-wide statistics (RFID_GetStats). */
typedef struct _RFID_STATS_BLOCK {
    uint32_t version; /* 2 after every reset */
    uint32_t totalTX;
    uint32_t totalRX;
    uint32_t packetsTX;
    uint32_t packetsRX;
    uint32_t incompleteTX;
    uint32_t packetsFragmented;
    uint32_t packetsCRCError;
    uint32_t sessionIDError;
    uint32_t totalReads;
    uint32_t totalTagCRCError;
    uint32_t totalTagCollisions;
    uint32_t timeouts;
    uint32_t total10msOnTime;
    uint32_t reserved1;
    uint32_t noTagErr;
    uint32_t eraseFailErr;
    uint32_t reserved2;
    uint32_t tagLockErr;
    uint32_t killFailErr;
    uint32_t hardwareErr;
    uint32_t dataSizeErr;
    uint32_t readTime10ms;
    uint32_t readAttempts;
    uint32_t readSuccess;
    uint32_t programAttempts;
    uint32_t programSuccess;
    uint32_t eraseAttempts;
    uint32_t eraseSuccess;
    uint32_t lockAttempts;
    uint32_t lockSuccess;
    uint32_t killAttempts;
    uint32_t killSuccess;
    uint32_t lockFailErr;
    uint32_t tagTypeReadTotal[6];
    uint32_t reserved3[15];
    uint32_t droppedTags;
    uint32_t reserved4[200];
} RFID_STATS_BLOCK;

/* One tag read, or (flags 255) an error entry carrying a status. */
typedef struct _TAG_ENTRY {
    RFID_LEGACY_HEADER header; /* size sizeof(TAG_ENTRY) */
    uint8_t flags;             /* 0 for a tag, 255 for an error entry */
    uint8_t antenna;
    uint8_t reserved1[2];
    uint32_t idLength; /* bytes of tag ID at the start of data */
    SYSTEMTIME firstSeen;
    SYSTEMTIME lastSeen;
    uint32_t seenCount;
    uint32_t tagType; /* 4 for Gen2 tags */
    uint32_t reserved2;
    uint32_t memoryBank;
    uint32_t dataBitOffset;
    uint32_t dataLength; /* bytes of memory data after the tag ID */
    uint32_t status;     /* legacy status, RFID_SUCCESS for a tag */
    uint8_t reserved3[2];
    uint16_t crc;
    uint16_t pc;
    uint8_t rssi;
    uint8_t reserved4[9];
    uint8_t data[64]; /* the tag ID, then the memory data */
} TAG_ENTRY;

/* A tag of a TAG_LIST. */
typedef struct _TAG_ID {
    uint8_t flags;
    uint8_t antenna;
    uint8_t idLength; /* at most 17 */
    uint8_t id[17];
    SYSTEMTIME lastSeen;
    uint32_t seenCount;
    uint32_t tagType;
    uint32_t reserved1;
    uint32_t status;
    uint16_t reserved2;
    uint8_t reserved3[10];
} TAG_ID;

/* Entries of the system-wide tag block, and of a list whose capacity is 0. */
#define RFID_TAG_LIST_DEFAULT_CAPACITY 200u

/*
 * A list of tags. The caller allocates room for `capacity` entries after the
 * header (0 means RFID_TAG_LIST_DEFAULT_CAPACITY) and declares tags[] to be
 * that long.
 */
typedef struct _TAG_LIST {
    uint32_t count;          /* entries in the list */
    uint32_t totalReads;     /* sum of the entries' seen counts */
    uint32_t newTags;        /* entries added since the caller last cleared the list */
    uint32_t readDuration;   /* the tag block: milliseconds of the last read */
    uint32_t sequenceNumber; /* the tag block: counts published lists */
    uint32_t capacity;
    uint32_t added; /* entries added by the last call */
    uint8_t reserved[72];
    TAG_ID tags[1];
} TAG_LIST;

/* The extended list: header size = capacity x sizeof(TAG_ENTRY) + offsetof(TAG_LIST_EX, tags). */
typedef struct _TAG_LIST_EX {
    RFID_LEGACY_HEADER header;
    uint32_t count;
    uint32_t totalReads;
    uint32_t newTags;
    uint32_t reserved1[2];
    uint32_t capacity;
    uint32_t added;
    uint8_t reserved2[76];
    TAG_ENTRY tags[1];
} TAG_LIST_EX;

/* Tag filter actions. */
#define RFID_FILTER_MATCH_PASS 0u
#define RFID_FILTER_MATCH_DROP 1u
#define RFID_FILTER_NO_MATCH_PASS 2u
#define RFID_FILTER_NO_MATCH_DROP 3u

/* Called when a filter lets a tag pass, with the filter's name, bit count, start bit (mod 8), pattern,
 * action. */
typedef void (*TAG_FILTER_CALLBACK)(const TAG_ID *tag, const WCHAR *name, uint32_t bitCount,
                                    uint32_t startBit, const uint8_t *pattern, uint32_t action);
typedef void (*TAG_FILTER_CALLBACK_EX)(const TAG_ENTRY *tag, const WCHAR *name, uint32_t bitCount,
                                       uint32_t startBit, const uint8_t *pattern, uint32_t action);

/* A tag filter as the handle keeps it. */
typedef struct _TAG_FILTER {
    uint32_t action; /* RFID_FILTER_* in the low 4 bits */
    uint32_t bitCount;
    uint32_t startByte;
    uint32_t startBit;
    uint32_t byteLength;
    TAG_FILTER_CALLBACK callback;
    TAG_FILTER_CALLBACK_EX callbackEx;
    WCHAR name[64];
    uint8_t pattern[16];
} TAG_FILTER;

/* A tag mask (a Gen2 select record). */
typedef struct _TAG_MASK_EX {
    RFID_LEGACY_HEADER header; /* size sizeof(TAG_MASK_EX) */
    uint32_t bitCount;
    uint32_t startPosition; /* in bits */
    uint8_t maskBits[64];
    uint8_t reserved[72];
    uint32_t maskType;     /* memory bank, 1 = EPC */
    uint32_t maskSkipBits; /* mask type other than 1: leading bits of maskBits that are not compared */
} TAG_MASK_EX;

/* The older form: an EPC mask. */
typedef struct _TAG_MASK {
    uint8_t bitCount;
    uint8_t startPosition; /* in bits */
    uint8_t mask[98];      /* at most 17 bytes used */
} TAG_MASK;

/* ---- Window messages -------------------------------------------------- */

/* The window of an application that takes messages (opaque to the library). */
typedef void *RFID_WINDOW;
/* Receives the window messages the library sends; without one they are dropped. */
typedef void (*RFID_WINDOW_MESSAGE_CALLBACK)(RFID_WINDOW window, uint32_t message, uintptr_t wParam,
                                             uintptr_t lParam);
/* Called with the trigger status whenever the handheld's trigger changes. */
typedef void (*RFID_TRIGGER_CALLBACK)(uint32_t triggerStatus);

RFIDLINK_API void RFID_SetWindowMessageCallback(RFID_WINDOW_MESSAGE_CALLBACK callback);

/* ---- Named events ----------------------------------------------------- */

/*
 * Manual-reset events that every process of the machine reaches by name:
 * the monitor events "RFIDStatsEvent" (statistics changed), "RFIDCapEvent"
 * (capability summary changed) and "RFIDReadEvent" (a new tag list in the
 * system-wide tag block), the read event an application names with
 * RFID_READCAP_EVENTNAME, and "RFIDTriggerEvent", which a trigger library
 * sets when the handheld's trigger changes. The library sets these events
 * and never resets the monitor events: the application that waits resets
 * them. A name is at most RFID_NAMED_EVENT_NAME_MAX characters.
 */
typedef struct RFID_NAMED_EVENT_OBJECT *RFID_NAMED_EVENT;
#define RFID_NAMED_EVENT_NAME_MAX 63u

/* Opens the event of that name, creating it (not set) when no process has it open; NULL on failure. */
RFIDLINK_API RFID_NAMED_EVENT RFID_OpenNamedEvent(const WCHAR *name);
RFIDLINK_API RFID_NAMED_EVENT RFID_OpenNamedEventA(const char *name);
RFIDLINK_API BOOL RFID_SetNamedEvent(RFID_NAMED_EVENT event);
RFIDLINK_API BOOL RFID_ResetNamedEvent(RFID_NAMED_EVENT event);
/* RFID_WAIT_OBJECT_0 once set, RFID_WAIT_TIMEOUT, or RFID_WAIT_FAILED; INFINITE waits without limit. */
RFIDLINK_API uint32_t RFID_WaitForNamedEvent(RFID_NAMED_EVENT event, uint32_t timeoutMilliseconds);
/* The event goes away with the last process that has it open. */
RFIDLINK_API void RFID_CloseNamedEvent(RFID_NAMED_EVENT event);

/* ---- Open and close --------------------------------------------------- */

RFIDLINK_API RFID_STATUS RFID_Open(RFID_HANDLE32 *phHandle);
/* Reader number 0 or 5084: port 5084 of RFID_DEVCAP_IP_NAME; otherwise the port RFID_DEVCAP_IP_PORT. */
RFIDLINK_API RFID_STATUS RFID_OpenReader(RFID_HANDLE32 hHandle, uint32_t readerNumber);
RFIDLINK_API RFID_STATUS RFID_CloseReader(RFID_HANDLE32 hHandle);
/* Clears *phHandle on success. */
RFIDLINK_API RFID_STATUS RFID_Close(RFID_HANDLE32 *phHandle);
RFIDLINK_API RFID_STATUS RFID_FindFirst(RFID_HANDLE32 hHandle, RFID_FIND_RECORD *pRecord,
                                        RFID_HANDLE32 *phFind);
/* Exactly one device is ever found: always RFID_UNKNOWN_CMD_LENGTH. */
RFIDLINK_API RFID_STATUS RFID_FindNext(void);
RFIDLINK_API RFID_STATUS RFID_FindClose(RFID_HANDLE32 hHandle, RFID_HANDLE32 hFind);
/* A constant text for every status; "Unknown error" for codes without one. */
RFIDLINK_API const WCHAR *RFID_GetCommandStatusText(RFID_HANDLE32 hHandle, RFID_STATUS status);

/* ---- Capabilities ----------------------------------------------------- */

RFIDLINK_API RFID_STATUS RFID_GetCaps(RFID_HANDLE32 hHandle, RFID_CAPS_BLOCK *pCaps);
/* Without an array or with *pCount 0: *pCount = RFID_CAP_PLAIN_COUNT. */
RFIDLINK_API RFID_STATUS RFID_GetCapList(RFID_HANDLE32 hHandle, uint32_t *pIds, uint32_t *pCount);
RFIDLINK_API RFID_STATUS RFID_GetCapInfo(RFID_HANDLE32 hHandle, uint32_t capId, CAP_INFO *pInfo);
/*
 * The buffer holds *pCount elements of bufferBytes / *pCount bytes each (1, 2
 * or 4, at least the capability's element size); *pCount becomes the number
 * of elements returned.
 */
RFIDLINK_API RFID_STATUS RFID_GetCapCurrValue(RFID_HANDLE32 hHandle, uint32_t capId, uint32_t *pCount,
                                              uint32_t bufferBytes, void *pBuffer);
RFIDLINK_API RFID_STATUS RFID_SetCapCurrValue(RFID_HANDLE32 hHandle, uint32_t capId, uint32_t count,
                                              uint32_t bufferBytes, const void *pBuffer);
RFIDLINK_API RFID_STATUS RFID_GetCapDfltValue(RFID_HANDLE32 hHandle, uint32_t capId, uint32_t *pCount,
                                              uint32_t bufferBytes, void *pBuffer);
/* The capability's current value back to its default. */
RFIDLINK_API RFID_STATUS RFID_SetCapDfltValue(RFID_HANDLE32 hHandle, uint32_t capId);
RFIDLINK_API RFID_STATUS RFID_SetCapDflts(RFID_HANDLE32 hHandle);

/* ---- Inventory, tag lists and filters -------------------------------- */

#define RFID_INVENTORY_PARAM_COUNT 7u

RFIDLINK_API RFID_STATUS RFID_ReadTagInventory(RFID_HANDLE32 hHandle, TAG_LIST *pList, BOOL clear);
RFIDLINK_API RFID_STATUS RFID_ReadTagInventoryScroll(RFID_HANDLE32 hHandle, TAG_LIST *pList, BOOL clear);
RFIDLINK_API RFID_STATUS RFID_ReadTagInventoryParamList(RFID_HANDLE32 hHandle, TAG_LIST *pList, BOOL clear,
                                                        uint8_t method, uint8_t outLoop, uint8_t inLoop,
                                                        uint8_t outLoopWakes, uint8_t loopPostWakes,
                                                        uint8_t hopFlag, uint8_t sleeps);
RFIDLINK_API RFID_STATUS RFID_ReadTagInventoryArray(RFID_HANDLE32 hHandle, TAG_LIST *pList, BOOL clear,
                                                    uint32_t paramCount, const uint8_t *pParams);
RFIDLINK_API RFID_STATUS RFID_ReadTagInventoryEX(RFID_HANDLE32 hHandle, TAG_LIST_EX *pList, BOOL clear);
RFIDLINK_API RFID_STATUS RFID_GetTagList(RFID_HANDLE32 hHandle, TAG_LIST *pList);
RFIDLINK_API RFID_STATUS RFID_GetTagID(RFID_HANDLE32 hHandle, TAG_ID *pTag);
RFIDLINK_API RFID_STATUS RFID_GetTagIDEX(RFID_HANDLE32 hHandle, TAG_ENTRY *pTag);
RFIDLINK_API RFID_STATUS RFID_TagFilterAdd(RFID_HANDLE32 hHandle, const WCHAR *name, uint32_t bitCount,
                                           uint32_t startBit, const uint8_t *pattern, uint32_t action,
                                           TAG_FILTER_CALLBACK callback);
RFIDLINK_API RFID_STATUS RFID_TagFilterAddEX(RFID_HANDLE32 hHandle, const WCHAR *name, uint32_t bitCount,
                                             uint32_t startBit, const uint8_t *pattern, uint32_t action,
                                             TAG_FILTER_CALLBACK_EX callback);
RFIDLINK_API RFID_STATUS RFID_TagFilterRemove(RFID_HANDLE32 hHandle, uint32_t bitCount, uint32_t startBit,
                                              const uint8_t *pattern, uint32_t action);
RFIDLINK_API RFID_STATUS RFID_TagFilterRemoveByName(RFID_HANDLE32 hHandle, const WCHAR *name);
RFIDLINK_API RFID_STATUS RFID_TagFilterListFlush(RFID_HANDLE32 hHandle);

/* ---- Bookkeeping, statistics, power and trigger ---------------------- */

RFIDLINK_API RFID_STATUS RFID_GetStats(RFID_HANDLE32 hHandle, RFID_STATS_BLOCK *pStats);
RFIDLINK_API RFID_STATUS RFID_ClearStats(RFID_HANDLE32 hHandle);
RFIDLINK_API RFID_STATUS RFID_GetDutyCycleStats(RFID_HANDLE32 hHandle, uint32_t *pValues /* 6 values */);
RFIDLINK_API RFID_STATUS RFID_RegisterMonitorEvent(RFID_HANDLE32 hHandle, RFID_HANDLE32 *phMonitor);
RFIDLINK_API RFID_STATUS RFID_SetTXMessage(RFID_HANDLE32 hHandle, RFID_WINDOW window, uint32_t message);
RFIDLINK_API RFID_STATUS RFID_SetRXMessage(RFID_HANDLE32 hHandle, RFID_WINDOW window, uint32_t message);
RFIDLINK_API RFID_STATUS RFID_SetStatusMessage(RFID_HANDLE32 hHandle, RFID_WINDOW window, uint32_t message);
RFIDLINK_API RFID_STATUS RFID_GetPowerState(RFID_HANDLE32 hHandle, uint8_t *pState);
RFIDLINK_API RFID_STATUS RFID_SetPowerState(RFID_HANDLE32 hHandle, uint32_t state);
RFIDLINK_API RFID_STATUS RFID_SetRFPowerState(RFID_HANDLE32 hHandle);
RFIDLINK_API RFID_STATUS RFID_GetRFPowerState(RFID_HANDLE32 hHandle, uint32_t *pState);
RFIDLINK_API RFID_STATUS RFID_GetReaderNumber(RFID_HANDLE32 hHandle, uint32_t *pNumber);
RFIDLINK_API RFID_STATUS RFID_SetReaderNumber(RFID_HANDLE32 hHandle);
RFIDLINK_API RFID_STATUS RFID_Reboot(RFID_HANDLE32 hHandle);
RFIDLINK_API RFID_STATUS RFID_GetRFAttenuation(RFID_HANDLE32 hHandle, uint8_t *pAttenuation);
RFIDLINK_API RFID_STATUS RFID_SetRFAttenuation(RFID_HANDLE32 hHandle, uint8_t attenuation);
RFIDLINK_API RFID_STATUS RFID_SelectTxChannel(RFID_HANDLE32 hHandle, uint8_t channel);
RFIDLINK_API RFID_STATUS RFID_SetGPIDetection(RFID_HANDLE32 hHandle, RFID_EVENT_HANDLE event,
                                              uint32_t portMask);
RFIDLINK_API RFID_STATUS RFID_FlashFirmware(RFID_HANDLE32 hHandle, const WCHAR *path);
RFIDLINK_API RFID_STATUS RFID_FlashFirmwareStop(RFID_HANDLE32 hHandle);
RFIDLINK_API RFID_STATUS RFID_EnableTriggerMessage(RFID_HANDLE32 *phTrigger, RFID_HANDLE32 hHandle,
                                                   BOOL enable, RFID_WINDOW window, uint32_t message,
                                                   uint32_t triggerMask);
RFIDLINK_API RFID_STATUS RFID_EnableTriggerCallback(RFID_HANDLE32 *phTrigger, RFID_HANDLE32 hHandle,
                                                    BOOL enable, RFID_TRIGGER_CALLBACK callback,
                                                    uint32_t triggerMask);

/* ---- Tag masks and tag access ---------------------------------------- */

RFIDLINK_API RFID_STATUS RFID_SetTagMaskEX(RFID_HANDLE32 hHandle, const TAG_MASK_EX *pMask);
RFIDLINK_API RFID_STATUS RFID_SetTagMask(RFID_HANDLE32 hHandle, const TAG_MASK *pMask);
RFIDLINK_API RFID_STATUS RFID_GetTagMaskEX(RFID_HANDLE32 hHandle, TAG_MASK_EX *pMask);
RFIDLINK_API RFID_STATUS RFID_GetTagMask(RFID_HANDLE32 hHandle, TAG_MASK *pMask);
RFIDLINK_API RFID_STATUS RFID_RemoveTagMaskEX(RFID_HANDLE32 hHandle);
/* Attempts 0: the capability RFID_WRITECAP_PROG_ATTEMPTS (and LOCK, KILL below). */
RFIDLINK_API RFID_STATUS RFID_ProgramTags(RFID_HANDLE32 hHandle, const uint8_t *pData, uint32_t dataLength,
                                          uint32_t reserved, uint8_t attempts);
RFIDLINK_API RFID_STATUS RFID_LockTag(RFID_HANDLE32 hHandle, uint32_t reserved1, uint32_t reserved2,
                                      uint8_t attempts, BOOL noPassword);
RFIDLINK_API RFID_STATUS RFID_KillTag(RFID_HANDLE32 hHandle, const void *pTag, uint32_t reserved1,
                                      uint32_t reserved2, uint8_t attempts, BOOL noPassword);
/* Always RFID_UNKNOWN_CMD_CODE. */
RFIDLINK_API RFID_STATUS RFID_EraseTag(void);

#ifdef __cplusplus
}

/* A legacy handle that opens with the object and closes with it. */
class CRFIDReader {
public:
    CRFIDReader() { (void)RFID_Open(&m_handle); }
    virtual ~CRFIDReader() { (void)RFID_Close(&m_handle); }
    CRFIDReader(const CRFIDReader &) = delete;
    CRFIDReader &operator=(const CRFIDReader &) = delete;

    RFID_HANDLE32 m_handle = 0;
};
#endif

#endif /* RFIDLINK_LEGACY_H */
