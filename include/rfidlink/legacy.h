/**
 * @file rfidlink/legacy.h
 * @brief The older function set, kept for applications written against it.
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
 *
 * Every call may be made from any thread. Calls on one handle are carried out
 * one at a time: a call that waits more than 500 ms for another on the same
 * handle answers RFID_ENGINE_BUSY. Calls that talk to the reader block until
 * it answered or its response time-out passed.
 */
#ifndef RFIDLINK_LEGACY_H
#define RFIDLINK_LEGACY_H

#include "rfidlink/event.h"
#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup rfidlink_legacy Older function set
 * @brief Legacy handles, numbered capabilities, tag lists, filters and masks,
 * statistics and the system-wide blocks, named events and window messages.
 * @{
 */

/** @name Statuses
 * Legacy statuses and their texts (RFID_GetCommandStatusText()).
 * @{ */

/** "Success" */
#define RFID_SUCCESS 0u
/** "Can not open Com Port" */
#define RFID_COMM_OPEN_ERROR 1u
/** "Bad parameter provided" */
#define RFID_PARAM_ERROR 2u
/** "CRC error" */
#define RFID_CRC_ERROR 3u
/** "Can not allocate memory" */
#define RFID_NOMEM_ERROR 4u
/** "Com Port Write error" */
#define RFID_COMM_WRITE_ERROR 5u
/** "Com Port Read error" */
#define RFID_COMM_READ_ERROR 6u
/** No text of its own: RFID_GetCommandStatusText() gives "Unknown error"; also: the reader's capabilities
 * could not be read at open. */
#define RFID_UNKNOWN_ERROR 7u
/** "Max Tags Buffer Exceeded" */
#define RFID_MAX_TAGS_EXCEEDED 8u
/** "Timeout" */
#define RFID_TIMEOUT_ERROR 9u
/** "Firmware Record Upload OK" */
#define RFID_FLASH_RECORD_OK 10u
/** "Firmware Upload Completed OK" */
#define RFID_FLASH_COMPLETE 11u
/** "RFID Engine Busy" */
#define RFID_ENGINE_BUSY 12u
/** "Com Port Open Error"; also: the reader is not open. */
#define RFID_PORT_OPEN_ERROR 13u
/** "Unknown command response" */
#define RFID_UNKNOWN_RESPONSE 14u
/** "Response Buffer Too Small" */
#define RFID_BUFFER_TOO_SMALL 15u
/** "RFID Find Complete" */
#define RFID_FIND_COMPLETE 16u
/** "Invalid RFID device handle" */
#define RFID_INVALID_HANDLE 17u
/** "RFID Device not powered on" */
#define RFID_DEVICE_NOT_POWERED 18u
/** "Unable to use flashfile" */
#define RFID_FLASHFILE_ERROR 19u
/** "Specified capability not supported" */
#define RFID_CAP_NOT_SUPPORTED 20u
/** "Specified capability read only" */
#define RFID_CAP_READ_ONLY 21u
/** "Tag detected" */
#define RFID_TAG_DETECTED 22u
/** "Specified tag type not enabled" */
#define RFID_TAGTYPE_NOT_ENABLED 23u
/** "Specified tag type not supported" */
#define RFID_TAGTYPE_NOT_SUPPORTED 24u
/** "Specified tag filter already exists" */
#define RFID_FILTER_EXISTS 25u
/** "Specified tag filter does not exist" */
#define RFID_FILTER_NOT_FOUND 26u
/** "Unknown command length" */
#define RFID_UNKNOWN_CMD_LENGTH 129u
/** "Unknown command value" */
#define RFID_UNKNOWN_CMD_VALUE 130u
/** "Unknown command code"; also: the function is not available. */
#define RFID_UNKNOWN_CMD_CODE 131u
/** "Unknown tag command" */
#define RFID_UNKNOWN_TAG_CMD 132u
/** "Overflow error on directed list entry" */
#define RFID_DIRECTED_LIST_OVERFLOW 133u
/** "No tag found" */
#define RFID_NO_TAG_FOUND 134u
/** "Tag Erase failure" */
#define RFID_TAG_ERASE_FAILED 135u
/** "Program Tag verification error" */
#define RFID_TAG_VERIFY_ERROR 136u
/** "Tag is locked, can't program" */
#define RFID_TAG_LOCKED 137u
/** "Kill failure" */
#define RFID_KILL_FAILED 138u
/** "Lock attempt failure" */
#define RFID_LOCK_FAILED 139u
/** "Tag data memory size mismatch" */
#define RFID_TAG_SIZE_MISMATCH 140u
/** "Hardware error" */
#define RFID_HARDWARE_ERROR 141u
/** "Command List Full Error" */
#define RFID_CMD_LIST_FULL 142u
/** "Error during flash upload" */
#define RFID_FLASH_UPLOAD_ERROR 143u
/** "Invalid upload command error" */
#define RFID_FLASH_INVALID_COMMAND 144u
/** "CRC error during flash upload" */
#define RFID_FLASH_CRC_ERROR 145u
/** "Gen2 tag access lost" */
#define RFID_G2_ACCESS_LOST 146u
/** "Gen2 tag access CRC error" */
#define RFID_G2_ACCESS_CRC_ERROR 147u
/** "Gen2 tag write verification error" */
#define RFID_G2_WRITE_VERIFY_ERROR 148u
/** "Gen2 tag write erase error" */
#define RFID_G2_WRITE_ERASE_ERROR 149u
/** "Gen2 tag write lock error" */
#define RFID_G2_WRITE_LOCK_ERROR 150u
/** "Gen2 tag error other" */
#define RFID_G2_TAG_ERROR_OTHER 151u
/** "Gen2 tag memory overrun" */
#define RFID_G2_MEMORY_OVERRUN 152u
/** "Gen2 tag memory locked" */
#define RFID_G2_MEMORY_LOCKED 153u
/** "Gen2 tag not enough power" */
#define RFID_G2_NOT_ENOUGH_POWER 154u
/** "Gen2 tag error not specific" */
#define RFID_G2_ERROR_NOT_SPECIFIC 155u
/** "Gen2 select records buffer is full" */
#define RFID_G2_SELECT_BUFFER_FULL 156u
/** "No Select Record found at this index" */
#define RFID_G2_SELECT_NOT_FOUND 162u
/** "Select Record could not be removed" */
#define RFID_G2_SELECT_NOT_REMOVED 163u
/** "Duty Cycle limit reached" */
#define RFID_DUTY_CYCLE_LIMIT 164u

/** @} */

/** @name Capability identifiers
 * What RFID_GetCapInfo(), RFID_GetCapCurrValue() and RFID_SetCapCurrValue()
 * take; each capability is an array or a single value of 8, 16 or 32-bit
 * elements, with a default.
 * @{ */

/** The plain identifiers the reader supports (array of 44 32-bit elements, read-only). */
#define RFID_INFCAP_SUPPORTEDCAPS 0u
/** RF attenuation per antenna while reading (array of 9 8-bit elements). */
#define RFID_READCAP_RF_ATTENUATION 1u
/** Name of the named event set when a read completes (wide text) (array of 64 16-bit elements). */
#define RFID_READCAP_EVENTNAME 2u
/** Tag list a read fills before it sets the read event (32-bit value, default 0). */
#define RFID_READCAP_EVENTTAGPTR 3u
/** RF attenuation while writing (8-bit value, default 0). */
#define RFID_WRITECAP_RF_ATTENUATION 4u
/** Tag type written (4: Gen2) (8-bit value, default 4). */
#define RFID_WRITECAP_TAGTYPE 5u
/** Lock code of the tag (array of 8 8-bit elements). */
#define RFID_TAGCAP_LOCKCODE 6u
/** Tag types the reader supports (array of 6 8-bit elements, read-only). */
#define RFID_TAGCAP_SUPPORTED_TYPES 7u
/** Tag types enabled for reading (array of 6 8-bit elements). */
#define RFID_TAGCAP_ENABLED_TYPES 8u
/** Host name of the reader (wide text) (array of 128 16-bit elements). */
#define RFID_DEVCAP_IP_NAME 9u
/** LLRP port of the reader for reader numbers other than 0 and 5084 (32-bit value, default 3000). */
#define RFID_DEVCAP_IP_PORT 10u
/** Singulation field of class 0 tags (8-bit value, default 2). */
#define RFID_TAGCAP_C0_SINGULATION_FIELD 11u
/** Whether the read event is set for every tag list, or only for new tags (8-bit value, default 0). */
#define RFID_READCAP_EVENT_ALLTAGS 12u
/** Read method (8-bit value, default 0). */
#define RFID_READCAP_METHOD 13u
/** Outer loop count of a read (8-bit value, default 5). */
#define RFID_READCAP_OUTLOOP 14u
/** Inner loop count of a read (8-bit value, default 3). */
#define RFID_READCAP_INLOOP 15u
/**
 * Antennas read in turn, ended by 255 (array of 64 8-bit elements): 0-based, so that n is the
 * reader's antenna ID n + 1, the number a read reports in TAG_ENTRY::antenna and TAG_ID::antenna.
 */
#define RFID_DEVCAP_ANTENNA_SEQUENCE 16u
/**
 * Read mode (32-bit value, default 0): 1 reads continuously until it is set to 0 again, the
 * application collecting the tags (RFID_GetTagIDEX(), the inventory calls) as the read event tells.
 * Continuous reading of the EPC bank runs as an inventory: its entries carry the words asked for
 * (RFID_TAGCAP_G2_WORD_POINTER, RFID_READCAP_G2_MEM_BANK_WORD_LEN) when they lie within the PC
 * word and the EPC the reader reports, and no memory data otherwise.
 */
#define RFID_READCAP_READMODE 17u
/** Antenna written with (8-bit value, default 0). */
#define RFID_WRITECAP_ANTENNA 18u
/** Class 0 page written (8-bit value, default 2). */
#define RFID_WRITECAP_C0_PAGE 19u
/** Class 0 page read (8-bit value, default 2). */
#define RFID_READCAP_C0_PAGE 20u
/** Extended tag list (TAG_LIST_EX) a read fills before it sets the read event (32-bit value, default 0). */
#define RFID_READCAP_EVENTTAGPTR_EX 21u
/** Duty cycle on time, ms (32-bit value, default 700). */
#define RFID_READCAP_DUTYCYCLE_ONTIME 22u
/** Duty cycle off time, percent of the on time (8-bit value, default 0). */
#define RFID_READCAP_DUTYCYCLE_OFFTIME_PCNT 23u
/** Gen2 Sel of the inventory (which tags take part) (8-bit value, default 0). */
#define RFID_READCAP_G2_SEL 24u
/** Gen2 session of the inventory, 0 to 3 (8-bit value, default 0). */
#define RFID_READCAP_G2_SESSION 25u
/** Gen2 target of the inventory (A or B) (8-bit value, default 0). */
#define RFID_READCAP_G2_TARGET 26u
/** Gen2 starting Q of the inventory (8-bit value, default 6). */
#define RFID_READCAP_G2_START_Q 27u
/** RF on time of a Gen2 tag access (8-bit value, default 80). */
#define RFID_TAGCAP_G2_RF_ON_TIME 28u
/** Gen2 memory bank accessed (1: EPC) (8-bit value, default 1). */
#define RFID_TAGCAP_G2_MEM_BANK 29u
/** First word accessed in the Gen2 memory bank (16-bit value, default 1). */
#define RFID_TAGCAP_G2_WORD_POINTER 30u
/** Gen2 write options (8-bit value, default 0). */
#define RFID_WRITECAP_G2_WRITE_OPTIONS 31u
/** Gen2 lock options (8-bit value, default 0). */
#define RFID_WRITECAP_G2_LOCK_OPTIONS 32u
/** Gen2 lock mask (the fields a lock changes) (16-bit value, default 32). */
#define RFID_WRITECAP_G2_LOCK_MASK 33u
/** Gen2 lock action (what a lock does to the masked fields) (16-bit value, default 0). */
#define RFID_WRITECAP_G2_LOCK_ACTION 34u
/** Gen2 access password used by tag access (32-bit value, default 0). */
#define RFID_TAGCAP_G2_ACCESS_PASSWORD 35u
/** Gen2 kill password used by RFID_KillTag() (32-bit value, default 0). */
#define RFID_TAGCAP_G2_KILL_PASSWORD 36u
/** The antennas the reader has, 0-based (array of 8 8-bit elements, read-only). */
#define RFID_DEVCAP_VALID_ANTENNA_LIST 37u
/** Antenna group (array of 9 8-bit elements). */
#define RFID_DEVCAP_ANTENNA_GROUP 38u
/** Gen2 select action of a tag mask (8-bit value, default 0). */
#define RFID_WRITECAP_G2_SELECT_ACTION 39u
/** Gen2 select target of a tag mask (8-bit value, default 4). */
#define RFID_WRITECAP_G2_SELECT_TARGET 40u
/** Index of the Gen2 select record to remove (8-bit value, default 0). */
#define RFID_TAGCAP_G2_REMOVE_SELECT_RECORD_INDEX 41u
/** Words of the Gen2 memory bank read with each tag (8-bit value, default 2). */
#define RFID_READCAP_G2_MEM_BANK_WORD_LEN 42u
/** Duty cycle interval (8-bit value, default 60). */
#define RFID_READCAP_DUTY_CYCLE_INTERVAL 43u

/** Number of plain identifiers (0 to RFID_CAP_PLAIN_COUNT - 1), as RFID_GetCapList() lists them. */
#define RFID_CAP_PLAIN_COUNT 44u

/** The first extended identifier. The first three reach the capabilities METHOD, OUTLOOP and INLOOP. */
#define RFID_CAP_EXTENDED 0x800000u
/** Read method (extended identifier of RFID_READCAP_METHOD) (8-bit value, default 0). */
#define RFID_READCAP_METHOD_P 0x800000u
/** Outer loop count (extended identifier of RFID_READCAP_OUTLOOP) (8-bit value, default 5). */
#define RFID_READCAP_OUTLOOP_P 0x800001u
/** Inner loop count (extended identifier of RFID_READCAP_INLOOP) (8-bit value, default 3). */
#define RFID_READCAP_INLOOP_P 0x800002u
/** Wake-ups per outer loop of a read (8-bit value, default 2). */
#define RFID_READCAP_OUTLOOPWAKES 0x800003u
/** Wake-ups after each loop of a read (8-bit value, default 2). */
#define RFID_READCAP_LOOPPOSTWAKES 0x800004u
/** Frequency hop flag of a read (8-bit value, default 0). */
#define RFID_READCAP_HOP_FLAG_1 0x800005u
/** Sleeps of a read (8-bit value, default 3). */
#define RFID_READCAP_SLEEPS 0x800006u
/** Verify attempts of a write (8-bit value, default 2). */
#define RFID_WRITECAP_VERIFY_ATTEMPTS 0x800007u
/** Attempts of RFID_KillTag() when it is given 0 (8-bit value, default 2). */
#define RFID_WRITECAP_KILL_ATTEMPTS 0x800008u
/** Erase attempts of a write (8-bit value, default 2). */
#define RFID_WRITECAP_ERASE_ATTEMPTS 0x800009u
/** Attempts of RFID_ProgramTags() when it is given 0 (8-bit value, default 3). */
#define RFID_WRITECAP_PROG_ATTEMPTS 0x80000au
/** Attempts of RFID_LockTag() when it is given 0 (8-bit value, default 2). */
#define RFID_WRITECAP_LOCK_ATTEMPTS 0x80000bu
/** Bits of the tag mask (array of 64 8-bit elements). */
#define RFID_TAGCAP_MASK_BITS 0x80000cu
/** Bits of the tag mask that are compared (32-bit value, default 0). */
#define RFID_TAGCAP_MASK_NUMBITS_TOMATCH 0x80000du
/** First bit the tag mask is compared from (32-bit value, default 0). */
#define RFID_TAGCAP_MASK_STARTPOS 0x80000eu
/** Memory bank of the tag mask (8-bit value, default 0). */
#define RFID_TAGCAP_MASK_TYPE 0x80000fu
/** Length of the tag mask (32-bit value, default 0). */
#define RFID_TAGCAP_MASK_LENGTH 0x800010u
/** Levels of the I/O port (8-bit value, default 0). */
#define RFID_DEVCAP_IOPORT_VALUE 0x800011u
/** Directions of the I/O port lines (8-bit value, default 0). */
#define RFID_DEVCAP_IODDR_VALUE 0x800012u
/** Mask of the I/O port lines (8-bit value, default 0). */
#define RFID_DEVCAP_IOMASK_VALUE 0x800013u
/** Latched status of the I/O port (array of 1 8-bit elements, read-only). */
#define RFID_DEVCAP_IOLATCH_STATUS_VALUE 0x800014u
/** Whether the reader hops frequencies (8-bit value, default 0, read-only). */
#define RFID_DEVCAP_HOP_ENABLED 0x800015u
/** The RF channel in use (8-bit value, default 0, read-only). */
#define RFID_DEVCAP_RF_CHANNEL 0x800016u
/** Whether continuous wave mode is on (8-bit value, default 0, read-only). */
#define RFID_DEVCAP_CW_MODE_ENABLED 0x800017u
/** Frequency hop interval, ms (16-bit value, default 0, read-only). */
#define RFID_DEVCAP_HOPINTERVAL_MS 0x800018u
/** Power state of the reader (8-bit value, default 0, read-only). */
#define RFID_DEVCAP_POWERSTATE 0x800019u
/** RF power state of the reader (8-bit value, default 0, read-only). */
#define RFID_DEVCAP_RFPOWERSTATE 0x80001au
/** Port number of the reader (32-bit value, default 3, read-only). */
#define RFID_DEVCAP_PORT_NUMBER 0x80001bu
/** Baud rate of the reader's port (32-bit value, default 115200, read-only). */
#define RFID_DEVCAP_BAUDRATE 0x80001cu
/** Reader number the handle opened (8-bit value, default 0, read-only). */
#define RFID_DEVCAP_READERNUMBER 0x80001du
/** Device type of the reader (16-bit value, default 0, read-only). */
#define RFID_DEVCAP_DEVICETYPE 0x80001eu
/** The reader's frequency hop table (array of 80 8-bit elements, read-only). */
#define RFID_DEVCAP_HOPTABLE 0x80001fu
/** Delay after powering the reader up, ms (32-bit value, default 100, read-only). */
#define RFID_DEVCAP_POWERUP_DELAY 0x800020u
/** Debugging: logging of the reader's I/O (32-bit value, default 0, read-only). */
#define RFID_DBGCAP_LOGIO 0x800021u
/** Debugging: logging of the reader protocol (32-bit value, default 0, read-only). */
#define RFID_DBPCAP_LOGPROTOCOL 0x800022u
/** The last extended identifier. */
#define RFID_CAP_EXTENDED_LAST 0x800022u

/** @} */

/** CAP_INFO::type: elements of 8 bits. */
#define RFID_CAPTYPE_UINT8 0u
/** CAP_INFO::type: elements of 16 bits. */
#define RFID_CAPTYPE_UINT16 1u
/** CAP_INFO::type: elements of 32 bits. */
#define RFID_CAPTYPE_UINT32 5u
/** CAP_INFO::kind: an array (kind bits as they stand in the type descriptor). */
#define RFID_CAPKIND_ARRAY 0x03000000u
/** CAP_INFO::kind: a single value. */
#define RFID_CAPKIND_VALUE 0x05000000u

/* ---- Records ---------------------------------------------------------- */

/** RFID_LEGACY_HEADER::signature of every record with a header. */
#define RFID_LEGACY_SIGNATURE 1047u

/** The header of the records that carry one. */
typedef struct _RFID_LEGACY_HEADER {
    uint32_t signature; /**< RFID_LEGACY_SIGNATURE. */
    uint32_t reserved;  /**< 0. */
    uint32_t size;      /**< sizeof the whole record. */
} RFID_LEGACY_HEADER;

/** What RFID_GetCapInfo tells of one capability. */
typedef struct _CAP_INFO {
    uint32_t size;          /**< Sizeof(CAP_INFO), written by the call. */
    uint32_t size2;         /**< The same. */
    uint32_t row;           /**< Row of the capability table. */
    uint8_t valid;          /**< Always 1. */
    uint32_t type;          /**< RFID_CAPTYPE_*. */
    uint32_t elementSize;   /**< Bytes of one element: 1, 2 or 4. */
    uint32_t kind;          /**< RFID_CAPKIND_*. */
    uint32_t currentBytes;  /**< CurrentLength x elementSize. */
    uint32_t currentLength; /**< Elements of the current value. */
    WCHAR name[64];         /**< The capability's name, e.g. L"RFID_READCAP_EVENTNAME". */
} CAP_INFO;

/** The device RFID_FindFirst finds: the terminal's own engine. */
typedef struct _RFID_FIND_RECORD {
    uint32_t reserved;  /**< 0. */
    uint32_t port;      /**< The engine's LLRP port. */
    WCHAR hostName[20]; /**< The engine's host name. */
} RFID_FIND_RECORD;

/** The system-wide capability summary (RFID_GetCaps). Texts are terminated. */
typedef struct _RFID_CAPS_BLOCK {
    WCHAR version[20];           /**< The library's version. */
    WCHAR firmware[20];          /**< The open reader's firmware version. */
    WCHAR dateCode[20];          /**< The open reader's date code. */
    WCHAR serial[20];            /**< The open reader's serial number. */
    uint8_t readerNumber;        /**< The reader number RFID_OpenReader() was given. */
    uint8_t firstAntenna;        /**< First antenna of the antenna sequence. */
    uint8_t antennaSequence[66]; /**< 0-based antennas (RFID_DEVCAP_ANTENNA_SEQUENCE), ended by 255. */
    uint32_t powerState;         /**< The reader's power state. */
    uint32_t openFlag;           /**< 1 while a reader is open anywhere in the system. */
    uint32_t deviceType;         /**< The reader's device type. */
    uint32_t port;               /**< The reader's port. */
    uint32_t baudRate;           /**< The baud rate of the reader's port. */
    uint32_t deviceTable[10];    /**< Device number in the low 16 bits, device type in the high 16. */
    uint32_t deviceCount;        /**< Entries of deviceTable in use. */
    uint32_t attenuation;        /**< The RF attenuation. */
    uint32_t reserved1;          /**< Not used. */
    uint32_t commandSequence;    /**< Counts inventory calls. */
    uint32_t reserved2;          /**< Not used. */
    uint32_t lastStatus;         /**< Status of the last inventory call. */
    uint32_t tagListSequence;    /**< Counts tag lists published in the system-wide tag block. */
    uint8_t supportedTypes[20];  /**< Tag types the reader supports (as RFID_TAGCAP_SUPPORTED_TYPES). */
    uint8_t enabledTypes[20];    /**< Tag types enabled (as RFID_TAGCAP_ENABLED_TYPES). */
    uint32_t
        monitorRegistered;  /**< 1 while a monitor application is registered (RFID_RegisterMonitorEvent()). */
    uint8_t reserved3;      /**< Not used. */
    uint8_t readerType;     /**< 2 or 1 from the reader's communication standard 2 or 3, else 0. */
    uint8_t txChannel;      /**< Selected transmit channel. */
    uint8_t reserved4[329]; /**< Not used. */
} RFID_CAPS_BLOCK;

/** The system-wide statistics (RFID_GetStats). */
typedef struct _RFID_STATS_BLOCK {
    uint32_t version;             /**< 2 after every reset. */
    uint32_t totalTX;             /**< Bytes sent to the reader. */
    uint32_t totalRX;             /**< Bytes received from the reader. */
    uint32_t packetsTX;           /**< Messages sent. */
    uint32_t packetsRX;           /**< Messages received. */
    uint32_t incompleteTX;        /**< Messages not sent in full. */
    uint32_t packetsFragmented;   /**< Messages received in fragments. */
    uint32_t packetsCRCError;     /**< Messages received with a CRC error. */
    uint32_t sessionIDError;      /**< Messages with a wrong session identifier. */
    uint32_t totalReads;          /**< Tag reads. */
    uint32_t totalTagCRCError;    /**< Tag replies with a CRC error. */
    uint32_t totalTagCollisions;  /**< Tag collisions. */
    uint32_t timeouts;            /**< Requests without an answer in time. */
    uint32_t total10msOnTime;     /**< RF on time, in 10 ms units. */
    uint32_t reserved1;           /**< Not used. */
    uint32_t noTagErr;            /**< Accesses that found no tag. */
    uint32_t eraseFailErr;        /**< Failed erases. */
    uint32_t reserved2;           /**< Not used. */
    uint32_t tagLockErr;          /**< Writes refused by a locked tag. */
    uint32_t killFailErr;         /**< Failed kills. */
    uint32_t hardwareErr;         /**< Hardware errors. */
    uint32_t dataSizeErr;         /**< Data size mismatches. */
    uint32_t readTime10ms;        /**< Time spent reading, in 10 ms units. */
    uint32_t readAttempts;        /**< Inventory calls. */
    uint32_t readSuccess;         /**< Inventory calls that succeeded. */
    uint32_t programAttempts;     /**< Program (write) attempts. */
    uint32_t programSuccess;      /**< Program attempts that succeeded. */
    uint32_t eraseAttempts;       /**< Erase attempts. */
    uint32_t eraseSuccess;        /**< Erase attempts that succeeded. */
    uint32_t lockAttempts;        /**< Lock attempts. */
    uint32_t lockSuccess;         /**< Lock attempts that succeeded. */
    uint32_t killAttempts;        /**< Kill attempts. */
    uint32_t killSuccess;         /**< Kill attempts that succeeded. */
    uint32_t lockFailErr;         /**< Failed locks. */
    uint32_t tagTypeReadTotal[6]; /**< Reads per tag type 0 to 5. */
    uint32_t reserved3[15];       /**< Not used. */
    uint32_t droppedTags;         /**< Tags dropped because a list was full. */
    uint32_t reserved4[200];      /**< Not used. */
} RFID_STATS_BLOCK;

/** One tag read, or (flags 255) an error entry carrying a status. */
typedef struct _TAG_ENTRY {
    RFID_LEGACY_HEADER header; /**< Size sizeof(TAG_ENTRY). */
    uint8_t flags;             /**< 0 for a tag, 255 for an error entry. */
    uint8_t antenna;           /**< Antenna that read it: the reader's antenna ID, 1-based. */
    uint8_t reserved1[2];      /**< Not used. */
    uint32_t idLength;         /**< Bytes of tag ID at the start of data. */
    SYSTEMTIME firstSeen;      /**< When it was first seen (local time). */
    SYSTEMTIME lastSeen;       /**< When it was last seen (local time). */
    uint32_t seenCount;        /**< Times it was seen. */
    uint32_t tagType;          /**< 4 for Gen2 tags. */
    uint32_t reserved2;        /**< Not used. */
    uint32_t memoryBank;       /**< Memory bank of the data after the tag ID. */
    uint32_t dataBitOffset;    /**< Bit offset of that data in its bank (16 bits a word). */
    uint32_t dataLength;       /**< Bytes of memory data after the tag ID; 0: none was read. */
    uint32_t status;           /**< Legacy status, RFID_SUCCESS for a tag. */
    uint8_t reserved3[2];      /**< Not used. */
    uint16_t crc;              /**< CRC word of the tag's reply. */
    uint16_t pc;               /**< PC word of the tag. */
    uint8_t rssi;              /**< Peak RSSI as the reader reported it. */
    uint8_t reserved4[9];      /**< Not used. */
    uint8_t data[64];          /**< The tag ID, then the memory data. */
} TAG_ENTRY;

/** A tag of a TAG_LIST. */
typedef struct _TAG_ID {
    uint8_t flags;         /**< 0 for a tag, 255 for an error entry. */
    uint8_t antenna;       /**< Antenna that read it: the reader's antenna ID, 1-based. */
    uint8_t idLength;      /**< At most 17. */
    uint8_t id[17];        /**< The tag ID (EPC), idLength bytes. */
    SYSTEMTIME lastSeen;   /**< When it was last seen (local time). */
    uint32_t seenCount;    /**< Times it was seen. */
    uint32_t tagType;      /**< 4 for Gen2 tags. */
    uint32_t reserved1;    /**< Not used. */
    uint32_t status;       /**< Legacy status; RFID_SUCCESS for a tag. */
    uint16_t reserved2;    /**< Not used. */
    uint8_t reserved3[10]; /**< Not used. */
} TAG_ID;

/** Entries of the system-wide tag block, and of a list whose capacity is 0. */
#define RFID_TAG_LIST_DEFAULT_CAPACITY 200u

/**
 * A list of tags. The caller allocates room for `capacity` entries after the
 * header (0 means RFID_TAG_LIST_DEFAULT_CAPACITY) and declares tags[] to be
 * that long.
 */
typedef struct _TAG_LIST {
    uint32_t count;          /**< Entries in the list. */
    uint32_t totalReads;     /**< Sum of the entries' seen counts. */
    uint32_t newTags;        /**< Entries added since the caller last cleared the list. */
    uint32_t readDuration;   /**< The tag block: milliseconds of the last read. */
    uint32_t sequenceNumber; /**< The tag block: counts published lists. */
    uint32_t capacity;       /**< Entries tags[] holds; 0: RFID_TAG_LIST_DEFAULT_CAPACITY. */
    uint32_t added;          /**< Entries added by the last call. */
    uint8_t reserved[72];    /**< Not used. */
    TAG_ID tags[1];          /**< The entries (declared longer by the caller). */
} TAG_LIST;

/** The extended list: header size = capacity x sizeof(TAG_ENTRY) + offsetof(TAG_LIST_EX, tags). */
typedef struct _TAG_LIST_EX {
    RFID_LEGACY_HEADER header; /**< RFID_LEGACY_HEADER with the size above. */
    uint32_t count;            /**< Entries in the list. */
    uint32_t totalReads;       /**< Sum of the entries' seen counts. */
    uint32_t newTags;          /**< Entries added since the caller last cleared the list. */
    uint32_t reserved1[2];     /**< Not used. */
    uint32_t capacity;         /**< Entries tags[] holds. */
    uint32_t added;            /**< Entries added by the last call. */
    uint8_t reserved2[76];     /**< Not used. */
    TAG_ENTRY tags[1];         /**< The entries (declared longer by the caller). */
} TAG_LIST_EX;

/** Tag filter action: tags that match pass. */
#define RFID_FILTER_MATCH_PASS 0u
/** Tag filter action: tags that match are dropped. */
#define RFID_FILTER_MATCH_DROP 1u
/** Tag filter action: tags that do not match pass. */
#define RFID_FILTER_NO_MATCH_PASS 2u
/** Tag filter action: tags that do not match are dropped. */
#define RFID_FILTER_NO_MATCH_DROP 3u

/** Called when a filter lets a tag pass, with the filter's name, bit count, start bit (mod 8), pattern,
 * action; from the thread of the read. */
typedef void (*TAG_FILTER_CALLBACK)(const TAG_ID *tag, const WCHAR *name, uint32_t bitCount,
                                    uint32_t startBit, const uint8_t *pattern, uint32_t action);
/** As TAG_FILTER_CALLBACK, with the tag as an extended entry. */
typedef void (*TAG_FILTER_CALLBACK_EX)(const TAG_ENTRY *tag, const WCHAR *name, uint32_t bitCount,
                                       uint32_t startBit, const uint8_t *pattern, uint32_t action);

/** A tag filter as the handle keeps it. */
typedef struct _TAG_FILTER {
    uint32_t action;                   /**< RFID_FILTER_* in the low 4 bits. */
    uint32_t bitCount;                 /**< Bits of the pattern compared. */
    uint32_t startByte;                /**< Byte of the tag ID where the comparison starts. */
    uint32_t startBit;                 /**< Bit of that byte where it starts. */
    uint32_t byteLength;               /**< Bytes of the pattern. */
    TAG_FILTER_CALLBACK callback;      /**< Called for each TAG_ID the filter lets pass, or NULL. */
    TAG_FILTER_CALLBACK_EX callbackEx; /**< Called for each TAG_ENTRY the filter lets pass, or NULL. */
    WCHAR name[64];                    /**< The filter's name. */
    uint8_t pattern[16];               /**< The pattern, MSB first. */
} TAG_FILTER;

/** A tag mask (a Gen2 select record). */
typedef struct _TAG_MASK_EX {
    RFID_LEGACY_HEADER header; /**< Size sizeof(TAG_MASK_EX). */
    uint32_t bitCount;         /**< Bits of the mask compared. */
    uint32_t startPosition;    /**< In bits. */
    uint8_t maskBits[64];      /**< The mask, MSB first. */
    uint8_t reserved[72];      /**< Not used. */
    uint32_t maskType;         /**< Memory bank, 1 = EPC. */
    uint32_t maskSkipBits;     /**< Mask type other than 1: leading bits of maskBits that are not compared. */
} TAG_MASK_EX;

/** The older form: an EPC mask. */
typedef struct _TAG_MASK {
    uint8_t bitCount;      /**< Bits of the mask compared. */
    uint8_t startPosition; /**< In bits. */
    uint8_t mask[98];      /**< At most 17 bytes used. */
} TAG_MASK;

/** @name Window messages
 * @{ */

/** The window of an application that takes messages (opaque to the library). */
typedef void *RFID_WINDOW;
/** Receives the window messages the library sends; without one they are dropped. */
typedef void (*RFID_WINDOW_MESSAGE_CALLBACK)(RFID_WINDOW window, uint32_t message, uintptr_t wParam,
                                             uintptr_t lParam);
/** Called with the trigger status whenever the handheld's trigger changes. */
typedef void (*RFID_TRIGGER_CALLBACK)(uint32_t triggerStatus);

/**
 * Sets the function that receives the window messages the library sends (RFID_SetTXMessage(),
 * RFID_SetRXMessage(), RFID_SetStatusMessage(), RFID_EnableTriggerMessage()); NULL drops them. It is
 * called from the library's threads.
 *
 * @param callback the receiver, or NULL.
 */
RFIDLINK_API void RFID_SetWindowMessageCallback(RFID_WINDOW_MESSAGE_CALLBACK callback);

/** @} */

/** @name Named events
 * @{ */

/**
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
/** Longest name of a named event, in characters. */
#define RFID_NAMED_EVENT_NAME_MAX 63u

/**
 * Opens the event of that name, creating it (not set) when no process has it open.
 *
 * @param name the name, at most RFID_NAMED_EVENT_NAME_MAX characters.
 * @return the event, or NULL on failure.
 */
RFIDLINK_API RFID_NAMED_EVENT RFID_OpenNamedEvent(const WCHAR *name);
/**
 * The same as RFID_OpenNamedEvent() with a UTF-8 name.
 *
 * @param name the name, at most RFID_NAMED_EVENT_NAME_MAX characters.
 * @return the event, or NULL on failure.
 */
RFIDLINK_API RFID_NAMED_EVENT RFID_OpenNamedEventA(const char *name);
/**
 * Sets the event: every process waiting on it is released until it is reset.
 *
 * @param event an event from RFID_OpenNamedEvent().
 * @return TRUE on success, FALSE for a bad event.
 */
RFIDLINK_API BOOL RFID_SetNamedEvent(RFID_NAMED_EVENT event);
/**
 * Resets the event.
 *
 * @param event an event from RFID_OpenNamedEvent().
 * @return TRUE on success, FALSE for a bad event.
 */
RFIDLINK_API BOOL RFID_ResetNamedEvent(RFID_NAMED_EVENT event);
/**
 * Waits until the event is set or the time-out passes; blocks the calling thread meanwhile.
 * RFID_WAIT_OBJECT_0 once set, RFID_WAIT_TIMEOUT, or RFID_WAIT_FAILED; INFINITE waits without limit.
 *
 * @param event an event from RFID_OpenNamedEvent().
 * @param timeoutMilliseconds how long to wait; INFINITE waits without limit.
 * @return RFID_WAIT_OBJECT_0 once set, RFID_WAIT_TIMEOUT, or RFID_WAIT_FAILED.
 */
RFIDLINK_API uint32_t RFID_WaitForNamedEvent(RFID_NAMED_EVENT event, uint32_t timeoutMilliseconds);
/**
 * Closes the event; it goes away with the last process that has it open. The event goes away with the
 * last process that has it open.
 *
 * @param event an event from RFID_OpenNamedEvent().
 */
RFIDLINK_API void RFID_CloseNamedEvent(RFID_NAMED_EVENT event);

/** @} */

/** @name Open and close
 * @{ */

/**
 * Opens a legacy handle (no reader yet: see RFID_OpenReader()).
 *
 * @param phHandle receives the new handle.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (@p phHandle NULL); RFID_NOMEM_ERROR (no room for another
 *         handle); RFID_ENGINE_BUSY.
 */
RFIDLINK_API RFID_STATUS RFID_Open(RFID_HANDLE32 *phHandle);
/**
 * Opens the reader: connects to the LLRP reader named by the handle's device capabilities and takes the
 * system-wide open flag. Blocks for the connection. Reader number 0 or 5084: port 5084 of
 * RFID_DEVCAP_IP_NAME; otherwise the port RFID_DEVCAP_IP_PORT.
 *
 * @param hHandle the legacy handle.
 * @param readerNumber 0 or 5084: port 5084 of RFID_DEVCAP_IP_NAME; otherwise the port
 *        RFID_DEVCAP_IP_PORT.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE; RFID_ENGINE_BUSY (a reader is open in the system, or the
 *         handle is busy); RFID_COMM_OPEN_ERROR (the connection failed); RFID_UNKNOWN_ERROR (the
 *         reader's capabilities could not be read).
 */
RFIDLINK_API RFID_STATUS RFID_OpenReader(RFID_HANDLE32 hHandle, uint32_t readerNumber);
/**
 * Closes the reader the handle opened and clears the system-wide open flag. Ends the handle's read
 * and filter threads, waiting for them.
 *
 * @param hHandle the legacy handle.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE; RFID_ENGINE_BUSY (the handle is busy, or the call comes
 *         from a tag filter's callback, whose thread would have to end itself); RFID_PORT_OPEN_ERROR (no
 *         reader open).
 */
RFIDLINK_API RFID_STATUS RFID_CloseReader(RFID_HANDLE32 hHandle);
/**
 * Closes a legacy handle (and its reader, if open). Clears *phHandle on success. A call of the handle
 * running in another thread is told to end (a read in progress stops, tag access attempts end) and the
 * close waits for it, so that the reader is never left open for the system.
 *
 * @param phHandle the handle; cleared on success.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (@p phHandle NULL, or an unknown handle); RFID_ENGINE_BUSY
 *         (called from a tag filter's callback of the handle; nothing is closed).
 */
RFIDLINK_API RFID_STATUS RFID_Close(RFID_HANDLE32 *phHandle);
/**
 * Finds the device: the terminal's own engine.
 *
 * @param hHandle the legacy handle.
 * @param pRecord receives the device.
 * @param phFind receives the search handle for RFID_FindClose().
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle, or a NULL pointer); RFID_ENGINE_BUSY
 *         (a reader is open, or another call holds the handle for more than 500 ms); RFID_NOMEM_ERROR.
 */
RFIDLINK_API RFID_STATUS RFID_FindFirst(RFID_HANDLE32 hHandle, RFID_FIND_RECORD *pRecord,
                                        RFID_HANDLE32 *phFind);
/**
 * Exactly one device is ever found: always RFID_UNKNOWN_CMD_LENGTH.
 *
 * @return RFID_UNKNOWN_CMD_LENGTH.
 */
RFIDLINK_API RFID_STATUS RFID_FindNext(void);
/**
 * Ends a device search.
 *
 * @param hHandle the legacy handle.
 * @param hFind the search handle from RFID_FindFirst().
 * @return RFID_SUCCESS, or RFID_INVALID_HANDLE (an unknown handle or search handle).
 */
RFIDLINK_API RFID_STATUS RFID_FindClose(RFID_HANDLE32 hHandle, RFID_HANDLE32 hFind);
/**
 * A constant text for every status; "Unknown error" for codes without one.
 *
 * @param hHandle a legacy handle (not used for the text).
 * @param status a legacy status.
 * @return the text, constant for the life of the process; the caller must not free it.
 */
RFIDLINK_API const WCHAR *RFID_GetCommandStatusText(RFID_HANDLE32 hHandle, RFID_STATUS status);

/** @} */

/** @name Capabilities
 * @{ */

/**
 * Copies the system-wide capability summary.
 *
 * @param hHandle the legacy handle.
 * @param pCaps receives the summary.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_GetCaps(RFID_HANDLE32 hHandle, RFID_CAPS_BLOCK *pCaps);
/**
 * Lists the plain capability identifiers. Without an array or with *pCount 0: *pCount =
 * RFID_CAP_PLAIN_COUNT.
 *
 * @param hHandle the legacy handle.
 * @param pIds room for *pCount identifiers, or NULL.
 * @param pCount in: room in @p pIds; out: identifiers written (or needed).
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_GetCapList(RFID_HANDLE32 hHandle, uint32_t *pIds, uint32_t *pCount);
/**
 * Describes one capability.
 *
 * @param hHandle the legacy handle.
 * @param capId a capability identifier.
 * @param pInfo receives the description.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range);
 *         RFID_CAP_NOT_SUPPORTED (an unknown identifier).
 */
RFIDLINK_API RFID_STATUS RFID_GetCapInfo(RFID_HANDLE32 hHandle, uint32_t capId, CAP_INFO *pInfo);
/**
 * The buffer holds *pCount elements of bufferBytes / *pCount bytes each (1, 2 or 4, at least the
 * capability's element size); *pCount becomes the number of elements returned.
 *
 * @param hHandle the legacy handle.
 * @param capId a capability identifier.
 * @param pCount in: elements @p pBuffer holds; out: elements returned.
 * @param bufferBytes bytes of @p pBuffer.
 * @param pBuffer receives the value.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range);
 *         RFID_CAP_NOT_SUPPORTED; RFID_BUFFER_TOO_SMALL.
 */
RFIDLINK_API RFID_STATUS RFID_GetCapCurrValue(RFID_HANDLE32 hHandle, uint32_t capId, uint32_t *pCount,
                                              uint32_t bufferBytes, void *pBuffer);
/**
 * Sets a capability's current value (and its effect on the reader when one is open).
 *
 * @param hHandle the legacy handle.
 * @param capId a capability identifier.
 * @param count elements in @p pBuffer.
 * @param bufferBytes bytes of @p pBuffer.
 * @param pBuffer the value, elements of bufferBytes / count bytes.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range);
 *         RFID_CAP_NOT_SUPPORTED; RFID_CAP_READ_ONLY; or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_SetCapCurrValue(RFID_HANDLE32 hHandle, uint32_t capId, uint32_t count,
                                              uint32_t bufferBytes, const void *pBuffer);
/**
 * A capability's default value, laid out as for RFID_GetCapCurrValue().
 *
 * @param hHandle the legacy handle.
 * @param capId a capability identifier.
 * @param pCount in: elements @p pBuffer holds; out: elements returned.
 * @param bufferBytes bytes of @p pBuffer.
 * @param pBuffer receives the value.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range);
 *         RFID_CAP_NOT_SUPPORTED; RFID_BUFFER_TOO_SMALL.
 */
RFIDLINK_API RFID_STATUS RFID_GetCapDfltValue(RFID_HANDLE32 hHandle, uint32_t capId, uint32_t *pCount,
                                              uint32_t bufferBytes, void *pBuffer);
/**
 * The capability's current value back to its default.
 *
 * @param hHandle the legacy handle.
 * @param capId a capability identifier.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range);
 *         RFID_CAP_NOT_SUPPORTED; RFID_CAP_READ_ONLY.
 */
RFIDLINK_API RFID_STATUS RFID_SetCapDfltValue(RFID_HANDLE32 hHandle, uint32_t capId);
/**
 * Every capability's current value back to its default.
 *
 * @param hHandle the legacy handle.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_SetCapDflts(RFID_HANDLE32 hHandle);

/** @} */

/** @name Inventory, tag lists and filters
 * @{ */

/** Parameters RFID_ReadTagInventoryArray() takes. */
#define RFID_INVENTORY_PARAM_COUNT 7u

/**
 * Runs one read (inventory) with the handle's capabilities and adds the tags to the list. Blocks until
 * the read ended.
 *
 * @param hHandle the legacy handle.
 * @param pList the list the tags are added to.
 * @param clear TRUE: empty the list first.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_ReadTagInventory(RFID_HANDLE32 hHandle, TAG_LIST *pList, BOOL clear);
/**
 * As RFID_ReadTagInventory(), keeping the newest entries when the list is full.
 *
 * @param hHandle the legacy handle.
 * @param pList the list the tags are added to.
 * @param clear TRUE: empty the list first.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_ReadTagInventoryScroll(RFID_HANDLE32 hHandle, TAG_LIST *pList, BOOL clear);
/**
 * As RFID_ReadTagInventory() with the read parameters given instead of taken from the capabilities.
 *
 * @param hHandle the legacy handle.
 * @param pList the list the tags are added to.
 * @param clear TRUE: empty the list first.
 * @param method read method (RFID_READCAP_METHOD).
 * @param outLoop outer loop count (RFID_READCAP_OUTLOOP).
 * @param inLoop inner loop count (RFID_READCAP_INLOOP).
 * @param outLoopWakes wake-ups per outer loop (RFID_READCAP_OUTLOOPWAKES).
 * @param loopPostWakes wake-ups after each loop (RFID_READCAP_LOOPPOSTWAKES).
 * @param hopFlag frequency hop flag (RFID_READCAP_HOP_FLAG_1).
 * @param sleeps sleeps (RFID_READCAP_SLEEPS).
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_ReadTagInventoryParamList(RFID_HANDLE32 hHandle, TAG_LIST *pList, BOOL clear,
                                                        uint8_t method, uint8_t outLoop, uint8_t inLoop,
                                                        uint8_t outLoopWakes, uint8_t loopPostWakes,
                                                        uint8_t hopFlag, uint8_t sleeps);
/**
 * As RFID_ReadTagInventoryParamList() with the parameters in an array, in the same order.
 *
 * @param hHandle the legacy handle.
 * @param pList the list the tags are added to.
 * @param clear TRUE: empty the list first.
 * @param paramCount entries of @p pParams, RFID_INVENTORY_PARAM_COUNT.
 * @param pParams method, outLoop, inLoop, outLoopWakes, loopPostWakes, hopFlag, sleeps.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_ReadTagInventoryArray(RFID_HANDLE32 hHandle, TAG_LIST *pList, BOOL clear,
                                                    uint32_t paramCount, const uint8_t *pParams);
/**
 * As RFID_ReadTagInventory() into an extended list. Each TAG_ENTRY carries, after the tag ID,
 * RFID_READCAP_G2_MEM_BANK_WORD_LEN words of the memory bank RFID_TAGCAP_G2_MEM_BANK from word
 * RFID_TAGCAP_G2_WORD_POINTER on (by default the EPC bank's PC word and first EPC word), cut to fit
 * TAG_ENTRY::data; a tag whose read of them fails is left out.
 *
 * @param hHandle the legacy handle.
 * @param pList the list; its header gives its size.
 * @param clear TRUE: empty the list first.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_ReadTagInventoryEX(RFID_HANDLE32 hHandle, TAG_LIST_EX *pList, BOOL clear);
/**
 * Copies the system-wide tag block (the latest tag list of any process): its header, and as many
 * entries as the list's count asks for (at most its capacity and 200). The list keeps its capacity;
 * its count becomes the number of entries copied.
 *
 * @param hHandle the legacy handle.
 * @param pList receives the list; its count says how many entries it has room for.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_GetTagList(RFID_HANDLE32 hHandle, TAG_LIST *pList);
/**
 * Reads one tag's ID.
 *
 * @param hHandle the legacy handle.
 * @param pTag receives the tag.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer;
 *         RFID_NO_TAG_FOUND.
 */
RFIDLINK_API RFID_STATUS RFID_GetTagID(RFID_HANDLE32 hHandle, TAG_ID *pTag);
/**
 * Reads one tag into an extended entry.
 *
 * @param hHandle the legacy handle.
 * @param pTag receives the tag; its header gives its size.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer;
 *         RFID_NO_TAG_FOUND.
 */
RFIDLINK_API RFID_STATUS RFID_GetTagIDEX(RFID_HANDLE32 hHandle, TAG_ENTRY *pTag);
/**
 * Adds a tag filter, applied to the tags of every read of the handle.
 *
 * @param hHandle the legacy handle.
 * @param name the filter's name.
 * @param bitCount bits of the pattern compared.
 * @param startBit first bit of the tag ID compared.
 * @param pattern the pattern, MSB first.
 * @param action RFID_FILTER_*.
 * @param callback called for each tag the filter lets pass, or NULL.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range);
 *         RFID_FILTER_EXISTS.
 */
RFIDLINK_API RFID_STATUS RFID_TagFilterAdd(RFID_HANDLE32 hHandle, const WCHAR *name, uint32_t bitCount,
                                           uint32_t startBit, const uint8_t *pattern, uint32_t action,
                                           TAG_FILTER_CALLBACK callback);
/**
 * As RFID_TagFilterAdd() with a callback that takes TAG_ENTRY records.
 *
 * @param hHandle the legacy handle.
 * @param name the filter's name.
 * @param bitCount bits of the pattern compared.
 * @param startBit first bit of the tag ID compared.
 * @param pattern the pattern, MSB first.
 * @param action RFID_FILTER_*.
 * @param callback called for each tag the filter lets pass, or NULL.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range);
 *         RFID_FILTER_EXISTS.
 */
RFIDLINK_API RFID_STATUS RFID_TagFilterAddEX(RFID_HANDLE32 hHandle, const WCHAR *name, uint32_t bitCount,
                                             uint32_t startBit, const uint8_t *pattern, uint32_t action,
                                             TAG_FILTER_CALLBACK_EX callback);
/**
 * Removes the tag filter with these values.
 *
 * @param hHandle the legacy handle.
 * @param bitCount bits of its pattern.
 * @param startBit its first bit.
 * @param pattern its pattern.
 * @param action its action.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range);
 *         RFID_FILTER_NOT_FOUND.
 */
RFIDLINK_API RFID_STATUS RFID_TagFilterRemove(RFID_HANDLE32 hHandle, uint32_t bitCount, uint32_t startBit,
                                              const uint8_t *pattern, uint32_t action);
/**
 * Removes the tag filter of that name.
 *
 * @param hHandle the legacy handle.
 * @param name its name.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range);
 *         RFID_FILTER_NOT_FOUND.
 */
RFIDLINK_API RFID_STATUS RFID_TagFilterRemoveByName(RFID_HANDLE32 hHandle, const WCHAR *name);
/**
 * Removes every tag filter of the handle.
 *
 * @param hHandle the legacy handle.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_TagFilterListFlush(RFID_HANDLE32 hHandle);

/** @} */

/** @name Bookkeeping, statistics, power and trigger
 * @{ */

/**
 * Copies the system-wide statistics.
 *
 * @param hHandle the legacy handle.
 * @param pStats receives the statistics.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_GetStats(RFID_HANDLE32 hHandle, RFID_STATS_BLOCK *pStats);
/**
 * Sets the system-wide statistics to 0 (version to 2).
 *
 * @param hHandle the legacy handle.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_ClearStats(RFID_HANDLE32 hHandle);
/**
 * The duty cycle figures of the reader.
 *
 * @param hHandle the legacy handle.
 * @param pValues receives 6 values.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_GetDutyCycleStats(RFID_HANDLE32 hHandle, uint32_t *pValues /* 6 values */);
