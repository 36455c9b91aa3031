/**
 * @file rfidlink/tag_access.h
 * @brief Tag access calls: read, write, lock, kill and the chip commands on
 * one tag or on every matching tag, the write-specific calls, and access
 * sequences.
 *
 * With a tag ID (and its length) a call works on that one tag: it waits for
 * the result and returns it (RFID_API_TAG_NOT_FOUND when the tag did not
 * answer, the operation's *_FAILED status when it failed on the tag); a
 * read also fills the caller's tag record. Without a tag ID it works on
 * every tag the access filter matches (NULL: every tag), returns at once,
 * and reports through ACCESS_START_EVENT, ACCESS_STOP_EVENT, tag records and
 * RFID_GetLastAccessResult(). Parameter records are described in access.h.
 *
 * A single-tag call blocks until the tag's result arrived or the
 * connection's response time-out passed; tags and events of a multiple-tag
 * call are drained from any thread while it runs.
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

/**
 * @defgroup rfidlink_tag_access Tag access
 * @brief Read, write, lock, kill, chip commands and access sequences.
 * @{
 */

/** The data of the write-specific calls (the tag ID, a password). */
typedef struct _WRITE_SPECIFIC_FIELD_ACCESS_PARAMS {
    uint8_t *pWriteData;      /**< The new value, writeDataLength bytes. */
    uint16_t writeDataLength; /**< Bytes, even, not 0. */
    uint32_t accessPassword;  /**< The tag's access password; 0 when it has none. */
} WRITE_SPECIFIC_FIELD_ACCESS_PARAMS;

/**
 * Reads part of a memory bank.
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpReadAccessParams bank, offset, count and password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @param lpTagData single tag: a record from RFID_AllocateTag() that receives the tag and the data read, or
 * NULL.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_READ_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_Read(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                   READ_ACCESS_PARAMS *lpReadAccessParams, ACCESS_FILTER *lpAccessFilter,
                                   ANTENNA_INFO *lpAntennaInfo, TAG_DATA *lpTagData);
/**
 * Writes whole words into a memory bank.
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpWriteAccessParams bank, offset, data and password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_WRITE_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_Write(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                    WRITE_ACCESS_PARAMS *lpWriteAccessParams, ACCESS_FILTER *lpAccessFilter,
                                    ANTENNA_INFO *lpAntennaInfo);
/**
 * Changes the lock privileges of a tag's passwords and banks.
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpLockParams one privilege per field, and the access password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_LOCK_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_Lock(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                   LOCK_ACCESS_PARAMS *lpLockParams, ACCESS_FILTER *lpAccessFilter,
                                   ANTENNA_INFO *lpAntennaInfo);
/**
 * Kills a tag: it never answers again.
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpKillParams the kill password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_KILL_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_Kill(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                   KILL_ACCESS_PARAMS *lpKillParams, ACCESS_FILTER *lpAccessFilter,
                                   ANTENNA_INFO *lpAntennaInfo);
/**
 * Writes words into a memory bank with Gen2 BlockWrite (readers with block write).
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpWriteAccessParams bank, offset, data and password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_BLOCK_WRITE_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_BlockWrite(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                         WRITE_ACCESS_PARAMS *lpWriteAccessParams,
                                         ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
/**
 * Erases words of a memory bank (readers with block erase).
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpBlkEraseAccessParams bank, offset, count and password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_BLOCK_ERASE_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_BlockErase(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                         BLOCK_ERASE_ACCESS_PARAMS *lpBlkEraseAccessParams,
                                         ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
/**
 * Recommissions a tag (readers with recommission).
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpRecommissionParams kill password and recommission bits.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_RECOMMISSION_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_Recommission(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                           RECOMMISSION_ACCESS_PARAMS *lpRecommissionParams,
                                           ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
/**
 * Permalocks blocks of user memory, or reads their permalock state (readers with block permalock).
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpBlkPermalockAccessParams bank, block range, mask and password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @param lpTagData single tag: a record from RFID_AllocateTag() that receives the tag and the data read, or
 * NULL.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_BLOCK_PERMALOCK_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_BlockPermalock(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                             uint32_t tagIDLength,
                                             BLOCK_PERMALOCK_ACCESS_PARAMS *lpBlkPermalockAccessParams,
                                             ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo,
                                             TAG_DATA *lpTagData);
/**
 * Sets or clears the EAS bit of NXP tags.
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpNXPSetEASParams the EAS state and password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_CHANGE_EAS_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_NXPSetEAS(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                        NXP_SET_EAS_PARAMS *lpNXPSetEASParams, ACCESS_FILTER *lpAccessFilter,
                                        ANTENNA_INFO *lpAntennaInfo);
/**
 * Read-protects NXP tags.
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpNXPReadProtectParams the access password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_READ_PROTECT_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_NXPReadProtect(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                             uint32_t tagIDLength,
                                             NXP_READ_PROTECT_PARAMS *lpNXPReadProtectParams,
                                             ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
/**
 * Lifts the read protection of NXP tags. Read-protected tags answer no tag
 * ID, so this one works on every tag in the field, as a multiple-tag call.
 *
 * @param hReader the reader.
 * @param lpNXPResetReadProtectParams the access password.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS (the sequence started); ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR; ::RFID_API_FEATURE_NOT_SUPPORTED; an
 *         *_IN_PROGRESS status while an operation runs.
 */
