// The OpSpecs of one access operation inside an AccessCommand: a table gives
// each operation code its planner (codes of one shape share it); a plan
// lists the fields of each OpSpec it adds, so that every value is checked
// against the width of its field before anything is added.
#include "llrp/accessspec_ops.h"

#include "llrp/codec/standard_defs.h"
#include "llrp/session_trace.h"
#include "llrp/vendor_types.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace rfidlink::llrp {

namespace {

namespace VP = vendor::VendorParam;
namespace VF = vendor::VendorField;

// Held in 64 bits whatever the field's width, so that a value too large for its field survives to
// be compared and named in the error.
struct ScalarValue {
    Field field;
    uint64_t value;
};

// One OpSpec (or one of its sub-parameters) as it will be added.
struct OpSpecPlan {
    const TypeDef *type = nullptr;
    // The OpSpecID comes from the message counter rather than the operation's index.
    bool newId = false;
    std::vector<ScalarValue> fields;
    // None means there is no word array to set. With another field the array is set even when
    // words is empty.
    Field wordsField = Field::None;
    std::vector<uint16_t> words;
    // Sub-parameters, checked and added by recursion. Their newId and info are not used.
    std::vector<OpSpecPlan> children;
    std::string info; // the trace line of a top-level OpSpec
};
using OpSpecPlans = std::vector<OpSpecPlan>;

struct OpSpecRow;
// False when the operation has no data to write.
using Planner = bool (*)(const OpSpecRow &row, const void *params, OpSpecPlans &plans);

// The planner gets the row itself, so one shared by several codes reads from it what differs: the
// type, the source of the ID and the fields to fill.
struct OpSpecRow {
    uint32_t code;
    const TypeDef *type;
    bool newId;
    Planner plan;
    // Fields that tell rows of one shape apart (the data field of a write,
    // the password field, the mask and action fields of an area lock).
    Field first = Field::None;
    Field second = Field::None;
    // Makes PlanWrite refuse an operation that yields no whole word. Write and block write set it;
    // burst write leaves it false and is planned even with an empty word array.
    bool needsData = false;
};

// Text beyond 159 characters is cut off, as the last place in the array is kept for the
// terminating zero.
RFIDLINK_PRINTF(1, 2) std::string Format(const char *format, ...)
{
    std::array<char, 160> text{};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    return text.data();
}

// The name the trace lines give an OpSpec type: vendor types as their classes are named.
std::string TraceName(const TypeDef &type)
{
    return type.vendorDefined ? std::string("C") + type.name : std::string(type.name);
}

// The cast is unchecked: the record behind the pointer must be the one that the operation code's
// planner names, since nothing at run time tells the types apart.
template <class Params> const Params &ParamsOf(const void *params)
{
    return *static_cast<const Params *>(params);
}

// Takes the class out of a pointer to member: &KILL_ACCESS_PARAMS::killPassword gives
// KILL_ACCESS_PARAMS. PlanPasswordOnly thus needs only the member as its template argument.
template <class Member> struct MemberOf;
template <class Class, class Type> struct MemberOf<Type Class::*> {
    using type = Class;
};
// The record a pointer to member belongs to.
template <auto Member> using MemberClass = typename MemberOf<decltype(Member)>::type;

// Two bytes to a word, the first byte high; an odd last byte is dropped.
std::vector<uint16_t> WordsOf(const uint8_t *bytes, uint32_t byteCount)
{
    std::vector<uint16_t> words;
    if (bytes == nullptr)
        return words;
    words.reserve(byteCount / 2);
    // Testing at + 1 keeps the second byte of each pair inside the buffer. The hex bytes 12 34 56
    // with a count of 3 give the single word 1234; counts of 0 and 1 give no word.
    for (uint32_t at = 0; at + 1 < byteCount; at += 2)
        words.push_back(static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]));
    return words;
}

