// rfidlink lock HOST[:PORT] --epc E --field F --action A [--field F --action A]...:
// changes the lock state of fields of one tag in one lock command.
#include "commands.h"
#include "tag_access_args.h"
#include "tag_access_run.h"

#include <memory>

namespace rfidlink::tool {
namespace {

// Turns paired --field and --action texts into one LOCK_ACCESS_PARAMS and sends it to a single
// tag. AddLockCommand ties the options to a shared LockArguments, which the parser fills and the
// callback hands to RunLock after AddLockCommand has returned. RunLock checks the target, the
// number of pairs and every name before it calls RunOnTag, so a bad argument ends the run without
// a lock request. Its result lands in exitCode, which must outlive the parse.
struct LockArguments {
    TagAccessArguments tag;
    std::vector<std::string> fields;
    std::vector<std::string> actions;
};

int RunLock(const LockArguments &args)
{
    std::string error;
    const std::optional<TagTarget> target = ParseTarget(args.tag, error);
    if (!target)
        return BadArgument(args.tag, error);
    // Pairs by position: the n-th --action applies to the n-th --field.
    if (args.fields.size() != args.actions.size())
        return BadArgument(args.tag, "give one --action for each --field");
    LOCK_ACCESS_PARAMS params{};
    nlohmann::ordered_json changed = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < args.fields.size(); ++i) {
        const std::optional<uint32_t> field = ParseLockField(args.fields[i]);
        if (!field)
            return BadArgument(args.tag, "--field must be kill, access, epc, tid or user");
        const std::optional<LOCK_PRIVILEGE> action = ParseLockAction(args.actions[i]);
        if (!action)
            return BadArgument(args.tag, "--action must be read-write, permalock, permaunlock or unlock");
        // Two actions for one field would leave which one holds to chance.
        if (params.privilege[*field] != LOCK_PRIVILEGE_NONE)
            return BadArgument(args.tag, "--field " + args.fields[i] + " is given twice");
        params.privilege[*field] = *action;
        changed[args.fields[i]] = args.actions[i];
    }
    params.accessPassword = target->accessPassword;

    return RunOnTag(args.tag, *target, "lock", [&](RFID_HANDLE32 handle, std::span<const uint8_t> epc) {
        TagOutcome outcome;
        outcome.status =
            RFID_Lock(handle, epc.data(), static_cast<uint32_t>(epc.size()), &params, nullptr, nullptr);
        outcome.fields["locks"] = changed;
        outcome.fields["status"] = outcome.status;
        // Says what was done: every field unlocked, every field locked, or some of each.
        bool anyUnlock = false, anyLock = false;
        for (const std::string &action : args.actions)
            (action == "unlock" ? anyUnlock : anyLock) = true;
        outcome.text = anyUnlock && anyLock ? "locks changed" : anyUnlock ? "unlocked" : "locked";
        return outcome;
    });
}

} // namespace

void AddLockCommand(CLI::App &app, int &exitCode)
{
    auto args = std::make_shared<LockArguments>();
    CLI::App *command = app.add_subcommand("lock", "Lock or unlock fields of one tag");
    AddTagAccessArguments(*command, args->tag);
    command
        ->add_option("--field", args->fields, "Field to change: kill, access, epc, tid or user (repeatable)")
        ->required()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command
        ->add_option("--action", args->actions,
                     "What to do to the field given at the same place: read-write, permalock, "
                     "permaunlock or unlock (repeatable)")
        ->required()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command->callback([args, &exitCode] { exitCode = RunLock(*args); });
}

} // namespace rfidlink::tool
