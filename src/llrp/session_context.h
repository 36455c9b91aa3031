// What an LLRP session is built on and the waits it can be given: the
// reader's per-reader data, the session's part of it, the timings (each one
// shortened for one session in tests, none global) and the enroller of the
// vendor types.
#pragma once

#include "llrp/codec/type_registry.h"
#include "llrp/wire/error_details.h"

#include <rfidlink/status.h>
#include <rfidlink/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace rfidlink::events {
class CRfidGlobalData;
}

namespace rfidlink::llrp {

struct LlrpReaderData;

inline constexpr uint32_t kTransactWaits = 10;
inline constexpr std::size_t kClientFrameBufferBytes = 524288;
// A reader-initiated connection carries the same reports as any other, so it
// gets the same room: a smaller frame buffer would drop whole reports of a
// busy field.
inline constexpr std::size_t kAcceptedFrameBufferBytes = kClientFrameBufferBytes;

// Waits of the session beside the TCP connect time-out (from the per-reader data).
struct LlrpSessionTimings {
    // How long connect waits for the reader's ConnectionAttemptEvent.
    uint32_t connectionAttemptWaitMs = 10000;
    // Pause of the receive thread before each pass while the connection is lost.
    uint32_t lostRetryMs = 100;
    // Pause of the receive thread after a pass that brought nothing.
    uint32_t idleReceiveMs = 10;
    // The response time-out of transactions; 0 takes the per-reader data's
    // at each connect (what the caller gave to connect).
    uint32_t responseTimeoutMs = 0;
    // How many response time-outs a transaction waits for its answer.
    uint32_t transactWaits = kTransactWaits;
    // The keep-alive period asked of the reader; 0 derives it from the
    // response time-out (x 10 / 3).
    uint32_t keepAlivePeriodMs = 0;
};

// The longest keep-alive period asked of a reader (the protocol field is 32
// bits of milliseconds; beyond a day a dead reader would go unnoticed).
inline constexpr uint32_t kMaxKeepAlivePeriodMs = 24u * 3600u * 1000u;
// The keep-alive period for a response time-out: the configured period when
// one is set, else time-out x 10 / 3, at most kMaxKeepAlivePeriodMs.
uint32_t KeepAlivePeriodFor(uint32_t responseTimeoutMs, uint32_t configuredPeriodMs);

// Adds the vendor types to a new type registry.
using VendorTypeEnroller = std::function<ErrorDetails(TypeRegistry &)>;
// The enroller used when the context names none (vendor_types.cpp).
ErrorDetails EnrolDefaultVendorTypes(TypeRegistry &registry);

// The library status for an LLRP StatusCode.
RFID_STATUS MapLlrpStatusCode(uint16_t code);

// The reader's per-reader data (with its error manager and event manager,
// which it must still hold: not after Deinit) and the session's part of it,
// both owned by the reader and outliving the session.
struct LlrpSessionContext {
    events::CRfidGlobalData &globalData;
    LlrpReaderData &data;
    LlrpSessionTimings timings{};
    VendorTypeEnroller enrolVendorTypes{};
};

} // namespace rfidlink::llrp