// Starts the OpSpec that the row describes. The reference points into the vector, so a planner
// must not add another plan to plans while it still uses this one.
OpSpecPlan &Main(const OpSpecRow &row, OpSpecPlans &plans)
{
    OpSpecPlan &plan = plans.emplace_back();
    plan.type = row.type;
    plan.newId = row.newId;
    return plan;
}

// Names its type directly, because the row at hand in the calling planners describes the OpSpec
// that follows the read.
void AddRead(OpSpecPlans &plans, bool newId, uint32_t bank, uint16_t byteOffset, uint16_t byteCount,
             uint32_t password)
{
    OpSpecPlan &plan = plans.emplace_back();
    plan.type = &defs::C1G2Read;
    plan.newId = newId;
    plan.fields = {{Field::MB, bank},
                   {Field::WordPointer, byteOffset / 2u},
                   {Field::WordCount, byteCount / 2u},
                   {Field::AccessPassword, password}};
    plan.info = Format("Adding C1G2Read MB:%u Offset:%d Length:%d", bank, byteOffset, byteCount);
}

// --- planners by shape

// Bank, word pointer, word count and password: read, block erase, burst erase.
template <class Params> bool PlanRange(const OpSpecRow &row, const void *params, OpSpecPlans &plans)
{
    const auto &p = ParamsOf<Params>(params);
    OpSpecPlan &plan = Main(row, plans);
    // The parameters count in bytes, the protocol in 16-bit words: offset 4 and count 12 become
    // word pointer 2 and word count 6. The trace line keeps the byte values.
    plan.fields = {{Field::MB, p.memoryBank},
                   {Field::WordPointer, p.byteOffset / 2u},
                   {Field::WordCount, p.byteCount / 2u},
                   {Field::AccessPassword, p.accessPassword}};
    plan.info = Format("Adding %s MB:%u Offset:%d Length:%d", TraceName(*row.type).c_str(), p.memoryBank,
                       p.byteOffset, p.byteCount);
    return true;
}

// Bank, word pointer, password and the data words (in row.first): write, block write, burst write.
bool PlanWrite(const OpSpecRow &row, const void *params, OpSpecPlans &plans)
{
    const auto &p = ParamsOf<WRITE_ACCESS_PARAMS>(params);
    std::vector<uint16_t> words = WordsOf(p.pWriteData, p.writeDataLength);
    // Decided on whole words, so a single byte counts as no data. It comes before Main so that a
    // refused operation leaves plans as it was.
    if (row.needsData && words.empty())
        return false;
    OpSpecPlan &plan = Main(row, plans);
    plan.fields = {{Field::MB, p.memoryBank},
                   {Field::WordPointer, p.byteOffset / 2u},
                   {Field::AccessPassword, p.accessPassword}};
    plan.info = Format("Adding %s MB:%u Offset:%d Length:%d", TraceName(*row.type).c_str(), p.memoryBank,
                       p.byteOffset, p.writeDataLength);
    plan.wordsField = row.first;
    plan.words = std::move(words);
    return true;
}

// A password (in row.first) and nothing else: kill, NXP set quiet and reset quiet.
template <auto Password> bool PlanPasswordOnly(const OpSpecRow &row, const void *params, OpSpecPlans &plans)
{
    OpSpecPlan &plan = Main(row, plans);
    // The member pointer gives both the record's type and the value. Kill puts it in KillPassword,
    // the two NXP codes in AccessPassword.
    plan.fields = {{row.first, ParamsOf<MemberClass<Password>>(params).*Password}};
    plan.info = "Adding " + TraceName(*row.type);
    return true;
}

