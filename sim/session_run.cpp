// Running ROSpecs: start and stop triggers, inventory rounds over the tag
// population, AccessSpecs executed on the tags seen, RO_ACCESS_REPORTs as the
// report spec asks, held reports, and the events these produce.
#include <algorithm>

#include "llrp_vendor/vendor_defs.h"
#include "llrp_vendor/vendor_types.h"
#include "sim/radio_link.h"
#include "sim/session_access.h"
#include "sim/session_ops.h"

namespace rfidlink::sim {

using namespace rfidlink::llrp;

namespace VP = llrp_vendor::VendorParam;
namespace VF = llrp_vendor::VendorField;

// An ID of 0 in the list stands for every antenna, while an empty list covers none. Round relies
// on that: an AISpec without EAS or locate antennas does a plain inventory.
bool CoversAntenna(const std::vector<uint16_t> &antennas, uint16_t antenna)
{
    return std::any_of(antennas.begin(), antennas.end(),
                       [antenna](uint16_t id) { return id == 0 || id == antenna; });
}

namespace {

using Now = SimClock::time_point;
// Marks a timer that is not set: it compares later than any real time, so RunDue passes it by and
// the minimum in NextDeadline ignores it. Nothing may be added to it, as the sum would overflow.
constexpr Now kNever = Now::max();

// The 64-bit answer the emulated tags give to an EAS alarm command.
constexpr uint64_t kEasAlarmCode = 0x8A7C'5D1E'9F03'B246;

// Tag event kinds, as QuonTagEventEntry.EventType and as the index of their
// mode and time-out in ReportSelector.
constexpr uint8_t kNewTagEvent = 1, kInvisibleEvent = 2, kVisibilityChangeEvent = 3;

// What a Select does to a tag's selected flag, for matching and for other tags.
enum class SelectEffect : uint8_t { Assert, Deassert, Negate, Nothing };
struct SelectAction {
    SelectEffect matching, other;
};
// By action number; the state-aware actions act on SL here, whatever their target.
constexpr SelectAction kUnawareActions[] = {
    {SelectEffect::Assert, SelectEffect::Deassert},  {SelectEffect::Assert, SelectEffect::Nothing},
    {SelectEffect::Nothing, SelectEffect::Deassert}, {SelectEffect::Deassert, SelectEffect::Nothing},
    {SelectEffect::Deassert, SelectEffect::Assert},  {SelectEffect::Nothing, SelectEffect::Assert},
};
// The action number of a filter is the index here, so the order of the entries carries the
// meaning. The numbers do not agree with the table above: action 3 negates a matching tag here but
// deasserts it there.
constexpr SelectAction kAwareActions[] = {
    {SelectEffect::Assert, SelectEffect::Deassert},  {SelectEffect::Assert, SelectEffect::Nothing},
    {SelectEffect::Nothing, SelectEffect::Deassert}, {SelectEffect::Negate, SelectEffect::Nothing},
    {SelectEffect::Deassert, SelectEffect::Assert},  {SelectEffect::Deassert, SelectEffect::Nothing},
    {SelectEffect::Nothing, SelectEffect::Assert},   {SelectEffect::Nothing, SelectEffect::Negate},
};

// Gives the new value of the flag from its old one; only Negate and Nothing depend on the old
// value.
bool Apply(SelectEffect effect, bool selected)
{
    switch (effect) {
    case SelectEffect::Assert:
        return true;
    case SelectEffect::Deassert:
        return false;
    case SelectEffect::Negate:
        return !selected;
    case SelectEffect::Nothing:
        return selected;
    }
    return selected;
}

// The C1G2InventoryCommand that applies to an antenna: the ROSpec's own
// antenna settings first, else the reader's.
const Element *InventoryCommandFor(const ReaderSession::State &st, const AiSpec &ai, uint16_t antenna)
{
    // The first configuration that names the antenna, or 0 for all, and also holds a command wins.
    // One that names the antenna without a command does not end the search. The pointer leads into
    // the parent element and is good only as long as that is unchanged.
    auto fromConfigs = [antenna](const Element &parent) -> const Element * {
        for (const Element &config : parent.Children(Param::AntennaConfiguration)) {
            const uint16_t id = config.Get<uint16_t>(Field::AntennaID);
            if (id == 0 || id == antenna)
                if (const Element *command = config.Child(Param::C1G2InventoryCommand))
                    return command;
        }
        return nullptr;
    };
    if (ai.inventoryParameterSpec)
        if (const Element *command = fromConfigs(*ai.inventoryParameterSpec))
            return command;
    // Antenna IDs count from 1, the vector from 0. Round has already turned away 0 and IDs past
    // the end.
    const AntennaState &state = st.antennas[antenna - 1];
    return state.hasInventorySettings ? fromConfigs(state.inventorySettings) : nullptr;
}

// Whether the Selects of the inventory command leave the tag selected. Tags
// start unselected; without filters every tag takes part.
bool PassesFilters(const Gen2Tag &tag, const Element *command)
{
    // Decided before the singulation is looked at, so a command that asks for ~SL but has no
    // filters still inventories every tag.
    if (!command || command->Children(Param::C1G2Filter).empty())
        return true;
    // A state-aware singulation on ~SL inventories the tags the Selects left unselected.
    bool wantSelected = true;
    // All three elements must be there for the singulation to count; otherwise the tags left
    // selected are the ones wanted.
    if (command->Get<bool>(Field::TagInventoryStateAware))
        if (const Element *singulation = command->Child(Param::C1G2SingulationControl))
            if (const Element *action =
                    singulation->Child(Param::C1G2TagInventoryStateAwareSingulationAction))
                wantSelected =
                    action->Get<C1G2TagInventoryStateAwareS>(Field::S) == C1G2TagInventoryStateAwareS::SL;
    // The flag is carried from filter to filter, so their order matters. A tag matching both a
    // filter with unaware action 0 and a following one with action 3 goes from unselected to
    // selected and back to unselected, and is left out unless ~SL is wanted.
    bool selected = false;
    for (const Element &filter : command->Children(Param::C1G2Filter)) {
        // A filter without a mask leaves the flag as it was, instead of counting as a match or a
        // mismatch.
        const Element *mask = filter.Child(Param::C1G2TagInventoryMask);
        if (!mask)
            continue;
        const uint32_t bits = mask->BitCount(Field::TagMask);
        const std::span<const uint8_t> pattern = mask->Bytes(Field::TagMask);
        // Every bit of the pattern is to be compared, hence the mask of ones as long as the
        // pattern. The bit count is passed separately because a pattern may end inside a byte.
        std::vector<uint8_t> all(pattern.size(), 0xFF);
        const bool matches =
            tag.Matches(BankOf(*mask), mask->Get<uint16_t>(Field::Pointer), all, pattern, bits);
        // Action 0 also serves a filter that names no action, or a number past the end of its
        // table. When a filter holds both kinds of action, the state-aware one is used.
        SelectAction action = kUnawareActions[0];
        if (const Element *aware = filter.Child(Param::C1G2TagInventoryStateAwareFilterAction)) {
            const uint8_t a = aware->Get<uint8_t>(Field::Action);
            if (a < std::size(kAwareActions))
                action = kAwareActions[a];
        } else if (const Element *unaware = filter.Child(Param::C1G2TagInventoryStateUnawareFilterAction)) {
            const uint8_t a = unaware->Get<uint8_t>(Field::Action);
            if (a < std::size(kUnawareActions))
                action = kUnawareActions[a];
        }
        selected = Apply(matches ? action.matching : action.other, selected);
    }
    return selected == wantSelected;
}

// A ROSpec's own report spec replaces the reader's as a whole; the two are not merged field by
// field.
ReportSelector SelectorOf(const ReaderSession::State &st, const RoSpec &ro)
{
    return ro.report ? *ro.report : st.roReport;
}

} // namespace

void AddTagReportData(Element &report, const PendingTag &p, bool utcClock)
{
    // The selector stored with the observation decides what is reported, so report settings
    // changed since the tag was first seen do not alter an observation already pending or held.
    const ReportSelector &sel = p.selector;
    Element &data = report.Add(Param::TagReportData);
    // Six words are the 96 bits that have a compact parameter of their own. Any other length goes
    // out as EPCData with its bit count: 8 words give 16 bytes and 128 bits.
    if (p.epc.size() == 6) {
        uint8_t bytes[12];
        for (std::size_t i = 0; i < 6; ++i) {
            // High byte first, as LLRP sends words: 0x3034 becomes 0x30, 0x34.
            bytes[2 * i] = static_cast<uint8_t>(p.epc[i] >> 8);
            bytes[2 * i + 1] = static_cast<uint8_t>(p.epc[i]);
        }
        data.Add(Param::EPC_96).SetBytes(Field::EPC, bytes);
    } else {
        std::vector<uint8_t> bytes;
        for (uint16_t word : p.epc) {
            bytes.push_back(static_cast<uint8_t>(word >> 8));
            bytes.push_back(static_cast<uint8_t>(word));
        }
        data.Add(Param::EPCData).SetBits(Field::EPC, bytes, static_cast<uint32_t>(bytes.size() * 8));
    }
    if (sel.roSpecId)
        data.Add(Param::ROSpecID).Set(Field::ROSpecID, p.roSpecId);
    if (sel.specIndex)
        data.Add(Param::SpecIndex).Set(Field::SpecIndex, p.specIndex);
    if (sel.inventoryParameterSpecId)
        data.Add(Param::InventoryParameterSpecID)
            .Set(Field::InventoryParameterSpecID, p.inventoryParameterSpecId);
    if (sel.antennaId)
        data.Add(Param::AntennaID).Set(Field::AntennaID, p.antenna);
    if (sel.peakRssi)
        data.Add(Param::PeakRSSI).Set(Field::PeakRSSI, p.peakRssi);
    if (sel.channelIndex)
        data.Add(Param::ChannelIndex).Set(Field::ChannelIndex, p.channelIndex);
    if (sel.firstSeen)
        data.Add(utcClock ? Param::FirstSeenTimestampUTC : Param::FirstSeenTimestampUptime)
            .Set(Field::Microseconds, p.firstSeenUs);
    if (sel.lastSeen)
        data.Add(utcClock ? Param::LastSeenTimestampUTC : Param::LastSeenTimestampUptime)
            .Set(Field::Microseconds, p.lastSeenUs);
    if (sel.seenCount)
        data.Add(Param::TagSeenCount).Set(Field::TagCount, p.count);
    if (sel.pc)
        data.Add(Param::C1G2_PC).Set(Field::PC_Bits, p.pc);
    if (sel.crc)
        data.Add(Param::C1G2_CRC).Set(Field::CRC, p.crc);
    // Both are needed: the selector must ask for the ID, and an AccessSpec must have run, since
    // RunAccess returns 0 when none applied.
    if (p.accessSpecId != 0 && sel.accessSpecId)
        data.Add(Param::AccessSpecID).Set(Field::AccessSpecID, p.accessSpecId);
    // From here on the selector is not asked. Distance, crossings, tag event and OpSpec results
    // are reported whenever the observation holds them.
    if (p.relativeDistance)
        data.Add(VP::QuonLocationResult).Set(VF::RelativeDistance, *p.relativeDistance);
    if (!p.portalCrossings.empty()) {
        Element &list = data.Add(VP::QuonPortalDirectionalityEventList);
        for (const PendingTag::PortalCrossing &crossing : p.portalCrossings)
            list.Add(VP::QuonPortalDirectionalityEventEntry)
                .Set(VF::Microseconds, crossing.us)
                .Set(VF::SourceID, crossing.sourceId)
                .Set(VF::Confidence, crossing.confidence);
    }
    if (p.tagEvent != 0)
        data.Add(VP::QuonTagEventList)
            .Add(VP::QuonTagEventEntry)
            .Set(VF::EventType, static_cast<llrp_vendor::QuonTagEventType>(p.tagEvent))
            .Set(VF::Microseconds, p.tagEventUs);
    for (const OpSpecResult &r : p.results)
        AddOpSpecResult(data, r);
}

namespace {

// The portal sources of the kept QuonPortalDirectionalityConfiguration.
std::vector<RoSpec::PortalSource> PortalSources(ReaderSession &s)
{
    // No sources, and so no crossings, on a reader without the portal capability, even if a
    // configuration was kept.
    const Capabilities &caps = SessionOps::Caps(s);
    if (!caps.vendor || !caps.vendor->portalDirectionality)
        return {};
    const auto &kept = SessionOps::StateOf(s).vendorConfig;
    const auto it = kept.find(VP::QuonPortalDirectionalityConfiguration.subtype);
    if (it == kept.end())
        return {};
    Message holder;
    const Element *config = DecodeVendorBody(it->first, it->second, holder);
    // A kept body that does not decode counts as no configuration, so the ROSpec still starts.
    if (!config)
        return {};
    std::vector<RoSpec::PortalSource> sources;
    for (const Element &source : config->Children(VP::QuonPortalDirectionalitySource)) {
        RoSpec::PortalSource entry;
        entry.id = source.Get<uint16_t>(VF::SourceID);
        // The condition picks the list to append to; a direction other than Input puts the antenna
        // among the outputs.
        for (const Element &antenna : source.Children(VP::QuonPortalDirectionalityAntenna))
            (antenna.Get<llrp_vendor::QuonPortalDirection>(VF::Direction) ==
                     llrp_vendor::QuonPortalDirection::Input
                 ? entry.inputs
                 : entry.outputs)
                .push_back(antenna.Get<uint16_t>(VF::AntennaID));
        sources.push_back(std::move(entry));
    }
    return sources;
}

// A tag seen on an input antenna of a portal source and later on one of its
// output antennas has gone through the portal that way.
void PortalCrossings(RoSpec &ro, std::size_t tagIndex, uint16_t antenna, uint64_t stamp, PendingTag &p)
{
    // Entries are remembered per tag and source. With input 1 and output 2, a tag seen on 1 is
    // noted, and seen on 2 it is taken out again and gives one crossing. Further sightings on 2
    // give none until it has been back on 1. Seen on 2 first, it gives nothing. An antenna in both
    // lists counts as an input.
    for (const RoSpec::PortalSource &source : ro.portal) {
        const auto key = std::make_pair(tagIndex, source.id);
        if (std::find(source.inputs.begin(), source.inputs.end(), antenna) != source.inputs.end())
            ro.portalEntered.insert(key);
        else if (std::find(source.outputs.begin(), source.outputs.end(), antenna) != source.outputs.end() &&
                 ro.portalEntered.erase(key) != 0)
            p.portalCrossings.push_back({stamp, source.id, 100});
    }
}

void SendReport(ReaderSession &s, std::vector<PendingTag> &tags, Outbox &out)
{
    // Returns before NextId, so an empty list neither sends an empty report nor uses up a message
    // ID.
    if (tags.empty())
        return;
    Message report(Msg::RO_ACCESS_REPORT, SessionOps::NextId(s));
    const bool utc = SessionOps::Caps(s).utcClock;
    for (const PendingTag &p : tags)
        AddTagReportData(report, p, utc);
    // The caller's list is emptied here; SendHeld relies on this to clear the report buffer.
    tags.clear();
    Emit(report, out);
}

void SendRoSpecEvent(ReaderSession &s, const RoSpec &ro, ROSpecEventType type, Outbox &out)
{
    if (!SessionOps::EventEnabled(s, NotificationEventType::ROSpec_Event))
        return;
    Element *data = nullptr;
    Message event = SessionOps::EventMessage(s, data);
    data->Add(Param::ROSpecEvent)
        .Set(Field::EventType, type)
        .Set(Field::ROSpecID, ro.id)
        .Set(Field::PreemptingROSpecID, uint32_t{0});
    Emit(event, out);
}

// The percentage goes out only with the level warning; the overflow event has no field for it.
void SendBufferEvent(ReaderSession &s, bool overflow, uint8_t percent, Outbox &out)
{
    if (!SessionOps::EventEnabled(s, NotificationEventType::Report_Buffer_Fill_Warning))
        return;
    Element *data = nullptr;
    Message event = SessionOps::EventMessage(s, data);
    if (overflow)
        data->Add(Param::ReportBufferOverflowErrorEvent);
    else
        data->Add(Param::ReportBufferLevelWarningEvent).Set(Field::ReportBufferPercentageFull, percent);
    Emit(event, out);
}

// Moves the pending observations into the report buffer (no report trigger).
void HoldPending(ReaderSession &s, Outbox &out)
{
    ReaderSession::State &st = SessionOps::StateOf(s);
    // At least 1, because the fill level below divides by it.
    const std::size_t capacity = std::max<std::size_t>(SessionOps::Options(s).reportBufferCapacity, 1);
    bool overflow = false;
    // Once the buffer is full the newcomers are dropped and the older observations stay. With a
    // capacity of 4, 3 held and 3 pending, one is moved and two are lost, and however many are
    // lost, one overflow event is sent per call.
    for (auto &[key, p] : st.pending) {
        if (st.held.size() >= capacity) {
            overflow = true;
            continue;
        }
        st.held.push_back(std::move(p));
    }
    st.pending.clear();
    const auto percent = static_cast<uint8_t>(std::min<std::size_t>(100, st.held.size() * 100 / capacity));
    // Whole-number division: 3 of 4 gives exactly 75 and warns. The flag limits this to one
    // warning per filling; SendHeld clears it after emptying the buffer.
    if (percent >= 75 && !st.bufferWarningSent) {
        st.bufferWarningSent = true;
        SendBufferEvent(s, false, percent, out);
    }
    if (overflow)
        SendBufferEvent(s, true, 100, out);
}

// Reports the pending observations of one ROSpec now if its trigger says so.
void ReportPending(ReaderSession &s, const RoSpec &ro, Outbox &out)
{
    ReaderSession::State &st = SessionOps::StateOf(s);
    // Trigger 0 means the client fetches reports itself, so they go to the buffer until SendHeld.
    // In both cases st.pending ends up empty, and a tag seen again starts a new observation with a
    // count of 1.
    if (SelectorOf(st, ro).trigger == 0)
        return HoldPending(s, out);
    std::vector<PendingTag> tags;
    for (auto &[key, p] : st.pending)
        tags.push_back(std::move(p));
    st.pending.clear();
    SendReport(s, tags, out);
}

// Starts the AISpec at ro.aiIndex with fresh counts, so its stop trigger judges only its own tags
// and rounds. With nextRound set to now, the first round is due at once.
void BeginAiSpec(ReaderSession &s, RoSpec &ro, Now now)
{
    const AiSpec &ai = ro.aiSpecs[ro.aiIndex];
    ro.aiStartedAt = now;
    ro.rounds = 0;
    ro.seen.clear();
    ro.easAlarming.clear();
    ro.lastNewTagAt = now;
    ro.nextRound = now;
    uint32_t limitMs = 0;
    if (ai.stopType == 1)
        limitMs = ai.durationMs;
    else if (ai.stopType == 2 && ai.gpi)
        limitMs = ai.gpi->timeoutMs;
    else if (ai.stopType == 3)
        limitMs = ai.observation.timeoutMs;
    // A duration trigger (type 1) gets a deadline even when its duration is 0. For the GPI and tag
    // observation triggers the time is an optional time-out, and 0 means no limit: the AISpec then
    // runs until its trigger fires or the ROSpec stops.
    ro.aiStopAt = (ai.stopType == 1 || limitMs > 0) ? now + SessionOps::Scaled(s, limitMs) : kNever;
}

// Ends the current AISpec and either begins the next or stops the ROSpec. RunDue, OnGpi and Round
// all come through here, whichever trigger fired. Afterwards aiIndex may equal the number of
// AISpecs, so it must not be used as an index until StartRoSpec sets it back to 0.
void EndAiSpec(ReaderSession &s, RoSpec &ro, Now now, Outbox &out)
{
    ReaderSession::State &st = SessionOps::StateOf(s);
    if (SessionOps::EventEnabled(s, NotificationEventType::AISpec_Event)) {
        Element *data = nullptr;
        Message event = SessionOps::EventMessage(s, data);
        data->Add(Param::AISpecEvent)
            .Set(Field::EventType, AISpecEventType::End_Of_AISpec)
            .Set(Field::ROSpecID, ro.id)
            .Set(Field::SpecIndex, static_cast<uint16_t>(ro.aiIndex + 1));
        Emit(event, out);
    }
    // Trigger 1 reports at the end of each AISpec. If this was the last one, StopRoSpec calls
    // ReportPending again, finds nothing pending and sends no second report.
    if (SelectorOf(st, ro).trigger == 1)
        ReportPending(s, ro, out);
    if (++ro.aiIndex >= ro.aiSpecs.size()) {
        SessionOps::StopRoSpec(s, ro, now, out, false);
        return;
    }
    BeginAiSpec(s, ro, now);
}

// An EAS alarm scan on one antenna: the alarm sounds, one notification,
// when the first tag with its EAS bit set comes into the antenna's field, and
// again only after the field has been clear of such tags.
void EasScan(ReaderSession &s, RoSpec &ro, uint16_t antenna, const Element *command, Outbox &out)
{
    // Any one tag that has its EAS bit set and passes the filters is enough. Without an inventory
    // command there are no filters, and the bit alone decides.
    bool alarm = false;
    for (const TagSighting &seen : SessionOps::Tags(s).Visible(antenna)) {
        if (!seen.eas)
            continue;
        bool passes = true;
        if (command)
            SessionOps::Tags(s).Access(seen.index,
                                       [&](Gen2Tag &tag) { passes = PassesFilters(tag, command); });
        alarm = alarm || passes;
    }
    if (!alarm) {
        // Forgetting the antenna here lets the alarm sound again for the next tag. BeginAiSpec
        // clears the whole set, so a new AISpec also sounds for a tag that has stayed in the
        // field.
        ro.easAlarming.erase(antenna);
        return;
    }
    // insert reports false when the alarm on this antenna is already sounding, which keeps it to
    // one notification however many scans find the tag.
    if (!ro.easAlarming.insert(antenna).second)
        return;
    Element *data = nullptr;
    Message event = SessionOps::EventMessage(s, data);
    data->Add(VP::QuonNXPEASAlarmNotification)
        .Set(VF::EASAlarmCode, kEasAlarmCode)
        .Add(Param::AntennaID)
        .Set(Field::AntennaID, antenna);
    Emit(event, out);
}

// The RF settings an antenna inventories with: the ROSpec's own for it
// first, else the reader's.
RfLink LinkFor(ReaderSession &s, const AiSpec &ai, uint16_t antenna)
{
    const AntennaState &state = SessionOps::StateOf(s).antennas[antenna - 1];
    uint16_t power = state.transmitPower, sensitivity = state.receiverSensitivity;
    if (ai.inventoryParameterSpec)
        for (const Element &config : ai.inventoryParameterSpec->Children(Param::AntennaConfiguration)) {
            const uint16_t id = config.Get<uint16_t>(Field::AntennaID);
            if (id != 0 && id != antenna)
                continue;
            if (const Element *tx = config.Child(Param::RFTransmitter))
                power = tx->Get<uint16_t>(Field::TransmitPower);
            if (const Element *rx = config.Child(Param::RFReceiver))
                sensitivity = rx->Get<uint16_t>(Field::ReceiverSensitivity);
            // Only the first configuration naming the antenna, or 0 for all, is used, even when it
            // sets just one of the two values; the other then stays the reader's.
            // InventoryCommandFor differs: it searches on when a configuration lacks its command.
            break;
        }
    return LinkOf(SessionOps::Caps(s), power, sensitivity);
}

// The tags of the field that answer at the link and pass the reader's RSSI
// filter, with the RSSI the receiver sees; none with the radio off.
void KeepAnswering(const ReaderSession::State &st, const RfLink &link, std::vector<TagSighting> &tags)
{
    std::vector<TagSighting> answering;
    if (st.vendorSettings.radioOn)
        for (TagSighting &seen : tags) {
            // Whether the tag answers is judged with the RSSI of the sighting, the reader's filter
            // with the RSSI at the receiver. The value is therefore replaced between the two
            // tests, and their order matters.
            if (!Answers(link, seen.distanceM, seen.rssi))
                continue;
            seen.rssi = ReceivedRssi(link, seen.rssi);
            if (st.vendorSettings.Reports(seen.rssi))
                answering.push_back(std::move(seen));
        }
    // Replaces the caller's list, which is how a radio that is off yields no tags at all.
    tags = std::move(answering);
}

int16_t DistanceOf(const TagSighting &seen)
{
    // Without a distance of its own a tag is as far as its signal is weak.
    return seen.relativeDistance ? *seen.relativeDistance : static_cast<int16_t>(-seen.rssi);
}

// Builds the report from the tag list, not from st.pending. It reports t.antenna, the antenna last
// settled on, so TagEvents updates that before calling for a new tag or a changed antenna.
PendingTag EventReport(const RoSpec &ro, const ReportSelector &selector, const TrackedTag &t, uint8_t type,
                       uint64_t stamp)
{
    PendingTag p;
    p.epc = t.epc;
    p.antenna = t.antenna;
    p.peakRssi = t.peakRssi;
    p.firstSeenUs = t.firstSeenUs;
    p.lastSeenUs = t.lastSeenUs;
    p.count = t.count;
    p.roSpecId = ro.id;
    p.specIndex = static_cast<uint16_t>(ro.aiIndex + 1);
    p.selector = selector;
    p.tagEvent = type;
    p.tagEventUs = stamp;
    return p;
}

// Tag events of one round from the reader's tag list: a tag becomes visible,
// changes antenna or goes out of sight. Immediate events are reported in the
// round that finds them; a moderated one only once its condition has held for
// its time-out, so a tag passing quicker than that causes none.
void TagEvents(ReaderSession &s, const RoSpec &ro, const ReportSelector &selector,
               const std::set<std::size_t> &seenNow, Now now, uint64_t stamp, Outbox &out)
{
    ReaderSession::State &st = SessionOps::StateOf(s);
    // Mode 2 is the moderated one; the others count as held at once. Types run from 1 to 3 and
    // their settings from 0 to 2, hence the subtraction. With a time-out of 500 ms, a condition
    // that began 600 ms ago holds and one from 300 ms ago does not, if time is unscaled.
    auto held = [&](uint8_t type, Now since) {
        const std::size_t i = type - 1u;
        return selector.eventModes[i] != 2 ||
               now - since >= SessionOps::Scaled(s, selector.eventTimeoutsMs[i]);
    };
    // Mode 0 only suppresses the report. The tag list is still brought up to date, so the other
    // event kinds keep working from a correct state.
    auto reported = [&](uint8_t type) { return selector.eventModes[type - 1u] != 0; };
    std::vector<PendingTag> events;
    for (auto it = st.tagList.begin(); it != st.tagList.end();) {
        TrackedTag &t = it->second;
        if (!seenNow.contains(it->first)) {
            // A tag missing from this round is dropped with an event once its absence has held
            // long enough. One not yet announced is dropped silently and starts over if it
            // returns. Any other stays listed, so a short gap does not make it new again.
            if (t.announced && held(kInvisibleEvent, t.lastSeen)) {
                if (reported(kInvisibleEvent))
                    events.push_back(EventReport(ro, selector, t, kInvisibleEvent, stamp));
                it = st.tagList.erase(it);
            } else if (!t.announced) {
                it = st.tagList.erase(it);
            } else {
                ++it;
            }
            continue;
        }
        if (!t.announced) {
            if (held(kNewTagEvent, t.firstSeen)) {
                t.announced = true;
                // seenAntenna follows each round, while antenna is the place last settled on. The
                // two start out equal here, so the first announcement does not bring a visibility
                // change with it.
                t.antenna = t.seenAntenna;
                if (reported(kNewTagEvent))
                    events.push_back(EventReport(ro, selector, t, kNewTagEvent, stamp));
            }
        } else if (t.seenAntenna != t.antenna && held(kVisibilityChangeEvent, t.seenAntennaSince)) {
            t.antenna = t.seenAntenna;
            if (reported(kVisibilityChangeEvent))
                events.push_back(EventReport(ro, selector, t, kVisibilityChangeEvent, stamp));
        }
        ++it;
    }
    // Events of a round leave together and at once, without passing through st.pending, so neither
    // the report trigger nor the report buffer applies to them.
    SendReport(s, events, out);
}

void Track(ReaderSession::State &st, const TagSighting &seen, uint16_t antenna, Now now, uint64_t stamp,
           std::set<std::size_t> &seenNow)
{
    // The lookup creates the entry of a new tag, which is recognised by its count of 0. The count
    // stops at 65535; wrapping to 0 would make an old tag look new and reset its first-seen time.
    TrackedTag &t = st.tagList[seen.index];
    if (t.count == 0) {
        t.firstSeen = now;
        t.firstSeenUs = stamp;
    }
    t.epc = seen.epc;
    t.lastSeen = now;
    t.lastSeenUs = stamp;
    t.peakRssi = std::max(t.peakRssi, seen.rssi);
    if (t.count < 0xFFFF)
        ++t.count;
    // Where a tag is, for visibility changes: the first antenna of the round that saw it.
    if (seenNow.insert(seen.index).second && t.seenAntenna != antenna) {
        t.seenAntenna = antenna;
        t.seenAntennaSince = now;
    }
}

// One pass over the antennas of the current AISpec. Depending on the settings a sighting feeds the
// tag list for events, or an observation in st.pending after the AccessSpecs have run; at the end
// the tag observation trigger is judged. It needs an active ROSpec, whose aiIndex is valid.
void Round(ReaderSession &s, RoSpec &ro, Now now, Outbox &out)
{
    ReaderSession::State &st = SessionOps::StateOf(s);
    const AiSpec &ai = ro.aiSpecs[ro.aiIndex];
    const ReportSelector selector = SelectorOf(st, ro);
    const bool events = selector.reportFormat == 2;
    std::vector<uint16_t> antennas = ai.antennas;
    // A lone 0 is expanded to all antennas of the reader. A 0 among other IDs is not expanded, and
    // the check in the loop below skips it.
    if (antennas.size() == 1 && antennas[0] == 0) {
        antennas.clear();
        for (uint16_t id = 1; id <= SessionOps::Caps(s).antennas; ++id)
            antennas.push_back(id);
    }
    const uint64_t stamp = ReaderClockMicros(SessionOps::Caps(s).utcClock);
    std::set<std::size_t> seenNow;
    for (uint16_t antenna : antennas) {
        // Besides leaving out unconnected antennas, this guards the antenna - 1 indexing here, in
        // InventoryCommandFor and in LinkFor.
        if (antenna == 0 || antenna > st.antennas.size() || !st.antennas[antenna - 1].connected)
            continue;
        const Element *command = InventoryCommandFor(st, ai, antenna);
        // An EAS antenna only listens for alarms in this AISpec; its tags are neither counted nor
        // reported.
        if (CoversAntenna(ai.easAntennas, antenna)) {
            EasScan(s, ro, antenna, command, out);
            continue;
        }
        const bool locate = CoversAntenna(ai.locateAntennas, antenna);
        std::vector<TagSighting> inField = SessionOps::Tags(s).Visible(antenna);
        // Added before KeepAnswering, so read-protected tags must also be within reach of the link
        // and pass the RSSI filter.
        AddQuietTags(s, ro, antenna, inField);
        KeepAnswering(st, LinkFor(s, ai, antenna), inField);
        for (TagSighting &seen : inField) {
            bool passes = true;
            if (command)
                SessionOps::Tags(s).Access(seen.index,
                                           [&](Gen2Tag &tag) { passes = PassesFilters(tag, command); });
            if (!passes)
                continue;
            // Counted before the report format is looked at, so the tag observation triggers work
            // even when nothing is reported. A tag seen on two antennas or in several rounds
            // counts once per AISpec.
            if (ro.seen.insert(seen.index).second)
                ro.lastNewTagAt = now;
            if (events) {
                Track(st, seen, antenna, now, stamp, seenNow);
                continue;
            }
            // With format 0 the sighting ends here: no observation is kept and no AccessSpec is
            // run on the tag.
            if (selector.reportFormat == 0)
                continue;
            std::vector<OpSpecResult> results;
            const uint32_t accessId = RunAccess(s, ro, seen.index, antenna, results);
            // Keyed by tag and antenna, so one tag on two antennas gives two observations. A count
            // of 0 marks an entry just created; what is set in that branch stays fixed until the
            // observation is reported, while the lines after it follow each sighting.
            PendingTag &p = st.pending[{seen.index, antenna}];
            if (p.count == 0) {
                p.tagIndex = seen.index;
                p.antenna = antenna;
                p.firstSeenUs = stamp;
                p.roSpecId = ro.id;
                p.specIndex = static_cast<uint16_t>(ro.aiIndex + 1);
                p.inventoryParameterSpecId = ai.inventoryParameterSpecId;
                p.channelIndex = st.antennas[antenna - 1].channelIndex;
                p.selector = selector;
            }
            if (locate)
                p.relativeDistance = DistanceOf(seen);
            PortalCrossings(ro, seen.index, antenna, stamp, p);
            p.epc = std::move(seen.epc);
            p.pc = seen.pc;
            p.crc = seen.crc;
            p.peakRssi = std::max(p.peakRssi, seen.rssi);
            p.lastSeenUs = stamp;
            if (p.count < 0xFFFF)
                ++p.count;
            // A later sighting on which no AccessSpec ran leaves the earlier ID and results in
            // place, so they still reach the report.
            if (accessId != 0) {
                p.accessSpecId = accessId;
                p.results = std::move(results);
            }
            // With n of 2, the second pending observation sends both. An n of 0 sets no such limit
            // and leaves reporting to the end of the AISpec or ROSpec. ReportPending empties
            // st.pending, so p must not be used after this.
            if (selector.trigger != 0 && selector.n != 0 && st.pending.size() >= selector.n)
                ReportPending(s, ro, out);
        }
    }
    if (events)
        TagEvents(s, ro, selector, seenNow, now, stamp, out);
    ++ro.rounds;
    // Set before EndAiSpec can be called below. BeginAiSpec and StopRoSpec set nextRound
    // themselves, and setting it afterwards would overwrite their value.
    ro.nextRound = now + SessionOps::Options(s).roundInterval;
    if (ai.stopType != 3)
        return;
    const TagObservation &obs = ai.observation;
    bool done = false;
    // For numberOfTags of 3, three different tags end the AISpec, but one tag read three times
    // does not. The idle kinds measure from the last tag new to this AISpec, or from its start. An
    // unknown kind leaves the end to the time-out.
    switch (obs.type) {
    case 0:
    case 3:
        done = ro.seen.size() >= obs.numberOfTags;
        break;
    case 1:
    case 4:
        done = now - ro.lastNewTagAt >= SessionOps::Scaled(s, obs.idleMs);
        break;
    case 2:
        done = ro.rounds >= obs.numberOfAttempts;
        break;
    default:
        break;
    }
    if (done)
        EndAiSpec(s, ro, now, out);
}

} // namespace

// A start type of 1 begins right away and 2 waits for the period's offset. With any other type the
// ROSpec stays inactive until something starts it, such as OnGpi for type 3.
void SessionOps::Enable(ReaderSession &s, RoSpec &ro, Now now, Outbox &out)
{
    ro.state = SpecState::Inactive;
    if (ro.startType == 1)
        StartRoSpec(s, ro, now, out);
    else if (ro.startType == 2)
        ro.nextPeriodicStart = now + Scaled(s, ro.periodOffsetMs);
}

void SessionOps::StartRoSpec(ReaderSession &s, RoSpec &ro, Now now, Outbox &out)
{
    ro.state = SpecState::Active;
    ro.startedAt = now;
    ro.aiIndex = 0;
    ro.stopAt = kNever;
    // Read once per start, so a portal configuration changed while the ROSpec runs takes effect at
    // its next start. Tags that had entered a portal in an earlier run are forgotten.
    ro.portal = PortalSources(s);
    ro.portalEntered.clear();
    // As with AISpecs, a duration sets a deadline even when it is 0, but a GPI time-out of 0 means
    // none.
    if (ro.stopType == 1)
        ro.stopAt = now + Scaled(s, ro.durationMs);
    else if (ro.stopType == 2 && ro.stopGpi && ro.stopGpi->timeoutMs > 0)
        ro.stopAt = now + Scaled(s, ro.stopGpi->timeoutMs);
    // The period counts from start to start. If a run of 12 s has a period of 10 s, the next start
    // falls due while it is still running; RunDue looks at it only once the ROSpec is inactive, so
    // the new run begins right after the old one stops.
    if (ro.startType == 2)
        ro.nextPeriodicStart = now + Scaled(s, ro.periodMs);
    // Sent before BeginAiSpec, so the client learns of the start before any tags, alarms or AISpec
    // events of this run.
    SendRoSpecEvent(s, ro, ROSpecEventType::Start_Of_ROSpec, out);
    BeginAiSpec(s, ro, now);
}

void SessionOps::StopRoSpec(ReaderSession &s, RoSpec &ro, Now, Outbox &out, bool deleting)
{
    ro.state = SpecState::Inactive;
    ro.nextRound = kNever;
    ro.aiStopAt = kNever;
    ro.stopAt = kNever;
    // The last observations go out, or into the buffer, before the end event, so a client that
    // sees the event has received the tags of a triggered report.
    ReportPending(s, ro, out);
    SendRoSpecEvent(s, ro, ROSpecEventType::End_Of_ROSpec, out);
    // A periodic ROSpec keeps its next start and so runs again by itself, unless it is being
    // deleted.
    if (deleting || ro.startType != 2)
        ro.nextPeriodicStart = kNever;
}

// Takes at most one step per ROSpec and call: a start, a round, a stop or a report. The caller
// comes back at the time NextDeadline gives, which after a start is at once, since the first round
// is then due.
void SessionOps::RunDue(ReaderSession &s, Now now, Outbox &out)
{
    ReaderSession::State &st = StateOf(s);
    const bool throughput = Options(s).throughputTagsPerReport > 0;
    for (std::size_t i = 0; i < st.roSpecs.size(); ++i) {
        RoSpec &ro = st.roSpecs[i];
        if (ro.state == SpecState::Inactive && ro.nextPeriodicStart <= now) {
            StartRoSpec(s, ro, now, out);
            continue;
        }
        if (ro.state != SpecState::Active)
            continue;
        // A reader's own radio is not held up by this host: however late
        // this runs, an AISpec that began has its first round, which sees
        // every tag in the field, before a time limit can end it.
        if (!throughput && ro.rounds == 0 && ro.nextRound <= now) {
            Round(s, ro, now, out);
            continue;
        }
        // The ROSpec's own limit comes first: stopping it also ends its AISpec, whereas ending the
        // AISpec could begin another one that is cut off at once.
        if (ro.stopAt <= now)
            StopRoSpec(s, ro, now, out, false);
        else if (ro.aiStopAt <= now)
            EndAiSpec(s, ro, now, out);
        else if (throughput) {
            if (ThroughputDue(s, now))
                ThroughputReport(s, out);
        } else if (ro.nextRound <= now)
            Round(s, ro, now, out);
    }
}

// Has to mirror RunDue. A time that RunDue acts on but is missing here would be served late, and
// one counted here that RunDue ignores would have the caller run again and again for nothing.
SimClock::time_point SessionOps::NextDeadline(const ReaderSession &s)
{
    const ReaderSession::State &st = *s.state_;
    Now next = kNever;
    for (const RoSpec &ro : st.roSpecs) {
        if (ro.state == SpecState::Inactive)
            next = std::min(next, ro.nextPeriodicStart);
        if (ro.state != SpecState::Active)
            continue;
        if (s.options_.throughputTagsPerReport > 0) {
            // Unpaced reports are due without a break, so the answer is the earliest time there
            // is, and the remaining ROSpecs cannot change it.
            if (s.options_.throughputTagsPerSecond == 0)
                return Now::min();
            // nextRound is left out on purpose. No rounds run in this mode, so it stays at the
            // AISpec's start, and including it would make the deadline lie in the past for good.
            next = std::min({next, st.nextThroughput, ro.stopAt, ro.aiStopAt});
            continue;
        }
        next = std::min({next, ro.stopAt, ro.aiStopAt, ro.nextRound});
    }
    return next;
}

// Sends what the buffer holds followed by what is still pending, oldest first, in one report. The
// capacity is not applied here, as the buffer is emptied at once, and clearing the flag lets the
// next filling warn again.
void SessionOps::SendHeld(ReaderSession &s, Outbox &out)
{
    ReaderSession::State &st = StateOf(s);
    for (auto &[key, p] : st.pending)
        st.held.push_back(std::move(p));
    st.pending.clear();
    SendReport(s, st.held, out);
    st.bufferWarningSent = false;
}

void SessionOps::OnGpi(ReaderSession &s, uint16_t port, bool high, Now now, Outbox &out)
{
    ReaderSession::State &st = StateOf(s);
    if (port < 1 || port > st.gpis.size())
        return;
    GpiState &gpi = st.gpis[port - 1];
    const bool changed = gpi.state != (high ? 1 : 0);
    // The level is stored before the test for a disabled port, so once the port is enabled, the
    // next change is judged against its true level.
    gpi.state = high ? 1 : 0;
    if (!gpi.config || !changed)
        return; // a disabled port neither reports nor triggers
    if (EventEnabled(s, NotificationEventType::GPI_Event)) {
        Element *data = nullptr;
        Message event = EventMessage(s, data);
        data->Add(Param::GPIEvent).Set(Field::GPIPortNumber, port).Set(Field::GPIEvent, high);
        Emit(event, out);
    }
    // An unset trigger matches nothing. For a set one, both the port and the level changed to must
    // agree, so a trigger on high ignores the fall back to low.
    auto matches = [&](const std::optional<GpiTrigger> &t) {
        return t && t->port == port && t->event == high;
    };
    // Each ROSpec reacts to a change once. One started by it is not checked for its stop trigger,
    // even if that names the same port and level. When both the ROSpec and its current AISpec
    // would stop, the ROSpec takes precedence.
    for (RoSpec &ro : st.roSpecs) {
        if (ro.state == SpecState::Inactive && ro.startType == 3 && matches(ro.startGpi)) {
            StartRoSpec(s, ro, now, out);
        } else if (ro.state == SpecState::Active) {
            if (ro.stopType == 2 && matches(ro.stopGpi))
                StopRoSpec(s, ro, now, out, false);
            else if (ro.aiSpecs[ro.aiIndex].stopType == 2 && matches(ro.aiSpecs[ro.aiIndex].gpi))
                EndAiSpec(s, ro, now, out);
        }
    }
}

} // namespace rfidlink::sim
