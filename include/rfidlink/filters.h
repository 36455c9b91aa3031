/**
 * @file rfidlink/filters.h
 * @brief Prefilters: Gen2 Select commands the reader sends before every
 * inventory round on an antenna.
 *
 * A prefilter compares tagPatternBitCount bits of a memory bank, from
 * bitOffset on, with a pattern (most significant bit first), and tells the
 * matching and non-matching tags what to do. RFID_AddPreFilter keeps its own
 * copy of the record and of the pattern and returns an index that names the
 * prefilter on every antenna it was added to; all prefilters of one antenna
 * share one filterAction. Nothing reaches the reader until an operation
 * starts.
 */
#ifndef RFIDLINK_FILTERS_H
#define RFIDLINK_FILTERS_H

#include "rfidlink/access.h"
#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup rfidlink_prefilters Prefilters
 * @brief Gen2 Select commands sent before each inventory round.
 * @{
 */

/** What matching tags do. */
typedef uint32_t FILTER_ACTION;
#define FILTER_ACTION_DEFAULT 0u       /**< The reader's own action. */
#define FILTER_ACTION_STATE_AWARE 1u   /**< As FILTER_ACTION_PARAMS::stateAwareParams says. */
#define FILTER_ACTION_STATE_UNAWARE 2u /**< As FILTER_ACTION_PARAMS::stateUnawareParams says. */

/** The flag a state-aware prefilter changes. */
typedef uint32_t TARGET;
#define TARGET_SL 0u                   /**< The SL flag. */
#define TARGET_INVENTORIED_STATE_S0 1u /**< The inventoried flag of session S0. */
#define TARGET_INVENTORIED_STATE_S1 2u /**< The inventoried flag of session S1. */
#define TARGET_INVENTORIED_STATE_S2 3u /**< The inventoried flag of session S2. */
#define TARGET_INVENTORIED_STATE_S3 4u /**< The inventoried flag of session S3. */

/**
 * State-aware actions, "matching tags ELSE non-matching tags": ASSERT sets
 * SL (or the inventoried flag to A), DEASSERT clears SL (or sets B), NEGATE
 * flips it, NOTHING leaves it.
 */
typedef uint32_t STATE_AWARE_ACTION;
#define STATE_AWARE_ACTION_ASSERT_ELSE_DEASSERT 0u  /**< Matching: assert; others: deassert. */
#define STATE_AWARE_ACTION_ASSERT_ELSE_NOTHING 1u   /**< Matching: assert; others: unchanged. */
#define STATE_AWARE_ACTION_NOTHING_ELSE_DEASSERT 2u /**< Matching: unchanged; others: deassert. */
#define STATE_AWARE_ACTION_NEGATE_ELSE_NOTHING 3u   /**< Matching: negate; others: unchanged. */
#define STATE_AWARE_ACTION_DEASSERT_ELSE_ASSERT 4u  /**< Matching: deassert; others: assert. */
#define STATE_AWARE_ACTION_DEASSERT_ELSE_NOTHING 5u /**< Matching: deassert; others: unchanged. */
#define STATE_AWARE_ACTION_NOTHING_ELSE_ASSERT 6u   /**< Matching: unchanged; others: assert. */
#define STATE_AWARE_ACTION_NOTHING_ELSE_NEGATE 7u   /**< Matching: unchanged; others: negate. */

/** State-unaware actions, "matching tags ELSE non-matching tags": which tags take part. */
typedef uint32_t STATE_UNAWARE_ACTION;
#define STATE_UNAWARE_ACTION_SELECT_ELSE_UNSELECT 0u  /**< Matching: select; others: unselect. */
#define STATE_UNAWARE_ACTION_SELECT_ELSE_NOTHING 1u   /**< Matching: select; others: unchanged. */
#define STATE_UNAWARE_ACTION_NOTHING_ELSE_UNSELECT 2u /**< Matching: unchanged; others: unselect. */
#define STATE_UNAWARE_ACTION_UNSELECT_ELSE_NOTHING 3u /**< Matching: unselect; others: unchanged. */
#define STATE_UNAWARE_ACTION_UNSELECT_ELSE_SELECT 4u  /**< Matching: unselect; others: select. */
#define STATE_UNAWARE_ACTION_NOTHING_ELSE_SELECT 5u   /**< Matching: unchanged; others: select. */

/** Truncation of the tag reply after the matched pattern. */
typedef uint32_t TRUNCATE_ACTION;
#define TRUNCATE_ACTION_UNSPECIFIED 0u     /**< The reader decides. */
#define TRUNCATE_ACTION_DO_NOT_TRUNCATE 1u /**< Tags reply in full. */
#define TRUNCATE_ACTION_TRUNCATE 2u        /**< Tags reply with what follows the pattern only. */

/** A state-aware action and the flag it changes. */
typedef struct _STATE_AWARE_ACTION_PARAMS {
    TARGET target;                       /**< The flag changed. */
    STATE_AWARE_ACTION stateAwareAction; /**< How it changes. */
} STATE_AWARE_ACTION_PARAMS;

/** A state-unaware action. */
typedef struct _STATE_UNAWARE_ACTION_PARAMS {
    STATE_UNAWARE_ACTION stateUnawareAction; /**< Which tags take part. */
    uint32_t reserved;                       /**< Not used. */
} STATE_UNAWARE_ACTION_PARAMS;

/** The 8 bytes after filterAction, read as the filterAction says. */
typedef union _FILTER_ACTION_PARAMS {
    STATE_AWARE_ACTION_PARAMS stateAwareParams;     /**< With FILTER_ACTION_STATE_AWARE. */
    STATE_UNAWARE_ACTION_PARAMS stateUnawareParams; /**< With FILTER_ACTION_STATE_UNAWARE. */
} FILTER_ACTION_PARAMS;

/** One prefilter: the pattern compared, and what matching and other tags do. */
typedef struct _PRE_FILTER {
    MEMORY_BANK memoryBank;                  /**< EPC, TID or user; the reserved bank is refused. */
    uint8_t *pTagPattern;                    /**< (tagPatternBitCount + 7) / 8 bytes, MSB first. */
    uint16_t tagPatternBitCount;             /**< Bits of the pattern compared. */
    uint16_t bitOffset;                      /**< First bit of the bank compared. */
    FILTER_ACTION filterAction;              /**< FILTER_ACTION_*. */
    FILTER_ACTION_PARAMS filterActionParams; /**< Read as filterAction says. */
    TRUNCATE_ACTION truncate;                /**< TRUNCATE_ACTION_*; ignored for API version 0. */
    uint8_t reserved[12];                    /**< Not used. */
} PRE_FILTER;

/**
 * Adds a prefilter on one antenna (0: every antenna) and returns in
 * *pFilterIndex the index that names it. Statuses: RFID_API_SUCCESS,
 * RFID_API_INVALID_HANDLE, RFID_API_PARAM_ERROR (a NULL record, pattern or
 * index, the reserved bank, a filterAction other than the three above,
 * FILTER_ACTION_STATE_AWARE on a reader without state-aware singulation, a
 * filterAction that differs from the antenna's others),
 * RFID_API_PARAM_OUT_OF_RANGE (antenna), RFID_API_FILTER_LIMIT_REACHED,
 * RFID_API_CANNOT_ALLOC_MEM.
 *
 * Nothing is sent to the reader; the call does not block on it.
 *
 * @param hReader the reader.
 * @param antennaID the antenna, or 0 for every antenna.
 * @param pPreFilter the prefilter; the library keeps its own copy.
 * @param pFilterIndex receives the index that names it.
 * @return the statuses above.
 */
RFIDLINK_API RFID_STATUS RFID_AddPreFilter(RFID_HANDLE32 hReader, uint16_t antennaID, PRE_FILTER *pPreFilter,
                                           uint32_t *pFilterIndex);
/**
 * Deletes the prefilter `filterIndex` (0: every prefilter) from one antenna
 * (0: from every antenna). Statuses:
 * - RFID_API_SUCCESS: deleted from the antenna, or from every antenna;
 * - RFID_API_INVALID_HANDLE;
 * - RFID_API_PARAM_OUT_OF_RANGE: an antenna above the reader's antenna count;
 * - RFID_API_INVALID_INDEX: the antenna holds no prefilter of that index
 *   (with index 0: none at all); with antenna 0, some antennas held it and
 *   others did not (it is deleted from those that held it);
 * - RFID_API_NO_FILTER_CRITERIA: with antenna 0, no antenna held it.
 *
 * @param hReader the reader.
 * @param antennaID the antenna, or 0 for every antenna.
 * @param filterIndex an index from RFID_AddPreFilter(), or 0 for every prefilter.
 * @return the statuses above.
 */
RFIDLINK_API RFID_STATUS RFID_DeletePreFilter(RFID_HANDLE32 hReader, uint16_t antennaID,
                                              uint32_t filterIndex);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_FILTERS_H */
