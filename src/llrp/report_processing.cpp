// Reports into tags: each TagReportData of an RO_ACCESS_REPORT becomes a
// tag record of the reader's tag memory manager, queued in its event
// manager; the tag-read event is signalled once per report that queued any.
// Access operations (report modes 3 to 5) fold their results into records,
// the single-access outcome and the access counters instead.
#include "llrp/report_processor.h"

#include "llrp/session_trace.h"
#include "llrp/tag_report_fields.h"
#include "llrp/tag_report_parts.h"
#include "llrp/vendor_types.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace rfidlink::llrp {

namespace {

namespace VP = vendor::VendorParam;
namespace VF = vendor::VendorField;

// EPCData wins over EPC_96 when both are present, and the result is null when neither is. The
// record path applies the same order to TagReportParts; this lookup serves the trace, which reads
// the report directly.
const Element *EpcParameterOf(const Element &tagReportData)
{
    if (const Element *epc = tagReportData.Child(Param::EPCData))
        return epc;
    return tagReportData.Child(Param::EPC_96);
}

// The tag ID bytes of either EPC form (EPC_96 holds exactly 12).
std::span<const uint8_t> EpcOf(const Element &epc)
{
    // EPC_96 has a fixed size and needs no bit count. EPCData has a variable length in bits, so
    // its bit count goes to EpcBytes along with the bytes.
    if (epc.Is(Param::EPC_96))
        return epc.Bytes(Field::EPC);
    return EpcBytes(epc.Bytes(Field::EPC), epc.BitCount(Field::EPC));
}

// A missing AccessSpecID and one holding 0 mean the same: no access spec acted on this tag.
// Callers may therefore pass null.
bool HasAccessSpec(const Element *accessSpecId)
{
    return accessSpecId != nullptr && accessSpecId->Get<uint32_t>(Field::AccessSpecID) != 0;
}

// An event type outside the tag events the caller knows would read as "no
// event" (4) or beyond; it is reported as unknown instead.
uint32_t TagEventOf(uint8_t eventType)
{
    return eventType < TAG_EVENT_NONE ? eventType : TAG_EVENT_UNKNOWN;
}

// The two pointers to members name the counters of RFID_PRIVATE_STATS that countStat raises, so
// one loop serves every operation and a further one needs a table row, not new code.
struct LlrpResultKind {
    Param type;
    uint32_t RFID_PRIVATE_STATS::*successes;
    uint32_t RFID_PRIVATE_STATS::*failures;
    const char *succeeded;
    const char *failed;
};

// The types differ from row to row, so a result matches one row at most and row order has no
// effect. The array size must equal the number of rows: extra elements would be value-initialized,
// leaving null counter pointers and null texts.
constexpr std::array<LlrpResultKind, 6> kLlrpResults{{
    {Param::C1G2ReadOpSpecResult, &RFID_PRIVATE_STATS::readSuccesses, &RFID_PRIVATE_STATS::readFailures,
     "Read Succeeded", "Read Failed"},
    {Param::C1G2WriteOpSpecResult, &RFID_PRIVATE_STATS::writeSuccesses, &RFID_PRIVATE_STATS::writeFailures,
     "Write Succeeded", "Write Failed"},
    {Param::C1G2LockOpSpecResult, &RFID_PRIVATE_STATS::lockSuccesses, &RFID_PRIVATE_STATS::lockFailures,
     "Lock Succeeded", "Lock Failed"},
    {Param::C1G2KillOpSpecResult, &RFID_PRIVATE_STATS::killSuccesses, &RFID_PRIVATE_STATS::killFailures,
     "Kill Succeeded", "Kill Failed"},
    {Param::C1G2BlockWriteOpSpecResult, &RFID_PRIVATE_STATS::blockWriteSuccesses,
     &RFID_PRIVATE_STATS::blockWriteFailures, "BlockWrite Succeeded", "BlockWrite Failed"},
    {Param::C1G2BlockEraseOpSpecResult, &RFID_PRIVATE_STATS::blockEraseSuccesses,
     &RFID_PRIVATE_STATS::blockEraseFailures, "BlockErase Succeeded", "BlockErase Failed"},
}};

// Vendor results looked at before a tag is recorded. A failed block
// permalock does not fail the tag: its Status words are its outcome.
struct VendorResultKind {
    // Dereferenced for each custom parameter that is compared, so it must not be null.
    const TypeDef *type;
    bool failureFailsTag;
    const char *succeeded;
    const char *failed;
};

const std::array<VendorResultKind, 5> kVendorResults{{
    {&VP::QuonC1G2RecommissionOpSpecResult, true, "Recommission Succeeded", "Recommission Failed"},
    {&VP::QuonNXPChangeEASOpSpecResult, true, "ChangeEAS Succeeded", "ChangeEAS Failed"},
    {&VP::QuonNXPSetQuietOpSpecResult, true, "Read-Protect Succeeded", "Read-Protect Failed"},
    {&VP::QuonNXPResetQuietOpSpecResult, true, "Reset Read-Protect Succeeded", "Reset Read-Protect Failed"},
    {&VP::QuonC1G2BlockPermalockOpSpecResult, false, "BlockPermalock Succeeded", "BlockPermalock Failed"},
}};

} // namespace