RFIDLINK_API RFID_STATUS RFID_NXPResetReadProtect(RFID_HANDLE32 hReader,
                                                  NXP_RESET_READ_PROTECT_PARAMS *lpNXPResetReadProtectParams,
                                                  ANTENNA_INFO *lpAntennaInfo);
/**
 * Changes the word lock of Fujitsu tags.
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpChangeWordLockAccessParams the group, lock bits and password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_CHANGE_WORDLOCK_FAILED.
 */
RFIDLINK_API RFID_STATUS
RFID_FujitsuChangeWordLock(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                           FUJITSU_CHANGE_WORDLOCK_PARAMS *lpChangeWordLockAccessParams,
                           ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
/**
 * Changes the block locks of Fujitsu tags.
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpChangeBlockLockAccessParams the group, lock bits and password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_CHANGE_BLOCKLOCK_FAILED.
 */
RFIDLINK_API RFID_STATUS
RFID_FujitsuChangeBlockLock(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                            FUJITSU_CHANGE_BLOCKLOCK_PARAMS *lpChangeBlockLockAccessParams,
                            ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
/**
 * Reads the block locks of Fujitsu tags (the lock word in TAG_DATA::accessResult).
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpReadBlockLockAccessParams the block group.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @param lpTagData single tag: a record from RFID_AllocateTag() that receives the tag and the data read, or
 * NULL.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_READ_BLOCKLOCK_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_FujitsuReadBlockLock(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                   uint32_t tagIDLength,
                                                   FUJITSU_READ_BLOCKLOCK_PARAMS *lpReadBlockLockAccessParams,
                                                   ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo,
                                                   TAG_DATA *lpTagData);
/**
 * Writes data into Fujitsu tags with the burst write command.
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpBurstWriteParams bank, offset, data and password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @param lpTagData single tag: a record from RFID_AllocateTag() that receives the tag and the data read, or
 * NULL.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_BURST_WRITE_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_FujitsuBurstWrite(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                uint32_t tagIDLength,
                                                FUJITSU_BURST_WRITE_PARAMS *lpBurstWriteParams,
                                                ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo,
                                                TAG_DATA *lpTagData);
/**
 * Erases memory of Fujitsu tags with the burst erase command.
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpBurstEraseParams bank, offset, count and password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @param lpTagData single tag: a record from RFID_AllocateTag() that receives the tag and the data read, or
 * NULL.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_BURST_ERASE_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_FujitsuBurstErase(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                uint32_t tagIDLength,
                                                FUJITSU_BURST_ERASE_PARAMS *lpBurstEraseParams,
                                                ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo,
                                                TAG_DATA *lpTagData);
/**
 * Changes a block or area group password of Fujitsu tags.
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpChangeBlockOrAreaGroupPasswordParams the group and the current and new passwords.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_CHANGE_GROUP_PASSWORD_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_FujitsuChangeBlockOrAreaGroupPassword(
    RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
    FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD_PARAMS *lpChangeBlockOrAreaGroupPasswordParams,
    ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
/**
 * Changes the area read locks of Fujitsu tags.
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpAreaReadLockParams the area group, lock bits and password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_AREA_READLOCK_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_FujitsuAreaReadLock(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                  uint32_t tagIDLength,
                                                  FUJITSU_AREA_READLOCK_PARAMS *lpAreaReadLockParams,
                                                  ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
/**
 * Changes the area write locks of Fujitsu tags.
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpAreaWriteLockParams the area group, lock bits and password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_TAG_AREA_WRITELOCK_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_FujitsuAreaWriteLock(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                   uint32_t tagIDLength,
                                                   FUJITSU_AREA_WRITELOCK_PARAMS *lpAreaWriteLockParams,
                                                   ACCESS_FILTER *lpAccessFilter,
                                                   ANTENNA_INFO *lpAntennaInfo);
/**
 * Sets area write locks of Fujitsu tags without the group password.
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpAreaWriteLockWOPasswordParams the area group and lock bits.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND,
 * ::RFID_API_TAG_AREA_WRITELOCK_WO_PASSWORD_FAILED.
 */
RFIDLINK_API RFID_STATUS
RFID_FujitsuAreaWriteLockWOPassword(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                    FUJITSU_AREA_WRITELOCK_WOPASSWORD_PARAMS *lpAreaWriteLockWOPasswordParams,
                                    ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
/**
 * Writes the QT control word of Impinj tags.
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param pQTParams password, persistence and control word.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_QT_WRITE_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_ImpinjQTWrite(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                            uint32_t tagIDLength, IMPINJ_QT_PARAMS *pQTParams,
                                            ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo);
/**
 * Reads the QT control word of Impinj tags (in TAG_DATA::accessResult).
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param pQTParams the access password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @param lpTagData single tag: a record from RFID_AllocateTag() that receives the tag and the data read, or
 * NULL.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_QT_READ_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_ImpinjQTRead(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                           IMPINJ_QT_PARAMS *pQTParams, ACCESS_FILTER *lpAccessFilter,
                                           ANTENNA_INFO *lpAntennaInfo, TAG_DATA *lpTagData);
/**
 * Toggles bits of the configuration word of NXP tags (the new word in TAG_DATA::accessResult).
 *
 * Single tag or every matching tag, as described for this file.
 * @param hReader the reader.
 * @param pTagID the tag's ID (EPC) for a single-tag call, or NULL for every matching tag.
 * @param tagIDLength bytes of @p pTagID (0 with NULL).
 * @param lpNXPChangeConfigParams the bits and password.
 * @param lpAccessFilter with no tag ID: the tags acted on, or NULL for every tag; ignored with a tag ID.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @param lpTagData single tag: a record from RFID_AllocateTag() that receives the tag and the data read, or
 * NULL.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_PARAM_ERROR and ::RFID_API_PARAM_OUT_OF_RANGE (parameters,
 *         with the detail in the last-error record); ::RFID_API_FEATURE_NOT_SUPPORTED
 *         (a command the reader lacks); an *_IN_PROGRESS status while an
 *         operation runs; single tag: ::RFID_API_TAG_NOT_FOUND, ::RFID_API_NXP_CHANGE_CONFIG_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_NXPChangeConfig(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                              uint32_t tagIDLength,
                                              NXP_CHANGE_CONFIG_PARAMS *lpNXPChangeConfigParams,
                                              ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo,
                                              TAG_DATA *lpTagData);

/**
 * Writes a new tag ID into one tag, with a new PC word giving its length (at
 * most 62 bytes). Blocks until the tag's result arrived.
 *
 * @param hReader the reader.
 * @param pTagID the tag's present ID.
 * @param tagIDLength bytes of @p pTagID.
 * @param lpWriteSpecificFieldAccessParams the new ID and the access password.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR;
 *         ::RFID_API_PARAM_OUT_OF_RANGE; an *_IN_PROGRESS status while an
 *         operation runs; ::RFID_API_TAG_NOT_FOUND; ::RFID_API_TAG_WRITE_FAILED.
 */
RFIDLINK_API RFID_STATUS RFID_WriteTagID(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                         WRITE_SPECIFIC_FIELD_ACCESS_PARAMS *lpWriteSpecificFieldAccessParams,
                                         ANTENNA_INFO *lpAntennaInfo);
/**
 * Writes a new kill password (4 bytes) into one tag.
 *
 * @param hReader the reader.
 * @param pTagID the tag's ID.
 * @param tagIDLength bytes of @p pTagID.
 * @param lpWriteSpecificFieldAccessParams the new password (4 bytes) and the access password.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return as RFID_WriteTagID().
 */
RFIDLINK_API RFID_STATUS RFID_WriteKillPassword(
    RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
    WRITE_SPECIFIC_FIELD_ACCESS_PARAMS *lpWriteSpecificFieldAccessParams, ANTENNA_INFO *lpAntennaInfo);
/**
 * Writes a new access password (4 bytes) into one tag.
 *
 * @param hReader the reader.
 * @param pTagID the tag's ID.
 * @param tagIDLength bytes of @p pTagID.
 * @param lpWriteSpecificFieldAccessParams the new password (4 bytes) and the present access password.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @return as RFID_WriteTagID().
 */
RFIDLINK_API RFID_STATUS RFID_WriteAccessPassword(
    RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
    WRITE_SPECIFIC_FIELD_ACCESS_PARAMS *lpWriteSpecificFieldAccessParams, ANTENNA_INFO *lpAntennaInfo);

/**
 * Starts collecting an access sequence: operations collected once, run
 * together on every matching tag by RFID_PerformAccessSequence() until it is
 * stopped or its trigger ends it.
 *
 * @param hReader the reader.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_SEQUENCE_IN_USE.
 */
RFIDLINK_API RFID_STATUS RFID_InitializeAccessSequence(RFID_HANDLE32 hReader);
/**
 * Adds an operation to the sequence; the library keeps its own copy of the
 * record and of the data it points at.
 *
 * @param hReader the reader.
 * @param lpOpCodeParams the operation code and its parameter record.
 * @param pOpCodeIndex receives the index that names the operation.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR;
 *         ::RFID_API_SEQUENCE_NOT_INITIALIZED; ::RFID_API_SEQUENCE_LIMIT_REACHED;
 *         ::RFID_API_CANNOT_ALLOC_MEM.
 */
RFIDLINK_API RFID_STATUS RFID_AddOperationToAccessSequence(RFID_HANDLE32 hReader,
                                                           ACCESS_SEQUENCE_OPERATION *lpOpCodeParams,
                                                           uint32_t *pOpCodeIndex);
/**
 * Deletes an operation from the sequence.
 *
 * @param hReader the reader.
 * @param opCodeIndex an index from RFID_AddOperationToAccessSequence(), or 0 for every operation.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_SEQUENCE_NOT_INITIALIZED; ::RFID_API_PARAM_ERROR (no
 *         operation of that index).
 */
RFIDLINK_API RFID_STATUS RFID_DeleteOperationFromAccessSequence(RFID_HANDLE32 hReader, uint32_t opCodeIndex);
/**
 * Drops the sequence and its operations.
 *
 * @param hReader the reader.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_SEQUENCE_NOT_INITIALIZED.
 */
RFIDLINK_API RFID_STATUS RFID_DeinitializeAccessSequence(RFID_HANDLE32 hReader);
/**
 * Runs the sequence on every matching tag; returns once the reader accepted
 * it. Each tag's results arrive as tag records (TAG_READ_EVENT),
 * ACCESS_START_EVENT and ACCESS_STOP_EVENT mark its run.
 *
 * @param hReader the reader.
 * @param lpAccessFilter the tags acted on, or NULL for every tag.
 * @param lpAntennaInfo the antennas, or NULL for every antenna.
 * @param lpTriggerInfo start and stop triggers, or NULL: at once, until stopped.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR;
 *         ::RFID_API_PARAM_OUT_OF_RANGE; ::RFID_API_SEQUENCE_NOT_INITIALIZED;
 *         an *_IN_PROGRESS status while an operation runs; the reader's refusal.
 */
RFIDLINK_API RFID_STATUS RFID_PerformAccessSequence(RFID_HANDLE32 hReader, ACCESS_FILTER *lpAccessFilter,
                                                    ANTENNA_INFO *lpAntennaInfo, TRIGGER_INFO *lpTriggerInfo);
/**
 * Stops the running sequence (or multiple-tag access).
 *
 * @param hReader the reader.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_NO_ACCESS_IN_PROGRESS.
 */
RFIDLINK_API RFID_STATUS RFID_StopAccessSequence(RFID_HANDLE32 hReader);
/**
 * Tags on which the last multiple-tag operation or sequence succeeded and failed.
 *
 * @param hReader the reader.
 * @param pSuccessCount receives the number of tags it succeeded on.
 * @param pFailureCount receives the number of tags it failed on.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE; ::RFID_API_PARAM_ERROR (a NULL pointer).
 */
RFIDLINK_API RFID_STATUS RFID_GetLastAccessResult(RFID_HANDLE32 hReader, uint32_t *pSuccessCount,
                                                  uint32_t *pFailureCount);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_TAG_ACCESS_H */
