// CGenericReader: the reader settings that go to the reader. Each checks
// the caller's values first, and turns the caller's positions in the
// capability tables into the reader's own entry indexes and back.
#include "core/generic_reader.h"

#include "events/event_manager.h"

#include <rfidlink/status.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace rfidlink::core {

namespace {

// Position of `value` in `entries`, if it is there.
std::optional<uint16_t> PositionOf(const std::vector<uint16_t> &entries, uint16_t value)
{
    // A linear search in which the first match wins if a value occurs twice. With entries {5, 8,
    // 12}, 8 gives position 1 and 9 gives no position.
    const auto at = std::find(entries.begin(), entries.end(), value);
    if (at == entries.end())
        return std::nullopt;
    return static_cast<uint16_t>(at - entries.begin());
}

uint16_t CountOf(std::size_t size)
{
    // Clamps before narrowing: a plain cast would turn 65536 entries into a count of 0, and every
    // index would then be refused.
    return static_cast<uint16_t>(std::min<std::size_t>(size, UINT16_MAX));
}

} // namespace

void CGenericReader::RefreshCapabilityTables()
{
    // A refresh that fails leaves the tables as they were; the checks use what is there.
    m_session->PopulateReaderCapabilityTables();
}

RFID_STATUS CGenericReader::GetAntennaConfig(uint16_t antenna, uint16_t *receiveSensitivityIndex,
                                             uint16_t *transmitPowerIndex, uint16_t *transmitFrequencyIndex)
{
    if (!IsValidAntenna(antenna))
        return RFID_API_PARAM_OUT_OF_RANGE;
    // The tables have to be filled before the reader's entry indexes can be turned into positions
    // below.
    RefreshCapabilityTables();
    uint16_t receiveSensitivity = 0, transmitPower = 0, frequency = 0;
    const RFID_STATUS status =
        m_session->getAntennaRFSettings(antenna, receiveSensitivity, transmitPower, frequency);
    if (status != RFID_API_SUCCESS)
        return status;
    // Only sensitivity and power are translated into positions. The frequency goes back as the
    // session gave it, just as SetAntennaConfig sends it on untranslated.
    const llrp::CapabilityTables &tables = m_sessionData.tables;
    *transmitFrequencyIndex = frequency;
    // A value the tables do not hold leaves the caller's variable as it was.
    if (auto position = PositionOf(tables.receiveSensitivityIndexes, receiveSensitivity))
        *receiveSensitivityIndex = *position;
    if (auto position = PositionOf(tables.transmitPowerIndexes, transmitPower))
        *transmitPowerIndex = *position;
    // Success is returned even when a value had no position, so the status alone does not tell the
    // caller whether both index variables were written.
    return RFID_API_SUCCESS;
}