// Area group, mask and action (their fields in row.first and row.second) and password.
bool PlanAreaLock(const OpSpecRow &row, const void *params, OpSpecPlans &plans)
{
    const auto &p = ParamsOf<FUJITSU_AREA_READLOCK_PARAMS>(params);
    OpSpecPlan &plan = Main(row, plans);
    plan.fields = {{VF::AreaGroupPointer, p.areaGroupIndex},
                   {row.first, p.payloadMask},
                   {row.second, p.payloadAction},
                   {VF::AreaGroupPassword, p.areaGroupPassword}};
    plan.info = Format("Adding %s AreaGroupIndex:%d , PayloadMask:%04X , PayloadAction:%04X",
                       TraceName(*row.type).c_str(), p.areaGroupIndex, p.payloadMask, p.payloadAction);
    return true;
}

// --- planners of one code each

bool PlanLock(const OpSpecRow &row, const void *params, OpSpecPlans &plans)
{
    const auto &p = ParamsOf<LOCK_ACCESS_PARAMS>(params);
    OpSpecPlan &plan = Main(row, plans);
    // The password goes on the OpSpec itself, the privileges into one C1G2LockPayload child for
    // each lock field that has a privilege in range.
    plan.fields = {{Field::AccessPassword, p.accessPassword}};
    std::string fields;
    for (uint32_t field = 0; field < LOCK_FIELD_COUNT; ++field) {
        // A value outside the range means no payload for this lock field; it is not an error.
        const LOCK_PRIVILEGE privilege = p.privilege[field];
        // LOCK_PRIVILEGE_READ_WRITE (1) onwards are the protocol's privileges 0 onwards.
        if (privilege < LOCK_PRIVILEGE_READ_WRITE || privilege > LOCK_PRIVILEGE_UNLOCK)
            continue;
        OpSpecPlan &payload = plan.children.emplace_back();
        payload.type = &defs::C1G2LockPayload;
        // The index in the privilege array is sent as the DataField number, so the array's order
        // must be the protocol's. Entry 0 with value 1 gives DataField 0 and Privilege 0, traced
        // as 0:1.
        payload.fields = {{Field::Privilege, privilege - LOCK_PRIVILEGE_READ_WRITE},
                          {Field::DataField, field}};
        fields += Format(" %u:%u", field, privilege);
    }
    plan.info = "Adding C1G2Lock Field:Privilege" + fields;
    return true;
}

// The tag's EPC bank read first, so that the tag answers with its handle.
constexpr uint32_t kPrecedingReadBank = MEMORY_BANK_EPC;

bool PlanRecommission(const OpSpecRow &row, const void *params, OpSpecPlans &plans)
{
    const auto &p = ParamsOf<RECOMMISSION_ACCESS_PARAMS>(params);
    // Must come before Main: plans are added to the AccessCommand in vector order, so this puts
    // the read first, and growing the vector later would leave Main's reference dangling. The read
    // takes its ID from the message counter, as the operation's own ID goes to the recommission
    // OpSpec.
    AddRead(plans, true, kPrecedingReadBank, 0, 0, 0);
    OpSpecPlan &plan = Main(row, plans);
    plan.fields = {{Field::KillPassword, p.killPassword}};
    constexpr uint32_t kFirstOperation = 1;
    constexpr uint32_t kLastOperation = 7;
    // The Operation field is set only for 1 to 7. With 0 or 8 the OpSpec is still added, without
    // that field, while the trace line shows the value given.
    if (p.opCode >= kFirstOperation && p.opCode <= kLastOperation)
        plan.fields.push_back({VF::Operation, p.opCode});
    plan.info = Format("Adding CQuonC1G2Recommission Operation:%u", p.opCode);
    return true;
}

