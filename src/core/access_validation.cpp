// CGenericReader: the checks of an access operation's parameter record
// before anything is sent, and the capability each operation needs.
#include "core/generic_reader.h"

#include <rfidlink/status.h>

#include <initializer_list>
#include <utility>

namespace rfidlink::core {

namespace {

// Rules of one record in the order they are checked: (holds, message).
using Rules = std::initializer_list<std::pair<bool, const char *>>;

// The braced list is built in full before this runs, so the conditions of later rules are
// evaluated even when an earlier one fails. A pointer test inside the list therefore cannot guard
// a dereference in the same list; callers test the record pointer first. List order only decides
// which message wins. The result points to a string literal and stays valid after the list is
// gone.
const char *FirstBroken(Rules rules)
{
    for (const auto &[holds, message] : rules)
        if (!holds)
            return message;
    return nullptr;
}

bool Even(uint32_t value)
{
    return value % 2 == 0;
}
// Stricter than Even: 6 passes Even but leaves 2 here and is refused, while 8 passes both. Zero
// passes both, so a record that must not have a zero length needs a rule of its own.
bool MultipleOf4(uint32_t value)
{
    return value % 4 == 0;
}

// The cast is unchecked: the caller must choose Record from the operation code and must have ruled
// out NULL, since the result is a reference into the caller's own record.
template <class Record> const Record &As(const void *params)
{
    return *static_cast<const Record *>(params);
}

const char *WriteRecordProblem(const WRITE_ACCESS_PARAMS *write)
{
    // This has to stay outside the rule list, because each condition below reads through the
    // pointer while the list is being built.
    if (!write)
        return "WRITE_ACCESS_PARAMS - NULL Write Access Params";
    // Zero length has its own rule because Even(0) holds. With offset 2 and length 3 and a data
    // pointer set, the first three rules hold and the fourth gives the length message; with offset
    // 3 as well, the offset message comes first.
    return FirstBroken({
        {write->writeDataLength != 0, "WRITE_ACCESS_PARAMS - WriteData Length cannot be Zero"},
        {write->pWriteData != nullptr, "WRITE_ACCESS_PARAMS - pWriteData cannot be NULL"},
        {Even(write->byteOffset),
         "WRITE_ACCESS_PARAMS - Invalid WriteData offset [Should be in WORD boundaries]"},
        {Even(write->writeDataLength),
         "WRITE_ACCESS_PARAMS - Invalid WriteData Length [Should be in WORD boundaries]"},
    });
}

// The message of the first rule the record breaks, or NULL. Only the
// write records may be NULL here; the exports refuse the others first.
const char *RecordProblem(ACCESS_OPERATION_CODE code, const void *params)
{
    // Both write codes share one record type. They are handled ahead of the general NULL test so
    // that a missing write record yields a message instead of counting as no problem.
    if (code == ACCESS_OPERATION_WRITE || code == ACCESS_OPERATION_BLOCK_WRITE)
        return WriteRecordProblem(static_cast<const WRITE_ACCESS_PARAMS *>(params));
    // The cases below turn the pointer into a reference, so NULL must leave here. It is reported
    // as no problem, which makes IsValidAccessParams return success for it.
    if (params == nullptr)
        return nullptr;
    switch (code) {
    case ACCESS_OPERATION_READ: {
        const auto &read = As<READ_ACCESS_PARAMS>(params);
        // Offset 3 with count 5 reports the offset, as it is listed first. A count of 0 is even
        // and passes.
        return FirstBroken({
            {Even(read.byteOffset),
             "READ_ACCESS_PARAMS - Invalid Read offset [Should be in WORD boundaries]"},
            {Even(read.byteCount),
             "READ_ACCESS_PARAMS - Invalid Read byte count [Should be in WORD boundaries]"},
        });
    }
    case ACCESS_OPERATION_BLOCK_ERASE: {
        const auto &erase = As<BLOCK_ERASE_ACCESS_PARAMS>(params);
        // The count is tested before the offset, the reverse of the read case, so a record with
        // both odd reports the count.
        return FirstBroken({
            {Even(erase.byteCount),
             "BLOCK_ERASE_ACCESS_PARAMS - Invalid Erase byte count [Should be in WORD boundaries]"},
            {Even(erase.byteOffset),
             "BLOCK_ERASE_ACCESS_PARAMS - Invalid Erase offset [Should be in WORD boundaries]"},
        });
    }
    case ACCESS_OPERATION_BLOCK_PERMALOCK: {
        const auto &permalock = As<BLOCK_PERMALOCK_ACCESS_PARAMS>(params);
        // The mask pointer matters only when readLock is set and the mask has a length. With
        // readLock 1, maskLength 2 and no pMask the rule breaks; with readLock 0 or maskLength 0
        // the pointer may be NULL.
        return FirstBroken({{!permalock.readLock || permalock.maskLength == 0 || permalock.pMask != nullptr,
                             "Invalid Mask Length"}});
    }
    case ACCESS_OPERATION_FUJITSU_CHANGE_WORDLOCK:
        // The Fujitsu offsets and lengths checked here use a step of four bytes, not two: offset 6
        // would do for a plain read but is refused here, and 8 is accepted.
        return FirstBroken(
            {{MultipleOf4(As<FUJITSU_CHANGE_WORDLOCK_PARAMS>(params).byteOffset), "Invalid Byte Offset"}});
    case ACCESS_OPERATION_FUJITSU_CHANGE_BLOCKLOCK:
        // The limit is exclusive: 31 is the last value accepted and 32 is refused.
        return FirstBroken({{As<FUJITSU_CHANGE_BLOCKLOCK_PARAMS>(params).blockGroupPointer < 32,
                             "Invalid BlockGroup Offset"}});
    case ACCESS_OPERATION_FUJITSU_READ_BLOCKLOCK:
        return FirstBroken({{As<FUJITSU_READ_BLOCKLOCK_PARAMS>(params).blockGroupPointer < 32,
                             "Invalid BlockGroup Offset"}});
    case ACCESS_OPERATION_FUJITSU_BURST_WRITE: {
        const auto &burst = As<FUJITSU_BURST_WRITE_PARAMS>(params);
        // The data pointer is required even for length 0, which the multiple-of-four rule lets
        // through.
        return FirstBroken({
            {burst.pWriteData != nullptr, "Invalid pBurstWriteData"},
            {MultipleOf4(burst.writeDataLength), "Invalid BurstWriteDataLength"},
            {MultipleOf4(burst.byteOffset), "Invalid Byte Offset"},
        });
    }
    case ACCESS_OPERATION_FUJITSU_BURST_ERASE: {
        const auto &burst = As<FUJITSU_BURST_ERASE_PARAMS>(params);
        return FirstBroken({
            {MultipleOf4(burst.byteCount), "Invalid BurstEraseLength"},
            {MultipleOf4(burst.byteOffset), "Invalid Byte Offset"},
        });
    }
    case ACCESS_OPERATION_FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD:
        return FirstBroken(
            {{As<FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD_PARAMS>(params).blockOrAreaGroupPointer < 32,
              "Invalid BlockOrAreaGroup Offset"}});
    case ACCESS_OPERATION_FUJITSU_AREA_READLOCK:
    case ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK:
        // Area group indexes end at 15, where the block group pointers above may go up to 31.
        return FirstBroken(
            {{As<FUJITSU_AREA_READLOCK_PARAMS>(params).areaGroupIndex < 16, "Invalid AreaGroup Offset"}});
    case ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK_WOPASSWORD:
        return FirstBroken({{As<FUJITSU_AREA_WRITELOCK_WOPASSWORD_PARAMS>(params).areaGroupIndex < 16,
                             "Invalid AreaGroup Offset"}});
    default:
        return nullptr; // lock, kill, recommission, the NXP and Impinj commands: nothing to check
    }
}

} // namespace

RFID_STATUS CGenericReader::IsValidAccessParams(ACCESS_OPERATION_CODE operationCode, const void *params)
{
    // The record is only read, never changed, and the last-error record is left as it was when
    // nothing is wrong.
    const char *problem = RecordProblem(operationCode, params);
    if (!problem)
        return RFID_API_SUCCESS;
    // The message goes in as an argument to "%s" rather than as the format, so a percent sign in a
    // rule's text would be printed as it stands.
    m_errors.SetError(RFID_API_PARAM_ERROR, RFIDLINK_SITE("CGenericReader::IsValidAccessParams"), "%s",
                      problem);
    return RFID_API_PARAM_ERROR;
}

RFID_STATUS CGenericReader::IsValidWriteSpecificAccessParams(const WRITE_SPECIFIC_FIELD_ACCESS_PARAMS *params)
{
    // Only the chosen branch of the conditional is evaluated, which keeps the list from reading
    // through a NULL record. The pointer rule precedes the length rule, unlike in
    // WriteRecordProblem: a record with neither data nor length reports the pointer here and the
    // length there.
    const char *problem =
        params == nullptr
            ? "lpWriteSpecificFieldAccessParams cannot be NULL"
            : FirstBroken({
                  {params->pWriteData != nullptr,
                   "WRITE_SPECIFIC_FIELD_ACCESS_PARAMS - pWriteData cannot be NULL"},
                  {params->writeDataLength != 0,
                   "WRITE_SPECIFIC_FIELD_ACCESS_PARAMS - WriteData Length cannot be Zero"},
                  {Even(params->writeDataLength), "WRITE_SPECIFIC_FIELD_ACCESS_PARAMS - Invalid WriteData "
                                                  "Length [Should be in WORD boundaries]"},
              });
    if (!problem)
        return RFID_API_SUCCESS;
    m_errors.SetError(RFID_API_PARAM_ERROR, RFIDLINK_SITE("CGenericReader::IsValidWriteSpecificAccessParams"),
                      "%s", problem);
    return RFID_API_PARAM_ERROR;
}

// This only picks the text and records nothing itself. The inSequence flag changes the wording in
// some cases but never whether the operation is supported.
const char *CGenericReader::MissingAccessCapability(ACCESS_OPERATION_CODE code, bool inSequence) const
{
    const SessionCapabilities &caps = m_caps;
    switch (code) {
    case ACCESS_OPERATION_BLOCK_WRITE:
        // The unknown state is tested before the support flag, so a flag that was never filled in
        // is not reported as a plain lack of support.
        if (!caps.c1g2CapabilitiesKnown)
            return "BlockWrite capability unknown";
        return caps.blockWriteSupported ? nullptr : "BlockWrite not supported";
    case ACCESS_OPERATION_BLOCK_ERASE:
        if (!caps.c1g2CapabilitiesKnown)
            return "BlockErase capability unknown";
        return caps.blockEraseSupported ? nullptr : "BlockErase not supported";
    case ACCESS_OPERATION_RECOMMISSION:
        // The single operation words it as the reader always has.
        return caps.recommissionSupported
                   ? nullptr
                   : (inSequence ? "Recommission not supported" : "Recommision not supported");
    case ACCESS_OPERATION_BLOCK_PERMALOCK:
        return caps.blockPermalockSupported ? nullptr : "BlockPermalock not supported";
    case ACCESS_OPERATION_NXP_SET_EAS:
        return caps.nxpCommandsSupported ? nullptr
                                         : (inSequence ? "NXP EAS not supported" : "EAS not supported");
    case ACCESS_OPERATION_NXP_READ_PROTECT:
        return caps.nxpCommandsSupported
                   ? nullptr
                   : (inSequence ? "Read Protect (Quiet) not supported" : "Set-Quiet not supported");
    case ACCESS_OPERATION_NXP_RESET_READ_PROTECT:
        return caps.nxpCommandsSupported ? nullptr
                                         : (inSequence ? "Reset Read Protect(Reset Quiet) not supported"
                                                       : "Reset-Quiet not supported");
    // These nine codes depend on one flag and share one text, so a further Fujitsu operation needs
    // its label in this group.
    case ACCESS_OPERATION_FUJITSU_CHANGE_WORDLOCK:
    case ACCESS_OPERATION_FUJITSU_CHANGE_BLOCKLOCK:
    case ACCESS_OPERATION_FUJITSU_READ_BLOCKLOCK:
    case ACCESS_OPERATION_FUJITSU_BURST_WRITE:
    case ACCESS_OPERATION_FUJITSU_BURST_ERASE:
    case ACCESS_OPERATION_FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD:
    case ACCESS_OPERATION_FUJITSU_AREA_READLOCK:
    case ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK:
    case ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK_WOPASSWORD:
        return caps.fujitsuCommandsSupported ? nullptr : "Fujitsu Commands not supported";
    case ACCESS_OPERATION_IMPINJ_QT_WRITE:
    case ACCESS_OPERATION_IMPINJ_QT_READ:
        return caps.impinjCommandsSupported ? nullptr : "Impinj Commands not supported";
    case ACCESS_OPERATION_NXP_CHANGE_CONFIG:
        return caps.nxpCommandsSupported ? nullptr : "NXP commands are not supported";
    // Codes without a case, such as plain read and write, need no capability and return NULL. A
    // new operation that depends on one passes unnoticed until it gets a case.
    default:
        return nullptr;
    }
}

RFID_STATUS CGenericReader::EnableNXPQuietCommands()
{
    bool enabled = false;
    // A failed query ends the call with its own status, since the value in enabled then says
    // nothing about the reader.
    if (RFID_STATUS status = m_session->getNXPQuietCommands(enabled); status != RFID_API_SUCCESS)
        return status;
    // The setting is sent only when the query found it off, so repeated calls cost one query and
    // no further change.
    return enabled ? RFID_API_SUCCESS : m_session->setNXPQuietCommands(true);
}

} // namespace rfidlink::core
