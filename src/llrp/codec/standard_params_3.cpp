// Written by hand from the LLRP 1.0.1 type list (there is no generator); the
// codec tests check that the tables are well formed and consistent.
// Definitions of the standard LLRP parameters, group 3 of 3.
#include "llrp/codec/standard_defs.h"

namespace rfidlink::llrp::defs {

namespace {

// Describes, as constant tables, the status parameters that carry errors and the C1G2 parameters
// for inventory, tag access and operation results. An inventory command nests its filters, RF
// settings and singulation settings. For access, a tag spec holds the patterns that pick tags, and
// operations such as read or lock carry an OpSpecID that comes back in the matching result
// parameter. Field order is wire order, and the TypeDefs at the end tie the tables to names and
// LLRP type numbers.
constexpr FieldDef kLLRPStatusFields[] = {
    {Field::StatusCode, FieldKind::U16, EnumId::StatusCode},
    {Field::ErrorDescription, FieldKind::Utf8V, EnumId::None, FieldFormat::Utf8},
};
// Both details are optional, so a status may consist of the code and the description alone.
constexpr ChildRule kLLRPStatusChildren[] = {
    {&defs::FieldError, nullptr, 0, 1},
    {&defs::ParameterError, nullptr, 0, 1},
};

// ErrorCode uses the same StatusCode enum as LLRPStatus, so a code added there gets its name at
// this level too.
constexpr FieldDef kFieldErrorFields[] = {
    {Field::FieldNum, FieldKind::U16},
    {Field::ErrorCode, FieldKind::U16, EnumId::StatusCode},
};

// ParameterType holds a type number like those in the TypeDefs below: 331 would point at a
// C1G2Filter. It has no enum, so the dump prints the bare number.
constexpr FieldDef kParameterErrorFields[] = {
    {Field::ParameterType, FieldKind::U16},
    {Field::ErrorCode, FieldKind::U16, EnumId::StatusCode},
};
// ParameterError may contain itself, so errors can nest from an outer parameter down to the one at
// fault, with a FieldError at the end. The table sets no limit on that depth, so code that walks
// it recursively needs a limit of its own, as the text dump has.
constexpr ChildRule kParameterErrorChildren[] = {
    {&defs::FieldError, nullptr, 0, 1},
    {&defs::ParameterError, nullptr, 0, 1},
};

// The two flags and six reserved bits make one byte, so the 16-bit number starts at byte 1 and the
// whole is 3 bytes.
constexpr FieldDef kC1G2LLRPCapabilitiesFields[] = {
    {Field::CanSupportBlockErase, FieldKind::U1},
    {Field::CanSupportBlockWrite, FieldKind::U1},
    Reserved(6),
    {Field::MaxNumSelectFiltersPerQuery, FieldKind::U16},
};

// The minimum of 1 means that a mode table without entries breaks the rule.
constexpr ChildRule kC1G2UHFRFModeTableChildren[] = {
    {&defs::C1G2UHFRFModeTableEntry, nullptr, 1, kMany},
};

// DRValue and EPCHAGTCConformance share one byte with six reserved bits. The size is 4 + 1 + 3 + 5
// * 4 = 28 bytes, which makes a quick check after any edit to the rows.
constexpr FieldDef kC1G2UHFRFModeTableEntryFields[] = {
    {Field::ModeIdentifier, FieldKind::U32},
    {Field::DRValue, FieldKind::U1, EnumId::C1G2DRValue},
    {Field::EPCHAGTCConformance, FieldKind::U1},
    Reserved(6),
    {Field::MValue, FieldKind::U8, EnumId::C1G2MValue},
    {Field::ForwardLinkModulation, FieldKind::U8, EnumId::C1G2ForwardLinkModulation},
    {Field::SpectralMaskIndicator, FieldKind::U8, EnumId::C1G2SpectralMaskIndicator},
    {Field::BDRValue, FieldKind::U32},
    {Field::PIEValue, FieldKind::U32},
    {Field::MinTariValue, FieldKind::U32},
    {Field::MaxTariValue, FieldKind::U32},
    {Field::StepTariValue, FieldKind::U32},
};

constexpr FieldDef kC1G2InventoryCommandFields[] = {
    {Field::TagInventoryStateAware, FieldKind::U1},
    Reserved(7),
};
// Filters may repeat, while RF control and singulation control may each appear once at most. Any
// of them can be missing, so code that reads the command must not assume they are there.
constexpr ChildRule kC1G2InventoryCommandChildren[] = {
    {&defs::C1G2Filter, nullptr, 0, kMany},
    {&defs::C1G2RFControl, nullptr, 0, 1},
    {&defs::C1G2SingulationControl, nullptr, 0, 1},
    {&defs::Custom, nullptr, 0, kMany},
};

constexpr FieldDef kC1G2FilterFields[] = {
    {Field::T, FieldKind::U2, EnumId::C1G2TruncateAction},
    Reserved(6),
};
// Rules count each child type on its own. This table therefore admits both filter actions
// together, or neither, and does not tie the choice to the TagInventoryStateAware flag of the
// enclosing command.
constexpr ChildRule kC1G2FilterChildren[] = {
    {&defs::C1G2TagInventoryMask, nullptr, 1, 1},
    {&defs::C1G2TagInventoryStateAwareFilterAction, nullptr, 0, 1},
    {&defs::C1G2TagInventoryStateUnawareFilterAction, nullptr, 0, 1},
};

// The mask length is counted in bits and its data takes whole bytes. A 12-bit mask occupies 2
// bytes, and the dump shows 4 hex digits, the last of them padding.
constexpr FieldDef kC1G2TagInventoryMaskFields[] = {
    {Field::MB, FieldKind::U2},
    Reserved(6),
    {Field::Pointer, FieldKind::U16},
    {Field::TagMask, FieldKind::U1V, EnumId::None, FieldFormat::Hex},
};

// Action has the same field name as in the state-unaware table below but a different enum, so the
// same number can stand for different actions in the two.
constexpr FieldDef kC1G2TagInventoryStateAwareFilterActionFields[] = {
    {Field::Target, FieldKind::U8, EnumId::C1G2StateAwareTarget},
    {Field::Action, FieldKind::U8, EnumId::C1G2StateAwareAction},
};

constexpr FieldDef kC1G2TagInventoryStateUnawareFilterActionFields[] = {
    {Field::Action, FieldKind::U8, EnumId::C1G2StateUnawareAction},
};

// Tari is 16 bits here, while the Tari limits in the mode table entry are 32 bits wide. The two
// widths are separate parts of the wire format.
constexpr FieldDef kC1G2RFControlFields[] = {
    {Field::ModeIndex, FieldKind::U16},
    {Field::Tari, FieldKind::U16},
};

// Session sits in the top two bits of its byte, so session 1 is sent as 0x40. The size is 1 + 2 +
// 4 = 7 bytes before any child.
constexpr FieldDef kC1G2SingulationControlFields[] = {
    {Field::Session, FieldKind::U2},
    Reserved(6),
    {Field::TagPopulation, FieldKind::U16},
    {Field::TagTransitTime, FieldKind::U32},
};
constexpr ChildRule kC1G2SingulationControlChildren[] = {
    {&defs::C1G2TagInventoryStateAwareSingulationAction, nullptr, 0, 1},
};

constexpr FieldDef kC1G2TagInventoryStateAwareSingulationActionFields[] = {
    {Field::I, FieldKind::U1, EnumId::C1G2TagInventoryStateAwareI},
    {Field::S, FieldKind::U1, EnumId::C1G2TagInventoryStateAwareS},
    Reserved(6),
};

constexpr ChildRule kC1G2TagSpecChildren[] = {
    {&defs::C1G2TargetTag, nullptr, 1, kMany},
};

// MB, Match and five reserved bits make up the first byte. TagMask and TagData each carry their
// own bit count, so their lengths can differ, and TagData starts at the next whole byte after the
// mask.
constexpr FieldDef kC1G2TargetTagFields[] = {
    {Field::MB, FieldKind::U2},
    {Field::Match, FieldKind::U1},
    Reserved(5),
    {Field::Pointer, FieldKind::U16},
    {Field::TagMask, FieldKind::U1V, EnumId::None, FieldFormat::Hex},
    {Field::TagData, FieldKind::U1V, EnumId::None, FieldFormat::Hex},
};

// Reserved(6) completes the byte that MB begins, so WordPointer starts at byte 7 and the whole is
// 2 + 4 + 1 + 2 + 2 = 11 bytes.
constexpr FieldDef kC1G2ReadFields[] = {
    {Field::OpSpecID, FieldKind::U16},    {Field::AccessPassword, FieldKind::U32},
    {Field::MB, FieldKind::U2},           Reserved(6),
    {Field::WordPointer, FieldKind::U16}, {Field::WordCount, FieldKind::U16},
};

// WriteData is counted in 16-bit words, not in bytes: a count of 2 means 4 bytes of data. The dump
// prints it as a list such as [0x1234, 0xAB], without leading zeros.
constexpr FieldDef kC1G2WriteFields[] = {
    {Field::OpSpecID, FieldKind::U16},    {Field::AccessPassword, FieldKind::U32},
    {Field::MB, FieldKind::U2},           Reserved(6),
    {Field::WordPointer, FieldKind::U16}, {Field::WriteData, FieldKind::U16V, EnumId::None, FieldFormat::Hex},
};

constexpr FieldDef kC1G2KillFields[] = {
    {Field::OpSpecID, FieldKind::U16},
    {Field::KillPassword, FieldKind::U32},
};

constexpr FieldDef kC1G2LockFields[] = {
    {Field::OpSpecID, FieldKind::U16},
    {Field::AccessPassword, FieldKind::U32},
};
// At least one payload is required, and several may be given, so one lock operation can cover more
// than one data field.
constexpr ChildRule kC1G2LockChildren[] = {
    {&defs::C1G2LockPayload, nullptr, 1, kMany},
};

constexpr FieldDef kC1G2LockPayloadFields[] = {
    {Field::Privilege, FieldKind::U8, EnumId::C1G2LockPrivilege},
    {Field::DataField, FieldKind::U8, EnumId::C1G2LockDataField},
};

// The layout is the same 11 bytes as for a read, and the type number alone tells the two apart on
// the wire.
constexpr FieldDef kC1G2BlockEraseFields[] = {
    {Field::OpSpecID, FieldKind::U16},    {Field::AccessPassword, FieldKind::U32},
    {Field::MB, FieldKind::U2},           Reserved(6),
    {Field::WordPointer, FieldKind::U16}, {Field::WordCount, FieldKind::U16},
};

// The layout repeats that of C1G2Write, so code that fills in one can follow the same steps for
// the other.
constexpr FieldDef kC1G2BlockWriteFields[] = {
    {Field::OpSpecID, FieldKind::U16},    {Field::AccessPassword, FieldKind::U32},
    {Field::MB, FieldKind::U2},           Reserved(6),
    {Field::WordPointer, FieldKind::U16}, {Field::WriteData, FieldKind::U16V, EnumId::None, FieldFormat::Hex},
};

constexpr FieldDef kC1G2EPCMemorySelectorFields[] = {
    {Field::EnableCRC, FieldKind::U1},
    {Field::EnablePCBits, FieldKind::U1},
    Reserved(6),
};

constexpr FieldDef kC1G2_PCFields[] = {
    {Field::PC_Bits, FieldKind::U16},
};

constexpr FieldDef kC1G2_CRCFields[] = {
    {Field::CRC, FieldKind::U16},
};

constexpr FieldDef kC1G2SingulationDetailsFields[] = {
    {Field::NumCollisionSlots, FieldKind::U16},
    {Field::NumEmptySlots, FieldKind::U16},
};

// Result comes before OpSpecID, the reverse of a request, where the id is first. The word count of
// ReadData is part of the layout even when nothing was read, and the dump then shows an empty
// list, [].
constexpr FieldDef kC1G2ReadOpSpecResultFields[] = {
    {Field::Result, FieldKind::U8, EnumId::C1G2ReadResultType},
    {Field::OpSpecID, FieldKind::U16},
    {Field::ReadData, FieldKind::U16V, EnumId::None, FieldFormat::Hex},
};

// The result reports how many words were written and not the data, so a caller can compare it with
// the word count it asked for.
constexpr FieldDef kC1G2WriteOpSpecResultFields[] = {
    {Field::Result, FieldKind::U8, EnumId::C1G2WriteResultType},
    {Field::OpSpecID, FieldKind::U16},
    {Field::NumWordsWritten, FieldKind::U16},
};

// The operations have separate result enums, so a result number must be looked up in the enum of
// its own operation.
constexpr FieldDef kC1G2KillOpSpecResultFields[] = {
    {Field::Result, FieldKind::U8, EnumId::C1G2KillResultType},
    {Field::OpSpecID, FieldKind::U16},
};

constexpr FieldDef kC1G2LockOpSpecResultFields[] = {
    {Field::Result, FieldKind::U8, EnumId::C1G2LockResultType},
    {Field::OpSpecID, FieldKind::U16},
};

constexpr FieldDef kC1G2BlockEraseOpSpecResultFields[] = {
    {Field::Result, FieldKind::U8, EnumId::C1G2BlockEraseResultType},
    {Field::OpSpecID, FieldKind::U16},
};

constexpr FieldDef kC1G2BlockWriteOpSpecResultFields[] = {
    {Field::Result, FieldKind::U8, EnumId::C1G2BlockWriteResultType},
    {Field::OpSpecID, FieldKind::U16},
    {Field::NumWordsWritten, FieldKind::U16},
};

} // namespace

// The event is empty and is allowed as a child by ReaderEventNotificationData in group 2. That
// table needs just the address, so the definition can live in this file.
constinit const TypeDef ConnectionCloseEvent{"ConnectionCloseEvent", 257, TypeClass::Parameter, {}, {}};
constinit const TypeDef LLRPStatus{"LLRPStatus", 287, TypeClass::Parameter, kLLRPStatusFields,
                                   kLLRPStatusChildren};
constinit const TypeDef FieldError{"FieldError", 288, TypeClass::Parameter, kFieldErrorFields, {}};
// The child table holds the address of this same object. That is still a constant, because the
// address of a static object is known without its value, so constinit accepts the cycle.
constinit const TypeDef ParameterError{"ParameterError", 289, TypeClass::Parameter, kParameterErrorFields,
                                       kParameterErrorChildren};
constinit const TypeDef C1G2LLRPCapabilities{
    "C1G2LLRPCapabilities", 327, TypeClass::Parameter, kC1G2LLRPCapabilitiesFields, {}};
constinit const TypeDef C1G2UHFRFModeTable{
    "C1G2UHFRFModeTable", 328, TypeClass::Parameter, {}, kC1G2UHFRFModeTableChildren};
constinit const TypeDef C1G2UHFRFModeTableEntry{
    "C1G2UHFRFModeTableEntry", 329, TypeClass::Parameter, kC1G2UHFRFModeTableEntryFields, {}};
constinit const TypeDef C1G2InventoryCommand{"C1G2InventoryCommand", 330, TypeClass::Parameter,
                                             kC1G2InventoryCommandFields, kC1G2InventoryCommandChildren};
constinit const TypeDef C1G2Filter{"C1G2Filter", 331, TypeClass::Parameter, kC1G2FilterFields,
                                   kC1G2FilterChildren};
constinit const TypeDef C1G2TagInventoryMask{
    "C1G2TagInventoryMask", 332, TypeClass::Parameter, kC1G2TagInventoryMaskFields, {}};
constinit const TypeDef C1G2TagInventoryStateAwareFilterAction{"C1G2TagInventoryStateAwareFilterAction",
                                                               333,
                                                               TypeClass::Parameter,
                                                               kC1G2TagInventoryStateAwareFilterActionFields,
                                                               {}};
constinit const TypeDef C1G2TagInventoryStateUnawareFilterAction{
    "C1G2TagInventoryStateUnawareFilterAction",
    334,
    TypeClass::Parameter,
    kC1G2TagInventoryStateUnawareFilterActionFields,
    {}};
constinit const TypeDef C1G2RFControl{"C1G2RFControl", 335, TypeClass::Parameter, kC1G2RFControlFields, {}};
constinit const TypeDef C1G2SingulationControl{"C1G2SingulationControl", 336, TypeClass::Parameter,
                                               kC1G2SingulationControlFields,
                                               kC1G2SingulationControlChildren};
constinit const TypeDef C1G2TagInventoryStateAwareSingulationAction{
    "C1G2TagInventoryStateAwareSingulationAction",
    337,
    TypeClass::Parameter,
    kC1G2TagInventoryStateAwareSingulationActionFields,
    {}};
// There are no fields, so the body starts directly with the target tags.
constinit const TypeDef C1G2TagSpec{"C1G2TagSpec", 338, TypeClass::Parameter, {}, kC1G2TagSpecChildren};
constinit const TypeDef C1G2TargetTag{"C1G2TargetTag", 339, TypeClass::Parameter, kC1G2TargetTagFields, {}};
constinit const TypeDef C1G2Read{"C1G2Read", 341, TypeClass::Parameter, kC1G2ReadFields, {}};
constinit const TypeDef C1G2Write{"C1G2Write", 342, TypeClass::Parameter, kC1G2WriteFields, {}};
constinit const TypeDef C1G2Kill{"C1G2Kill", 343, TypeClass::Parameter, kC1G2KillFields, {}};
constinit const TypeDef C1G2Lock{"C1G2Lock", 344, TypeClass::Parameter, kC1G2LockFields, kC1G2LockChildren};
constinit const TypeDef C1G2LockPayload{
    "C1G2LockPayload", 345, TypeClass::Parameter, kC1G2LockPayloadFields, {}};
constinit const TypeDef C1G2BlockErase{
    "C1G2BlockErase", 346, TypeClass::Parameter, kC1G2BlockEraseFields, {}};
constinit const TypeDef C1G2BlockWrite{
    "C1G2BlockWrite", 347, TypeClass::Parameter, kC1G2BlockWriteFields, {}};
constinit const TypeDef C1G2EPCMemorySelector{
    "C1G2EPCMemorySelector", 348, TypeClass::Parameter, kC1G2EPCMemorySelectorFields, {}};
// The number is below 128, so the short TV header without a length applies. The fields must stay
// fixed in size, as the 2 bytes here are; the same goes for C1G2_CRC and C1G2SingulationDetails.
constinit const TypeDef C1G2_PC{"C1G2_PC", 12, TypeClass::Parameter, kC1G2_PCFields, {}};
constinit const TypeDef C1G2_CRC{"C1G2_CRC", 11, TypeClass::Parameter, kC1G2_CRCFields, {}};
constinit const TypeDef C1G2SingulationDetails{
    "C1G2SingulationDetails", 18, TypeClass::Parameter, kC1G2SingulationDetailsFields, {}};
constinit const TypeDef C1G2ReadOpSpecResult{
    "C1G2ReadOpSpecResult", 349, TypeClass::Parameter, kC1G2ReadOpSpecResultFields, {}};
constinit const TypeDef C1G2WriteOpSpecResult{
    "C1G2WriteOpSpecResult", 350, TypeClass::Parameter, kC1G2WriteOpSpecResultFields, {}};
constinit const TypeDef C1G2KillOpSpecResult{
    "C1G2KillOpSpecResult", 351, TypeClass::Parameter, kC1G2KillOpSpecResultFields, {}};
constinit const TypeDef C1G2LockOpSpecResult{
    "C1G2LockOpSpecResult", 352, TypeClass::Parameter, kC1G2LockOpSpecResultFields, {}};
constinit const TypeDef C1G2BlockEraseOpSpecResult{
    "C1G2BlockEraseOpSpecResult", 353, TypeClass::Parameter, kC1G2BlockEraseOpSpecResultFields, {}};
constinit const TypeDef C1G2BlockWriteOpSpecResult{
    "C1G2BlockWriteOpSpecResult", 354, TypeClass::Parameter, kC1G2BlockWriteOpSpecResultFields, {}};

} // namespace rfidlink::llrp::defs
