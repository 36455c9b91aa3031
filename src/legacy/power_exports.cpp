// The small reader calls of the older function set: power, reader number,
// reboot, attenuation, transmit channel, GPI detection and firmware flashing.
#include "legacy/capability_effects.h"
#include "legacy/entry_frame.h"
#include "legacy/handle_bookkeeping.h"
#include "legacy/legacy_status.h"
#include "legacy/monitor_signals.h"
#include "legacy/read_commands.h"

#include <rfidlink/legacy.h>

#include <algorithm>
#include <atomic>
#include <cwchar>

using namespace rfidlink::legacy;

namespace {

// Continuous reading stops for a call that talks to the reader, and goes on after.
void PauseAndResume(ReaderContext &context)
{
    (void)SendReadCommand(context, ReadCommand::Pause);
    (void)SendReadCommand(context, ReadCommand::Resume);
}

// Read atomically because other processes map the same block. AfterConnect writes the value when a
// reader is opened.
uint8_t ReaderType(ReaderContext &context)
{
    return std::atomic_ref<uint8_t>(context.shared->Caps().readerType).load();
}

// The transmit attenuation, applied to the reader only when it changes.
void SetTransmitAttenuation(ReaderContext &context, uint8_t value)
{
    // An unchanged value ends here, so repeated calls cause no traffic to the reader.
    if (context.caps.Value(RFID_WRITECAP_RF_ATTENUATION) == value)
        return;
    // Stores one element of one byte. A value the capability store refuses is not applied to the
    // reader either.
    if (context.caps.SetCurrent(RFID_WRITECAP_RF_ATTENUATION, 1, 1, &value, CheckContext(context)) ==
        RFID_SUCCESS)
        ApplyCap(context, RFID_WRITECAP_RF_ATTENUATION);
}

// Looks at this handle's own reader, not at the system-wide open flag. Read mode 1 is the
// continuous one.
bool ContinuousReadingRuns(ReaderContext &context)
{
    return context.readerOpen && context.caps.Value(RFID_READCAP_READMODE) == 1;
}

} // namespace

RFIDLINK_API RFID_STATUS RFID_GetPowerState(RFID_HANDLE32 hHandle, uint8_t *pState)
{
    if (pState == nullptr)
        return RFID_PARAM_ERROR;
    return InFrame(hHandle, OpenCheck::MustBeOpen, [&](EntryFrame &frame) -> RFID_STATUS {
        BOOLEAN power = 0;
        // The caller's variable is written only on success and keeps its old content otherwise.
        const RFID_STATUS status = RFID_GetRadioPowerState(frame.context().reader, &power);
        if (status == RFID_API_SUCCESS)
            *pState = power;
        return MapStatus(status);
    });
}

RFIDLINK_API RFID_STATUS RFID_SetPowerState(RFID_HANDLE32 hHandle, uint32_t state)
{
    // Only the low byte counts: 0x101 is passed on as 1 and 0x100 as 0. The reader's answer is
    // dropped, so once the frame lets the call in, it reports success.
    return InFrame(hHandle, OpenCheck::MustBeOpen, [&](EntryFrame &frame) -> RFID_STATUS {
        (void)RFID_SetRadioPowerState(frame.context().reader, static_cast<BOOLEAN>(state & 0xFFu));
        return RFID_SUCCESS;
    });
}

// Sends nothing to the reader. The frame's checks come first, and with an open reader the answer
// is always RFID_DEVICE_NOT_POWERED.
RFIDLINK_API RFID_STATUS RFID_SetRFPowerState(RFID_HANDLE32 hHandle)
{
    return InFrame(hHandle, OpenCheck::MustBeOpen,
                   [&](EntryFrame &) -> RFID_STATUS { return RFID_DEVICE_NOT_POWERED; });
}

