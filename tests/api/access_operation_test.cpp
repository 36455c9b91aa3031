// How the reader core runs one access operation on a scripted session: the
// steps it asks for, the single-tag filter and wait, what it leaves behind,
// and the capability checks of single operations and sequences.
#include "scripted_session.h"

#include <functional>
#include <string>
#include <vector>

namespace rfidlink::core {
namespace {

using namespace scripted;
using Calls = std::vector<std::string>;

class AccessOperationTest : public ReaderCoreTest {
public:
    // Lets the tests look at the running-operation state itself, which the returned status does
    // not reveal.
    llrp::LlrpReaderData &Session() { return Reader().SessionData(); }
};

// Giving both a tag ID and a tag record makes the call wait for its result. The test follows that
// path through to the cleanup.
TEST_F(AccessOperationTest, ASingleTagReadSelectsTheTagWaitsAndLeavesNothingBehind)
{
    CGenericReader &reader = Reader();
    const uint8_t tagId[12] = {0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9, 0x01, 0x40, 0x00, 0x00, 0x00, 0x01};
    READ_ACCESS_PARAMS read{MEMORY_BANK_USER, 0, 4, 0, {}};
    TAG_DATA *tag = nullptr;
    ASSERT_EQ(reader.AllocateTag(&tag), RFID_API_SUCCESS);
    // The scripted wait reports a failed read, so the test shows two things at once: the tag's own
    // status is passed on, and the cleanup happens on failure too.
    m_script.accessResult = RFID_API_TAG_READ_FAILED;
    EXPECT_EQ(
        reader.C1G2AccessOperation(ACCESS_OPERATION_READ, tagId, sizeof tagId, &read, nullptr, nullptr, tag),
        RFID_API_TAG_READ_FAILED);
    // The order matters: old specs are deleted first, and the access spec is added and enabled
    // before the rospec starts, so the operation is in place when tags are first seen. The last
    // delete is the cleanup after the wait.
    const Calls calls{"delete all",
                      "add rospec 100 type 0 tag 12",
                      "add accessspec 101 for 100 single mode 3",
                      "enable accessspec 101",
                      "enable 100",
                      "start 100",
                      "wait code 0 with record",
                      "delete all"};
    EXPECT_EQ(m_script.calls, calls);
    // The PC word's length field (six words) and the whole EPC must match.
    std::vector<uint8_t> pattern{0x30, 0x00};
    // 0x30 is 00110 in its top five bits, a length of 6 words, which is the 12 bytes of this tag
    // ID.
    pattern.insert(pattern.end(), tagId, tagId + sizeof tagId);
    // 0xF8 keeps just those five length bits; the other eleven bits of the PC word may hold
    // anything on the tag.
    std::vector<uint8_t> mask{0xF8, 0x00};
    mask.insert(mask.end(), sizeof tagId, 0xFF);
    EXPECT_EQ(m_script.filterPattern, pattern);
    EXPECT_EQ(m_script.filterMask, mask);
    // In the EPC bank of a Gen2 tag the first 16 bits are the CRC, so the comparison starts at the
    // PC word behind it.
    EXPECT_EQ(m_script.filterBitOffset, 16u);
    EXPECT_EQ(Session().currentOperation.load(), 0u);
    // The session must let go of the caller's record before the call returns, because the caller
    // is free to release it, as happens at the end of this test.
    EXPECT_EQ(Session().m_CurrentAccessOpInfo.Records().resultTag, nullptr);
    EXPECT_EQ(Session().m_CurrentAccessOpInfo.opIndex.load(), kNoAccessOperation);
    reader.DeallocateTag(tag);
}

// Without a tag ID and a tag record there is nothing to wait for: the call returns once the
// operation has been started.
TEST_F(AccessOperationTest, AMultipleTagWriteReturnsAtOnceAndKeepsTheOperationRunning)
{
    CGenericReader &reader = Reader();
    uint8_t data[] = {0x12, 0x34};
    WRITE_ACCESS_PARAMS write{MEMORY_BANK_USER, 0, data, 2, 0, {}};
    // A leftover count from an earlier operation, planted so that the check for 0 below proves the
    // start resets it.
    Session().accessFailureCount = 3;
    EXPECT_EQ(
        reader.C1G2AccessOperation(ACCESS_OPERATION_WRITE, nullptr, 0, &write, nullptr, nullptr, nullptr),
        RFID_API_SUCCESS);
    // The same steps as for a single tag up to the start, but with no wait and no closing delete:
    // the specs must stay on the reader while it works.
    const Calls calls{"delete all",
                      "add rospec 100 type 0",
                      "add accessspec 101 for 100 single mode 4",
                      "enable accessspec 101",
                      "enable 100",
                      "start 100"};
    EXPECT_EQ(m_script.calls, calls);
    EXPECT_TRUE(m_script.filterPattern.empty());
    // Still nonzero after the return. This value marks the operation as running and is what makes
    // the next start fail.
    EXPECT_EQ(Session().currentOperation.load(), 2u);
    EXPECT_EQ(Session().accessFailureCount.load(), 0u);
    EXPECT_EQ(reader.PerformOperation(1, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr),
              RFID_API_ACCESS_IN_PROGRESS);
}

TEST_F(AccessOperationTest, ALongTagIdIsSelectedByTheFilterAloneAndAFailedStartEndsTheOperation)
{
    CGenericReader &reader = Reader();
    // Thirty bytes, against twelve in the first test: too long to be named in the rospec step, so
    // the filter has to do the selecting.
    std::vector<uint8_t> tagId(30, 0xAB);
    KILL_ACCESS_PARAMS kill{0x1234};
    // Fails at the third step, after the rospec has been added.
    m_script.addAccessSpec = RFID_API_PARAM_OUT_OF_RANGE;
    EXPECT_EQ(
        reader.C1G2AccessOperation(ACCESS_OPERATION_KILL, tagId.data(), 30, &kill, nullptr, nullptr, nullptr),
        RFID_API_PARAM_OUT_OF_RANGE);
    // Stops the test before the next line could index past the end of a short call list.
    ASSERT_GE(m_script.calls.size(), 2u);
    EXPECT_EQ(m_script.calls[1], "add rospec 100 type 0");
    // Two bytes of PC word and thirty of tag ID: the filter still holds the whole ID.
    EXPECT_EQ(m_script.filterPattern.size(), 32u);
    // A start that fails must clear the running mark, or every later operation would be refused as
    // in progress.
    EXPECT_EQ(Session().currentOperation.load(), 0u);
}

TEST_F(AccessOperationTest, ReadProtectSwitchesTheQuietCommandsOnFirst)
{
    // Set before the first use of Reader(), the same order the capability cases below keep.
    m_script.caps.nxpCommandsSupported = true;
    CGenericReader &reader = Reader();
    NXP_READ_PROTECT_PARAMS quiet{0};
    EXPECT_EQ(reader.C1G2AccessOperation(ACCESS_OPERATION_NXP_READ_PROTECT, nullptr, 0, &quiet, nullptr,
                                         nullptr, nullptr),
              RFID_API_SUCCESS);
    ASSERT_GE(m_script.calls.size(), 2u);
    // The session is asked first and answers that the commands are off, and only then are they
    // switched on, ahead of any spec.
    EXPECT_EQ(m_script.calls[0], "quiet commands? off");
    EXPECT_EQ(m_script.calls[1], "quiet commands on");
}

TEST_F(AccessOperationTest, CapabilitiesDecideWhatRunsAndWhatASequenceTakes)
{
    struct Case {
        const char *name;
        std::function<void(SessionCapabilities &)> caps;
        std::function<RFID_STATUS(CGenericReader &)> call;
        RFID_STATUS status;
        const wchar_t *detail;
    };
    // Static, because the callables built below keep bare pointers to these records.
    static BLOCK_ERASE_ACCESS_PARAMS erase{MEMORY_BANK_USER, 0, 4, 0};
    static NXP_READ_PROTECT_PARAMS quiet{0};
    // Builds a callable for one direct operation. Code and pointer are captured by value, since
    // the returned lambda outlives the parameters.
    auto single = [](ACCESS_OPERATION_CODE code, void *params) {
        return [code, params](CGenericReader &r) {
            return r.C1G2AccessOperation(code, nullptr, 0, params, nullptr, nullptr, nullptr);
        };
    };
    // The same for adding to a sequence, which has to be initialised on the same reader first.
    auto add = [](ACCESS_OPERATION_CODE code, void *params) {
        return [code, params](CGenericReader &r) {
            EXPECT_EQ(r.InitializeAccessSequence(), RFID_API_SUCCESS);
            ACCESS_SEQUENCE_OPERATION op{code, params};
            uint32_t index = 0;
            return r.AddOperationToAccessSequence(&op, &index);
        };
    };
    // The two block erase rows differ in one flag: when the capabilities were never learned, the
    // refusal says unknown; when they are known and lack the command, it says not supported.
    const std::vector<Case> cases{
        {"block erase, capabilities unknown", [](SessionCapabilities &) {},
         single(ACCESS_OPERATION_BLOCK_ERASE, &erase), RFID_API_FEATURE_NOT_SUPPORTED,
         L"BlockErase capability unknown"},
        {"block erase, not supported", [](SessionCapabilities &c) { c.c1g2CapabilitiesKnown = true; },
         single(ACCESS_OPERATION_BLOCK_ERASE, &erase), RFID_API_FEATURE_NOT_SUPPORTED,
         L"BlockErase not supported"},
        {"sequence: no operation", [](SessionCapabilities &) {}, add(ACCESS_OPERATION_NONE, nullptr),
         RFID_API_PARAM_ERROR, L"ACCESS_OPERATION_NONE is not a valid opCode for AccessSequence"},
        {"sequence: read protect", [](SessionCapabilities &) {},
         add(ACCESS_OPERATION_NXP_READ_PROTECT, &quiet), RFID_API_FEATURE_NOT_SUPPORTED,
         L"Read Protect (Quiet) not supported"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the reader of the previous case, so that the next Reader() call starts from this
        // case's capabilities and holds no sequence.
        m_reader.reset();
        // Back to the defaults before the case applies its own change, so no flag leaks from one
        // row into the next.
        m_script.caps = SessionCapabilities{};
        m_script.caps.numAntennas = 4;
        c.caps(m_script.caps);
        EXPECT_EQ(c.call(Reader()), c.status);
        EXPECT_EQ(LastError().statusCode, c.status);
        EXPECT_STREQ(LastError().vendorMessage, c.detail);
        for (const std::string &call : m_script.calls)
            EXPECT_EQ(call.find("add rospec"), std::string::npos) << call;
    }
    // The Impinj and NXP change-config commands go into a sequence unchecked.
    m_reader.reset();
    static IMPINJ_QT_PARAMS qt{};
    // Set by hand to leave room for the one operation added below.
    Reader().Data().limits.maxNumOperationsInAccessSequence = 4;
    EXPECT_EQ(add(ACCESS_OPERATION_IMPINJ_QT_READ, &qt)(Reader()), RFID_API_SUCCESS);
}

} // namespace
} // namespace rfidlink::core