// Works through the report tag by tag, collecting records in m_reportTags and handing them to the
// event manager in batches. Settings, remaining room and batch are members that last for the whole
// report, so two reports must not be processed at the same time. The batch is empty again on
// return because the final flush resets its count.
void ReportProcessor::processTagReportData(const Message &report)
{
    LLRP_ENTER_LEAVE("processTagReportData");
    m_reportsProcessed.fetch_add(1);
    // Read once per report, so that every tag in it is filled with the same field mask and judged
    // by the same reportAccessResults setting.
    m_reportSettings = m_events.TagStorageSettings();
    m_tagRoomLeft = 0; // the limit may have changed since the last report
    uint32_t reported = 0;
    uint32_t queued = 0;
    // Records still in the batch have not reached the event manager, so their number is passed to
    // the room check as pending.
    for (const Element &tagReportData : report.Children(Param::TagReportData)) {
        // A full tag queue or a stop that drops late tags cuts the report short.
        if (discardTagOfReport(static_cast<uint32_t>(m_reportTagCount)))
            break;
        // Counts tags looked at, including those without an EPC or without a record. If the report
        // is cut at the fourth of five tags, the count is 3.
        ++reported;
        const TagReportParts parts = TagReportParts::Of(tagReportData, m_reportSettings.tagFieldMask);
        const Element *epc = parts.epcData ? parts.epcData : parts.epc96;
        if (epc == nullptr) {
            LLRP_WARNING("processTagReportData", "Ignoring tag with No EPC-Params");
            continue;
        }
        // An empty EPC is only warned about: the tag is still processed and can become a record.
        // Only a missing EPC parameter skips it.
        if (EpcOf(*epc).empty())
            LLRP_WARNING("processTagReportData", "Received tag with No EPC-Data");
        queued += processOneTagReportData(tagReportData, parts);
    }
    // Also reached after the loop is cut short, so records already collected are not left behind.
    // It must come before the signal, so that whoever wakes on TAG_READ_EVENT finds the tags
    // queued.
    flushReportTags();
    LLRP_INFO("processTagReportData", "Tags reported = %u, Tags Queued = %u", reported, queued);
    if (queued != 0)
        m_events.SignalEvent(TAG_READ_EVENT);
}

// Flushing a full batch first keeps the index inside m_reportTags. With all slots taken, the next
// tag sends the whole batch on and goes into slot 0.
void ReportProcessor::queueReportTag(TAG_DATA *tag)
{
    if (m_reportTagCount == m_reportTags.size())
        flushReportTags();
    m_reportTags[m_reportTagCount++] = tag;
}

void ReportProcessor::flushReportTags()
{
    // The span covers only the filled slots. Older pointers beyond m_reportTagCount stay in the
    // array but are not handed over again.
    m_events.QueueTagBatch(std::span<TAG_DATA *const>(m_reportTags.data(), m_reportTagCount));
    m_reportTagCount = 0;
}