/**
 * Registers the calling process as the monitor application of the system-wide blocks.
 *
 * @param hHandle the legacy handle.
 * @param phMonitor receives the monitor handle.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_RegisterMonitorEvent(RFID_HANDLE32 hHandle, RFID_HANDLE32 *phMonitor);
/**
 * Sends @p message to @p window (through the window message callback) each time a request goes to the
 * reader.
 *
 * @param hHandle the legacy handle.
 * @param window the window, or NULL to stop.
 * @param message the message number.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_SetTXMessage(RFID_HANDLE32 hHandle, RFID_WINDOW window, uint32_t message);
/**
 * Sends @p message to @p window each time an answer comes from the reader.
 *
 * @param hHandle the legacy handle.
 * @param window the window, or NULL to stop.
 * @param message the message number.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_SetRXMessage(RFID_HANDLE32 hHandle, RFID_WINDOW window, uint32_t message);
/**
 * Sends @p message to @p window with each status the reader reports.
 *
 * @param hHandle the legacy handle.
 * @param window the window, or NULL to stop.
 * @param message the message number.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_SetStatusMessage(RFID_HANDLE32 hHandle, RFID_WINDOW window, uint32_t message);
/**
 * The reader's power state.
 *
 * @param hHandle the legacy handle.
 * @param pState receives the state.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_GetPowerState(RFID_HANDLE32 hHandle, uint8_t *pState);
/**
 * Sets the reader's power state.
 *
 * @param hHandle the legacy handle.
 * @param state the state.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_SetPowerState(RFID_HANDLE32 hHandle, uint32_t state);
/**
 * Switches the reader's RF power on.
 *
 * @param hHandle the legacy handle.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_SetRFPowerState(RFID_HANDLE32 hHandle);
/**
 * The reader's RF power state.
 *
 * @param hHandle the legacy handle.
 * @param pState receives the state.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_GetRFPowerState(RFID_HANDLE32 hHandle, uint32_t *pState);
/**
 * The reader number the handle opened.
 *
 * @param hHandle the legacy handle.
 * @param pNumber receives the number.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_GetReaderNumber(RFID_HANDLE32 hHandle, uint32_t *pNumber);
/**
 * Stores the reader number.
 *
 * @param hHandle the legacy handle.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_SetReaderNumber(RFID_HANDLE32 hHandle);
/**
 * Restarts the reader.
 *
 * @param hHandle the legacy handle.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_Reboot(RFID_HANDLE32 hHandle);
/**
 * The RF attenuation.
 *
 * @param hHandle the legacy handle.
 * @param pAttenuation receives the attenuation.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_GetRFAttenuation(RFID_HANDLE32 hHandle, uint8_t *pAttenuation);
/**
 * Sets the RF attenuation.
 *
 * @param hHandle the legacy handle.
 * @param attenuation the attenuation.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_SetRFAttenuation(RFID_HANDLE32 hHandle, uint8_t attenuation);
/**
 * Selects the transmit channel.
 *
 * @param hHandle the legacy handle.
 * @param channel the channel.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_SelectTxChannel(RFID_HANDLE32 hHandle, uint8_t channel);
/**
 * Sets @p event whenever a GPI port of @p portMask changes.
 *
 * @param hHandle the legacy handle.
 * @param event an event from RFID_CreateEvent(), or NULL to stop.
 * @param portMask the ports, one bit each.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_SetGPIDetection(RFID_HANDLE32 hHandle, RFID_EVENT_HANDLE event,
                                              uint32_t portMask);
/**
 * Updates the reader's firmware from a file.
 *
 * @param hHandle the legacy handle.
 * @param path the firmware file.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer;
 *         RFID_FLASHFILE_ERROR.
 */
