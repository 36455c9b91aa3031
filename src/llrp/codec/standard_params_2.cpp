// Written by hand from the LLRP 1.0.1 type list (there is no generator); the
// codec tests check that the tables are well formed and consistent.
// Definitions of the standard LLRP parameters, group 2 of 3.
#include "llrp/codec/standard_defs.h"

namespace rfidlink::llrp::defs {

namespace {

// Describes the wire layout of the report, event and reader-status parameters as constant tables,
// so that code such as the text dump can walk them without a routine per type. A field table lists
// values in wire order, and a child table says which parameters may be nested and how many of
// them. The TypeDefs at the end join a name and an LLRP type number to those tables. Tables refer
// to types by address, including types defined further down or in another file, which works
// because the header declares them first.
constexpr FieldDef kRFTransmitterFields[] = {
    {Field::HopTableID, FieldKind::U16},
    {Field::ChannelIndex, FieldKind::U16},
    {Field::TransmitPower, FieldKind::U16},
};

// Config takes one bit and Reserved(7) fills the rest of its byte, so State starts on a byte
// boundary: 16 + 1 + 7 + 8 bits make 4 bytes. Without the padding State would be read from the
// wrong bits.
constexpr FieldDef kGPIPortCurrentStateFields[] = {
    {Field::GPIPortNum, FieldKind::U16},
    {Field::Config, FieldKind::U1},
    Reserved(7),
    {Field::State, FieldKind::U8, EnumId::GPIPortState},
};

// The padding is a table entry like the flag itself, and the text dump recognises it by its kind
// and leaves it out.
constexpr FieldDef kEventsAndReportsFields[] = {
    {Field::HoldEventsAndReportsUponReconnect, FieldKind::U1},
    Reserved(7),
};

constexpr FieldDef kROReportSpecFields[] = {
    {Field::ROReportTrigger, FieldKind::U8, EnumId::ROReportTriggerType},
    {Field::N, FieldKind::U16},
};
// A rule names either one parameter type or a choice group, leaving the other pointer null, and
// then gives the least and the greatest number allowed. Here exactly one selector is required,
// while Custom parameters may be absent or repeated.
constexpr ChildRule kROReportSpecChildren[] = {
    {&defs::TagReportContentSelector, nullptr, 1, 1},
    {&defs::Custom, nullptr, 0, kMany},
};

// Ten one-bit flags and six reserved bits fill 16 bits. LLRP fills them from the high end, so the
// row order is the wire format: EnableROSpecID alone is 0x8000 and EnableAntennaID alone is
// 0x1000. Swapping two rows would still compile and still add up to 16 bits, but would ask for the
// wrong report contents.
constexpr FieldDef kTagReportContentSelectorFields[] = {
    {Field::EnableROSpecID, FieldKind::U1},
    {Field::EnableSpecIndex, FieldKind::U1},
    {Field::EnableInventoryParameterSpecID, FieldKind::U1},
    {Field::EnableAntennaID, FieldKind::U1},
    {Field::EnableChannelIndex, FieldKind::U1},
    {Field::EnablePeakRSSI, FieldKind::U1},
    {Field::EnableFirstSeenTimestamp, FieldKind::U1},
    {Field::EnableLastSeenTimestamp, FieldKind::U1},
    {Field::EnableTagSeenCount, FieldKind::U1},
    {Field::EnableAccessSpecID, FieldKind::U1},
    Reserved(6),
};
constexpr ChildRule kTagReportContentSelectorChildren[] = {
    {nullptr, &choices::AirProtocolEPCMemorySelector, 0, kMany},
};

constexpr FieldDef kAccessReportSpecFields[] = {
    {Field::AccessReportTrigger, FieldKind::U8, EnumId::AccessReportTriggerType},
};

// A tag report has no fields of its own, only children. The EPC is the one required child, so code
// that reads a report must cope with a missing antenna, RSSI or timestamp. UTC and uptime
// timestamps have separate rules, so either, both or neither may be there.
constexpr ChildRule kTagReportDataChildren[] = {
    {nullptr, &choices::EPCParameter, 1, 1},
    {&defs::ROSpecID, nullptr, 0, 1},
    {&defs::SpecIndex, nullptr, 0, 1},
    {&defs::InventoryParameterSpecID, nullptr, 0, 1},
    {&defs::AntennaID, nullptr, 0, 1},
    {&defs::PeakRSSI, nullptr, 0, 1},
    {&defs::ChannelIndex, nullptr, 0, 1},
    {&defs::FirstSeenTimestampUTC, nullptr, 0, 1},
    {&defs::FirstSeenTimestampUptime, nullptr, 0, 1},
    {&defs::LastSeenTimestampUTC, nullptr, 0, 1},
    {&defs::LastSeenTimestampUptime, nullptr, 0, 1},
    {&defs::TagSeenCount, nullptr, 0, 1},
    {nullptr, &choices::AirProtocolTagData, 0, kMany},
    {&defs::AccessSpecID, nullptr, 0, 1},
    {nullptr, &choices::AccessCommandOpSpecResult, 0, kMany},
    {&defs::Custom, nullptr, 0, kMany},
};

// U1V is a bit string sent with its length in bits, so an EPC need not fill its last byte. A
// 96-bit EPC has a count of 96 and 12 bytes of data, which the dump prints as "96 bits " and 24
// hex digits.
constexpr FieldDef kEPCDataFields[] = {
    {Field::EPC, FieldKind::U1V, EnumId::None, FieldFormat::Hex},
};

// The length is fixed at 12 bytes, so no count is sent in front of the value.
constexpr FieldDef kEPC_96Fields[] = {
    {Field::EPC, FieldKind::U96, EnumId::None, FieldFormat::Hex},
};

// This is the standalone parameter. ROSpecEvent, RFSurveyEvent and AISpecEvent carry the same id
// as a plain field, and a change here does not reach them.
constexpr FieldDef kROSpecIDFields[] = {
    {Field::ROSpecID, FieldKind::U32},
};

constexpr FieldDef kSpecIndexFields[] = {
    {Field::SpecIndex, FieldKind::U16},
};

constexpr FieldDef kInventoryParameterSpecIDFields[] = {
    {Field::InventoryParameterSpecID, FieldKind::U16},
};

constexpr FieldDef kAntennaIDFields[] = {
    {Field::AntennaID, FieldKind::U16},
};

// Signed, because RSSI in dBm is normally negative: the byte 0xC4 means -60 and would read as 196
// under U8.
constexpr FieldDef kPeakRSSIFields[] = {
    {Field::PeakRSSI, FieldKind::S8},
};

constexpr FieldDef kChannelIndexFields[] = {
    {Field::ChannelIndex, FieldKind::U16},
};

// Datetime marks a count from the Unix epoch. The uptime tables have the same width but leave the
// mark out, because their count starts with the reader and is no calendar time.
constexpr FieldDef kFirstSeenTimestampUTCFields[] = {
    {Field::Microseconds, FieldKind::U64, EnumId::None, FieldFormat::Datetime},
};

constexpr FieldDef kFirstSeenTimestampUptimeFields[] = {
    {Field::Microseconds, FieldKind::U64},
};

constexpr FieldDef kLastSeenTimestampUTCFields[] = {
    {Field::Microseconds, FieldKind::U64, EnumId::None, FieldFormat::Datetime},
};

constexpr FieldDef kLastSeenTimestampUptimeFields[] = {
    {Field::Microseconds, FieldKind::U64},
};

constexpr FieldDef kTagSeenCountFields[] = {
    {Field::TagCount, FieldKind::U16},
};

constexpr FieldDef kAccessSpecIDFields[] = {
    {Field::AccessSpecID, FieldKind::U32},
};

// ROSpecID and SpecIndex are the same TypeDefs that tag reports use, so a change to either affects
// both kinds of report.
constexpr ChildRule kRFSurveyReportDataChildren[] = {
    {&defs::ROSpecID, nullptr, 0, 1},
    {&defs::SpecIndex, nullptr, 0, 1},
    {&defs::FrequencyRSSILevelEntry, nullptr, 1, kMany},
    {&defs::Custom, nullptr, 0, kMany},
};

// The fixed part is 4 + 4 + 1 + 1 = 10 bytes, and the required timestamp child comes after it.
// PeakRSSI is a bare byte here, unlike the PeakRSSI parameter of a tag report, which has its own
// type number.
constexpr FieldDef kFrequencyRSSILevelEntryFields[] = {
    {Field::Frequency, FieldKind::U32},
    {Field::Bandwidth, FieldKind::U32},
    {Field::AverageRSSI, FieldKind::S8},
    {Field::PeakRSSI, FieldKind::S8},
};
constexpr ChildRule kFrequencyRSSILevelEntryChildren[] = {
    {nullptr, &choices::Timestamp, 1, 1},
};

constexpr ChildRule kReaderEventNotificationSpecChildren[] = {
    {&defs::EventNotificationState, nullptr, 1, kMany},
};

// The state is the high bit of its byte, so "on" is sent as 0x80 and not as 1.
constexpr FieldDef kEventNotificationStateFields[] = {
    {Field::EventType, FieldKind::U16, EnumId::NotificationEventType},
    {Field::NotificationState, FieldKind::U1},
    Reserved(7),
};

// Only the timestamp is required. The events have separate optional rules, so the table admits
// several under one timestamp, or none, and a reader of this parameter should not stop at the
// first event it finds.
constexpr ChildRule kReaderEventNotificationDataChildren[] = {
    {nullptr, &choices::Timestamp, 1, 1},
    {&defs::HoppingEvent, nullptr, 0, 1},
    {&defs::GPIEvent, nullptr, 0, 1},
    {&defs::ROSpecEvent, nullptr, 0, 1},
    {&defs::ReportBufferLevelWarningEvent, nullptr, 0, 1},
    {&defs::ReportBufferOverflowErrorEvent, nullptr, 0, 1},
    {&defs::ReaderExceptionEvent, nullptr, 0, 1},
    {&defs::RFSurveyEvent, nullptr, 0, 1},
    {&defs::AISpecEvent, nullptr, 0, 1},
    {&defs::AntennaEvent, nullptr, 0, 1},
    {&defs::ConnectionAttemptEvent, nullptr, 0, 1},
    {&defs::ConnectionCloseEvent, nullptr, 0, 1},
    {&defs::Custom, nullptr, 0, kMany},
};

constexpr FieldDef kHoppingEventFields[] = {
    {Field::HopTableID, FieldKind::U16},
    {Field::NextChannelIndex, FieldKind::U16},
};

constexpr FieldDef kGPIEventFields[] = {
    {Field::GPIPortNumber, FieldKind::U16},
    {Field::GPIEvent, FieldKind::U1},
    Reserved(7),
};

// The layout does not depend on the event type: PreemptingROSpecID takes its 4 bytes even when
// nothing was preempted, giving 1 + 4 + 4 = 9 bytes.
constexpr FieldDef kROSpecEventFields[] = {
    {Field::EventType, FieldKind::U8, EnumId::ROSpecEventType},
    {Field::ROSpecID, FieldKind::U32},
    {Field::PreemptingROSpecID, FieldKind::U32},
};

constexpr FieldDef kReportBufferLevelWarningEventFields[] = {
    {Field::ReportBufferPercentageFull, FieldKind::U8},
};

constexpr FieldDef kReaderExceptionEventFields[] = {
    {Field::Message, FieldKind::Utf8V, EnumId::None, FieldFormat::Utf8},
};
// The ids are optional children and not fields, so one that does not apply is left out instead of
// being sent as a zero.
constexpr ChildRule kReaderExceptionEventChildren[] = {
    {&defs::ROSpecID, nullptr, 0, 1},
    {&defs::SpecIndex, nullptr, 0, 1},
    {&defs::InventoryParameterSpecID, nullptr, 0, 1},
    {&defs::AntennaID, nullptr, 0, 1},
    {&defs::AccessSpecID, nullptr, 0, 1},
    {&defs::OpSpecID, nullptr, 0, 1},
    {&defs::Custom, nullptr, 0, kMany},
};

constexpr FieldDef kOpSpecIDFields[] = {
    {Field::OpSpecID, FieldKind::U16},
};

constexpr FieldDef kRFSurveyEventFields[] = {
    {Field::EventType, FieldKind::U8, EnumId::RFSurveyEventType},
    {Field::ROSpecID, FieldKind::U32},
    {Field::SpecIndex, FieldKind::U16},
};

// The layout matches RFSurveyEvent, 1 + 4 + 2 = 7 bytes, but the event type has its own enum and
// this parameter may also hold a child.
constexpr FieldDef kAISpecEventFields[] = {
    {Field::EventType, FieldKind::U8, EnumId::AISpecEventType},
    {Field::ROSpecID, FieldKind::U32},
    {Field::SpecIndex, FieldKind::U16},
};
constexpr ChildRule kAISpecEventChildren[] = {
    {nullptr, &choices::AirProtocolSingulationDetails, 0, 1},
};

constexpr FieldDef kAntennaEventFields[] = {
    {Field::EventType, FieldKind::U8, EnumId::AntennaEventType},
    {Field::AntennaID, FieldKind::U16},
};

// Status is 16 bits wide, unlike the 8-bit event type of AntennaEvent above.
constexpr FieldDef kConnectionAttemptEventFields[] = {
    {Field::Status, FieldKind::U16, EnumId::ConnectionAttemptStatusType},
};

} // namespace

// constinit makes the compiler reject a definition that would need work at start-up, so other
// static objects can use these tables during their own initialisation. A namespace-scope const
// object is local to its file unless declared extern before, so a new type must be declared in the
// header too.
constinit const TypeDef RFTransmitter{"RFTransmitter", 224, TypeClass::Parameter, kRFTransmitterFields, {}};
constinit const TypeDef GPIPortCurrentState{
    "GPIPortCurrentState", 225, TypeClass::Parameter, kGPIPortCurrentStateFields, {}};
constinit const TypeDef EventsAndReports{
    "EventsAndReports", 226, TypeClass::Parameter, kEventsAndReportsFields, {}};
constinit const TypeDef ROReportSpec{"ROReportSpec", 237, TypeClass::Parameter, kROReportSpecFields,
                                     kROReportSpecChildren};
constinit const TypeDef TagReportContentSelector{"TagReportContentSelector", 238, TypeClass::Parameter,
                                                 kTagReportContentSelectorFields,
                                                 kTagReportContentSelectorChildren};
constinit const TypeDef AccessReportSpec{
    "AccessReportSpec", 239, TypeClass::Parameter, kAccessReportSpecFields, {}};
constinit const TypeDef TagReportData{"TagReportData", 240, TypeClass::Parameter, {}, kTagReportDataChildren};
constinit const TypeDef EPCData{"EPCData", 241, TypeClass::Parameter, kEPCDataFields, {}};
// LLRP type numbers below 128 use the short TV header, which carries no length. Such a type needs
// a size that follows from its fields alone, and can have no children. EPC_96 qualifies with its
// fixed 12 bytes, while EPCData varies in length and so has a number above 127.
constinit const TypeDef EPC_96{"EPC_96", 13, TypeClass::Parameter, kEPC_96Fields, {}};
constinit const TypeDef ROSpecID{"ROSpecID", 9, TypeClass::Parameter, kROSpecIDFields, {}};
constinit const TypeDef SpecIndex{"SpecIndex", 14, TypeClass::Parameter, kSpecIndexFields, {}};
constinit const TypeDef InventoryParameterSpecID{
    "InventoryParameterSpecID", 10, TypeClass::Parameter, kInventoryParameterSpecIDFields, {}};
constinit const TypeDef AntennaID{"AntennaID", 1, TypeClass::Parameter, kAntennaIDFields, {}};
constinit const TypeDef PeakRSSI{"PeakRSSI", 6, TypeClass::Parameter, kPeakRSSIFields, {}};
constinit const TypeDef ChannelIndex{"ChannelIndex", 7, TypeClass::Parameter, kChannelIndexFields, {}};
constinit const TypeDef FirstSeenTimestampUTC{
    "FirstSeenTimestampUTC", 2, TypeClass::Parameter, kFirstSeenTimestampUTCFields, {}};
constinit const TypeDef FirstSeenTimestampUptime{
    "FirstSeenTimestampUptime", 3, TypeClass::Parameter, kFirstSeenTimestampUptimeFields, {}};
constinit const TypeDef LastSeenTimestampUTC{
    "LastSeenTimestampUTC", 4, TypeClass::Parameter, kLastSeenTimestampUTCFields, {}};
constinit const TypeDef LastSeenTimestampUptime{
    "LastSeenTimestampUptime", 5, TypeClass::Parameter, kLastSeenTimestampUptimeFields, {}};
constinit const TypeDef TagSeenCount{"TagSeenCount", 8, TypeClass::Parameter, kTagSeenCountFields, {}};
constinit const TypeDef AccessSpecID{"AccessSpecID", 16, TypeClass::Parameter, kAccessSpecIDFields, {}};
constinit const TypeDef RFSurveyReportData{
    "RFSurveyReportData", 242, TypeClass::Parameter, {}, kRFSurveyReportDataChildren};
constinit const TypeDef FrequencyRSSILevelEntry{"FrequencyRSSILevelEntry", 243, TypeClass::Parameter,
                                                kFrequencyRSSILevelEntryFields,
                                                kFrequencyRSSILevelEntryChildren};
constinit const TypeDef ReaderEventNotificationSpec{
    "ReaderEventNotificationSpec", 244, TypeClass::Parameter, {}, kReaderEventNotificationSpecChildren};
constinit const TypeDef EventNotificationState{
    "EventNotificationState", 245, TypeClass::Parameter, kEventNotificationStateFields, {}};
constinit const TypeDef ReaderEventNotificationData{
    "ReaderEventNotificationData", 246, TypeClass::Parameter, {}, kReaderEventNotificationDataChildren};
constinit const TypeDef HoppingEvent{"HoppingEvent", 247, TypeClass::Parameter, kHoppingEventFields, {}};
constinit const TypeDef GPIEvent{"GPIEvent", 248, TypeClass::Parameter, kGPIEventFields, {}};
constinit const TypeDef ROSpecEvent{"ROSpecEvent", 249, TypeClass::Parameter, kROSpecEventFields, {}};
constinit const TypeDef ReportBufferLevelWarningEvent{
    "ReportBufferLevelWarningEvent", 250, TypeClass::Parameter, kReportBufferLevelWarningEventFields, {}};
// With no fields and no children, the presence of the parameter is the whole message, and it is
// encoded as a bare 4-byte TLV header.
constinit const TypeDef ReportBufferOverflowErrorEvent{
    "ReportBufferOverflowErrorEvent", 251, TypeClass::Parameter, {}, {}};
constinit const TypeDef ReaderExceptionEvent{"ReaderExceptionEvent", 252, TypeClass::Parameter,
                                             kReaderExceptionEventFields, kReaderExceptionEventChildren};
constinit const TypeDef OpSpecID{"OpSpecID", 17, TypeClass::Parameter, kOpSpecIDFields, {}};
constinit const TypeDef RFSurveyEvent{"RFSurveyEvent", 253, TypeClass::Parameter, kRFSurveyEventFields, {}};
constinit const TypeDef AISpecEvent{"AISpecEvent", 254, TypeClass::Parameter, kAISpecEventFields,
                                    kAISpecEventChildren};
constinit const TypeDef AntennaEvent{"AntennaEvent", 255, TypeClass::Parameter, kAntennaEventFields, {}};
constinit const TypeDef ConnectionAttemptEvent{
    "ConnectionAttemptEvent", 256, TypeClass::Parameter, kConnectionAttemptEventFields, {}};

} // namespace rfidlink::llrp::defs