// Handles one tag in a fixed order: count its access results, look at vendor results and tag
// events, drop a failed tag if the mode demands it, then make an inventory record or go to
// processAccessResults. A return of 0 means that nothing was queued for this tag.
uint32_t ReportProcessor::processOneTagReportData(const Element &tagReportData, const TagReportParts &parts)
{
    // These defaults stand when the report holds no tag event list or an empty one; the record
    // then gets a zeroed event time.
    uint32_t eventType = TAG_EVENT_NONE;
    uint64_t eventTime = 0;
    const Element *accessSpecId = parts.accessSpecId;
    // The level is checked first because the trace looks up many parameters and formats text for
    // every tag.
    if (m_pLogger->IsTracing(log::kTraceVerbose))
        LogTagDataFromTagReport(tagReportData, accessSpecId);

    // Runs before any decision to drop the tag, so the statistics include operations on tags that
    // make no record.
    bool ok = processOneTagAccessReportAndPopulateStats(tagReportData, accessSpecId) != 0;
    const auto mode = static_cast<ReportMode>(m_pGlobalData->reportMode.load());
    if (parts.hasCustom)
        vendor::ForEachCustom(tagReportData, [&](const Element &custom) {
            for (const VendorResultKind &kind : kVendorResults) {
                if (!custom.Is(*kind.type))
                    continue;
                const bool succeeded = custom.Get<uint8_t>(VF::Result) == 0;
                if (!succeeded && kind.failureFailsTag)
                    ok = false;
                if (mode == ReportMode::AccessSequence)
                    LLRP_INFO("processOneTagReportData", "%s", succeeded ? kind.succeeded : kind.failed);
            }
            // The last entry in list order sets type and time; times are not compared. With
            // entries A then B, the record shows B and A is not kept.
            if (custom.Is(VP::QuonTagEventList)) {
                const Element *last = nullptr;
                for (const Element &entry : custom.Children(VP::QuonTagEventEntry))
                    last = &entry;
                if (last != nullptr) {
                    eventType = TagEventOf(last->Get<uint8_t>(VF::EventType));
                    eventTime = last->Get<uint64_t>(VF::Microseconds);
                }
            }
        });

    // With reportAccessResults set, failed tags go on to the steps below. Otherwise they end here
    // in these two modes, and only the access sequence raises the failure counter.
    if (!ok && !m_reportSettings.reportAccessResults &&
        (mode == ReportMode::FilteredInventory || mode == ReportMode::AccessSequence)) {
        // The sequence's failed tag makes no record but still counts.
        if (mode == ReportMode::AccessSequence)
            m_pGlobalData->accessFailureCount.fetch_add(1);
        return 0;
    }

    const uint32_t operation = m_pGlobalData->currentOperation.load();
    const bool idle = operation == static_cast<uint32_t>(Operation::None);
    // A filtered inventory's report that arrives after its end is still
    // filtered: the mode stays until the next operation starts.
    const bool filteredOut = mode == ReportMode::FilteredInventory && !HasAccessSpec(accessSpecId);
    // Idle is enough by itself in every mode but the filtered one: an AccessSequence report
    // arriving after the operation has ended becomes a plain record here and does not reach
    // processAccessResults. A filtered inventory's tag without an access spec fails this test and
    // the next, and yields 0.
    if (!filteredOut && (mode == ReportMode::Inventory || idle || mode == ReportMode::FilteredInventory)) {
        if (idle)
            LLRP_INFO("processOneTagReportData", "Tag Report arrived when Reader State is IDLE");
        events::CTagMemoryManager *tags = m_globalData.TagMemoryManager();
        // Without a manager or a free record the tag is lost: it counts as reported but not as
        // queued.
        TAG_DATA *tag = tags != nullptr ? tags->AllocateTagMemory() : nullptr;
        if (tag == nullptr)
            return 0;
        // The record is filled completely before it joins the batch, since a later flush passes it
        // to the event manager.
        populateTagDataFromTagReport(tagReportData, parts, eventType, eventTime, *tag);
        queueReportTag(tag);
        return 1;
    }
    if ((mode == ReportMode::SingleTagAccess || mode == ReportMode::MultipleTagAccess ||
         mode == ReportMode::AccessSequence) &&
        HasAccessSpec(accessSpecId))
        return processAccessResults(tagReportData, eventType, eventTime);
    return 0;
}

