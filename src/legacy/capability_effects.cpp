// Effects of capabilities on the reader and on the shared capability block.
#include "legacy/capability_effects.h"

#include "legacy/read_commands.h"

#include <algorithm>
#include <cwctype>

namespace rfidlink::legacy {
namespace {

// Index into a table of `count` entries for an attenuation of 0 (last index) to 255 (index 0).
uint16_t AttenuationIndex(uint32_t count, uint32_t value)
{
    // An empty table has no last index, and count - 1 would wrap.
    if (count == 0)
        return 0;
    const uint32_t last = count - 1;
    // With 11 entries the last index is 10: attenuation 0 gives 10, 128 gives 10 - 1280 / 255 = 5,
    // and 255 gives 0. Values above 255 count as 255, which keeps the subtraction from going below
    // zero.
    return static_cast<uint16_t>(last - (std::min<uint32_t>(value, 255) * last) / 255);
}

// The three settings travel together in the reader's API, so a change to one must hand back the
// other two as they were read.
struct AntennaConfig {
    uint16_t receive = 0;
    uint16_t transmit = 0;
    uint16_t frequency = 0;
};

// Asks for the antenna with index numAntennas - 1. The test for zero antennas keeps that index
// from wrapping. On false the caller must not use the values.
bool ReadAntennaConfig(ReaderContext &context, AntennaConfig &config)
{
    if (!context.readerOpen || context.readerCaps.numAntennas == 0)
        return false;
    return RFID_GetAntennaConfig(context.reader, static_cast<uint16_t>(context.readerCaps.numAntennas - 1),
                                 &config.receive, &config.transmit, &config.frequency) == RFID_API_SUCCESS;
}

void MirrorBytes(uint8_t *target, std::size_t capacity, const std::vector<uint32_t> &elements)
{
    // The whole field is cleared first, so a shorter list leaves no bytes of a longer one.
    // Elements beyond the capacity are dropped, and each is narrowed to a byte.
    std::fill_n(target, capacity, 0);
    for (std::size_t i = 0; i < elements.size() && i < capacity; ++i)
        target[i] = static_cast<uint8_t>(elements[i]);
}

} // namespace

// The returned function holds a reference to the context and must not outlive it. The firmware
// text is parsed only when a check calls the function, not here.
CapabilityStore::Context CheckContext(ReaderContext &context)
{
    return {[&context] {
        const RFID_CAPS_BLOCK &caps = context.shared->Caps();
        uint32_t major = 0;
        // Takes the leading digits: "4.12" gives 4, and a text that starts with no digit gives 0.
        // The limit of 100000 keeps the next multiplication far inside 32 bits, however many
        // digits follow.
        for (std::size_t i = 0; i < std::size(caps.firmware) && std::iswdigit(caps.firmware[i]); ++i)
            major = std::min<uint32_t>(major * 10 + static_cast<uint32_t>(caps.firmware[i] - L'0'), 100000);
        return major;
    }};
}

void ApplyCap(ReaderContext &context, uint32_t id)
{
    RFID_CAPS_BLOCK &shared = context.shared->Caps();
    // Works from the table and not from the caller's input, so it sees values already checked and
    // masked. An empty list counts as 0 wherever a single value is needed.
    const std::vector<uint32_t> elements = context.caps.Elements(id);
    const uint32_t first = elements.empty() ? 0 : elements[0];
    switch (id) {
    case RFID_READCAP_RF_ATTENUATION: {
        // The block is updated even when no reader is open; only the antenna calls depend on one.
        shared.attenuation = first;
        AntennaConfig config;
        if (!ReadAntennaConfig(context, config))
            break;
        const uint32_t count = context.readerCaps.receiveSensitivityTable.numValues;
        // Element i goes to the antenna with index i, while transmit power and frequency come from
        // the one antenna read above.
        for (std::size_t i = 0; i < elements.size(); ++i)
            RFID_SetAntennaConfig(context.reader, static_cast<uint16_t>(i),
                                  AttenuationIndex(count, elements[i]), config.transmit, config.frequency);
        break;
    }
    case RFID_WRITECAP_RF_ATTENUATION: {
        AntennaConfig config;
        if (ReadAntennaConfig(context, config))
            RFID_SetAntennaConfig(
                context.reader, 0, config.receive,
                AttenuationIndex(context.readerCaps.transmitPowerLevelTable.numValues, first),
                config.frequency);
        break;
    }
    case RFID_TAGCAP_SUPPORTED_TYPES:
        MirrorBytes(shared.supportedTypes, std::size(shared.supportedTypes), elements);
        break;
    case RFID_TAGCAP_ENABLED_TYPES:
        MirrorBytes(shared.enabledTypes, std::size(shared.enabledTypes), elements);
        break;
    case RFID_DEVCAP_ANTENNA_SEQUENCE: {
        // At most 63 entries are kept, so that the end mark 255 has room as the 64th. The sequence
        // {1, 2} is mirrored as 1, 2, 255, and an empty one as 255 alone.
        std::vector<uint32_t> sequence(elements.begin(),
                                       elements.begin() + std::min<std::size_t>(elements.size(), 63));
        sequence.push_back(255);
        MirrorBytes(shared.antennaSequence, std::size(shared.antennaSequence), sequence);
        shared.firstAntenna = static_cast<uint8_t>(first);
        break;
    }
    case RFID_READCAP_READMODE:
        // Only 0 and 1 send a command, and only to an open reader. Any other value stays in the
        // table without effect here.
        if (context.readerOpen && (first == 0 || first == 1))
            SendReadCommand(context, first == 1 ? ReadCommand::StartContinuous : ReadCommand::StopContinuous);
        break;
    case RFID_DEVCAP_POWERSTATE:
        shared.powerState = first;
        break;
    case RFID_DEVCAP_PORT_NUMBER:
        shared.port = first;
        break;
    case RFID_DEVCAP_BAUDRATE:
        shared.baudRate = first;
        break;
    case RFID_DEVCAP_READERNUMBER:
        shared.readerNumber = static_cast<uint8_t>(first);
        break;
    case RFID_DEVCAP_DEVICETYPE:
        shared.deviceType = first;
        break;
    default:
        break;
    }
}

void SetAndApply(ReaderContext &context, uint32_t id, const std::vector<uint32_t> &elements)
{
    // The table must be written first, because ApplyCap() reads the value back from it.
    context.caps.SetInternal(id, elements);
    ApplyCap(context, id);
}

} // namespace rfidlink::legacy
