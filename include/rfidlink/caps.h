/**
 * @file rfidlink/caps.h
 * @brief Reader capabilities (RFID_GetReaderCapsW() / RFID_GetReaderCapsA()).
 *
 * The record describes the reader as it announced itself at connect: its
 * identity and firmware, antennas and GPIO ports, what it supports, and the
 * tables other calls index into (receive sensitivity, transmit power, RF
 * modes, hop tables and fixed frequencies, duty cycles) together with the
 * reader's module versions. Every pointer in the record refers to storage
 * owned by the reader: valid until RFID_Disconnect(), never freed by the
 * caller, and the same on every call. A table the reader did not announce
 * has the count 0 and no pointer.
 */
#ifndef RFIDLINK_CAPS_H
#define RFIDLINK_CAPS_H

#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup rfidlink_caps Capabilities
 * @brief What a reader is and supports, and the tables the settings index into.
 * @{
 */

/** READER_ID::type: the id is the MAC address as "00:11:22:33:44:55". */
#define READER_ID_MAC 0u
/** READER_ID::type: the id is the EPC identifier as text. */
#define READER_ID_EPC 1u

/** How the reader names itself. */
typedef struct _READER_ID {
    uint32_t type;         /**< READER_ID_MAC or READER_ID_EPC. */
    WCHAR value[MAX_PATH]; /**< The identifier as text. */
} READER_ID;

/** Receive sensitivity values in dB, in the reader's order. */
typedef struct _RECEIVE_SENSITIVITY_TABLE {
    uint16_t numValues;                    /**< Entries in the list. */
    int32_t *pReceiveSensitivityValueList; /**< The values, in dB. */
} RECEIVE_SENSITIVITY_TABLE;

/** Transmit power levels in hundredths of a dBm, in the reader's order. */
typedef struct _TRANSMIT_POWER_LEVEL_TABLE {
    uint16_t numValues;       /**< Entries in the list. */
    int16_t *pPowerValueList; /**< The levels, in hundredths of a dBm. */
} TRANSMIT_POWER_LEVEL_TABLE;

/** RF_MODE_TABLE_ENTRY::divideRatio: DR = 8. */
#define DIVIDE_RATIO_8 0u
/** RF_MODE_TABLE_ENTRY::divideRatio: DR = 64/3. */
#define DIVIDE_RATIO_64_3 1u
/** RF_MODE_TABLE_ENTRY::modulation: FM0. */
#define MODULATION_FM0 0u
/** RF_MODE_TABLE_ENTRY::modulation: Miller, 2 subcarrier cycles per symbol. */
#define MODULATION_MV_2 1u
/** RF_MODE_TABLE_ENTRY::modulation: Miller, 4 subcarrier cycles per symbol. */
#define MODULATION_MV_4 2u
/** RF_MODE_TABLE_ENTRY::modulation: Miller, 8 subcarrier cycles per symbol. */
#define MODULATION_MV_8 3u
/** RF_MODE_TABLE_ENTRY::forwardLinkModulation: phase-reversal ASK. */
#define FORWARD_LINK_MODULATION_PR_ASK 0u
/** RF_MODE_TABLE_ENTRY::forwardLinkModulation: single-sideband ASK. */
#define FORWARD_LINK_MODULATION_SSB_ASK 1u
/** RF_MODE_TABLE_ENTRY::forwardLinkModulation: double-sideband ASK. */
#define FORWARD_LINK_MODULATION_DSB_ASK 2u

/** One RF mode of the reader. */
typedef struct _RF_MODE_TABLE_ENTRY {
    uint32_t modeIdentifier;        /**< The reader's identifier of the mode. */
    uint32_t divideRatio;           /**< DIVIDE_RATIO_*. */
    uint32_t bdrValue;              /**< Backscatter data rate, bps. */
    uint32_t modulation;            /**< MODULATION_*. */
    uint32_t forwardLinkModulation; /**< FORWARD_LINK_MODULATION_*. */
    uint32_t pieValue;              /**< PIE ratio, in thousandths. */
    uint32_t minTariValue;          /**< Shortest tari, ns. */
    uint32_t maxTariValue;          /**< Longest tari, ns. */
    uint32_t stepTariValue;         /**< Tari step, ns. */
    uint32_t spectralMaskIndicator; /**< The mode's spectral mask as the reader reports it. */
    uint32_t epcHAGTCConformance;   /**< 1 when the mode conforms to the EPC HAG TC, else 0. */
    uint32_t reserved[4];           /**< Not used. */
} RF_MODE_TABLE_ENTRY;

/** RF_MODE_TABLE::protocol: EPC Class 1 Gen2. */
#define RF_MODE_PROTOCOL_EPC_C1G2 1u

/** The RF modes of one air protocol. */
typedef struct _RF_MODE_TABLE {
    uint16_t protocol;                  /**< RF_MODE_PROTOCOL_EPC_C1G2. */
    uint16_t numEntries;                /**< Entries in the table. */
    RF_MODE_TABLE_ENTRY *pTableEntries; /**< The modes; RFID_SetRFMode() takes a position here. */
} RF_MODE_TABLE;

/** The reader's RF mode tables. */
typedef struct _RF_MODES {
    uint16_t numTables;        /**< Tables in the list. */
    RF_MODE_TABLE *pUHFTables; /**< The tables. */
} RF_MODES;

/** One frequency hop table: its identifier and frequencies in kHz. */
typedef struct _FREQ_HOP_TABLE {
    uint16_t hopTableID; /**< Identifier; RFID_SetAntennaConfig() takes it as the frequency index. */
    uint16_t numFreq;    /**< Frequencies in the list. */
    uint32_t *pFreqList; /**< The frequencies, kHz. */
} FREQ_HOP_TABLE;

/** The hop tables of a hopping reader. */
typedef struct _FREQ_HOP_INFO {
    uint16_t numTables;          /**< Tables in the list. */
    FREQ_HOP_TABLE *pFreqTables; /**< The tables. */
} FREQ_HOP_INFO;

/** The channels of a reader that does not hop, in kHz. */
typedef struct _FIXED_FREQ_INFO {
    uint16_t numFreq;    /**< Channels in the list. */
    uint32_t *pFreqList; /**< The channel frequencies, kHz; channel 1 is the first. */
} FIXED_FREQ_INFO;

/** Duty cycles in percent; RFID_SetDutyCycle() takes an index into it. */
typedef struct _DUTY_CYCLE_TABLE {
    uint16_t numValues;            /**< Entries in the list. */
    uint16_t *pDutyCycleValueList; /**< The duty cycles, percent. */
    uint32_t reserved[4];          /**< Not used. */
} DUTY_CYCLE_TABLE;

/** One software or hardware module of the reader and its version. */
typedef struct _VERSION_INFO {
    WCHAR moduleName[MAX_PATH];    /**< The module's name. */
    WCHAR moduleVersion[MAX_PATH]; /**< Its version. */
} VERSION_INFO;

/** The reader's module versions, wide texts. */
typedef struct _VERSION_LIST {
    uint16_t numModules;        /**< Entries in the list. */
    VERSION_INFO *pVersionList; /**< The modules. */
    uint32_t reserved[4];       /**< Not used. */
} VERSION_LIST;

/** The same with UTF-8 texts of at most MAX_PATH bytes, terminator included. */
typedef struct _VERSION_INFOA {
    char moduleName[MAX_PATH];    /**< The module's name. */
    char moduleVersion[MAX_PATH]; /**< Its version. */
} VERSION_INFOA;

/** The reader's module versions, UTF-8 texts. */
typedef struct _VERSION_LISTA {
    uint16_t numModules;         /**< Entries in the list. */
    VERSION_INFOA *pVersionList; /**< The modules. */
    uint32_t reserved[4];        /**< Not used. */
} VERSION_LISTA;

/** The reader's capabilities with wide texts. Fields named reserved carry no data. */
typedef struct _READER_CAPS {
    uint8_t reserved1[8];                               /**< Not used. */
    READER_ID readerID;                                 /**< How the reader names itself. */
    WCHAR firmWareVersion[MAX_PATH];                    /**< Firmware version text. */
    WCHAR modelName[MAX_PATH];                          /**< The reader's model number as decimal text. */
    uint16_t numAntennas;                               /**< Antennas, numbered from 1. */
    uint16_t numGPIs;                                   /**< GPI ports, numbered from 1. */
    uint16_t numGPOs;                                   /**< GPO ports, numbered from 1. */
    BOOLEAN utcClockSupported;                          /**< Tag times are UTC (else reader uptime). */
    RECEIVE_SENSITIVITY_TABLE receiveSensitivityTable;  /**< Receive sensitivity values. */
    uint8_t reserved2[128];                             /**< Not used. */
    BOOLEAN blockEraseSupported;                        /**< Block erase is supported. */
    BOOLEAN blockWriteSupported;                        /**< Block write is supported. */
    BOOLEAN stateAwareSingulationSupported;             /**< State-aware singulation and prefilters. */
    BOOLEAN recommissionSupported;                      /**< Recommission is supported. */
    BOOLEAN blockPermalockSupported;                    /**< Block permalock is supported. */
    BOOLEAN writeUMISupported;                          /**< Writing the UMI bit is supported. */
    BOOLEAN radioPowerControlSupported;                 /**< RFID_SetRadioPowerState() works. */
    uint16_t maxNumOperationsInAccessSequence;          /**< Operations one access sequence holds at most. */
    uint16_t maxNumPreFilters;                          /**< Prefilters at most. */
    RF_MODES rfModes;                                   /**< RF mode tables. */
    uint16_t countryCode;                               /**< ISO 3166 country code of the reader's region. */
    uint32_t communicationStandard;                     /**< 1 to 9, 0 when unspecified or unknown. */
    TRANSMIT_POWER_LEVEL_TABLE transmitPowerLevelTable; /**< Transmit power levels. */
    BOOLEAN hoppingEnabled;                /**< The reader hops (freqHopInfo), else fixedFreqInfo. */
    FREQ_HOP_INFO freqHopInfo;             /**< Hop tables of a hopping reader. */
    FIXED_FREQ_INFO fixedFreqInfo;         /**< Channels of a reader that does not hop. */
    BOOLEAN tagEventReportingSupported;    /**< Tag event reporting (TAG_EVENT_REPORT_INFO). */
    BOOLEAN rssiFilterSupported;           /**< RSSI range filters (RSSI_RANGE_FILTER). */
    BOOLEAN nxpCommandsSupported;          /**< NXP custom tag commands. */
    BOOLEAN tagLocatingSupported;          /**< RFID_PerformTagLocationing() works. */
    DUTY_CYCLE_TABLE *pDutyCycleTable;     /**< NULL: the reader has none. */
    BOOLEAN fujitsuCommandsSupported;      /**< Fujitsu custom tag commands. */
    BOOLEAN impinjCommandsSupported;       /**< Impinj custom tag commands. */
    BOOLEAN portalDirectionalitySupported; /**< RFID_PerformPortalDirectionality() works. */
    VERSION_LIST *pVersionInfo;            /**< NULL: the reader announced no versions. */
    uint8_t reserved3[112];                /**< Not used. */
} READER_CAPS;

/**
 * The narrow record. It carries the fields of READER_CAPS that older
 * applications read; the tag event and RSSI filter flags are only in the
 * wide record. Fields mean what they mean in READER_CAPS.
 */
typedef struct _READER_CAPSA {
    uint8_t reserved1[8];                               /**< Not used. */
    uint32_t readerIDType;                              /**< READER_ID_MAC or READER_ID_EPC. */
    char readerID[MAX_PATH];                            /**< The identifier as text. */
    char firmWareVersion[MAX_PATH];                     /**< Firmware version text. */
    char modelName[MAX_PATH];                           /**< The reader's model number as decimal text. */
    uint16_t numAntennas;                               /**< Antennas, numbered from 1. */
    uint16_t numGPIs;                                   /**< GPI ports, numbered from 1. */
    uint16_t numGPOs;                                   /**< GPO ports, numbered from 1. */
    BOOLEAN utcClockSupported;                          /**< Tag times are UTC (else reader uptime). */
    RECEIVE_SENSITIVITY_TABLE receiveSensitivityTable;  /**< Receive sensitivity values. */
    uint8_t reserved2[128];                             /**< Not used. */
    BOOLEAN blockEraseSupported;                        /**< Block erase is supported. */
    BOOLEAN blockWriteSupported;                        /**< Block write is supported. */
    BOOLEAN stateAwareSingulationSupported;             /**< State-aware singulation and prefilters. */
    BOOLEAN recommissionSupported;                      /**< Recommission is supported. */
    BOOLEAN blockPermalockSupported;                    /**< Block permalock is supported. */
    BOOLEAN writeUMISupported;                          /**< Writing the UMI bit is supported. */
    BOOLEAN radioPowerControlSupported;                 /**< RFID_SetRadioPowerState() works. */
    uint16_t maxNumOperationsInAccessSequence;          /**< Operations one access sequence holds at most. */
    uint16_t maxNumPreFilters;                          /**< Prefilters at most. */
    RF_MODES rfModes;                                   /**< RF mode tables. */
    uint16_t countryCode;                               /**< ISO 3166 country code of the reader's region. */
    uint32_t communicationStandard;                     /**< 1 to 9, 0 when unspecified or unknown. */
    TRANSMIT_POWER_LEVEL_TABLE transmitPowerLevelTable; /**< Transmit power levels. */
    BOOLEAN hoppingEnabled;            /**< The reader hops (freqHopInfo), else fixedFreqInfo. */
    FREQ_HOP_INFO freqHopInfo;         /**< Hop tables of a hopping reader. */
    FIXED_FREQ_INFO fixedFreqInfo;     /**< Channels of a reader that does not hop. */
    uint8_t reserved3[2];              /**< Not used. */
    BOOLEAN nxpCommandsSupported;      /**< NXP custom tag commands. */
    BOOLEAN tagLocatingSupported;      /**< RFID_PerformTagLocationing() works. */
    DUTY_CYCLE_TABLE *pDutyCycleTable; /**< NULL: the reader has none. */
    BOOLEAN fujitsuCommandsSupported;  /**< Fujitsu custom tag commands. */
    BOOLEAN impinjCommandsSupported;   /**< Impinj custom tag commands. */
    VERSION_LISTA *pVersionInfo; /**< Built once per reader, the same on every call; NULL without versions. */
    BOOLEAN portalDirectionalitySupported; /**< RFID_PerformPortalDirectionality() works. */
} READER_CAPSA;

/**
 * The reader's capabilities, as it announced them at connect (no exchange
 * with the reader; does not block).
 *
 * @param hReader the reader.
 * @param lpReaderCaps receives the record; its pointers refer to the reader's storage.
 * @return ::RFID_API_SUCCESS; ::RFID_API_PARAM_ERROR for a NULL record;
 *         ::RFID_API_GET_CAP_FAILED when there is no capability answer of the
 *         reader or it lacks a part the tables are built from;
 *         ::RFID_API_INVALID_HANDLE for an unknown handle.
 */
RFIDLINK_API RFID_STATUS RFID_GetReaderCapsW(RFID_HANDLE32 hReader, READER_CAPS *lpReaderCaps);
/**
 * The same as RFID_GetReaderCapsW() with UTF-8 texts.
 *
 * @param hReader the reader.
 * @param lpReaderCaps receives the record.
 * @return as RFID_GetReaderCapsW().
 */
RFIDLINK_API RFID_STATUS RFID_GetReaderCapsA(RFID_HANDLE32 hReader, READER_CAPSA *lpReaderCaps);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_CAPS_H */
