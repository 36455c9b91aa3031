// Vendor OpSpecs: tag commands beyond the C1G2 set (recommissioning, block
// permalock, NXP, Fujitsu and Impinj chip commands, a generic custom command)
// that travel in an AccessSpec's AccessCommand beside the standard OpSpecs.
#include "llrp_vendor/vendor_tables.h"

namespace rfidlink::llrp_vendor {

using namespace tables;
using FK = FieldKind;

namespace {

// The rows run in wire order, and F copies the field name from its constant, so a row states just
// the width and any enumeration. P below joins the table to a name and subtype. The form F<E> also
// attaches the value table of E, here for an 8-bit operation.
constexpr FieldDef kRecommission[] = {
    F(VF::OpSpecID, FK::U16),
    F(VF::KillPassword, FK::U32),
    F<QuonRecommissionOperation>(VF::Operation, FK::U8),
};
// MB and ReadLock take 2 + 1 bits, and Reserved(5) fills the byte so that BlockPointer starts on a
// byte boundary. The fixed part is 88 bits, or 11 bytes. Mask has variable length and therefore
// comes last.
constexpr FieldDef kBlockPermalock[] = {
    F(VF::OpSpecID, FK::U16),
    F(VF::AccessPassword, FK::U32),
    F(VF::MB, FK::U2),
    F(VF::ReadLock, FK::U1),
    Reserved(5),
    F(VF::BlockPointer, FK::U16),
    F(VF::ReadBlockRange, FK::U16),
    F(VF::Mask, FK::U16V, FieldFormat::Hex),
};
// The one-bit EASState needs seven reserved bits to complete its byte, giving 16 + 32 + 8 = 56
// bits.
constexpr FieldDef kNXPChangeEAS[] = {
    F(VF::OpSpecID, FK::U16),
    F(VF::AccessPassword, FK::U32),
    F(VF::EASState, FK::U1),
    Reserved(7),
};
// NXP set quiet, reset quiet and calibrate carry only the password.
constexpr FieldDef kNXPPasswordOnly[] = {
    F(VF::OpSpecID, FK::U16),
    F(VF::AccessPassword, FK::U32),
};
// The reserved byte comes between the password and the config word, not at the end. Dropping it
// would shift the word by eight bits.
constexpr FieldDef kNXPChangeConfig[] = {
    F(VF::OpSpecID, FK::U16),
    F(VF::AccessPassword, FK::U32),
    Reserved(8),
    F(VF::NXPChangeConfigWord, FK::U16, FieldFormat::Hex),
};
// MB, mask and action take 2 bits each, and Reserved(2) completes the byte before the password.
// The trailing 32 reserved bits count towards the length: 16 + 16 + 8 + 32 + 32 = 104 bits, or 13
// bytes.
constexpr FieldDef kFujitsuChangeWordLock[] = {
    F(VF::OpSpecID, FK::U16),
    F(VF::WordPointer, FK::U16),
    F(VF::MB, FK::U2),
    F(VF::PayloadMask, FK::U2),
    F(VF::PayloadAction, FK::U2),
    Reserved(2),
    F(VF::BlockGroupPassword, FK::U32),
    Reserved(32),
};
// The same PayloadMask and PayloadAction constants are 16 bits wide here but 2 bits in the word
// lock. The width belongs to the row, not to the field constant, so rows can't be copied between
// the two tables unchanged.
constexpr FieldDef kFujitsuChangeBlockLock[] = {
    F(VF::OpSpecID, FK::U16),
    F(VF::BlockGroupPointer, FK::U8),
    F(VF::PayloadMask, FK::U16, FieldFormat::Hex),
    F(VF::PayloadAction, FK::U16, FieldFormat::Hex),
    F(VF::BlockGroupPassword, FK::U32),
    Reserved(32),
};
// Unlike the block lock change, this read carries no password.
constexpr FieldDef kFujitsuReadBlockLock[] = {
    F(VF::OpSpecID, FK::U16),
    F(VF::BlockGroupPointer, FK::U8),
    Reserved(32),
};
// Both passwords are 32 bits, so swapping their rows would keep the length at 15 bytes and go
// unnoticed by a size check.
constexpr FieldDef kFujitsuChangeGroupPassword[] = {
    F(VF::OpSpecID, FK::U16),
    F(VF::BlockOrAreaGroupPointer, FK::U8),
    F(VF::currentPassword, FK::U32),
    F(VF::newPassword, FK::U32),
    Reserved(32),
};
// MB is padded to 16 bits here, whereas the burst erase below pads it to 8. With the second
// reserved word, the fixed part is 16 + 32 + 16 + 16 + 16 = 96 bits, and the variable-length data
// follows.
constexpr FieldDef kFujitsuBurstWrite[] = {
    F(VF::OpSpecID, FK::U16),
    F(VF::AccessPassword, FK::U32),
    F(VF::MB, FK::U2),
    Reserved(14),
    F(VF::WordPointer, FK::U16),
    Reserved(16),
    F(VF::BurstWriteData, FK::U16V, FieldFormat::Hex),
};
// clang-format off
constexpr FieldDef kFujitsuBurstErase[] = {
    F(VF::OpSpecID, FK::U16),
    F(VF::AccessPassword, FK::U32),
    F(VF::MB, FK::U2),
    Reserved(6),
    F(VF::WordPointer, FK::U16),
    F(VF::WordCount, FK::U8),
};
// clang-format on
constexpr FieldDef kFujitsuAreaReadLock[] = {
    F(VF::OpSpecID, FK::U16),
    F(VF::AreaGroupPointer, FK::U8),
    F(VF::AreaReadLockMask, FK::U16, FieldFormat::Hex),
    F(VF::AreaReadLockAction, FK::U16, FieldFormat::Hex),
    F(VF::AreaGroupPassword, FK::U32),
    Reserved(32),
};
// This has the widths of the area read lock table but its own mask and action constants, so the
// two can't share one table.
constexpr FieldDef kFujitsuAreaWriteLock[] = {
    F(VF::OpSpecID, FK::U16),
    F(VF::AreaGroupPointer, FK::U8),
    F(VF::AreaWriteLockMask, FK::U16, FieldFormat::Hex),
    F(VF::AreaWriteLockAction, FK::U16, FieldFormat::Hex),
    F(VF::AreaGroupPassword, FK::U32),
    Reserved(32),
};
// Without mask and password, this is 16 + 8 + 16 + 32 = 72 bits, or 9 bytes, against 15 for the
// variant with a password.
constexpr FieldDef kFujitsuAreaWriteLockWOPassword[] = {
    F(VF::OpSpecID, FK::U16),
    F(VF::AreaGroupPointer, FK::U8),
    F(VF::AreaWriteLockWOPasswordAction, FK::U16, FieldFormat::Hex),
    Reserved(32),
};
// The two flags share a byte with six reserved bits. The control word isn't a field here; it
// travels in the QTData sub-parameter.
constexpr FieldDef kImpinjQT[] = {
    F(VF::OpSpecID, FK::U16),
    F(VF::AccessPassword, FK::U32),
    F(VF::QT_Write, FK::U1),
    F(VF::QT_Persist, FK::U1),
    Reserved(6),
};
// Optional allows zero or one QTData, so the command is also valid without a control word.
constexpr ChildRule kImpinjQTChildren[] = {Optional(VP::QTData)};
// The QT command and its OpSpec result both refer to this parameter, so a change here alters both
// directions.
constexpr FieldDef kQTData[] = {
    F(VF::QT_Control, FK::U16, FieldFormat::Hex),
};
// IsSecureMode and its 15 reserved bits fill one 16-bit word. Both trailing reserved words count,
// which makes the fixed part 192 bits, or 24 bytes, ahead of the sub-parameters.
constexpr FieldDef kGenericCustomOpSpec[] = {
    F(VF::OpSpecID, FK::U16),
    F(VF::AccessPassword, FK::U32),
    F(VF::IsSecureMode, FK::U1),
    Reserved(15),
    F(VF::Gen2Command, FK::U16, FieldFormat::Hex),
    F(VF::ManufacturerID, FK::U16),
    F(VF::GenericData, FK::U32, FieldFormat::Hex),
    Reserved(32),
    Reserved(32),
};
// At least one command parameter is required, of either kind in the choice, while response specs
// may be absent.
constexpr ChildRule kGenericCustomOpSpecChildren[] = {
    Choice(VC::QuonGenericParamSpec, 1, kMany),
    Any(VP::QuonGenericResponseSpec),
};
// NumberOfBits is a field of its own, separate from the length of the variable Data array; the
// table doesn't tie the two together.
constexpr FieldDef kGenericParamData[] = {
    F(VF::NumberOfBits, FK::U16),
    F(VF::Data, FK::U16V, FieldFormat::Hex),
};
// The 32 reserved bits follow the enumerated value, for 6 bytes in all.
constexpr FieldDef kGenericParamValue[] = {
    F<QuonGenericParam>(VF::Parameter, FK::U16),
    Reserved(32),
};
// The layout equals that of the parameter value above, but the value is looked up in a different
// enumeration.
constexpr FieldDef kGenericResponseSpec[] = {
    F<QuonGenericResponse>(VF::ResponseParameter, FK::U16),
    Reserved(32),
};

// The list holds addresses of definitions that come later in this file. That works because the
// header declares them and an address is a constant before the object is defined.
constexpr const TypeDef *kGenericParamSpecMembers[] = {&VP::QuonGenericParamData, &VP::QuonGenericParamValue};

} // namespace

namespace VendorChoice {
// The choice names its members and nothing more; how many may occur is set by the ChildRule that
// uses it.
constinit const ChoiceDef QuonGenericParamSpec{"QuonGenericParamSpec", kGenericParamSpecMembers};
} // namespace VendorChoice

namespace VendorParam {
// clang-format off
constinit const TypeDef QuonC1G2Recommission = P("QuonC1G2Recommission", 451, kRecommission);
// Subtypes identify the parameter on the wire together with the vendor ID, so they must stay
// unique and unchanged. The result of this OpSpec has the next number, 454, as is usual in this
// list.
constinit const TypeDef QuonC1G2BlockPermalock = P("QuonC1G2BlockPermalock", 453, kBlockPermalock);
constinit const TypeDef QuonNXPChangeEAS = P("QuonNXPChangeEAS", 455, kNXPChangeEAS);
// This and the next two share one field table, so name and subtype are all that tell them apart.
constinit const TypeDef QuonNXPSetQuiet = P("QuonNXPSetQuiet", 457, kNXPPasswordOnly);
constinit const TypeDef QuonNXPResetQuiet = P("QuonNXPResetQuiet", 459, kNXPPasswordOnly);
constinit const TypeDef QuonNXPCalibrate = P("QuonNXPCalibrate", 461, kNXPPasswordOnly);
// The list is grouped by chip maker, not sorted by subtype, which is why 485 stands before 467.
constinit const TypeDef QuonNXPChangeConfig = P("QuonNXPChangeConfig", 485, kNXPChangeConfig);
constinit const TypeDef QuonFujitsuChangeWordLock = P("QuonFujitsuChangeWordLock", 467, kFujitsuChangeWordLock);
constinit const TypeDef QuonFujitsuChangeBlockLock = P("QuonFujitsuChangeBlockLock", 469, kFujitsuChangeBlockLock);
constinit const TypeDef QuonFujitsuReadBlockLock = P("QuonFujitsuReadBlockLock", 471, kFujitsuReadBlockLock);
constinit const TypeDef QuonFujitsuChangeBlockOrAreaGroupPassword = P("QuonFujitsuChangeBlockOrAreaGroupPassword", 473, kFujitsuChangeGroupPassword);
constinit const TypeDef QuonFujitsuBurstWrite = P("QuonFujitsuBurstWrite", 475, kFujitsuBurstWrite);
constinit const TypeDef QuonFujitsuBurstErase = P("QuonFujitsuBurstErase", 477, kFujitsuBurstErase);
constinit const TypeDef QuonFujitsuAreaReadLock = P("QuonFujitsuAreaReadLock", 479, kFujitsuAreaReadLock);
constinit const TypeDef QuonFujitsuAreaWriteLock = P("QuonFujitsuAreaWriteLock", 481, kFujitsuAreaWriteLock);
constinit const TypeDef QuonFujitsuAreaWriteLockWOPassword = P("QuonFujitsuAreaWriteLockWOPassword", 483, kFujitsuAreaWriteLockWOPassword);
// The result is 489 and not 488, because 488 is taken by the nested QTData.
constinit const TypeDef QuonImpinjQT = P("QuonImpinjQT", 487, kImpinjQT, kImpinjQTChildren);
constinit const TypeDef QTData = P("QTData", 488, kQTData);
// Subtypes 1011 to 1013 belong to the nested parameters, so the result of this OpSpec is 1014.
constinit const TypeDef QuonGenericCustomOpSpec = P("QuonGenericCustomOpSpec", 1010, kGenericCustomOpSpec, kGenericCustomOpSpecChildren);
constinit const TypeDef QuonGenericParamData = P("QuonGenericParamData", 1011, kGenericParamData);
constinit const TypeDef QuonGenericParamValue = P("QuonGenericParamValue", 1012, kGenericParamValue);
constinit const TypeDef QuonGenericResponseSpec = P("QuonGenericResponseSpec", 1013, kGenericResponseSpec);
// clang-format on
} // namespace VendorParam

} // namespace rfidlink::llrp_vendor
