// The command table, the session rule and the run of a request (see the header).
#include "sim/rm/rm_xml_commands.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace rfidlink::sim::rm {

namespace {

// Runs the commands of a parsed request one by one and turns their outcomes into a single reply.
// RunRmRequest finds each name in the group tables, applies the session rule, calls the handler
// and gathers its values. A failure discards the gathered values, but changes that earlier
// handlers made to the model stay. A session counts when it is present, not empty and listed in
// the model. The other functions build values or parse arguments for handlers; a failed parse
// leaves its output argument untouched.
bool SessionValid(const RmXmlModel &model, const RmRequest &request)
{
    return request.session && !request.session->empty() &&
           std::find(model.sessions.begin(), model.sessions.end(), *request.session) != model.sessions.end();
}

} // namespace

// Searches the groups in the order listed, so the first entry with a given name wins. The
// comparison is by exact text, case included.
const RmCommandEntry *FindRmCommand(std::string_view name)
{
    for (const auto group : {SessionCommands(), DeviceCommands(), ConfigCommands(), ProfileCommands(),
                             UpdateCommands(), StatisticsCommands()})
        for (const RmCommandEntry &entry : group)
            if (name == entry.name)
                return &entry;
    return nullptr;
}

RmRunResult RunRmRequest(RmXmlModel &model, const RmRequest &request, const RmCommandSettings &settings)
{
    std::vector<RmCommandResult> results;
    for (const RmRequestCommand &command : request.commands) {
        // A command in a foreign vocabulary is unknown even when its local name is in the table.
        const RmCommandEntry *entry =
            command.vocabulary == RmVocab::Other ? nullptr : FindRmCommand(command.name);
        if (entry == nullptr)
            return {WriteRmError(kRmResultFailed, kErrUnknownCommand,
                                 "Unknown command " + BoundedText(command.name, kMaxNameBytes)),
                    kErrUnknownCommand};
        // The session is demanded only when target and command are both in the vendor vocabulary.
        // If either is not, the handler runs without one, whatever its table entry says.
        const bool vendorForm =
            request.targetVocabulary == RmVocab::QuonRm && command.vocabulary == RmVocab::QuonRm;
        // The sessions are searched anew for each command, so a change an earlier handler of this
        // request made to them already counts here.
        if (entry->needsSession && vendorForm && !SessionValid(model, request))
            return {WriteRmError(kRmResultFailed, kErrInvalidSession, "Invalid session"), kErrInvalidSession};
        RmOutcome outcome = entry->handler(RmCommandContext{model, request, command, settings});
        if (outcome.customErrorCode != 0)
            return {WriteRmError(kRmResultFailed, outcome.customErrorCode, outcome.description),
                    outcome.customErrorCode};
        results.push_back({command.vocabulary, command.name, std::move(outcome.values)});
    }
    return {WriteRmSuccess(request.target, results), 0};
}

RmValue Value(std::string name, std::string text)
{
    return RmValue{std::move(name), std::move(text), false, {}};
}

RmValue ReturnValue(std::string text)
{
    return Value("returnValue", std::move(text));
}

// An empty vector still gives the named element with an empty list inside it.
RmValue List(std::string name, const std::vector<std::string> &values)
{
    RmValue list{"list", {}, false, {}};
    for (const std::string &value : values)
        list.children.push_back(Value("value", value));
    return RmValue{std::move(name), {}, false, {std::move(list)}};
}

const char *BoolText(bool value)
{
    return value ? "true" : "false";
}

// The return value tells whether the text was understood, and `out` holds the answer. Only these
// four spellings pass, so "TRUE" fails.
bool ParseBool(const std::string *text, bool &out)
{
    if (text == nullptr)
        return false;
    if (*text == "true" || *text == "1") {
        out = true;
        return true;
    }
    if (*text == "false" || *text == "0") {
        out = false;
        return true;
    }
    return false;
}

bool ParseUnsigned(const std::string *text, uint64_t maximum, uint64_t &out)
{
    if (text == nullptr || text->empty())
        return false;
    uint64_t value = 0;
    const char *end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    // from_chars stops at the first character that is not a digit, so for "12a" `stop` is short of
    // `end` and the text is refused. A sign, a leading space or a number beyond 64 bits sets
    // `error`. `maximum` itself is allowed.
    if (error != std::errc() || stop != end || value > maximum)
        return false;
    out = value;
    return true;
}

RmOutcome InvalidArgument(const char *name)
{
    return RmOutcome::Fail(kErrInvalidArgument, std::string("Invalid argument ") + name);
}

RmReadPoint *ReadPointOf(const RmCommandContext &context)
{
    constexpr std::string_view kPrefix = "Read Point ";
    const std::string &name = context.request.targetName;
    if (name.rfind(kPrefix, 0) != 0)
        return nullptr;
    const std::string number = name.substr(kPrefix.size());
    uint64_t index = 0;
    // With four read points, "Read Point 4" gives readPoints[3], while 0 and 5 give nullptr. Zero
    // needs its own test, since index - 1 would wrap around.
    if (!ParseUnsigned(&number, context.model.readPoints.size(), index) || index == 0)
        return nullptr;
    // The pointer leads into the model's vector, so it holds only until that vector is resized.
    return &context.model.readPoints[index - 1];
}

} // namespace rfidlink::sim::rm
