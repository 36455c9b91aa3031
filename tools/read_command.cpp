// rfidlink read HOST[:PORT] --epc E --bank B --offset W --count W: reads
// words of one tag's memory bank and prints them as hex (or JSON).
#include "commands.h"
#include "tag_access_args.h"
#include "tag_access_run.h"

#include <algorithm>
#include <memory>

namespace rfidlink::tool {
namespace {

// Offset and count stay text until RunRead, so ParseWordsAsBytes can refuse them with its own
// messages.
struct ReadArguments {
    TagAccessArguments tag;
    std::string bank;
    std::string offset = "0";
    std::string count = "0";
};

int RunRead(const ReadArguments &args)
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
    const auto count = ParseWordsAsBytes(args.count, "--count");
    if (!count)
        return BadArgument(args.tag, count.error);

    const uint16_t offsetWords = *offset.value / 2;
    return RunOnTag(args.tag, *target, "read", [&](RFID_HANDLE32 handle, std::span<const uint8_t> epc) {
        TagOutcome outcome;
        const TagRecord tag(handle);
        if (tag.Get() == nullptr) {
            outcome.status = RFID_API_PARAM_ERROR;
            return outcome;
        }
        READ_ACCESS_PARAMS params{};
        params.memoryBank = *bank;
        params.byteOffset = *offset.value;
        params.byteCount = *count.value;
        params.accessPassword = target->accessPassword;
        outcome.status = RFID_Read(handle, epc.data(), static_cast<uint32_t>(epc.size()), &params, nullptr,
                                   nullptr, tag.Get());
        if (outcome.status != RFID_API_SUCCESS)
            return outcome;
        const TAG_DATA &record = *tag.Get();
        const std::string data =
            record.memoryData != nullptr
                ? HexString(record.memoryData, std::min(record.memoryDataLength, record.memoryDataCapacity))
                : std::string();
        outcome.fields["bank"] = BankName(*bank);
        outcome.fields["offset"] = offsetWords;
        outcome.fields["data"] = data;
        outcome.text = data;
        return outcome;
    });
}

} // namespace

void AddReadCommand(CLI::App &app, int &exitCode)
{
    auto args = std::make_shared<ReadArguments>();
    CLI::App *command = app.add_subcommand("read", "Read words of a memory bank of one tag");
    AddTagAccessArguments(*command, args->tag);
    command->add_option("--bank", args->bank, "Memory bank: epc, tid, user or reserved")->required();
    command->add_option("--offset", args->offset, "First word to read (16-bit words, default 0)")
        ->type_name("WORDS")
        ->check(CLI::Range(0, 32767));
    command->add_option("--count", args->count, "Words to read (0, the default: the rest of the bank)")
        ->type_name("WORDS")
        ->check(CLI::Range(0, 32767));
    command->callback([args, &exitCode] { exitCode = RunRead(*args); });
}

} // namespace rfidlink::tool
