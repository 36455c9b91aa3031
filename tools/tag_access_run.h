// What the single-tag access commands (read, write, lock, kill) share: their
// common options, and running one call on one tag with the same outcome
// reporting for all of them (exit codes, the not-found case, JSON).
#pragma once

#include "connected_reader.h"

#include <rfidlink/rfidlink.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rfidlink::tool {

struct TagAccessArguments {
    ReaderArguments reader;
    std::string epc;
    std::string password = "0";
    bool json = false;
};

// The common options, after parsing.
struct TagTarget {
    std::vector<uint8_t> epc;
    uint32_t accessPassword = 0;
};

// Adds HOST[:PORT], the connect options, --epc, --password and --json.
void AddTagAccessArguments(CLI::App &command, TagAccessArguments &args);

// Prints a refused argument with the hint to the command's --help and
// gives the usage exit code.
int BadArgument(const TagAccessArguments &args, const std::string &message);

// The common options parsed, or the message that refuses them.
std::optional<TagTarget> ParseTarget(const TagAccessArguments &args, std::string &error);

// What one operation gave: its status and, when it succeeded, the fields
// of its JSON object and its readable line.
struct TagOutcome {
    RFID_STATUS status = RFID_API_SUCCESS;
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    std::string text;
};

using TagOperation = std::function<TagOutcome(RFID_HANDLE32 handle, std::span<const uint8_t> epc)>;

// Connects, runs `operation` on the tag and reports it: the readable line
// or JSON object on success (exit 0); on failure a line on stderr and, with
// --json, an object with the status on stdout (exit 1). `what` completes
// "cannot ... tag EPC" in the failure line.
int RunOnTag(const TagAccessArguments &args, const TagTarget &target, const std::string &what,
             const TagOperation &operation);

} // namespace rfidlink::tool
