// Running AccessSpecs on the tags an inventory round finds: each OpSpec is
// carried out on the emulated Gen2 tag and answered with its result.
#include <algorithm>

#include "llrp_vendor/vendor_defs.h"
#include "sim/session_access.h"
#include "sim/session_ops.h"
#include "sim/vendor_opspecs.h"

namespace rfidlink::sim {

using namespace rfidlink::llrp;

namespace VP = llrp_vendor::VendorParam;
namespace VF = llrp_vendor::VendorField;

// The mask keeps the cast within the four Gen2 memory banks, whatever the byte holds: 5 becomes 1.
MemoryBank BankOf(const Element &op)
{
    return static_cast<MemoryBank>(op.Get<uint8_t>(Field::MB) & 3);
}

namespace {

// LLRP result code of each access command for each Gen2 outcome, in the order
// of Gen2Result: Success, NoResponse, InsufficientPower, NonspecificTagError,
// MemoryOverrun, MemoryLocked, IncorrectPassword, ZeroKillPassword.
struct ResultMap {
    Param op;
    Param result;
    // Indexed by the numeric value of Gen2Result. A new outcome needs a code in each row: a row
    // left short is filled with 0, which reads as success.
    uint8_t codes[kGen2ResultCount];
};
// The same outcome gets a different code per command: IncorrectPassword, at index 6, gives 2 for a
// read, 5 for a write, 4 for a kill and 3 for a lock.
constexpr ResultMap kResultMaps[] = {
    {Param::C1G2Read, Param::C1G2ReadOpSpecResult, {0, 2, 1, 1, 1, 1, 2, 1}},
    {Param::C1G2Write, Param::C1G2WriteOpSpecResult, {0, 5, 3, 4, 1, 2, 5, 4}},
    {Param::C1G2BlockWrite, Param::C1G2BlockWriteOpSpecResult, {0, 5, 3, 4, 1, 2, 5, 4}},
    {Param::C1G2BlockErase, Param::C1G2BlockEraseOpSpecResult, {0, 5, 3, 4, 1, 2, 5, 4}},
    {Param::C1G2Kill, Param::C1G2KillOpSpecResult, {0, 4, 2, 3, 3, 3, 4, 1}},
    {Param::C1G2Lock, Param::C1G2LockOpSpecResult, {0, 3, 1, 2, 2, 2, 3, 2}},
};

// A null result tells RunAccess that the OpSpec is not a standard one, and it then tries the
// vendor OpSpecs.
const ResultMap *MapFor(const Element &op)
{
    for (const ResultMap &map : kResultMaps)
        if (op.Is(map.op))
            return &map;
    return nullptr;
}

// Indexed by the Privilege value of a lock payload, 0 to 3, so the order must stay as it is.
constexpr LockState kPrivilegeStates[] = {LockState::Locked, LockState::Permalocked, LockState::Permaunlocked,
                                          LockState::Unlocked};

// One OpSpec on one tag; the caller holds the population lock.
OpSpecResult RunOpSpec(Gen2Tag &tag, const Element &op, const ResultMap &map)
{
    OpSpecResult result;
    result.type = static_cast<uint16_t>(map.result);
    result.opSpecId = op.Get<uint16_t>(Field::OpSpecID);
    // Stands if a row is added to kResultMaps without a branch below: the OpSpec is then answered
    // with an error, not with success.
    Gen2Result outcome = Gen2Result::NonspecificTagError;
    if (op.Is(Param::C1G2Read)) {
        ReadOutcome read =
            tag.Read(BankOf(op), op.Get<uint16_t>(Field::WordPointer), op.Get<uint16_t>(Field::WordCount),
                     op.Get<uint32_t>(Field::AccessPassword));
        outcome = read.result;
        result.readData = std::move(read.words);
    } else if (op.Is(Param::C1G2Write) || op.Is(Param::C1G2BlockWrite)) {
        WriteOutcome write = tag.Write(BankOf(op), op.Get<uint16_t>(Field::WordPointer),
                                       op.U16s(Field::WriteData), op.Get<uint32_t>(Field::AccessPassword));
        outcome = write.result;
        // Kept whatever the outcome, so a write that fails partway can still report its count.
        result.wordsWritten = write.wordsWritten;
    } else if (op.Is(Param::C1G2BlockErase)) {
        outcome = tag.BlockErase(BankOf(op), op.Get<uint16_t>(Field::WordPointer),
                                 op.Get<uint16_t>(Field::WordCount), op.Get<uint32_t>(Field::AccessPassword))
                      .result;
    } else if (op.Is(Param::C1G2Kill)) {
        outcome = tag.Kill(op.Get<uint32_t>(Field::KillPassword));
    } else if (op.Is(Param::C1G2Lock)) {
        // The entries are gathered into one payload and applied in a single lock command, under
        // one password check.
        LockPayload payload;
        for (const Element &entry : op.Children(Param::C1G2LockPayload)) {
            const uint8_t privilege = entry.Get<uint8_t>(Field::Privilege);
            const uint8_t field = entry.Get<uint8_t>(Field::DataField);
            // Both numbers come from the client; an entry out of range is skipped, which keeps the
            // table index and the enum cast valid.
            if (privilege < 4 && field < kLockFieldCount)
                payload.Set(static_cast<LockField>(field), kPrivilegeStates[privilege]);
        }
        outcome = tag.ApplyLock(payload, op.Get<uint32_t>(Field::AccessPassword));
    }
    result.result = map.codes[static_cast<int>(outcome)];
    return result;
}

// A tag must satisfy each target of the tag spec; a command without a tag spec takes any tag.
bool TargetsMatch(const Gen2Tag &tag, const Element &command)
{
    const Element *tagSpec = command.Child(Param::C1G2TagSpec);
    if (!tagSpec)
        return true;
    for (const Element &target : tagSpec->Children(Param::C1G2TargetTag)) {
        const uint32_t maskBits = target.BitCount(Field::TagMask);
        // The shorter of mask and data sets the length, so a 16-bit mask with 8 bits of data
        // compares 8 bits.
        const uint32_t bits = std::min(maskBits, target.BitCount(Field::TagData));
        const bool matches = tag.Matches(BankOf(target), target.Get<uint16_t>(Field::Pointer),
                                         target.Bytes(Field::TagMask), target.Bytes(Field::TagData), bits);
        // With Match false the target is inverted: the tag passes when the pattern does not fit.
        if (matches != target.Get<bool>(Field::Match))
            return false;
    }
    return true;
}

// A roSpecId or antennaId of 0 is a wildcard. The test for a command also lets the callers
// dereference access.command once this returns true.
bool Applies(const AccessSpec &access, const RoSpec &ro, uint16_t antenna)
{
    return access.enabled && access.command && (access.roSpecId == 0 || access.roSpecId == ro.id) &&
           (access.antennaId == 0 || access.antennaId == antenna);
}

} // namespace

void AddOpSpecResult(Element &tagReportData, const OpSpecResult &r)
{
    Element &result =
        r.vendorType ? tagReportData.Add(*r.vendorType) : tagReportData.Add(static_cast<Param>(r.type));
    result.Set(Field::Result, static_cast<uint64_t>(r.result)).Set(Field::OpSpecID, r.opSpecId);
    if (r.vendorType)
        return SetVendorResultFields(result, r);
    // The parameter type just added decides which fields exist: a read result takes the words, a
    // write result the count.
    if (result.Has(Field::ReadData))
        result.SetU16s(Field::ReadData, r.readData);
    if (result.Has(Field::NumWordsWritten))
        result.Set(Field::NumWordsWritten, r.wordsWritten);
}

void AddQuietTags(ReaderSession &s, const RoSpec &ro, uint16_t antenna, std::vector<TagSighting> &tags)
{
    const auto &specs = SessionOps::StateOf(s).accessSpecs;
    // The specs are searched first, so a round without a read protection reset never walks the
    // population.
    const bool resets = std::any_of(specs.begin(), specs.end(), [&](const AccessSpec &access) {
        if (!Applies(access, ro, antenna))
            return false;
        const auto ops = access.command->Children();
        return std::any_of(ops.begin(), ops.end(),
                           [](const Element &op) { return op.Is(VP::QuonNXPResetQuiet); });
    });
    if (!resets)
        return;
    TagPopulation &population = SessionOps::Tags(s);
    for (std::size_t index = 0; index < population.Size(); ++index)
        population.Access(index, [&](Gen2Tag &tag) {
            // Tags that are not quiet are left to the normal inventory, which keeps them from
            // being listed twice.
            if (!tag.Quiet() || tag.Killed())
                return;
            for (const auto &[id, rssi] : tag.Visibility())
                if (id == antenna)
                    tags.push_back({index, tag.Epc(), tag.Pc(), tag.Crc(), rssi, tag.RelativeDistance(),
                                    tag.Distance(), tag.Eas()});
        });
}

// Specs are tried in list order and the first whose targets match wins; later ones do not run on
// this tag.
uint32_t RunAccess(ReaderSession &s, const RoSpec &ro, std::size_t tagIndex, uint16_t antenna,
                   std::vector<OpSpecResult> &results)
{
    ReaderSession::State &st = SessionOps::StateOf(s);
    for (auto it = st.accessSpecs.begin(); it != st.accessSpecs.end(); ++it) {
        AccessSpec &access = *it;
        if (!Applies(access, ro, antenna))
            continue;
        bool matched = false;
        SessionOps::Tags(s).Access(tagIndex, [&](Gen2Tag &tag) {
            // Leaves the lambda only; `matched` stays false and the loop goes on to the next
            // AccessSpec.
            if (!TargetsMatch(tag, *access.command))
                return;
            matched = true;
            for (const Element &op : access.command->Children()) {
                if (const ResultMap *map = MapFor(op))
                    results.push_back(RunOpSpec(tag, op, *map));
                else if (std::optional<OpSpecResult> vendor = RunVendorOpSpec(tag, op))
                    results.push_back(std::move(*vendor));
                else
                    continue;
                // An OpSpec that neither side knows skips this test through `continue`, as back()
                // would then be an earlier result or an empty vector.
                if (results.back().result != 0)
                    break; // a failed OpSpec ends the AccessSpec's work on this tag
            }
        });
        if (!matched)
            continue;
        // Copied now because `access` refers to the element that the erase below destroys.
        const uint32_t id = access.id;
        // A count of 0 means no limit. Otherwise each matched tag counts once, even if an OpSpec
        // failed: with a count of 2 the second tag removes the spec. The erase invalidates `it`,
        // which is harmless because the function returns right after.
        if (access.operationCount != 0 && ++access.executions >= access.operationCount) {
            // The reader deletes an AccessSpec whose operation count is reached.
            st.accessSpecs.erase(it);
            ++st.configState;
        }
        return id;
    }
    return 0;
}

} // namespace rfidlink::sim