bool PlanBlockPermalock(const OpSpecRow &row, const void *params, OpSpecPlans &plans)
{
    const auto &p = ParamsOf<BLOCK_PERMALOCK_ACCESS_PARAMS>(params);
    // Planned before Main and with an ID from the counter for the same reasons as in
    // PlanRecommission.
    AddRead(plans, true, kPrecedingReadBank, 0, 0, 0);
    OpSpecPlan &plan = Main(row, plans);
    // A nonzero readLock of whatever value is sent as 1. The block pointer and range go out as
    // given, without the halving that byte offsets get elsewhere.
    plan.fields = {{Field::AccessPassword, p.accessPassword},
                   {Field::MB, p.memoryBank},
                   {VF::ReadLock, p.readLock != 0 ? 1u : 0u},
                   {VF::BlockPointer, p.blockPointer},
                   {VF::ReadBlockRange, p.blockRange}};
    // Both a mask and a length are needed before the Mask field is named; otherwise wordsField
    // stays None and AddPlanned leaves the field alone. maskLength counts bytes: 4 of them give
    // two words.
    if (p.pMask != nullptr && p.maskLength != 0) {
        plan.wordsField = VF::Mask;
        plan.words = WordsOf(p.pMask, p.maskLength);
    }
    plan.info = Format("Adding CQuonC1G2BlockPermalock MB:%u ReadLock:%d BlockPointer:%d BlockRange:%d",
                       p.memoryBank, p.readLock != 0 ? 1 : 0, p.blockPointer, p.blockRange);
    return true;
}

bool PlanChangeEas(const OpSpecRow &row, const void *params, OpSpecPlans &plans)
{
    const auto &p = ParamsOf<NXP_SET_EAS_PARAMS>(params);
    OpSpecPlan &plan = Main(row, plans);
    plan.fields = {{Field::AccessPassword, p.accessPassword}, {VF::EASState, p.EASState != 0 ? 1u : 0u}};
    plan.info = Format("Adding CQuonNXPChangeEAS EASState:%d", p.EASState != 0 ? 1 : 0);
    return true;
}

bool PlanChangeConfig(const OpSpecRow &row, const void *params, OpSpecPlans &plans)
{
    const auto &p = ParamsOf<NXP_CHANGE_CONFIG_PARAMS>(params);
    OpSpecPlan &plan = Main(row, plans);
    plan.fields = {{Field::AccessPassword, p.accessPassword},
                   {VF::NXPChangeConfigWord, p.NXPChangeConfigWord}};
    plan.info = "Adding CQuonNXPChangeConfig";
    return true;
}

bool PlanChangeWordLock(const OpSpecRow &row, const void *params, OpSpecPlans &plans)
{
    const auto &p = ParamsOf<FUJITSU_CHANGE_WORDLOCK_PARAMS>(params);
    OpSpecPlan &plan = Main(row, plans);
    // Addressed by word, so offset 6 becomes word pointer 3, whereas the block and area locks pass
    // their group index on unchanged.
    plan.fields = {{Field::MB, p.memoryBank},
                   {Field::WordPointer, p.byteOffset / 2u},
                   {VF::PayloadMask, p.payloadMask},
                   {VF::PayloadAction, p.payloadAction},
                   {VF::BlockGroupPassword, p.blockGroupPassword}};
    plan.info =
        Format("Adding CQuonFujitsuChangeWordLock MB:%u Offset:%d , PayloadMask:%02X , PayloadAction:%02X",
               p.memoryBank, p.byteOffset, p.payloadMask, p.payloadAction);
    return true;
}

bool PlanChangeBlockLock(const OpSpecRow &row, const void *params, OpSpecPlans &plans)
{
    const auto &p = ParamsOf<FUJITSU_CHANGE_BLOCKLOCK_PARAMS>(params);
    OpSpecPlan &plan = Main(row, plans);
    plan.fields = {{VF::BlockGroupPointer, p.blockGroupPointer},
                   {VF::PayloadMask, p.payloadMask},
                   {VF::PayloadAction, p.payloadAction},
                   {VF::BlockGroupPassword, p.blockGroupPassword}};
    plan.info = Format("Adding CQuonFujitsuChangeBlockLock BlockGroupPointer:%d , PayloadMask:%04X , "
                       "PayloadAction:%04X",
                       p.blockGroupPointer, p.payloadMask, p.payloadAction);
    return true;
}