RFIDLINK_API RFID_STATUS RFID_GetRFPowerState(RFID_HANDLE32 hHandle, uint32_t *pState)
{
    if (pState == nullptr)
        return RFID_PARAM_ERROR;
    return InFrame(hHandle, OpenCheck::MustBeOpen, [&](EntryFrame &frame) -> RFID_STATUS {
        // Pauses and resumes reading like a call that talks to the reader, although the state
        // returned is a fixed 0.
        PauseAndResume(frame.context());
        *pState = 0;
        return RFID_SUCCESS;
    });
}

RFIDLINK_API RFID_STATUS RFID_GetReaderNumber(RFID_HANDLE32 hHandle, uint32_t *pNumber)
{
    if (pNumber == nullptr)
        return RFID_PARAM_ERROR;
    return InFrame(hHandle, OpenCheck::MustBeOpen, [&](EntryFrame &frame) -> RFID_STATUS {
        // The number comes from the capability, which AfterConnect sets to 1, and not from the
        // number given to RFID_OpenReader.
        PauseAndResume(frame.context());
        // A success always fills the caller's variable.
        *pNumber = frame.context().caps.Value(RFID_DEVCAP_READERNUMBER);
        return RFID_SUCCESS;
    });
}

// Takes no number and stores none. What it does is interrupt the reading briefly and announce the
// capabilities to a registered monitor.
RFIDLINK_API RFID_STATUS RFID_SetReaderNumber(RFID_HANDLE32 hHandle)
{
    return InFrame(hHandle, OpenCheck::MustBeOpen, [&](EntryFrame &frame) -> RFID_STATUS {
        PauseAndResume(frame.context());
        Announce(*frame.context().shared, MonitorEvent::Capabilities);
        return RFID_SUCCESS;
    });
}

RFIDLINK_API RFID_STATUS RFID_Reboot(RFID_HANDLE32 hHandle)
{
    return InFrame(hHandle, OpenCheck::MustBeOpen, [&](EntryFrame &frame) -> RFID_STATUS {
        // Reading stays paused: the reader is starting again.
        (void)SendReadCommand(frame.context(), ReadCommand::Pause);
        Announce(*frame.context().shared, MonitorEvent::Statistics);
        return RFID_SUCCESS;
    });
}

RFIDLINK_API RFID_STATUS RFID_GetRFAttenuation(RFID_HANDLE32 hHandle, uint8_t *pAttenuation)
{
    // The handle is checked before the pointer, so a bad handle together with a null pointer gives
    // RFID_INVALID_HANDLE. RFID_GetPowerState and its like test the pointer first.
    if (!IsRegistered(hHandle, HandleKind::Reader))
        return RFID_INVALID_HANDLE;
    if (pAttenuation == nullptr)
        return RFID_PARAM_ERROR;
    return InFrame(hHandle, OpenCheck::MustBeOpen, [&](EntryFrame &frame) -> RFID_STATUS {
        ReaderContext &context = frame.context();
        const std::vector<uint32_t> receive = context.caps.Elements(RFID_READCAP_RF_ATTENUATION);
        // Only the first element counts, an empty list reads as 0, and the value is cut to its low
        // eight bits.
        const auto value = static_cast<uint8_t>(receive.empty() ? 0 : receive[0]);
        *pAttenuation = value;
        // Asking has an effect: the receive value is carried over to the transmit side, which
        // changes the reader if the two differed. The shared block and the monitor then get the
        // same value.
        SetTransmitAttenuation(context, value);
        std::atomic_ref<uint32_t>(context.shared->Caps().attenuation).store(value);
        Announce(*context.shared, MonitorEvent::Capabilities);
        return RFID_SUCCESS;
    });
}

RFIDLINK_API RFID_STATUS RFID_SetRFAttenuation(RFID_HANDLE32 hHandle, uint8_t attenuation)
{
    return InFrame(hHandle, OpenCheck::MustBeOpen, [&](EntryFrame &frame) -> RFID_STATUS {
        ReaderContext &context = frame.context();
        // The receive side only records the value; the transmit side sets the reader.
        (void)context.caps.SetCurrent(RFID_READCAP_RF_ATTENUATION, 1, 1, &attenuation, CheckContext(context));
        // Runs even if the receive side refused the value. The announcement below goes out whether
        // or not anything changed.
        SetTransmitAttenuation(context, attenuation);
        Announce(*context.shared, MonitorEvent::Capabilities);
        return RFID_SUCCESS;
    });
}

