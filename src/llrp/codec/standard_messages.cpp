// Written by hand from the LLRP 1.0.1 type list (there is no generator); the
// codec tests check that the tables are well formed and consistent.
// Definitions of the standard LLRP messages.
#include "llrp/codec/standard_defs.h"

namespace rfidlink::llrp::defs {

namespace {

// Describes the LLRP messages as constant data, with no functions. Field tables list the fixed
// part of a message body in wire order, and child tables list the parameters that may follow it,
// with a minimum and maximum count for each rule. The TypeDef objects at the end tie a name, a
// type number and these tables together, and a request with a paired response also points at that
// response's definition. The tables are local to this source file, so other code reaches them
// through the TypeDefs. Constant initialization makes them usable before any dynamic initializer
// runs.
constexpr FieldDef kCUSTOM_MESSAGEFields[] = {
    {Field::VendorIdentifier, FieldKind::U32},
    {Field::MessageSubtype, FieldKind::U8},
    {Field::Data, FieldKind::BytesToEnd, EnumId::None, FieldFormat::Hex},
};

// One byte selects the capability group to return. The EnumId names the value table used for text,
// so a byte of 2 can be shown as LLRP_Capabilities.
constexpr FieldDef kGET_READER_CAPABILITIESFields[] = {
    {Field::RequestedData, FieldKind::U8, EnumId::GetReaderCapabilitiesRequestedData},
};
// A rule names either one definition or, when its first member is null, a choice group, followed
// by the lowest and highest allowed count. Here the range is zero to kMany, so a request without
// any Custom parameter fits the rule.
constexpr ChildRule kGET_READER_CAPABILITIESChildren[] = {
    {&defs::Custom, nullptr, 0, kMany},
};

// Only LLRPStatus is mandatory, because a failed request, or one that asked for a single group,
// leaves the other parameters out. The air protocol row uses a choice group since the concrete
// parameter depends on the protocol, so its first member is null.
constexpr ChildRule kGET_READER_CAPABILITIES_RESPONSEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
    {&defs::GeneralDeviceCapabilities, nullptr, 0, 1},
    {&defs::LLRPCapabilities, nullptr, 0, 1},
    {&defs::RegulatoryCapabilities, nullptr, 0, 1},
    {nullptr, &choices::AirProtocolLLRPCapabilities, 0, 1},
    {&defs::Custom, nullptr, 0, kMany},
};

// Minimum and maximum are both 1, so a request carries exactly one ROSpec, and adding three
// ROSpecs takes three ADD_ROSPEC messages.
constexpr ChildRule kADD_ROSPECChildren[] = {
    {&defs::ROSpec, nullptr, 1, 1},
};

// A status-only response. Each such response has its own table, so a child added here changes
// ADD_ROSPEC_RESPONSE alone.
constexpr ChildRule kADD_ROSPEC_RESPONSEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
};

// The body is just the 32-bit ID. In LLRP an ID of 0 in a delete request addresses all ROSpecs, so
// zero is a meaningful value here and must not be treated as unset.
constexpr FieldDef kDELETE_ROSPECFields[] = {
    {Field::ROSpecID, FieldKind::U32},
};

constexpr ChildRule kDELETE_ROSPEC_RESPONSEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
};

// The ID refers to a ROSpec the reader already holds from an earlier ADD_ROSPEC, which is why no
// ROSpec child is listed for this request.
constexpr FieldDef kSTART_ROSPECFields[] = {
    {Field::ROSpecID, FieldKind::U32},
};

constexpr ChildRule kSTART_ROSPEC_RESPONSEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
};

constexpr FieldDef kSTOP_ROSPECFields[] = {
    {Field::ROSpecID, FieldKind::U32},
};

constexpr ChildRule kSTOP_ROSPEC_RESPONSEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
};

constexpr FieldDef kENABLE_ROSPECFields[] = {
    {Field::ROSpecID, FieldKind::U32},
};

constexpr ChildRule kENABLE_ROSPEC_RESPONSEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
};