// Returns 1 unless one of the tag's results failed, so a tag without an access spec, or without
// any known result, counts as succeeded.
uint32_t ReportProcessor::processOneTagAccessReportAndPopulateStats(const Element &tagReportData,
                                                                    const Element *accessSpecId)
{
    if (!HasAccessSpec(accessSpecId))
        return 1;
    const bool sequence =
        m_pGlobalData->reportMode.load() == static_cast<uint32_t>(ReportMode::AccessSequence);
    // One failure decides for the tag, yet the loop goes on so that each result is counted. A
    // successful read followed by a failed write raises readSuccesses and writeFailures and
    // returns 0.
    uint32_t allSucceeded = 1;
    for (const Element &child : tagReportData.Children()) {
        for (const LlrpResultKind &kind : kLlrpResults) {
            if (!child.Is(kind.type))
                continue;
            const bool succeeded = child.Get<uint8_t>(Field::Result) == 0;
            countStat(succeeded ? kind.successes : kind.failures);
            if (!succeeded)
                allSucceeded = 0;
            if (sequence)
                LLRP_INFO("processOneTagAccessReportAndPopulateStats", "%s",
                          succeeded ? kind.succeeded : kind.failed);
        }
    }
    return allSucceeded;
}

// Fills an inventory record. Apart from the access and event fields set first, a field whose
// parameter is missing keeps the value the record came with from AllocateTagMemory.
void ReportProcessor::populateTagDataFromTagReport(const Element &tagReportData, const TagReportParts &parts,
                                                   uint32_t eventType, uint64_t eventTime, TAG_DATA &tag)
{
    const uint16_t mask = m_reportSettings.tagFieldMask;
    tag.accessOperation = ACCESS_OPERATION_NONE;
    tag.accessStatus = 0;
    tag.memoryDataLength = 0;
    tag.memoryBank = MEMORY_BANK_EPC;
    tag.tagEvent = eventType;
    tag.tagEventTime = eventType == TAG_EVENT_NONE ? SYSTEMTIME{} : m_calendar.FromUtcMicroseconds(eventTime);

    if (const Element *epc = parts.epcData ? parts.epcData : parts.epc96)
        tag.epcLength = CopyBounded(EpcOf(*epc), tag.epc, tag.epcCapacity);
    // PC bits of 0 are treated like a missing parameter, as is a CRC of 0 below; the trace does
    // the same.
    if (parts.pc != nullptr)
        if (const auto bits = parts.pc->Get<uint16_t>(Field::PC_Bits); bits != 0)
            tag.pc = bits;
    if (parts.crc != nullptr)
        if (const auto value = parts.crc->Get<uint16_t>(Field::CRC); value != 0)
            tag.crc = value;

    // May be null. Location and portal events are then left out, while the rest of the record is
    // still filled.
    events::CTagMemoryManager *tags = m_globalData.TagMemoryManager();
    if (parts.hasCustom)
        vendor::ForEachCustom(tagReportData, [&](const Element &custom) {
            if (custom.Is(VP::QuonC1G2ExtendedPC)) {
                if ((mask & TAG_FIELD_XPC) != 0)
                    tag.xpc = ExtendedPc(custom.U16s(VF::XPC));
            } else if (custom.Is(VP::QuonLocationResult)) {
                if (LOCATION_INFO *location = tags ? tags->AttachLocation(&tag) : nullptr)
                    location->relativeDistance = custom.Get<int16_t>(VF::RelativeDistance);
            } else if (custom.Is(VP::QuonPortalDirectionalityEventList)) {
                const ChildRange entries = custom.Children(VP::QuonPortalDirectionalityEventEntry);
                // The limit is applied before narrowing to 16 bits; a list of 65537 entries would
                // otherwise wrap to a count of 1.
                const auto count = static_cast<uint16_t>(std::min(entries.size(), kMaxPortalEventsPerTag));
                PORTAL_EVENTS *portal = tags ? tags->AttachPortalEvents(&tag, count) : nullptr;
                // Leaves only the lambda, so the antenna, times and other fields below are still
                // filled.
                if (portal == nullptr)
                    return;
                uint16_t at = 0;
                // Bounded by count as well as by the list, because room was requested for count
                // entries only.
                for (auto entry = entries.begin(); entry != entries.end() && at < count; ++entry, ++at) {
                    PORTAL_EVENT_ENTRY &out = portal->entries[at];
                    out.eventTime = CalendarTimeFromUtcMicroseconds(entry->Get<uint64_t>(VF::Microseconds));
                    out.sourceId = entry->Get<uint16_t>(VF::SourceID);
                    out.confidence = entry->Get<uint8_t>(VF::Confidence);
                }
            }
        });

    if (parts.antenna != nullptr)
        tag.antennaId = parts.antenna->Get<uint16_t>(Field::AntennaID);
    // A reader without a UTC clock stamps tags with its uptime only.
    const bool utc = m_pGlobalData->caps.utcClockSupported;
    // The reader's capability picks the clock, not what the report holds. With a UTC clock, a tag
    // that carries only an uptime gets neither time, as there is no fallback.
    auto seen = [&](const Element *utcTime, const Element *uptime, TAG_TIME &out) {
        if (const Element *time = utc ? utcTime : uptime) {
            const auto microseconds = time->Get<uint64_t>(Field::Microseconds);
            if (utc)
                out.utcTime = m_calendar.FromUtcMicroseconds(microseconds);
            else
                out.uptimeMicroseconds = microseconds;
        }
    };
    seen(parts.firstSeenUtc, parts.firstSeenUptime, tag.firstSeen);
    seen(parts.lastSeenUtc, parts.lastSeenUptime, tag.lastSeen);
    if (parts.rssi != nullptr)
        tag.peakRssi = parts.rssi->Get<int8_t>(Field::PeakRSSI);
    if (parts.channel != nullptr)
        tag.channelIndex = parts.channel->Get<uint16_t>(Field::ChannelIndex);
    if (parts.seenCount != nullptr)
        tag.tagSeenCount = parts.seenCount->Get<uint16_t>(Field::TagCount);
}

