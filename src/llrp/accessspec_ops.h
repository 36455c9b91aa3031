// AccessSpecOps: the AccessSpec of an operation: its C1G2TagSpec from the
// caller's filter and the OpSpecs of one access operation or of the stored
// access sequence (opspec_build.cpp), added, enabled and deleted on the
// reader (accessspec_build.cpp); and the wait for the result of a single-tag
// access operation, which report processing stores.
#pragma once

#include "llrp/session_ops.h"

#include <rfidlink/access.h>
#include <rfidlink/status.h>

#include <cstdint>

namespace rfidlink::llrp {

class AccessSpecOps final : private SessionOps {
public:
    explicit AccessSpecOps(SessionCore &core) : SessionOps(core) {}

    // The AccessSpec of ROSpec `roSpecId`: `single` alone, or the stored
    // access sequence when it is NULL; `filter` NULL matches every tag.
    // `accessSpecId` gets the new ID once the request is built.
    RFID_STATUS addAccessSpec(uint32_t roSpecId, const ACCESS_SEQUENCE_OPERATION *single,
                              const ACCESS_FILTER *filter, uint32_t &accessSpecId);
    RFID_STATUS enableAccessSpec(uint32_t id);
    RFID_STATUS deleteAccessSpec(uint32_t id);
    RFID_STATUS deleteAllAccessSpecs();
    // The OpSpecs of `operation` into `accessCommand` (opspec_build.cpp).
    RFID_STATUS addOpSpec(uint16_t opSpecId, const ACCESS_SEQUENCE_OPERATION &operation,
                          Element &accessCommand);

    // The single-tag result: its status, 1 after the response time-out, 105
    // when the connection is lost meanwhile.
    RFID_STATUS waitForResponse();

private:
    RFID_STATUS createTagSpec(const ACCESS_FILTER *filter, Element &accessCommand);
    // One C1G2TargetTag; a NULL pattern matches every tag.
    void AddTargetTag(const TAG_PATTERN *pattern, bool match, Element &tagSpec);
};

} // namespace rfidlink::llrp
