// CapabilityOps: capability discovery at connect. The reader's whole
// capability response is asked for once per fresh connect and kept in the
// per-reader data; from it the scalar capabilities, the vendor capability
// flags and the reader's module versions go into the capability record
// (capabilities.cpp), and the variable-length tables are built when they are
// first needed (capability_tables.cpp).
#pragma once

#include "llrp/reader_config_ops.h"
#include "llrp/session_ops.h"

#include <rfidlink/status.h>

namespace rfidlink::llrp {

class CapabilityOps final : private SessionOps {
public:
    CapabilityOps(SessionCore &core, ReaderConfigOps &config) : SessionOps(core), m_config(config) {}

    RFID_STATUS getAllCapabilities();
    RFID_STATUS PopulateReaderCapabilities();
    // Builds the capability tables that are still empty from the cached response.
    RFID_STATUS PopulateReaderCapabilityTables();

private:
    ReaderConfigOps &m_config; // the reader's identity
};

} // namespace rfidlink::llrp