RFID_STATUS CGenericReader::SetAntennaConfig(uint16_t antenna, uint16_t receiveSensitivityIndex,
                                             uint16_t transmitPowerIndex, uint16_t transmitFrequencyIndex)
{
    const log::CallSite site = RFIDLINK_SITE("CGenericReader::SetAntennaConfig");
    // Antenna 0 skips the validity check and reaches the session as 0; GetAntennaConfig makes no
    // such exception.
    if (antenna != 0 && !IsValidAntenna(antenna))
        return RFID_API_PARAM_OUT_OF_RANGE;
    RefreshCapabilityTables();
    const llrp::CapabilityTables &tables = m_sessionData.tables;
    // An empty table gives a count of 0, so every index is refused further down. That is what
    // keeps a failed refresh from leading to a read past the end of a table.
    const uint16_t sensitivities = CountOf(tables.receiveSensitivityIndexes.size());
    const uint16_t powers = CountOf(tables.transmitPowerIndexes.size());
    // The two range messages are recorded and the call goes on: a later
    // refusal replaces them.
    if (receiveSensitivityIndex >= sensitivities)
        m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE, site,
                          "receiveSensitivityIndex:%d is out of Range [0-%d]", receiveSensitivityIndex,
                          sensitivities);
    if (transmitPowerIndex >= powers)
        m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE, site, "transmitPowerIndex:%d is out of Range [0-%d]",
                          transmitPowerIndex, powers);
    // The meaning of transmitFrequencyIndex depends on the reader. With hopping it is a
    // hopTableID, looked up by value and not by position; without hopping it counts from 1, so
    // three fixed frequencies accept 1 to 3 and refuse 0 and 4.
    if (tables.hoppingEnabled) {
        const bool known =
            std::any_of(tables.hopTables.begin(), tables.hopTables.end(),
                        [&](const FREQ_HOP_TABLE &t) { return t.hopTableID == transmitFrequencyIndex; });
        if (!known) {
            m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE, site, "%s", "parameter is out of Range");
            return RFID_API_PARAM_OUT_OF_RANGE;
        }
    } else if (transmitFrequencyIndex == 0 || transmitFrequencyIndex > tables.fixedFrequencies.size()) {
        m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE, site,
                          "transmitFrequencyIndex:%d is out of Range [1-%d]", transmitFrequencyIndex,
                          CountOf(tables.fixedFrequencies.size()));
        return RFID_API_PARAM_OUT_OF_RANGE;
    }
    // The refusals for sensitivity and power come after the frequency check, so a bad frequency is
    // the one reported when several values are wrong. If only these two are wrong, sensitivity is
    // reported.
    if (receiveSensitivityIndex >= sensitivities) {
        m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE, site, "rfReceiverIndex:%d is out of Range",
                          receiveSensitivityIndex);
        return RFID_API_PARAM_OUT_OF_RANGE;
    }
    if (transmitPowerIndex >= powers) {
        m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE, site, "txPowerIndex:%d is out of Range",
                          transmitPowerIndex);
        return RFID_API_PARAM_OUT_OF_RANGE;
    }
    // Both positions are known to be in range here, so the direct element access depends on the
    // two checks above. With transmitPowerIndexes {5, 8, 12}, position 1 sends 8, the reverse of
    // the lookup in GetAntennaConfig.
    return m_session->setAntennaRFSettings(antenna, tables.receiveSensitivityIndexes[receiveSensitivityIndex],
                                           tables.transmitPowerIndexes[transmitPowerIndex],
                                           transmitFrequencyIndex);
}

RFID_STATUS CGenericReader::GetRFMode(uint16_t antenna, uint32_t *rfModeTableIndex, uint32_t *tari)
{
    if (!IsValidAntenna(antenna))
        return RFID_API_PARAM_OUT_OF_RANGE;
    uint32_t index = 0, value = 0;
    const RFID_STATUS status = m_session->getRFMode(antenna, index, value);
    // The caller's variables are written together, and only on success. The mode index needs no
    // translation, since SetRFMode also passes it to the session unchanged.
    if (status == RFID_API_SUCCESS) {
        *rfModeTableIndex = index;
        *tari = value;
    }
    return status;
}