bool PlanReadBlockLock(const OpSpecRow &row, const void *params, OpSpecPlans &plans)
{
    const auto &p = ParamsOf<FUJITSU_READ_BLOCKLOCK_PARAMS>(params);
    OpSpecPlan &plan = Main(row, plans);
    // The row of this read keeps newId false, so the OpSpec carries the operation's own ID; the
    // rows of the word lock and block lock changes take one from the counter.
    plan.fields = {{VF::BlockGroupPointer, p.blockGroupPointer}};
    plan.info = Format("Adding CQuonFujitsuReadBlockLock BlockGroupPointer:%d", p.blockGroupPointer);
    return true;
}

bool PlanChangeGroupPassword(const OpSpecRow &row, const void *params, OpSpecPlans &plans)
{
    const auto &p = ParamsOf<FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD_PARAMS>(params);
    OpSpecPlan &plan = Main(row, plans);
    plan.fields = {{VF::BlockOrAreaGroupPointer, p.blockOrAreaGroupPointer},
                   {VF::currentPassword, p.currentPassword},
                   {VF::newPassword, p.newPassword}};
    plan.info = Format("Adding CQuonFujitsuChangeBlockOrAreaGroupPassword BlockOrAreaGroupPointer:%d",
                       p.blockOrAreaGroupPointer);
    return true;
}

bool PlanAreaWriteLockWithoutPassword(const OpSpecRow &row, const void *params, OpSpecPlans &plans)
{
    const auto &p = ParamsOf<FUJITSU_AREA_WRITELOCK_WOPASSWORD_PARAMS>(params);
    OpSpecPlan &plan = Main(row, plans);
    // Without a password there is no mask either: the action stands alone in a field of its own,
    // so this code does not fit the shape of PlanAreaLock.
    plan.fields = {{VF::AreaGroupPointer, p.areaGroupIndex},
                   {VF::AreaWriteLockWOPasswordAction, p.payloadAction}};
    plan.info = Format("Adding CQuonFujitsuAreaWriteLockWOPassword AreaGroupIndex:%d , PayloadAction:%04X",
                       p.areaGroupIndex, p.payloadAction);
    return true;
}

bool PlanQtWrite(const OpSpecRow &row, const void *params, OpSpecPlans &plans)
{
    const auto &p = ParamsOf<IMPINJ_QT_PARAMS>(params);
    OpSpecPlan &plan = Main(row, plans);
    // QT_Write tells the two uses of this OpSpec type apart: 1 here, 0 in PlanQtRead.
    plan.fields = {{Field::AccessPassword, p.accessPassword},
                   {VF::QT_Write, 1},
                   {VF::QT_Persist, p.QTPersist != 0 ? 1u : 0u}};
    OpSpecPlan &data = plan.children.emplace_back();
    data.type = &VP::QTData;
    data.fields = {{VF::QT_Control, p.QTControlData}};
    plan.info = "Adding CQuonImpinjQT";
    return true;
}

bool PlanQtRead(const OpSpecRow &row, const void *params, OpSpecPlans &plans)
{
    const auto &p = ParamsOf<IMPINJ_QT_PARAMS>(params);
    OpSpecPlan &plan = Main(row, plans);
    // Takes the same record as the write but uses only its password: QTPersist and QTControlData
    // are ignored, and no QTData child is added.
    plan.fields = {{Field::AccessPassword, p.accessPassword}, {VF::QT_Write, 0}, {VF::QT_Persist, 0}};
    plan.info = "Adding CQuonImpinjQT for QT Read";
    return true;
}