RFIDLINK_API RFID_STATUS RFID_FlashFirmware(RFID_HANDLE32 hHandle, const WCHAR *path);
/**
 * Stops a firmware update.
 *
 * @param hHandle the legacy handle.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer.
 */
RFIDLINK_API RFID_STATUS RFID_FlashFirmwareStop(RFID_HANDLE32 hHandle);
/**
 * Sends @p message to @p window whenever the handheld's trigger changes.
 *
 * @param phTrigger receives (enable) or gives (disable) the trigger handle.
 * @param hHandle the legacy handle.
 * @param enable TRUE to start, FALSE to stop.
 * @param window the window.
 * @param message the message number.
 * @param triggerMask the trigger states reported.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_EnableTriggerMessage(RFID_HANDLE32 *phTrigger, RFID_HANDLE32 hHandle,
                                                   BOOL enable, RFID_WINDOW window, uint32_t message,
                                                   uint32_t triggerMask);
/**
 * Calls @p callback whenever the handheld's trigger changes.
 *
 * @param phTrigger receives (enable) or gives (disable) the trigger handle.
 * @param hHandle the legacy handle.
 * @param enable TRUE to start, FALSE to stop.
 * @param callback the function, called from the library's thread.
 * @param triggerMask the trigger states reported.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_EnableTriggerCallback(RFID_HANDLE32 *phTrigger, RFID_HANDLE32 hHandle,
                                                    BOOL enable, RFID_TRIGGER_CALLBACK callback,
                                                    uint32_t triggerMask);

/** @} */

