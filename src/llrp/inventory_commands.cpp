// The per-antenna inventory commands of a ROSpec: the application's
// prefilters and singulation settings from the stores, and the prefilter that
// singles out one tag.
//
// The stores accept values wider than the fields that carry them (a memory
// bank, session, target or action beyond its enumeration); such a value is
// refused here, before the ROSpec is sent, rather than leaving out a filter
// the application asked for.
#include "llrp/inventory_commands.h"

#include "llrp/session_trace.h"

#include <span>
#include <vector>

namespace rfidlink::llrp {

namespace {

// The first EPC bit of the EPC memory bank, after the stored CRC and PC words.
constexpr uint16_t kFirstEpcBit = 32;
// The highest values let through, inclusive. They matter because the values are later cast to
// narrower types: a memory bank of 258 cast to eight bits would become 2 and select a different
// bank without notice.
constexpr uint32_t kMaxMemoryBank = MEMORY_BANK_USER;
// Gen2 tags have four sessions, S0 to S3.
constexpr uint32_t kMaxSession = 3;
constexpr uint32_t kMaxTarget = TARGET_INVENTORIED_STATE_S3;
constexpr uint32_t kMaxStateAwareAction = STATE_AWARE_ACTION_NOTHING_ELSE_NEGATE;
constexpr uint32_t kMaxStateUnawareAction = static_cast<uint32_t>(C1G2StateUnawareAction::DoNothing_Select);
// Not a ground for refusal, unlike the limits above: populateC1G2Filters sends 0 for a larger
// truncate value.
constexpr uint32_t kMaxTruncate = TRUNCATE_ACTION_TRUNCATE;

// The parameters looked at are those that filterAction selects, because the others are not sent. A
// filter with neither action passes on its memory bank alone.
bool FitsTheWire(const PRE_FILTER &filter)
{
    const FILTER_ACTION_PARAMS &params = filter.filterActionParams;
    if (filter.memoryBank > kMaxMemoryBank)
        return false;
    if (filter.filterAction == FILTER_ACTION_STATE_AWARE)
        return params.stateAwareParams.target <= kMaxTarget &&
               params.stateAwareParams.stateAwareAction <= kMaxStateAwareAction;
    if (filter.filterAction == FILTER_ACTION_STATE_UNAWARE)
        return params.stateUnawareParams.stateUnawareAction <= kMaxStateUnawareAction;
    return true;
}

// inventoryState and slFlag go out just for a state-aware control, so a leftover value such as
// slFlag 5 does not refuse a control whose stateAware is 0.
bool FitsTheWire(const SINGULATION_CONTROL &control)
{
    return control.session <= kMaxSession &&
           (!control.stateAware || (control.inventoryState <= 1 && control.slFlag <= 1));
}

} // namespace

// The prefilters decide first, and the singulation is asked when they leave the action at its
// default. An antenna with state-unaware prefilters is therefore not state aware even if its
// singulation control says so. With neither prefilter action nor singulation entry the answer is
// false.
bool InventoryCommands::isStateAwareInventory(uint16_t antennaId) const
{
    if (uint32_t action = m_globalData.Prefilters().AntennaFilterAction(antennaId);
        action != FILTER_ACTION_DEFAULT)
        return action == FILTER_ACTION_STATE_AWARE;
    const events::CSingulationStore &singulation = m_globalData.Singulation();
    const events::SingulationEntry *entry = singulation.Entry(antennaId);
    if (!entry)
        return false;
    // For an entry marked readerValues the answer comes from the store's ReaderStateAware and not
    // from the control held in the entry.
    if (entry->readerValues)
        return singulation.ReaderStateAware(antennaId);
    return entry->control.stateAware != 0;
}

// Relies on the store numbering prefilters from 1, since 0 is the answer for none.
uint32_t InventoryCommands::firstUnfitPrefilter(uint16_t antennaId) const
{
    uint32_t refused = 0;
    m_globalData.Prefilters().ForEachPrefilter(antennaId, [&](uint32_t index, const PRE_FILTER &filter) {
        // The walk goes on after a hit, and the test on `refused` keeps the first one: with
        // filters 2 and 4 unfit the result is 2.
        if (refused == 0 && !FitsTheWire(filter))
            refused = index;
    });
    return refused;
}

// Decides what has to be sent, checks it, and then builds the parameters. Success with `built`
// false means that the antenna needs no configuration of its own and nothing was added.
RFID_STATUS InventoryCommands::createPrefiltersAndSingulationParams(uint16_t antennaId,
                                                                    Element &inventoryParameterSpec,
                                                                    bool &built)
{
    // Cleared first, so that each early return below leaves the caller with false.
    built = false;
    const events::CSingulationStore &singulation = m_globalData.Singulation();
    // Until the singulation store is prepared its entries are not used, and the antenna is treated
    // as having none. Entries marked readerValues are not sent either.
    const events::SingulationEntry *entry = singulation.IsPrepared() ? singulation.Entry(antennaId) : nullptr;
    const bool sendSingulation = entry && !entry->readerValues;
    const bool sendFilters = m_globalData.Prefilters().HasPrefilters(antennaId);
    if (!sendSingulation && !sendFilters)
        return RFID_API_SUCCESS; // the reader keeps its own settings for the antenna
    // Everything is checked before anything is added, so that a refused
    // value leaves the ROSpec as it was.
    if (sendSingulation && !FitsTheWire(entry->control))
        return LLRP_ERROR(RFID_API_PARAM_OUT_OF_RANGE, "createPrefiltersAndSingulationParams",
                          "Singulation of antenna %d: session %u, inventoryState %u, slFlag %u out of range",
                          antennaId, entry->control.session, entry->control.inventoryState,
                          entry->control.slFlag);
    // An antenna without prefilters skips the walk and counts as having nothing refused.
    if (const uint32_t refused = sendFilters ? firstUnfitPrefilter(antennaId) : 0; refused != 0)
        return LLRP_ERROR(RFID_API_PARAM_OUT_OF_RANGE, "createPrefiltersAndSingulationParams",
                          "AntennaID:%d, Filter:%u: memory bank or action out of range", antennaId, refused);
    // Add yields the new child and Set the element it was called on, so `command` is the
    // C1G2InventoryCommand inside the AntennaConfiguration.
    Element &command = inventoryParameterSpec.Add(Param::AntennaConfiguration)
                           .Set(Field::AntennaID, antennaId)
                           .Add(Param::C1G2InventoryCommand);
    // One flag covers the whole command, filters and singulation together, so it comes from the
    // one decision that weighs both.
    command.Set(Field::TagInventoryStateAware, isStateAwareInventory(antennaId));
    // Filters go in ahead of the singulation control, the order LLRP gives them within the
    // command. The statuses are not looked at, as the same checks were made above.
    if (sendFilters)
        populateC1G2Filters(antennaId, command);
    if (sendSingulation)
        populateC1G2SingulationControl(antennaId, command);
    built = true;
    return RFID_API_SUCCESS;
}

// Looks the entry up again by antenna and does not look at readerValues; whether the control
// should be sent at all is for the caller to decide first. A missing entry adds nothing and counts
// as success.
RFID_STATUS InventoryCommands::populateC1G2SingulationControl(uint16_t antennaId, Element &inventoryCommand)
{
    const events::SingulationEntry *entry = m_globalData.Singulation().Entry(antennaId);
    if (!entry)
        return RFID_API_SUCCESS;
    const SINGULATION_CONTROL &control = entry->control;
    // Tested before the Add below, so a refusal leaves `inventoryCommand` as it was.
    if (!FitsTheWire(control))
        return LLRP_ERROR(RFID_API_PARAM_OUT_OF_RANGE, "populateC1G2SingulationControl",
                          "Singulation of antenna %d: session %u, inventoryState %u, slFlag %u out of range",
                          antennaId, control.session, control.inventoryState, control.slFlag);
    Element &singulation = inventoryCommand.Add(Param::C1G2SingulationControl);
    singulation.Set(Field::Session, static_cast<uint8_t>(control.session))
        .Set(Field::TagPopulation, control.tagPopulation)
        .Set(Field::TagTransitTime, uint32_t{control.tagTransitTime});
    // FitsTheWire has limited both values to 0 or 1 for a state-aware control, which makes the two
    // enumeration casts valid.
    if (control.stateAware)
        singulation.Add(Param::C1G2TagInventoryStateAwareSingulationAction)
            .Set(Field::I, static_cast<C1G2TagInventoryStateAwareI>(control.inventoryState))
            .Set(Field::S, static_cast<C1G2TagInventoryStateAwareS>(control.slFlag));
    return RFID_API_SUCCESS;
}

// Adds one C1G2Filter for each prefilter of the antenna, in the order the store walks them. The
// check comes before the walk, so one unfit filter keeps the others from being added too.
RFID_STATUS InventoryCommands::populateC1G2Filters(uint16_t antennaId, Element &inventoryCommand)
{
    if (const uint32_t refused = firstUnfitPrefilter(antennaId); refused != 0)
        return LLRP_ERROR(RFID_API_PARAM_OUT_OF_RANGE, "populateC1G2Filters",
                          "AntennaID:%d, Filter:%u: memory bank or action out of range", antennaId, refused);
    m_globalData.Prefilters().ForEachPrefilter(antennaId, [&](uint32_t index, const PRE_FILTER &filter) {
        const FILTER_ACTION_PARAMS &params = filter.filterActionParams;
        const bool aware = filter.filterAction == FILTER_ACTION_STATE_AWARE;
        const bool unaware = filter.filterAction == FILTER_ACTION_STATE_UNAWARE;
        LLRP_INFO("populateC1G2Filters", "AntennaID:%d, Filter:%u", antennaId, index);
        LLRP_INFO("populateC1G2Filters", "MB:%u\toffset:%d", filter.memoryBank, filter.bitOffset);
        Element &c1g2Filter = inventoryCommand.Add(Param::C1G2Filter);
        // An out-of-range truncate value is replaced by 0 and the filter is still sent.
        c1g2Filter.Set(
            Field::T, static_cast<C1G2TruncateAction>(filter.truncate <= kMaxTruncate ? filter.truncate : 0));
        // The store holds (bit count + 7) / 8 pattern bytes; the bits after
        // the pattern in its last byte go out as zeros, whatever the caller left there.
        const uint32_t bits = filter.pTagPattern ? filter.tagPatternBitCount : 0;
        // Twelve bits give (12 + 7) / 8 = 2 bytes. Without a pattern `bits` is 0, the range is
        // empty and the null pointer is not read.
        std::vector<uint8_t> pattern(filter.pTagPattern, filter.pTagPattern + (bits + 7u) / 8u);
        // For twelve bits the shift is 8 - 4 = 4, so the mask is 0xF0 and the upper four bits of
        // the last byte stay. The condition also keeps back() away from an empty vector, since 0
        // bits leave no remainder.
        if (bits % 8 != 0)
            pattern.back() &= static_cast<uint8_t>(0xFFu << (8 - bits % 8));
        // The offset goes out as stored, counted from the start of the memory bank. Nothing adds
        // kFirstEpcBit here, so a prefilter on the EPC bank has to include the CRC and PC words in
        // its own offset.
        c1g2Filter.Add(Param::C1G2TagInventoryMask)
            .Set(Field::MB, static_cast<uint8_t>(filter.memoryBank))
            .Set(Field::Pointer, filter.bitOffset)
            .SetBits(Field::TagMask, pattern, bits);
        // A filter gets at most one action parameter, matching TagInventoryStateAware or not
        // according to its own filterAction. With the default action neither is added and the
        // reader's default applies.
        if (aware) {
            c1g2Filter.Add(Param::C1G2TagInventoryStateAwareFilterAction)
                .Set(Field::Target, static_cast<C1G2StateAwareTarget>(params.stateAwareParams.target))
                .Set(Field::Action,
                     static_cast<C1G2StateAwareAction>(params.stateAwareParams.stateAwareAction));
            LLRP_INFO("populateC1G2Filters", "filterAction-StateAware:true, Action:%u, Target:%u",
                      params.stateAwareParams.stateAwareAction, params.stateAwareParams.target);
        } else if (unaware) {
            c1g2Filter.Add(Param::C1G2TagInventoryStateUnawareFilterAction)
                .Set(Field::Action,
                     static_cast<C1G2StateUnawareAction>(params.stateUnawareParams.stateUnawareAction));
            LLRP_INFO("populateC1G2Filters", "filterAction-StateAware:false, Action:%u",
                      params.stateUnawareParams.stateUnawareAction);
        } else {
            LLRP_INFO("populateC1G2Filters", "filterAction-Default");
        }
    });
    return RFID_API_SUCCESS;
}

// Works from its arguments alone and does not consult the stores. It adds a new
// AntennaConfiguration on each call, without looking for one the antenna may already have.
void InventoryCommands::createPrefilterForSpecificTag(uint16_t antennaId, const uint8_t *tagId,
                                                      uint32_t tagIdLength, Element &inventoryParameterSpec)
{
    Element &filter = inventoryParameterSpec.Add(Param::AntennaConfiguration)
                          .Set(Field::AntennaID, antennaId)
                          .Add(Param::C1G2InventoryCommand)
                          .Set(Field::TagInventoryStateAware, false)
                          .Add(Param::C1G2Filter);
    filter.Set(Field::T, C1G2TruncateAction::Unspecified);
    // The mask spans the whole tag id: 12 bytes give 96 bits from bit 32, that is bits 32 to 127
    // of the bank.
    filter.Add(Param::C1G2TagInventoryMask)
        .Set(Field::MB, static_cast<uint8_t>(MEMORY_BANK_EPC))
        .Set(Field::Pointer, kFirstEpcBit)
        .SetBits(Field::TagMask, std::span<const uint8_t>(tagId, tagIdLength), tagIdLength * 8);
}

} // namespace rfidlink::llrp