constexpr FieldDef kDISABLE_ROSPECFields[] = {
    {Field::ROSpecID, FieldKind::U32},
};

constexpr ChildRule kDISABLE_ROSPEC_RESPONSEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
};

// The minimum of 0 covers a reader that holds no ROSpecs and answers with the status alone. The
// same ROSpec definition serves ADD_ROSPEC, so changing its layout affects what is sent as well as
// what is received.
constexpr ChildRule kGET_ROSPECS_RESPONSEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
    {&defs::ROSpec, nullptr, 0, kMany},
};

constexpr ChildRule kADD_ACCESSSPECChildren[] = {
    {&defs::AccessSpec, nullptr, 1, 1},
};

constexpr ChildRule kADD_ACCESSSPEC_RESPONSEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
};

// AccessSpecs have their own ID field, distinct from ROSpecID, although both are 32 bits wide. As
// with ROSpecs, a delete request with ID 0 means all of them.
constexpr FieldDef kDELETE_ACCESSSPECFields[] = {
    {Field::AccessSpecID, FieldKind::U32},
};

constexpr ChildRule kDELETE_ACCESSSPEC_RESPONSEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
};

constexpr FieldDef kENABLE_ACCESSSPECFields[] = {
    {Field::AccessSpecID, FieldKind::U32},
};

constexpr ChildRule kENABLE_ACCESSSPEC_RESPONSEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
};

constexpr FieldDef kDISABLE_ACCESSSPECFields[] = {
    {Field::AccessSpecID, FieldKind::U32},
};

constexpr ChildRule kDISABLE_ACCESSSPEC_RESPONSEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
};

// Mirrors the ROSpec listing: one status, then as many AccessSpecs as the reader holds, possibly
// none.
constexpr ChildRule kGET_ACCESSSPECS_RESPONSEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
    {&defs::AccessSpec, nullptr, 0, kMany},
};

// All four fields are on the wire in each request, 16 + 8 + 16 + 16 bits or 7 bytes, even when
// RequestedData makes the antenna or port numbers irrelevant. Dropping an unused one would shift
// the fields after it.
constexpr FieldDef kGET_READER_CONFIGFields[] = {
    {Field::AntennaID, FieldKind::U16},
    {Field::RequestedData, FieldKind::U8, EnumId::GetReaderConfigRequestedData},
    {Field::GPIPortNum, FieldKind::U16},
    {Field::GPOPortNum, FieldKind::U16},
};
constexpr ChildRule kGET_READER_CONFIGChildren[] = {
    {&defs::Custom, nullptr, 0, kMany},
};

// Parameters that exist per antenna or per port may repeat, while the reader-wide ones are capped
// at one. Row order does not follow the request enum: there ROReportSpec is 4 and
// ReaderEventNotificationSpec is 5, yet the notification row comes first here, so a row cannot be
// found from the requested value.
constexpr ChildRule kGET_READER_CONFIG_RESPONSEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
    {&defs::Identification, nullptr, 0, 1},
    {&defs::AntennaProperties, nullptr, 0, kMany},
    {&defs::AntennaConfiguration, nullptr, 0, kMany},
    {&defs::ReaderEventNotificationSpec, nullptr, 0, 1},
    {&defs::ROReportSpec, nullptr, 0, 1},
    {&defs::AccessReportSpec, nullptr, 0, 1},
    {&defs::LLRPConfigurationStateValue, nullptr, 0, 1},
    {&defs::KeepaliveSpec, nullptr, 0, 1},
    {&defs::GPIPortCurrentState, nullptr, 0, kMany},
    {&defs::GPOWriteData, nullptr, 0, kMany},
    {&defs::EventsAndReports, nullptr, 0, 1},
    {&defs::Custom, nullptr, 0, kMany},
};

