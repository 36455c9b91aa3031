/*
 * Tag access: operation codes, memory banks and the parameter record of each
 * operation, the access-sequence entry, and the singulation control record.
 *
 * An application fills one parameter record per operation and either runs
 * it at once (RFID_Read, RFID_Write, ...) or adds it to an access sequence
 * with RFID_AddOperationToAccessSequence, which keeps its own copy of the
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

/* Memory banks of a Gen2 tag. */
typedef uint32_t MEMORY_BANK;
#define MEMORY_BANK_RESERVED 0u
#define MEMORY_BANK_EPC 1u
#define MEMORY_BANK_TID 2u
#define MEMORY_BANK_USER 3u

/* What an access operation does; each code takes the parameter record named beside it. */
typedef uint32_t ACCESS_OPERATION_CODE;
#define ACCESS_OPERATION_READ 0u                      /* READ_ACCESS_PARAMS */
#define ACCESS_OPERATION_WRITE 1u                     /* WRITE_ACCESS_PARAMS */
#define ACCESS_OPERATION_LOCK 2u                      /* LOCK_ACCESS_PARAMS */
#define ACCESS_OPERATION_KILL 3u                      /* KILL_ACCESS_PARAMS */
#define ACCESS_OPERATION_BLOCK_WRITE 4u               /* WRITE_ACCESS_PARAMS */
#define ACCESS_OPERATION_BLOCK_ERASE 5u               /* BLOCK_ERASE_ACCESS_PARAMS */
#define ACCESS_OPERATION_RECOMMISSION 6u              /* RECOMMISSION_ACCESS_PARAMS */
#define ACCESS_OPERATION_BLOCK_PERMALOCK 7u           /* BLOCK_PERMALOCK_ACCESS_PARAMS */
#define ACCESS_OPERATION_NXP_SET_EAS 8u               /* NXP_SET_EAS_PARAMS */
#define ACCESS_OPERATION_NXP_READ_PROTECT 9u          /* NXP_READ_PROTECT_PARAMS */
#define ACCESS_OPERATION_NXP_RESET_READ_PROTECT 10u   /* NXP_RESET_READ_PROTECT_PARAMS */
#define ACCESS_OPERATION_FUJITSU_CHANGE_WORDLOCK 11u  /* FUJITSU_CHANGE_WORDLOCK_PARAMS */
#define ACCESS_OPERATION_FUJITSU_CHANGE_BLOCKLOCK 12u /* FUJITSU_CHANGE_BLOCKLOCK_PARAMS */
#define ACCESS_OPERATION_FUJITSU_READ_BLOCKLOCK 13u   /* FUJITSU_READ_BLOCKLOCK_PARAMS */
#define ACCESS_OPERATION_FUJITSU_BURST_WRITE 14u      /* FUJITSU_BURST_WRITE_PARAMS */
#define ACCESS_OPERATION_FUJITSU_BURST_ERASE 15u      /* FUJITSU_BURST_ERASE_PARAMS */
#define ACCESS_OPERATION_FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD 16u
/* FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD_PARAMS */
#define ACCESS_OPERATION_FUJITSU_AREA_READLOCK 17u  /* FUJITSU_AREA_READLOCK_PARAMS */
#define ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK 18u /* FUJITSU_AREA_WRITELOCK_PARAMS */
#define ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK_WOPASSWORD 19u
/* FUJITSU_AREA_WRITELOCK_WOPASSWORD_PARAMS */
#define ACCESS_OPERATION_IMPINJ_QT_WRITE 20u   /* IMPINJ_QT_PARAMS */
#define ACCESS_OPERATION_IMPINJ_QT_READ 21u    /* IMPINJ_QT_PARAMS */
#define ACCESS_OPERATION_NXP_CHANGE_CONFIG 22u /* NXP_CHANGE_CONFIG_PARAMS */
#define ACCESS_OPERATION_NONE 255u             /* no operation; not allowed in a sequence */

typedef struct _READ_ACCESS_PARAMS {
    MEMORY_BANK memoryBank;
    uint16_t byteOffset; /* even */
    uint16_t byteCount;  /* even; 0 reads the whole bank */
    uint32_t accessPassword;
    uint8_t reserved[16];
} READ_ACCESS_PARAMS;

typedef struct _WRITE_ACCESS_PARAMS {
    MEMORY_BANK memoryBank;
    uint16_t byteOffset; /* even */
    uint8_t *pWriteData;
    uint16_t writeDataLength; /* bytes, even, not 0 */
    uint32_t accessPassword;
    uint8_t reserved[16];
} WRITE_ACCESS_PARAMS;

/* Lock: one privilege per lockable field, indexed by LOCK_FIELD_*. */
typedef uint32_t LOCK_PRIVILEGE;
#define LOCK_PRIVILEGE_NONE 0u /* leave the field as it is */
#define LOCK_PRIVILEGE_READ_WRITE 1u
#define LOCK_PRIVILEGE_PERMA_LOCK 2u
#define LOCK_PRIVILEGE_PERMA_UNLOCK 3u
#define LOCK_PRIVILEGE_UNLOCK 4u

#define LOCK_FIELD_KILL_PASSWORD 0u
#define LOCK_FIELD_ACCESS_PASSWORD 1u
#define LOCK_FIELD_EPC_MEMORY 2u
#define LOCK_FIELD_TID_MEMORY 3u
#define LOCK_FIELD_USER_MEMORY 4u
#define LOCK_FIELD_COUNT 5u

