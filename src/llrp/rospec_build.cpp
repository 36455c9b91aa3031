// ADD_ROSPEC for an operation: the start and stop triggers, the AISpec over
// the chosen antennas with its inventory commands, the vendor EAS and locate
// parameters, and the report settings that decide what each tag report holds.
//
// Every value of the caller's records and of the stores is checked against
// the width of the field that carries it before it is set, so that a value
// the protocol cannot carry is refused here with a status instead of
// reaching the message model.
#include "llrp/rospec_ops.h"

#include "llrp/session_trace.h"
#include "llrp/vendor_types.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace rfidlink::llrp {

namespace {

namespace VendorField = vendor::VendorField;
namespace VendorParam = vendor::VendorParam;

// Turns the caller's antenna and trigger records, an optional tag ID and an operation type into
// one ADD_ROSPEC message and sends it. addROSpec first checks the records, then fills the message
// tree from the boundary triggers through the AISpec to the report settings, and last sets the
// ids, prepares the trigger ports and exchanges the message with the reader. Small helpers convert
// the start time, write GPI trigger values and decide how attempts are counted. The method also
// updates shared session state (m_tagsPerReport and the start-trigger flags), so a refusal before
// sending has to go through the refuse lambda, which clears it.
constexpr uint32_t kMaxU16 = std::numeric_limits<uint16_t>::max();
// The handheld trigger is wired to the reader's first GPI port.
constexpr uint16_t kHandheldTriggerPort = 1;

// Readers of this family count NumberOfAttempts over all antennas of the
// AISpec together, so the caller's count per antenna is multiplied by the
// antennas in use. Their ModelName, in decimal, begins with one of these.
constexpr std::array<std::wstring_view, 4> kAttemptsOverAllAntennasModels{L"700", L"710", L"720", L"740"};

bool CountsAttemptsOverAllAntennas(std::wstring_view model)
{
    // The match is on the prefix alone, so a longer ModelName such as 7201 counts as 720. A model
    // that matches none of the codes keeps the caller's count as it is.
    return std::any_of(kAttemptsOverAllAntennasModels.begin(), kAttemptsOverAllAntennasModels.end(),
                       [&](std::wstring_view code) { return model.starts_with(code); });
}

// The calendar time taken as UTC, in microseconds since 1970-01-01; nullopt
// for a time that is no valid date and time or lies before 1970.
std::optional<uint64_t> UtcMicroseconds(const SYSTEMTIME &time)
{
    using namespace std::chrono;
    const year_month_day date{year{time.wYear}, month{time.wMonth}, day{time.wDay}};
    // date.ok() refuses a day such as 30 February, but the time of day needs its own checks:
    // chrono would accept hour 25 and silently carry it into the next day. Second 60 is refused
    // too, so a leap second cannot be given.
    if (time.wYear < 1970 || !date.ok() || time.wHour > 23 || time.wMinute > 59 || time.wSecond > 59 ||
        time.wMilliseconds > 999)
        return std::nullopt;
    const auto at = sys_days{date} + hours{time.wHour} + minutes{time.wMinute} + seconds{time.wSecond} +
                    milliseconds{time.wMilliseconds};
    // The count cannot be negative, since years before 1970 were refused above, so the cast keeps
    // its value. 1970-01-02 00:00:01.500 gives 86400 s + 1.5 s = 86401500000.
    return static_cast<uint64_t>(duration_cast<microseconds>(at.time_since_epoch()).count());
}

// Serves both the start triggers and the AISpec stop trigger. A start trigger passes a time-out of
// 0, because the time-out has a meaning only where the GPI event stops something.
void AddGpiTriggerValue(Element &parent, uint16_t port, bool event, uint32_t timeoutMs)
{
    parent.Add(Param::GPITriggerValue)
        .Set(Field::GPIPortNum, port)
        .Set(Field::GPIEvent, event)
        .Set(Field::Timeout, timeoutMs);
}

bool IsTagEventMode(uint32_t mode)
{
    // One comparison is enough only while kTagEventModerated is the highest of the mode values; a
    // mode numbered above it would be refused here.
    return mode <= kTagEventModerated;
}

} // namespace

