// Reader configuration queries and the settings the session makes at
// connect: the configuration state value, the reader's identity, event and
// report registration and the vendor steps (tag purge, RSSI filter reset).
#include "llrp/reader_config_ops.h"

#include "llrp/session_trace.h"
#include "llrp/vendor_types.h"
#include "platform/text.h"

#include <cstdio>

namespace rfidlink::llrp {

// Asks the reader for its configuration and changes parts of it, leaving message numbering and
// transport to the session core. The configuration setters share one pattern: take a fresh
// set-config request, add the parameters, and hand it over with the error code and texts to use on
// failure. Identity answers go into a response cache that GetReaderID reads, so a cached answer
// spares another query. The two vendor steps look at capability flags first and refuse without
// sending when the flag is false, so those flags must be filled before either is called.
RFID_STATUS ReaderConfigOps::getConfigurations(GetReaderConfigRequestedData requestedData)
{
    LLRP_ENTER_LEAVE("getConfigurations");
    std::unique_ptr<Message> response;
    // A failed query returns here, before the cache or the configuration state value is touched,
    // so both keep what an earlier call stored.
    if (const RFID_STATUS status = m_core.queryReaderConfig(
            requestedData, 0, 0, {RFID_API_GET_CONFIG_FAILED, "CLlrpFW::getConfigurations"}, response);
        status != RFID_API_SUCCESS)
        return status;
    if (requestedData == GetReaderConfigRequestedData::All ||
        requestedData == GetReaderConfigRequestedData::Identification) {
        m_pGlobalData->readerConfig.Replace(std::move(response));
    } else if (requestedData == GetReaderConfigRequestedData::LLRPConfigurationStateValue) {
        // An answer without this parameter still returns success and leaves the session's value as
        // it was.
        if (const Element *value = response->Child(Param::LLRPConfigurationStateValue)) {
            m_core.setConfigStateValue(value->Get<uint32_t>(Field::LLRPConfigurationStateValue));
            LLRP_INFO("getConfigurations", "LLRPConfigurationStateValue: %u", m_core.configStateValue());
        }
    }
    return RFID_API_SUCCESS;
}

// Works from the cached response when there is one. If that response has no Identification the
// call fails without asking the reader again. idType is written before the ID is checked, so after
// a wrong MAC length it is already 0 while text is unchanged.
RFID_STATUS ReaderConfigOps::GetReaderID(uint32_t &idType, std::wstring &text)
{
    LLRP_ENTER_LEAVE("GetReaderID");
    // This shared pointer must live to the end of the call: identification and id point into the
    // message, and another thread may replace the cached one meanwhile.
    std::shared_ptr<const Message> config = m_pGlobalData->readerConfig.Get();
    if (!config) {
        // The status is not looked at, because a query that fails stores nothing and the null
        // check below then reports the missing ID.
        getConfigurations(GetReaderConfigRequestedData::Identification);
        config = m_pGlobalData->readerConfig.Get();
    }
    const Element *identification = config ? config->Child(Param::Identification) : nullptr;
    if (!identification)
        return LLRP_ERROR(RFID_API_GET_CONFIG_FAILED, "GetReaderID", "ReaderID not available");
    std::span<const uint8_t> id = identification->Bytes(Field::ReaderID);
    auto type = identification->Get<uint16_t>(Field::IDType);
    if (type == static_cast<uint16_t>(IdentificationType::MAC_Address)) {
        idType = 0;
        // The formatting below reads up to id[7], so exactly eight bytes are required. For
        // example, 00 11 22 FF FE 33 44 55 becomes 00:11:22:33:44:55, with indexes 3 and 4
        // skipped.
        if (id.size() != 8)
            return LLRP_ERROR(RFID_API_GET_CONFIG_FAILED, "GetReaderID", "Invalid MAC Length: %zu",
                              id.size());
        // An EUI-64 given back as its 48-bit MAC address: the middle two bytes go.
        wchar_t mac[18];
        // Six pairs of hex digits, five colons and the terminator fill the 18 characters exactly.
        std::swprintf(mac, std::size(mac), L"%02X:%02X:%02X:%02X:%02X:%02X", id[0], id[1], id[2], id[5],
                      id[6], id[7]);
        text = mac;
        return RFID_API_SUCCESS;
    }
    if (type == static_cast<uint16_t>(IdentificationType::EPC)) {
        idType = 1;
        // Bounds the copy at MAX_PATH characters; the check after it takes one more off. An ID of
        // MAX_PATH bytes or more thus ends as MAX_PATH - 1 characters, and a shorter one is kept
        // whole.
        std::size_t count = std::min<std::size_t>(id.size(), MAX_PATH);
        // Each byte of the EPC ReaderID is one character of the text.
        text.assign(id.begin(), id.begin() + static_cast<std::ptrdiff_t>(count));
        if (text.size() >= MAX_PATH)
            text.resize(MAX_PATH - 1);
        return RFID_API_SUCCESS;
    }
    return LLRP_ERROR(RFID_API_GET_CONFIG_FAILED, "GetReaderID", "Invalid ReaderID Type");
}

// Sends a request holding a single event state, so the request names no other event type.
// `context` and `failureText` identify the calling method when the reader refuses.
RFID_STATUS ReaderConfigOps::registerEventNotification(NotificationEventType type, bool on,
                                                       const char *context, const char *failureText)
{
    Message request = m_core.newSetReaderConfig();
    request.Add(Param::ReaderEventNotificationSpec)
        .Add(Param::EventNotificationState)
        .Set(Field::EventType, type)
        .Set(Field::NotificationState, on);
    return m_core.setReaderConfig(request, {RFID_API_SET_CONFIG_FAILED, context, failureText});
}

RFID_STATUS ReaderConfigOps::registerAntennaEventNotification(bool on)
{
    LLRP_ENTER_LEAVE("registerAntennaEventNotification");
    return registerEventNotification(NotificationEventType::Antenna_Event, on,
                                     "CLlrpFW::registerAntennaEventNotification",
                                     "Failed to register for AntennaEventNotification");
}

RFID_STATUS ReaderConfigOps::registerGPIEventNotification(bool on)
{
    LLRP_ENTER_LEAVE("registerGPIEventNotification");
    return registerEventNotification(NotificationEventType::GPI_Event, on,
                                     "CLlrpFW::registerGPIEventNotification",
                                     "Failed to register for GPIEventNotification");
}

// Puts three event states and the hold setting into one request, so a single status answers for
// the whole group. Passing false switches the three events off and clears the hold as well.
RFID_STATUS ReaderConfigOps::configureReportsAndEvents(bool on)
{
    LLRP_ENTER_LEAVE("configureReportsAndEvents");
    Message request = m_core.newSetReaderConfig();
    Element &spec = request.Add(Param::ReaderEventNotificationSpec);
    for (NotificationEventType type :
         {NotificationEventType::ROSpec_Event, NotificationEventType::Report_Buffer_Fill_Warning,
          NotificationEventType::Reader_Exception_Event})
        spec.Add(Param::EventNotificationState).Set(Field::EventType, type).Set(Field::NotificationState, on);
    request.Add(Param::EventsAndReports).Set(Field::HoldEventsAndReportsUponReconnect, on);
    return m_core.setReaderConfig(request, {RFID_API_SET_CONFIG_FAILED, "CLlrpFW::configureReportsAndEvents",
                                            "Failed to register for InventoryEventNotification"});
}

// LLRP defines no response to this message, so it is sent without a transaction and the status
// speaks for the sending alone.
RFID_STATUS ReaderConfigOps::enableEventsAndReports()
{
    LLRP_ENTER_LEAVE("enableEventsAndReports");
    return m_core.sendMessage(m_core.newRequest(Msg::ENABLE_EVENTS_AND_REPORTS));
}

// The reader answers with an RO_ACCESS_REPORT, which comes in through the receive side like other
// reports; success here does not mean that a report has arrived.
RFID_STATUS ReaderConfigOps::getReport()
{
    LLRP_ENTER_LEAVE("getReport");
    return m_core.sendMessage(m_core.newRequest(Msg::GET_REPORT));
}

RFID_STATUS ReaderConfigOps::purgeTags()
{
    LLRP_ENTER_LEAVE("purgeTags");
    if (!m_pGlobalData->caps.tagEventReportingSupported.load())
        return LLRP_ERROR_NO_TEXT(RFID_API_FEATURE_NOT_SUPPORTED, "purgeTags");
    Message request(vendor::VendorMsg::QUON_PURGE_TAGS, m_core.nextMessageId());
    request.Set(vendor::VendorField::PurgeTagEventStateOnly, false);
    std::unique_ptr<Message> response;
    return m_core.transactChecked(request, "CLlrpFW::purgeTags", response);
}

// Replaces the filter setting with one request. NULL sends UseFilter false and no rule. A filter
// with limits -70 and -40 and matchRange 0 sends one inclusive rule that matches peak RSSI values
// within those limits.
RFID_STATUS ReaderConfigOps::setQuonRSSIFilter(const RssiRangeFilter *filter)
{
    LLRP_ENTER_LEAVE("setQuonRSSIFilter");
    if (!m_pGlobalData->caps.rssiFilterSupported.load())
        return LLRP_ERROR(RFID_API_PARAM_ERROR, "setQuonRSSIFilter",
                          "RSSI Filtering is not supported by Reader");
    Message request = m_core.newSetReaderConfig();
    Element &list = request.Add(vendor::VendorParam::QuonFilterList);
    list.Set(vendor::VendorField::UseFilter, filter != nullptr);
    if (filter) {
        Element &range = list.Add(vendor::VendorParam::QuonFilterRule)
                             .Set(vendor::VendorField::RuleType, uint8_t{0}) // inclusive
                             .Add(vendor::VendorParam::QuonFilterRSSIRange)
                             .Set(vendor::VendorField::Match, static_cast<uint8_t>(filter->matchRange));
        // Both limits travel as the same parameter type, so their order alone tells them apart:
        // lower first, then upper.
        range.Add(Param::PeakRSSI).Set(Field::PeakRSSI, filter->peakRSSILowerLimit);
        range.Add(Param::PeakRSSI).Set(Field::PeakRSSI, filter->peakRSSIUpperLimit);
    }
    RFID_STATUS status = m_core.setReaderConfig(
        request, {RFID_API_UNKNOWN_ERROR, "CLlrpFW::setQuonRSSIFilter", "setQuonRSSIFilter failed"});
    // The flag changes after the reader has accepted the setting; on failure it keeps describing
    // the filter set before.
    if (status == RFID_API_SUCCESS)
        m_pGlobalData->rssiFilterActive = filter != nullptr;
    return status;
}

} // namespace rfidlink::llrp
