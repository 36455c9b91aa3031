// CGenericReader: the configuration operations that need only the reader's
// own stores (tag storage settings, singulation controls, private
// statistics) and event registration, with their checks.
#include "core/generic_reader.h"

#include "events/event_types.h"
#include "platform/event_object.h"

#include <rfidlink/status.h>
#include <rfidlink/tag_data.h>

#include <cstdint>

namespace rfidlink::core {

RFID_STATUS CGenericReader::SetTagStorageSettings(TAG_STORAGE_SETTINGS *settings)
{
    const log::CallSite site = RFIDLINK_SITE("CGenericReader::SetTagStorageSettings");
    const auto refuse = [&](RFID_STATUS status, const char *refusal) {
        m_errors.SetError(status, site, "%s", refusal);
        return status;
    };
    if (settings == nullptr)
        return refuse(RFID_API_PARAM_ERROR, "pTagStorageSettings is a bad pointer");
    if (settings->maxTagCount == 0)
        return refuse(RFID_API_PARAM_ERROR, "Max Tag count should be > 0");
    if (settings->maxSizeMemoryBank == 0)
        return refuse(RFID_API_PARAM_ERROR, "Max size of the memory bank should be > 0");
    if (settings->maxSizeMemoryBank % 2 != 0) {
        m_errors.SetError(RFID_API_PARAM_ERROR, site,
                          "Max size of the memory bank expected in multiples of %d", 2);
        return RFID_API_PARAM_ERROR;
    }
    // Every record allocated afterwards gets buffers of these sizes, filled
    // with zeros at each allocation and at each tag fetched into it, so they
    // are bounded by what a tag can hold.
    if (settings->maxSizeMemoryBank > TAG_STORAGE_MAX_SIZE_MEMORY_BANK) {
        m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE, site, "Max size of the memory bank should be <= %u",
                          TAG_STORAGE_MAX_SIZE_MEMORY_BANK);
        return RFID_API_PARAM_OUT_OF_RANGE;
    }
    if (settings->maxSizeEPC == 0)
        return refuse(RFID_API_PARAM_ERROR, "Max size of the EPC bank should be > 0");
    if (settings->maxSizeEPC > TAG_STORAGE_MAX_SIZE_EPC) {
        m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE, site, "Max size of the EPC bank should be <= %u",
                          TAG_STORAGE_MAX_SIZE_EPC);
        return RFID_API_PARAM_OUT_OF_RANGE;
    }
    m_data.EventManager()->SetTagStorageSettings(*settings);
    m_data.TagMemoryManager()->SetTagSizes(settings->maxSizeEPC, settings->maxSizeMemoryBank);
    return RFID_API_SUCCESS;
}

RFID_STATUS CGenericReader::SetSingulationControl(uint16_t antenna, const SINGULATION_CONTROL *control)
{
    if (control == nullptr)
        return RFID_API_PARAM_ERROR;
    if (antenna != 0 && !IsValidAntenna(antenna))
        return RFID_API_PARAM_OUT_OF_RANGE;
    if (control->stateAware && !m_data.limits.stateAwareSingulationSupported) {
        m_errors.SetError(RFID_API_PARAM_ERROR, RFIDLINK_SITE("CGenericReader::SetSingulationControl"),
                          "StateAwareSingulation is not supported by Reader");
        return RFID_API_PARAM_ERROR;
    }
    // Kept for the next ROSpec, which carries it to the reader.
    return m_data.SetSingulationControl(antenna, *control);
}

RFID_STATUS CGenericReader::GetRfidPrivateStats(RFID_PRIVATE_STATS *stats)
{
    if (stats == nullptr)
        return RFID_API_PARAM_ERROR;
    if (!m_data.GetPrivateStats(*stats)) {
        m_errors.SetError(RFID_API_GET_CAP_FAILED, RFIDLINK_SITE("CGenericReader::GetRfidPrivateStats"),
                          "RFID Stats is not available");
        return RFID_API_GET_CAP_FAILED;
    }
    return RFID_API_SUCCESS;
}

RFID_STATUS CGenericReader::RegisterEventNotification(RFID_EVENT_TYPE type, RFID_EVENT_HANDLE handle)
{
    const log::CallSite site = RFIDLINK_SITE("CGenericReader::RegisterEventNotification");
    const std::optional<events::EventTypeInfo> info = events::FindEventType(type);
    if (!info) {
        m_errors.SetError(RFID_API_PARAM_ERROR, site, "Registration Event type %d is invalid", type);
        return RFID_API_PARAM_ERROR;
    }
    // NULL deregisters. Anything else must be a live event of the library:
    // a closed or made-up handle would be stored and then fail every signal
    // in silence, and the reader's notifications would be switched on for it.
    // An event closed after this check is only noticed at its first signal.
    const bool on = handle != nullptr;
    const auto handleValue = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handle));
    if (on && !platform::EventObject::FromHandle(handle)) {
        m_errors.SetError(RFID_API_PARAM_ERROR, site, "Registration Event object %lx is invalid",
                          handleValue);
        return RFID_API_PARAM_ERROR;
    }
    // The line shows the value the application holds, so that it can be
    // matched with the application's own logs; it leaks no address.
    const auto traceRegistration = [&] {
        if (m_errors.IsTracing(log::kTraceInfo))
            m_errors.Write(log::kTraceInfo, site, "%.*s - Object = %lx", static_cast<int>(info->name.size()),
                           info->name.data(), handleValue);
    };

    RFID_STATUS status = RFID_API_SUCCESS;
    if (type == HANDHELD_TRIGGER_EVENT) {
        // The trigger of a handheld arrives as a GPI change of the reader.
        if (!IsHandheldReader()) {
            m_errors.SetError(RFID_API_FEATURE_NOT_SUPPORTED, site,
                              "Handheld trigger is supported only on Handheld Readers");
            return RFID_API_FEATURE_NOT_SUPPORTED;
        }
        status = m_session->registerGPIEventNotification(on);
        traceRegistration();
    } else {
        traceRegistration();
        if (type == GPI_EVENT)
            status = m_session->registerGPIEventNotification(on);
        else if (type == ANTENNA_EVENT)
            status = m_session->registerAntennaEventNotification(on);
    }
    if (status != RFID_API_SUCCESS)
        return status;
    m_data.EventManager()->SetEventHandle(type, handle);
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::core
