// Written by hand from the LLRP 1.0.1 type list (there is no generator); the
// codec tests check that the tables are well formed and consistent.
// Definitions of the standard LLRP parameters, group 1 of 3.
#include "llrp/codec/standard_defs.h"

namespace rfidlink::llrp::defs {

namespace {

// Describes a group of LLRP parameters as constant data: device and regulatory capabilities,
// ROSpecs and AccessSpecs with their triggers, and reader configuration. A field table gives the
// fixed part in wire order, including reserved padding bits, and a child table gives the nested
// parameters with their allowed counts. The TypeDefs at the end join these under a name and type
// number. Child rules point at other TypeDefs or at choice groups, so the definitions form a tree
// from, say, ROSpec down to GPITriggerValue. Being constant-initialized, these pointers do not
// depend on initialization order between source files.
constexpr FieldDef kUTCTimestampFields[] = {
    {Field::Microseconds, FieldKind::U64, EnumId::None, FieldFormat::Datetime},
};

// Uses the same field and width as UTCTimestamp but without the Datetime format, because uptime is
// an elapsed time and would make no sense as a calendar date.
constexpr FieldDef kUptimeFields[] = {
    {Field::Microseconds, FieldKind::U64},
};

// The vendor and subtype together identify the extension, and Data holds the rest of the
// parameter. As it runs to the end, nothing can come after it. EnumId::None is written out because
// the format is the next positional member.
constexpr FieldDef kCustomFields[] = {
    {Field::VendorIdentifier, FieldKind::U32},
    {Field::ParameterSubtype, FieldKind::U32},
    {Field::Data, FieldKind::BytesToEnd, EnumId::None, FieldFormat::Hex},
};

// The two flags and 14 reserved bits make up 16 bits, so together with the antenna count they fill
// 4 bytes and DeviceManufacturerName starts on a byte boundary. Manufacturer and model are
// numbers; only the firmware version is text.
constexpr FieldDef kGeneralDeviceCapabilitiesFields[] = {
    {Field::MaxNumberOfAntennaSupported, FieldKind::U16},
    {Field::CanSetAntennaProperties, FieldKind::U1},
    {Field::HasUTCClockCapability, FieldKind::U1},
    Reserved(14),
    {Field::DeviceManufacturerName, FieldKind::U32},
    {Field::ModelName, FieldKind::U32},
    {Field::ReaderFirmwareVersion, FieldKind::Utf8V, EnumId::None, FieldFormat::Utf8},
};
// A reader must report at least one sensitivity entry and one antenna protocol entry. The
// per-antenna sensitivity range is optional, so its absence is not an error.
constexpr ChildRule kGeneralDeviceCapabilitiesChildren[] = {
    {&defs::ReceiveSensitivityTableEntry, nullptr, 1, kMany},
    {&defs::PerAntennaReceiveSensitivityRange, nullptr, 0, kMany},
    {&defs::GPIOCapabilities, nullptr, 1, 1},
    {&defs::PerAntennaAirProtocol, nullptr, 1, kMany},
};

// The value is signed while the index is not: the bytes FF F6 mean -10 as S16 but would read as
// 65526 if the kind were U16.
constexpr FieldDef kReceiveSensitivityTableEntryFields[] = {
    {Field::Index, FieldKind::U16},
    {Field::ReceiveSensitivityValue, FieldKind::S16},
};

// Minimum and maximum are indexes into the receive sensitivity table and not sensitivities, hence
// U16 where the table's value is S16.
constexpr FieldDef kPerAntennaReceiveSensitivityRangeFields[] = {
    {Field::AntennaID, FieldKind::U16},
    {Field::ReceiveSensitivityIndexMin, FieldKind::U16},
    {Field::ReceiveSensitivityIndexMax, FieldKind::U16},
};

// ProtocolID is a counted list here because an antenna may support several protocols, while an
// InventoryParameterSpec uses the same field as a single U8. The kind belongs to the table row and
// not to the field.
constexpr FieldDef kPerAntennaAirProtocolFields[] = {
    {Field::AntennaID, FieldKind::U16},
    {Field::ProtocolID, FieldKind::U8V, EnumId::AirProtocols},
};

constexpr FieldDef kGPIOCapabilitiesFields[] = {
    {Field::NumGPIs, FieldKind::U16},
    {Field::NumGPOs, FieldKind::U16},
};

// Five flags and 3 reserved bits form the first byte. With the U8, the U16 and five U32 limits,
// the fixed part comes to 1 + 1 + 2 + 20 = 24 bytes. A new flag would have to take a reserved bit,
// or the limits would shift.
constexpr FieldDef kLLRPCapabilitiesFields[] = {
    {Field::CanDoRFSurvey, FieldKind::U1},
    {Field::CanReportBufferFillWarning, FieldKind::U1},
    {Field::SupportsClientRequestOpSpec, FieldKind::U1},
    {Field::CanDoTagInventoryStateAwareSingulation, FieldKind::U1},
    {Field::SupportsEventAndReportHolding, FieldKind::U1},
    Reserved(3),
    {Field::MaxNumPriorityLevelsSupported, FieldKind::U8},
    {Field::ClientRequestOpSpecTimeout, FieldKind::U16},
    {Field::MaxNumROSpecs, FieldKind::U32},
    {Field::MaxNumSpecsPerROSpec, FieldKind::U32},
    {Field::MaxNumInventoryParameterSpecsPerAISpec, FieldKind::U32},
    {Field::MaxNumAccessSpecs, FieldKind::U32},
    {Field::MaxNumOpSpecsPerAccessSpec, FieldKind::U32},
};

constexpr FieldDef kRegulatoryCapabilitiesFields[] = {
    {Field::CountryCode, FieldKind::U16},
    {Field::CommunicationsStandard, FieldKind::U16, EnumId::CommunicationsStandard},
};
// The UHF band description is optional, so code reading power levels or frequencies has to handle
// its absence.
constexpr ChildRule kRegulatoryCapabilitiesChildren[] = {
    {&defs::UHFBandCapabilities, nullptr, 0, 1},
    {&defs::Custom, nullptr, 0, kMany},
};

// The RF mode table depends on the air protocol, so it goes through a choice group, and at least
// one member of that group is required.
constexpr ChildRule kUHFBandCapabilitiesChildren[] = {
    {&defs::TransmitPowerLevelTableEntry, nullptr, 1, kMany},
    {&defs::FrequencyInformation, nullptr, 1, 1},
    {nullptr, &choices::AirProtocolUHFRFModeTable, 1, kMany},
};

constexpr FieldDef kTransmitPowerLevelTableEntryFields[] = {
    {Field::Index, FieldKind::U16},
    {Field::TransmitPowerValue, FieldKind::S16},
};

// Hopping takes the top bit and the reserved bits complete the byte, so the frequency tables that
// follow start byte-aligned.
constexpr FieldDef kFrequencyInformationFields[] = {
    {Field::Hopping, FieldKind::U1},
    Reserved(7),
};
// Which table applies depends on the Hopping flag. Minimum and maximum counts cannot express such
// a condition, so both rows are optional here.
constexpr ChildRule kFrequencyInformationChildren[] = {
    {&defs::FrequencyHopTable, nullptr, 0, kMany},
    {&defs::FixedFrequencyTable, nullptr, 0, 1},
};

// The 8 reserved bits are a whole padding byte, which puts the frequency list at offset 2. Since
// several hop tables may be present, each carries an ID.
constexpr FieldDef kFrequencyHopTableFields[] = {
    {Field::HopTableID, FieldKind::U8},
    Reserved(8),
    {Field::Frequency, FieldKind::U32V},
};

// Reuses the Frequency list of the hop table but needs no ID, because its parent accepts at most
// one fixed table.
constexpr FieldDef kFixedFrequencyTableFields[] = {
    {Field::Frequency, FieldKind::U32V},
};

constexpr FieldDef kROSpecFields[] = {
    {Field::ROSpecID, FieldKind::U32},
    {Field::Priority, FieldKind::U8},
    {Field::CurrentState, FieldKind::U8, EnumId::ROSpecState},
};
// At least one spec from the choice group is required, so a ROSpec with only its boundary does not
// fit. The report spec is optional and may appear once.
constexpr ChildRule kROSpecChildren[] = {
    {&defs::ROBoundarySpec, nullptr, 1, 1},
    {nullptr, &choices::SpecParameter, 1, kMany},
    {&defs::ROReportSpec, nullptr, 0, 1},
};

// Both triggers are mandatory even when unused: a ROSpec that is started by command still carries
// a start trigger, with type 0 (Null).
constexpr ChildRule kROBoundarySpecChildren[] = {
    {&defs::ROSpecStartTrigger, nullptr, 1, 1},
    {&defs::ROSpecStopTrigger, nullptr, 1, 1},
};

constexpr FieldDef kROSpecStartTriggerFields[] = {
    {Field::ROSpecStartTriggerType, FieldKind::U8, EnumId::ROSpecStartTriggerType},
};
// The trigger type tells which child is meaningful: Periodic (2) goes with PeriodicTriggerValue
// and GPI (3) with GPITriggerValue. The other types need neither, so both minimums are 0.
constexpr ChildRule kROSpecStartTriggerChildren[] = {
    {&defs::PeriodicTriggerValue, nullptr, 0, 1},
    {&defs::GPITriggerValue, nullptr, 0, 1},
};

constexpr FieldDef kPeriodicTriggerValueFields[] = {
    {Field::Offset, FieldKind::U32},
    {Field::Period, FieldKind::U32},
};
// Optional because a reader may lack a UTC clock, which it reports in HasUTCClockCapability.
constexpr ChildRule kPeriodicTriggerValueChildren[] = {
    {&defs::UTCTimestamp, nullptr, 0, 1},
};

// The layout takes 16 + 1 + 7 + 32 bits, or 7 bytes. The ROSpec start trigger and both the ROSpec
// and AISpec stop triggers use this definition, so a change here reaches all three.
constexpr FieldDef kGPITriggerValueFields[] = {
    {Field::GPIPortNum, FieldKind::U16},
    {Field::GPIEvent, FieldKind::U1},
    Reserved(7),
    {Field::Timeout, FieldKind::U32},
};

// The duration is a plain field, so its 4 bytes are present for each trigger type, even Null. The
// GPI values, by contrast, are a child that can be left out.
constexpr FieldDef kROSpecStopTriggerFields[] = {
    {Field::ROSpecStopTriggerType, FieldKind::U8, EnumId::ROSpecStopTriggerType},
    {Field::DurationTriggerValue, FieldKind::U32},
};
constexpr ChildRule kROSpecStopTriggerChildren[] = {
    {&defs::GPITriggerValue, nullptr, 0, 1},
};

// LLRP sends such a list as a 16-bit count followed by the elements: antennas 1 and 2 become 00 02
// 00 01 00 02.
constexpr FieldDef kAISpecFields[] = {
    {Field::AntennaIDs, FieldKind::U16V},
};
// The stop trigger appears exactly once, whereas several inventory parameter specs can share the
// antenna list above.
constexpr ChildRule kAISpecChildren[] = {
    {&defs::AISpecStopTrigger, nullptr, 1, 1},
    {&defs::InventoryParameterSpec, nullptr, 1, kMany},
    {&defs::Custom, nullptr, 0, kMany},
};

constexpr FieldDef kAISpecStopTriggerFields[] = {
    {Field::AISpecStopTriggerType, FieldKind::U8, EnumId::AISpecStopTriggerType},
    {Field::DurationTrigger, FieldKind::U32},
};
// Each child serves one trigger type, GPI_With_Timeout (2) or Tag_Observation (3). Null and
// Duration use neither.
constexpr ChildRule kAISpecStopTriggerChildren[] = {
    {&defs::GPITriggerValue, nullptr, 0, 1},
    {&defs::TagObservationTrigger, nullptr, 0, 1},
};

// The reserved byte after the type keeps the 16-bit fields at even offsets. The full size is 1 + 1
// + 6 + 4 = 12 bytes, and all fields are sent whichever trigger type is chosen.
constexpr FieldDef kTagObservationTriggerFields[] = {
    {Field::TriggerType, FieldKind::U8, EnumId::TagObservationTriggerType},
    Reserved(8),
    {Field::NumberOfTags, FieldKind::U16},
    {Field::NumberOfAttempts, FieldKind::U16},
    {Field::T, FieldKind::U16},
    {Field::Timeout, FieldKind::U32},
};

constexpr FieldDef kInventoryParameterSpecFields[] = {
    {Field::InventoryParameterSpecID, FieldKind::U16},
    {Field::ProtocolID, FieldKind::U8, EnumId::AirProtocols},
};
// Antenna settings are optional and may repeat, so one inventory spec can hold different settings
// for different antennas.
constexpr ChildRule kInventoryParameterSpecChildren[] = {
    {&defs::AntennaConfiguration, nullptr, 0, kMany},
    {&defs::Custom, nullptr, 0, kMany},
};

// A survey names a single antenna, unlike the list in AISpec, so surveying two antennas takes two
// of these specs.
constexpr FieldDef kRFSurveySpecFields[] = {
    {Field::AntennaID, FieldKind::U16},
    {Field::StartFrequency, FieldKind::U32},
    {Field::EndFrequency, FieldKind::U32},
};
constexpr ChildRule kRFSurveySpecChildren[] = {
    {&defs::RFSurveySpecStopTrigger, nullptr, 1, 1},
    {&defs::Custom, nullptr, 0, kMany},
};

constexpr FieldDef kRFSurveySpecStopTriggerFields[] = {
    {Field::StopTriggerType, FieldKind::U8, EnumId::RFSurveySpecStopTriggerType},
    {Field::DurationPeriod, FieldKind::U32},
    {Field::N, FieldKind::U32},
};

// CurrentState is a single bit here, enough for the two values of AccessSpecState, whereas a
// ROSpec stores its state in a full byte. The reserved bits complete that byte so that ROSpecID is
// aligned, and the fixed part is 4 + 2 + 1 + 1 + 4 = 12 bytes.
constexpr FieldDef kAccessSpecFields[] = {
    {Field::AccessSpecID, FieldKind::U32},
    {Field::AntennaID, FieldKind::U16},
    {Field::ProtocolID, FieldKind::U8, EnumId::AirProtocols},
    {Field::CurrentState, FieldKind::U1, EnumId::AccessSpecState},
    Reserved(7),
    {Field::ROSpecID, FieldKind::U32},
};
// The stop trigger and the command are both mandatory; the report spec may be left out.
constexpr ChildRule kAccessSpecChildren[] = {
    {&defs::AccessSpecStopTrigger, nullptr, 1, 1},
    {&defs::AccessCommand, nullptr, 1, 1},
    {&defs::AccessReportSpec, nullptr, 0, 1},
    {&defs::Custom, nullptr, 0, kMany},
};

// The first field shares its name with the parameter itself, but it holds only the one-byte
// trigger type. The count is sent for the Null type as well.
constexpr FieldDef kAccessSpecStopTriggerFields[] = {
    {Field::AccessSpecStopTrigger, FieldKind::U8, EnumId::AccessSpecStopTriggerType},
    {Field::OperationCountValue, FieldKind::U16},
};

// One tag filter is followed by at least one operation. Both rows use choice groups, since the
// concrete parameters differ by air protocol and kind of operation.
constexpr ChildRule kAccessCommandChildren[] = {
    {nullptr, &choices::AirProtocolTagSpec, 1, 1},
    {nullptr, &choices::AccessCommandOpSpec, 1, kMany},
    {&defs::Custom, nullptr, 0, kMany},
};

constexpr FieldDef kLLRPConfigurationStateValueFields[] = {
    {Field::LLRPConfigurationStateValue, FieldKind::U32},
};

// The ID is a counted byte list and not a number, because its length depends on the type: a MAC
// address and an EPC differ in size. Hex suits both for display.
constexpr FieldDef kIdentificationFields[] = {
    {Field::IDType, FieldKind::U8, EnumId::IdentificationType},
    {Field::ReaderID, FieldKind::U8V, EnumId::None, FieldFormat::Hex},
};

constexpr FieldDef kGPOWriteDataFields[] = {
    {Field::GPOPortNumber, FieldKind::U16},
    {Field::GPOData, FieldKind::U1},
    Reserved(7),
};

// PeriodicTriggerValue is a 32-bit number here, unrelated in layout to the parameter of that name
// used by ROSpec start triggers.
constexpr FieldDef kKeepaliveSpecFields[] = {
    {Field::KeepaliveTriggerType, FieldKind::U8, EnumId::KeepaliveTriggerType},
    {Field::PeriodicTriggerValue, FieldKind::U32},
};

// The flag byte comes before the antenna ID, unlike in most per-antenna tables here, so the ID
// sits at offset 1. The gain is signed because it can be negative.
constexpr FieldDef kAntennaPropertiesFields[] = {
    {Field::AntennaConnected, FieldKind::U1},
    Reserved(7),
    {Field::AntennaID, FieldKind::U16},
    {Field::AntennaGain, FieldKind::S16},
};

constexpr FieldDef kAntennaConfigurationFields[] = {
    {Field::AntennaID, FieldKind::U16},
};
// All rows are optional, so a configuration can change the transmitter alone and say nothing about
// the receiver.
constexpr ChildRule kAntennaConfigurationChildren[] = {
    {&defs::RFReceiver, nullptr, 0, 1},
    {&defs::RFTransmitter, nullptr, 0, 1},
    {nullptr, &choices::AirProtocolInventoryCommandSettings, 0, kMany},
};

// In LLRP this is an index into the receive sensitivity table and not a level, hence unsigned.
constexpr FieldDef kRFReceiverFields[] = {
    {Field::ReceiverSensitivity, FieldKind::U16},
};

} // namespace

// The numbers of this group are 128 or higher, the range LLRP encodes with an explicit length.
// Lower numbers use a shorter form without one, so a number cannot be changed across that limit
// without changing the encoding.
constinit const TypeDef UTCTimestamp{"UTCTimestamp", 128, TypeClass::Parameter, kUTCTimestampFields, {}};
constinit const TypeDef Uptime{"Uptime", 129, TypeClass::Parameter, kUptimeFields, {}};
// Shares number 1023 with CUSTOM_MESSAGE, so a lookup by number must also take TypeClass into
// account.
constinit const TypeDef Custom{"Custom", 1023, TypeClass::Parameter, kCustomFields, {}};
constinit const TypeDef GeneralDeviceCapabilities{"GeneralDeviceCapabilities", 137, TypeClass::Parameter,
                                                  kGeneralDeviceCapabilitiesFields,
                                                  kGeneralDeviceCapabilitiesChildren};
constinit const TypeDef ReceiveSensitivityTableEntry{
    "ReceiveSensitivityTableEntry", 139, TypeClass::Parameter, kReceiveSensitivityTableEntryFields, {}};
// Definitions are not sorted by number: 149 stands between 139 and 140. A binary search over this
// order would fail.
constinit const TypeDef PerAntennaReceiveSensitivityRange{"PerAntennaReceiveSensitivityRange",
                                                          149,
                                                          TypeClass::Parameter,
                                                          kPerAntennaReceiveSensitivityRangeFields,
                                                          {}};
constinit const TypeDef PerAntennaAirProtocol{
    "PerAntennaAirProtocol", 140, TypeClass::Parameter, kPerAntennaAirProtocolFields, {}};
constinit const TypeDef GPIOCapabilities{
    "GPIOCapabilities", 141, TypeClass::Parameter, kGPIOCapabilitiesFields, {}};
constinit const TypeDef LLRPCapabilities{
    "LLRPCapabilities", 142, TypeClass::Parameter, kLLRPCapabilitiesFields, {}};
constinit const TypeDef RegulatoryCapabilities{"RegulatoryCapabilities", 143, TypeClass::Parameter,
                                               kRegulatoryCapabilitiesFields,
                                               kRegulatoryCapabilitiesChildren};
// Has no fields of its own and only groups its children, so the first child starts directly after
// the parameter header.
constinit const TypeDef UHFBandCapabilities{
    "UHFBandCapabilities", 144, TypeClass::Parameter, {}, kUHFBandCapabilitiesChildren};
constinit const TypeDef TransmitPowerLevelTableEntry{
    "TransmitPowerLevelTableEntry", 145, TypeClass::Parameter, kTransmitPowerLevelTableEntryFields, {}};
constinit const TypeDef FrequencyInformation{"FrequencyInformation", 146, TypeClass::Parameter,
                                             kFrequencyInformationFields, kFrequencyInformationChildren};
constinit const TypeDef FrequencyHopTable{
    "FrequencyHopTable", 147, TypeClass::Parameter, kFrequencyHopTableFields, {}};
constinit const TypeDef FixedFrequencyTable{
    "FixedFrequencyTable", 148, TypeClass::Parameter, kFixedFrequencyTableFields, {}};
constinit const TypeDef ROSpec{"ROSpec", 177, TypeClass::Parameter, kROSpecFields, kROSpecChildren};
constinit const TypeDef ROBoundarySpec{
    "ROBoundarySpec", 178, TypeClass::Parameter, {}, kROBoundarySpecChildren};
constinit const TypeDef ROSpecStartTrigger{"ROSpecStartTrigger", 179, TypeClass::Parameter,
                                           kROSpecStartTriggerFields, kROSpecStartTriggerChildren};
constinit const TypeDef PeriodicTriggerValue{"PeriodicTriggerValue", 180, TypeClass::Parameter,
                                             kPeriodicTriggerValueFields, kPeriodicTriggerValueChildren};
constinit const TypeDef GPITriggerValue{
    "GPITriggerValue", 181, TypeClass::Parameter, kGPITriggerValueFields, {}};
constinit const TypeDef ROSpecStopTrigger{"ROSpecStopTrigger", 182, TypeClass::Parameter,
                                          kROSpecStopTriggerFields, kROSpecStopTriggerChildren};
constinit const TypeDef AISpec{"AISpec", 183, TypeClass::Parameter, kAISpecFields, kAISpecChildren};
constinit const TypeDef AISpecStopTrigger{"AISpecStopTrigger", 184, TypeClass::Parameter,
                                          kAISpecStopTriggerFields, kAISpecStopTriggerChildren};
constinit const TypeDef TagObservationTrigger{
    "TagObservationTrigger", 185, TypeClass::Parameter, kTagObservationTriggerFields, {}};
constinit const TypeDef InventoryParameterSpec{"InventoryParameterSpec", 186, TypeClass::Parameter,
                                               kInventoryParameterSpecFields,
                                               kInventoryParameterSpecChildren};
constinit const TypeDef RFSurveySpec{"RFSurveySpec", 187, TypeClass::Parameter, kRFSurveySpecFields,
                                     kRFSurveySpecChildren};
constinit const TypeDef RFSurveySpecStopTrigger{
    "RFSurveySpecStopTrigger", 188, TypeClass::Parameter, kRFSurveySpecStopTriggerFields, {}};
constinit const TypeDef AccessSpec{"AccessSpec", 207, TypeClass::Parameter, kAccessSpecFields,
                                   kAccessSpecChildren};
constinit const TypeDef AccessSpecStopTrigger{
    "AccessSpecStopTrigger", 208, TypeClass::Parameter, kAccessSpecStopTriggerFields, {}};
constinit const TypeDef AccessCommand{"AccessCommand", 209, TypeClass::Parameter, {}, kAccessCommandChildren};
// The parameter and its single field have the same name. The first is a TypeDef in defs and the
// second a Field constant, so they do not collide.
constinit const TypeDef LLRPConfigurationStateValue{
    "LLRPConfigurationStateValue", 217, TypeClass::Parameter, kLLRPConfigurationStateValueFields, {}};
constinit const TypeDef Identification{
    "Identification", 218, TypeClass::Parameter, kIdentificationFields, {}};
constinit const TypeDef GPOWriteData{"GPOWriteData", 219, TypeClass::Parameter, kGPOWriteDataFields, {}};
constinit const TypeDef KeepaliveSpec{"KeepaliveSpec", 220, TypeClass::Parameter, kKeepaliveSpecFields, {}};
constinit const TypeDef AntennaProperties{
    "AntennaProperties", 221, TypeClass::Parameter, kAntennaPropertiesFields, {}};
constinit const TypeDef AntennaConfiguration{"AntennaConfiguration", 222, TypeClass::Parameter,
                                             kAntennaConfigurationFields, kAntennaConfigurationChildren};
constinit const TypeDef RFReceiver{"RFReceiver", 223, TypeClass::Parameter, kRFReceiverFields, {}};

} // namespace rfidlink::llrp::defs
