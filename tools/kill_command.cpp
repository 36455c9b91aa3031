// rfidlink kill HOST[:PORT] --epc E --kill-password HEX: makes one tag stop
// answering for good.
#include "commands.h"
#include "tag_access_args.h"
#include "tag_access_run.h"

#include <memory>

namespace rfidlink::tool {
namespace {

// Checks the target tag and the kill password first, then gives RunOnTag a function that sends one
// kill and reports its status. A mistake in either argument returns through BadArgument before
// RunOnTag is called, which matters because a kill cannot be undone.
struct KillArguments {
    TagAccessArguments tag;
    std::string killPassword;
};

int RunKill(const KillArguments &args)
{
    std::string error;
    const std::optional<TagTarget> target = ParseTarget(args.tag, error);
    if (!target)
        return BadArgument(args.tag, error);
    const auto killPassword = ParsePassword(args.killPassword, "--kill-password");
    if (!killPassword)
        return BadArgument(args.tag, killPassword.error);
    KILL_ACCESS_PARAMS params{};
    params.killPassword = *killPassword.value;

    // The function captures params by reference, so it may run only while this frame is alive,
    // that is, before RunOnTag returns.
    return RunOnTag(args.tag, *target, "kill", [&](RFID_HANDLE32 handle, std::span<const uint8_t> epc) {
        TagOutcome outcome;
        outcome.status =
            RFID_Kill(handle, epc.data(), static_cast<uint32_t>(epc.size()), &params, nullptr, nullptr);
        outcome.fields["status"] = outcome.status;
        outcome.text = "killed";
        return outcome;
    });
}

} // namespace

void AddKillCommand(CLI::App &app, int &exitCode)
{
    // Parsing fills *args after this function has returned; the callback's copy of the shared_ptr
    // keeps it alive until then.
    auto args = std::make_shared<KillArguments>();
    CLI::App *command = app.add_subcommand("kill", "Kill one tag: it never answers again");
    AddTagAccessArguments(*command, args->tag);
    command->add_option("--kill-password", args->killPassword, "The tag's kill password, 1 to 8 hex digits")
        ->required();
    command->callback([args, &exitCode] { exitCode = RunKill(*args); });
}

} // namespace rfidlink::tool
