/*
 * Tag access calls: read, write, lock, kill and the chip commands on one tag
 * or on every matching tag, the write-specific calls, and access sequences.
 *
 * With a tag ID (and its length) a call works on that one tag: it waits for
 * the result and returns it (RFID_API_TAG_NOT_FOUND when the tag did not
 * answer, the operation's *_FAILED status when it failed on the tag); a
 * read also fills the caller's tag record. Without a tag ID it works on
 * every tag the access filter matches (NULL: every tag), returns at once,
 * and reports through ACCESS_START_EVENT, ACCESS_STOP_EVENT, tag records and
 * RFID_GetLastAccessResult. Parameter records are described in access.h.
 */
#ifndef RFIDLINK_TAG_ACCESS_H
#define RFIDLINK_TAG_ACCESS_H

#include "rfidlink/access.h"
#include "rfidlink/operation.h"
#include "rfidlink/status.h"
#include "rfidlink/tag_data.h"
#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The data of the write-specific calls (the tag ID, a password). */
typedef struct _WRITE_SPECIFIC_FIELD_ACCESS_PARAMS {
    uint8_t *pWriteData;
    uint16_t writeDataLength; /* bytes, even, not 0 */
    uint32_t accessPassword;
} WRITE_SPECIFIC_FIELD_ACCESS_PARAMS;

RFIDLINK_API RFID_STATUS RFID_Read(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                   READ_ACCESS_PARAMS *lpReadAccessParams, ACCESS_FILTER *lpAccessFilter,
                                   ANTENNA_INFO *lpAntennaInfo, TAG_DATA *lpTagData);