RFID_STATUS CGenericReader::SetRFMode(uint16_t antenna, uint32_t rfModeTableIndex, uint32_t tari)
{
    const log::CallSite site = RFIDLINK_SITE("CGenericReader::SetRFMode");
    // Without a stored capabilities response there is nothing to check the mode against. This path
    // writes a trace warning and does not set the last error.
    if (!m_sessionData.capabilitiesResponse.Get()) {
        RFIDLINK_TRACE_WARNING(m_errors, "CGenericReader::SetRFMode", "GetReaderCapsResponse is NULL");
        return RFID_API_GET_CAP_FAILED;
    }
    // Unlike RefreshCapabilityTables, a failure to build the tables ends the call here.
    if (RFID_STATUS status = m_session->PopulateReaderCapabilityTables(); status != RFID_API_SUCCESS)
        return status;
    RFID_STATUS status = RFID_API_SUCCESS;
    // The refusal is held back, not returned at once, so that the mode index is checked too and
    // its error recorded. Nothing is sent to the reader in either case.
    if (antenna != 0 && !IsValidAntenna(antenna))
        status = RFID_API_PARAM_OUT_OF_RANGE;
    const llrp::CapabilityTables &tables = m_sessionData.tables;
    // A static empty list gives the reference below something that outlives the statement. With no
    // mode tables the size is then 0 and every index is refused; otherwise only the first table is
    // used.
    static const std::vector<RF_MODE_TABLE_ENTRY> kNoModes;
    const std::vector<RF_MODE_TABLE_ENTRY> &modes =
        tables.rfModeEntries.empty() ? kNoModes : tables.rfModeEntries[0];
    if (rfModeTableIndex >= modes.size()) {
        // The size is cast to int before 1 is subtracted, because an unsigned size of 0 would wrap
        // to a huge upper bound.
        m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE, site, "rfModeTableIndex %d is out of the Range[0-%d]",
                          rfModeTableIndex, static_cast<int>(modes.size()) - 1);
        status = RFID_API_PARAM_OUT_OF_RANGE;
    }
    if (status != RFID_API_SUCCESS)
        return status;
    const RF_MODE_TABLE_ENTRY &mode = modes[rfModeTableIndex];
    // A mode whose minimum and maximum are equal has one fixed Tari. If both are 25, then 25 and 0
    // pass, while 20 is refused with RFID_API_PARAM_ERROR and not as out of range.
    if (tari != 0 && mode.minTariValue == mode.maxTariValue && tari != mode.minTariValue) {
        m_errors.SetError(RFID_API_PARAM_ERROR, site,
                          "Tari %d cannot be set if the index %d does not have a Range[%d-%d]", tari,
                          rfModeTableIndex, mode.minTariValue, mode.maxTariValue);
        return RFID_API_PARAM_ERROR;
    }
    // Both ends of the range are allowed: for 10 to 20, 20 passes and 21 is refused. A Tari of 0
    // skips both checks and is sent as 0.
    if (tari != 0 && (tari < mode.minTariValue || tari > mode.maxTariValue)) {
        m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE, site, "Tari %d is out of the Range[%d-%d]", tari,
                          mode.minTariValue, mode.maxTariValue);
        return RFID_API_PARAM_OUT_OF_RANGE;
    }
    status = m_session->setRFMode(antenna, rfModeTableIndex, tari);
    // Traced whether or not the session accepted the values, so this line in a log does not prove
    // that the mode was set.
    RFIDLINK_TRACE_INFO(m_errors, "CGenericReader::SetRFMode", "antennaID:%d Index:%d tari:%d", antenna,
                        rfModeTableIndex, tari);
    return status;
}

