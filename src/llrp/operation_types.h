// What the reader core starts and how its reports are read: the values of
// the per-reader currentOperation and reportMode, shared by the reader core
// (which sets them) and the LLRP session's threads (which follow and change
// them).
#pragma once

#include <cstdint>

namespace rfidlink::llrp {

// Values of currentOperation, and the operation types of PerformOperation and StopOperation.
enum class Operation : uint32_t {
    None = 0,
    Inventory = 1,
    Access = 2,
    TagLocating = 3,
    NxpEasScan = 4,
    PortalDirectionality = 5,
};

// Values of reportMode: how the reports of the running ROSpec become events and results.
enum class ReportMode : uint32_t {
    None = 0,
    Inventory = 1,         // inventory, tag locating, portal directionality
    FilteredInventory = 2, // inventory whose post filter runs as an AccessSpec
    SingleTagAccess = 3,   // its end sets the single access event
    MultipleTagAccess = 4, // access on all matching tags
    AccessSequence = 5,
};

// No access operation in use (the current access operation's indices).
inline constexpr uint8_t kNoAccessOperation = 255;

} // namespace rfidlink::llrp
