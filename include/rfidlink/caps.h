/*
 * Reader capabilities (RFID_GetReaderCapsW / RFID_GetReaderCapsA).
 *
 * The record describes the reader as it announced itself at connect: its
 * identity and firmware, antennas and GPIO ports, what it supports, and the
 * tables other calls index into (receive sensitivity, transmit power, RF
 * modes, hop tables and fixed frequencies, duty cycles) together with the
 * reader's module versions. Every pointer in the record refers to storage
 * owned by the reader: valid until RFID_Disconnect, never freed by the
 * caller, and the same on every call. A table the reader did not announce
 * has the count 0 and no pointer.
 */
#ifndef RFIDLINK_CAPS_H
#define RFIDLINK_CAPS_H

#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* How the reader names itself. */
#define READER_ID_MAC 0u /* id: the MAC address as "00:11:22:33:44:55" */
#define READER_ID_EPC 1u /* id: the EPC identifier as text */

typedef struct _READER_ID {
    uint32_t type; /* READER_ID_MAC or READER_ID_EPC */
    WCHAR value[MAX_PATH];
} READER_ID;

/* Receive sensitivity values in dB, in the reader's order. */
typedef struct _RECEIVE_SENSITIVITY_TABLE {
    uint16_t numValues;
    int32_t *pReceiveSensitivityValueList;
} RECEIVE_SENSITIVITY_TABLE;

/* Transmit power levels in hundredths of a dBm, in the reader's order. */
typedef struct _TRANSMIT_POWER_LEVEL_TABLE {
    uint16_t numValues;
    int16_t *pPowerValueList;
} TRANSMIT_POWER_LEVEL_TABLE;

/* Values of RF_MODE_TABLE_ENTRY fields. */
#define DIVIDE_RATIO_8 0u
#define DIVIDE_RATIO_64_3 1u
#define MODULATION_FM0 0u
#define MODULATION_MV_2 1u
#define MODULATION_MV_4 2u
#define MODULATION_MV_8 3u
#define FORWARD_LINK_MODULATION_PR_ASK 0u
#define FORWARD_LINK_MODULATION_SSB_ASK 1u
#define FORWARD_LINK_MODULATION_DSB_ASK 2u

/* One RF mode of the reader. */
typedef struct _RF_MODE_TABLE_ENTRY {
    uint32_t modeIdentifier;
    uint32_t divideRatio;           /* DIVIDE_RATIO_* */
    uint32_t bdrValue;              /* backscatter data rate, bps */
    uint32_t modulation;            /* MODULATION_* */
    uint32_t forwardLinkModulation; /* FORWARD_LINK_MODULATION_* */
    uint32_t pieValue;              /* thousandths */
    uint32_t minTariValue;          /* ns */
    uint32_t maxTariValue;
    uint32_t stepTariValue;
    uint32_t spectralMaskIndicator;
    uint32_t epcHAGTCConformance; /* 0 or 1 */
    uint32_t reserved[4];
} RF_MODE_TABLE_ENTRY;

#define RF_MODE_PROTOCOL_EPC_C1G2 1u

typedef struct _RF_MODE_TABLE {
    uint16_t protocol; /* RF_MODE_PROTOCOL_EPC_C1G2 */
    uint16_t numEntries;
    RF_MODE_TABLE_ENTRY *pTableEntries;
} RF_MODE_TABLE;

typedef struct _RF_MODES {
    uint16_t numTables;
    RF_MODE_TABLE *pUHFTables;
} RF_MODES;

/* One frequency hop table: its identifier and frequencies in kHz. */
typedef struct _FREQ_HOP_TABLE {
    uint16_t hopTableID;
    uint16_t numFreq;
    uint32_t *pFreqList;
} FREQ_HOP_TABLE;

typedef struct _FREQ_HOP_INFO {
    uint16_t numTables;
    FREQ_HOP_TABLE *pFreqTables;
} FREQ_HOP_INFO;

/* The channels of a reader that does not hop, in kHz. */
typedef struct _FIXED_FREQ_INFO {
    uint16_t numFreq;
    uint32_t *pFreqList;
} FIXED_FREQ_INFO;

/* Duty cycles in percent; RFID_SetDutyCycle takes an index into it. */
typedef struct _DUTY_CYCLE_TABLE {
    uint16_t numValues;
    uint16_t *pDutyCycleValueList;
    uint32_t reserved[4];
} DUTY_CYCLE_TABLE;

/* One software or hardware module of the reader and its version. */
typedef struct _VERSION_INFO {
    WCHAR moduleName[MAX_PATH];
    WCHAR moduleVersion[MAX_PATH];
} VERSION_INFO;

typedef struct _VERSION_LIST {
    uint16_t numModules;
    VERSION_INFO *pVersionList;
    uint32_t reserved[4];
} VERSION_LIST;

/* The same with UTF-8 texts of at most MAX_PATH bytes, terminator included. */
typedef struct _VERSION_INFOA {
    char moduleName[MAX_PATH];
    char moduleVersion[MAX_PATH];
} VERSION_INFOA;