// LLRP packs bits from the top of the byte, so a set flag gives 0x80. The 7 reserved bits complete
// the byte, and the first child parameter then starts on a byte boundary.
constexpr FieldDef kSET_READER_CONFIGFields[] = {
    {Field::ResetToFactoryDefault, FieldKind::U1},
    Reserved(7),
};
// No child is mandatory, so a request can carry the reset flag alone. Compared with the
// GET_READER_CONFIG response, Identification and LLRPConfigurationStateValue are absent, since a
// client reads those but does not set them.
constexpr ChildRule kSET_READER_CONFIGChildren[] = {
    {&defs::ReaderEventNotificationSpec, nullptr, 0, 1},
    {&defs::AntennaProperties, nullptr, 0, kMany},
    {&defs::AntennaConfiguration, nullptr, 0, kMany},
    {&defs::ROReportSpec, nullptr, 0, 1},
    {&defs::AccessReportSpec, nullptr, 0, 1},
    {&defs::KeepaliveSpec, nullptr, 0, 1},
    {&defs::GPOWriteData, nullptr, 0, kMany},
    {&defs::GPIPortCurrentState, nullptr, 0, kMany},
    {&defs::EventsAndReports, nullptr, 0, 1},
    {&defs::Custom, nullptr, 0, kMany},
};

constexpr ChildRule kSET_READER_CONFIG_RESPONSEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
};

constexpr ChildRule kCLOSE_CONNECTION_RESPONSEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
};

// All three minimums are 0, so a report without tag or survey data is still well formed, and code
// handling it must cope with an empty child list.
constexpr ChildRule kRO_ACCESS_REPORTChildren[] = {
    {&defs::TagReportData, nullptr, 0, kMany},
    {&defs::RFSurveyReportData, nullptr, 0, kMany},
    {&defs::Custom, nullptr, 0, kMany},
};

// Exactly one container is required; the individual events are nested inside it and are not
// children of the message itself.
constexpr ChildRule kREADER_EVENT_NOTIFICATIONChildren[] = {
    {&defs::ReaderEventNotificationData, nullptr, 1, 1},
};

constexpr ChildRule kERROR_MESSAGEChildren[] = {
    {&defs::LLRPStatus, nullptr, 1, 1},
};

} // namespace

// Number 1023 is also used by the Custom parameter, and TypeClass tells the two apart. The subtype
// is 8 bits here but 32 bits in the parameter, so they cannot share a field table. Data takes all
// remaining bytes, so it has to stay the last field.
constinit const TypeDef CUSTOM_MESSAGE{"CUSTOM_MESSAGE", 1023, TypeClass::Message, kCUSTOM_MESSAGEFields, {}};
// The last member links the request to its response type, numbered 1 + 10 = 11 here. That object
// is defined further down, which works because only its address is needed and the header has
// already declared it.
constinit const TypeDef GET_READER_CAPABILITIES{"GET_READER_CAPABILITIES",
                                                1,
                                                TypeClass::Message,
                                                kGET_READER_CAPABILITIESFields,
                                                kGET_READER_CAPABILITIESChildren,
                                                &defs::GET_READER_CAPABILITIES_RESPONSE};
constinit const TypeDef GET_READER_CAPABILITIES_RESPONSE{"GET_READER_CAPABILITIES_RESPONSE",
                                                         11,
                                                         TypeClass::Message,
                                                         {},
                                                         kGET_READER_CAPABILITIES_RESPONSEChildren};
// The fourth member is the field table and the fifth the child table. An empty {} in the fourth
// place means that the body starts directly with child parameters.
constinit const TypeDef ADD_ROSPEC{
    "ADD_ROSPEC", 20, TypeClass::Message, {}, kADD_ROSPECChildren, &defs::ADD_ROSPEC_RESPONSE};
constinit const TypeDef ADD_ROSPEC_RESPONSE{
    "ADD_ROSPEC_RESPONSE", 30, TypeClass::Message, {}, kADD_ROSPEC_RESPONSEChildren};
// The reverse of ADD_ROSPEC: fields but no children, so {} moves to the fifth place.
constinit const TypeDef DELETE_ROSPEC{"DELETE_ROSPEC",      21, TypeClass::Message,
                                      kDELETE_ROSPECFields, {}, &defs::DELETE_ROSPEC_RESPONSE};