// clang-format off
const std::array<OpSpecRow, 23> kOpSpecRows{{
    {ACCESS_OPERATION_READ, &defs::C1G2Read, false, PlanRange<READ_ACCESS_PARAMS>},
    {ACCESS_OPERATION_WRITE, &defs::C1G2Write, false, PlanWrite, Field::WriteData, Field::None, true},
    {ACCESS_OPERATION_LOCK, &defs::C1G2Lock, false, PlanLock},
    {ACCESS_OPERATION_KILL, &defs::C1G2Kill, false, PlanPasswordOnly<&KILL_ACCESS_PARAMS::killPassword>,
     Field::KillPassword},
    {ACCESS_OPERATION_BLOCK_WRITE, &defs::C1G2BlockWrite, false, PlanWrite, Field::WriteData, Field::None, true},
    {ACCESS_OPERATION_BLOCK_ERASE, &defs::C1G2BlockErase, false, PlanRange<BLOCK_ERASE_ACCESS_PARAMS>},
    {ACCESS_OPERATION_RECOMMISSION, &VP::QuonC1G2Recommission, false, PlanRecommission},
    {ACCESS_OPERATION_BLOCK_PERMALOCK, &VP::QuonC1G2BlockPermalock, false, PlanBlockPermalock},
    {ACCESS_OPERATION_NXP_SET_EAS, &VP::QuonNXPChangeEAS, true, PlanChangeEas},
    {ACCESS_OPERATION_NXP_READ_PROTECT, &VP::QuonNXPSetQuiet, true,
     PlanPasswordOnly<&NXP_READ_PROTECT_PARAMS::accessPassword>, Field::AccessPassword},
    {ACCESS_OPERATION_NXP_RESET_READ_PROTECT, &VP::QuonNXPResetQuiet, true,
     PlanPasswordOnly<&NXP_RESET_READ_PROTECT_PARAMS::accessPassword>, Field::AccessPassword},
    {ACCESS_OPERATION_FUJITSU_CHANGE_WORDLOCK, &VP::QuonFujitsuChangeWordLock, true, PlanChangeWordLock},
    {ACCESS_OPERATION_FUJITSU_CHANGE_BLOCKLOCK, &VP::QuonFujitsuChangeBlockLock, true, PlanChangeBlockLock},
    {ACCESS_OPERATION_FUJITSU_READ_BLOCKLOCK, &VP::QuonFujitsuReadBlockLock, false, PlanReadBlockLock},
    {ACCESS_OPERATION_FUJITSU_BURST_WRITE, &VP::QuonFujitsuBurstWrite, true, PlanWrite, VF::BurstWriteData},
    {ACCESS_OPERATION_FUJITSU_BURST_ERASE, &VP::QuonFujitsuBurstErase, true,
     PlanRange<FUJITSU_BURST_ERASE_PARAMS>},
    {ACCESS_OPERATION_FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD, &VP::QuonFujitsuChangeBlockOrAreaGroupPassword,
     true, PlanChangeGroupPassword},
    {ACCESS_OPERATION_FUJITSU_AREA_READLOCK, &VP::QuonFujitsuAreaReadLock, true, PlanAreaLock,
     VF::AreaReadLockMask, VF::AreaReadLockAction},
    {ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK, &VP::QuonFujitsuAreaWriteLock, true, PlanAreaLock,
     VF::AreaWriteLockMask, VF::AreaWriteLockAction},
    {ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK_WOPASSWORD, &VP::QuonFujitsuAreaWriteLockWOPassword, true,
     PlanAreaWriteLockWithoutPassword},
    {ACCESS_OPERATION_IMPINJ_QT_WRITE, &VP::QuonImpinjQT, false, PlanQtWrite},
    {ACCESS_OPERATION_IMPINJ_QT_READ, &VP::QuonImpinjQT, false, PlanQtRead},
    {ACCESS_OPERATION_NXP_CHANGE_CONFIG, &VP::QuonNXPChangeConfig, true, PlanChangeConfig},
}};
// clang-format on

const OpSpecRow *RowOf(uint32_t code)
{
    // The first row with the code wins, so a second row for the same code would never be reached.
    const auto *row = std::find_if(kOpSpecRows.begin(), kOpSpecRows.end(),
                                   [code](const OpSpecRow &r) { return r.code == code; });
    return row != kOpSpecRows.end() ? row : nullptr;
}

