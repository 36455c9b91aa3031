// What the emulated reader does with each reader-management command: the
// handlers (grouped by subject in rm_commands_*.cpp), the table that finds
// them by the command's local name, the session rule, and the run of a whole
// request into one reply.
#pragma once

#include "sim/rm/rm_xml_model.h"
#include "sim/rm/rm_xml_reply_writer.h"
#include "sim/rm/rm_xml_request_reader.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rfidlink::sim::rm {

// Custom error codes of the emulated reader (with result code 65535).
inline constexpr long kErrUnknownCommand = 100;
inline constexpr long kErrBadLogin = 101;
inline constexpr long kErrInvalidSession = 102;
inline constexpr long kErrSessionActive = 103; // a login without forceLogin while a session is open
inline constexpr long kErrInvalidArgument = 104;
inline constexpr long kErrUnknownReadPoint = 105;
inline constexpr long kErrMalformedRequest = 106;
inline constexpr long kErrProfileExists = 120;
inline constexpr long kErrProfileNotFound = 121;
inline constexpr long kErrProfileActive = 122;
inline constexpr long kErrResponseFileMissing = 130;
inline constexpr long kErrBadDateTime = 140;
inline constexpr long kErrBadTimeZone = 141;
inline constexpr long kErrNoUpdateParams = 150;

inline constexpr std::size_t kMaxResponseFileNames = 64;
inline constexpr std::size_t kMaxResponseFileNameBytes = 255;

struct RmCommandSettings {
    std::filesystem::path ftpRoot;
    uint32_t progressStep = 25;
};

struct RmCommandContext {
    RmXmlModel &model;
    const RmRequest &request;
    const RmRequestCommand &command;
    const RmCommandSettings &settings;
};

struct RmOutcome {
    long customErrorCode = 0; // 0: success
    std::string description;
    std::vector<RmValue> values;

    static RmOutcome Ok(std::vector<RmValue> values = {}) { return {0, {}, std::move(values)}; }
    static RmOutcome Fail(long code, std::string text) { return {code, std::move(text), {}}; }
};

using RmHandler = RmOutcome (*)(const RmCommandContext &);

struct RmCommandEntry {
    const char *name;  // local name
    bool needsSession; // in the vendor form, a valid quonrm:sessionID is required
    RmHandler handler;
};

std::span<const RmCommandEntry> SessionCommands();
std::span<const RmCommandEntry> DeviceCommands();
std::span<const RmCommandEntry> ConfigCommands();
std::span<const RmCommandEntry> ProfileCommands();
std::span<const RmCommandEntry> UpdateCommands();
std::span<const RmCommandEntry> StatisticsCommands();

const RmCommandEntry *FindRmCommand(std::string_view name);

// Runs the request's commands in order against `model`; the first failing
// one stops the run and the reply is its error.
struct RmRunResult {
    std::string body;
    long customErrorCode = 0; // of the failing command; 0 when all succeeded
};
RmRunResult RunRmRequest(RmXmlModel &model, const RmRequest &request, const RmCommandSettings &settings);

// Helpers of the handlers.
RmValue Value(std::string name, std::string text);
RmValue ReturnValue(std::string text);
RmValue List(std::string name, const std::vector<std::string> &values); // name/list/value...
const char *BoolText(bool value);
bool ParseBool(const std::string *text, bool &out);
bool ParseUnsigned(const std::string *text, uint64_t maximum, uint64_t &out);
RmOutcome InvalidArgument(const char *name);
// The read point of a target name "Read Point N", or nullptr.
RmReadPoint *ReadPointOf(const RmCommandContext &context);

} // namespace rfidlink::sim::rm
