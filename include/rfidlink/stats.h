/*
 * Private statistics of a reader connection (rfid_GetRfidPrivateStats).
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

typedef struct _RFID_PRIVATE_STATS {
    uint32_t responsesMatched;
    uint32_t messagesReceived;
    uint32_t requestsOutstanding;
    uint32_t responseTimeouts;
    uint32_t readCalls;
    uint32_t readSuccesses;
    uint32_t readFailures;
    uint32_t lockCalls;
    uint32_t lockSuccesses;
    uint32_t lockFailures;
    uint32_t writeCalls;
    uint32_t writeSuccesses;
    uint32_t writeFailures;
    uint32_t killCalls;
    uint32_t killSuccesses;
    uint32_t killFailures;
    uint32_t blockWriteCalls;
    uint32_t blockWriteSuccesses;
    uint32_t blockWriteFailures;
    uint32_t blockEraseCalls;
    uint32_t blockEraseSuccesses;
    uint32_t blockEraseFailures;
} RFID_PRIVATE_STATS;

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_STATS_H */
