// What the emulated reader keeps for one connection (internal to the session
// files): configuration, specs, the running inventory and held reports.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "llrp/codec/element.h"
#include "sim/reader_session.h"
#include "sim/throughput_stream.h"
#include "sim/vendor_config.h"

namespace rfidlink::sim {

using Micros = std::chrono::microseconds;

struct ReportSelector {
    uint8_t trigger = 0; // ROReportTriggerType
    uint16_t n = 0;
    // TagReportContentSelector flags, in field order.
    bool roSpecId = true, specIndex = false, inventoryParameterSpecId = false, antennaId = true,
         channelIndex = false, peakRssi = true, firstSeen = true, lastSeen = true, seenCount = true,
         accessSpecId = true;
    bool crc = false, pc = false;
    // Vendor report settings (QuonTagReportMode, QuonTagEventSelector).
    uint8_t reportFormat = 1; // QuonTagReportFormat; 1 reports tags as LLRP does
    // New tag, tag invisible, visibility change: QuonTagEventReporting mode
    // and moderated time-out of each.
    std::array<uint8_t, 3> eventModes{};
    std::array<uint16_t, 3> eventTimeoutsMs{};
};

struct GpiTrigger {
    uint16_t port = 0;
    bool event = false;
    uint32_t timeoutMs = 0;
};

struct TagObservation {
    uint8_t type = 0; // TagObservationTriggerType
    uint16_t numberOfTags = 0;
    uint16_t numberOfAttempts = 0;
    uint16_t idleMs = 0; // T
    uint32_t timeoutMs = 0;
};

struct AiSpec {
    std::vector<uint16_t> antennas; // {0} = every antenna
    uint8_t stopType = 0;           // AISpecStopTriggerType
    uint32_t durationMs = 0;
    std::optional<GpiTrigger> gpi;
    TagObservation observation;
    uint16_t inventoryParameterSpecId = 0;
    // Antennas that run an NXP EAS alarm scan instead of an inventory
    // (QuonNXPEASAlarmSpec) and antennas that locate the tags they see
    // (QuonFindItem); {0} = every antenna.
    std::vector<uint16_t> easAntennas;
    std::vector<uint16_t> locateAntennas;
    // Its InventoryParameterSpec inside RoSpec::source (antenna settings, filters).
    const llrp::Element *inventoryParameterSpec = nullptr;
};

enum class SpecState : uint8_t { Disabled = 0, Inactive = 1, Active = 2 };

struct RoSpec {
    uint32_t id = 0;
    uint8_t priority = 0;
    SpecState state = SpecState::Disabled;
    uint8_t startType = 0; // ROSpecStartTriggerType
    uint32_t periodOffsetMs = 0, periodMs = 0;
    std::optional<GpiTrigger> startGpi;
    uint8_t stopType = 0; // ROSpecStopTriggerType
    uint32_t durationMs = 0;
    std::optional<GpiTrigger> stopGpi;
    std::vector<AiSpec> aiSpecs;
    std::optional<ReportSelector> report; // none: the reader's default
    llrp::Message source;                 // the ADD_ROSPEC as received, for GET_ROSPECS