RFID_STATUS RoSpecOps::addROSpec(uint32_t &roSpecId, const ANTENNA_INFO *antennaInfo,
                                 const TRIGGER_INFO *triggerInfo, const uint8_t *tagId, uint32_t tagIdLength,
                                 uint32_t operationType)
{
    LLRP_ENTER_LEAVE("addROSpec");
    const bool versioned = m_globalData.Version() >= 1;
    const auto operation = static_cast<Operation>(operationType);
    const ANTENNA_INFO *list = antennaInfo && antennaInfo->length > 0 ? antennaInfo : nullptr;
    const uint16_t numAntennas = m_pGlobalData->caps.numAntennas;

    // --- what the protocol cannot carry is refused before anything is sent
    auto refuse = [&](RFID_STATUS status) {
        m_core.setTagsPerReport(0);
        m_pGlobalData->triggeredStart = false;
        m_pGlobalData->startTriggerPeriodic = false;
        return status;
    };
    if (list && !list->pAntennaList)
        return refuse(
            LLRP_ERROR(RFID_API_PARAM_ERROR, "addROSpec", "pAntennaList is NULL when length is non-zero"));
    if (list && list->length > numAntennas)
        return refuse(LLRP_ERROR(RFID_API_PARAM_OUT_OF_RANGE, "addROSpec",
                                 "AntennaID: %u is out of range [1-%d]", list->length, numAntennas));
    if (tagIdLength > kMaxTagIdBytes || (tagIdLength > 0 && !tagId))
        return refuse(LLRP_ERROR(RFID_API_PARAM_OUT_OF_RANGE, "addROSpec",
                                 "Tag ID of %u bytes: at most %u bytes are taken", tagIdLength,
                                 kMaxTagIdBytes));
    const bool hasTagId = tagIdLength > 0;
    const uint32_t tagsPerReport = triggerInfo ? triggerInfo->tagsPerReport : 1;
    if (tagsPerReport > kMaxU16)
        return refuse(LLRP_ERROR(RFID_API_PARAM_OUT_OF_RANGE, "addROSpec",
                                 "tagsPerReport: %u is out of range [0-%u]", tagsPerReport, kMaxU16));
    const TAG_EVENT_REPORT_INFO *tagEvents =
        triggerInfo && versioned ? triggerInfo->lpTagEventReportInfo : nullptr;
    if (tagEvents) {
        const std::array<std::pair<uint32_t, uint32_t>, 3> modes{
            {{tagEvents->reportNewTagEvent, tagEvents->newTagEventModeratedTimeoutMilliseconds},
             {tagEvents->reportTagInvisibleEvent, tagEvents->tagInvisibleEventModeratedTimeoutMilliseconds},
             {tagEvents->reportTagVisibilityChangeEvent,
              tagEvents->tagVisibilityChangeEventModeratedTimeoutMilliseconds}}};
        for (const auto &[mode, timeout] : modes)
            if (!IsTagEventMode(mode) || (mode == kTagEventModerated && timeout > kMaxU16))
                return refuse(LLRP_ERROR(RFID_API_PARAM_OUT_OF_RANGE, "addROSpec",
                                         "Tag event mode %u with moderated time-out %u is out of range", mode,
                                         timeout));
    }
    const uint32_t startType = triggerInfo ? triggerInfo->startTrigger.type : kStartImmediate;
    const uint32_t stopType = triggerInfo ? triggerInfo->stopTrigger.type : kStopNone;
    std::optional<uint64_t> startTime;
    if (startType == kStartPeriodic && triggerInfo->startTrigger.startTime) {
        startTime = UtcMicroseconds(*triggerInfo->startTrigger.startTime);
        if (!startTime)
            return refuse(LLRP_ERROR(RFID_API_PARAM_OUT_OF_RANGE, "addROSpec",
                                     "Periodic Trigger time stamp should be later than 1/1/1970"));
    }

    Message request(Msg::ADD_ROSPEC);
    Element &spec = request.Add(Param::ROSpec);
    spec.Set(Field::Priority, uint8_t{0}).Set(Field::CurrentState, ROSpecState::Disabled);
    Element &boundary = spec.Add(Param::ROBoundarySpec);

    // --- start trigger
    m_pGlobalData->triggeredStart = false;
    m_pGlobalData->startTriggerPeriodic = false;
    Element &start = boundary.Add(Param::ROSpecStartTrigger);
    if (startType == kStartPeriodic) {
        const uint32_t period = triggerInfo->startTrigger.period;
        start.Set(Field::ROSpecStartTriggerType, ROSpecStartTriggerType::Periodic);
        Element &periodic =
            start.Add(Param::PeriodicTriggerValue).Set(Field::Offset, uint32_t{0}).Set(Field::Period, period);
        if (startTime)
            periodic.Add(Param::UTCTimestamp).Set(Field::Microseconds, *startTime);
        m_pGlobalData->triggeredStart = true;
        m_pGlobalData->startTriggerPeriodic = true;
        LLRP_VERBOSE("addROSpec", "CLlrpFW:addROSpec: StartTrigger-Periodic %d", period);
    } else if (startType == kStartGPI) {
        const GPI_TRIGGER &gpi = triggerInfo->startTrigger.gpi;
        start.Set(Field::ROSpecStartTriggerType, ROSpecStartTriggerType::GPI);
        AddGpiTriggerValue(start, gpi.port, gpi.gpiEvent != 0, 0);
        m_pGlobalData->triggeredStart = true;
        LLRP_VERBOSE("addROSpec", "StartTrigger-GPI Port-%d, Event-%d", gpi.port, gpi.gpiEvent);
    } else if (startType == kStartHandheld) {
        const uint32_t event = triggerInfo->startTrigger.handheldEvent;
        start.Set(Field::ROSpecStartTriggerType, ROSpecStartTriggerType::GPI);
        AddGpiTriggerValue(start, kHandheldTriggerPort, event != 0, 0);
        m_pGlobalData->triggeredStart = true;
        LLRP_VERBOSE("addROSpec", "StartTrigger-GunTrigger Port-%d, Event-%d", kHandheldTriggerPort, event);
    } else {
        start.Set(Field::ROSpecStartTriggerType, ROSpecStartTriggerType::Null);
        LLRP_VERBOSE("addROSpec", "StartTrigger-None");
    }

    // --- stop triggers: the ROSpec's and the AISpec's
    Element &roStop = boundary.Add(Param::ROSpecStopTrigger);
    roStop.Set(Field::ROSpecStopTriggerType, ROSpecStopTriggerType::Null)
        .Set(Field::DurationTriggerValue, uint32_t{0});
    Element &aiSpec = spec.Add(Param::AISpec);
    Element &aiStop = aiSpec.Add(Param::AISpecStopTrigger);
    aiStop.Set(Field::AISpecStopTriggerType, AISpecStopTriggerType::Null)
        .Set(Field::DurationTrigger, uint32_t{0});
    if (triggerInfo) {
        const STOP_TRIGGER &stop = triggerInfo->stopTrigger;
        if (stopType == kStopDuration) {
            roStop.Set(Field::ROSpecStopTriggerType, ROSpecStopTriggerType::Duration)
                .Set(Field::DurationTriggerValue, stop.duration);
            LLRP_VERBOSE("addROSpec", "StopTrigger-Duration-%d", stop.duration);
        } else if (stopType == kStopGPIWithTimeout || stopType == kStopHandheldWithTimeout) {
            const bool handheld = stopType == kStopHandheldWithTimeout;
            const uint16_t port = handheld ? kHandheldTriggerPort : stop.gpi.port;
            const uint32_t event = handheld ? stop.handheldEvent : stop.gpi.gpiEvent;
            aiStop.Set(Field::AISpecStopTriggerType, AISpecStopTriggerType::GPI_With_Timeout);
            AddGpiTriggerValue(aiStop, port, event != 0, stop.timeoutMilliseconds);
            LLRP_VERBOSE("addROSpec", "StopTrigger-GPI Port-%d, Event-%d, Timeout-%d", port, event,
                         stop.timeoutMilliseconds);
        } else if (stopType == kStopTagObservation) {
            aiStop.Set(Field::AISpecStopTriggerType, AISpecStopTriggerType::Tag_Observation)
                .Add(Param::TagObservationTrigger)
                .Set(Field::TriggerType, TagObservationTriggerType::Upon_Seeing_N_Tags_Or_Timeout)
                .Set(Field::NumberOfTags, stop.n)
                .Set(Field::NumberOfAttempts, uint16_t{0})
                .Set(Field::T, uint16_t{0})
                .Set(Field::Timeout, stop.timeoutMilliseconds);
            LLRP_VERBOSE("addROSpec", "StopTrigger-TagObservation Count-%d, Timeout-%d", stop.n,
                         stop.timeoutMilliseconds);
        } else if (stopType == kStopNAttempts) {
            uint32_t attempts = stop.n;
            if (CountsAttemptsOverAllAntennas(m_pGlobalData->caps.modelName)) {
                uint32_t antennasInUse = list ? list->length : 0;
                if (!list) {
                    bool connected = false;
                    int16_t gain = 0;
                    uint16_t count = 0;
                    if (m_antennas.getAntennaProperties(0, connected, gain, count) == RFID_API_SUCCESS) {
                        antennasInUse = std::max<uint32_t>(count, 1);
                    } else {
                        LLRP_WARNING("addROSpec", "StopTrigger-N Attempts Failed to get AntennaProperties");
                        antennasInUse = 1;
                    }
                }
                attempts = std::min(attempts * antennasInUse, kMaxU16);
            }
            aiStop.Set(Field::AISpecStopTriggerType, AISpecStopTriggerType::Tag_Observation)
                .Add(Param::TagObservationTrigger)
                .Set(Field::TriggerType,
                     TagObservationTriggerType::N_Attempts_To_See_All_Tags_In_FOV_Or_Timeout)
                .Set(Field::NumberOfTags, uint16_t{0})
                .Set(Field::NumberOfAttempts, static_cast<uint16_t>(attempts))
                .Set(Field::T, uint16_t{0})
                .Set(Field::Timeout, stop.timeoutMilliseconds);
            LLRP_VERBOSE("addROSpec", "StopTrigger-N Attempts Count-%d, Timeout-%d", attempts,
                         stop.timeoutMilliseconds);
        }
    }

    // --- the inventory over the antennas
    Element &inventory = aiSpec.Add(Param::InventoryParameterSpec);
    inventory.Set(Field::InventoryParameterSpecID, static_cast<uint16_t>(m_core.nextMessageId()))
        .Set(Field::ProtocolID, AirProtocols::EPCGlobalClass1Gen2);
    std::vector<uint16_t> aiAntennas;
    std::vector<uint16_t> considered;
    std::vector<uint16_t> easAntennas;
    std::vector<uint16_t> locateAntennas;
    if (list) {
        aiAntennas.assign(list->pAntennaList, list->pAntennaList + list->length);
        considered = aiAntennas;
        bool locateMet = false;
        bool locateRefused = false;
        for (uint32_t i = 0; i < list->length; ++i) {
            const uint16_t id = list->pAntennaList[i];
            const uint32_t qualifier =
                versioned && list->pOperationQualifier ? list->pOperationQualifier[i] : kQualifierNone;
            if (qualifier == NXP_EAS_SCAN || operation == Operation::NxpEasScan)
                easAntennas.push_back(id);
            if (qualifier == LOCATE_TAG || operation == Operation::TagLocating) {
                locateAntennas.push_back(id);
                locateMet = true;
            }
            if (!locateMet)
                continue;
            if (hasTagId) {
                m_inventory.createPrefilterForSpecificTag(id, tagId, tagIdLength, inventory);
            } else if (!locateRefused) {
                // The ROSpec still goes to the reader: it inventories those antennas unfiltered.
                LLRP_ERROR(RFID_API_PARAM_ERROR, "addROSpec",
                           "LOCATE_TAG cannot be performed unless on a specific TagID");
                locateRefused = true;
            }
        }
    } else {
        aiAntennas.push_back(0);
        for (uint16_t id = 1; id <= numAntennas && id != 0; ++id)
            considered.push_back(id);
    }
    aiSpec.SetU16s(Field::AntennaIDs, aiAntennas);
    if (!hasTagId) {
        for (uint16_t id : considered) {
            bool built = false;
            if (RFID_STATUS status = m_inventory.createPrefiltersAndSingulationParams(id, inventory, built);
                status != RFID_API_SUCCESS)
                return refuse(status);
        }
    } else if (operation == Operation::None) {
        for (uint16_t id : considered)
            m_inventory.createPrefilterForSpecificTag(id, tagId, tagIdLength, inventory);
    }

    // --- vendor parameters of the inventory
    if (easAntennas.empty() && !list && operation == Operation::NxpEasScan)
        easAntennas.push_back(0);
    if (!easAntennas.empty())
        inventory.Add(VendorParam::QuonNXPEASAlarmSpec).SetU16s(Field::AntennaIDs, easAntennas);
    if (locateAntennas.empty() && !list && operation == Operation::TagLocating)
        locateAntennas.push_back(0);
    if (!locateAntennas.empty())
        inventory.Add(VendorParam::QuonFindItem)
            .Set(VendorField::Mode, uint16_t{0})
            .Set(VendorField::ModeParam, uint16_t{0})
            .SetU16s(Field::AntennaIDs, locateAntennas);

    // --- what each tag report carries
    const uint32_t mask = m_events.TagStorageSettings().tagFieldMask;
    auto bit = [mask](uint32_t field) { return (mask & field) != 0; };
    Element &report = spec.Add(Param::ROReportSpec);
    Element &selector = report.Add(Param::TagReportContentSelector);
    selector.Set(Field::EnableROSpecID, true)
        .Set(Field::EnableSpecIndex, false)
        .Set(Field::EnableInventoryParameterSpecID, false)
        .Set(Field::EnableAccessSpecID, true)
        .Set(Field::EnableChannelIndex, bit(TAG_FIELD_CHANNEL_INDEX))
        .Set(Field::EnablePeakRSSI, bit(TAG_FIELD_PEAK_RSSI))
        .Set(Field::EnableTagSeenCount, bit(TAG_FIELD_TAG_SEEN_COUNT));
    if (tagEvents) {
        selector.Set(Field::EnableAntennaID, true)
            .Set(Field::EnableFirstSeenTimestamp, true)
            .Set(Field::EnableLastSeenTimestamp, true);
        report.Set(Field::ROReportTrigger, ROReportTriggerType::None).Set(Field::N, uint16_t{0});
    } else {
        selector.Set(Field::EnableAntennaID, bit(TAG_FIELD_ANTENNA_ID))
            .Set(Field::EnableFirstSeenTimestamp, bit(TAG_FIELD_FIRST_SEEN_TIME_STAMP))
            .Set(Field::EnableLastSeenTimestamp, bit(TAG_FIELD_LAST_SEEN_TIME_STAMP));
        report.Set(Field::ROReportTrigger, ROReportTriggerType::Upon_N_Tags_Or_End_Of_ROSpec)
            .Set(Field::N, static_cast<uint16_t>(tagsPerReport));
    }
    selector.Add(Param::C1G2EPCMemorySelector)
        .Set(Field::EnableCRC, bit(TAG_FIELD_CRC))
        .Set(Field::EnablePCBits, bit(TAG_FIELD_PC));
    if (tagEvents) {
        report.Add(VendorParam::QuonTagReportMode)
            .Set(VendorField::ReportFormat, uint8_t{2}); // Report_Events
        Element &events = report.Add(VendorParam::QuonTagEventSelector);
        auto moderated = [](uint32_t mode, uint32_t timeout) {
            return static_cast<uint16_t>(mode == kTagEventModerated ? timeout : 0);
        };
        events.Set(VendorField::ReportNewTagEvent, static_cast<uint8_t>(tagEvents->reportNewTagEvent))
            .Set(VendorField::NewTagEventModeratedTimeout,
                 moderated(tagEvents->reportNewTagEvent, tagEvents->newTagEventModeratedTimeoutMilliseconds))
            .Set(VendorField::ReportTagInvisibleEvent,
                 static_cast<uint8_t>(tagEvents->reportTagInvisibleEvent))
            .Set(VendorField::TagInvisibleEventModeratedTimeout,
                 moderated(tagEvents->reportTagInvisibleEvent,
                           tagEvents->tagInvisibleEventModeratedTimeoutMilliseconds))
            .Set(VendorField::ReportTagVisibilityChangeEvent,
                 static_cast<uint8_t>(tagEvents->reportTagVisibilityChangeEvent))
            .Set(VendorField::TagVisibilityChangeEventModeratedTimeout,
                 moderated(tagEvents->reportTagVisibilityChangeEvent,
                           tagEvents->tagVisibilityChangeEventModeratedTimeoutMilliseconds));
    }

    // --- the ROSpec goes to the reader
    const uint32_t id = m_core.nextMessageId();
    spec.Set(Field::ROSpecID, id);
    roSpecId = id;
    m_core.setCurrentROSpecId(id);
    m_triggerPorts.prepareTriggerGPIPorts(triggerInfo);
    request.SetId(m_core.nextMessageId());
    const FailureText failure("Failed to add ROSpec %d", id);
    std::unique_ptr<Message> response;
    const RFID_STATUS status = m_core.transactChange(
        request, {RFID_API_UNKNOWN_ERROR, "CLlrpFW::addROSpec", failure.c_str()}, response);
    if (response) {
        m_core.setTagsPerReport(status == RFID_API_SUCCESS ? tagsPerReport : 0);
        // No operation starts on a refused ROSpec, so none would end and
        // switch off the trigger ports enabled for it.
        if (status != RFID_API_SUCCESS)
            m_triggerPorts.disableTriggerGPIPorts();
    }
    LLRP_INFO("addROSpec", "ROSpec added: %d", id);
    return status;
}

} // namespace rfidlink::llrp