typedef struct _VERSION_LISTA {
    uint16_t numModules;
    VERSION_INFOA *pVersionList;
    uint32_t reserved[4];
} VERSION_LISTA;

/* The reader's capabilities with wide texts. Fields named reserved carry no data. */
typedef struct _READER_CAPS {
    uint8_t reserved1[8];
    READER_ID readerID;
    WCHAR firmWareVersion[MAX_PATH];
    WCHAR modelName[MAX_PATH]; /* the reader's model number as decimal text */
    uint16_t numAntennas;
    uint16_t numGPIs;
    uint16_t numGPOs;
    BOOLEAN utcClockSupported;
    RECEIVE_SENSITIVITY_TABLE receiveSensitivityTable;
    uint8_t reserved2[128];
    BOOLEAN blockEraseSupported;
    BOOLEAN blockWriteSupported;
    BOOLEAN stateAwareSingulationSupported;
    BOOLEAN recommissionSupported;
    BOOLEAN blockPermalockSupported;
    BOOLEAN writeUMISupported;
    BOOLEAN radioPowerControlSupported;
    uint16_t maxNumOperationsInAccessSequence;
    uint16_t maxNumPreFilters;
    RF_MODES rfModes;
    uint16_t countryCode;
    uint32_t communicationStandard; /* 1 to 9, 0 when unspecified or unknown */
    TRANSMIT_POWER_LEVEL_TABLE transmitPowerLevelTable;
    BOOLEAN hoppingEnabled;
    FREQ_HOP_INFO freqHopInfo;
    FIXED_FREQ_INFO fixedFreqInfo;
    BOOLEAN tagEventReportingSupported;
    BOOLEAN rssiFilterSupported;
    BOOLEAN nxpCommandsSupported;
    BOOLEAN tagLocatingSupported;
    DUTY_CYCLE_TABLE *pDutyCycleTable; /* NULL: the reader has none */
    BOOLEAN fujitsuCommandsSupported;
    BOOLEAN impinjCommandsSupported;
    BOOLEAN portalDirectionalitySupported;
    VERSION_LIST *pVersionInfo; /* NULL: the reader announced no versions */
    uint8_t reserved3[112];
} READER_CAPS;

/*
 * The narrow record. It carries the fields of READER_CAPS that older
 * applications read; the tag event and RSSI filter flags are only in the
 * wide record.
 */
typedef struct _READER_CAPSA {
    uint8_t reserved1[8];
    uint32_t readerIDType; /* READER_ID_MAC or READER_ID_EPC */
    char readerID[MAX_PATH];
    char firmWareVersion[MAX_PATH];
    char modelName[MAX_PATH];
    uint16_t numAntennas;
    uint16_t numGPIs;
    uint16_t numGPOs;
    BOOLEAN utcClockSupported;
    RECEIVE_SENSITIVITY_TABLE receiveSensitivityTable;
    uint8_t reserved2[128];
    BOOLEAN blockEraseSupported;
    BOOLEAN blockWriteSupported;
    BOOLEAN stateAwareSingulationSupported;
    BOOLEAN recommissionSupported;
    BOOLEAN blockPermalockSupported;
    BOOLEAN writeUMISupported;
    BOOLEAN radioPowerControlSupported;
    uint16_t maxNumOperationsInAccessSequence;
    uint16_t maxNumPreFilters;
    RF_MODES rfModes;
    uint16_t countryCode;
    uint32_t communicationStandard;
    TRANSMIT_POWER_LEVEL_TABLE transmitPowerLevelTable;
    BOOLEAN hoppingEnabled;
    FREQ_HOP_INFO freqHopInfo;
    FIXED_FREQ_INFO fixedFreqInfo;
    uint8_t reserved3[2];
    BOOLEAN nxpCommandsSupported;
    BOOLEAN tagLocatingSupported;
    DUTY_CYCLE_TABLE *pDutyCycleTable;
    BOOLEAN fujitsuCommandsSupported;
    BOOLEAN impinjCommandsSupported;
    VERSION_LISTA *pVersionInfo; /* built once per reader, the same on every call */
    BOOLEAN portalDirectionalitySupported;
} READER_CAPSA;

/*
 * The reader's capabilities: RFID_API_SUCCESS, RFID_API_PARAM_ERROR for a
 * NULL record, RFID_API_GET_CAP_FAILED when there is no capability answer of
 * the reader or it lacks a part the tables are built from,
 * RFID_API_INVALID_HANDLE for an unknown handle.
 */
RFIDLINK_API RFID_STATUS RFID_GetReaderCapsW(RFID_HANDLE32 hReader, READER_CAPS *lpReaderCaps);
RFIDLINK_API RFID_STATUS RFID_GetReaderCapsA(RFID_HANDLE32 hReader, READER_CAPSA *lpReaderCaps);

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_CAPS_H */
