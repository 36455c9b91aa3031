// Running tshark over a capture file and reading its field output, for the
// conformance test of what the codec puts on the wire.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rfidlink::llrp::testing {

struct ProgramOutput {
    int exitCode = -1; // -1 when the program could not be started or was killed
    std::string out;
    std::string err;
};

// Runs a program with arguments (no shell) and collects what it prints.
ProgramOutput RunProgram(const std::vector<std::string> &argv);

// The tshark to use: $RFIDLINK_TSHARK when set, else tshark on the PATH;
// none when it cannot be found.
std::optional<std::string> FindTshark();

// Splits tshark's "-T fields" output: one row a packet, one column a field;
// several values of one field stay joined by the chosen aggregator.
std::vector<std::vector<std::string>> SplitFieldRows(const std::string &text);

} // namespace rfidlink::llrp::testing
