// The vendor OpSpecs the emulated reader runs on its tags (internal to the
// session files): which capability each needs, running one on a tag and the
// fields of its result.
#pragma once

#include <optional>

#include "llrp/codec/element.h"
#include "sim/gen2_tag.h"
#include "sim/reader_state.h"
#include "sim/sim_config.h"

namespace rfidlink::sim {

// Whether the reader's vendor capabilities cover the OpSpec; false for an
// element that is no vendor OpSpec the emulator knows.
bool VendorOpSpecSupported(const VendorCapabilities &caps, const llrp::Element &op);

// Runs a vendor OpSpec on a tag (the caller holds the population lock);
// nullopt for an element that is none.
std::optional<OpSpecResult> RunVendorOpSpec(Gen2Tag &tag, const llrp::Element &op);

// Fills the fields a vendor result has beyond its outcome and OpSpecID.
void SetVendorResultFields(llrp::Element &result, const OpSpecResult &r);

} // namespace rfidlink::sim