constinit const TypeDef DELETE_ROSPEC_RESPONSE{
    "DELETE_ROSPEC_RESPONSE", 31, TypeClass::Message, {}, kDELETE_ROSPEC_RESPONSEChildren};
constinit const TypeDef START_ROSPEC{"START_ROSPEC",      22, TypeClass::Message,
                                     kSTART_ROSPECFields, {}, &defs::START_ROSPEC_RESPONSE};
constinit const TypeDef START_ROSPEC_RESPONSE{
    "START_ROSPEC_RESPONSE", 32, TypeClass::Message, {}, kSTART_ROSPEC_RESPONSEChildren};
constinit const TypeDef STOP_ROSPEC{"STOP_ROSPEC",      23, TypeClass::Message,
                                    kSTOP_ROSPECFields, {}, &defs::STOP_ROSPEC_RESPONSE};
constinit const TypeDef STOP_ROSPEC_RESPONSE{
    "STOP_ROSPEC_RESPONSE", 33, TypeClass::Message, {}, kSTOP_ROSPEC_RESPONSEChildren};
constinit const TypeDef ENABLE_ROSPEC{"ENABLE_ROSPEC",      24, TypeClass::Message,
                                      kENABLE_ROSPECFields, {}, &defs::ENABLE_ROSPEC_RESPONSE};
constinit const TypeDef ENABLE_ROSPEC_RESPONSE{
    "ENABLE_ROSPEC_RESPONSE", 34, TypeClass::Message, {}, kENABLE_ROSPEC_RESPONSEChildren};
constinit const TypeDef DISABLE_ROSPEC{"DISABLE_ROSPEC",      25, TypeClass::Message,
                                       kDISABLE_ROSPECFields, {}, &defs::DISABLE_ROSPEC_RESPONSE};
constinit const TypeDef DISABLE_ROSPEC_RESPONSE{
    "DISABLE_ROSPEC_RESPONSE", 35, TypeClass::Message, {}, kDISABLE_ROSPEC_RESPONSEChildren};
// With both tables empty, the request consists of the 10-byte LLRP message header alone.
constinit const TypeDef GET_ROSPECS{
    "GET_ROSPECS", 26, TypeClass::Message, {}, {}, &defs::GET_ROSPECS_RESPONSE};
constinit const TypeDef GET_ROSPECS_RESPONSE{
    "GET_ROSPECS_RESPONSE", 36, TypeClass::Message, {}, kGET_ROSPECS_RESPONSEChildren};
constinit const TypeDef ADD_ACCESSSPEC{
    "ADD_ACCESSSPEC", 40, TypeClass::Message, {}, kADD_ACCESSSPECChildren, &defs::ADD_ACCESSSPEC_RESPONSE};
constinit const TypeDef ADD_ACCESSSPEC_RESPONSE{
    "ADD_ACCESSSPEC_RESPONSE", 50, TypeClass::Message, {}, kADD_ACCESSSPEC_RESPONSEChildren};
constinit const TypeDef DELETE_ACCESSSPEC{"DELETE_ACCESSSPEC",      41, TypeClass::Message,
                                          kDELETE_ACCESSSPECFields, {}, &defs::DELETE_ACCESSSPEC_RESPONSE};
constinit const TypeDef DELETE_ACCESSSPEC_RESPONSE{
    "DELETE_ACCESSSPEC_RESPONSE", 51, TypeClass::Message, {}, kDELETE_ACCESSSPEC_RESPONSEChildren};
constinit const TypeDef ENABLE_ACCESSSPEC{"ENABLE_ACCESSSPEC",      42, TypeClass::Message,
                                          kENABLE_ACCESSSPECFields, {}, &defs::ENABLE_ACCESSSPEC_RESPONSE};
constinit const TypeDef ENABLE_ACCESSSPEC_RESPONSE{
    "ENABLE_ACCESSSPEC_RESPONSE", 52, TypeClass::Message, {}, kENABLE_ACCESSSPEC_RESPONSEChildren};
constinit const TypeDef DISABLE_ACCESSSPEC{"DISABLE_ACCESSSPEC",      43, TypeClass::Message,
                                           kDISABLE_ACCESSSPECFields, {}, &defs::DISABLE_ACCESSSPEC_RESPONSE};