/** @name Tag masks and tag access
 * @{ */

/**
 * Sets the tag mask (a Gen2 select record) that reads and tag access use.
 *
 * @param hHandle the legacy handle.
 * @param pMask the mask; its header gives its size.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_SetTagMaskEX(RFID_HANDLE32 hHandle, const TAG_MASK_EX *pMask);
/**
 * Sets the tag mask in the older form (an EPC mask).
 *
 * @param hHandle the legacy handle.
 * @param pMask the mask.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_SetTagMask(RFID_HANDLE32 hHandle, const TAG_MASK *pMask);
/**
 * The tag mask in force.
 *
 * @param hHandle the legacy handle.
 * @param pMask receives the mask; its header gives its size.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_GetTagMaskEX(RFID_HANDLE32 hHandle, TAG_MASK_EX *pMask);
/**
 * The tag mask in force, in the older form.
 *
 * @param hHandle the legacy handle.
 * @param pMask receives the mask.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_GetTagMask(RFID_HANDLE32 hHandle, TAG_MASK *pMask);
/**
 * Removes the tag mask.
 *
 * @param hHandle the legacy handle.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PARAM_ERROR (a NULL pointer or a value out of range).
 */
RFIDLINK_API RFID_STATUS RFID_RemoveTagMaskEX(RFID_HANDLE32 hHandle);
/**
 * Attempts 0: the capability RFID_WRITECAP_PROG_ATTEMPTS (and LOCK, KILL below).
 *
 * @param hHandle the legacy handle.
 * @param pData the tag ID to write.
 * @param dataLength bytes of @p pData.
 * @param reserved not used; 0.
 * @param attempts attempts, 0: RFID_WRITECAP_PROG_ATTEMPTS.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer;
 *         RFID_NO_TAG_FOUND; RFID_TAG_LOCKED; RFID_TAG_VERIFY_ERROR.
 */
