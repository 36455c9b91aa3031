// The AccessSpec of an operation: the C1G2TagSpec built from the
// caller's filter, the OpSpecs (opspec_build.cpp) of one access operation or
// of the stored access sequence, enabling and deleting AccessSpecs on the
// reader, and the wait for the result of a single-tag access operation.
#include "llrp/accessspec_ops.h"

#include "llrp/session_trace.h"

#include <array>
#include <span>
#include <vector>

namespace rfidlink::llrp {

namespace {

// The range check in createTagSpec uses this as its upper bound, so the later cast of the bank to
// uint8_t cannot change the value.
constexpr uint32_t kMaxMemoryBank = MEMORY_BANK_USER;

// (TagPattern1 Match, TagPattern2 Match) and the trace name of each match pattern.
struct MatchFlags {
    // The Match flag sent with pattern A; false asks for tags that do not match A.
    bool first;
    // The Match flag sent with pattern B; it goes unused when the filter has no pattern B.
    bool second;
    const char *name;
};
// The matchPattern value is used directly as the index, so the rows must stay in the numeric order
// of the match pattern constants. The number of rows is also the limit createTagSpec checks
// against, so a new pattern needs a row here in its own place.
constexpr MatchFlags kMatchFlags[] = {
    {true, true, "A_AND_B"},
    {false, true, "NOTA_AND_B"},
    {false, false, "NOTA_AND_NOTB"},
    {true, false, "A_AND_NOTB"},
};

// `bits` bits from `bytes`, the unused bits of the last byte cleared; a
// missing buffer or a zero count gives the protocol's single zero bit.
void SetPatternBits(Element &target, Field field, const uint8_t *bytes, uint16_t bits)
{
    // With one zero bit as mask no bit of the tag is compared, which is how a pattern without a
    // mask comes to match whatever the tag holds.
    if (bytes == nullptr || bits == 0) {
        const uint8_t zero = 0;
        target.SetBits(field, std::span<const uint8_t>(&zero, 1), 1);
        return;
    }
    // The bit count is rounded up to whole bytes: 12 bits give (12 + 7) / 8 = 2 bytes. The
    // caller's buffer must hold that many. A copy is needed because the last byte may be changed
    // below.
    std::vector<uint8_t> copy(bytes, bytes + (bits + 7u) / 8u);
    // Bits are used from the high end of a byte: for 12 bits the mask is 0xFF << 4, cut to 0xF0,
    // which keeps the upper four bits. A multiple of 8 has to skip this, since a shift by 8 would
    // give 0x00 and wipe a byte that is fully used.
    if (bits % 8 != 0)
        copy.back() &= static_cast<uint8_t>(0xFFu << (8 - bits % 8));
    target.SetBits(field, copy, bits);
}

} // namespace

void AccessSpecOps::AddTargetTag(const TAG_PATTERN *pattern, bool match, Element &tagSpec)
{
    Element &target = tagSpec.Add(Param::C1G2TargetTag);
    target.Set(Field::Match, match);
    if (!pattern) {
        target.Set(Field::MB, uint8_t{MEMORY_BANK_EPC}).Set(Field::Pointer, uint16_t{0});
        SetPatternBits(target, Field::TagMask, nullptr, 0);
        SetPatternBits(target, Field::TagData, nullptr, 0);
        return;
    }
    LLRP_INFO("AddTargetTag", "\tMB:%d Offset:0x%02X MaskLen:%d DataLen:%d", pattern->memoryBank,
              pattern->bitOffset, pattern->tagMaskBitCount, pattern->tagPatternBitCount);
    target.Set(Field::MB, static_cast<uint8_t>(pattern->memoryBank)).Set(Field::Pointer, pattern->bitOffset);
    SetPatternBits(target, Field::TagMask, pattern->pTagMask, pattern->tagMaskBitCount);
    SetPatternBits(target, Field::TagData, pattern->pTagPattern, pattern->tagPatternBitCount);
}

RFID_STATUS AccessSpecOps::createTagSpec(const ACCESS_FILTER *filter, Element &accessCommand)
{
    const TAG_PATTERN *a = filter ? filter->lpTagPatternA : nullptr;
    const TAG_PATTERN *b = filter ? filter->lpTagPatternB : nullptr;
    // A bank the two-bit field cannot carry would name another bank on the wire.
    for (const TAG_PATTERN *pattern : {a, b})
        if (pattern && pattern->memoryBank > kMaxMemoryBank)
            return LLRP_ERROR(RFID_API_PARAM_OUT_OF_RANGE, "createTagSpec",
                              "Tag pattern memory bank %u is out of range [0-3]", pattern->memoryBank);
    const uint32_t matchPattern = filter ? filter->matchPattern : A_AND_B;
    if (matchPattern >= std::size(kMatchFlags))
        return LLRP_ERROR(RFID_API_PARAM_OUT_OF_RANGE, "createTagSpec",
                          "matchPattern %u is out of range [0-3]", matchPattern);
    const MatchFlags &flags = kMatchFlags[matchPattern];
    Element &tagSpec = accessCommand.Add(Param::C1G2TagSpec);
    // Without pattern A every tag matches, whatever the match pattern says.
    AddTargetTag(a, a ? flags.first : true, tagSpec);
    if (b)
        AddTargetTag(b, flags.second, tagSpec);
    LLRP_INFO("createTagSpec", "matchPattern: %s", flags.name);
    return RFID_API_SUCCESS;
}

RFID_STATUS AccessSpecOps::addAccessSpec(uint32_t roSpecId, const ACCESS_SEQUENCE_OPERATION *single,
                                         const ACCESS_FILTER *filter, uint32_t &accessSpecId)
{
    LLRP_ENTER_LEAVE("addAccessSpec");
    const auto mode = static_cast<ReportMode>(m_pGlobalData->reportMode.load());
    // Operations that report every tag keep their AccessSpec; a single
    // access ends it after one execution and the reader removes it.
    const bool endsItself = mode != ReportMode::FilteredInventory && mode != ReportMode::MultipleTagAccess &&
                            mode != ReportMode::AccessSequence;

    Message request = m_core.newRequest(Msg::ADD_ACCESSSPEC);
    Element &spec = request.Add(Param::AccessSpec);
    spec.Add(Param::AccessSpecStopTrigger)
        .Set(Field::AccessSpecStopTrigger, AccessSpecStopTriggerType::Operation_Count)
        .Set(Field::OperationCountValue, static_cast<uint16_t>(endsItself ? 1 : 0));
    Element &command = spec.Add(Param::AccessCommand);
    if (RFID_STATUS status = createTagSpec(filter, command); status != RFID_API_SUCCESS)
        return status;
    RFID_STATUS built = RFID_API_SUCCESS;
    if (single) {
        built = addOpSpec(0, *single, command);
    } else {
        m_globalData.AccessSequence().ForEachOperation(
            [&](uint32_t index, const ACCESS_SEQUENCE_OPERATION &operation) {
                if (built == RFID_API_SUCCESS)
                    built = addOpSpec(static_cast<uint16_t>(index), operation, command);
            });
    }
    if (built != RFID_API_SUCCESS)
        return built;
    spec.Add(Param::AccessReportSpec)
        .Set(Field::AccessReportTrigger, AccessReportTriggerType::Whenever_ROReport_Is_Generated);
    accessSpecId = m_core.nextMessageId();
    spec.Set(Field::AccessSpecID, accessSpecId)
        .Set(Field::AntennaID, uint16_t{0})
        .Set(Field::ProtocolID, AirProtocols::EPCGlobalClass1Gen2)
        .Set(Field::CurrentState, AccessSpecState::Disabled)
        .Set(Field::ROSpecID, roSpecId);
    m_core.setAccessSpecEndsItself(endsItself);

    // The request's line comes before what the reader's answer says of it.
    std::unique_ptr<Message> response;
    RFID_STATUS status = m_core.transact(request, response);
    LLRP_INFO("addAccessSpec", "Added  AccessSpec: %d", accessSpecId);
    if (status != RFID_API_SUCCESS)
        return status;
    status = m_core.checkLLRPStatus(SessionCore::StatusOf(*response), "CLlrpFW::addAccessSpec");
    if (status == RFID_API_SUCCESS) {
        m_core.countConfigChange();
        LLRP_INFO("addAccessSpec", "AccessSpecs %d added", accessSpecId);
    }
    return status;
}

RFID_STATUS AccessSpecOps::enableAccessSpec(uint32_t id)
{
    LLRP_ENTER_LEAVE("enableAccessSpec");
    Message request = m_core.newRequest(Msg::ENABLE_ACCESSSPEC);
    request.Set(Field::AccessSpecID, id);
    std::unique_ptr<Message> response;
    const RFID_STATUS status = m_core.transactChecked(request, "CLlrpFW::enableAccessSpec", response);
    if (status == RFID_API_SUCCESS)
        LLRP_INFO("enableAccessSpec", "AccessSpecs Enabled %d", id);
    return status;
}

RFID_STATUS AccessSpecOps::deleteAccessSpec(uint32_t id)
{
    LLRP_ENTER_LEAVE("deleteAccessSpec");
    Message request = m_core.newRequest(Msg::DELETE_ACCESSSPEC);
    request.Set(Field::AccessSpecID, id);
    std::unique_ptr<Message> response;
    const RFID_STATUS status = m_core.transactChange(
        request, {RFID_API_UNKNOWN_ERROR, "CLlrpFW::deleteAccessSpec", "Failed to Delete all Access Specs"},
        response);
    if (status == RFID_API_SUCCESS)
        LLRP_INFO("deleteAccessSpec", "accessSpec deleted: %d", id);
    return status;
}

RFID_STATUS AccessSpecOps::deleteAllAccessSpecs()
{
    LLRP_ENTER_LEAVE("deleteAllAccessSpecs");
    return m_core.deleteAllSpecs(Msg::DELETE_ACCESSSPEC, Field::AccessSpecID,
                                 "CLlrpFW::deleteAllAccessSpecs");
}

RFID_STATUS AccessSpecOps::waitForResponse()
{
    LLRP_ENTER_LEAVE("waitForResponse");
    CurrentAccessOpInfo &info = m_pGlobalData->m_CurrentAccessOpInfo;
    std::shared_ptr<platform::EventObject> event = info.singleAccessOpEvent.load();
    if (!event)
        return LLRP_ERROR(RFID_API_UNKNOWN_ERROR, "waitForResponse", "no access operation to wait for");
    uint32_t wait = RFID_WAIT_FAILED;
    std::array<platform::EventObject *, 2> events{event.get(), &m_core.link().Down()};
    // A failed wait on a live event is retried; a closed event ends the wait.
    for (int attempt = 0; attempt < 3; ++attempt) {
        wait = platform::EventObject::WaitMultiple(events, false, m_core.channel().ResponseTimeout());
        if (wait != RFID_WAIT_FAILED)
            break;
    }
    if (wait == RFID_WAIT_OBJECT_0 + 1)
        return LLRP_ERROR(RFID_API_NO_CONNECTION, "waitForResponse", "No connection exists to the reader");
    if (wait != RFID_WAIT_OBJECT_0)
        return LLRP_ERROR(RFID_API_COMMAND_TIMEOUT, "waitForResponse", "No response from Reader.");
    RFID_STATUS result = info.resultCode.load();
    if (result == RFID_API_TAG_NOT_FOUND)
        LLRP_ERROR_NO_TEXT(RFID_API_TAG_NOT_FOUND, "waitForResponse");
    return result;
}

} // namespace rfidlink::llrp
