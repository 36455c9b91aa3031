/**
 * @file rfidlink/stats.h
 * @brief Private statistics of a reader connection (rfid_GetRfidPrivateStats).
 *
 * The counters start at 0 at every connect: LLRP traffic (responses matched,
 * messages received, requests outstanding, response time-outs), then for each
 * tag access kind its calls, successes and failures.
 */
#ifndef RFIDLINK_STATS_H
#define RFIDLINK_STATS_H

#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup rfidlink_stats Connection statistics
 * @brief Counters of one reader connection's LLRP traffic and tag accesses.
 * @{
 */

/** The counters of one reader connection, each from 0 at connect. */
typedef struct _RFID_PRIVATE_STATS {
    uint32_t responsesMatched;    /**< Reader responses matched to the request they answer. */
    uint32_t messagesReceived;    /**< LLRP messages received from the reader. */
    uint32_t requestsOutstanding; /**< Requests sent and not yet answered. */
    uint32_t responseTimeouts;    /**< Requests whose answer did not come within the time-out. */
    uint32_t readCalls;           /**< Read operations asked for. */
    uint32_t readSuccesses;       /**< Read operations that succeeded. */
    uint32_t readFailures;        /**< Read operations that failed. */
    uint32_t lockCalls;           /**< Lock operations asked for. */
    uint32_t lockSuccesses;       /**< Lock operations that succeeded. */
    uint32_t lockFailures;        /**< Lock operations that failed. */
    uint32_t writeCalls;          /**< Write operations asked for. */
    uint32_t writeSuccesses;      /**< Write operations that succeeded. */
    uint32_t writeFailures;       /**< Write operations that failed. */
    uint32_t killCalls;           /**< Kill operations asked for. */
    uint32_t killSuccesses;       /**< Kill operations that succeeded. */
    uint32_t killFailures;        /**< Kill operations that failed. */
    uint32_t blockWriteCalls;     /**< Block write operations asked for. */
    uint32_t blockWriteSuccesses; /**< Block write operations that succeeded. */
    uint32_t blockWriteFailures;  /**< Block write operations that failed. */
    uint32_t blockEraseCalls;     /**< Block erase operations asked for. */
    uint32_t blockEraseSuccesses; /**< Block erase operations that succeeded. */
    uint32_t blockEraseFailures;  /**< Block erase operations that failed. */
} RFID_PRIVATE_STATS;

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_STATS_H */
