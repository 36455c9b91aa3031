/*
 * Prefilters: Gen2 Select commands the reader sends before every inventory
 * round on an antenna.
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

/* What matching tags do. */
typedef uint32_t FILTER_ACTION;
#define FILTER_ACTION_DEFAULT 0u       /* the reader's own action */
#define FILTER_ACTION_STATE_AWARE 1u   /* stateAwareParams */
#define FILTER_ACTION_STATE_UNAWARE 2u /* stateUnawareParams */

/* The flag a state-aware prefilter changes. */
typedef uint32_t TARGET;
#define TARGET_SL 0u
#define TARGET_INVENTORIED_STATE_S0 1u
#define TARGET_INVENTORIED_STATE_S1 2u
#define TARGET_INVENTORIED_STATE_S2 3u
#define TARGET_INVENTORIED_STATE_S3 4u

/*
 * State-aware actions, "matching tags ELSE non-matching tags": ASSERT sets
 * SL (or the inventoried flag to A), DEASSERT clears SL (or sets B), NEGATE
 * flips it, NOTHING leaves it.
 */
typedef uint32_t STATE_AWARE_ACTION;
#define STATE_AWARE_ACTION_ASSERT_ELSE_DEASSERT 0u
#define STATE_AWARE_ACTION_ASSERT_ELSE_NOTHING 1u
#define STATE_AWARE_ACTION_NOTHING_ELSE_DEASSERT 2u
#define STATE_AWARE_ACTION_NEGATE_ELSE_NOTHING 3u
#define STATE_AWARE_ACTION_DEASSERT_ELSE_ASSERT 4u
#define STATE_AWARE_ACTION_DEASSERT_ELSE_NOTHING 5u
#define STATE_AWARE_ACTION_NOTHING_ELSE_ASSERT 6u
#define STATE_AWARE_ACTION_NOTHING_ELSE_NEGATE 7u

/* State-unaware actions, "matching tags ELSE non-matching tags": which tags take part. */
typedef uint32_t STATE_UNAWARE_ACTION;
#define STATE_UNAWARE_ACTION_SELECT_ELSE_UNSELECT 0u
#define STATE_UNAWARE_ACTION_SELECT_ELSE_NOTHING 1u
#define STATE_UNAWARE_ACTION_NOTHING_ELSE_UNSELECT 2u
#define STATE_UNAWARE_ACTION_UNSELECT_ELSE_NOTHING 3u
#define STATE_UNAWARE_ACTION_UNSELECT_ELSE_SELECT 4u
#define STATE_UNAWARE_ACTION_NOTHING_ELSE_SELECT 5u

/* Truncation of the tag reply after the matched pattern. */
typedef uint32_t TRUNCATE_ACTION;
#define TRUNCATE_ACTION_UNSPECIFIED 0u
#define TRUNCATE_ACTION_DO_NOT_TRUNCATE 1u
#define TRUNCATE_ACTION_TRUNCATE 2u

typedef struct _STATE_AWARE_ACTION_PARAMS {
    TARGET target;
    STATE_AWARE_ACTION stateAwareAction;
} STATE_AWARE_ACTION_PARAMS;

typedef struct _STATE_UNAWARE_ACTION_PARAMS {
    STATE_UNAWARE_ACTION stateUnawareAction;
    uint32_t reserved;
} STATE_UNAWARE_ACTION_PARAMS;

/* The 8 bytes after filterAction, read as the filterAction says. */
typedef union _FILTER_ACTION_PARAMS {
    STATE_AWARE_ACTION_PARAMS stateAwareParams;
    STATE_UNAWARE_ACTION_PARAMS stateUnawareParams;
} FILTER_ACTION_PARAMS;

typedef struct _PRE_FILTER {
    MEMORY_BANK memoryBank; /* EPC, TID or user; the reserved bank is refused */
    uint8_t *pTagPattern;   /* (tagPatternBitCount + 7) / 8 bytes */
    uint16_t tagPatternBitCount;
    uint16_t bitOffset;
    FILTER_ACTION filterAction;
    FILTER_ACTION_PARAMS filterActionParams;
    TRUNCATE_ACTION truncate; /* ignored for API version 0 */
    uint8_t reserved[12];
} PRE_FILTER;

/*
 * Adds a prefilter on one antenna (0: every antenna) and returns in
 * *pFilterIndex the index that names it. Statuses: RFID_API_SUCCESS,
 * RFID_API_INVALID_HANDLE, RFID_API_PARAM_ERROR (a NULL record, pattern or
 * index, the reserved bank, a filterAction other than the three above,
 * FILTER_ACTION_STATE_AWARE on a reader without state-aware singulation, a
 * filterAction that differs from the antenna's others),
 * RFID_API_PARAM_OUT_OF_RANGE (antenna), RFID_API_FILTER_LIMIT_REACHED,
 * RFID_API_CANNOT_ALLOC_MEM.
 */
RFIDLINK_API RFID_STATUS RFID_AddPreFilter(RFID_HANDLE32 hReader, uint16_t antennaID, PRE_FILTER *pPreFilter,
                                           uint32_t *pFilterIndex);
/*
 * Deletes the prefilter `filterIndex` (0: every prefilter) from one antenna
 * (0: from every antenna). Statuses:
 * - RFID_API_SUCCESS: deleted from the antenna, or from every antenna;
 * - RFID_API_INVALID_HANDLE;
 * - RFID_API_PARAM_OUT_OF_RANGE: an antenna above the reader's antenna count;
 * - RFID_API_INVALID_INDEX: the antenna holds no prefilter of that index
 *   (with index 0: none at all); with antenna 0, some antennas held it and
 *   others did not (it is deleted from those that held it);
 * - RFID_API_NO_FILTER_CRITERIA: with antenna 0, no antenna held it.
 */
RFIDLINK_API RFID_STATUS RFID_DeletePreFilter(RFID_HANDLE32 hReader, uint16_t antennaID,
                                              uint32_t filterIndex);

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_FILTERS_H */
