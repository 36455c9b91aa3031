// Running AccessSpecs on the tags an inventory round finds: each OpSpec is
// carried out on the emulated Gen2 tag and answered with its result.
#include <algorithm>

#include "llrp_vendor/vendor_defs.h"
#include "sim/session_access.h"
#include "sim/session_ops.h"

namespace rfidlink::sim {

using namespace rfidlink::llrp;

namespace VP = llrp_vendor::VendorParam;
namespace VF = llrp_vendor::VendorField;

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
    uint8_t codes[8];
};
constexpr ResultMap kResultMaps[] = {
    {Param::C1G2Read, Param::C1G2ReadOpSpecResult, {0, 2, 1, 1, 1, 1, 2, 1}},
    {Param::C1G2Write, Param::C1G2WriteOpSpecResult, {0, 5, 3, 4, 1, 2, 5, 4}},
    {Param::C1G2BlockWrite, Param::C1G2BlockWriteOpSpecResult, {0, 5, 3, 4, 1, 2, 5, 4}},
    {Param::C1G2BlockErase, Param::C1G2BlockEraseOpSpecResult, {0, 5, 3, 4, 1, 2, 5, 4}},
    {Param::C1G2Kill, Param::C1G2KillOpSpecResult, {0, 4, 2, 3, 3, 3, 4, 1}},
    {Param::C1G2Lock, Param::C1G2LockOpSpecResult, {0, 3, 1, 2, 2, 2, 3, 2}},
};

const ResultMap *MapFor(const Element &op)
{
    for (const ResultMap &map : kResultMaps)
        if (op.Is(map.op))
            return &map;
    return nullptr;
}

constexpr LockState kPrivilegeStates[] = {LockState::Locked, LockState::Permalocked, LockState::Permaunlocked,
                                          LockState::Unlocked};

// One OpSpec on one tag; the caller holds the population lock.
OpSpecResult RunOpSpec(Gen2Tag &tag, const Element &op, const ResultMap &map)
{
    OpSpecResult result;
    result.type = static_cast<uint16_t>(map.result);
    result.opSpecId = op.Get<uint16_t>(Field::OpSpecID);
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
        result.wordsWritten = write.wordsWritten;
    } else if (op.Is(Param::C1G2BlockErase)) {
        outcome = tag.BlockErase(BankOf(op), op.Get<uint16_t>(Field::WordPointer),
                                 op.Get<uint16_t>(Field::WordCount), op.Get<uint32_t>(Field::AccessPassword))
                      .result;
    } else if (op.Is(Param::C1G2Kill)) {
        outcome = tag.Kill(op.Get<uint32_t>(Field::KillPassword));
    } else if (op.Is(Param::C1G2Lock)) {
        LockPayload payload;
        for (const Element &entry : op.Children(Param::C1G2LockPayload)) {
            const uint8_t privilege = entry.Get<uint8_t>(Field::Privilege);
            const uint8_t field = entry.Get<uint8_t>(Field::DataField);
            if (privilege < 4 && field < kLockFieldCount)
                payload.Set(static_cast<LockField>(field), kPrivilegeStates[privilege]);
        }
        outcome = tag.ApplyLock(payload, op.Get<uint32_t>(Field::AccessPassword));
    }
    result.result = map.codes[static_cast<int>(outcome)];
    return result;
}

// QuonNXPChangeEAS, answered in the NXP result codes: Success,
// Insufficient_Power, Nonspecific_Tag_Error, No_Response_From_Tag.
OpSpecResult ChangeEas(Gen2Tag &tag, const Element &op)
{
    constexpr uint8_t kCodes[] = {0, 3, 1, 2, 2, 2, 3, 2}; // by Gen2Result
    OpSpecResult result;
    result.vendorType = &VP::QuonNXPChangeEASOpSpecResult;
    result.opSpecId = op.Get<uint16_t>(VF::OpSpecID);
    const Gen2Result outcome =
        tag.ChangeEas(op.Get<bool>(VF::EASState), op.Get<uint32_t>(VF::AccessPassword));
    result.result = kCodes[static_cast<int>(outcome)];
    return result;
}

bool TargetsMatch(const Gen2Tag &tag, const Element &command)
{
    const Element *tagSpec = command.Child(Param::C1G2TagSpec);
    if (!tagSpec)
        return true;
    for (const Element &target : tagSpec->Children(Param::C1G2TargetTag)) {
        const uint32_t maskBits = target.BitCount(Field::TagMask);
        const uint32_t bits = std::min(maskBits, target.BitCount(Field::TagData));
        const bool matches = tag.Matches(BankOf(target), target.Get<uint16_t>(Field::Pointer),
                                         target.Bytes(Field::TagMask), target.Bytes(Field::TagData), bits);
        if (matches != target.Get<bool>(Field::Match))
            return false;
    }
    return true;
}

} // namespace

// Runs the AccessSpec that applies to a tag, if any; returns its ID.
uint32_t RunAccess(ReaderSession &s, const RoSpec &ro, std::size_t tagIndex, uint16_t antenna,
                   std::vector<OpSpecResult> &results)
{
    ReaderSession::State &st = SessionOps::StateOf(s);
    for (auto it = st.accessSpecs.begin(); it != st.accessSpecs.end(); ++it) {
        AccessSpec &access = *it;
        if (!access.enabled || !access.command || (access.roSpecId != 0 && access.roSpecId != ro.id) ||
            (access.antennaId != 0 && access.antennaId != antenna))
            continue;
        bool matched = false;
        SessionOps::Tags(s).Access(tagIndex, [&](Gen2Tag &tag) {
            if (!TargetsMatch(tag, *access.command))
                return;
            matched = true;
            for (const Element &op : access.command->Children()) {
                const ResultMap *map = MapFor(op);
                if (op.Is(VP::QuonNXPChangeEAS))
                    results.push_back(ChangeEas(tag, op));
                else if (map)
                    results.push_back(RunOpSpec(tag, op, *map));
                else
                    continue;
                if (results.back().result != 0)
                    break; // a failed OpSpec ends the AccessSpec's work on this tag
            }
        });
        if (!matched)
            continue;
        const uint32_t id = access.id;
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