// A planned value its field cannot carry.
struct TooWide {
    const TypeDef *type;
    const FieldDef *field;
    uint64_t value;
};

// Looks at the plan's own fields first, then at its children in order, and stops at the first
// misfit. The word array needs no check, as its elements are 16 bits already.
std::optional<TooWide> FirstTooWide(const OpSpecPlan &plan)
{
    for (const ScalarValue &value : plan.fields) {
        const auto def = std::find_if(plan.type->fields.begin(), plan.type->fields.end(),
                                      [&](const FieldDef &f) { return f.id == value.field; });
        if (def == plan.type->fields.end())
            continue; // adding it reports the misuse
        const unsigned bits = FixedBits(*def);
        // A field of 2 bits holds 0 to 3, so 3 passes and 4 is refused. A 64-bit field takes any
        // value and must skip the shift, which is undefined for a count of 64.
        if (bits < 64 && value.value >= (uint64_t{1} << bits))
            return TooWide{plan.type, &*def, value.value};
    }
    for (const OpSpecPlan &child : plan.children)
        if (std::optional<TooWide> bad = FirstTooWide(child))
            return bad;
    return std::nullopt;
}

// Does not check the values itself, so FirstTooWide must have passed the plan first. Children are
// added under the new element, not beside it.
void AddPlanned(const OpSpecPlan &plan, uint16_t opSpecId, Element &parent)
{
    Element &spec = parent.Add(*plan.type);
    // Sub-parameters (lock payloads, QT data) have no ID of their own.
    if (std::any_of(plan.type->fields.begin(), plan.type->fields.end(),
                    [](const FieldDef &f) { return f.id == Field::OpSpecID; }))
        spec.Set(Field::OpSpecID, opSpecId);
    for (const ScalarValue &value : plan.fields)
        spec.Set(value.field, value.value);
    // Tests the field and not the words: a burst write without data still sets its field, to an
    // empty array.
    if (plan.wordsField != Field::None)
        spec.SetU16s(plan.wordsField, plan.words);
    // The 0 only fills the argument: the child types have no OpSpecID field to receive it.
    for (const OpSpecPlan &child : plan.children)
        AddPlanned(child, 0, spec);
}

} // namespace

RFID_STATUS AccessSpecOps::addOpSpec(uint16_t opSpecId, const ACCESS_SEQUENCE_OPERATION &operation,
                                     Element &accessCommand)
{
    const OpSpecRow *row = RowOf(operation.operationCode);
    if (row == nullptr)
        return LLRP_ERROR(RFID_API_UNKNOWN_ERROR, "addOpSpec", "Unknown Op:%d", operation.operationCode);
    if (operation.operationParams == nullptr)
        return LLRP_ERROR(RFID_API_PARAM_ERROR, "addOpSpec", "No parameters for Op:%d",
                          operation.operationCode);
    OpSpecPlans plans;
    if (!row->plan(*row, operation.operationParams, plans))
        return LLRP_ERROR(RFID_API_PARAM_ERROR, "addOpSpec", "zero word length");
    for (const OpSpecPlan &plan : plans)
        if (const std::optional<TooWide> bad = FirstTooWide(plan))
            return LLRP_ERROR(RFID_API_PARAM_OUT_OF_RANGE, "addOpSpec", "%s %s %llu is out of range [0-%llu]",
                              bad->type->name, FieldName(*bad->field),
                              static_cast<unsigned long long>(bad->value),
                              static_cast<unsigned long long>((uint64_t{1} << FixedBits(*bad->field)) - 1));
    for (const OpSpecPlan &plan : plans) {
        const uint16_t id = plan.newId ? static_cast<uint16_t>(m_core.nextMessageId()) : opSpecId;
        AddPlanned(plan, id, accessCommand);
        LLRP_INFO("addOpSpec", "%s", plan.info.c_str());
    }
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::llrp