RFIDLINK_API RFID_STATUS RFID_SelectTxChannel(RFID_HANDLE32 hHandle, uint8_t channel)
{
    // No open check by the frame, so that the tests below set the order of errors: a reader of
    // another type is reported first, then a bad channel, and a closed reader last.
    return InFrame(hHandle, OpenCheck::None, [&](EntryFrame &frame) -> RFID_STATUS {
        ReaderContext &context = frame.context();
        if (ReaderType(context) != 2)
            return RFID_UNKNOWN_CMD_CODE;
        // Channels 1 to 15 are accepted.
        if (channel == 0 || channel > 15)
            return RFID_PARAM_ERROR;
        // The system-wide flag is tested, so a reader opened through another handle is enough.
        if (context.shared->OpenFlag() == 0)
            return RFID_PORT_OPEN_ERROR;
        std::atomic_ref<uint8_t>(context.shared->Caps().txChannel).store(channel);
        return RFID_SUCCESS;
    });
}

RFIDLINK_API RFID_STATUS RFID_SetGPIDetection(RFID_HANDLE32 hHandle, RFID_EVENT_HANDLE event,
                                              uint32_t portMask)
{
    // Under the handle lock, so that the reader cannot close between the ports.
    return InFrame(hHandle, OpenCheck::None, [&](EntryFrame &frame) -> RFID_STATUS {
        ReaderContext &context = frame.context();
        // Without a reader on this handle there are no ports to set, and that counts as success.
        if (!context.readerOpen)
            return RFID_SUCCESS;
        // At most eight ports are handled, so the mask's bits above bit 7 have no effect.
        const auto ports = static_cast<uint16_t>(std::min<uint32_t>(context.readerCaps.numGPIs, 8));
        RFID_STATUS last = RFID_API_SUCCESS;
        for (uint16_t port = 1; port <= ports; ++port) {
            // Bit 0 stands for port 1. With four ports, a mask of 0x5 enables ports 1 and 3 and
            // disables 2 and 4.
            const bool enable = (portMask & (1u << (port - 1))) != 0;
            last = RFID_EnableGPIPort(context.reader, port, enable ? TRUE : FALSE);
            // The event is registered only after its port was enabled, and the result of
            // registering does not reach the caller.
            if (enable && last == RFID_API_SUCCESS)
                (void)RFID_RegisterEventNotification(context.reader, GPI_EVENT, event);
        }
        // This is the status of the last port handled. With no ports the loop does not run and the
        // initial success is mapped.
        return MapStatus(last);
    });
}

RFIDLINK_API RFID_STATUS RFID_FlashFirmware(RFID_HANDLE32 hHandle, const WCHAR *path)
{
    if (path == nullptr || path[0] == L'\0')
        return RFID_PARAM_ERROR;
    return InFrame(hHandle, OpenCheck::MustBeOpen, [&](EntryFrame &frame) -> RFID_STATUS {
        ReaderContext &context = frame.context();
        // Tested before the path is stored, so a refused call leaves the earlier path in place.
        if (ContinuousReadingRuns(context))
            return RFID_ENGINE_BUSY;
        // Kept for the application's sake; this reader takes no firmware from here.
        context.bookkeeping->firmwareFile.assign(path, wcsnlen(path, kMaxFirmwareFile));
        // By now the path is recorded, cut to kMaxFirmwareFile characters, and nothing has been
        // sent to the reader.
        return RFID_UNKNOWN_ERROR;
    });
}

RFIDLINK_API RFID_STATUS RFID_FlashFirmwareStop(RFID_HANDLE32 hHandle)
{
    // No flashing ever runs, so there is nothing to stop. Only the handle is checked, and the call
    // also succeeds with no reader open.
    return IsRegistered(hHandle, HandleKind::Reader) ? RFID_SUCCESS : RFID_INVALID_HANDLE;
}
