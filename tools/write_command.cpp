// rfidlink write HOST[:PORT] --epc E --bank B --offset W --data HEX: writes
// whole words into one tag's memory bank.
#include "commands.h"
#include "tag_access_args.h"
#include "tag_access_run.h"

#include <memory>

namespace rfidlink::tool {
namespace {

// Filled in by the option parser as plain text; RunWrite does the conversion and range checks.
// Only the offset has a default, since bank and data are required options.
struct WriteArguments {
    TagAccessArguments tag;
    std::string bank;
    std::string offset = "0";
    std::string data;
};

int RunWrite(const WriteArguments &args)
{
    std::string error;
    const std::optional<TagTarget> target = ParseTarget(args.tag, error);
    if (!target)
        return BadArgument(args.tag, error);
    const std::optional<MEMORY_BANK> bank = ParseBank(args.bank);
    if (!bank)
        return BadArgument(args.tag, "--bank must be epc, tid, user or reserved");
    const auto offset = ParseWordsAsBytes(args.offset, "--offset");
    if (!offset)
        return BadArgument(args.tag, offset.error);
    auto data = ParseHexBytes(args.data, "--data");
    if (!data)
        return BadArgument(args.tag, data.error);
    // Tags store 16-bit words; half a word cannot be written.
    if (data.value->size() % 2 != 0)
        return BadArgument(args.tag, "--data must be whole 16-bit words (4 hex digits each)");
    if (data.value->size() > 0xFFFE)
        return BadArgument(args.tag, "--data is longer than one write can carry");

    std::vector<uint8_t> bytes = std::move(*data.value);
    return RunOnTag(args.tag, *target, "write", [&](RFID_HANDLE32 handle, std::span<const uint8_t> epc) {
        WRITE_ACCESS_PARAMS params{};
        params.memoryBank = *bank;
        params.byteOffset = *offset.value;
        params.pWriteData = bytes.data();
        params.writeDataLength = static_cast<uint16_t>(bytes.size());
        params.accessPassword = target->accessPassword;
        TagOutcome outcome;
        outcome.status =
            RFID_Write(handle, epc.data(), static_cast<uint32_t>(epc.size()), &params, nullptr, nullptr);
        outcome.fields["bank"] = BankName(*bank);
        outcome.fields["offset"] = *offset.value / 2;
        outcome.fields["words"] = bytes.size() / 2;
        outcome.fields["status"] = outcome.status;
        outcome.text = "written";
        return outcome;
    });
}

} // namespace

void AddWriteCommand(CLI::App &app, int &exitCode)
{
    auto args = std::make_shared<WriteArguments>();
    CLI::App *command = app.add_subcommand("write", "Write words into a memory bank of one tag");
    AddTagAccessArguments(*command, args->tag);
    command->add_option("--bank", args->bank, "Memory bank: epc, tid, user or reserved")->required();
    command->add_option("--offset", args->offset, "First word to write (16-bit words, default 0)")
        ->type_name("WORDS")
        ->check(CLI::Range(0, 32767));
    command->add_option("--data", args->data, "Words to write, in hex (4 digits per word)")->required();
    command->callback([args, &exitCode] { exitCode = RunWrite(*args); });
}

} // namespace rfidlink::tool
