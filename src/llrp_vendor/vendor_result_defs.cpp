// Vendor OpSpec results (in TagReportData) and the vendor messages: reader
// housekeeping that LLRP lacks (tag purge, radio firmware and configuration
// updates, tag event reports, C2 commands).
#include "llrp/codec/standard_defs.h"
#include "llrp_vendor/vendor_tables.h"

namespace rfidlink::llrp_vendor {

using namespace tables;
using FK = FieldKind;

namespace {

// Every result starts with its outcome and the ID of its OpSpec; the three
// outcome sets number their values differently.
constexpr FieldDef kRecommissionResult[] = {
    F<QuonRecommissionResult>(VF::Result, FK::U8),
    F(VF::OpSpecID, FK::U16),
};
// Shared by the results of NXP change EAS, set quiet and reset quiet, which return nothing beyond
// the outcome.
constexpr FieldDef kAccessResult[] = {
    F<QuonAccessResult>(VF::Result, FK::U8),
    F(VF::OpSpecID, FK::U16),
};
// The widths match the table above, 3 bytes in all, but the outcome values come from another
// enumeration. Using the wrong table would still decode the right number of bytes and then name
// the outcome wrongly.
constexpr FieldDef kMemoryAccessResult[] = {
    F<QuonMemoryAccessResult>(VF::Result, FK::U8),
    F(VF::OpSpecID, FK::U16),
};
// The outcome and OpSpec ID are followed by a variable number of status words, so the length of
// this result isn't fixed.
constexpr FieldDef kBlockPermalockResult[] = {
    F<QuonAccessResult>(VF::Result, FK::U8),
    F(VF::OpSpecID, FK::U16),
    F(VF::Status, FK::U16V, FieldFormat::Hex),
};
constexpr FieldDef kNXPCalibrateResult[] = {
    F<QuonAccessResult>(VF::Result, FK::U8),
    F(VF::OpSpecID, FK::U16),
    F(VF::ReadData, FK::U16V, FieldFormat::Hex),
};
// This NXP result uses the memory access outcomes, whereas the other NXP results use
// QuonAccessResult. It adds the config word, for 1 + 2 + 2 = 5 bytes.
constexpr FieldDef kNXPChangeConfigResult[] = {
    F<QuonMemoryAccessResult>(VF::Result, FK::U8),
    F(VF::OpSpecID, FK::U16),
    F(VF::NXPChangeConfigWord, FK::U16, FieldFormat::Hex),
};
constexpr FieldDef kFujitsuReadBlockLockResult[] = {
    F<QuonMemoryAccessResult>(VF::Result, FK::U8),
    F(VF::OpSpecID, FK::U16),
    F(VF::BlockLockStatus, FK::U16, FieldFormat::Hex),
};
// The outcome is joined by an 8-bit count of the words left unwritten, so a burst that stopped
// partway can be told from one that wrote nothing.
constexpr FieldDef kFujitsuBurstWriteResult[] = {
    F<QuonMemoryAccessResult>(VF::Result, FK::U8),
    F(VF::OpSpecID, FK::U16),
    F(VF::WordsNotWritten, FK::U8),
};
// The count has the same 8-bit width as WordCount in the burst erase command, so any remainder of
// a request fits.
constexpr FieldDef kFujitsuBurstEraseResult[] = {
    F<QuonMemoryAccessResult>(VF::Result, FK::U8),
    F(VF::OpSpecID, FK::U16),
    F(VF::WordsNotErased, FK::U8),
};
// The write flag returns with seven reserved bits, because the command's persist flag isn't
// repeated here. The fixed part is 4 bytes.
constexpr FieldDef kImpinjQTResult[] = {
    F<QuonMemoryAccessResult>(VF::Result, FK::U8),
    F(VF::OpSpecID, FK::U16),
    F(VF::QT_Write, FK::U1),
    Reserved(7),
};
// A result without QTData is valid, so readers of this result must handle its absence.
constexpr ChildRule kImpinjQTResultChildren[] = {Optional(VP::QTData)};
// Data has variable length and may hold no words, so its presence in the table doesn't promise any
// content.
constexpr FieldDef kGenericCustomResult[] = {
    F<QuonMemoryAccessResult>(VF::Result, FK::U8),
    F(VF::OpSpecID, FK::U16),
    F(VF::Data, FK::U16V, FieldFormat::Hex),
};

// --- messages
constexpr FieldDef kPurgeTags[] = {
    F(VF::PurgeTagEventStateOnly, FK::U1),
    Reserved(7),
};
// Any number of EPCData parameters may follow the flag byte, including none.
constexpr ChildRule kPurgeTagsChildren[] = {Any(llrp::defs::EPCData)};
// One sets both bounds to 1, making LLRPStatus mandatory. Four responses share this rule list, so
// adding a rule here would affect them all.
constexpr ChildRule kStatusOnly[] = {One(llrp::defs::LLRPStatus)};
constexpr FieldDef kUpdateRadioFirmware[] = {
    F(VF::FirmwareFilePath, FK::Utf8V),
};
constexpr FieldDef kUpdateRadioConfig[] = {
    F(VF::ConfigFilePath, FK::Utf8V),
};
// Both parameters are mandatory, so a response that reports an error in LLRPStatus still has to
// carry the progress information.
constexpr ChildRule kRadioUpdateStatusChildren[] = {
    One(llrp::defs::LLRPStatus),
    One(VP::QuonRadioUpdateStatusInfo),
};
// The command is a single text field; its variable length is part of the field, and F gives it the
// Utf8 format.
constexpr FieldDef kC2Command[] = {
    F(VF::c2Command, FK::Utf8V),
};
constexpr FieldDef kC2Response[] = {
    F(VF::c2Response, FK::Utf8V),
};

} // namespace

namespace VendorParam {
// clang-format off
constinit const TypeDef QuonC1G2RecommissionOpSpecResult = P("QuonC1G2RecommissionOpSpecResult", 452, kRecommissionResult);
// Result subtypes are fixed on the wire like those of the OpSpecs. A result refers to its command
// by the OpSpecID it carries, while the subtype says which kind of result it is.
constinit const TypeDef QuonC1G2BlockPermalockOpSpecResult = P("QuonC1G2BlockPermalockOpSpecResult", 454, kBlockPermalockResult);
constinit const TypeDef QuonNXPChangeEASOpSpecResult = P("QuonNXPChangeEASOpSpecResult", 456, kAccessResult);
constinit const TypeDef QuonNXPSetQuietOpSpecResult = P("QuonNXPSetQuietOpSpecResult", 458, kAccessResult);
constinit const TypeDef QuonNXPResetQuietOpSpecResult = P("QuonNXPResetQuietOpSpecResult", 460, kAccessResult);
constinit const TypeDef QuonNXPCalibrateOpSpecResult = P("QuonNXPCalibrateOpSpecResult", 462, kNXPCalibrateResult);
constinit const TypeDef QuonNXPChangeConfigOpSpecResult = P("QuonNXPChangeConfigOpSpecResult", 486, kNXPChangeConfigResult);
// Six Fujitsu results share kMemoryAccessResult. One that gains a field needs its own table, or
// the other five would change with it.
constinit const TypeDef QuonFujitsuChangeWordLockOpSpecResult = P("QuonFujitsuChangeWordLockOpSpecResult", 468, kMemoryAccessResult);
constinit const TypeDef QuonFujitsuChangeBlockLockOpSpecResult = P("QuonFujitsuChangeBlockLockOpSpecResult", 470, kMemoryAccessResult);
constinit const TypeDef QuonFujitsuReadBlockLockOpSpecResult = P("QuonFujitsuReadBlockLockOpSpecResult", 472, kFujitsuReadBlockLockResult);
constinit const TypeDef QuonFujitsuChangeBlockOrAreaGroupPasswordOpSpecResult = P("QuonFujitsuChangeBlockOrAreaGroupPasswordOpSpecResult", 474, kMemoryAccessResult);
constinit const TypeDef QuonFujitsuBurstWriteOpSpecResult = P("QuonFujitsuBurstWriteOpSpecResult", 476, kFujitsuBurstWriteResult);
constinit const TypeDef QuonFujitsuBurstEraseOpSpecResult = P("QuonFujitsuBurstEraseOpSpecResult", 478, kFujitsuBurstEraseResult);
constinit const TypeDef QuonFujitsuAreaReadLockOpSpecResult = P("QuonFujitsuAreaReadLockOpSpecResult", 480, kMemoryAccessResult);
constinit const TypeDef QuonFujitsuAreaWriteLockOpSpecResult = P("QuonFujitsuAreaWriteLockOpSpecResult", 482, kMemoryAccessResult);
constinit const TypeDef QuonFujitsuAreaWriteLockWOPasswordOpSpecResult = P("QuonFujitsuAreaWriteLockWOPasswordOpSpecResult", 484, kMemoryAccessResult);
// This result carries QTData as a child, so it needs the fourth argument that the other results
// here leave empty.
constinit const TypeDef QuonImpinjQTOpSpecResult = P("QuonImpinjQTOpSpecResult", 489, kImpinjQTResult, kImpinjQTResultChildren);
constinit const TypeDef QuonGenericCustomOpSpecResult = P("QuonGenericCustomOpSpecResult", 1014, kGenericCustomResult);
// clang-format on
} // namespace VendorParam

namespace VendorMsg {
// clang-format off
constinit const TypeDef QUON_GET_TAG_EVENT_REPORT = M("QUON_GET_TAG_EVENT_REPORT", 2, {});
// The last argument links the request to its response. The response is defined on the next line,
// but its address is already a constant, and constinit makes the compiler reject any initializer
// that would have to run at startup.
constinit const TypeDef QUON_PURGE_TAGS = M("QUON_PURGE_TAGS", 3, kPurgeTags, kPurgeTagsChildren, &QUON_PURGE_TAGS_RESPONSE);
constinit const TypeDef QUON_PURGE_TAGS_RESPONSE = M("QUON_PURGE_TAGS_RESPONSE", 4, {}, kStatusOnly);
// Like QUON_GET_TAG_EVENT_REPORT, this has no fields, no children and a null response link, so
// code that follows the link must allow for null.
constinit const TypeDef QUON_TAG_EVENT_NOTIFY = M("QUON_TAG_EVENT_NOTIFY", 5, {});
// The empty braces stand for the children, which must be given to reach the response argument.
// Message subtypes are 8 bits wide, against 32 for parameters, and number separately from them.
constinit const TypeDef QUON_UPDATE_RADIO_FIRMWARE = M("QUON_UPDATE_RADIO_FIRMWARE", 10, kUpdateRadioFirmware, {}, &QUON_UPDATE_RADIO_FIRMWARE_RESPONSE);
constinit const TypeDef QUON_UPDATE_RADIO_FIRMWARE_RESPONSE = M("QUON_UPDATE_RADIO_FIRMWARE_RESPONSE", 11, {}, kStatusOnly);
constinit const TypeDef QUON_UPDATE_RADIO_CONFIG = M("QUON_UPDATE_RADIO_CONFIG", 12, kUpdateRadioConfig, {}, &QUON_UPDATE_RADIO_CONFIG_RESPONSE);
constinit const TypeDef QUON_UPDATE_RADIO_CONFIG_RESPONSE = M("QUON_UPDATE_RADIO_CONFIG_RESPONSE", 13, {}, kStatusOnly);
// The request is empty: both the fields and the children are blank, and what remains is the link
// to its response.
constinit const TypeDef QUON_GET_RADIO_UPDATE_STATUS = M("QUON_GET_RADIO_UPDATE_STATUS", 14, {}, {}, &QUON_GET_RADIO_UPDATE_STATUS_RESPONSE);
constinit const TypeDef QUON_GET_RADIO_UPDATE_STATUS_RESPONSE = M("QUON_GET_RADIO_UPDATE_STATUS_RESPONSE", 15, {}, kRadioUpdateStatusChildren);
constinit const TypeDef QUON_C2_COMMAND = M("QUON_C2_COMMAND", 16, kC2Command, {}, &QUON_C2_COMMAND_RESPONSE);
// The text field precedes the mandatory LLRPStatus on the wire, because fields come before
// sub-parameters. The other status responses have no field of their own.
constinit const TypeDef QUON_C2_COMMAND_RESPONSE = M("QUON_C2_COMMAND_RESPONSE", 17, kC2Response, kStatusOnly);
// clang-format on
} // namespace VendorMsg

} // namespace rfidlink::llrp_vendor
