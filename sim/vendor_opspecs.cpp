// Vendor OpSpecs on emulated tags: one table row per OpSpec with its result
// type, the outcome set its result codes come from and the capability it
// needs.
//
// Vendor results carry more than OpSpecResult names: the words a command
// answers with (block permalock status, the QT control word) travel in
// readData and its one number (config word, block lock status, words not
// written or erased, QT write flag) in wordsWritten.
#include <algorithm>

#include "llrp_vendor/vendor_defs.h"
#include "sim/session_access.h"
#include "sim/vendor_opspecs.h"

namespace rfidlink::sim {

using namespace rfidlink::llrp;

namespace {

namespace VP = llrp_vendor::VendorParam;
namespace VF = llrp_vendor::VendorField;

// Result codes by Gen2Result (Success, NoResponse, InsufficientPower,
// NonspecificTagError, MemoryOverrun, MemoryLocked, IncorrectPassword,
// ZeroKillPassword) in the three vendor outcome sets. A wrong password
// silences the tag; what a set cannot name is a non-specific tag error.
using Codes = uint8_t[kGen2ResultCount];
// The position is the Gen2Result value, so a change to that enum's order needs the same change in
// all three rows. MemoryLocked, at position 5, becomes 2 here, the same code as a non-specific
// error, but has its own code 6 in the memory set.
constexpr Codes kAccessCodes = {0, 3, 1, 2, 2, 2, 3, 2};
constexpr Codes kMemoryAccessCodes = {0, 3, 1, 2, 5, 6, 3, 2};
// The one set with a code of its own for a zero kill password, 1, which moves the other failures
// up by one.
constexpr Codes kRecommissionCodes = {0, 4, 2, 3, 3, 3, 4, 1};

// What one OpSpec did: its outcome, the words it answers with, its number.
struct Outcome {
    // An outcome that nobody fills in reports a failure, not a success.
    Gen2Result result = Gen2Result::NonspecificTagError;
    std::vector<uint16_t> words;
    uint16_t value = 0;
};

// For commands that answer with nothing but success or an error.
Outcome Done(Gen2Result result)
{
    return {result, {}, 0};
}

uint32_t Password(const Element &op)
{
    return op.Get<uint32_t>(VF::AccessPassword);
}

// This command is authorised by the kill password; the access password is not read from the
// OpSpec.
Outcome Recommission(Gen2Tag &tag, const Element &op)
{
    return Done(tag.Recommission(op.Get<uint32_t>(VF::KillPassword), op.Get<uint8_t>(VF::Operation)));
}

// The words the tag answers with are moved into the outcome and end up in the Status field of the
// result, through SetVendorResultFields.
Outcome BlockPermalock(Gen2Tag &tag, const Element &op)
{
    ReadOutcome read =
        tag.BlockPermalock(BankOf(op), op.Get<bool>(VF::ReadLock), op.Get<uint16_t>(VF::BlockPointer),
                           op.Get<uint16_t>(VF::ReadBlockRange), op.U16s(VF::Mask), Password(op));
    return {read.result, std::move(read.words), 0};
}

Outcome ChangeEas(Gen2Tag &tag, const Element &op)
{
    return Done(tag.ChangeEas(op.Get<bool>(VF::EASState), Password(op)));
}

Outcome SetQuiet(Gen2Tag &tag, const Element &op)
{
    return Done(tag.SetQuiet(Password(op)));
}

Outcome ResetQuiet(Gen2Tag &tag, const Element &op)
{
    return Done(tag.ResetQuiet(Password(op)));
}

// The configuration word the tag returns travels as the outcome's number and is reported in
// NXPChangeConfigWord.
Outcome ChangeConfig(Gen2Tag &tag, const Element &op)
{
    const WordOutcome changed = tag.ChangeConfig(op.Get<uint16_t>(VF::NXPChangeConfigWord), Password(op));
    return {changed.result, {}, changed.word};
}

// The password comes from BlockGroupPassword, so the Password() helper, which reads
// AccessPassword, does not fit here. The same holds for the block lock below.
Outcome ChangeWordLock(Gen2Tag &tag, const Element &op)
{
    return Done(tag.FujitsuWordLock(BankOf(op), op.Get<uint16_t>(VF::WordPointer),
                                    op.Get<uint8_t>(VF::PayloadMask), op.Get<uint8_t>(VF::PayloadAction),
                                    op.Get<uint32_t>(VF::BlockGroupPassword)));
}

Outcome ChangeBlockLock(Gen2Tag &tag, const Element &op)
{
    return Done(tag.FujitsuBlockLock(op.Get<uint8_t>(VF::BlockGroupPointer),
                                     op.Get<uint16_t>(VF::PayloadMask), op.Get<uint16_t>(VF::PayloadAction),
                                     op.Get<uint32_t>(VF::BlockGroupPassword)));
}

// Reading the status takes no password. The status word is passed on as the number, not as read
// data, because the result has a single field for it.
Outcome ReadBlockLock(Gen2Tag &tag, const Element &op)
{
    const WordOutcome status = tag.FujitsuReadBlockLock(op.Get<uint8_t>(VF::BlockGroupPointer));
    return {status.result, {}, status.word};
}

// The pointer selects the group; the tag gets both the current and the new password, so it can
// check the one before storing the other.
Outcome ChangeGroupPassword(Gen2Tag &tag, const Element &op)
{
    return Done(tag.FujitsuGroupPassword(op.Get<uint8_t>(VF::BlockOrAreaGroupPointer),
                                         op.Get<uint32_t>(VF::currentPassword),
                                         op.Get<uint32_t>(VF::newPassword)));
}

// The tag reports words written while the result wants words not written, so the count is turned
// round. Of 300 words with 10 written, 290 remain and are reported as 255. The subtraction is
// unsigned and relies on wordsWritten not exceeding the data size.
Outcome BurstWrite(Gen2Tag &tag, const Element &op)
{
    const std::span<const uint16_t> data = op.U16s(VF::BurstWriteData);
    const WriteOutcome write =
        tag.BurstWrite(BankOf(op), op.Get<uint16_t>(VF::WordPointer), data, Password(op));
    // The result counts at most 255 words left unwritten.
    return {write.result,
            {},
            static_cast<uint16_t>(std::min<std::size_t>(data.size() - write.wordsWritten, 255))};
}

// The same reversal as in BurstWrite: 8 words asked for and 3 erased gives 5. No cap is needed,
// since the count is a single byte.
Outcome BurstErase(Gen2Tag &tag, const Element &op)
{
    const uint8_t count = op.Get<uint8_t>(VF::WordCount);
    const WriteOutcome erase =
        tag.BurstErase(BankOf(op), op.Get<uint16_t>(VF::WordPointer), count, Password(op));
    return {erase.result, {}, static_cast<uint16_t>(count - erase.wordsWritten)};
}

// Read and write area locks share one tag method; the Area argument selects the set, and the mask
// and action come from differently named fields.
Outcome AreaReadLock(Gen2Tag &tag, const Element &op)
{
    return Done(tag.FujitsuAreaLock(FujitsuLocks::Area::Read, op.Get<uint8_t>(VF::AreaGroupPointer),
                                    op.Get<uint16_t>(VF::AreaReadLockMask),
                                    op.Get<uint16_t>(VF::AreaReadLockAction),
                                    op.Get<uint32_t>(VF::AreaGroupPassword)));
}

Outcome AreaWriteLock(Gen2Tag &tag, const Element &op)
{
    return Done(tag.FujitsuAreaLock(FujitsuLocks::Area::Write, op.Get<uint8_t>(VF::AreaGroupPointer),
                                    op.Get<uint16_t>(VF::AreaWriteLockMask),
                                    op.Get<uint16_t>(VF::AreaWriteLockAction),
                                    op.Get<uint32_t>(VF::AreaGroupPassword)));
}

// Unlike the two area locks above, this OpSpec supplies neither a mask nor a password, only the
// action.
Outcome AreaWriteLockWithoutPassword(Gen2Tag &tag, const Element &op)
{
    return Done(tag.FujitsuAreaWriteLockWithoutPassword(op.Get<uint8_t>(VF::AreaGroupPointer),
                                                        op.Get<uint16_t>(VF::AreaWriteLockWOPasswordAction)));
}

// One OpSpec type covers both directions, chosen by QT_Write. A read puts the control word in the
// words and leaves the number 0; a write returns no words and the number 1. SetVendorResultFields
// uses these to rebuild the QT_Write flag and the QTData child.
Outcome ImpinjQt(Gen2Tag &tag, const Element &op)
{
    if (!op.Get<bool>(VF::QT_Write)) {
        const WordOutcome read = tag.QtRead(Password(op));
        // A failed read returns no words, so its result gets no QTData.
        if (read.result != Gen2Result::Success)
            return Done(read.result);
        return {Gen2Result::Success, {read.word}, 0};
    }
    // ADD_ACCESSSPEC refuses a QT write without its data.
    const Element *data = op.Child(VP::QTData);
    if (!data)
        return Done(Gen2Result::NonspecificTagError);
    return {
        tag.QtWrite(data->Get<uint16_t>(VF::QT_Control), op.Get<bool>(VF::QT_Persist), Password(op)), {}, 1};
}

// Holds pointers throughout, which lets the table be constexpr. A new OpSpec needs a runner and a
// row here, plus a case in SetVendorResultFields if its result has further fields.
struct VendorOp {
    const TypeDef *op;
    const TypeDef *result;
    const Codes *codes;
    // A pointer to a bool member, so that VendorOpSpecSupported can test the right capability
    // without a switch.
    bool VendorCapabilities::*capability;
    Outcome (*run)(Gen2Tag &, const Element &);
};

// clang-format off
constexpr VendorOp kVendorOps[] = {
    {&VP::QuonC1G2Recommission, &VP::QuonC1G2RecommissionOpSpecResult, &kRecommissionCodes, &VendorCapabilities::recommission, Recommission},
    {&VP::QuonC1G2BlockPermalock, &VP::QuonC1G2BlockPermalockOpSpecResult, &kAccessCodes, &VendorCapabilities::blockPermalock, BlockPermalock},
    {&VP::QuonNXPChangeEAS, &VP::QuonNXPChangeEASOpSpecResult, &kAccessCodes, &VendorCapabilities::nxp, ChangeEas},
    {&VP::QuonNXPSetQuiet, &VP::QuonNXPSetQuietOpSpecResult, &kAccessCodes, &VendorCapabilities::nxp, SetQuiet},
    {&VP::QuonNXPResetQuiet, &VP::QuonNXPResetQuietOpSpecResult, &kAccessCodes, &VendorCapabilities::nxp, ResetQuiet},
    {&VP::QuonNXPChangeConfig, &VP::QuonNXPChangeConfigOpSpecResult, &kMemoryAccessCodes, &VendorCapabilities::nxp, ChangeConfig},
    {&VP::QuonFujitsuChangeWordLock, &VP::QuonFujitsuChangeWordLockOpSpecResult, &kMemoryAccessCodes, &VendorCapabilities::fujitsu, ChangeWordLock},
    {&VP::QuonFujitsuChangeBlockLock, &VP::QuonFujitsuChangeBlockLockOpSpecResult, &kMemoryAccessCodes, &VendorCapabilities::fujitsu, ChangeBlockLock},
    {&VP::QuonFujitsuReadBlockLock, &VP::QuonFujitsuReadBlockLockOpSpecResult, &kMemoryAccessCodes, &VendorCapabilities::fujitsu, ReadBlockLock},
    {&VP::QuonFujitsuChangeBlockOrAreaGroupPassword, &VP::QuonFujitsuChangeBlockOrAreaGroupPasswordOpSpecResult, &kMemoryAccessCodes, &VendorCapabilities::fujitsu, ChangeGroupPassword},
    {&VP::QuonFujitsuBurstWrite, &VP::QuonFujitsuBurstWriteOpSpecResult, &kMemoryAccessCodes, &VendorCapabilities::fujitsu, BurstWrite},
    {&VP::QuonFujitsuBurstErase, &VP::QuonFujitsuBurstEraseOpSpecResult, &kMemoryAccessCodes, &VendorCapabilities::fujitsu, BurstErase},
    {&VP::QuonFujitsuAreaReadLock, &VP::QuonFujitsuAreaReadLockOpSpecResult, &kMemoryAccessCodes, &VendorCapabilities::fujitsu, AreaReadLock},
    {&VP::QuonFujitsuAreaWriteLock, &VP::QuonFujitsuAreaWriteLockOpSpecResult, &kMemoryAccessCodes, &VendorCapabilities::fujitsu, AreaWriteLock},
    {&VP::QuonFujitsuAreaWriteLockWOPassword, &VP::QuonFujitsuAreaWriteLockWOPasswordOpSpecResult, &kMemoryAccessCodes, &VendorCapabilities::fujitsu, AreaWriteLockWithoutPassword},
    {&VP::QuonImpinjQT, &VP::QuonImpinjQTOpSpecResult, &kMemoryAccessCodes, &VendorCapabilities::impinj, ImpinjQt},
};
// clang-format on

const VendorOp *Find(const Element &op)
{
    // Elements are compared by type definition; the first matching row wins.
    for (const VendorOp &entry : kVendorOps)
        if (op.Is(*entry.op))
            return &entry;
    return nullptr;
}

} // namespace

// The null test comes first because the capability is read through the row.
bool VendorOpSpecSupported(const VendorCapabilities &caps, const Element &op)
{
    const VendorOp *entry = Find(op);
    return entry && caps.*entry->capability;
}

// Does not look at capabilities; VendorOpSpecSupported answers that question separately.
std::optional<OpSpecResult> RunVendorOpSpec(Gen2Tag &tag, const Element &op)
{
    const VendorOp *entry = Find(op);
    if (!entry)
        return std::nullopt;
    Outcome outcome = entry->run(tag, op);
    OpSpecResult result;
    // Records which vendor result type belongs to this OpSpec, so that the matching element can be
    // built later.
    result.vendorType = entry->result;
    result.opSpecId = op.Get<uint16_t>(VF::OpSpecID);
    // The row's code set translates the outcome: an incorrect password (6) gives 3 in both access
    // sets and 4 for recommissioning.
    result.result = (*entry->codes)[static_cast<int>(outcome.result)];
    result.readData = std::move(outcome.words);
    result.wordsWritten = outcome.value;
    return result;
}

// Reverses the packing done by the runners. It goes by the type of the result element, since
// readData and wordsWritten mean different things for different OpSpecs.
void SetVendorResultFields(Element &result, const OpSpecResult &r)
{
    if (result.Is(VP::QuonC1G2BlockPermalockOpSpecResult))
        result.SetU16s(VF::Status, r.readData);
    // The runners put their number in wordsWritten whatever it means; Has() finds the field under
    // which this result type reports it.
    for (Field field :
         {VF::NXPChangeConfigWord, VF::BlockLockStatus, VF::WordsNotWritten, VF::WordsNotErased})
        if (result.Has(field))
            result.Set(field, r.wordsWritten);
    if (result.Is(VP::QuonImpinjQTOpSpecResult)) {
        result.Set(VF::QT_Write, r.wordsWritten != 0);
        // Words are present only after a successful read, so a write or a failure adds no QTData.
        if (!r.readData.empty())
            result.Add(VP::QTData).Set(VF::QT_Control, r.readData[0]);
    }
}

} // namespace rfidlink::sim
