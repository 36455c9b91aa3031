// Vendor parameters of inventories, tag reports and reader events, and the
// radio update status.
#include "llrp/codec/standard_defs.h"
#include "llrp_vendor/vendor_tables.h"

namespace rfidlink::llrp_vendor {

using namespace tables;
using FK = FieldKind;

namespace {

// Mode is a plain number without an enumeration. The antenna list has variable length and follows
// the 4 fixed bytes.
constexpr FieldDef kFindItem[] = {
    F(VF::Mode, FK::U16),
    F(VF::ModeParam, FK::U16),
    F(VF::AntennaIDs, FK::U16V),
};
constexpr FieldDef kNXPEASAlarmSpec[] = {
    F(VF::AntennaIDs, FK::U16V),
};
constexpr FieldDef kTagReportMode[] = {
    F<QuonTagReportFormat>(VF::ReportFormat, FK::U8),
};
// Three pairs of an 8-bit reporting choice and a 16-bit timeout, 3 bytes a pair and 9 in total.
// Timeouts thus start at odd offsets, with no padding between the rows.
constexpr FieldDef kTagEventSelector[] = {
    F<QuonTagEventReporting>(VF::ReportNewTagEvent, FK::U8),
    F(VF::NewTagEventModeratedTimeout, FK::U16),
    F<QuonTagEventReporting>(VF::ReportTagInvisibleEvent, FK::U8),
    F(VF::TagInvisibleEventModeratedTimeout, FK::U16),
    F<QuonTagEventReporting>(VF::ReportTagVisibilityChangeEvent, FK::U8),
    F(VF::TagVisibilityChangeEventModeratedTimeout, FK::U16),
};
// Any sets the bounds to 0 and kMany, so an empty event list is valid.
constexpr ChildRule kTagEventListChildren[] = {Any(VP::QuonTagEventEntry)};
// Datetime changes how the value is presented, not its width: the entry is 8 + 64 bits, or 9
// bytes.
constexpr FieldDef kTagEventEntry[] = {
    F<QuonTagEventType>(VF::EventType, FK::U8),
    F(VF::Microseconds, FK::U64, FieldFormat::Datetime),
};
constexpr FieldDef kC1G2ExtendedPC[] = {
    F(VF::XPC, FK::U16V, FieldFormat::Hex),
};
// The distance is signed, so it ranges from -32768 to 32767 and must not be read as U16.
constexpr FieldDef kLocationResult[] = {
    F(VF::RelativeDistance, FK::S16),
};
constexpr ChildRule kPortalEventListChildren[] = {Any(VP::QuonPortalDirectionalityEventEntry)};
// Here the timestamp comes first, unlike in the tag event entry, where it follows the type. The
// entry takes 8 + 2 + 1 = 11 bytes.
constexpr FieldDef kPortalEventEntry[] = {
    F(VF::Microseconds, FK::U64, FieldFormat::Datetime),
    F(VF::SourceID, FK::U16),
    F(VF::Confidence, FK::U8),
};
constexpr FieldDef kNXPEASAlarmNotification[] = {
    F(VF::EASAlarmCode, FK::U64, FieldFormat::Hex),
};
// The antenna is the standard LLRP parameter, not a vendor one, which is why this file includes
// standard_defs.h.
constexpr ChildRule kNXPEASAlarmNotificationChildren[] = {Optional(llrp::defs::AntennaID)};
// For Utf8V, F replaces the Normal format with Utf8, so text rows need no explicit format.
constexpr FieldDef kConnectionFailureReason[] = {
    F<QuonConnectionFailureCode>(VF::ErrorCode, FK::U8),
    F(VF::ErrorDescription, FK::Utf8V),
};
// The status code has no value table, so it stays a bare number, unlike the enumerated error code
// above.
constexpr FieldDef kRadioUpdateStatusInfo[] = {
    F(VF::PercentageComplete, FK::U8),
    F(VF::RadioUpdateStatusCode, FK::U8),
    F(VF::StatusDescription, FK::Utf8V),
};

} // namespace

namespace VendorParam {
// clang-format off
constinit const TypeDef QuonFindItem = P("QuonFindItem", 270, kFindItem);
constinit const TypeDef QuonNXPEASAlarmSpec = P("QuonNXPEASAlarmSpec", 463, kNXPEASAlarmSpec);
constinit const TypeDef QuonTagReportMode = P("QuonTagReportMode", 122, kTagReportMode);
constinit const TypeDef QuonTagEventSelector = P("QuonTagEventSelector", 121, kTagEventSelector);
// The empty braces hold the place of the fields, because child rules are the fourth argument of P.
// Without them the rules would land in the field position and fail to compile.
constinit const TypeDef QuonTagEventList = P("QuonTagEventList", 123, {}, kTagEventListChildren);
constinit const TypeDef QuonTagEventEntry = P("QuonTagEventEntry", 124, kTagEventEntry);
constinit const TypeDef QuonC1G2ExtendedPC = P("QuonC1G2ExtendedPC", 450, kC1G2ExtendedPC);
constinit const TypeDef QuonLocationResult = P("QuonLocationResult", 271, kLocationResult);
constinit const TypeDef QuonPortalDirectionalityEventList = P("QuonPortalDirectionalityEventList", 274, {}, kPortalEventListChildren);
constinit const TypeDef QuonPortalDirectionalityEventEntry = P("QuonPortalDirectionalityEventEntry", 275, kPortalEventEntry);
// Fields come before sub-parameters: the 8-byte alarm code, then the antenna if it is present.
constinit const TypeDef QuonNXPEASAlarmNotification = P("QuonNXPEASAlarmNotification", 464, kNXPEASAlarmNotification, kNXPEASAlarmNotificationChildren);
constinit const TypeDef QuonConnectionFailureReason = P("QuonConnectionFailureReason", 465, kConnectionFailureReason);
// The response to QUON_GET_RADIO_UPDATE_STATUS requires exactly one of these, so changing its
// fields changes that message too.
constinit const TypeDef QuonRadioUpdateStatusInfo = P("QuonRadioUpdateStatusInfo", 501, kRadioUpdateStatusInfo);
// clang-format on
} // namespace VendorParam

} // namespace rfidlink::llrp_vendor