constinit const TypeDef DISABLE_ACCESSSPEC_RESPONSE{
    "DISABLE_ACCESSSPEC_RESPONSE", 53, TypeClass::Message, {}, kDISABLE_ACCESSSPEC_RESPONSEChildren};
constinit const TypeDef GET_ACCESSSPECS{
    "GET_ACCESSSPECS", 44, TypeClass::Message, {}, {}, &defs::GET_ACCESSSPECS_RESPONSE};
constinit const TypeDef GET_ACCESSSPECS_RESPONSE{
    "GET_ACCESSSPECS_RESPONSE", 54, TypeClass::Message, {}, kGET_ACCESSSPECS_RESPONSEChildren};
constinit const TypeDef GET_READER_CONFIG{"GET_READER_CONFIG",        2,
                                          TypeClass::Message,         kGET_READER_CONFIGFields,
                                          kGET_READER_CONFIGChildren, &defs::GET_READER_CONFIG_RESPONSE};
constinit const TypeDef GET_READER_CONFIG_RESPONSE{
    "GET_READER_CONFIG_RESPONSE", 12, TypeClass::Message, {}, kGET_READER_CONFIG_RESPONSEChildren};
constinit const TypeDef SET_READER_CONFIG{"SET_READER_CONFIG",        3,
                                          TypeClass::Message,         kSET_READER_CONFIGFields,
                                          kSET_READER_CONFIGChildren, &defs::SET_READER_CONFIG_RESPONSE};
constinit const TypeDef SET_READER_CONFIG_RESPONSE{
    "SET_READER_CONFIG_RESPONSE", 13, TypeClass::Message, {}, kSET_READER_CONFIG_RESPONSEChildren};
// The numbering runs the other way from the other pairs: the request is 14 and the response 4,
// where for example ADD_ROSPEC goes from 20 to 30. Follow the response pointer and do not add 10
// to the request number.
constinit const TypeDef CLOSE_CONNECTION{
    "CLOSE_CONNECTION", 14, TypeClass::Message, {}, {}, &defs::CLOSE_CONNECTION_RESPONSE};
constinit const TypeDef CLOSE_CONNECTION_RESPONSE{
    "CLOSE_CONNECTION_RESPONSE", 4, TypeClass::Message, {}, kCLOSE_CONNECTION_RESPONSEChildren};
// No response is linked, although LLRP readers answer with an RO_ACCESS_REPORT. That report can
// also arrive unasked, so it is not tied to one request.
constinit const TypeDef GET_REPORT{"GET_REPORT", 60, TypeClass::Message, {}, {}};
constinit const TypeDef RO_ACCESS_REPORT{
    "RO_ACCESS_REPORT", 61, TypeClass::Message, {}, kRO_ACCESS_REPORTChildren};
constinit const TypeDef KEEPALIVE{"KEEPALIVE", 62, TypeClass::Message, {}, {}};
// Its number is KEEPALIVE plus 10, but the two are not linked as request and response: the reader
// sends the KEEPALIVE and the client returns this acknowledgement.
constinit const TypeDef KEEPALIVE_ACK{"KEEPALIVE_ACK", 72, TypeClass::Message, {}, {}};
constinit const TypeDef READER_EVENT_NOTIFICATION{
    "READER_EVENT_NOTIFICATION", 63, TypeClass::Message, {}, kREADER_EVENT_NOTIFICATIONChildren};
constinit const TypeDef ENABLE_EVENTS_AND_REPORTS{
    "ENABLE_EVENTS_AND_REPORTS", 64, TypeClass::Message, {}, {}};
// No request names this type as its response, yet LLRP lets it arrive in place of the expected
// one. Code waiting for a reply therefore has to accept it besides the linked type.
constinit const TypeDef ERROR_MESSAGE{"ERROR_MESSAGE", 100, TypeClass::Message, {}, kERROR_MESSAGEChildren};

} // namespace rfidlink::llrp::defs