// Looks parameters up in the report itself instead of in TagReportParts, so the trace is not
// limited by the tag field mask. It has no effect on the record.
void ReportProcessor::LogTagDataFromTagReport(const Element &tagReportData, const Element *accessSpecId)
{
    const Element *roSpec = tagReportData.Child(Param::ROSpecID);
    const uint32_t roSpecId = roSpec != nullptr ? roSpec->Get<uint32_t>(Field::ROSpecID) : 0;
    std::string epcText;
    if (const Element *epc = EpcParameterOf(tagReportData))
        epcText = EpcTraceText(EpcOf(*epc));
    else
        epcText = "---missing-epc-data---";
    if (accessSpecId != nullptr)
        LLRP_VERBOSE("LogTagDataFromTagReport", "TAG on RoSpec-%u AccSpec-%u: %s", roSpecId,
                     accessSpecId->Get<uint32_t>(Field::AccessSpecID), epcText.c_str());
    else
        LLRP_VERBOSE("LogTagDataFromTagReport", "TAG on RoSpec-%u: %s", roSpecId, epcText.c_str());

    char pc[40] = " ---pc bits not available---";
    if (const Element *p = tagReportData.Child(Param::C1G2_PC))
        if (const auto bits = p->Get<uint16_t>(Field::PC_Bits); bits != 0)
            std::snprintf(pc, sizeof pc, " PC: %04X", static_cast<unsigned>(bits));
    char crc[40] = "\t---CRC bits not available---";
    if (const Element *c = tagReportData.Child(Param::C1G2_CRC))
        if (const auto value = c->Get<uint16_t>(Field::CRC); value != 0)
            std::snprintf(crc, sizeof crc, "\tCRC: %04X", static_cast<unsigned>(value));
    // Only the first XPC word is shown. A missing or empty one prints as 0, which looks the same
    // as a word that is 0.
    unsigned xpc = 0;
    vendor::ForEachCustom(tagReportData, [&](const Element &custom) {
        if (custom.Is(VP::QuonC1G2ExtendedPC))
            if (const std::span<const uint16_t> words = custom.U16s(VF::XPC); !words.empty())
                xpc = words[0];
    });
    LLRP_VERBOSE("LogTagDataFromTagReport", " %s %s\tXPC: %4X", pc, crc, xpc);

    char antenna[32] = " antenna: ?";
    if (const Element *a = tagReportData.Child(Param::AntennaID))
        std::snprintf(antenna, sizeof antenna, " antenna: %4d", a->Get<uint16_t>(Field::AntennaID));
    char rssi[32] = "\tdBm: ?";
    // PeakRSSI is read as a signed byte, so a value of -60 prints as -60 and not as 196.
    if (const Element *r = tagReportData.Child(Param::PeakRSSI))
        std::snprintf(rssi, sizeof rssi, "\tdBm: %4d", r->Get<int8_t>(Field::PeakRSSI));
    LLRP_VERBOSE("LogTagDataFromTagReport", " %-7s %s", antenna, rssi);

    char channel[32] = " channel: ?";
    if (const Element *c = tagReportData.Child(Param::ChannelIndex))
        std::snprintf(channel, sizeof channel, " channel: %4d", c->Get<uint16_t>(Field::ChannelIndex));
    char seen[32] = "\tSeen Count: ?";
    if (const Element *s = tagReportData.Child(Param::TagSeenCount))
        std::snprintf(seen, sizeof seen, "\tSeen Count: %2d", s->Get<uint16_t>(Field::TagCount));
    LLRP_VERBOSE("LogTagDataFromTagReport", " %-8s %s", channel, seen);
}

