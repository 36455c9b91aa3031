// Radio firmware and radio configuration updates (vendor messages): an update
// runs for a while of reader time (scaled like every other duration) and its
// progress is asked for with QUON_GET_RADIO_UPDATE_STATUS. The emulator never
// opens the file named; it only checks the path is one a reader could take.
#include <algorithm>

#include "llrp_vendor/vendor_defs.h"
#include "sim/session_ops.h"

namespace rfidlink::sim {

using namespace rfidlink::llrp;

namespace {

namespace VM = llrp_vendor::VendorMsg;
namespace VP = llrp_vendor::VendorParam;
namespace VF = llrp_vendor::VendorField;

// Reader time an update takes; a firmware image is much the larger.
constexpr uint64_t kFirmwareUpdateMs = 20000, kConfigUpdateMs = 5000;
// The longest path a reader's file system takes, without the terminating zero.
constexpr std::size_t kMaxPathBytes = 260;
// The path's place among the message's fields (after vendor and subtype).
constexpr uint16_t kPathFieldNum = 2;

uint8_t PercentDone(const RadioUpdate &update, SimClock::time_point now)
{
    if (update.takes <= SimClock::duration::zero() || now >= update.startedAt + update.takes)
        return 100;
    const auto elapsed = std::max(now - update.startedAt, SimClock::duration::zero());
    return static_cast<uint8_t>(elapsed * 100 / update.takes);
}

// Why the path is not one to update from, or nullptr.
const char *PathProblem(std::span<const uint8_t> path)
{
    // The client sends the path with its terminating zero.
    if (!path.empty() && path.back() == 0)
        path = path.first(path.size() - 1);
    if (path.empty())
        return "the update needs a file path";
    if (path.size() > kMaxPathBytes)
        return "the file path is longer than the reader takes";
    if (std::find(path.begin(), path.end(), uint8_t{0}) != path.end())
        return "the file path holds a zero byte";
    return nullptr;
}

void StartUpdate(ReaderSession &s, const Message &request, SimClock::time_point now, Outbox &out)
{
    const bool firmware = request.Is(VM::QUON_UPDATE_RADIO_FIRMWARE);
    Message response(firmware ? VM::QUON_UPDATE_RADIO_FIRMWARE_RESPONSE
                              : VM::QUON_UPDATE_RADIO_CONFIG_RESPONSE,
                     SessionOps::AnswerId(s, request));
    std::optional<RadioUpdate> &update = SessionOps::StateOf(s).radioUpdate;
    if (const char *problem =
            PathProblem(request.Bytes(firmware ? VF::FirmwareFilePath : VF::ConfigFilePath))) {
        AddStatus(response, StatusCode::M_FieldError, problem);
        response.Child(Param::LLRPStatus)
            ->Add(Param::FieldError)
            .Set(Field::FieldNum, kPathFieldNum)
            .Set(Field::ErrorCode, StatusCode::A_OutOfRange);
    } else if (update && PercentDone(*update, now) < 100) {
        AddStatus(response, StatusCode::R_DeviceError, "a radio update is already running");
    } else {
        update =
            RadioUpdate{firmware, now, SessionOps::Scaled(s, firmware ? kFirmwareUpdateMs : kConfigUpdateMs)};
        AddStatus(response, StatusCode::M_Success);
    }
    Emit(response, out);
}

void UpdateStatus(ReaderSession &s, const Message &request, SimClock::time_point now, Outbox &out)
{
    const std::optional<RadioUpdate> &update = SessionOps::StateOf(s).radioUpdate;
    Message response(VM::QUON_GET_RADIO_UPDATE_STATUS_RESPONSE, SessionOps::AnswerId(s, request));
    AddStatus(response, StatusCode::M_Success);
    const uint8_t percent = update ? PercentDone(*update, now) : 0;
    const char *what = update && update->firmware ? "radio firmware" : "radio configuration";
    const std::string description = !update         ? std::string("no radio update has been started")
                                    : percent < 100 ? std::string("updating the ") + what
                                                    : std::string("the ") + what + " update is complete";
    response.Add(VP::QuonRadioUpdateStatusInfo)
        .Set(VF::PercentageComplete, percent)
        .Set(VF::RadioUpdateStatusCode, uint8_t{0})
        .SetText(VF::StatusDescription, description);
    Emit(response, out);
}

} // namespace

bool SessionOps::RadioUpdateMessage(ReaderSession &s, const Message &request, Now now, Outbox &out)
{
    if (request.Is(VM::QUON_UPDATE_RADIO_FIRMWARE) || request.Is(VM::QUON_UPDATE_RADIO_CONFIG)) {
        StartUpdate(s, request, now, out);
        return true;
    }
    if (request.Is(VM::QUON_GET_RADIO_UPDATE_STATUS)) {
        UpdateStatus(s, request, now, out);
        return true;
    }
    return false;
}

} // namespace rfidlink::sim
