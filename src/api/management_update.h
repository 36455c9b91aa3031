// What the update exports share: the progress monitor started after an
// update began, and its status read without asking the reader.
#pragma once

#include "api/reader_registry.h"
#include "rm/update_monitor.h"

namespace rfidlink::api {

// After an update operation: its failure as it is, else the monitor's start
// (RFID_API_UPDATE_IN_PROGRESS while an earlier update is still monitored).
inline RFID_STATUS StartMonitorAfter(RmHandler &handler, RFID_STATUS status)
{
    if (status != RFID_API_SUCCESS)
        return status;
    rm::CRMSoftwareUpdate *monitor = handler.UpdateMonitor();
    return monitor != nullptr ? monitor->StartMonitorRMUpdate() : RFID_API_SUCCESS;
}

// The monitor's last status; a handler without monitor answers itself.
inline RFID_STATUS MonitoredUpdateStatus(RmHandler &handler, UPDATE_STATUS_INFO &status)
{
    rm::CRMSoftwareUpdate *monitor = handler.UpdateMonitor();
    return monitor != nullptr ? monitor->GetRMUpdateStatus(status) : handler.GetUpdateStatus(status);
}

} // namespace rfidlink::api
