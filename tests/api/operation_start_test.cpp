// How the reader core starts an operation on a scripted session: the steps
// it asks of the session in order, the operation state it leaves, the
// refusals of the antenna list and triggers, and the way back after a
// failed step.
#include "scripted_session.h"

#include <functional>
#include <string>
#include <vector>

namespace rfidlink::core {
namespace {

using namespace scripted;
using Calls = std::vector<std::string>;

// Scripts a reader session and checks what CGenericReader::PerformOperation does with it. The
// Script supplies the capabilities, the next spec ID and the status of each step, and records each
// request as a line of text, so a test can compare the whole sequence as strings. Most tests walk
// a table of cases: they drop the reader, set up the script, call Start() and then look at the
// returned status, the recorded calls and the session's operation state. The script outlives the
// reader, so whatever one case changes in it has to be set back by the next.
constexpr uint32_t kInventory = 1;

// Start() and Session() are public because the case tables call them through an OperationStartTest
// reference from inside a derived test class, where protected access would not compile.
class OperationStartTest : public ReaderCoreTest {
public:
    // Puts the arguments the tests vary most first and passes them on in PerformOperation's own
    // order. The argument after the post filter is passed as null, and a test that names only the
    // type starts with no filter, antenna list, trigger, portal parameters or tag ID.
    RFID_STATUS Start(uint32_t type, const POST_FILTER *post = nullptr,
                      const ANTENNA_INFO *antennas = nullptr, TRIGGER_INFO *trigger = nullptr,
                      const PORTAL_DIRECTIONALITY_PARAMS *portal = nullptr, const uint8_t *tagId = nullptr,
                      uint32_t tagIdLength = 0)
    {
        return Reader().PerformOperation(type, tagId, tagIdLength, post, nullptr, antennas, trigger, portal);
    }
    // Asks Reader() on each call instead of keeping a reference, since the table tests replace the
    // reader between cases and an old reference would dangle.
    llrp::LlrpReaderData &Session() { return Reader().SessionData(); }
};

// Compares complete call lists, so an extra, missing or misplaced step fails as surely as a wrong
// one.
TEST_F(OperationStartTest, EachOperationAsksTheSessionForItsStepsInOrder)
{
    static uint8_t pattern[] = {0x30, 0x00};
    // Offset 32 skips the CRC and PC words (16 bits each) that precede the EPC in the bank, so the
    // 16 pattern bits are compared with the first EPC word. No mask is given.
    static TAG_PATTERN a{MEMORY_BANK_EPC, 32, pattern, 16, nullptr, 0};
    static RSSI_RANGE_FILTER range{-70, -30, WITHIN_RANGE};
    static POST_FILTER filtered{0, 0, &a, nullptr, A_AND_B, nullptr};
    // Has a range but no tag pattern. That difference decides the expected steps: a pattern brings
    // an AccessSpec, while a range alone brings the RSSI setting and no AccessSpec.
    static POST_FILTER rssiOnly{0, 0, nullptr, nullptr, A_AND_B, &range};
    static PORTAL_ANTENNA antenna{1, PORTAL_DIRECTION_INPUT};
    static PORTAL_SOURCE source{1, 1, &antenna};
    static PORTAL_DIRECTIONALITY_PARAMS portal{0, 1, &source, 50};
    // The cases hold plain pointers to the filters and portal parameters above, so those objects
    // must outlive the table.
    struct Case {
        const char *name;
        uint32_t type;
        const POST_FILTER *post;
        uint32_t startTrigger;
        const PORTAL_DIRECTIONALITY_PARAMS *portal;
        Calls calls;
        uint32_t reportMode;
    };
    // Spec IDs are drawn from one counter: with 100 as the next ID, the ROSpec becomes 100 and the
    // post filter's AccessSpec 101. The AccessSpec is added and enabled before ROSpec 100 is
    // enabled, so the filter is in place for the first tag read. The expected report mode is 2
    // with a tag pattern, 1 for the other inventories and the portal run, and 0, the idle value,
    // for the EAS scan.
    const std::vector<Case> cases{
        {"plain inventory",
         kInventory,
         nullptr,
         START_TRIGGER_TYPE_IMMEDIATE,
         nullptr,
         {"delete all", "add rospec 100 type 1", "enable 100", "start 100"},
         1},
        {"post filter: an AccessSpec reads the PC word of the matching tags",
         kInventory,
         &filtered,
         START_TRIGGER_TYPE_IMMEDIATE,
         nullptr,
         {"delete all", "add rospec 100 type 1", "add accessspec 101 for 100 single mode 2",
          "enable accessspec 101", "enable 100", "start 100"},
         2},
        {"the RSSI filter goes first",
         kInventory,
         &rssiOnly,
         START_TRIGGER_TYPE_IMMEDIATE,
         nullptr,
         {"rssi on", "delete all", "add rospec 100 type 1", "enable 100", "start 100"},
         1},
        {"a GPI start is left to the reader",
         kInventory,
         nullptr,
         START_TRIGGER_TYPE_GPI,
         nullptr,
         {"delete all", "add rospec 100 type 1", "enable 100"},
         1},
        {"EAS scan keeps the report mode",
         4,
         nullptr,
         START_TRIGGER_TYPE_IMMEDIATE,
         nullptr,
         {"delete all", "add rospec 100 type 4", "enable 100", "start 100"},
         0},
        {"portal parameters go first",
         5,
         nullptr,
         START_TRIGGER_TYPE_IMMEDIATE,
         &portal,
         {"portal params", "delete all", "add rospec 100 type 5", "enable 100", "start 100"},
         1},
    };
    // Without this capability the RSSI case would end in a refusal instead of the expected steps.
    m_script.caps.rssiFilterSupported = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case leaves its operation set in the session state, so each case needs a
        // fresh reader.
        m_reader.reset();
        // Set back for each case, because the call texts and the roSpecId check both expect the
        // ROSpec to be 100.
        m_script.nextSpecId = 100;
        CGenericReader &reader = Reader();
        reader.Data().SetVersion(1);
        TRIGGER_INFO trigger{};
        trigger.startTrigger.type = c.startTrigger;
        // Port 1 going high. Filled in for every case, but it matters for the GPI start, where
        // port 0 would be refused.
        trigger.startTrigger.gpi = {1, 1, 0};
        EXPECT_EQ(Start(c.type, c.post, nullptr, &trigger, c.portal), RFID_API_SUCCESS);
        EXPECT_EQ(m_script.calls, c.calls);
        // The operation counts as current once PerformOperation succeeds, even in the GPI case,
        // where no start was sent and the reader still waits for its port.
        EXPECT_EQ(Session().currentOperation.load(), c.type);
        EXPECT_EQ(Session().reportMode.load(), c.reportMode);
        EXPECT_EQ(Session().roSpecId.load(), 100u);
        EXPECT_FALSE(Session().stopRequested.load());
    }
}

// Makes one step fail per case and looks at the last recorded call, which shows whether the
// setting made before the ROSpec was taken back.
TEST_F(OperationStartTest, AFailedStepUndoesTheFilterOrPortalAndReturnsItsStatus)
{
    static RSSI_RANGE_FILTER range{-70, -30, WITHIN_RANGE};
    static POST_FILTER rssiOnly{0, 0, nullptr, nullptr, A_AND_B, &range};
    static PORTAL_ANTENNA antenna{1, PORTAL_DIRECTION_INPUT};
    static PORTAL_SOURCE source{1, 1, &antenna};
    static PORTAL_DIRECTIONALITY_PARAMS portal{0, 1, &source, 50};
    struct Case {
        const char *name;
        uint32_t type;
        const POST_FILTER *post;
        const PORTAL_DIRECTIONALITY_PARAMS *portal;
        // Points to the script status that the case spoils, so one loop can make a different step
        // fail each time.
        RFID_STATUS Script::*failing;
        std::string undo;
    };
    // In the first two cases a setting was switched on before the failing step, so switching it
    // off must be the last call. The third case has no filter or portal to undo, so the refused
    // "start 100" itself stays last.
    const std::vector<Case> cases{
        {"ROSpec refused, RSSI filter on", kInventory, &rssiOnly, nullptr, &Script::addROSpec, "rssi off"},
        {"enable refused, portal on", 5, nullptr, &portal, &Script::enableROSpec, "portal off"},
        {"start refused", kInventory, nullptr, nullptr, &Script::startROSpec, "start 100"},
    };
    m_script.caps.rssiFilterSupported = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_reader.reset();
        m_script.nextSpecId = 100;
        // Clears the failure of the case before. Otherwise the second case would still fail at
        // adding the ROSpec and never reach the enable step it is about.
        m_script.addROSpec = m_script.enableROSpec = m_script.startROSpec = RFID_API_SUCCESS;
        m_script.*c.failing = RFID_API_PARAM_OUT_OF_RANGE;
        Reader().Data().SetVersion(1);
        EXPECT_EQ(Start(c.type, c.post, nullptr, nullptr, c.portal), RFID_API_PARAM_OUT_OF_RANGE);
        ASSERT_FALSE(m_script.calls.empty());
        EXPECT_EQ(m_script.calls.back(), c.undo);
        // Back at the idle values, so the failed start does not leave the session looking busy.
        EXPECT_EQ(Session().currentOperation.load(), 0u);
        EXPECT_EQ(Session().reportMode.load(), 0u);
    }
}

