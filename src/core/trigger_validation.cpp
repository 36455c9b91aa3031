// CGenericReader: the checks of an operation's antenna list and triggers
// before anything is sent to the reader.
#include "core/generic_reader.h"

#include <rfidlink/status.h>

namespace rfidlink::core {

namespace {

// Checks an operation's antenna list, per-antenna qualifiers, triggers and RSSI filter against the
// capabilities in m_caps, and reports refusals through m_errors. The trigger check walks a fixed
// order of list shape, antenna numbers, qualifiers, start trigger and stop trigger, so input with
// several mistakes gets the status of the earliest one in that order. Antenna numbers go through
// IsValidAntenna, whose refusal is passed on without a further message here. Leaving out the list
// or the trigger info is acceptable, except that tag locating needs a list.
constexpr uint32_t kLastStartTriggerType = START_TRIGGER_TYPE_HANDHELD;
// Both bounds are compared with > and printed as the end of the valid range, so a trigger type
// numbered above them is refused until they are raised.
constexpr uint32_t kLastStopTriggerType = STOP_TRIGGER_TYPE_HANDHELD_WITH_TIMEOUT;

// Operation::None counts as access, so such a call is held to the access rules for qualifiers and
// may use neither NXP_EAS_SCAN nor LOCATE_TAG.
bool IsAccessOperation(uint32_t type)
{
    return type == static_cast<uint32_t>(Operation::None) || type == static_cast<uint32_t>(Operation::Access);
}

} // namespace

RFID_STATUS CGenericReader::ValidateTriggerSettings(AntennaInfoRef antennaInfo, TriggerInfoRef triggerInfo,
                                                    uint32_t type)
{
    const log::CallSite site = RFIDLINK_SITE("CGenericReader::ValidateTriggerSettings");
    // With version 0 neither pOperationQualifier nor lpTagEventReportInfo is read; the second is
    // only overwritten.
    const bool versioned = m_data.Version() >= 1;
    // Every message is one of the literals below; those without arguments go out as they are.
    auto refuse = [&](RFID_STATUS status, const char *format, auto... args) {
        // A message without arguments is printed through "%s", so a percent sign in it stays text
        // and is not taken for a conversion.
        if constexpr (sizeof...(args) == 0)
            m_errors.SetError(status, site, "%s", format);
        else
            m_errors.SetError(status, site, format, args...); // NOLINT(clang-diagnostic-format-nonliteral)
        // Handing the status back lets a check record its message and leave in one return
        // statement.
        return status;
    };
    const bool locating = type == static_cast<uint32_t>(Operation::TagLocating);

    // Tag events are refused only after the list's presence and the
    // locating antenna have been looked at, whose messages come first.
    bool tagEventsRefused = false;
    if (triggerInfo) {
        // Clearing the pointer, instead of just skipping it here, also keeps later users of this
        // trigger info from following it.
        if (!versioned)
            triggerInfo->lpTagEventReportInfo = nullptr;
        else if (triggerInfo->lpTagEventReportInfo && !m_caps.tagEventReportingSupported)
            tagEventsRefused = refuse(RFID_API_PARAM_ERROR,
                                      "Tag Event Reporting is not supported by Reader") != RFID_API_SUCCESS;
    }

    // A missing list and a list of length zero are the same case: pAntennaList is then ignored,
    // even when it is set.
    const bool hasList = antennaInfo && antennaInfo->length != 0;
    if (hasList && !antennaInfo->pAntennaList)
        return refuse(RFID_API_PARAM_ERROR, "pAntennaList is NULL when length is non-zero");
    // Without a list no single antenna is named, so locating is refused with the message that a
    // list of two also gets.
    if (!hasList && locating)
        return refuse(RFID_API_PARAM_ERROR, "Tag Locationing can be performed only on single antenna");
    if (tagEventsRefused)
        return RFID_API_PARAM_ERROR;

    if (hasList) {
        // A list can never name more antennas than the reader has; a length
        // beyond 16 bits is refused as it is rather than cut to 16 bits.
        if (antennaInfo->length > 0xFFFFu)
            return refuse(RFID_API_PARAM_OUT_OF_RANGE, "AntennaID: %u is out of range [1-%d]",
                          antennaInfo->length, m_caps.numAntennas);
        // The length is tested as if it were an antenna number: on a reader with four antennas a
        // list of five is refused just as antenna 5 would be. The cast loses nothing, since larger
        // lengths were refused above.
        if (!IsValidAntenna(static_cast<uint16_t>(antennaInfo->length)))
            return RFID_API_PARAM_OUT_OF_RANGE;
        for (uint32_t i = 0; i < antennaInfo->length; ++i)
            if (!IsValidAntenna(antennaInfo->pAntennaList[i]))
                return RFID_API_PARAM_OUT_OF_RANGE;
        // The qualifier array runs parallel to the antenna list and must hold at least length
        // entries.
        if (versioned && antennaInfo->pOperationQualifier) {
            if (locating && antennaInfo->length > 1)
                return refuse(RFID_API_PARAM_ERROR,
                              "Tag Locationing can be performed only on single antenna");
            for (uint32_t i = 0; i < antennaInfo->length; ++i) {
                // Conflicts with the operation are tested before the reader's capabilities. An
                // access call with LOCATE_TAG therefore gets RFID_API_PARAM_ERROR even on a reader
                // that cannot locate tags.
                const uint32_t qualifier = antennaInfo->pOperationQualifier[i];
                if (locating && qualifier != LOCATE_TAG)
                    return refuse(RFID_API_PARAM_ERROR,
                                  "RFID_PerformTagLocationing can be used to perform only LOCATE_TAG");
                if (type == static_cast<uint32_t>(Operation::NxpEasScan) && qualifier != NXP_EAS_SCAN)
                    return refuse(RFID_API_PARAM_ERROR,
                                  "RFID_PerformNXPEASScan can be used to perform only NXP_EAS_SCAN");
                if (IsAccessOperation(type) && qualifier == NXP_EAS_SCAN)
                    return refuse(RFID_API_PARAM_ERROR,
                                  "Access API cannot be used with qualifier NXP_EAS_SCAN");
                if (IsAccessOperation(type) && qualifier == LOCATE_TAG)
                    return refuse(RFID_API_PARAM_ERROR,
                                  "Access API cannot be used with qualifier LOCATE_TAG");
                if (qualifier == NXP_EAS_SCAN && !m_caps.nxpCommandsSupported)
                    return refuse(RFID_API_PARAM_ERROR, "NXP EAS Scan is not supported by Reader");
                if (qualifier == LOCATE_TAG && !m_caps.tagLocatingSupported)
                    return refuse(RFID_API_FEATURE_NOT_SUPPORTED, "Tag Locating is not supported by Reader");
                // A qualifier of 3 in an access call matches none of the tests above and is
                // stopped here; in a locating call it has already failed the LOCATE_TAG test.
                if (qualifier > LOCATE_TAG)
                    return refuse(RFID_API_PARAM_OUT_OF_RANGE,
                                  "Operation qualifier: %u is out of range [0-2]", qualifier);
            }
        }
    }

    if (!triggerInfo)
        return RFID_API_SUCCESS;
    const START_TRIGGER &start = triggerInfo->startTrigger;
    switch (start.type) {
    case START_TRIGGER_TYPE_GPI:
        // Ports count from 1: with two GPIs, ports 1 and 2 pass while 0 and 3 are refused. With no
        // GPIs every port is refused.
        if (start.gpi.port == 0 || start.gpi.port > m_caps.numGPIs)
            return refuse(RFID_API_PARAM_OUT_OF_RANGE, "Start Trigger GPI port: %d is out of range [1-%d]",
                          start.gpi.port, m_caps.numGPIs);
        break;
    case START_TRIGGER_TYPE_HANDHELD:
        if (!IsHandheldReader())
            return refuse(RFID_API_FEATURE_NOT_SUPPORTED,
                          "Handheld trigger is supported only on Handheld Readers");
        // The gun or button trigger arrives as a GPI, so being a handheld reader is not enough
        // without at least one.
        if (m_caps.numGPIs == 0)
            return refuse(RFID_API_FEATURE_NOT_SUPPORTED,
                          "This Handheld Reader does not have GPI support which maps to Gun/Button Trigger");
        break;
    case START_TRIGGER_TYPE_PERIODIC:
        if (start.period == 0)
            return refuse(RFID_API_PARAM_OUT_OF_RANGE, "Period cannot be zero");
        // The start time is optional. When given, a year of 1969 or a month or day of zero is
        // refused; the time of day is not looked at.
        if (start.startTime &&
            (start.startTime->wYear < 1970 || start.startTime->wMonth == 0 || start.startTime->wDay == 0))
            return refuse(RFID_API_PARAM_OUT_OF_RANGE,
                          "Periodic Trigger time stamp should be later than 1/1/1970");
        break;
    default:
        // Types within the range that have no case of their own pass without a look at their
        // fields.
        if (start.type > kLastStartTriggerType)
            return refuse(RFID_API_PARAM_OUT_OF_RANGE, "Start Trigger type: %u is out of range [0-%u]",
                          start.type, kLastStartTriggerType);
        break;
    }
    const STOP_TRIGGER &stop = triggerInfo->stopTrigger;
    // This is the only stop trigger type whose fields are checked; for the others just the type
    // number is tested below.
    if (stop.type == STOP_TRIGGER_TYPE_GPI_WITH_TIMEOUT &&
        (stop.gpi.port == 0 || stop.gpi.port > m_caps.numGPIs))
        return refuse(RFID_API_PARAM_OUT_OF_RANGE, "Stop Trigger GPI port: %d is out of range [1-%d]",
                      stop.gpi.port, m_caps.numGPIs);
    if (stop.type > kLastStopTriggerType)
        return refuse(RFID_API_PARAM_OUT_OF_RANGE, "Stop Trigger type: %u is out of range [0-%u]", stop.type,
                      kLastStopTriggerType);
    return RFID_API_SUCCESS;
}

// The filter's content is not examined, so the parameter has no name: the answer depends on the
// reader's capability alone.
RFID_STATUS CGenericReader::ValidateRSSIFilter(const RSSI_RANGE_FILTER *)
{
    if (m_caps.rssiFilterSupported)
        return RFID_API_SUCCESS;
    m_errors.SetError(RFID_API_PARAM_ERROR, RFIDLINK_SITE("CGenericReader::ValidateRSSIFilter"),
                      "RSSI Filtering is not supported by Reader");
    return RFID_API_PARAM_ERROR;
}

} // namespace rfidlink::core
