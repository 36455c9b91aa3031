// CGenericReader: the configuration operations that need only the reader's
// own stores (tag storage settings, singulation controls, private
// statistics) and event registration, with their checks.
#include "core/generic_reader.h"

#include "events/event_types.h"

#include <rfidlink/status.h>

#include <cstdint>

namespace rfidlink::core {

RFID_STATUS CGenericReader::SetTagStorageSettings(TAG_STORAGE_SETTINGS *settings)
{
    const log::CallSite site = RFIDLINK_SITE("CGenericReader::SetTagStorageSettings");
    const char *refusal = nullptr;
    if (settings == nullptr)
        refusal = "pTagStorageSettings is a bad pointer";
    else if (settings->maxTagCount == 0)
        refusal = "Max Tag count should be > 0";
    else if (settings->maxSizeMemoryBank == 0)
        refusal = "Max size of the memory bank should be > 0";
    else if (settings->maxSizeMemoryBank % 2 != 0) {
        m_errors.SetError(RFID_API_PARAM_ERROR, site,
                          "Max size of the memory bank expected in multiples of %d", 2);
        return RFID_API_PARAM_ERROR;
    } else if (settings->maxSizeEPC == 0)
        refusal = "Max size of the EPC bank should be > 0";
    if (refusal != nullptr) {
        m_errors.SetError(RFID_API_PARAM_ERROR, site, "%s", refusal);
        return RFID_API_PARAM_ERROR;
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
    const bool on = handle != nullptr;
    const auto traceRegistration = [&] {
        if (m_errors.IsTracing(log::kTraceInfo))
            m_errors.Write(log::kTraceInfo, site, "%.*s - Object = %lx", static_cast<int>(info->name.size()),
                           info->name.data(),
                           static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handle)));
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