RFIDLINK_API RFID_STATUS RFID_Write(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                    WRITE_ACCESS_PARAMS *lpWriteAccessParams, ACCESS_FILTER *lpAccessFilter,
                                    ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS RFID_Lock(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                   LOCK_ACCESS_PARAMS *lpLockParams, ACCESS_FILTER *lpAccessFilter,
                                   ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS RFID_Kill(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                   KILL_ACCESS_PARAMS *lpKillParams, ACCESS_FILTER *lpAccessFilter,
                                   ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS RFID_BlockWrite(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                         WRITE_ACCESS_PARAMS *lpWriteAccessParams,
                                         ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS RFID_BlockErase(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                         BLOCK_ERASE_ACCESS_PARAMS *lpBlkEraseAccessParams,
                                         ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS RFID_Recommission(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                           RECOMMISSION_ACCESS_PARAMS *lpRecommissionParams,
                                           ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS RFID_BlockPermalock(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                             uint32_t tagIDLength,
                                             BLOCK_PERMALOCK_ACCESS_PARAMS *lpBlkPermalockAccessParams,
                                             ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo,
                                             TAG_DATA *lpTagData);
RFIDLINK_API RFID_STATUS RFID_NXPSetEAS(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                        NXP_SET_EAS_PARAMS *lpNXPSetEASParams, ACCESS_FILTER *lpAccessFilter,
                                        ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS RFID_NXPReadProtect(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                             uint32_t tagIDLength,
                                             NXP_READ_PROTECT_PARAMS *lpNXPReadProtectParams,
                                             ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
/* Read-protected tags answer no tag ID, so this one works on every tag in the field. */
RFIDLINK_API RFID_STATUS RFID_NXPResetReadProtect(RFID_HANDLE32 hReader,
                                                  NXP_RESET_READ_PROTECT_PARAMS *lpNXPResetReadProtectParams,
                                                  ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS
RFID_FujitsuChangeWordLock(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                           FUJITSU_CHANGE_WORDLOCK_PARAMS *lpChangeWordLockAccessParams,
                           ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS
RFID_FujitsuChangeBlockLock(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                            FUJITSU_CHANGE_BLOCKLOCK_PARAMS *lpChangeBlockLockAccessParams,
                            ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS RFID_FujitsuReadBlockLock(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                   uint32_t tagIDLength,
                                                   FUJITSU_READ_BLOCKLOCK_PARAMS *lpReadBlockLockAccessParams,
                                                   ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo,
                                                   TAG_DATA *lpTagData);
RFIDLINK_API RFID_STATUS RFID_FujitsuBurstWrite(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                uint32_t tagIDLength,
                                                FUJITSU_BURST_WRITE_PARAMS *lpBurstWriteParams,
                                                ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo,
                                                TAG_DATA *lpTagData);
RFIDLINK_API RFID_STATUS RFID_FujitsuBurstErase(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                uint32_t tagIDLength,
                                                FUJITSU_BURST_ERASE_PARAMS *lpBurstEraseParams,
                                                ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo,
                                                TAG_DATA *lpTagData);
RFIDLINK_API RFID_STATUS RFID_FujitsuChangeBlockOrAreaGroupPassword(
    RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
    FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD_PARAMS *lpChangeBlockOrAreaGroupPasswordParams,
    ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS RFID_FujitsuAreaReadLock(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                  uint32_t tagIDLength,
                                                  FUJITSU_AREA_READLOCK_PARAMS *lpAreaReadLockParams,
                                                  ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS RFID_FujitsuAreaWriteLock(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                   uint32_t tagIDLength,
                                                   FUJITSU_AREA_WRITELOCK_PARAMS *lpAreaWriteLockParams,
                                                   ACCESS_FILTER *lpAccessFilter,
                                                   ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS
RFID_FujitsuAreaWriteLockWOPassword(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                    FUJITSU_AREA_WRITELOCK_WOPASSWORD_PARAMS *lpAreaWriteLockWOPasswordParams,
                                    ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS RFID_ImpinjQTWrite(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                            uint32_t tagIDLength, IMPINJ_QT_PARAMS *pQTParams,
                                            ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS RFID_ImpinjQTRead(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                           IMPINJ_QT_PARAMS *pQTParams, ACCESS_FILTER *lpAccessFilter,
                                           ANTENNA_INFO *lpAntennaInfo, TAG_DATA *lpTagData);
RFIDLINK_API RFID_STATUS RFID_NXPChangeConfig(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                              uint32_t tagIDLength,
                                              NXP_CHANGE_CONFIG_PARAMS *lpNXPChangeConfigParams,
                                              ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo,
                                              TAG_DATA *lpTagData);

/*
 * Single-tag writes of one field: the tag ID (with a new PC word giving its
 * length, at most 62 bytes), the kill password, the access password.
 */
RFIDLINK_API RFID_STATUS RFID_WriteTagID(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                         WRITE_SPECIFIC_FIELD_ACCESS_PARAMS *lpWriteSpecificFieldAccessParams,
                                         ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS RFID_WriteKillPassword(
    RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
    WRITE_SPECIFIC_FIELD_ACCESS_PARAMS *lpWriteSpecificFieldAccessParams, ANTENNA_INFO *lpAntennaInfo);
RFIDLINK_API RFID_STATUS RFID_WriteAccessPassword(
    RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
    WRITE_SPECIFIC_FIELD_ACCESS_PARAMS *lpWriteSpecificFieldAccessParams, ANTENNA_INFO *lpAntennaInfo);

/*
 * Access sequences: operations collected once, run together on every
 * matching tag by RFID_PerformAccessSequence until it is stopped or its
 * trigger ends it. The index an add returns names the operation (0 deletes
 * every one).
 */
RFIDLINK_API RFID_STATUS RFID_InitializeAccessSequence(RFID_HANDLE32 hReader);
RFIDLINK_API RFID_STATUS RFID_AddOperationToAccessSequence(RFID_HANDLE32 hReader,
                                                           ACCESS_SEQUENCE_OPERATION *lpOpCodeParams,
                                                           uint32_t *pOpCodeIndex);
RFIDLINK_API RFID_STATUS RFID_DeleteOperationFromAccessSequence(RFID_HANDLE32 hReader, uint32_t opCodeIndex);
RFIDLINK_API RFID_STATUS RFID_DeinitializeAccessSequence(RFID_HANDLE32 hReader);
RFIDLINK_API RFID_STATUS RFID_PerformAccessSequence(RFID_HANDLE32 hReader, ACCESS_FILTER *lpAccessFilter,
                                                    ANTENNA_INFO *lpAntennaInfo, TRIGGER_INFO *lpTriggerInfo);
RFIDLINK_API RFID_STATUS RFID_StopAccessSequence(RFID_HANDLE32 hReader);
/* Tags on which the last multiple-tag operation or sequence succeeded and failed. */
RFIDLINK_API RFID_STATUS RFID_GetLastAccessResult(RFID_HANDLE32 hReader, uint32_t *pSuccessCount,
                                                  uint32_t *pFailureCount);

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_TAG_ACCESS_H */
