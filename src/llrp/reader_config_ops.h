// ReaderConfigOps: the reader configuration queries and the settings the
// session makes at connect and undoes before a disconnect. Queries: the
// configuration state value and the reader's identity. Settings: the event
// notifications (antennas, GPI, ROSpecs, buffer levels, reader exceptions),
// events and reports enabled and asked for, and the vendor steps (tag purge,
// RSSI filter, the NXP set-quiet and reset-quiet command option).
//
// Called by the application thread (connect, the reader core) and by the
// processing thread (the event handlers).
#pragma once

#include "llrp/session_ops.h"

#include <rfidlink/status.h>

#include <cstdint>
#include <string>

namespace rfidlink::llrp {

class ReaderConfigOps final : private SessionOps {
public:
    explicit ReaderConfigOps(SessionCore &core) : SessionOps(core) {}

    // All and Identification keep the response as the cached reader
    // configuration; LLRPConfigurationStateValue takes its value into the
    // session's copy.
    RFID_STATUS getConfigurations(GetReaderConfigRequestedData requestedData);
    // From the cached configuration, read first when there is none.
    RFID_STATUS GetReaderID(uint32_t &idType, std::wstring &text);

    RFID_STATUS registerAntennaEventNotification(bool on);
    RFID_STATUS registerGPIEventNotification(bool on);
    // The ROSpec, buffer warning and reader exception events, and whether
    // the reader holds events and reports for a reconnect.
    RFID_STATUS configureReportsAndEvents(bool on);
    RFID_STATUS enableEventsAndReports();
    RFID_STATUS getReport();
    RFID_STATUS purgeTags();
    // NULL: no filter (filtering off).
    RFID_STATUS setQuonRSSIFilter(const RssiRangeFilter *filter);
    // The reader's NXP set-quiet and reset-quiet command option (quiet_commands.cpp);
    // `enabled` is left as it is when the reader's answer lacks it.
    RFID_STATUS getNXPSetAndResetQuietCmdState(bool &enabled);
    RFID_STATUS setNXPSetAndResetQuietCmdState(bool enable);

private:
    RFID_STATUS registerEventNotification(NotificationEventType type, bool on, const char *context,
                                          const char *failureText);
};

} // namespace rfidlink::llrp
