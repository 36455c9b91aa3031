// The ADD_ROSPEC and ADD_ACCESSSPEC requests the session builds, as they
// leave its socket: for every operation, trigger, antenna and report setting
// the frame decodes with the project's decoder (vendor types included), and
// tshark decodes every one of them as LLRP with only its own known faults.
// A relay between the session and the emulator keeps the bytes the session
// sends, so what is checked is what a reader receives. The AccessSpecs cover
// every access operation, filter match pattern and a stored access sequence,
// against a reader with every vendor capability.
#include "llrp/wire_tap.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rfidlink::llrp::testing {
namespace {

// Value-initialised, so the period, start time pointer, durations and time-outs stay zero or null
// until a table row fills them in. Only the two trigger types and the tags per report are set
// here; leaving out the last argument gives 1, so a row that wants 0 has to pass it.
TRIGGER_INFO Triggers(uint32_t startType, uint32_t stopType, uint32_t tagsPerReport = 1)
{
    TRIGGER_INFO info{};
    info.startTrigger.type = startType;
    info.stopTrigger.type = stopType;
    info.tagsPerReport = tagsPerReport;
    return info;
}

// Bit count and offset are both in bits, and the action's own parameters stay zero for the caller
// to set. Only the pointer is stored, with its const cast away to fit the struct, so the pattern
// bytes must outlive the returned filter.
PRE_FILTER Prefilter(uint32_t bank, const uint8_t *pattern, uint16_t bits, uint16_t offset, uint32_t action)
{
    PRE_FILTER filter{};
    filter.memoryBank = bank;
    filter.pTagPattern = const_cast<uint8_t *>(pattern);
    filter.tagPatternBitCount = bits;
    filter.bitOffset = offset;
    filter.filterAction = action;
    return filter;
}

// One request of the table: the reader, what the application set before it
// and the arguments of addROSpec; with a post filter the AccessSpec of a
// filtered inventory follows.
struct Variant {
    // Rows use designated initialisers, which C++ requires in declaration order. The defaults let
    // a row name just what it changes, and reordering these members means reordering the rows.
    const char *name = "";
    uint32_t apiVersion = 0;
    Operation operation = Operation::Inventory;
    std::vector<uint16_t> antennas = {};   // empty: every antenna
    // Parallel to the antennas: ANTENNA_INFO is given a single length, that of the antenna list,
    // so a row with qualifiers needs one per antenna, as {1, 3} has two.
    std::vector<uint32_t> qualifiers = {}; // empty: none
    // Without a value the session is given a null trigger pointer, which is a different case from
    // a TRIGGER_INFO filled with zeros.
    std::optional<TRIGGER_INFO> triggers = std::nullopt;
    std::vector<uint8_t> tagId = {};
    uint16_t tagFieldMask = 0; // 0: the default settings
    // Runs once the session is connected and the version and storage settings are in place, just
    // before addROSpec, so what it stores can shape the request.
    std::function<void(events::CRfidGlobalData &)> stores = {};
    const POST_FILTER *postFilter = nullptr;
};

TEST(RoSpecConformance, EveryRequestTheSessionBuildsDecodesHereAndInTshark)
{
    static SYSTEMTIME startTime{2027, 1, 5, 1, 0, 0, 1, 500};
    static TAG_EVENT_REPORT_INFO tagEvents{kTagEventModerated, 1500, kTagEventImmediate, 2500,
                                           kTagEventNever,     3500};
    static const std::vector<uint8_t> epc{0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9,
                                          0x01, 0x40, 0x00, 0x00, 0x00, 0x01};
    static uint8_t patternA[] = {0x30, 0x08};
    static uint8_t maskA[] = {0xFF, 0xF0};
    static uint8_t patternB[] = {0xE2, 0x80, 0x11};
    static TAG_PATTERN tagPatternA{MEMORY_BANK_EPC, 32, patternA, 16, maskA, 12};
    static TAG_PATTERN tagPatternB{MEMORY_BANK_TID, 0, patternB, 20, nullptr, 0};
    static POST_FILTER postFilter{0, 0, &tagPatternA, &tagPatternB, NOTA_AND_B, nullptr};

    auto with = [](TRIGGER_INFO t, const std::function<void(TRIGGER_INFO &)> &fill) {
        fill(t);
        return t;
    };
    const std::vector<Variant> variants = {
        {.name = "inventory on every antenna, no triggers"},
        {.name = "tag locating on a LOCATE_TAG antenna",
         .apiVersion = 1,
         .operation = Operation::TagLocating,
         .antennas = {2},
         .qualifiers = {LOCATE_TAG},
         .tagId = {0xAA, 0xBB, 0xCC, 0xDD}},
        {.name = "NXP EAS scan on NXP_EAS_SCAN antennas",
         .apiVersion = 1,
         .operation = Operation::NxpEasScan,
         .antennas = {1, 3},
         .qualifiers = {NXP_EAS_SCAN, NXP_EAS_SCAN}},
        {.name = "portal directionality",
         .operation = Operation::PortalDirectionality,
         .triggers = Triggers(kStartImmediate, kStopNone)},
        {.name = "single access on a tag ID", .operation = Operation::None, .antennas = {1, 2}, .tagId = epc},
        {.name = "periodic start without a start time, no tags per report",
         .triggers = with(Triggers(kStartPeriodic, kStopNone, 0),
                          [](TRIGGER_INFO &t) { t.startTrigger.period = 1000; })},
        {.name = "periodic start at a start time, duration stop",
         .triggers = with(Triggers(kStartPeriodic, kStopDuration),
                          [](TRIGGER_INFO &t) {
                              t.startTrigger.period = 2000;
                              t.startTrigger.startTime = &startTime;
                              t.stopTrigger.duration = 500;
                          })},
        {.name = "GPI start, GPI stop with time-out",
         .triggers = with(Triggers(kStartGPI, kStopGPIWithTimeout),
                          [](TRIGGER_INFO &t) {
                              t.startTrigger.gpi = {2, 1, 0};
                              t.stopTrigger.gpi = {3, 0, 0};
                              t.stopTrigger.timeoutMilliseconds = 700;
                          })},
        {.name = "handheld start, handheld stop with time-out",
         .triggers = with(Triggers(kStartHandheld, kStopHandheldWithTimeout),
                          [](TRIGGER_INFO &t) {
                              t.startTrigger.handheldEvent = 0;
                              t.stopTrigger.handheldEvent = 1;
                              t.stopTrigger.timeoutMilliseconds = 300;
                          })},
        {.name = "tag observation stop, the most tags per report",
         .triggers = with(Triggers(kStartImmediate, kStopTagObservation, 65535),
                          [](TRIGGER_INFO &t) {
                              t.stopTrigger.n = 5;
                              t.stopTrigger.timeoutMilliseconds = 900;
                          })},
        {.name = "N attempts stop on listed antennas, every report field",
         .antennas = {1, 2},
         .triggers = with(Triggers(kStartImmediate, kStopNAttempts, 25),
                          [](TRIGGER_INFO &t) {
                              t.stopTrigger.n = 3;
                              t.stopTrigger.timeoutMilliseconds = 400;
                          }),
         .tagFieldMask = TAG_FIELD_ALL},
        {.name = "antenna list with prefilters and changed singulation",
         .antennas = {1, 2, 4},
         .stores =
             [](events::CRfidGlobalData &g) {
                 g.limits = {4, 4, 0, true};
                 g.PrepareStores(4);
                 for (uint16_t antenna = 1; antenna <= 4; ++antenna)
                     g.Singulation().SetReaderValues(antenna, SINGULATION_CONTROL{});
                 static const uint8_t epcPrefix[] = {0x30, 0x08, 0xFF};
                 static const uint8_t tidPrefix[] = {0xE2, 0x00};
                 uint32_t index = 0;
                 // The plain prefilter first: an antenna's later ones must share the action of
                 // the first one that has one.
                 EXPECT_EQ(g.AddPrefilter(2,
                                          Prefilter(MEMORY_BANK_TID, tidPrefix, 16, 0, FILTER_ACTION_DEFAULT),
                                          &index),
                           RFID_API_SUCCESS);
                 PRE_FILTER aware = Prefilter(MEMORY_BANK_EPC, epcPrefix, 20, 32, FILTER_ACTION_STATE_AWARE);
                 aware.filterActionParams.stateAwareParams = {TARGET_INVENTORIED_STATE_S2,
                                                              STATE_AWARE_ACTION_NOTHING_ELSE_NEGATE};
                 aware.truncate = TRUNCATE_ACTION_TRUNCATE;
                 EXPECT_EQ(g.AddPrefilter(2, aware, &index), RFID_API_SUCCESS);
                 PRE_FILTER unaware =
                     Prefilter(MEMORY_BANK_USER, tidPrefix, 9, 4, FILTER_ACTION_STATE_UNAWARE);
                 unaware.filterActionParams.stateUnawareParams.stateUnawareAction =
                     STATE_UNAWARE_ACTION_UNSELECT_ELSE_SELECT;
                 EXPECT_EQ(g.AddPrefilter(4, unaware, &index), RFID_API_SUCCESS);
                 SINGULATION_CONTROL control{};
                 control.session = 2;
                 control.tagPopulation = 40;
                 control.tagTransitTime = 60000;
                 control.stateAware = 1;
                 control.inventoryState = 1;
                 EXPECT_EQ(g.SetSingulationControl(1, control), RFID_API_SUCCESS);
                 control.stateAware = 0;
                 control.session = 1;
                 EXPECT_EQ(g.SetSingulationControl(4, control), RFID_API_SUCCESS);
             }},
        {.name = "tag event reporting",
         .apiVersion = 1,
         .triggers = with(Triggers(kStartImmediate, kStopNone, 10),
                          [](TRIGGER_INFO &t) { t.lpTagEventReportInfo = &tagEvents; }),
         .tagFieldMask = TAG_FIELD_PEAK_RSSI},
        {.name = "filtered inventory", .postFilter = &postFilter},
    };

    std::vector<NamedFrame> frames;
    for (const Variant &v : variants) {
        SCOPED_TRACE(v.name);
        // A fixed reader with the vendor extensions: its first GPI port is
        // where a handheld's trigger is wired.
        const std::optional<sim::Capabilities> caps = sim::ProfileCapabilities("fixed");
        ASSERT_TRUE(caps.has_value());
        Bench bench(*caps);
        ASSERT_TRUE(bench.started);
        ASSERT_EQ(bench.session->openConnection("127.0.0.1", bench.tap->Port()), RFID_API_SUCCESS);
        bench.global.SetVersion(v.apiVersion);
        if (v.tagFieldMask != 0) {
            TAG_STORAGE_SETTINGS settings = events::CEventManager::DefaultTagStorageSettings();
            settings.tagFieldMask = v.tagFieldMask;
            bench.global.EventManager()->SetTagStorageSettings(settings);
        }
        if (v.stores)
            v.stores(bench.global);

        std::vector<uint16_t> list = v.antennas;
        std::vector<uint32_t> qualifiers = v.qualifiers;
        const ANTENNA_INFO antennas{list.data(), static_cast<uint32_t>(list.size()),
                                    qualifiers.empty() ? nullptr : qualifiers.data()};
        uint32_t roSpecId = 0;
        EXPECT_EQ(bench.session->roSpecs().addROSpec(
                      roSpecId, list.empty() ? nullptr : &antennas, v.triggers ? &*v.triggers : nullptr,
                      v.tagId.empty() ? nullptr : v.tagId.data(), static_cast<uint32_t>(v.tagId.size()),
                      static_cast<uint32_t>(v.operation)),
                  RFID_API_SUCCESS);
        std::vector<std::vector<uint8_t>> sent = bench.tap->SentFrames(Msg::ADD_ROSPEC);
        if (v.postFilter) {
            // As the reader core starts a post-filtered inventory: the PC word of each matching tag.
            bench.data.reportMode = static_cast<uint32_t>(ReportMode::FilteredInventory);
            READ_ACCESS_PARAMS read{};
            read.memoryBank = MEMORY_BANK_EPC;
            read.byteOffset = 2;
            read.byteCount = 2;
            const ACCESS_SEQUENCE_OPERATION pcWord{ACCESS_OPERATION_READ, &read};
            uint32_t accessSpecId = 0;
            EXPECT_EQ(
                bench.session->accessSpecs().addAccessSpec(roSpecId, &pcWord, v.postFilter, accessSpecId),
                RFID_API_SUCCESS);
            const std::vector<std::vector<uint8_t>> access = bench.tap->SentFrames(Msg::ADD_ACCESSSPEC);
            EXPECT_EQ(access.size(), 1u);
            sent.insert(sent.end(), access.begin(), access.end());
        } else {
            EXPECT_EQ(bench.tap->SentFrames(Msg::ADD_ACCESSSPEC).size(), 0u);
        }
        EXPECT_EQ(sent.size(), v.postFilter ? 2u : 1u);
        KeepCheckedFrames(std::move(sent), v.name, frames);
    }
    ExpectTsharkAccepts(frames);
}

// One AccessSpec request of the second table: the operation it runs (or
// the stored access sequence of `operations`), its filter and how the
// reader core reports it.
struct AccessVariant {
    // A std::string, because the filter rows build their names by concatenation and a plain
    // pointer to such a temporary would dangle.
    std::string name;
    std::vector<ACCESS_SEQUENCE_OPERATION> operations;
    // When set, all the operations go into the store and addAccessSpec gets a null operation.
    // Otherwise only the first one is passed, so a row that isn't stored should list exactly one.
    bool stored = false;
    const ACCESS_FILTER *filter = nullptr;
    ReportMode mode = ReportMode::SingleTagAccess;
};

TEST(RoSpecConformance, EveryAccessSpecTheSessionBuildsDecodesHereAndInTshark)
{
    // Values that fill the bit-packed fields with ones in more than their
    // lowest bit, so that a misplaced or truncated field shows.
    static uint8_t words[] = {0xAB, 0xCD, 0x01, 0x02, 0xFE, 0xDC};
    static uint8_t mask[] = {0xF0, 0x0F, 0x80, 0x01};
    static READ_ACCESS_PARAMS read{MEMORY_BANK_USER, 4, 8, 0x11223344, {}};
    static WRITE_ACCESS_PARAMS write{MEMORY_BANK_USER, 2, words, 4, 0xA1B2C3D4, {}};
    static LOCK_ACCESS_PARAMS lock{{LOCK_PRIVILEGE_READ_WRITE, LOCK_PRIVILEGE_PERMA_LOCK,
                                    LOCK_PRIVILEGE_PERMA_UNLOCK, LOCK_PRIVILEGE_UNLOCK, LOCK_PRIVILEGE_NONE},
                                   0x01020304};
    static KILL_ACCESS_PARAMS kill{0xDEADBEEF};
    static WRITE_ACCESS_PARAMS blockWrite{MEMORY_BANK_EPC, 4, words, 6, 0, {}};
    static BLOCK_ERASE_ACCESS_PARAMS blockErase{MEMORY_BANK_USER, 6, 4, 0x55AA55AA};
    static RECOMMISSION_ACCESS_PARAMS recommission{0x12345678, 5};
    static BLOCK_PERMALOCK_ACCESS_PARAMS permalock{MEMORY_BANK_USER, 1, 3, 2, 0x0000BEEF, mask, 4, {}};
    static NXP_SET_EAS_PARAMS eas{0x0A0B0C0D, 1};
    static NXP_READ_PROTECT_PARAMS readProtect{0x01010101};
    static NXP_RESET_READ_PROTECT_PARAMS resetReadProtect{0x02020202};
    static FUJITSU_CHANGE_WORDLOCK_PARAMS wordLock{MEMORY_BANK_USER, 8, 2, 3, 0x99887766};
    static FUJITSU_CHANGE_BLOCKLOCK_PARAMS blockLock{31, 0x0F0F, 0x00F0, 0x13572468};
    static FUJITSU_READ_BLOCKLOCK_PARAMS readBlockLock{7};
    static FUJITSU_BURST_WRITE_PARAMS burstWrite{MEMORY_BANK_TID, 6, words, 6, 0x00000001, {}};
    static FUJITSU_BURST_ERASE_PARAMS burstErase{MEMORY_BANK_USER, 2, 6, 0x00000002};
    static FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD_PARAMS groupPassword{3, 0xCAFEBABE, 0x0BADF00D};
    static FUJITSU_AREA_READLOCK_PARAMS areaReadLock{9, 0x0003, 0x8001, 0x10203040};
    static FUJITSU_AREA_WRITELOCK_PARAMS areaWriteLock{15, 0xC000, 0x0101, 0x50607080};
    static FUJITSU_AREA_WRITELOCK_WOPASSWORD_PARAMS areaWriteLockFree{12, 0xFFFF};
    static IMPINJ_QT_PARAMS qtWrite{0x00000005, 1, 0x4000};
    static IMPINJ_QT_PARAMS qtRead{0x00000006, 0, 0};
    static NXP_CHANGE_CONFIG_PARAMS changeConfig{0x00000007, 0x8001};
    struct NamedOperation {
        const char *name;
        ACCESS_SEQUENCE_OPERATION operation;
    };
    // Indexed by operation code.
    const NamedOperation operations[] = {
        {"read", {ACCESS_OPERATION_READ, &read}},
        {"write", {ACCESS_OPERATION_WRITE, &write}},
        {"lock", {ACCESS_OPERATION_LOCK, &lock}},
        {"kill", {ACCESS_OPERATION_KILL, &kill}},
        {"block write", {ACCESS_OPERATION_BLOCK_WRITE, &blockWrite}},
        {"block erase", {ACCESS_OPERATION_BLOCK_ERASE, &blockErase}},
        {"recommission", {ACCESS_OPERATION_RECOMMISSION, &recommission}},
        {"block permalock", {ACCESS_OPERATION_BLOCK_PERMALOCK, &permalock}},
        {"NXP set EAS", {ACCESS_OPERATION_NXP_SET_EAS, &eas}},
        {"NXP read protect", {ACCESS_OPERATION_NXP_READ_PROTECT, &readProtect}},
        {"NXP reset read protect", {ACCESS_OPERATION_NXP_RESET_READ_PROTECT, &resetReadProtect}},
        {"Fujitsu change word lock", {ACCESS_OPERATION_FUJITSU_CHANGE_WORDLOCK, &wordLock}},
        {"Fujitsu change block lock", {ACCESS_OPERATION_FUJITSU_CHANGE_BLOCKLOCK, &blockLock}},
        {"Fujitsu read block lock", {ACCESS_OPERATION_FUJITSU_READ_BLOCKLOCK, &readBlockLock}},
        {"Fujitsu burst write", {ACCESS_OPERATION_FUJITSU_BURST_WRITE, &burstWrite}},
        {"Fujitsu burst erase", {ACCESS_OPERATION_FUJITSU_BURST_ERASE, &burstErase}},
        {"Fujitsu change group password",
         {ACCESS_OPERATION_FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD, &groupPassword}},
        {"Fujitsu area read lock", {ACCESS_OPERATION_FUJITSU_AREA_READLOCK, &areaReadLock}},
        {"Fujitsu area write lock", {ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK, &areaWriteLock}},
        {"Fujitsu area write lock without password",
         {ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK_WOPASSWORD, &areaWriteLockFree}},
        {"Impinj QT write", {ACCESS_OPERATION_IMPINJ_QT_WRITE, &qtWrite}},
        {"Impinj QT read", {ACCESS_OPERATION_IMPINJ_QT_READ, &qtRead}},
        {"NXP change config", {ACCESS_OPERATION_NXP_CHANGE_CONFIG, &changeConfig}},
    };

    static uint8_t patternA[] = {0x30, 0x08, 0x33};
    static uint8_t maskA[] = {0xFF, 0xF0};
    static uint8_t patternB[] = {0xE2, 0x80, 0x11};
    static uint8_t maskB[] = {0xFF, 0xFF, 0xE0};
    static TAG_PATTERN tagPatternA{MEMORY_BANK_EPC, 32, patternA, 20, maskA, 12};
    static TAG_PATTERN tagPatternB{MEMORY_BANK_TID, 8, patternB, 19, maskB, 19};
    static const ACCESS_FILTER filters[] = {
        {0, 0, &tagPatternA, &tagPatternB, A_AND_B, nullptr},
        {0, 0, &tagPatternA, &tagPatternB, NOTA_AND_B, nullptr},
        {0, 0, &tagPatternA, &tagPatternB, NOTA_AND_NOTB, nullptr},
        {0, 0, &tagPatternA, &tagPatternB, A_AND_NOTB, nullptr},
        {0, 0, &tagPatternA, nullptr, NOTA_AND_NOTB, nullptr},
        {0, 0, nullptr, &tagPatternB, A_AND_NOTB, nullptr},
    };
    const char *const filterNames[] = {"A_AND_B",    "NOTA_AND_B",      "NOTA_AND_NOTB",
                                       "A_AND_NOTB", "pattern A alone", "pattern B alone"};

    std::vector<AccessVariant> variants;
    for (uint32_t code = 0; code < std::size(operations); ++code) {
        EXPECT_EQ(operations[code].operation.operationCode, code) << operations[code].name;
        variants.push_back({.name = operations[code].name, .operations = {operations[code].operation}});
    }
    for (std::size_t i = 0; i < std::size(filters); ++i)
        variants.push_back({.name = std::string("read on all matching tags, ") + filterNames[i],
                            .operations = {operations[ACCESS_OPERATION_READ].operation},
                            .filter = &filters[i],
                            .mode = ReportMode::MultipleTagAccess});
    // The store's copies of the records and their data buffers make this
    // request; each entry's OpSpec takes its index unless it draws a new ID.
    variants.push_back({.name = "stored access sequence",
                        .operations = {operations[ACCESS_OPERATION_WRITE].operation,
                                       operations[ACCESS_OPERATION_BLOCK_PERMALOCK].operation,
                                       operations[ACCESS_OPERATION_FUJITSU_BURST_WRITE].operation,
                                       operations[ACCESS_OPERATION_IMPINJ_QT_WRITE].operation,
                                       operations[ACCESS_OPERATION_NXP_CHANGE_CONFIG].operation},
                        .stored = true,
                        .filter = &filters[NOTA_AND_B],
                        .mode = ReportMode::AccessSequence});

    std::optional<sim::Capabilities> caps = sim::ProfileCapabilities("fixed");
    ASSERT_TRUE(caps.has_value() && caps->vendor.has_value());
    // Every vendor capability, so that the reader takes each vendor OpSpec.
    caps->vendor->fujitsu = true;
    caps->vendor->portalDirectionality = true;
    std::vector<NamedFrame> frames;
    for (const AccessVariant &v : variants) {
        SCOPED_TRACE(v.name);
        Bench bench(*caps);
        ASSERT_TRUE(bench.started);
        ASSERT_EQ(bench.session->openConnection("127.0.0.1", bench.tap->Port()), RFID_API_SUCCESS);
        bench.data.reportMode = static_cast<uint32_t>(v.mode);
        if (v.stored) {
            bench.global.limits.maxNumOperationsInAccessSequence = static_cast<uint16_t>(v.operations.size());
            for (const ACCESS_SEQUENCE_OPERATION &operation : v.operations) {
                uint32_t index = 0;
                ASSERT_EQ(bench.global.AddOperationToAccessSequence(operation, &index), RFID_API_SUCCESS);
            }
        }
        uint32_t accessSpecId = 0;
        // A refusal by the reader still leaves the frame to check.
        EXPECT_EQ(bench.session->accessSpecs().addAccessSpec(0, v.stored ? nullptr : &v.operations.front(),
                                                             v.filter, accessSpecId),
                  RFID_API_SUCCESS);
        std::vector<std::vector<uint8_t>> sent = bench.tap->SentFrames(Msg::ADD_ACCESSSPEC);
        EXPECT_EQ(sent.size(), 1u);
        KeepCheckedFrames(std::move(sent), v.name, frames);
    }
    ExpectTsharkAccepts(frames);
}

} // namespace
} // namespace rfidlink::llrp::testing
