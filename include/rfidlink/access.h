/**
 * @file rfidlink/access.h
 * @brief Tag access records: operation codes, memory banks, the parameter
 * record of each operation, the access-sequence entry, and the singulation
 * control record.
 *
 * An application fills one parameter record per operation and either runs
 * it at once (RFID_Read(), RFID_Write(), ...) or adds it to an access sequence
 * with RFID_AddOperationToAccessSequence(), which keeps its own copy of the
 * record and of the data the record points at. Data buffers are byte arrays
 * written to the tag as big-endian 16-bit words, two bytes per word; offsets
 * and lengths are in bytes.
 */
#ifndef RFIDLINK_ACCESS_H
#define RFIDLINK_ACCESS_H

#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup rfidlink_access_records Tag access records
 * @brief Memory banks, operation codes and the parameter record of each operation.
 * @{
 */

/** Memory banks of a Gen2 tag. */
typedef uint32_t MEMORY_BANK;
#define MEMORY_BANK_RESERVED 0u /**< Kill and access passwords. */
#define MEMORY_BANK_EPC 1u      /**< CRC, PC, EPC (and XPC). */
#define MEMORY_BANK_TID 2u      /**< Tag and vendor identification. */
#define MEMORY_BANK_USER 3u     /**< User memory. */

/** What an access operation does; each code takes the parameter record named beside it. */
typedef uint32_t ACCESS_OPERATION_CODE;
#define ACCESS_OPERATION_READ 0u                      /**< READ_ACCESS_PARAMS. */
#define ACCESS_OPERATION_WRITE 1u                     /**< WRITE_ACCESS_PARAMS. */
#define ACCESS_OPERATION_LOCK 2u                      /**< LOCK_ACCESS_PARAMS. */
#define ACCESS_OPERATION_KILL 3u                      /**< KILL_ACCESS_PARAMS. */
#define ACCESS_OPERATION_BLOCK_WRITE 4u               /**< WRITE_ACCESS_PARAMS. */
#define ACCESS_OPERATION_BLOCK_ERASE 5u               /**< BLOCK_ERASE_ACCESS_PARAMS. */
#define ACCESS_OPERATION_RECOMMISSION 6u              /**< RECOMMISSION_ACCESS_PARAMS. */
#define ACCESS_OPERATION_BLOCK_PERMALOCK 7u           /**< BLOCK_PERMALOCK_ACCESS_PARAMS. */
#define ACCESS_OPERATION_NXP_SET_EAS 8u               /**< NXP_SET_EAS_PARAMS. */
#define ACCESS_OPERATION_NXP_READ_PROTECT 9u          /**< NXP_READ_PROTECT_PARAMS. */
#define ACCESS_OPERATION_NXP_RESET_READ_PROTECT 10u   /**< NXP_RESET_READ_PROTECT_PARAMS. */
#define ACCESS_OPERATION_FUJITSU_CHANGE_WORDLOCK 11u  /**< FUJITSU_CHANGE_WORDLOCK_PARAMS. */
#define ACCESS_OPERATION_FUJITSU_CHANGE_BLOCKLOCK 12u /**< FUJITSU_CHANGE_BLOCKLOCK_PARAMS. */
#define ACCESS_OPERATION_FUJITSU_READ_BLOCKLOCK 13u   /**< FUJITSU_READ_BLOCKLOCK_PARAMS. */
#define ACCESS_OPERATION_FUJITSU_BURST_WRITE 14u      /**< FUJITSU_BURST_WRITE_PARAMS. */
#define ACCESS_OPERATION_FUJITSU_BURST_ERASE 15u      /**< FUJITSU_BURST_ERASE_PARAMS. */
/** FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD_PARAMS. */
#define ACCESS_OPERATION_FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD 16u
#define ACCESS_OPERATION_FUJITSU_AREA_READLOCK 17u  /**< FUJITSU_AREA_READLOCK_PARAMS. */
#define ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK 18u /**< FUJITSU_AREA_WRITELOCK_PARAMS. */
/** FUJITSU_AREA_WRITELOCK_WOPASSWORD_PARAMS. */
#define ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK_WOPASSWORD 19u
#define ACCESS_OPERATION_IMPINJ_QT_WRITE 20u   /**< IMPINJ_QT_PARAMS. */
#define ACCESS_OPERATION_IMPINJ_QT_READ 21u    /**< IMPINJ_QT_PARAMS. */
#define ACCESS_OPERATION_NXP_CHANGE_CONFIG 22u /**< NXP_CHANGE_CONFIG_PARAMS. */
#define ACCESS_OPERATION_NONE 255u             /**< No operation; not allowed in a sequence. */

/** Read: part of a memory bank. */
typedef struct _READ_ACCESS_PARAMS {
    MEMORY_BANK memoryBank;  /**< The bank read. */
    uint16_t byteOffset;     /**< First byte, even. */
    uint16_t byteCount;      /**< Bytes, even; 0 reads the whole bank. */
    uint32_t accessPassword; /**< The tag's access password; 0 when it has none. */
    uint8_t reserved[16];    /**< Not used. */
} READ_ACCESS_PARAMS;

/** Write (and block write): whole words into a memory bank. */
typedef struct _WRITE_ACCESS_PARAMS {
    MEMORY_BANK memoryBank;   /**< The bank written. */
    uint16_t byteOffset;      /**< First byte, even. */
    uint8_t *pWriteData;      /**< The data, writeDataLength bytes. */
    uint16_t writeDataLength; /**< Bytes, even, not 0. */
    uint32_t accessPassword;  /**< The tag's access password; 0 when it has none. */
    uint8_t reserved[16];     /**< Not used. */
} WRITE_ACCESS_PARAMS;

/** Lock: one privilege per lockable field, indexed by LOCK_FIELD_*. */
typedef uint32_t LOCK_PRIVILEGE;
#define LOCK_PRIVILEGE_NONE 0u         /**< Leave the field as it is. */
#define LOCK_PRIVILEGE_READ_WRITE 1u   /**< Writable (passwords: readable) only in the secured state. */
#define LOCK_PRIVILEGE_PERMA_LOCK 2u   /**< Locked for ever. */
#define LOCK_PRIVILEGE_PERMA_UNLOCK 3u /**< Unlocked for ever. */
#define LOCK_PRIVILEGE_UNLOCK 4u       /**< Unlocked. */

#define LOCK_FIELD_KILL_PASSWORD 0u   /**< LOCK_ACCESS_PARAMS::privilege index: the kill password. */
#define LOCK_FIELD_ACCESS_PASSWORD 1u /**< LOCK_ACCESS_PARAMS::privilege index: the access password. */
#define LOCK_FIELD_EPC_MEMORY 2u      /**< LOCK_ACCESS_PARAMS::privilege index: the EPC bank. */
#define LOCK_FIELD_TID_MEMORY 3u      /**< LOCK_ACCESS_PARAMS::privilege index: the TID bank. */
#define LOCK_FIELD_USER_MEMORY 4u     /**< LOCK_ACCESS_PARAMS::privilege index: the user bank. */
#define LOCK_FIELD_COUNT 5u           /**< Number of lockable fields. */

/** Lock: the privilege of each field. */
typedef struct _LOCK_ACCESS_PARAMS {
    LOCK_PRIVILEGE privilege[LOCK_FIELD_COUNT]; /**< Indexed by LOCK_FIELD_*. */
    uint32_t accessPassword;                    /**< The tag's access password. */
} LOCK_ACCESS_PARAMS;

/** Kill: the tag never answers again. */
typedef struct _KILL_ACCESS_PARAMS {
    uint32_t killPassword; /**< The tag's kill password, not 0. */
} KILL_ACCESS_PARAMS;

/** Block erase: words of a memory bank set to 0. */
typedef struct _BLOCK_ERASE_ACCESS_PARAMS {
    MEMORY_BANK memoryBank;  /**< The bank erased. */
    uint16_t byteOffset;     /**< First byte, even. */
    uint16_t byteCount;      /**< Bytes, even. */
    uint32_t accessPassword; /**< The tag's access password; 0 when it has none. */
} BLOCK_ERASE_ACCESS_PARAMS;

/** Recommission: disables parts of the tag for ever. */
typedef struct _RECOMMISSION_ACCESS_PARAMS {
    uint32_t killPassword; /**< The tag's kill password. */
    uint32_t opCode;       /**< 1 to 7: the recommission bits. */
} RECOMMISSION_ACCESS_PARAMS;

/** Block permalock: read or set the permalock bits of user memory blocks. */
typedef struct _BLOCK_PERMALOCK_ACCESS_PARAMS {
    MEMORY_BANK memoryBank;  /**< The bank (user memory). */
    BOOLEAN readLock;        /**< TRUE permalocks the masked blocks; FALSE reads their state. */
    uint16_t blockPointer;   /**< First block, in units of 16 blocks. */
    uint16_t blockRange;     /**< Blocks, in units of 16 blocks. */
    uint32_t accessPassword; /**< The tag's access password. */
    uint8_t *pMask;          /**< One bit per block, maskLength bytes. */
    uint16_t maskLength;     /**< Bytes of pMask. */
    uint8_t reserved[16];    /**< Not used. */
} BLOCK_PERMALOCK_ACCESS_PARAMS;

/** NXP: sets or clears the EAS bit. */
typedef struct _NXP_SET_EAS_PARAMS {
    uint32_t accessPassword; /**< The tag's access password. */
    BOOLEAN EASState;        /**< TRUE sets the EAS bit. */
} NXP_SET_EAS_PARAMS;

/** NXP: makes the tag's memory unreadable without its password. */
typedef struct _NXP_READ_PROTECT_PARAMS {
    uint32_t accessPassword; /**< The tag's access password. */
} NXP_READ_PROTECT_PARAMS;

/** NXP: lifts the read protection. */
typedef struct _NXP_RESET_READ_PROTECT_PARAMS {
    uint32_t accessPassword; /**< The tag's access password. */
} NXP_RESET_READ_PROTECT_PARAMS;

/** NXP: toggles bits of the configuration word. */
typedef struct _NXP_CHANGE_CONFIG_PARAMS {
    uint32_t accessPassword;      /**< The tag's access password. */
    uint16_t NXPChangeConfigWord; /**< The bits to toggle. */
} NXP_CHANGE_CONFIG_PARAMS;

/** Fujitsu: changes the word lock of a 4-byte group. */
typedef struct _FUJITSU_CHANGE_WORDLOCK_PARAMS {
    MEMORY_BANK memoryBank;      /**< The bank. */
    uint16_t byteOffset;         /**< A multiple of 4. */
    uint8_t payloadAction;       /**< Lock bits to set. */
    uint8_t payloadMask;         /**< Lock bits that change. */
    uint32_t blockGroupPassword; /**< The block group's password. */
} FUJITSU_CHANGE_WORDLOCK_PARAMS;

/** Fujitsu: changes the block locks of a block group. */
typedef struct _FUJITSU_CHANGE_BLOCKLOCK_PARAMS {
    uint8_t blockGroupPointer;   /**< Below 32. */
    uint16_t payloadAction;      /**< Lock bits to set. */
    uint16_t payloadMask;        /**< Lock bits that change. */
    uint32_t blockGroupPassword; /**< The block group's password. */
} FUJITSU_CHANGE_BLOCKLOCK_PARAMS;

/** Fujitsu: reads the block locks of a block group. */
typedef struct _FUJITSU_READ_BLOCKLOCK_PARAMS {
    uint8_t blockGroupPointer; /**< Below 32. */
} FUJITSU_READ_BLOCKLOCK_PARAMS;

/** Fujitsu burst write: as a write. */
typedef WRITE_ACCESS_PARAMS FUJITSU_BURST_WRITE_PARAMS;
/** Fujitsu burst erase: as a block erase. */
typedef BLOCK_ERASE_ACCESS_PARAMS FUJITSU_BURST_ERASE_PARAMS;

/** Fujitsu: changes a block or area group's password. */
typedef struct _FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD_PARAMS {
    uint8_t blockOrAreaGroupPointer; /**< Below 32. */
    uint32_t newPassword;            /**< The new password. */
    uint32_t currentPassword;        /**< The password in force. */
} FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD_PARAMS;

/** Fujitsu: changes the read locks of an area group. */
typedef struct _FUJITSU_AREA_READLOCK_PARAMS {
    uint8_t areaGroupIndex;     /**< Below 16. */
    uint16_t payloadAction;     /**< Lock bits to set. */
    uint16_t payloadMask;       /**< Lock bits that change. */
    uint32_t areaGroupPassword; /**< The area group's password. */
} FUJITSU_AREA_READLOCK_PARAMS;

/** Fujitsu: changes the write locks of an area group; as the read lock record. */
typedef FUJITSU_AREA_READLOCK_PARAMS FUJITSU_AREA_WRITELOCK_PARAMS;

/** Fujitsu: sets write locks of an area group without its password. */
typedef struct _FUJITSU_AREA_WRITELOCK_WOPASSWORD_PARAMS {
    uint8_t areaGroupIndex; /**< Below 16. */
    uint16_t payloadAction; /**< Lock bits to set. */
} FUJITSU_AREA_WRITELOCK_WOPASSWORD_PARAMS;

/** Impinj QT: reads or writes the QT control word (public or private memory profile). */
typedef struct _IMPINJ_QT_PARAMS {
    uint32_t accessPassword; /**< The tag's access password. */
    BOOLEAN QTPersist;       /**< Write only: TRUE keeps the setting over power cycles. */
    uint16_t QTControlData;  /**< Write only: the control word. */
} IMPINJ_QT_PARAMS;

/** One operation of an access sequence: the code and its parameter record. */
typedef struct _ACCESS_SEQUENCE_OPERATION {
    ACCESS_OPERATION_CODE operationCode; /**< ACCESS_OPERATION_* (not NONE). */
    void *operationParams;               /**< The record named beside the code. */
} ACCESS_SEQUENCE_OPERATION;

/**
 * How an antenna singulates tags: the Gen2 session, the expected tag
 * population and, with stateAware set, the inventory state and SL flag the
 * inventory rounds target. RFID_SetSingulationControl() makes the next
 * inventory use it.
 */
typedef struct _SINGULATION_CONTROL {
    uint32_t session;        /**< Gen2 session, 0 to 3. */
    uint16_t tagPopulation;  /**< Tags expected in the field. */
    uint16_t tagTransitTime; /**< Time a tag is expected to stay in the field, ms. */
    BOOLEAN stateAware;      /**< TRUE: target inventoryState and slFlag. */
    uint32_t inventoryState; /**< With stateAware: 0 state A, 1 state B. */
    uint32_t slFlag;         /**< With stateAware: 0 SL asserted, 1 SL deasserted. */
    uint8_t reserved[16];    /**< Not used. */
} SINGULATION_CONTROL;

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_ACCESS_H */