RFID_STATUS CGenericReader::GetDutyCycle(uint16_t *index)
{
    RefreshCapabilityTables();
    // Support is judged by the presence of the table, not by a capability flag, so the refresh has
    // to come first.
    if (!m_sessionData.tables.dutyCycleTable) {
        m_errors.SetError(RFID_API_FEATURE_NOT_SUPPORTED, RFIDLINK_SITE("CGenericReader::GetDutyCycle"), "%s",
                          "DutyCycle not supported");
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    uint16_t value = 0;
    const RFID_STATUS status = m_session->getDutyCycle(value);
    if (status == RFID_API_SUCCESS)
        *index = value;
    return status;
}

RFID_STATUS CGenericReader::SetDutyCycle(uint16_t index)
{
    const log::CallSite site = RFIDLINK_SITE("CGenericReader::SetDutyCycle");
    RefreshCapabilityTables();
    const llrp::CapabilityTables &tables = m_sessionData.tables;
    if (!tables.dutyCycleTable) {
        m_errors.SetError(RFID_API_FEATURE_NOT_SUPPORTED, site, "%s", "DutyCycle not supported");
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    // Positions run from 0, so a count of 4 accepts 0 to 3, and a count of 0 refuses every index.
    const uint16_t count = tables.dutyCycleTable->numValues;
    if (index >= count) {
        m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE, site, "dutyCycleIndex: %d is out of range [0-%d]",
                          index, count - 1);
        return RFID_API_PARAM_OUT_OF_RANGE;
    }
    // The index is sent as the caller gave it, with no translation like the one for antenna
    // settings.
    return m_session->setDutyCycle(index);
}

RFID_STATUS CGenericReader::GetRadioPowerState(BOOLEAN *state)
{
    // Answered from the capability fields the reader object holds, so an unsupported request is
    // refused without asking the session.
    if (!m_caps.radioPowerControlSupported) {
        m_errors.SetError(RFID_API_FEATURE_NOT_SUPPORTED, RFIDLINK_SITE("CGenericReader::GetRadioPowerState"),
                          "%s", "GetRadioPowerState not supported");
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    bool on = false;
    const RFID_STATUS status = m_session->getRadioPowerState(on);
    if (status == RFID_API_SUCCESS)
        *state = on ? TRUE : FALSE;
    return status;
}

RFID_STATUS CGenericReader::SetRadioPowerState(BOOLEAN state)
{
    if (!m_caps.radioPowerControlSupported) {
        m_errors.SetError(RFID_API_FEATURE_NOT_SUPPORTED, RFIDLINK_SITE("CGenericReader::SetRadioPowerState"),
                          "%s", "SetRadioPowerState not supported");
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    // Any value other than FALSE switches the radio on, not just TRUE.
    return m_session->setRadioPowerState(state != FALSE);
}

RFID_STATUS CGenericReader::GetPhysicalAntennaProperties(uint16_t antenna, BOOLEAN *connected, int32_t *gain)
{
    if (!IsValidAntenna(antenna))
        return RFID_API_PARAM_OUT_OF_RANGE;
    // Locals are needed because the session fills a bool and an int16_t, while the caller passes a
    // BOOLEAN and an int32_t. Widening the gain keeps its sign.
    bool isConnected = false;
    int16_t antennaGain = 0;
    const RFID_STATUS status = m_session->getAntennaProperties(antenna, isConnected, antennaGain);
    if (status == RFID_API_SUCCESS) {
        *connected = isConnected ? TRUE : FALSE;
        *gain = antennaGain;
    }
    return status;
}

RFID_STATUS CGenericReader::ResetConfigToFactoryDefaults()
{
    // The reset must succeed before anything else is touched; if it fails, registrations,
    // pre-filters and tag storage settings stay as they were.
    if (RFID_STATUS status = m_session->resetToFactoryDefaults(); status != RFID_API_SUCCESS)
        return status;
    // The reader forgot what the connection registered and the application set.
    m_session->registerNotificationsAgain();
    // Without an event manager there are no application registrations to restore, and the rest of
    // the reset still runs.
    if (events::CEventManager *events = m_data.EventManager()) {
        // Handheld trigger events depend on the same GPI notification, so either registration is
        // enough to turn it on again.
        if (events->IsEventRegistered(GPI_EVENT) || events->IsEventRegistered(HANDHELD_TRIGGER_EVENT))
            m_session->registerGPIEventNotification(true);
        if (events->IsEventRegistered(ANTENNA_EVENT))
            m_session->registerAntennaEventNotification(true);
    }
    // The status is kept, not returned at once, so that a failure here does not skip the
    // pre-filter and tag storage steps below.
    const RFID_STATUS singulation = m_session->getAllSingulationControls();
    m_data.DeletePreFilter(0, 0);
    // A local copy is needed because SetTagStorageSettings takes a pointer to a record that is not
    // const.
    TAG_STORAGE_SETTINGS defaults = events::CEventManager::DefaultTagStorageSettings();
    SetTagStorageSettings(&defaults);
    // Once the reset itself has succeeded, only the singulation status decides the result; the
    // statuses of the other steps are not passed on.
    return singulation;
}

} // namespace rfidlink::core