    // Running state.
    SimClock::time_point startedAt{};
    SimClock::time_point stopAt = SimClock::time_point::max();
    SimClock::time_point nextPeriodicStart = SimClock::time_point::max();
    std::size_t aiIndex = 0;
    SimClock::time_point aiStartedAt{};
    SimClock::time_point aiStopAt = SimClock::time_point::max();
    SimClock::time_point nextRound = SimClock::time_point::max();
    SimClock::time_point lastNewTagAt{};
    uint32_t rounds = 0;
    std::set<std::size_t> seen;     // tag indices seen in this AISpec
    std::set<uint16_t> easAlarming; // EAS antennas whose alarm is sounding
    // Portal sources of the reader's configuration while it runs, and the
    // tags seen on a source's input antennas, by tag and source.
    struct PortalSource {
        uint16_t id = 0;
        std::vector<uint16_t> inputs, outputs;
    };
    std::vector<PortalSource> portal;
    std::set<std::pair<std::size_t, uint16_t>> portalEntered;
};

struct OpSpecResult {
    uint16_t type = 0;                         // Param of the result
    const llrp::TypeDef *vendorType = nullptr; // or its vendor type
    uint8_t result = 0;
    uint16_t opSpecId = 0;
    uint16_t wordsWritten = 0;
    std::vector<uint16_t> readData;
};

struct AccessSpec {
    uint32_t id = 0;
    uint16_t antennaId = 0;
    bool enabled = false;
    uint32_t roSpecId = 0;
    uint16_t operationCount = 0; // 0: no limit
    uint16_t executions = 0;
    llrp::Message source;                   // the ADD_ACCESSSPEC as received
    const llrp::Element *command = nullptr; // its AccessCommand
};

// One tag observation waiting to be reported.
struct PendingTag {
    std::size_t tagIndex = 0;
    std::vector<uint16_t> epc;
    uint16_t pc = 0, crc = 0;
    uint16_t antenna = 0;
    int8_t peakRssi = -128;
    uint64_t firstSeenUs = 0, lastSeenUs = 0;
    uint16_t count = 0;
    uint32_t roSpecId = 0;
    uint16_t specIndex = 0, inventoryParameterSpecId = 0, channelIndex = 1;
    uint32_t accessSpecId = 0;
    std::vector<OpSpecResult> results;
    std::optional<int16_t> relativeDistance; // located: QuonLocationResult
    uint8_t tagEvent = 0;                    // QuonTagEventType; 0: a plain observation
    uint64_t tagEventUs = 0;
    struct PortalCrossing {
        uint64_t us = 0;
        uint16_t sourceId = 0;
        uint8_t confidence = 0;
    };
    std::vector<PortalCrossing> portalCrossings; // QuonPortalDirectionalityEventList
    ReportSelector selector;
};

// What the reader's tag list knows of one tag, for tag events.
struct TrackedTag {
    std::vector<uint16_t> epc;
    bool announced = false;   // New_Tag_Visible reported, Tag_Not_Visible not since
    uint16_t antenna = 0;     // where it was last reported
    uint16_t seenAntenna = 0; // where the last round saw it
    SimClock::time_point firstSeen{}, lastSeen{}, seenAntennaSince{};
    uint64_t firstSeenUs = 0, lastSeenUs = 0;
    int8_t peakRssi = -128;
    uint16_t count = 0;
};

bool CoversAntenna(const std::vector<uint16_t> &antennas, uint16_t antenna);

struct AntennaState {
    bool connected = true; // plugged in: the antenna's own, not a setting
    int16_t gain = 0;
    uint16_t receiverSensitivity = 1;
    uint16_t hopTableId = 1, channelIndex = 1, transmitPower = 1;
    // The antenna's C1G2InventoryCommand (and Custom extensions): the
    // reader's defaults with what the client set merged in.
    llrp::Message inventorySettings; // a SET_READER_CONFIG holding one AntennaConfiguration
    bool hasInventorySettings = false;
};

// A radio firmware or configuration update, progressing with the session clock.
struct RadioUpdate {
    bool firmware = true; // else the radio configuration
    SimClock::time_point startedAt{};
    SimClock::duration takes{};
};

struct GpiState {
    bool config = false; // enabled
    uint8_t state = 0;   // GPIPortState
};

struct ReaderSession::State {
    // Configuration.
    std::vector<AntennaState> antennas; // antenna id - 1
    std::array<bool, 9> events{};       // NotificationEventType
    ReportSelector roReport;
    uint8_t accessReportTrigger = 0;
    uint8_t keepaliveType = 0;
    uint32_t keepalivePeriodMs = 0;
    std::vector<GpiState> gpis;
    std::vector<bool> gpos;
    bool holdEventsAndReports = false;
    uint32_t configState = 1;
    // Vendor configuration parameters by subtype, each as its encoded body
    // (readers with vendor capabilities only).
    VendorBodies vendorConfig;
    VendorSettings vendorSettings;          // what vendorConfig means for an inventory
    std::optional<RadioUpdate> radioUpdate; // the last one started

    // Specs, in the order they were added.
    std::vector<RoSpec> roSpecs;
    std::vector<AccessSpec> accessSpecs;

    // Running.
    uint32_t nextMessageId = 1;
    SimClock::time_point nextKeepalive = SimClock::time_point::max();
    std::map<std::pair<std::size_t, uint16_t>, PendingTag> pending; // by tag and antenna
    std::vector<PendingTag> held; // finished observations waiting for GET_REPORT
    // The tag list that tag events are drawn from (QUON_PURGE_TAGS clears it).
    std::map<std::size_t, TrackedTag> tagList;
    bool bufferWarningSent = false;
    std::size_t throughputCursor = 0;  // stream position of the next throughput tag
    ThroughputStream throughputStream; // its reports, encoded once
    // Paced throughput: when the next report is due.
    SimClock::time_point nextThroughput = SimClock::time_point::min();
};

} // namespace rfidlink::sim
