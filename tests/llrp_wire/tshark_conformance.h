// What tshark must say about a capture of LLRP frames: each frame decodes as
// LLRP with its own header fields, and the only expert infos are those that
// tshark 4.0's own dissector faults produce for that frame. Shared by the
// checks of the sample frames and of the requests the session builds.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "llrp/codec/codec.h"
#include "support/llrp_samples.h"

namespace rfidlink::llrp::testing {

using ExpectedMessages = std::multiset<std::string>;

// The expert messages tshark gives for `frame`, all of them from its known
// faults. The frame must decode with `registry`; a failure is reported.
ExpectedMessages ExpectedTsharkFaults(const NamedFrame &frame,
                                      const TypeRegistry &registry = TypeRegistry::Standard());

// The values of one field cell, split at the aggregator '|'.
ExpectedMessages SplitMessages(const std::string &cell);

// tshark's field output for every packet of `capture`, keyed by packet number.
std::map<std::size_t, std::vector<std::string>>
TsharkFields(const std::string &tshark, const std::string &capture, const std::vector<std::string> &names);

// Every frame of the capture (`frameAtPacket`: the packet that completes it
// to its index in `frames`) decodes as LLRP with the type, ID and length of
// its header and the expert infos of the known faults only; the other
// packets carry no LLRP and nothing worse than a note.
void ExpectOnlyKnownTsharkFaults(const std::string &tshark, const std::string &capture,
                                 const std::vector<NamedFrame> &frames,
                                 const std::map<std::size_t, std::size_t> &frameAtPacket,
                                 const TypeRegistry &registry = TypeRegistry::Standard());

} // namespace rfidlink::llrp::testing