// The receive router asks this for a whole report before passing it on, and discardTagOfReport
// asks it for single tags. The stop test comes first, so it applies during an access operation as
// well.
bool ReportProcessor::discardTag(uint32_t pending)
{
    LlrpReaderData &data = *m_pGlobalData;
    // All three conditions are needed: with more than one tag per report, or without
    // discardOnStop, a stop alone drops nothing here.
    if (data.stopRequested.load() && m_core.tagsPerReport() == 1 &&
        m_events.TagStorageSettings().discardOnStop) {
        LLRP_VERBOSE("discardTag", "Discard CRO_ACCESS_REPORT as StoppingCurrentOperation");
        return true;
    }
    // Access results are never dropped.
    if (data.currentOperation.load() == static_cast<uint32_t>(Operation::Access))
        return false;
    return !m_events.HasRoomForTag(pending);
}

// Avoids asking the event manager for every tag by fetching the room once and counting it down. If
// TagRoom gives 3, three tags pass as the count goes 2, 1, 0, and the fourth asks again. A tag
// that makes no record uses up its share too, which only brings the next query forward.
bool ReportProcessor::discardTagOfReport(uint32_t pending)
{
    LlrpReaderData &data = *m_pGlobalData;
    // Checked for every tag, so a stop requested in the middle of a report takes effect at its
    // next tag. The counted room is neither used nor changed on this path.
    if (data.stopRequested.load() || data.currentOperation.load() == static_cast<uint32_t>(Operation::Access))
        return discardTag(pending);
    // Zero means not asked yet or used up. Asking again picks up room freed since the last query;
    // only a fresh answer of 0 cuts the report short.
    if (m_tagRoomLeft == 0)
        m_tagRoomLeft = m_events.TagRoom(pending);
    if (m_tagRoomLeft == 0)
        return true;
    --m_tagRoomLeft;
    return false;
}

} // namespace rfidlink::llrp
