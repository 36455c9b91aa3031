// The checks of SET_READER_CONFIG (see config_checks.h).
#include "sim/config_checks.h"

#include <algorithm>

#include "sim/vendor_config.h"

namespace rfidlink::sim {

using namespace rfidlink::llrp;

namespace {

// The number a reader gives a field: its place among the type's fields on
// the wire, a vendor type's vendor number and subtype first.
uint16_t FieldNumber(const TypeDef &type, Field field)
{
    // A vendor type starts at 2 because its vendor number and subtype take numbers 0 and 1. With
    // fields A, a reserved gap and B, asking for B gives 1 in a standard type and 3 in a vendor
    // type.
    uint16_t number = type.vendorDefined ? 2 : 0;
    for (const FieldDef &def : type.fields) {
        // Reserved bits have no number of their own, so they are passed over without counting.
        // Counting them would shift the number reported for each later field.
        if (def.kind == FieldKind::Reserved)
            continue;
        if (def.id == field)
            return number;
        ++number;
    }
    // A field the type does not list gets the number after the last one, so callers must pass a
    // field of this very type.
    return number;
}

const TypeDef *Def(Param type)
{
    // Refusal paths keep this pointer, so the definition must outlive each refusal that names it.
    return &Definition(type);
}

ConfigRefusal CheckInventoryCommand(const Capabilities &caps, const Element &command,
                                    std::vector<const TypeDef *> path)
{
    // The path is taken by value, so the command is appended to this call's own copy and the
    // caller can reuse its path for the next command.
    path.push_back(&command.Def());
    if (command.Get<bool>(Field::TagInventoryStateAware) && !caps.stateAwareSingulation)
        return FieldRefusal("this reader has no state-aware singulation", path,
                            Field::TagInventoryStateAware);
    // A limit of 0 in the capabilities switches this check off rather than forbidding filters.
    // With a limit of 2, a third filter is refused as an overflow of the parameter, not as a bad
    // field.
    if (caps.maxSelectFilters != 0 && command.Children(Param::C1G2Filter).size() > caps.maxSelectFilters)
        return ParameterRefusal(StatusCode::P_OverflowParameter, "more C1G2Filters than the reader supports",
                                path);
    if (const Element *control = command.Child(Param::C1G2RFControl)) {
        auto inner = path;
        inner.push_back(Def(Param::C1G2RFControl));
        const uint16_t modeIndex = control->Get<uint16_t>(Field::ModeIndex);
        // The mode is looked up by its id, not by its position in the table. The entry found also
        // supplies the Tari limits below, so an unknown mode has to be refused first.
        const auto mode = std::find_if(caps.rfModes.begin(), caps.rfModes.end(),
                                       [&](const RfModeEntry &m) { return m.id == modeIndex; });
        if (mode == caps.rfModes.end())
            return FieldRefusal("ModeIndex is not a mode of the RF mode table", inner, Field::ModeIndex);
        // Tari 0 leaves the choice to the reader.
        const uint16_t tari = control->Get<uint16_t>(Field::Tari);
        // Both limits are allowed values: for a mode of 6250 to 25000, those two pass, 6249 is
        // refused, and 0 passes without a range check.
        if (tari != 0 && (tari < mode->minTari || tari > mode->maxTari))
            return FieldRefusal("Tari is outside the range of the RF mode", inner, Field::Tari);
    }
    for (const Element &child : command.Children())
        if (child.Def().IsCustom() && !caps.vendor)
            return ParameterRefusal(StatusCode::P_UnsupportedParameter, "no vendor extensions on this reader",
                                    {path.front(), path.back(), &child.Def()});
    return {};
}

ConfigRefusal CheckAntennaConfiguration(const Capabilities &caps, const Element &config)
{
    const std::vector<const TypeDef *> path = {&config.Def()};
    const uint16_t id = config.Get<uint16_t>(Field::AntennaID);
    // Only the upper bound is tested, because AntennaID 0 addresses all antennas in LLRP.
    // AntennaProperties, in CheckPorts, does not accept 0.
    if (id > caps.antennas)
        return FieldRefusal("AntennaConfiguration names an antenna the reader does not have", path,
                            Field::AntennaID);
    if (const Element *rx = config.Child(Param::RFReceiver)) {
        const uint16_t index = rx->Get<uint16_t>(Field::ReceiverSensitivity);
        // Table indexes count from 1, so index 0 is refused and an index equal to the table's size
        // is the last valid one. An empty table refuses every index.
        if (index < 1 || index > caps.receiveSensitivity.size())
            return FieldRefusal("ReceiverSensitivity is not an index of the receive sensitivity table",
                                {path[0], &rx->Def()}, Field::ReceiverSensitivity);
    }
    if (const Element *tx = config.Child(Param::RFTransmitter)) {
        const std::vector<const TypeDef *> inner = {path[0], &tx->Def()};
        const uint16_t power = tx->Get<uint16_t>(Field::TransmitPower);
        // This index is 1-based too: with 81 entries, 1 to 81 pass. It is a position in the power
        // table, not a power value.
        if (power < 1 || power > caps.transmitPower.size())
            return FieldRefusal("TransmitPower is not an index of the transmit power table", inner,
                                Field::TransmitPower);
        const uint16_t hop = tx->Get<uint16_t>(Field::HopTableID);
        // The hop table matters only on a hopping reader and is matched by id. If such a reader
        // lists no hop tables, none_of is true and any HopTableID is refused.
        if (caps.hopping && std::none_of(caps.hopTables.begin(), caps.hopTables.end(),
                                         [hop](const HopTable &t) { return t.id == hop; }))
            return FieldRefusal("HopTableID is not a hop table of the reader", inner, Field::HopTableID);
        const uint16_t channel = tx->Get<uint16_t>(Field::ChannelIndex);
        // The channel matters only on a reader that does not hop. An empty frequency list leaves
        // nothing to compare with, so any channel then passes.
        if (!caps.hopping && !caps.fixedFrequencies.empty() &&
            (channel < 1 || channel > caps.fixedFrequencies.size()))
            return FieldRefusal("ChannelIndex is not a channel of the reader", inner, Field::ChannelIndex);
    }
    // Each command gets the path that so far holds just the AntennaConfiguration. The first
    // refusal ends the check, so a request is answered with one error even if it has several.
    for (const Element &command : config.Children(Param::C1G2InventoryCommand))
        if (ConfigRefusal r = CheckInventoryCommand(caps, command, path))
            return r;
    for (const Element &child : config.Children())
        if (child.Def().IsCustom() && !caps.vendor)
            return ParameterRefusal(StatusCode::P_UnsupportedParameter, "no vendor extensions on this reader",
                                    {path[0], &child.Def()});
    return {};
}

ConfigRefusal CheckPorts(const Capabilities &caps, const Message &request)
{
    for (const Element &props : request.Children(Param::AntennaProperties)) {
        const uint16_t id = props.Get<uint16_t>(Field::AntennaID);
        if (id < 1 || id > caps.antennas)
            return FieldRefusal("AntennaProperties names an antenna the reader does not have", {&props.Def()},
                                Field::AntennaID);
        // The antenna number is tested first, so an unknown antenna is reported as a field error
        // even on a reader that cannot set properties. A request without AntennaProperties never
        // gets here.
        if (!caps.canSetAntennaProperties)
            return ParameterRefusal(StatusCode::P_ParameterError, "this reader cannot set antenna properties",
                                    {&props.Def()});
    }
    for (const Element &gpo : request.Children(Param::GPOWriteData)) {
        const uint16_t port = gpo.Get<uint16_t>(Field::GPOPortNumber);
        // Port numbers start at 1, so with 4 outputs 1 to 4 pass. A reader without outputs refuses
        // every GPOWriteData.
        if (port < 1 || port > caps.gpos)
            return FieldRefusal("GPOWriteData names a GPO port the reader does not have", {&gpo.Def()},
                                Field::GPOPortNumber);
    }
    for (const Element &gpi : request.Children(Param::GPIPortCurrentState)) {
        const uint16_t port = gpi.Get<uint16_t>(Field::GPIPortNum);
        if (port < 1 || port > caps.gpis)
            return FieldRefusal("GPIPortCurrentState names a GPI port the reader does not have", {&gpi.Def()},
                                Field::GPIPortNum);
    }
    return {};
}

} // namespace

ConfigRefusal FieldRefusal(std::string text, std::vector<const TypeDef *> path, Field field)
{
    ConfigRefusal refusal;
    refusal.code = StatusCode::P_FieldError;
    refusal.text = std::move(text);
    refusal.path = std::move(path);
    // The path has already been moved into the refusal, so it must be read from there, not from
    // the emptied parameter. The field is numbered within the last type of the path, the one that
    // holds it.
    refusal.fieldNum = refusal.path.empty() ? 0 : FieldNumber(*refusal.path.back(), field);
    return refusal;
}

ConfigRefusal ParameterRefusal(StatusCode code, std::string text, std::vector<const TypeDef *> path)
{
    // The field number stays unset, which tells AddRefusalStatus to leave out the FieldError.
    ConfigRefusal refusal;
    refusal.code = code;
    refusal.text = std::move(text);
    refusal.path = std::move(path);
    return refusal;
}

ConfigRefusal CheckSetConfig(const Capabilities &caps, const Message &request)
{
    // Nothing is applied here: the request is only read, and an empty refusal, which tests false,
    // means all checks passed. Antennas come first, then ports, events, keep-alive and vendor
    // parameters, which decides the error reported when several are wrong.
    for (const Element &config : request.Children(Param::AntennaConfiguration))
        if (ConfigRefusal r = CheckAntennaConfiguration(caps, config))
            return r;
    if (ConfigRefusal r = CheckPorts(caps, request))
        return r;
    // The decoder knows the event types too; this keeps the state's table in bounds whatever it lets by.
    if (const Element *spec = request.Child(Param::ReaderEventNotificationSpec))
        for (const Element &state : spec->Children(Param::EventNotificationState))
            if (state.Get<uint16_t>(Field::EventType) >
                static_cast<uint16_t>(NotificationEventType::Antenna_Event))
                return FieldRefusal("EventType is not an event of the reader", {&spec->Def(), &state.Def()},
                                    Field::EventType);
    // A period of 0 is refused only for the periodic trigger; with another trigger type the value
    // is not looked at.
    if (const Element *keepalive = request.Child(Param::KeepaliveSpec))
        if (keepalive->Get<KeepaliveTriggerType>(Field::KeepaliveTriggerType) ==
                KeepaliveTriggerType::Periodic &&
            keepalive->Get<uint32_t>(Field::PeriodicTriggerValue) == 0)
            return FieldRefusal("a periodic keep-alive needs a period", {&keepalive->Def()},
                                Field::PeriodicTriggerValue);
    for (const Element &child : request.Children())
        if (child.Def().IsCustom())
            if (ConfigRefusal r = CheckVendorConfig(caps, child))
                return r;
    return {};
}

void AddRefusalStatus(Element &response, const ConfigRefusal &refusal)
{
    Element &status = response.Add(Param::LLRPStatus);
    status.Set(Field::StatusCode, refusal.code);
    status.SetText(Field::ErrorDescription, refusal.text);
    // LLRP nests one ParameterError per level, the innermost holding the field.
    Element *at = &status;
    // Each pass hangs its ParameterError under the previous one. A TransmitPower of 0 gives an
    // AntennaConfiguration level with P_ParameterError, and inside it an RFTransmitter level with
    // P_FieldError and the FieldError. An empty path leaves just the code and text.
    for (std::size_t i = 0; i < refusal.path.size(); ++i) {
        const bool innermost = i + 1 == refusal.path.size();
        at = &at->Add(Param::ParameterError)
                  .Set(Field::ParameterType, refusal.path[i]->typeNum)
                  .Set(Field::ErrorCode, innermost ? refusal.code : StatusCode::P_ParameterError);
        if (innermost && refusal.fieldNum)
            at->Add(Param::FieldError)
                .Set(Field::FieldNum, *refusal.fieldNum)
                .Set(Field::ErrorCode, refusal.fieldCode);
    }
}

} // namespace rfidlink::sim
