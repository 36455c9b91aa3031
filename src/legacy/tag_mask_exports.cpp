// The tag mask calls of the older function set: masks become prefilters of
// the current API on every antenna, and an unchanged mask is not sent again.
#include "api/internal_entry_points.h"
#include "legacy/capability_effects.h"
#include "legacy/entry_frame.h"
#include "legacy/legacy_status.h"
#include "legacy/tag_mask_state.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

using namespace rfidlink::legacy;

namespace {

// Turns a legacy tag mask into a prefilter on the reader, and reads it back or removes it. Both
// setters end in SetMask, which checks the mask, stores it as capability values and in the
// handle's TagMaskState, then calls SendMask unless the mask matches the record in Last(). That
// record is shared by the whole process and has its own lock. The getters answer from the
// capability values and do not ask the reader. Removal finds a prefilter through the slots
// SendMask filled, and on success clears the shared record so that the next mask is sent.
constexpr uint32_t kOlderMaskBytes = 17;
constexpr uint32_t kMaxStartForOlder = 256;
// As the remove index this asks for every record at once; 1 to 7 name a single slot.
constexpr uint32_t kRemoveAll = 255;

// The mask most recently sent by any handle of the process.
struct LastSent {
    // Guards the fields below, and SetMask holds it from the comparison through the send to the
    // update, so two handles cannot interleave.
    std::mutex lock;
    std::vector<uint8_t> bytes;
    uint32_t bitCount = 0;
    uint32_t startPosition = 0;
    // False until a send succeeds and again after a removal; while false, the other fields are not
    // relied on.
    bool any = false;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive together.
LastSent &Last()
{
    static LastSent last;
    return last;
}

// The compared bytes of a mask: from its start for the EPC bank, else after the skipped bits.
std::vector<uint8_t> PatternBytes(const TAG_MASK_EX &mask)
{
    const uint32_t length = std::min<uint32_t>((mask.bitCount + 7) / 8, sizeof mask.maskBits);
    // With type 2, 24 bits and 8 skipped bits, length is 3 and from is 1, so bytes 1 and 2 are
    // returned. Capping at length keeps the range from running backwards when the skip exceeds the
    // mask.
    const uint32_t from = mask.maskType == 1 ? 0 : std::min<uint32_t>((mask.maskSkipBits + 7) / 8, length);
    return {mask.maskBits + from, mask.maskBits + length};
}

void SetValue(ReaderContext &context, uint32_t id, uint32_t value, uint32_t width)
{
    // An unchanged value is neither set nor applied again.
    if (context.caps.Value(id) == value)
        return;
    // The buffer has four bytes, so width must not exceed 4.
    uint8_t buffer[4] = {};
    std::memcpy(buffer, &value, width);
    // The access flag goes only into the SetCurrent id; ApplyCap takes the plain one. A refused
    // value is not applied, and the caller is not told.
    if (context.caps.SetCurrent(id | kInternalAccess, 1, width, buffer, CheckContext(context)) ==
        RFID_SUCCESS)
        ApplyCap(context, id);
}

uint32_t NumPreFilters(ReaderContext &context)
{
    // Antenna 1 stands for all of them, since masks are added and deleted with antenna 0. A failed
    // query counts as no prefilters, which makes SetMask send again.
    uint32_t count = 0;
    if (rfidlink::api::rfid_GetNumPreFilter(context.reader, 1, &count) != RFID_API_SUCCESS)
        return 0;
    return count;
}

RFID_STATUS SendMask(ReaderContext &context, TagMaskState &state)
{
    const TAG_MASK_EX &mask = state.mask;
    // The filter only points into this vector, so it must stay alive and unresized until
    // RFID_AddPreFilter returns.
    std::vector<uint8_t> pattern = PatternBytes(mask);
    PRE_FILTER filter{};
    filter.memoryBank = mask.maskType;
    filter.pTagPattern = pattern.data();
    // Capped at bitCount so that the subtraction below cannot wrap; 24 bits with 8 skipped leave
    // 16 to compare.
    const uint32_t skip = mask.maskType == 1 ? 0 : std::min(mask.maskSkipBits, mask.bitCount);
    filter.tagPatternBitCount = static_cast<uint16_t>(mask.bitCount - skip);
    // SetMask has already refused start positions above UINT16_MAX, so the cast loses nothing.
    filter.bitOffset = static_cast<uint16_t>(mask.startPosition);
    const uint32_t action = context.caps.Value(RFID_WRITECAP_G2_SELECT_ACTION);
    if (context.readerCaps.stateAwareSingulationSupported) {
        // Indexed by the target capability; values above 4 are taken as 4 and select TARGET_SL.
        static constexpr std::array<TARGET, 5> kTargets{
            TARGET_INVENTORIED_STATE_S0, TARGET_INVENTORIED_STATE_S1, TARGET_INVENTORIED_STATE_S2,
            TARGET_INVENTORIED_STATE_S3, TARGET_SL};
        const uint32_t target = context.caps.Value(RFID_WRITECAP_G2_SELECT_TARGET);
        filter.filterAction = FILTER_ACTION_STATE_AWARE;
        filter.filterActionParams.stateAwareParams.target = kTargets[std::min<uint32_t>(target, 4)];
        filter.filterActionParams.stateAwareParams.stateAwareAction = std::min<uint32_t>(action, 7);
    } else {
        // Maps the same action capability for readers without state-aware singulation: action 5
        // becomes 3, and anything above 7 is taken as 7 and becomes 2.
        static constexpr std::array<STATE_UNAWARE_ACTION, 8> kActions{0, 1, 2, 4, 4, 3, 5, 2};
        filter.filterAction = FILTER_ACTION_STATE_UNAWARE;
        filter.filterActionParams.stateUnawareParams.stateUnawareAction =
            kActions[std::min<uint32_t>(action, 7)];
    }
    uint32_t index = 0;
    const RFID_STATUS status = RFID_AddPreFilter(context.reader, 0, &filter, &index);
    if (status == RFID_API_SUCCESS) {
        // Counted after the add, so the first prefilter lands in slot 1, the number a caller later
        // removes it by. A count of 8 or more has no slot, and its index is not kept.
        const uint32_t slot = NumPreFilters(context);
        if (slot < state.slots.size())
            state.slots[slot] = index;
    }
    return status;
}

RFID_STATUS SetMask(RFID_HANDLE32 handle, const TAG_MASK_EX *pMask)
{
    if (pMask == nullptr || !HeaderIs(pMask->header, sizeof(TAG_MASK_EX)))
        return RFID_PARAM_ERROR;
    // Only whole bytes are accepted: 24 bits at 32 pass, 20 bits do not. A mask of zero bits skips
    // this test whatever its start.
    if (pMask->bitCount != 0 && (pMask->bitCount % 8 != 0 || pMask->startPosition % 8 != 0))
        return RFID_PARAM_ERROR;
    // The mask bytes must hold the bits, and the prefilter's fields their values.
    if (pMask->bitCount > 8 * sizeof pMask->maskBits || pMask->startPosition > UINT16_MAX)
        return RFID_PARAM_ERROR;
    return InFrame(
        handle, OpenCheck::MustBeOpen,
        [&](EntryFrame &frame) -> RFID_STATUS {
            ReaderContext &context = frame.context();
            if (!context.readerOpen)
                return RFID_PORT_OPEN_ERROR;
            TagMaskState &state = *context.masks;
            // The capabilities are written before the change flags are taken below, so a new mask
            // type already counts in this call.
            SetValue(context, RFID_TAGCAP_MASK_NUMBITS_TOMATCH, pMask->bitCount, 4);
            SetValue(context, RFID_TAGCAP_MASK_STARTPOS, pMask->startPosition, 4);
            SetValue(context, RFID_TAGCAP_MASK_TYPE, pMask->maskType, 1);
            const uint32_t length = (pMask->bitCount + 7) / 8;
            state.mask.bitCount = pMask->bitCount;
            state.mask.startPosition = pMask->startPosition;
            // Cleared first so that a shorter mask leaves no bytes of a longer one behind.
            std::fill(std::begin(state.mask.maskBits), std::end(state.mask.maskBits), 0);
            std::copy_n(pMask->maskBits, length, state.mask.maskBits);
            state.mask.maskType = pMask->maskType;
            state.mask.maskSkipBits = pMask->maskSkipBits;
            // When there are no bytes, or SetCurrent refuses them, the value is stored with
            // SetInternal instead; a zero-bit mask stores an empty list.
            if (length == 0 ||
                context.caps.SetCurrent(RFID_TAGCAP_MASK_BITS | kInternalAccess, length, length,
                                        pMask->maskBits, CheckContext(context)) != RFID_SUCCESS)
                context.caps.SetInternal(RFID_TAGCAP_MASK_BITS, {pMask->maskBits, pMask->maskBits + length});

            // Each flag is taken into its own variable before the comparison. Inside the && chain,
            // a first difference would leave the later flags untaken.
            const bool actionChanged = context.caps.TakeChanged(RFID_WRITECAP_G2_SELECT_ACTION);
            const bool targetChanged = context.caps.TakeChanged(RFID_WRITECAP_G2_SELECT_TARGET);
            const bool typeChanged = context.caps.TakeChanged(RFID_TAGCAP_MASK_TYPE);
            const std::vector<uint8_t> pattern = PatternBytes(state.mask);
            LastSent &last = Last();
            std::lock_guard lastLock(last.lock);
            const bool unchanged = last.any && !actionChanged && !targetChanged && !typeChanged &&
                                   last.bytes == pattern && last.bitCount == state.mask.bitCount &&
                                   last.startPosition == state.mask.startPosition;
            // A matching mask is skipped only if the reader still reports a prefilter; with none,
            // it is sent again.
            if (unchanged && NumPreFilters(context) != 0)
                return RFID_SUCCESS;
            const RFID_STATUS status = SendMask(context, state);
            // A failed send leaves the shared record as it was.
            if (status == RFID_API_SUCCESS) {
                last.bytes = pattern;
                last.bitCount = state.mask.bitCount;
                last.startPosition = state.mask.startPosition;
                last.any = true;
            }
            return MapStatus(status);
        },
        RFID_NOMEM_ERROR);
}

} // namespace

RFIDLINK_API RFID_STATUS RFID_SetTagMaskEX(RFID_HANDLE32 hHandle, const TAG_MASK_EX *pMask)
{
    return SetMask(hHandle, pMask);
}

RFIDLINK_API RFID_STATUS RFID_SetTagMask(RFID_HANDLE32 hHandle, const TAG_MASK *pMask)
{
    if (pMask == nullptr)
        return RFID_PARAM_ERROR;
    TAG_MASK_EX mask{};
    mask.header = MakeHeader(sizeof(TAG_MASK_EX));
    mask.bitCount = pMask->bitCount;
    mask.startPosition = pMask->startPosition;
    // Copies no more than the smaller of the two arrays holds; the rest stays zero.
    std::copy_n(pMask->mask, std::min(sizeof pMask->mask, sizeof mask.maskBits), mask.maskBits);
    // Type 1 makes PatternBytes and SendMask ignore the skip bits.
    mask.maskType = 1;
    return SetMask(hHandle, &mask);
}

RFIDLINK_API RFID_STATUS RFID_GetTagMaskEX(RFID_HANDLE32 hHandle, TAG_MASK_EX *pMask)
{
    if (pMask == nullptr || !HeaderIs(pMask->header, sizeof(TAG_MASK_EX)))
        return RFID_PARAM_ERROR;
    return InFrame(
        hHandle, OpenCheck::MustBeOpen,
        [&](EntryFrame &frame) -> RFID_STATUS {
            ReaderContext &context = frame.context();
            pMask->bitCount = context.caps.Value(RFID_TAGCAP_MASK_NUMBITS_TOMATCH);
            pMask->startPosition = context.caps.Value(RFID_TAGCAP_MASK_STARTPOS);
            // Bytes beyond the stored elements read as zero.
            std::fill(std::begin(pMask->maskBits), std::end(pMask->maskBits), 0);
            const std::vector<uint32_t> bits = context.caps.Elements(RFID_TAGCAP_MASK_BITS);
            for (std::size_t i = 0; i < bits.size() && i < sizeof pMask->maskBits; ++i)
                pMask->maskBits[i] = static_cast<uint8_t>(bits[i]);
            return RFID_SUCCESS;
        },
        RFID_NOMEM_ERROR);
}

RFIDLINK_API RFID_STATUS RFID_GetTagMask(RFID_HANDLE32 hHandle, TAG_MASK *pMask)
{
    // Tested before the pointer, so a bad handle is reported even when pMask is null.
    if (!IsRegistered(hHandle, HandleKind::Reader))
        return RFID_INVALID_HANDLE;
    if (pMask == nullptr)
        return RFID_PARAM_ERROR;
    TAG_MASK_EX mask{};
    mask.header = MakeHeader(sizeof(TAG_MASK_EX));
    const RFID_STATUS status = RFID_GetTagMaskEX(hHandle, &mask);
    if (status != RFID_SUCCESS)
        return status;
    *pMask = TAG_MASK{};
    const uint32_t length = (mask.bitCount + 7) / 8;
    // A mask too large for the older structure gives success with a blank result: 136 bits need 17
    // bytes and fit, 144 need 18 and do not.
    if (mask.startPosition > kMaxStartForOlder || length > kOlderMaskBytes)
        return RFID_SUCCESS;
    pMask->bitCount = static_cast<uint8_t>(mask.bitCount);
    pMask->startPosition = static_cast<uint8_t>(mask.startPosition);
    std::copy_n(mask.maskBits, length, pMask->mask);
    return RFID_SUCCESS;
}

RFIDLINK_API RFID_STATUS RFID_RemoveTagMaskEX(RFID_HANDLE32 hHandle)
{
    if (!IsRegistered(hHandle, HandleKind::Reader))
        return RFID_INVALID_HANDLE;
    return InFrame(
        hHandle, OpenCheck::MustBeOpen,
        [&](EntryFrame &frame) -> RFID_STATUS {
            ReaderContext &context = frame.context();
            if (!context.readerOpen)
                return RFID_PORT_OPEN_ERROR;
            TagMaskState &state = *context.masks;
            const uint32_t k = context.caps.Value(RFID_TAGCAP_G2_REMOVE_SELECT_RECORD_INDEX);
            // Stays the answer for an index of 0 or from 8 to 254, in which case nothing is
            // deleted.
            RFID_STATUS status = RFID_API_INVALID_INDEX;
            if (k == kRemoveAll) {
                status = RFID_DeletePreFilter(context.reader, 0, 0);
                state.slots.fill(std::nullopt);
            } else if (k >= 1 && k <= 7) {
                // An empty slot is refused here without a call to the reader.
                status = state.slots[k] ? RFID_DeletePreFilter(context.reader, 0, *state.slots[k])
                                        : RFID_API_INVALID_INDEX;
                state.slots[k].reset();
            }
            if (status == RFID_API_SUCCESS) {
                // What the reader holds changed: the next mask is sent whatever was sent before.
                std::lock_guard lastLock(Last().lock);
                Last().any = false;
            }
            return MapStatus(status);
        },
        RFID_NOMEM_ERROR);
}
