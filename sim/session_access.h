// Running AccessSpecs on the tags an inventory round finds (internal to the
// session files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "llrp/codec/element.h"
#include "sim/gen2_tag.h"
#include "sim/reader_state.h"
#include "sim/tag_population.h"

namespace rfidlink::sim {

// The memory bank an OpSpec, a target tag or a tag mask names.
MemoryBank BankOf(const llrp::Element &element);

// Adds one OpSpec result to a TagReportData.
void AddOpSpecResult(llrp::Element &tagReportData, const OpSpecResult &r);

// Adds to the tags a round sees on an antenna the read-protected (quiet) ones
// in its field, when an AccessSpec that applies resets read protection: the
// reset reaches tags that no longer answer an inventory.
void AddQuietTags(ReaderSession &s, const RoSpec &ro, uint16_t antenna, std::vector<TagSighting> &tags);

// Runs the AccessSpec that applies to a tag, if any, adding one result per
// OpSpec run; returns its ID (0: none applied).
uint32_t RunAccess(ReaderSession &s, const RoSpec &ro, std::size_t tagIndex, uint16_t antenna,
                   std::vector<OpSpecResult> &results);

} // namespace rfidlink::sim