typedef struct _LOCK_ACCESS_PARAMS {
    LOCK_PRIVILEGE privilege[LOCK_FIELD_COUNT];
    uint32_t accessPassword;
} LOCK_ACCESS_PARAMS;

typedef struct _KILL_ACCESS_PARAMS {
    uint32_t killPassword;
} KILL_ACCESS_PARAMS;

typedef struct _BLOCK_ERASE_ACCESS_PARAMS {
    MEMORY_BANK memoryBank;
    uint16_t byteOffset;
    uint16_t byteCount;
    uint32_t accessPassword;
} BLOCK_ERASE_ACCESS_PARAMS;

typedef struct _RECOMMISSION_ACCESS_PARAMS {
    uint32_t killPassword;
    uint32_t opCode; /* 1 to 7: the recommission bits */
} RECOMMISSION_ACCESS_PARAMS;

typedef struct _BLOCK_PERMALOCK_ACCESS_PARAMS {
    MEMORY_BANK memoryBank;
    BOOLEAN readLock;
    uint16_t blockPointer;
    uint16_t blockRange;
    uint32_t accessPassword;
    uint8_t *pMask;
    uint16_t maskLength; /* bytes */
    uint8_t reserved[16];
} BLOCK_PERMALOCK_ACCESS_PARAMS;

typedef struct _NXP_SET_EAS_PARAMS {
    uint32_t accessPassword;
    BOOLEAN EASState;
} NXP_SET_EAS_PARAMS;

typedef struct _NXP_READ_PROTECT_PARAMS {
    uint32_t accessPassword;
} NXP_READ_PROTECT_PARAMS;

typedef struct _NXP_RESET_READ_PROTECT_PARAMS {
    uint32_t accessPassword;
} NXP_RESET_READ_PROTECT_PARAMS;

typedef struct _NXP_CHANGE_CONFIG_PARAMS {
    uint32_t accessPassword;
    uint16_t NXPChangeConfigWord;
} NXP_CHANGE_CONFIG_PARAMS;

typedef struct _FUJITSU_CHANGE_WORDLOCK_PARAMS {
    MEMORY_BANK memoryBank;
    uint16_t byteOffset; /* a multiple of 4 */
    uint8_t payloadAction;
    uint8_t payloadMask;
    uint32_t blockGroupPassword;
} FUJITSU_CHANGE_WORDLOCK_PARAMS;

typedef struct _FUJITSU_CHANGE_BLOCKLOCK_PARAMS {
    uint8_t blockGroupPointer; /* below 32 */
    uint16_t payloadAction;
    uint16_t payloadMask;
    uint32_t blockGroupPassword;
} FUJITSU_CHANGE_BLOCKLOCK_PARAMS;

typedef struct _FUJITSU_READ_BLOCKLOCK_PARAMS {
    uint8_t blockGroupPointer; /* below 32 */
} FUJITSU_READ_BLOCKLOCK_PARAMS;

typedef WRITE_ACCESS_PARAMS FUJITSU_BURST_WRITE_PARAMS;
typedef BLOCK_ERASE_ACCESS_PARAMS FUJITSU_BURST_ERASE_PARAMS;

typedef struct _FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD_PARAMS {
    uint8_t blockOrAreaGroupPointer; /* below 32 */
    uint32_t newPassword;
    uint32_t currentPassword;
} FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD_PARAMS;

typedef struct _FUJITSU_AREA_READLOCK_PARAMS {
    uint8_t areaGroupIndex; /* below 16 */
    uint16_t payloadAction;
    uint16_t payloadMask;
    uint32_t areaGroupPassword;
} FUJITSU_AREA_READLOCK_PARAMS;

typedef FUJITSU_AREA_READLOCK_PARAMS FUJITSU_AREA_WRITELOCK_PARAMS;

typedef struct _FUJITSU_AREA_WRITELOCK_WOPASSWORD_PARAMS {
    uint8_t areaGroupIndex; /* below 16 */
    uint16_t payloadAction;
} FUJITSU_AREA_WRITELOCK_WOPASSWORD_PARAMS;

typedef struct _IMPINJ_QT_PARAMS {
    uint32_t accessPassword;
    BOOLEAN QTPersist;      /* write only */
    uint16_t QTControlData; /* write only */
} IMPINJ_QT_PARAMS;

/* One operation of an access sequence: the code and its parameter record. */
typedef struct _ACCESS_SEQUENCE_OPERATION {
    ACCESS_OPERATION_CODE operationCode;
    void *operationParams; /* the record named beside the code */
} ACCESS_SEQUENCE_OPERATION;

/*
 * How an antenna singulates tags: the Gen2 session, the expected tag
 * population and, with stateAware set, the inventory state and SL flag the
 * inventory rounds target. RFID_SetSingulationControl makes the next
 * inventory use it.
 */
typedef struct _SINGULATION_CONTROL {
    uint32_t session; /* 0 to 3 */
    uint16_t tagPopulation;
    uint16_t tagTransitTime;
    BOOLEAN stateAware;
    uint32_t inventoryState;
    uint32_t slFlag;
    uint8_t reserved[16];
} SINGULATION_CONTROL;

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_ACCESS_H */
