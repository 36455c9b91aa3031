// One access call on one tag, reported the same way by every command that
// makes one: the tool's users and scripts see one shape of success and one
// of failure whichever operation it was.
#include "tag_access_run.h"
#include "diagnostics.h"

#include "json_output.h"
#include "log/printable_text.h"
#include "tag_access_args.h"

#include <cstdio>

namespace rfidlink::tool {
namespace {

using nlohmann::ordered_json;

// The library's text without the padding some of its texts carry, so
// scripts can compare it.
std::string StatusText(RFID_STATUS status)
{
    const char *text = RFID_GetErrorDescriptionA(status);
    std::string out = text != nullptr ? text : "";
    out.erase(0, out.find_first_not_of(' '));
    out.erase(out.find_last_not_of(' ') + 1);
    return out.empty() ? "Unknown status" : out;
}

// The reader's own detail of the last failure, when it is about this status.
std::string LastErrorDetail(RFID_STATUS status, RFID_HANDLE32 handle)
{
    ERROR_INFOA info{};
    if (handle != 0 && RFID_GetLastErrorInfoA(handle, &info) == RFID_API_SUCCESS && info.statusCode == status)
        return info.vendorMessage;
    return {};
}

int Fail(const TagAccessArguments &args, const std::string &epc, const std::string &line, RFID_STATUS status,
         RFID_HANDLE32 handle)
{
    Diagnostic("%s", line.c_str());
    if (args.json) {
        // JSON carries the reader's text as it came; its escaping keeps it
        // inert, as `caps --json` does.
        ordered_json out;
        out["epc"] = epc;
        out["error"] = line;
        out["status"] = status;
        out["status_text"] = StatusText(status);
        if (const std::string detail = LastErrorDetail(status, handle); !detail.empty())
            out["detail"] = detail;
        PrintJson(out, JsonLayout::Line);
    }
    return 1;
}

} // namespace

void AddTagAccessArguments(CLI::App &command, TagAccessArguments &args)
{
    AddReaderArguments(command, args.reader);
    command.add_option("--epc", args.epc, "Tag ID (EPC) of the one tag to work on, in hex")->required();
    command.add_option("--password", args.password, "Access password, 1 to 8 hex digits (default 0)");
    command.add_flag("--json", args.json, "Print the outcome as one JSON object");
}

int BadArgument(const TagAccessArguments &args, const std::string &message)
{
    return UsageError(message, args.reader.command);
}

std::optional<TagTarget> ParseTarget(const TagAccessArguments &args, std::string &error)
{
    auto epc = ParseHexBytes(args.epc, "--epc");
    if (!epc) {
        error = epc.error;
        return std::nullopt;
    }
    // A Gen2 tag ID is at most 31 words.
    if (epc.value->size() > 62) {
        error = "--epc is longer than a tag ID can be (62 bytes)";
        return std::nullopt;
    }
    const auto password = ParsePassword(args.password, "--password");
    if (!password) {
        error = password.error;
        return std::nullopt;
    }
    return TagTarget{std::move(*epc.value), *password.value};
}

int RunOnTag(const TagAccessArguments &args, const TagTarget &target, const std::string &what,
             const TagOperation &operation)
{
    const std::string epc = HexString(target.epc.data(), target.epc.size());
    const std::optional<ReaderAddress> address = CheckedAddress(args.reader.address, args.reader.command);
    if (!address)
        return 2;
    ConnectedReader reader(*address, args.reader.connect);
    if (!reader.Connected())
        return Fail(args, epc, reader.ConnectFailure(args.reader.address), reader.ConnectStatus(), 0);
    const RFID_HANDLE32 handle = reader.Handle();
    TagOutcome outcome = operation(handle, target.epc);
    if (outcome.status == RFID_API_TAG_NOT_FOUND)
        return Fail(args, epc,
                    "tag " + epc + " did not answer (not in the field, or not reachable): " +
                        DescribeStatus(outcome.status, handle),
                    outcome.status, handle);
    if (outcome.status != RFID_API_SUCCESS)
        return Fail(args, epc,
                    "cannot " + what + " tag " + epc + " on " + args.reader.address + ": " +
                        DescribeStatus(outcome.status, handle),
                    outcome.status, handle);
    if (args.json) {
        ordered_json out;
        out["epc"] = epc;
        out.update(outcome.fields);
        PrintJson(out, JsonLayout::Line);
    } else {
        std::printf("%s\n", log::Printable(outcome.text).c_str());
    }
    return 0;
}

} // namespace rfidlink::tool