// The session is marked as running an inventory, yet type 2 is answered with the state of the
// access sequence: first not initialized, then empty. These checks therefore come before the one
// for an operation in progress, and neither sends anything.
TEST_F(OperationStartTest, AnAccessSequenceAnswersWithItsOwnStateFirst)
{
    CGenericReader &reader = Reader();
    Session().currentOperation = kInventory;
    EXPECT_EQ(Start(2), RFID_API_SEQUENCE_NOT_INITIALIZED);
    ASSERT_EQ(reader.InitializeAccessSequence(), RFID_API_SUCCESS);
    EXPECT_EQ(Start(2), RFID_API_SEQUENCE_EMPTY);
    EXPECT_EQ(LastError().statusCode, RFID_API_SEQUENCE_EMPTY);
    EXPECT_TRUE(m_script.calls.empty());
}

// Refusals the emulated fixed reader cannot show: the capabilities a
// reader lacks, and what comes first when several checks fail.
TEST_F(OperationStartTest, RefusalsFollowTheReadersCapabilities)
{
    // Static, so that the lambdas in the table can use these objects without capturing them.
    static uint16_t antennas[] = {1, 2};
    static uint32_t locateBoth[] = {LOCATE_TAG, LOCATE_TAG};
    static uint32_t eas[] = {NXP_EAS_SCAN};
    static TAG_EVENT_REPORT_INFO events{TAG_EVENT_REPORT_IMMEDIATE, 0, 0, 0, 0, 0};
    static RSSI_RANGE_FILTER range{-70, -30, WITHIN_RANGE};
    static POST_FILTER rssiOnly{0, 0, nullptr, nullptr, A_AND_B, &range};
    struct Case {
        const char *name;
        // Adjusts the script before the case's reader is asked for; most cases leave it alone.
        std::function<void(Script &)> reader;
        std::function<RFID_STATUS(OperationStartTest &)> start;
        RFID_STATUS status;
        const wchar_t *detail;
    };
    // Some cases break two rules at once to pin the order of the checks. The second has both a
    // null antenna list and unsupported tag events, and the message must name the list.
    const std::vector<Case> cases{
        {"tag events without tag event reporting", [](Script &) {},
         [](OperationStartTest &t) {
             TRIGGER_INFO trigger{};
             trigger.lpTagEventReportInfo = &events;
             return t.Start(kInventory, nullptr, nullptr, &trigger);
         },
         RFID_API_PARAM_ERROR, L"Tag Event Reporting is not supported by Reader"},
        {"a missing antenna list is named before tag events", [](Script &) {},
         [](OperationStartTest &t) {
             TRIGGER_INFO trigger{};
             trigger.lpTagEventReportInfo = &events;
             ANTENNA_INFO info{nullptr, 2, nullptr};
             return t.Start(kInventory, nullptr, &info, &trigger);
         },
         RFID_API_PARAM_ERROR, L"pAntennaList is NULL when length is non-zero"},
        {"locating on a reader without it, at the first antenna", [](Script &) {},
         [](OperationStartTest &t) {
             // Both entries ask for locating, but the capability is refused at the first one.
             ANTENNA_INFO info{antennas, 2, locateBoth};
             return t.Start(kInventory, nullptr, &info);
         },
         RFID_API_FEATURE_NOT_SUPPORTED, L"Tag Locating is not supported by Reader"},
        {"EAS on a reader without NXP commands", [](Script &) {},
         [](OperationStartTest &t) {
             ANTENNA_INFO info{antennas, 1, eas};
             return t.Start(4, nullptr, &info);
         },
         RFID_API_PARAM_ERROR, L"NXP EAS Scan is not supported by Reader"},
        {"handheld trigger on a handheld without GPI",
         [](Script &s) {
             // Both changes are needed: the model name must pass as a handheld, or the refusal
             // would be the one for fixed readers, and without GPIs there is nothing to map the
             // trigger to.
             s.caps.modelName = L"31900001";
             s.caps.numGPIs = 0;
         },
         [](OperationStartTest &t) {
             TRIGGER_INFO trigger{};
             trigger.startTrigger.type = START_TRIGGER_TYPE_HANDHELD;
             return t.Start(kInventory, nullptr, nullptr, &trigger);
         },
         RFID_API_FEATURE_NOT_SUPPORTED,
         L"This Handheld Reader does not have GPI support which maps to Gun/Button Trigger"},
        {"RSSI filter on a reader without it, after it was sent", [](Script &) {},
         [](OperationStartTest &t) { return t.Start(kInventory, &rssiOnly); }, RFID_API_PARAM_ERROR,
         L"RSSI Filtering is not supported by Reader"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_reader.reset();
        // Restores the fixed model and its two GPIs before the case makes its own changes, since
        // the script keeps what an earlier case wrote.
        m_script.caps.modelName = L"FX7500";
        m_script.caps.numGPIs = 2;
        c.reader(m_script);
        // Version 0 would drop the tag event settings from the trigger, and the tag event refusal
        // could then not show.
        Reader().Data().SetVersion(1);
        EXPECT_EQ(c.start(*this), c.status);
        const ERROR_INFO info = LastError();
        EXPECT_EQ(info.statusCode, c.status);
        EXPECT_STREQ(info.vendorMessage, c.detail);
        EXPECT_EQ(Session().currentOperation.load(), 0u);
        // Looks for an added ROSpec instead of expecting no calls at all, because the RSSI case is
        // refused only after its filter went to the session.
        for (const std::string &call : m_script.calls)
            EXPECT_EQ(call.find("add rospec"), std::string::npos) << call;
    }
}

// The session sees one purge request, and the tag waiting in the library's own queue must be gone
// as well.
TEST_F(OperationStartTest, PurgeEmptiesTheLibrarysQueueToo)
{
    CGenericReader &reader = Reader();
    TAG_DATA *queued = nullptr;
    ASSERT_EQ(reader.AllocateTag(&queued), RFID_API_SUCCESS);
    // From here the tag belongs to the queue. The test does not deallocate it and takes a second
    // one to read into.
    reader.Data().EventManager()->QueueTagData(queued);
    EXPECT_EQ(reader.PurgeTags(), RFID_API_SUCCESS);
    EXPECT_EQ(m_script.calls, Calls{"purge"});
    TAG_DATA *out = nullptr;
    ASSERT_EQ(reader.AllocateTag(&out), RFID_API_SUCCESS);
    EXPECT_EQ(reader.GetEventData(TAG_READ_EVENT, out), RFID_API_NO_TAGS_READ);
    reader.DeallocateTag(out);
}

} // namespace
} // namespace rfidlink::core