RFIDLINK_API RFID_STATUS RFID_ProgramTags(RFID_HANDLE32 hHandle, const uint8_t *pData, uint32_t dataLength,
                                          uint32_t reserved, uint8_t attempts);
/**
 * Locks the tag in the field as RFID_WRITECAP_G2_LOCK_MASK and RFID_WRITECAP_G2_LOCK_ACTION say.
 *
 * @param hHandle the legacy handle.
 * @param reserved1 not used; 0.
 * @param reserved2 not used; 0.
 * @param attempts attempts, 0: RFID_WRITECAP_LOCK_ATTEMPTS.
 * @param noPassword TRUE: without the access password.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer;
 *         RFID_NO_TAG_FOUND; RFID_LOCK_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_LockTag(RFID_HANDLE32 hHandle, uint32_t reserved1, uint32_t reserved2,
                                      uint8_t attempts, BOOL noPassword);
/**
 * Kills a tag with the kill password RFID_TAGCAP_G2_KILL_PASSWORD.
 *
 * @param hHandle the legacy handle.
 * @param pTag the tag (a TAG_ID).
 * @param reserved1 not used; 0.
 * @param reserved2 not used; 0.
 * @param attempts attempts, 0: RFID_WRITECAP_KILL_ATTEMPTS.
 * @param noPassword TRUE: without the access password.
 * @return RFID_SUCCESS; RFID_INVALID_HANDLE (an unknown handle); RFID_ENGINE_BUSY (another call holds
 *         the handle for more than 500 ms); RFID_PORT_OPEN_ERROR (no reader open); RFID_PARAM_ERROR (a
 *         NULL pointer or a value out of range); or the legacy status of the reader's answer;
 *         RFID_NO_TAG_FOUND; RFID_KILL_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_KillTag(RFID_HANDLE32 hHandle, const void *pTag, uint32_t reserved1,
                                      uint32_t reserved2, uint8_t attempts, BOOL noPassword);
/**
 * Always RFID_UNKNOWN_CMD_CODE.
 *
 * @return RFID_UNKNOWN_CMD_CODE.
 */
RFIDLINK_API RFID_STATUS RFID_EraseTag(void);

/** @} */

#ifdef __cplusplus
}

/** A legacy handle that opens with the object and closes with it (C++ only). */
class CRFIDReader {
public:
    /** Opens the handle (RFID_Open()); m_handle stays 0 when that fails. */
    CRFIDReader() { (void)RFID_Open(&m_handle); }
    /** Closes the handle and its reader (RFID_Close()). */
    virtual ~CRFIDReader() { (void)RFID_Close(&m_handle); }
    CRFIDReader(const CRFIDReader &) = delete;
    CRFIDReader &operator=(const CRFIDReader &) = delete;

    RFID_HANDLE32 m_handle = 0; /**< The legacy handle, for every RFID_* call of the set. */
};
#endif

/** @} */

#endif /* RFIDLINK_LEGACY_H */
