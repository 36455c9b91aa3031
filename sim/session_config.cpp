// Reader configuration: GET_READER_CONFIG and SET_READER_CONFIG with the
// settings kept per connection (and carried to the next client when the
// reader keeps its state), the factory defaults they start from, and the
// checks a setting passes first (config_checks.h). A reader with vendor
// capabilities also keeps the vendor configuration parameters
// (vendor_config.h).
#include <algorithm>

#include "sim/config_checks.h"
#include "sim/session_ops.h"
#include "sim/vendor_config.h"

namespace rfidlink::sim {

using namespace rfidlink::llrp;

namespace {

// The reader's identity: an EUI-64 built from a 48-bit MAC address.
constexpr uint8_t kReaderId[8] = {0x00, 0x16, 0x25, 0xFF, 0xFE, 0x12, 0x34, 0x56};

// RequestedData 0 asks for all items, so it matches whichever item is tested.
bool Wants(uint8_t requested, GetReaderConfigRequestedData what)
{
    return requested == 0 || requested == static_cast<uint8_t>(what);
}

// The result points into antenna.inventorySettings and is lost once that message is replaced. It
// is null when no configuration, or one without an inventory command, is kept.
const Element *KeptCommand(const AntennaState &antenna)
{
    const Element *config = antenna.inventorySettings.Child(Param::AntennaConfiguration);
    return config ? config->Child(Param::C1G2InventoryCommand) : nullptr;
}

// Looks at direct children only: extensions inside the inventory command do not count for the
// antenna configuration around it. A null parent has none.
bool HasCustom(const Element *parent)
{
    if (parent)
        for (const Element &child : parent->Children())
            if (child.Def().IsCustom())
                return true;
    return false;
}

// A reader's inventory command out of the factory: the first RF mode at the
// tari it picks, session 0, no filters.
void SetDefaultInventory(AntennaState &antenna, const Capabilities &caps)
{
    // A whole message serves as the owner of the kept element tree. Its AntennaConfiguration
    // carries ID 0 as a filler, because AddAntennaConfiguration writes the real ID and copies just
    // the children.
    antenna.inventorySettings = Message(Msg::SET_READER_CONFIG);
    // Set returns the element it was called on and Add the new child, so `command` is the
    // inventory command and not the antenna configuration.
    Element &command = antenna.inventorySettings.Add(Param::AntennaConfiguration)
                           .Set(Field::AntennaID, uint16_t{0})
                           .Add(Param::C1G2InventoryCommand);
    command.Set(Field::TagInventoryStateAware, false);
    // The mode is named by its identifier, not by its position in the table; a profile without
    // modes gets 0.
    command.Add(Param::C1G2RFControl)
        .Set(Field::ModeIndex, static_cast<uint16_t>(caps.rfModes.empty() ? 0 : caps.rfModes.front().id))
        .Set(Field::Tari, uint16_t{0});
    command.Add(Param::C1G2SingulationControl)
        .Set(Field::Session, uint8_t{0})
        .Set(Field::TagPopulation, uint16_t{32})
        .Set(Field::TagTransitTime, uint32_t{0});
    antenna.hasInventorySettings = true;
}

// The client's inventory command merged into the kept one: each part it
// sends (the filters, RF control, singulation control, extensions) replaces
// that part, the others stay as they were.
void MergeInventorySettings(AntennaState &antenna, const Element &config)
{
    const Element *incoming = config.Child(Param::C1G2InventoryCommand);
    const bool antennaCustoms = HasCustom(&config);
    // A configuration that brings, say, just a new transmit power leaves the inventory settings
    // untouched.
    if (!incoming && !antennaCustoms)
        return;
    // This pointer and `old` lead into antenna.inventorySettings. The merged result is therefore
    // built in `holder`, and the kept message is replaced at the very end, when neither pointer is
    // used any more.
    const Element *oldConfig = antenna.inventorySettings.Child(Param::AntennaConfiguration);
    const Element *old = KeptCommand(antenna);
    Message holder(Msg::SET_READER_CONFIG);
    Element &kept = holder.Add(Param::AntennaConfiguration).Set(Field::AntennaID, uint16_t{0});
    if (incoming || old) {
        Element &merged = kept.Add(Param::C1G2InventoryCommand);
        // The state-aware flag is a field of the command and cannot be absent, so a command that
        // is sent decides it. Without one, `old` is not null, as the condition above ensures.
        const Element *base = incoming ? incoming : old;
        merged.Set(Field::TagInventoryStateAware, base->Get<bool>(Field::TagInventoryStateAware));
        // Picks the command that supplies a part: the incoming one if it has that part, otherwise
        // the old one. The result may be null, hence the test at each use.
        auto source = [&](bool incomingHasIt) { return incoming && incomingHasIt ? incoming : old; };
        // Filters are replaced as a group. With A and B kept, an incoming C leaves C alone, and a
        // command without filters keeps A and B.
        if (const Element *from = source(incoming && !incoming->Children(Param::C1G2Filter).empty()))
            for (const Element &filter : from->Children(Param::C1G2Filter))
                merged.AddCopy(filter);
        // Each control is taken on its own: a client that sends only singulation control keeps its
        // earlier RF control.
        for (Param part : {Param::C1G2RFControl, Param::C1G2SingulationControl})
            if (const Element *from = source(incoming && incoming->Child(part)))
                if (const Element *child = from->Child(part))
                    merged.AddCopy(*child);
        // The command's extensions are also one group: a single incoming extension replaces all
        // those kept in the command.
        if (const Element *from = source(HasCustom(incoming)))
            for (const Element &child : from->Children())
                if (child.Def().IsCustom())
                    merged.AddCopy(child);
    }
    // These extensions sit on the antenna configuration, beside the command. If they are all the
    // client sent, the command above was rebuilt from the old one, so it survives.
    if (const Element *from = antennaCustoms ? &config : oldConfig)
        for (const Element &child : from->Children())
            if (child.Def().IsCustom())
                kept.AddCopy(child);
    antenna.inventorySettings = std::move(holder);
    antenna.hasInventorySettings = true;
}

// A parameter that is missing from the configuration leaves its setting as it was. With ID 0 in
// the request, SetConfig calls this once per antenna.
void ApplyAntennaConfiguration(AntennaState &antenna, const Element &config)
{
    if (const Element *rx = config.Child(Param::RFReceiver))
        antenna.receiverSensitivity = rx->Get<uint16_t>(Field::ReceiverSensitivity);
    // The three transmitter values come in one parameter and are replaced together, so none can be
    // changed alone.
    if (const Element *tx = config.Child(Param::RFTransmitter)) {
        antenna.hopTableId = tx->Get<uint16_t>(Field::HopTableID);
        antenna.channelIndex = tx->Get<uint16_t>(Field::ChannelIndex);
        antenna.transmitPower = tx->Get<uint16_t>(Field::TransmitPower);
    }
    MergeInventorySettings(antenna, config);
}

void AddAntennaConfiguration(Element &response, uint16_t id, const AntennaState &antenna)
{
    Element &config = response.Add(Param::AntennaConfiguration);
    config.Set(Field::AntennaID, id);
    config.Add(Param::RFReceiver).Set(Field::ReceiverSensitivity, antenna.receiverSensitivity);
    config.Add(Param::RFTransmitter)
        .Set(Field::HopTableID, antenna.hopTableId)
        .Set(Field::ChannelIndex, antenna.channelIndex)
        .Set(Field::TransmitPower, antenna.transmitPower);
    // The receiver and transmitter come from the antenna's own fields; the kept message adds the
    // inventory command and the extensions.
    if (antenna.hasInventorySettings)
        if (const Element *kept = antenna.inventorySettings.Child(Param::AntennaConfiguration))
            for (const Element &child : kept->Children())
                config.AddCopy(child);
}

// The strongest transmit power and the most sensitive receiver, so that a
// reader out of the factory reads every tag in its field.
uint16_t StrongestPowerIndex(const Capabilities &caps)
{
    const auto &table = caps.transmitPower;
    // Turns the offset into the index from 1 that the capability table reports: {1000, 3000, 2000}
    // has its maximum at offset 1 and gives 2. Among equal values the first wins, and an empty
    // table gives 1.
    return static_cast<uint16_t>(
        table.empty() ? 1 : std::max_element(table.begin(), table.end()) - table.begin() + 1);
}

uint16_t MostSensitiveIndex(const Capabilities &caps)
{
    const auto &table = caps.receiveSensitivity;
    // The lowest value counts as the most sensitive: {10, 0, 5} gives index 2.
    return static_cast<uint16_t>(
        table.empty() ? 1 : std::min_element(table.begin(), table.end()) - table.begin() + 1);
}

} // namespace

// Starts from a default selector and not from the one in force, so whatever the spec leaves out
// returns to its default.
ReportSelector SessionOps::ReadReportSpec(const Element &spec)
{
    ReportSelector selector;
    selector.trigger = spec.Get<uint8_t>(Field::ROReportTrigger);
    selector.n = spec.Get<uint16_t>(Field::N);
    if (const Element *content = spec.Child(Param::TagReportContentSelector)) {
        selector.roSpecId = content->Get<bool>(Field::EnableROSpecID);
        selector.specIndex = content->Get<bool>(Field::EnableSpecIndex);
        selector.inventoryParameterSpecId = content->Get<bool>(Field::EnableInventoryParameterSpecID);
        selector.antennaId = content->Get<bool>(Field::EnableAntennaID);
        selector.channelIndex = content->Get<bool>(Field::EnableChannelIndex);
        selector.peakRssi = content->Get<bool>(Field::EnablePeakRSSI);
        selector.firstSeen = content->Get<bool>(Field::EnableFirstSeenTimestamp);
        selector.lastSeen = content->Get<bool>(Field::EnableLastSeenTimestamp);
        selector.seenCount = content->Get<bool>(Field::EnableTagSeenCount);
        selector.accessSpecId = content->Get<bool>(Field::EnableAccessSpecID);
        // The CRC and PC flags sit one level deeper than the others and keep their defaults if
        // this selector is missing.
        if (const Element *memory = content->Child(Param::C1G2EPCMemorySelector)) {
            selector.crc = memory->Get<bool>(Field::EnableCRC);
            selector.pc = memory->Get<bool>(Field::EnablePCBits);
        }
    }
    return selector;
}

// The counterpart of ReadReportSpec: a flag added to one must be added to the other, or a client
// would not read back what it set. Both selectors are written even when the client never sent
// them, so the answer shows the values in force.
void SessionOps::AddReportSpec(Element &parent, const ReportSelector &selector)
{
    Element &spec = parent.Add(Param::ROReportSpec);
    spec.Set(Field::ROReportTrigger, static_cast<uint64_t>(selector.trigger)).Set(Field::N, selector.n);
    Element &content = spec.Add(Param::TagReportContentSelector);
    content.Set(Field::EnableROSpecID, selector.roSpecId)
        .Set(Field::EnableSpecIndex, selector.specIndex)
        .Set(Field::EnableInventoryParameterSpecID, selector.inventoryParameterSpecId)
        .Set(Field::EnableAntennaID, selector.antennaId)
        .Set(Field::EnableChannelIndex, selector.channelIndex)
        .Set(Field::EnablePeakRSSI, selector.peakRssi)
        .Set(Field::EnableFirstSeenTimestamp, selector.firstSeen)
        .Set(Field::EnableLastSeenTimestamp, selector.lastSeen)
        .Set(Field::EnableTagSeenCount, selector.seenCount)
        .Set(Field::EnableAccessSpecID, selector.accessSpecId);
    content.Add(Param::C1G2EPCMemorySelector)
        .Set(Field::EnableCRC, selector.crc)
        .Set(Field::EnablePCBits, selector.pc);
}

// Rebuilds the settings from the capabilities and sizes the antenna and port lists to match them,
// which the indexing in GetConfig and SetConfig relies on. The configuration state value is left
// alone here; SetConfig raises it.
void SessionOps::ResetToDefaults(ReaderSession &s)
{
    ReaderSession::State &st = StateOf(s);
    const Capabilities &caps = Caps(s);
    // What is plugged in and the levels on the inputs are not settings.
    std::vector<AntennaState> antennas(caps.antennas);
    for (std::size_t i = 0; i < antennas.size(); ++i) {
        AntennaState &antenna = antennas[i];
        // An antenna with no earlier entry, as when the list is still empty, counts as connected.
        antenna.connected = i < st.antennas.size() ? st.antennas[i].connected : true;
        antenna.hopTableId = caps.hopTables.empty() ? 0 : caps.hopTables.front().id;
        antenna.transmitPower = StrongestPowerIndex(caps);
        antenna.receiverSensitivity = MostSensitiveIndex(caps);
        SetDefaultInventory(antenna, caps);
    }
    // Replaced after the loop, because the loop still reads the old connection states.
    st.antennas = std::move(antennas);
    st.events = {};
    st.roReport = ReportSelector{};
    st.roReport.trigger = static_cast<uint8_t>(ROReportTriggerType::Upon_N_Tags_Or_End_Of_ROSpec);
    st.accessReportTrigger = 0;
    st.keepaliveType = 0;
    st.keepalivePeriodMs = 0;
    // The far end of the clock means that no keepalive is due.
    st.nextKeepalive = SimClock::time_point::max();
    std::vector<GpiState> gpis(caps.gpis);
    // Only the input level is carried over; whether the port is enabled returns to its default.
    // The double bound covers a list that was shorter before.
    for (std::size_t i = 0; i < gpis.size() && i < st.gpis.size(); ++i)
        gpis[i].state = st.gpis[i].state;
    st.gpis = std::move(gpis);
    st.gpos.assign(caps.gpos, false);
    st.holdEventsAndReports = false;
    st.vendorConfig = caps.vendor ? DefaultVendorBodies() : VendorBodies{};
    // The settings are derived from the stored bodies, so this must follow the line that resets
    // them.
    st.vendorSettings = ReadVendorSettings(caps, st.vendorConfig);
}

// Checks the whole request first, then adds each wanted item in turn. An antenna ID or port number
// of 0 stands for all of them.
void SessionOps::GetConfig(ReaderSession &s, const Message &request, Now, Outbox &out)
{
    using R = GetReaderConfigRequestedData;
    const ReaderSession::State &st = StateOf(s);
    const Capabilities &caps = Caps(s);
    const uint8_t requested = request.Get<uint8_t>(Field::RequestedData);
    const uint16_t antennaId = request.Get<uint16_t>(Field::AntennaID);
    const uint16_t gpiPort = request.Get<uint16_t>(Field::GPIPortNum);
    const uint16_t gpoPort = request.Get<uint16_t>(Field::GPOPortNum);
    Message response(Msg::GET_READER_CONFIG_RESPONSE, AnswerId(s, request));
    const char *refusal = nullptr;
    // Relies on EventsAndReports being the highest item. The number checks below apply whatever
    // item is asked for: on a reader with 4 GPIs, GPI port 9 is refused even in a request for
    // antenna properties.
    if (requested > static_cast<uint8_t>(R::EventsAndReports))
        refusal = "RequestedData is not a configuration item";
    else if (antennaId > caps.antennas)
        refusal = "AntennaID names an antenna the reader does not have";
    else if (gpiPort > caps.gpis)
        refusal = "GPIPortNum names a GPI port the reader does not have";
    else if (gpoPort > caps.gpos)
        refusal = "GPOPortNum names a GPO port the reader does not have";
    if (refusal) {
        AddStatus(response, StatusCode::M_FieldError, refusal);
        return Emit(response, out);
    }
    AddStatus(response, StatusCode::M_Success);
    auto antennaWanted = [antennaId](uint16_t id) { return antennaId == 0 || antennaId == id; };
    if (Wants(requested, R::Identification))
        response.Add(Param::Identification)
            .Set(Field::IDType, IdentificationType::MAC_Address)
            .SetBytes(Field::ReaderID, kReaderId);
    // IDs count from 1 and the list from 0, hence the `id - 1`.
    if (Wants(requested, R::AntennaProperties))
        for (uint16_t id = 1; id <= caps.antennas; ++id)
            if (antennaWanted(id))
                response.Add(Param::AntennaProperties)
                    .Set(Field::AntennaConnected, st.antennas[id - 1].connected)
                    .Set(Field::AntennaID, id)
                    .Set(Field::AntennaGain, st.antennas[id - 1].gain);
    if (Wants(requested, R::AntennaConfiguration))
        for (uint16_t id = 1; id <= caps.antennas; ++id)
            if (antennaWanted(id))
                AddAntennaConfiguration(response, id, st.antennas[id - 1]);
    // An event type is its position in st.events, the same mapping SetConfig uses when it stores a
    // state.
    if (Wants(requested, R::ReaderEventNotificationSpec)) {
        Element &spec = response.Add(Param::ReaderEventNotificationSpec);
        for (std::size_t type = 0; type < st.events.size(); ++type)
            spec.Add(Param::EventNotificationState)
                .Set(Field::EventType, static_cast<uint64_t>(type))
                .Set(Field::NotificationState, st.events[type]);
    }
    if (Wants(requested, R::ROReportSpec))
        AddReportSpec(response, st.roReport);
    if (Wants(requested, R::AccessReportSpec))
        response.Add(Param::AccessReportSpec)
            .Set(Field::AccessReportTrigger, static_cast<uint64_t>(st.accessReportTrigger));
    // Lets a client notice a change by comparing values. An accepted SET_READER_CONFIG raises it,
    // and so does RunAccess when it deletes a used-up AccessSpec.
    if (Wants(requested, R::LLRPConfigurationStateValue))
        response.Add(Param::LLRPConfigurationStateValue)
            .Set(Field::LLRPConfigurationStateValue, st.configState);
    if (Wants(requested, R::KeepaliveSpec))
        response.Add(Param::KeepaliveSpec)
            .Set(Field::KeepaliveTriggerType, static_cast<uint64_t>(st.keepaliveType))
            .Set(Field::PeriodicTriggerValue, st.keepalivePeriodMs);
    if (Wants(requested, R::GPIPortCurrentState))
        for (uint16_t port = 1; port <= caps.gpis; ++port)
            if (gpiPort == 0 || gpiPort == port)
                response.Add(Param::GPIPortCurrentState)
                    .Set(Field::GPIPortNum, port)
                    .Set(Field::Config, st.gpis[port - 1].config)
                    .Set(Field::State, static_cast<uint64_t>(st.gpis[port - 1].state));
    if (Wants(requested, R::GPOWriteData))
        for (uint16_t port = 1; port <= caps.gpos; ++port)
            if (gpoPort == 0 || gpoPort == port)
                response.Add(Param::GPOWriteData)
                    .Set(Field::GPOPortNumber, port)
                    .Set(Field::GPOData, static_cast<bool>(st.gpos[port - 1]));
    if (Wants(requested, R::EventsAndReports))
        response.Add(Param::EventsAndReports)
            .Set(Field::HoldEventsAndReportsUponReconnect, st.holdEventsAndReports);
    if (caps.vendor)
        AddVendorConfig(st.vendorConfig, request, response);
    Emit(response, out);
}

// Applies the request in a fixed order: the check, the reset, the individual settings, then the
// derived vendor settings and the state value.
void SessionOps::SetConfig(ReaderSession &s, const Message &request, Now now, Outbox &out)
{
    ReaderSession::State &st = StateOf(s);
    const Capabilities &caps = Caps(s);
    // Comes before any change, so a refused request leaves the configuration as it was. The code
    // below uses the client's event types, antenna IDs and port numbers as indexes without testing
    // them again, so a new indexed setting needs its range check in CheckSetConfig.
    if (const ConfigRefusal refusal = CheckSetConfig(caps, request)) {
        Message response(Msg::SET_READER_CONFIG_RESPONSE, AnswerId(s, request));
        AddRefusalStatus(response, refusal);
        return Emit(response, out);
    }
    // Done first, so that the other settings in the same request are laid over the defaults; done
    // later, it would wipe them out.
    if (request.Get<bool>(Field::ResetToFactoryDefault))
        ResetToDefaults(s);
    // Event types that the request does not list keep their state.
    if (const Element *spec = request.Child(Param::ReaderEventNotificationSpec))
        for (const Element &state : spec->Children(Param::EventNotificationState))
            st.events[state.Get<uint16_t>(Field::EventType)] = state.Get<bool>(Field::NotificationState);
    // Whether an antenna is connected is the reader's to tell, not the client's.
    for (const Element &props : request.Children(Param::AntennaProperties))
        st.antennas[props.Get<uint16_t>(Field::AntennaID) - 1].gain = props.Get<int16_t>(Field::AntennaGain);
    // Applied in the order sent, so a later entry overrides an earlier one: ID 0 with power index
    // 10, then ID 2 with index 20, leaves antenna 2 at 20 and the others at 10.
    for (const Element &config : request.Children(Param::AntennaConfiguration)) {
        const uint16_t id = config.Get<uint16_t>(Field::AntennaID);
        for (uint16_t antenna = 1; antenna <= caps.antennas; ++antenna)
            if (id == 0 || id == antenna)
                ApplyAntennaConfiguration(st.antennas[antenna - 1], config);
    }
    // Replaces the report spec as a whole, unlike the inventory settings, which are merged part by
    // part.
    if (const Element *spec = request.Child(Param::ROReportSpec))
        st.roReport = ReadReportSpec(*spec);
    if (const Element *spec = request.Child(Param::AccessReportSpec))
        st.accessReportTrigger = spec->Get<uint8_t>(Field::AccessReportTrigger);
    if (const Element *spec = request.Child(Param::KeepaliveSpec)) {
        st.keepaliveType = spec->Get<uint8_t>(Field::KeepaliveTriggerType);
        st.keepalivePeriodMs = spec->Get<uint32_t>(Field::PeriodicTriggerValue);
        // Type 1 is the periodic trigger, and its period starts anew from this request. Any other
        // type switches keepalives off by moving the next one out of reach.
        st.nextKeepalive = st.keepaliveType == 1 ? now + Scaled(s, st.keepalivePeriodMs) : Now::max();
    }
    for (const Element &gpo : request.Children(Param::GPOWriteData))
        st.gpos[gpo.Get<uint16_t>(Field::GPOPortNumber) - 1] = gpo.Get<bool>(Field::GPOData);
    // A client can enable or disable an input but not set its level, so the State in the parameter
    // is ignored.
    for (const Element &gpi : request.Children(Param::GPIPortCurrentState))
        st.gpis[gpi.Get<uint16_t>(Field::GPIPortNum) - 1].config = gpi.Get<bool>(Field::Config);
    if (const Element *spec = request.Child(Param::EventsAndReports))
        st.holdEventsAndReports = spec->Get<bool>(Field::HoldEventsAndReportsUponReconnect);
    // Vendor parameters are kept as raw bytes under their subtype. The bytes are copied because
    // the span only views the request, and a repeated subtype replaces the earlier body.
    for (const Element &child : request.Children())
        if (child.Def().IsCustom()) {
            const std::span<const uint8_t> body = child.Bytes(Field::Data);
            st.vendorConfig[child.Get<uint32_t>(Field::ParameterSubtype)].assign(body.begin(), body.end());
        }
    // Must follow the loop, since the settings are read from the bodies it has just stored.
    st.vendorSettings = ReadVendorSettings(caps, st.vendorConfig);
    // Raised once per accepted request, even if the values sent equal the old ones.
    ++st.configState;
    Emit(StatusMessage(Msg::SET_READER_CONFIG_RESPONSE, AnswerId(s, request), StatusCode::M_Success), out);
}

} // namespace rfidlink::sim
