// ROSpec and AccessSpec management: ADD, ENABLE, START, STOP, DISABLE,
// DELETE and GET for both kinds of spec (ROSpecID / AccessSpecID 0 = all).
#include <algorithm>

#include "llrp_vendor/vendor_defs.h"
#include "sim/session_ops.h"
#include "sim/vendor_opspecs.h"

namespace rfidlink::sim {

using namespace rfidlink::llrp;

namespace {

// The result of each check: a default-built Refusal is success, and converting to bool gives true
// when something is wrong. That is why callers write `if (Refusal r = Check...) return r;`, which
// passes the first failure up unchanged. Testing it as if true meant "ok" would invert every
// check.
struct Refusal {
    StatusCode code = StatusCode::M_Success;
    std::string text;
    explicit operator bool() const { return code != StatusCode::M_Success; }
};

// Yields nullopt both for a null parent and for a parent without GPITriggerValue, so callers
// decide whether a missing trigger matters: it does only when the trigger type they read asks for
// a GPI. The port number is not checked here.
std::optional<GpiTrigger> ReadGpi(const Element *parent)
{
    const Element *gpi = parent ? parent->Child(Param::GPITriggerValue) : nullptr;
    if (!gpi)
        return std::nullopt;
    return GpiTrigger{gpi->Get<uint16_t>(Field::GPIPortNum), gpi->Get<bool>(Field::GPIEvent),
                      gpi->Get<uint32_t>(Field::Timeout)};
}

namespace VP = llrp_vendor::VendorParam;
namespace VF = llrp_vendor::VendorField;

// The Custom extensions of one element: the vendor parameters named are
// taken, any other Custom parameter is refused (all of them on a reader
// without vendor capabilities).
Refusal CheckCustoms(const Capabilities &caps, const Element &parent,
                     std::span<const TypeDef *const> accepted = {})
{
    for (const Element &child : parent.Children()) {
        if (!child.Def().IsCustom())
            continue;
        // Without vendor capabilities the accepted list is not consulted, so the first Custom
        // child found ends the check. Children that are not Custom were skipped above and are not
        // judged here.
        if (!caps.vendor)
            return {StatusCode::P_UnsupportedParameter, "no vendor extensions on this reader"};
        // Parameter types are matched by the address of their TypeDef, so the entries in
        // `accepted` must point at the same definition objects that Def() returns; an equal copy
        // of a definition would not match.
        if (std::find(accepted.begin(), accepted.end(), &child.Def()) == accepted.end())
            return {StatusCode::P_UnsupportedParameter,
                    std::string(child.TypeName()) + " is not supported in " + std::string(parent.TypeName())};
    }
    return {};
}

// Antenna 0 is allowed only as the sole entry. With caps.antennas = 4, {0} and {1, 4} pass, while
// {0, 1} and {5} are refused, as is an empty list. `what` names the field in the refusal text,
// since several parameters share this check.
Refusal CheckAntennaList(const Capabilities &caps, std::span<const uint16_t> antennas, const char *what)
{
    for (uint16_t id : antennas)
        if (id > caps.antennas || (id == 0 && antennas.size() > 1))
            return {StatusCode::P_FieldError,
                    std::string(what) + " names an antenna the reader does not have"};
    if (antennas.empty())
        return {StatusCode::P_FieldError, std::string(what) + " is empty"};
    return {};
}

// Per-antenna inventory commands of an InventoryParameterSpec.
Refusal CheckAntennaConfigurations(const Capabilities &caps, const Element &ips)
{
    for (const Element &config : ips.Children(Param::AntennaConfiguration)) {
        // Only numbers above the antenna count are refused, so AntennaID 0 passes here.
        if (config.Get<uint16_t>(Field::AntennaID) > caps.antennas)
            return {StatusCode::P_FieldError,
                    "AntennaConfiguration names an antenna the reader does not have"};
        if (Refusal r = CheckCustoms(caps, config))
            return r;
        for (const Element &command : config.Children(Param::C1G2InventoryCommand)) {
            if (Refusal r = CheckCustoms(caps, command))
                return r;
            // A maxSelectFilters of 0 means no limit is enforced. With a limit of 2, a command
            // carrying two C1G2Filters passes and one carrying three is refused.
            if (caps.maxSelectFilters != 0 &&
                command.Children(Param::C1G2Filter).size() > caps.maxSelectFilters)
                return {StatusCode::P_OverflowParameter, "more C1G2Filters than the reader supports"};
            if (command.Get<bool>(Field::TagInventoryStateAware) && !caps.stateAwareSingulation)
                return {StatusCode::P_FieldError, "this reader has no state-aware singulation"};
        }
    }
    return {};
}

// Builds the accepted list from the reader's capabilities, then lets CheckCustoms refuse
// everything else. Once that has passed, finding an EAS or find-item parameter already proves the
// reader supports it, so the code below needs no further capability test. A new vendor parameter
// has to be added to the list as well as read below, or it is refused before it is reached.
Refusal ReadVendorInventory(const Capabilities &caps, const Element &ips, AiSpec &out)
{
    // The EAS alarm is an NXP chip command; locating needs the reader's find-item support.
    std::vector<const TypeDef *> accepted;
    if (caps.vendor && caps.vendor->nxp)
        accepted.push_back(&VP::QuonNXPEASAlarmSpec);
    if (caps.vendor && caps.vendor->findItem)
        accepted.push_back(&VP::QuonFindItem);
    if (Refusal r = CheckCustoms(caps, ips, accepted))
        return r;
    if (const Element *eas = ips.Child(VP::QuonNXPEASAlarmSpec)) {
        const auto antennas = eas->U16s(VF::AntennaIDs);
        // The list is checked before it is stored, so easAntennas is left untouched on refusal.
        // The same order is used for locateAntennas.
        if (Refusal r = CheckAntennaList(caps, antennas, "QuonNXPEASAlarmSpec.AntennaIDs"))
            return r;
        out.easAntennas.assign(antennas.begin(), antennas.end());
    }
    if (const Element *find = ips.Child(VP::QuonFindItem)) {
        if (find->Get<uint16_t>(VF::Mode) != 0)
            return {StatusCode::P_FieldError, "QuonFindItem.Mode is not a mode this reader has"};
        const auto antennas = find->U16s(VF::AntennaIDs);
        if (Refusal r = CheckAntennaList(caps, antennas, "QuonFindItem.AntennaIDs"))
            return r;
        out.locateAntennas.assign(antennas.begin(), antennas.end());
    }
    return {};
}

// Adds the vendor settings to a ReportSelector that the caller has already filled from the
// standard fields. Without tagEvents the accepted list stays empty, so both vendor parameters are
// refused by CheckCustoms.
Refusal ReadVendorReport(const Capabilities &caps, const Element &report, ReportSelector &out)
{
    std::vector<const TypeDef *> accepted;
    if (caps.vendor && caps.vendor->tagEvents)
        accepted = {&VP::QuonTagReportMode, &VP::QuonTagEventSelector};
    if (Refusal r = CheckCustoms(caps, report, accepted))
        return r;
    if (const Element *mode = report.Child(VP::QuonTagReportMode)) {
        out.reportFormat = mode->Get<uint8_t>(VF::ReportFormat);
        if (out.reportFormat > 2)
            return {StatusCode::P_FieldError, "QuonTagReportMode.ReportFormat is not a format"};
    }
    if (const Element *selector = report.Child(VP::QuonTagEventSelector)) {
        // The two arrays run in parallel: entry i of `modes` and entry i of `timeouts` describe
        // the same event, and i is also the index into eventModes and eventTimeoutsMs. Reordering
        // one array alone would pair a mode with another event's timeout.
        const Field modes[] = {VF::ReportNewTagEvent, VF::ReportTagInvisibleEvent,
                               VF::ReportTagVisibilityChangeEvent};
        const Field timeouts[] = {VF::NewTagEventModeratedTimeout, VF::TagInvisibleEventModeratedTimeout,
                                  VF::TagVisibilityChangeEventModeratedTimeout};
        for (std::size_t i = 0; i < 3; ++i) {
            out.eventModes[i] = selector->Get<uint8_t>(modes[i]);
            out.eventTimeoutsMs[i] = selector->Get<uint16_t>(timeouts[i]);
            if (out.eventModes[i] > 2)
                return {StatusCode::P_FieldError, "QuonTagEventSelector names a mode the reader has not"};
        }
    } else if (out.reportFormat == 2) {
        return {StatusCode::P_MissingParameter, "reporting events needs QuonTagEventSelector"};
    }
    return {};
}

// Validates and translates in one pass, writing to `out` as it goes. A refusal can therefore leave
// `out` half filled, and the caller must discard it. Duplicate IDs and the reader's total ROSpec
// limit are not checked here, because this function does not see the session state; AddRoSpec does
// that afterwards.
Refusal ReadRoSpec(const Capabilities &caps, const Element &spec, RoSpec &out)
{
    out.id = spec.Get<uint32_t>(Field::ROSpecID);
    out.priority = spec.Get<uint8_t>(Field::Priority);
    if (out.id == 0)
        return {StatusCode::P_FieldError, "ROSpecID 0 is reserved"};
    // Priorities count from 0, so 8 levels allow 0 to 7. The std::max treats a reader reporting 0
    // levels as having one, which keeps priority 0 usable; without it every ROSpec would be
    // refused.
    if (out.priority >= std::max<uint8_t>(caps.maxPriorityLevels, 1))
        return {StatusCode::P_FieldError, "Priority beyond the levels the reader supports"};
    if (spec.Get<uint8_t>(Field::CurrentState) != 0)
        return {StatusCode::P_FieldError, "a new ROSpec must be Disabled"};
    const Element *boundary = spec.Child(Param::ROBoundarySpec);
    const Element *start = boundary ? boundary->Child(Param::ROSpecStartTrigger) : nullptr;
    const Element *stop = boundary ? boundary->Child(Param::ROSpecStopTrigger) : nullptr;
    if (!start || !stop)
        return {StatusCode::P_MissingParameter, "ROBoundarySpec needs start and stop triggers"};
    out.startType = start->Get<uint8_t>(Field::ROSpecStartTriggerType);
    if (const Element *periodic = start->Child(Param::PeriodicTriggerValue)) {
        out.periodOffsetMs = periodic->Get<uint32_t>(Field::Offset);
        out.periodMs = periodic->Get<uint32_t>(Field::Period);
    }
    out.startGpi = ReadGpi(start);
    // A missing PeriodicTriggerValue and a period of 0 get the same answer. The offset may be 0,
    // since only the period has to be positive.
    if (out.startType == 2 && (!start->Child(Param::PeriodicTriggerValue) || out.periodMs == 0))
        return {StatusCode::P_MissingParameter, "a periodic start trigger needs a period"};
    if (out.startType == 3 && !out.startGpi)
        return {StatusCode::P_MissingParameter, "a GPI start trigger needs GPITriggerValue"};
    out.stopType = stop->Get<uint8_t>(Field::ROSpecStopTriggerType);
    out.durationMs = stop->Get<uint32_t>(Field::DurationTriggerValue);
    out.stopGpi = ReadGpi(stop);
    if (out.stopType == 2 && !out.stopGpi)
        return {StatusCode::P_MissingParameter, "a GPI stop trigger needs GPITriggerValue"};
    // GPI ports are numbered from 1, so with caps.gpis = 4 the ports 1 to 4 pass and 0 and 5 are
    // refused. A GPITriggerValue that is present is checked even if the trigger type does not use
    // it.
    for (const auto &gpi : {out.startGpi, out.stopGpi})
        if (gpi && (gpi->port < 1 || gpi->port > caps.gpis))
            return {StatusCode::P_FieldError, "GPITriggerValue names a GPI port the reader does not have"};
    // Works as an allow-list: any child other than these three kinds is refused, Custom parameters
    // included, so the ROSpec element itself needs no CheckCustoms call. Supporting another child
    // means naming it here as well as reading it.
    for (const Element &child : spec.Children()) {
        if (child.Is(Param::ROBoundarySpec) || child.Is(Param::ROReportSpec) || child.Is(Param::AISpec))
            continue;
        return {StatusCode::P_UnsupportedParameter, std::string(child.TypeName()) + " is not supported"};
    }
    for (const Element &ai : spec.Children(Param::AISpec)) {
        // One AiSpec is built per AISpec element and appended in document order. AddRoSpec relies
        // on that order, and on none being skipped, when it pairs the stored entries with the
        // copied elements by index.
        AiSpec a;
        const auto antennas = ai.U16s(Field::AntennaIDs);
        a.antennas.assign(antennas.begin(), antennas.end());
        if (Refusal r = CheckAntennaList(caps, antennas, "AntennaIDs"))
            return r;
        if (Refusal r = CheckCustoms(caps, ai))
            return r;
        const Element *trigger = ai.Child(Param::AISpecStopTrigger);
        if (trigger) {
            a.stopType = trigger->Get<uint8_t>(Field::AISpecStopTriggerType);
            a.durationMs = trigger->Get<uint32_t>(Field::DurationTrigger);
            a.gpi = ReadGpi(trigger);
            if (const Element *obs = trigger->Child(Param::TagObservationTrigger)) {
                a.observation.type = obs->Get<uint8_t>(Field::TriggerType);
                a.observation.numberOfTags = obs->Get<uint16_t>(Field::NumberOfTags);
                a.observation.numberOfAttempts = obs->Get<uint16_t>(Field::NumberOfAttempts);
                a.observation.idleMs = obs->Get<uint16_t>(Field::T);
                a.observation.timeoutMs = obs->Get<uint32_t>(Field::Timeout);
            } else if (a.stopType == 3) {
                return {StatusCode::P_MissingParameter,
                        "a tag observation trigger needs TagObservationTrigger"};
            }
            if (a.stopType == 2 && !a.gpi)
                return {StatusCode::P_MissingParameter, "a GPI stop trigger needs GPITriggerValue"};
        }
        for (const Element &ips : ai.Children(Param::InventoryParameterSpec)) {
            if (ips.Get<uint8_t>(Field::ProtocolID) != 1)
                return {StatusCode::P_FieldError, "only EPC Class 1 Gen2 is supported"};
            a.inventoryParameterSpecId = ips.Get<uint16_t>(Field::InventoryParameterSpecID);
            if (Refusal r = CheckAntennaConfigurations(caps, ips))
                return r;
            if (Refusal r = ReadVendorInventory(caps, ips, a))
                return r;
        }
        out.aiSpecs.push_back(std::move(a));
    }
    if (out.aiSpecs.empty())
        return {StatusCode::P_MissingParameter, "the ROSpec has no AISpec"};
    if (out.aiSpecs.size() > caps.maxSpecsPerRoSpec)
        return {StatusCode::P_OverflowParameter, "more AISpecs than the reader supports per ROSpec"};
    if (const Element *report = spec.Child(Param::ROReportSpec)) {
        // The selector has to exist before ReadVendorReport runs, because that call writes the
        // vendor fields into it. Without an ROReportSpec, out.report keeps its initial value.
        out.report = SessionOps::ReadReportSpec(*report);
        if (Refusal r = ReadVendorReport(caps, *report, *out.report))
            return r;
    }
    return {};
}

// Block erase, block write and vendor operations depend on the reader's capabilities; read, write,
// kill and lock are taken on every reader. Anything else falls through to false, which makes
// CheckAccessSpec refuse the whole AccessSpec.
bool SupportedOpSpec(const Capabilities &caps, const Element &op)
{
    if (op.Is(Param::C1G2BlockErase))
        return caps.blockErase;
    if (op.Is(Param::C1G2BlockWrite))
        return caps.blockWrite;
    if (op.Def().IsCustom())
        return caps.vendor && VendorOpSpecSupported(*caps.vendor, op);
    return op.Is(Param::C1G2Read) || op.Is(Param::C1G2Write) || op.Is(Param::C1G2Kill) ||
           op.Is(Param::C1G2Lock);
}

// Checks only and stores nothing, so AddAccessSpec can read the fields again without repeating a
// test. It needs the session state for three of its rules: the ID must be new, there must be room
// for one more, and a named ROSpec must already exist.
Refusal CheckAccessSpec(const ReaderSession::State &st, const Capabilities &caps, const Element &spec)
{
    const uint32_t id = spec.Get<uint32_t>(Field::AccessSpecID);
    if (id == 0)
        return {StatusCode::P_FieldError, "AccessSpecID 0 is reserved"};
    if (std::any_of(st.accessSpecs.begin(), st.accessSpecs.end(),
                    [id](const AccessSpec &a) { return a.id == id; }))
        return {StatusCode::P_FieldError, "an AccessSpec with this ID exists"};
    if (st.accessSpecs.size() >= caps.maxAccessSpecs)
        return {StatusCode::P_OverflowParameter, "the reader holds as many AccessSpecs as it can"};
    if (spec.Get<uint16_t>(Field::AntennaID) > caps.antennas)
        return {StatusCode::P_FieldError, "AntennaID names an antenna the reader does not have"};
    if (spec.Get<uint8_t>(Field::ProtocolID) != 1)
        return {StatusCode::P_FieldError, "only EPC Class 1 Gen2 is supported"};
    if (spec.Get<bool>(Field::CurrentState))
        return {StatusCode::P_FieldError, "a new AccessSpec must be Disabled"};
    // ROSpecID 0 ties the AccessSpec to no particular ROSpec and skips the lookup. Any other value
    // must match a ROSpec already added, so a client has to send ADD_ROSPEC first.
    const uint32_t roSpecId = spec.Get<uint32_t>(Field::ROSpecID);
    if (roSpecId != 0 && std::none_of(st.roSpecs.begin(), st.roSpecs.end(),
                                      [roSpecId](const RoSpec &r) { return r.id == roSpecId; }))
        return {StatusCode::P_FieldError, "the AccessSpec names a ROSpec the reader does not have"};
    const Element *command = spec.Child(Param::AccessCommand);
    if (!command)
        return {StatusCode::P_MissingParameter, "the AccessSpec has no AccessCommand"};
    // Counts operations only. A command with one C1G2TagSpec, a read and a write gives ops = 2,
    // and a command with nothing but a C1G2TagSpec gives 0 and is refused.
    std::size_t ops = 0;
    for (const Element &child : command->Children()) {
        if (child.Is(Param::C1G2TagSpec))
            continue;
        if (!SupportedOpSpec(caps, child))
            return {StatusCode::P_UnsupportedParameter, std::string(child.TypeName()) + " is not supported"};
        if (child.Is(VP::QuonImpinjQT) && child.Get<bool>(VF::QT_Write) && !child.Child(VP::QTData))
            return {StatusCode::P_MissingParameter, "a QT write needs its QTData"};
        ++ops;
    }
    if (ops == 0)
        return {StatusCode::P_MissingParameter, "the AccessCommand has no OpSpec"};
    if (ops > caps.maxOpSpecsPerAccessSpec)
        return {StatusCode::P_OverflowParameter, "more OpSpecs than the reader supports per AccessSpec"};
    return {};
}

void Answer(ReaderSession &s, const Message &request, Msg type, const Refusal &refusal, Outbox &out)
{
    Emit(StatusMessage(type, SessionOps::AnswerId(s, request), refusal ? refusal.code : StatusCode::M_Success,
                       refusal.text),
         out);
}

// The default stands for DISABLE_ACCESSSPEC, the one remaining command handled by RoSpecCommand
// and AccessSpecCommand. A new command routed through either needs its own case, or it would be
// answered with the wrong response type.
Msg ResponseType(Msg request)
{
    switch (request) {
    case Msg::DELETE_ROSPEC:
        return Msg::DELETE_ROSPEC_RESPONSE;
    case Msg::START_ROSPEC:
        return Msg::START_ROSPEC_RESPONSE;
    case Msg::STOP_ROSPEC:
        return Msg::STOP_ROSPEC_RESPONSE;
    case Msg::ENABLE_ROSPEC:
        return Msg::ENABLE_ROSPEC_RESPONSE;
    case Msg::DISABLE_ROSPEC:
        return Msg::DISABLE_ROSPEC_RESPONSE;
    case Msg::DELETE_ACCESSSPEC:
        return Msg::DELETE_ACCESSSPEC_RESPONSE;
    case Msg::ENABLE_ACCESSSPEC:
        return Msg::ENABLE_ACCESSSPEC_RESPONSE;
    default:
        return Msg::DISABLE_ACCESSSPEC_RESPONSE;
    }
}

} // namespace

void SessionOps::AddRoSpec(ReaderSession &s, const Message &request, Now, Outbox &out)
{
    ReaderSession::State &st = StateOf(s);
    const Element *spec = request.Child(Param::ROSpec);
    RoSpec ro;
    Refusal refusal =
        spec ? ReadRoSpec(Caps(s), *spec, ro) : Refusal{StatusCode::M_MissingParameter, "no ROSpec"};
    // Each test runs only if no earlier one failed, so the client gets the first reason found, and
    // ro.id is compared only after ReadRoSpec has accepted it.
    if (!refusal &&
        std::any_of(st.roSpecs.begin(), st.roSpecs.end(), [&](const RoSpec &r) { return r.id == ro.id; }))
        refusal = {StatusCode::P_FieldError, "a ROSpec with this ID exists"};
    if (!refusal && st.roSpecs.size() >= Caps(s).maxRoSpecs)
        refusal = {StatusCode::P_OverflowParameter, "the reader holds as many ROSpecs as it can"};
    if (!refusal) {
        // The ROSpec keeps its own copy of the element, since the request belongs to the caller.
        // The inventoryParameterSpec pointers must point into this copy and not into `spec`. They
        // are set before `ro` is moved into the vector, so they rely on elements keeping their
        // addresses when a Message is moved.
        ro.source = Message(Msg::ADD_ROSPEC);
        const Element &copy = CopyElement(*spec, ro.source);
        std::size_t index = 0;
        for (const Element &ai : copy.Children(Param::AISpec))
            ro.aiSpecs[index++].inventoryParameterSpec = ai.Child(Param::InventoryParameterSpec);
        st.roSpecs.push_back(std::move(ro));
        ++st.configState;
    }
    Answer(s, request, Msg::ADD_ROSPEC_RESPONSE, refusal, out);
}

// Handles five commands in one loop. With a specific ID at most one ROSpec matches, as AddRoSpec
// refuses duplicates; with ID 0 the loop visits all of them, and none of the commands allowed
// there can set a refusal. The response is emitted last, after the calls that start or stop
// ROSpecs have been given the same outbox.
void SessionOps::RoSpecCommand(ReaderSession &s, const Message &request, Now now, Outbox &out)
{
    ReaderSession::State &st = StateOf(s);
    const uint32_t id = request.Get<uint32_t>(Field::ROSpecID);
    const Msg type = request.Type();
    const Msg responseType = ResponseType(type);
    const bool all = id == 0;
    if (all && (type == Msg::START_ROSPEC || type == Msg::STOP_ROSPEC))
        return Answer(s, request, responseType,
                      {StatusCode::M_FieldError, "ROSpecID 0 names no single ROSpec"}, out);
    bool found = false;
    Refusal refusal;
    for (RoSpec &ro : st.roSpecs) {
        if (!all && ro.id != id)
            continue;
        found = true;
        switch (type) {
        case Msg::ENABLE_ROSPEC:
            // Enabling a ROSpec that is already inactive or active changes nothing and still
            // answers success. START and STOP, by contrast, refuse a ROSpec in the wrong state.
            if (ro.state == SpecState::Disabled)
                Enable(s, ro, now, out);
            break;
        case Msg::START_ROSPEC:
            if (ro.state == SpecState::Disabled)
                refusal = {StatusCode::M_FieldError, "the ROSpec is disabled"};
            else if (ro.state == SpecState::Active)
                refusal = {StatusCode::M_FieldError, "the ROSpec is already active"};
            else
                StartRoSpec(s, ro, now, out);
            break;
        case Msg::STOP_ROSPEC:
            if (ro.state != SpecState::Active)
                refusal = {StatusCode::M_FieldError, "the ROSpec is not active"};
            else
                StopRoSpec(s, ro, now, out, false);
            break;
        case Msg::DISABLE_ROSPEC:
        case Msg::DELETE_ROSPEC:
            // An active ROSpec is stopped before its state is overwritten, and deletion shares
            // this path so that a running ROSpec is ended properly before it is erased. Setting
            // nextPeriodicStart to the latest possible time leaves no periodic start due.
            if (ro.state == SpecState::Active)
                StopRoSpec(s, ro, now, out, true);
            ro.state = SpecState::Disabled;
            ro.nextPeriodicStart = Now::max();
            break;
        default:
            break;
        }
    }
    // An unknown ID is an error, but ID 0 on a reader without ROSpecs succeeds, as "all" may be
    // none.
    if (!found && !all)
        refusal = {StatusCode::A_Invalid, "no ROSpec with this ID"};
    // Erasing waits until the loop is over, because removing an element inside it would invalidate
    // the iteration and the `ro` reference. In this file configState steps on add and delete, not
    // on enable, disable, start or stop.
    if (!refusal && type == Msg::DELETE_ROSPEC) {
        std::erase_if(st.roSpecs, [&](const RoSpec &r) { return all || r.id == id; });
        ++st.configState;
    }
    Answer(s, request, responseType, refusal, out);
}

void SessionOps::GetRoSpecs(ReaderSession &s, const Message &request, Now, Outbox &out)
{
    Message response(Msg::GET_ROSPECS_RESPONSE, AnswerId(s, request));
    AddStatus(response, StatusCode::M_Success);
    // The stored source still says Disabled, as ADD_ROSPEC requires, so the current state is
    // written into the copy placed in the response. The stored element stays as the client sent
    // it.
    for (const RoSpec &ro : StateOf(s).roSpecs)
        if (const Element *spec = ro.source.Child(Param::ROSpec))
            CopyElement(*spec, response).Set(Field::CurrentState, static_cast<uint64_t>(ro.state));
    Emit(response, out);
}

void SessionOps::AddAccessSpec(ReaderSession &s, const Message &request, Now, Outbox &out)
{
    ReaderSession::State &st = StateOf(s);
    const Element *spec = request.Child(Param::AccessSpec);
    Refusal refusal =
        spec ? CheckAccessSpec(st, Caps(s), *spec) : Refusal{StatusCode::M_MissingParameter, "no AccessSpec"};
    if (!refusal) {
        AccessSpec access;
        access.id = spec->Get<uint32_t>(Field::AccessSpecID);
        access.antennaId = spec->Get<uint16_t>(Field::AntennaID);
        access.roSpecId = spec->Get<uint32_t>(Field::ROSpecID);
        // The operation count is taken only for stop trigger type 1. With another type, or no stop
        // trigger, operationCount keeps its default and a count sent by the client is ignored.
        if (const Element *stop = spec->Child(Param::AccessSpecStopTrigger);
            stop && stop->Get<uint8_t>(Field::AccessSpecStopTrigger) == 1)
            access.operationCount = stop->Get<uint16_t>(Field::OperationCountValue);
        access.source = Message(Msg::ADD_ACCESSSPEC);
        // As with ROSpecs, `command` must point into the AccessSpec's own copy, because the
        // request may not outlive this call. CheckAccessSpec has already made sure that an
        // AccessCommand is there.
        const Element &copy = CopyElement(*spec, access.source);
        access.command = copy.Child(Param::AccessCommand);
        st.accessSpecs.push_back(std::move(access));
        ++st.configState;
    }
    Answer(s, request, Msg::ADD_ACCESSSPEC_RESPONSE, refusal, out);
}

void SessionOps::AccessSpecCommand(ReaderSession &s, const Message &request, Now, Outbox &out)
{
    ReaderSession::State &st = StateOf(s);
    const uint32_t id = request.Get<uint32_t>(Field::AccessSpecID);
    const Msg type = request.Type();
    bool found = false;
    for (AccessSpec &access : st.accessSpecs) {
        if (id != 0 && access.id != id)
            continue;
        found = true;
        // One assignment serves three commands: ENABLE gives true, while DISABLE and DELETE give
        // false. For DELETE the value no longer matters, since the same entries are erased below,
        // once the loop has finished.
        access.enabled = type == Msg::ENABLE_ACCESSSPEC;
    }
    Refusal refusal;
    if (!found && id != 0)
        refusal = {StatusCode::A_Invalid, "no AccessSpec with this ID"};
    if (!refusal && type == Msg::DELETE_ACCESSSPEC) {
        std::erase_if(st.accessSpecs, [id](const AccessSpec &a) { return id == 0 || a.id == id; });
        ++st.configState;
    }
    Answer(s, request, ResponseType(type), refusal, out);
}

void SessionOps::GetAccessSpecs(ReaderSession &s, const Message &request, Now, Outbox &out)
{
    Message response(Msg::GET_ACCESSSPECS_RESPONSE, AnswerId(s, request));
    AddStatus(response, StatusCode::M_Success);
    for (const AccessSpec &access : StateOf(s).accessSpecs)
        if (const Element *spec = access.source.Child(Param::AccessSpec))
            CopyElement(*spec, response).Set(Field::CurrentState, access.enabled);
    Emit(response, out);
}

} // namespace rfidlink::sim
