// The access sequence and singulation stores, and CRfidGlobalData as their
// owner: limits, private copies, statuses and details, and teardown.
#include "events/rfid_global_data.h"

#include "events_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace rfidlink::events;

// Exercises the access sequence, the singulation values and the lifetime of CRfidGlobalData. The
// fixture prepares a four-antenna object whose calls report through a Recorder, and stored
// operations are read back through visitor callbacks. The defaults and teardown tests build their
// own object, because they look at the state before preparation or after Deinit. Operations draw
// their indexes from the counter that prefilters use too, and the stores keep private copies, so
// callers may change their records after an add.
class GlobalDataTest : public ::testing::Test {
protected:
    GlobalDataTest() : m_data(m_recorder.errors())
    {
        m_data.limits = StoreLimits{4, 2, 8, true};
        m_data.PrepareStores(4);
    }

    // A refused add fails the expectation but does not stop the test, and 0 is returned, which is
    // never a valid index.
    uint32_t Add(ACCESS_OPERATION_CODE code, void *params)
    {
        uint32_t index = 0;
        EXPECT_EQ(m_data.AddOperationToAccessSequence({code, params}, &index), RFID_API_SUCCESS);
        return index;
    }
    // Indexes come back in the order of the sequence, so comparing two results checks both content
    // and order.
    std::vector<uint32_t> Indexes() const
    {
        std::vector<uint32_t> out;
        m_data.AccessSequence().ForEachOperation(
            [&](uint32_t index, const ACCESS_SEQUENCE_OPERATION &) { out.push_back(index); });
        return out;
    }

    // Must stay ahead of m_data, which keeps reporting to this error manager until it is
    // destroyed.
    Recorder m_recorder;
    CRfidGlobalData m_data;
    READ_ACCESS_PARAMS m_read{};
};

// The start value 77 shows that a refused add leaves the caller's index alone. This refusal
// records a status with an empty detail, unlike the prefilter limit, which names the antenna.
TEST_F(GlobalDataTest, TheNinthOperationOfAnEightLongSequenceIsRefused)
{
    for (int i = 0; i < 8; ++i)
        Add(ACCESS_OPERATION_READ, &m_read);
    uint32_t index = 77;
    const std::vector<uint32_t> before = Indexes();
    EXPECT_EQ(m_data.AddOperationToAccessSequence({ACCESS_OPERATION_READ, &m_read}, &index),
              RFID_API_SEQUENCE_LIMIT_REACHED);
    EXPECT_EQ(m_recorder.LastStatus(), RFID_API_SEQUENCE_LIMIT_REACHED);
    EXPECT_EQ(m_recorder.LastDetail(), L"");
    EXPECT_EQ(index, 77u);
    EXPECT_EQ(Indexes(), before);
}

// Two operations take 1 and 2, so the first prefilter gets 3. The filter has no pattern and a bit
// count of zero, which the store accepts.
TEST_F(GlobalDataTest, PrefiltersAndOperationsShareOneCounter)
{
    EXPECT_EQ(Add(ACCESS_OPERATION_READ, &m_read), 1u);
    EXPECT_EQ(Add(ACCESS_OPERATION_READ, &m_read), 2u);
    PRE_FILTER filter{};
    filter.memoryBank = MEMORY_BANK_EPC;
    uint32_t index = 0;
    ASSERT_EQ(m_data.AddPrefilter(1, filter, &index), RFID_API_SUCCESS);
    EXPECT_EQ(index, 3u);
}

// Here an unknown index is a parameter error, where the prefilter store answers with an invalid
// index status. Deleting all from an already empty sequence succeeds, which also differs from
// prefilters.
TEST_F(GlobalDataTest, DeletingAnUnknownIndexIsRecordedWithoutATraceLine)
{
    Add(ACCESS_OPERATION_READ, &m_read);
    const std::size_t lines = m_recorder.LineCount();
    EXPECT_EQ(m_data.DeleteOperationFromAccessSequence(5), RFID_API_PARAM_ERROR);
    EXPECT_EQ(m_recorder.LastDetail(), L"Invalid Index:5");
    EXPECT_EQ(m_recorder.LineCount(), lines);
    EXPECT_EQ(m_data.DeleteOperationFromAccessSequence(1), RFID_API_SUCCESS);
    EXPECT_EQ(m_data.DeleteOperationFromAccessSequence(0), RFID_API_SUCCESS);
}

// Removing the middle one of three must leave the first and third in sequence, with their indexes
// unchanged.
TEST_F(GlobalDataTest, DeleteByIndexKeepsTheOrderOfTheRest)
{
    const uint32_t a = Add(ACCESS_OPERATION_READ, &m_read);
    const uint32_t b = Add(ACCESS_OPERATION_READ, &m_read);
    const uint32_t c = Add(ACCESS_OPERATION_READ, &m_read);
    ASSERT_EQ(m_data.DeleteOperationFromAccessSequence(b), RFID_API_SUCCESS);
    EXPECT_EQ(Indexes(), (std::vector<uint32_t>{a, c}));
    ASSERT_EQ(m_data.DeleteOperationFromAccessSequence(0), RFID_API_SUCCESS);
    EXPECT_TRUE(Indexes().empty());
}

// Both the record and the buffer it points to have to be copied. After the adds the caller's bytes
// are zeroed and byteOffset becomes 40, while the stored write must still show offset 2 and a last
// byte of 0x44.
TEST_F(GlobalDataTest, AStoredWriteOwnsItsDataAndAPermalockItsMask)
{
    uint8_t data[4] = {0x11, 0x22, 0x33, 0x44};
    WRITE_ACCESS_PARAMS write{};
    write.memoryBank = MEMORY_BANK_USER;
    write.byteOffset = 2;
    write.pWriteData = data;
    write.writeDataLength = sizeof data;
    uint8_t mask[2] = {0xF0, 0x0F};
    BLOCK_PERMALOCK_ACCESS_PARAMS permalock{};
    permalock.readLock = 1;
    permalock.pMask = mask;
    permalock.maskLength = sizeof mask;
    const uint32_t w = Add(ACCESS_OPERATION_WRITE, &write);
    const uint32_t p = Add(ACCESS_OPERATION_BLOCK_PERMALOCK, &permalock);
    std::memset(data, 0, sizeof data);
    std::memset(mask, 0, sizeof mask);
    write.byteOffset = 40;

    // The visitor runs only when the index is found, so the returned bool is asserted; otherwise a
    // missing operation would skip the checks inside unnoticed. An ASSERT inside the lambda leaves
    // only the lambda, not the test.
    ASSERT_TRUE(m_data.AccessSequence().VisitOperation(w, [&](const ACCESS_SEQUENCE_OPERATION &op) {
        EXPECT_EQ(op.operationCode, ACCESS_OPERATION_WRITE);
        const auto *stored = static_cast<const WRITE_ACCESS_PARAMS *>(op.operationParams);
        EXPECT_EQ(stored->byteOffset, 2);
        ASSERT_NE(stored->pWriteData, data);
        EXPECT_EQ(stored->pWriteData[3], 0x44);
    }));
    ASSERT_TRUE(m_data.AccessSequence().VisitOperation(p, [&](const ACCESS_SEQUENCE_OPERATION &op) {
        const auto *stored = static_cast<const BLOCK_PERMALOCK_ACCESS_PARAMS *>(op.operationParams);
        EXPECT_EQ(stored->pMask[0], 0xF0);
        EXPECT_EQ(stored->maskLength, 2);
    }));
    EXPECT_FALSE(m_data.AccessSequence().VisitOperation(999, [](const ACCESS_SEQUENCE_OPERATION &) {}));
}

struct CopyCase {
    const char *name;
    ACCESS_SEQUENCE_OPERATION operation;
    RFID_STATUS status;
};

// A length of 4 with a null data pointer is refused, while the next record, null with a length of
// 0, is valid. These records are not const because operationParams takes a plain void pointer.
WRITE_ACCESS_PARAMS g_writeWithoutData{MEMORY_BANK_USER, 0, nullptr, 4, 0, {}};
WRITE_ACCESS_PARAMS g_emptyWrite{MEMORY_BANK_USER, 0, nullptr, 0, 0, {}};
KILL_ACCESS_PARAMS g_kill{0x12345678};

// Both refusals share one detail text, whether the record itself or the data inside it is missing.
// Code 100 has no known parameter size, so the pointer given with it is dropped and the stored one
// is null.
const CopyCase kCopyCases[] = {
    {"no record for a code that has one", {ACCESS_OPERATION_KILL, nullptr}, RFID_API_PARAM_ERROR},
    {"a write whose data is missing",
     {ACCESS_OPERATION_BLOCK_WRITE, &g_writeWithoutData},
     RFID_API_PARAM_ERROR},
    {"a write without data at all", {ACCESS_OPERATION_FUJITSU_BURST_WRITE, &g_emptyWrite}, RFID_API_SUCCESS},
    {"a plain record", {ACCESS_OPERATION_KILL, &g_kill}, RFID_API_SUCCESS},
    {"a code outside the table stores the code alone", {100, &g_kill}, RFID_API_SUCCESS},
};

TEST_F(GlobalDataTest, OperationsThatCannotBeCopiedAreRefused)
{
    for (const CopyCase &c : kCopyCases) {
        SCOPED_TRACE(c.name);
        // Emptying the sequence first makes the count of 0 after a refusal meaningful, and keeps
        // earlier rows from using up the limit.
        m_data.DeleteOperationFromAccessSequence(0);
        uint32_t index = 0;
        EXPECT_EQ(m_data.AddOperationToAccessSequence(c.operation, &index), c.status);
        if (c.status != RFID_API_SUCCESS) {
            EXPECT_EQ(m_recorder.LastDetail(), L"OpCodeParam is NULL");
            EXPECT_EQ(m_data.AccessSequence().Count(), 0u);
            continue;
        }
        m_data.AccessSequence().VisitOperation(index, [&](const ACCESS_SEQUENCE_OPERATION &op) {
            EXPECT_EQ(op.operationCode, c.operation.operationCode);
            const std::size_t size = CAccessSequenceStore::ParameterSize(op.operationCode);
            if (size == 0) {
                EXPECT_EQ(op.operationParams, nullptr);
            } else {
                // A bytewise comparison works because the accepted records carry no data buffer. A
                // write with data would differ here, as its stored pointer leads to the private
                // copy.
                EXPECT_EQ(std::memcmp(op.operationParams, c.operation.operationParams, size), 0);
            }
        });
    }
}

// Values from the reader are marked as such per antenna, and a set by the caller clears the mark.
// Antenna 0 writes all four entries, and a later set on antenna 3 alone must leave antenna 4 at
// session 2.
TEST_F(GlobalDataTest, SingulationForEveryAntennaMakesEachEntryTheCallers)
{
    SINGULATION_CONTROL fromReader{};
    fromReader.session = 1;
    for (uint16_t antenna = 1; antenna <= 4; ++antenna)
        m_data.Singulation().SetReaderValues(antenna, fromReader);
    EXPECT_TRUE(m_data.Singulation().Entry(2)->readerValues);

    SINGULATION_CONTROL control{};
    control.session = 2;
    control.tagPopulation = 100;
    control.stateAware = 1;
    control.slFlag = 3;
    ASSERT_EQ(m_data.SetSingulationControl(0, control), RFID_API_SUCCESS);
    for (uint16_t antenna = 1; antenna <= 4; ++antenna) {
        SCOPED_TRACE(antenna);
        EXPECT_FALSE(m_data.Singulation().Entry(antenna)->readerValues);
        SINGULATION_CONTROL got{};
        ASSERT_EQ(m_data.GetSingulationControl(antenna, &got), RFID_API_SUCCESS);
        // Comparing the whole record catches any field lost on the way; both sides start zeroed,
        // so unset bytes match.
        EXPECT_EQ(std::memcmp(&got, &control, sizeof got), 0);
    }
    SINGULATION_CONTROL one{};
    one.session = 3;
    ASSERT_EQ(m_data.SetSingulationControl(3, one), RFID_API_SUCCESS);
    SINGULATION_CONTROL got{};
    m_data.GetSingulationControl(3, &got);
    EXPECT_EQ(got.session, 3u);
    m_data.GetSingulationControl(4, &got);
    EXPECT_EQ(got.session, 2u);
}

struct SingulationCase {
    const char *name;
    bool stateAwareSupported;
    bool stateAware;
    uint16_t setAntenna;
    RFID_STATUS status;
    const char *detail;
};

// Each refused row breaks a single rule: the first uses a valid antenna and the second asks for
// nothing state-aware. The last row shows that a reader without state-aware support still takes
// unaware settings on every antenna.
const SingulationCase kSingulationCases[] = {
    {"state-aware on a reader without it", false, true, 1, RFID_API_PARAM_ERROR,
     "STATE_AWARE filterAction not supported by Reader"},
    {"an antenna the store does not hold", true, false, 5, RFID_API_PARAM_OUT_OF_RANGE,
     "AntennaID:5 out of range [0-4]"},
    {"state-aware where supported", true, true, 4, RFID_API_SUCCESS, nullptr},
    {"state-unaware anywhere", false, false, 0, RFID_API_SUCCESS, nullptr},
};

TEST_F(GlobalDataTest, SingulationRefusals)
{
    for (const SingulationCase &c : kSingulationCases) {
        SCOPED_TRACE(c.name);
        m_data.limits.stateAwareSingulationSupported = c.stateAwareSupported;
        SINGULATION_CONTROL control{};
        control.stateAware = c.stateAware ? 1 : 0;
        EXPECT_EQ(m_data.SetSingulationControl(c.setAntenna, control), c.status);
        if (c.detail != nullptr) {
            EXPECT_EQ(m_recorder.LastDetail(), Wide(c.detail));
        }
    }
    SINGULATION_CONTROL got{};
    // Setting allows antenna 0 but reading does not, since there is no single entry to return; the
    // range in the detail starts at 1 accordingly.
    EXPECT_EQ(m_data.GetSingulationControl(0, &got), RFID_API_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(m_recorder.LastDetail(), L"AntennaID:0 is out of range [1-4]");
    EXPECT_EQ(m_data.GetSingulationControl(1, nullptr), RFID_API_PARAM_ERROR);
}

// An antenna outside the store answers false instead of failing, so callers get no hint that the
// number was wrong.
TEST_F(GlobalDataTest, TheReadersStateAwareBytesArePerAntenna)
{
    m_data.Singulation().SetReaderStateAware(2, true);
    EXPECT_TRUE(m_data.Singulation().ReaderStateAware(2));
    EXPECT_FALSE(m_data.Singulation().ReaderStateAware(1));
    EXPECT_FALSE(m_data.Singulation().ReaderStateAware(9));
}

// Both managers exist from construction, whereas the singulation and prefilter stores wait for
// PrepareStores. A null error manager is accepted.
TEST(GlobalDataDefaultsTest, ANewObjectHoldsTheConnectDefaults)
{
    CRfidGlobalData data(nullptr);
    EXPECT_EQ(data.connectTimeoutMs, 5000u);
    EXPECT_EQ(data.responseTimeoutMs, 5000u);
    EXPECT_EQ(data.keepAlivePeriodMs, 60000u);
    EXPECT_EQ(data.Version(), 0u);
    EXPECT_EQ(data.aliasHandle, 0u);
    EXPECT_FALSE(data.wideCaller.load());
    EXPECT_FALSE(data.PrivateStatsAvailable());
    EXPECT_STREQ(data.HostName(), "");
    ASSERT_NE(data.EventManager(), nullptr);
    ASSERT_NE(data.TagMemoryManager(), nullptr);
    EXPECT_FALSE(data.Singulation().IsPrepared());
    EXPECT_FALSE(data.Prefilters().IsPrepared());
}

TEST(GlobalDataDefaultsTest, VersionReachesTheEventManager)
{
    CRfidGlobalData data(nullptr);
    data.SetVersion(1);
    EXPECT_EQ(data.EventManager()->Version(), 1u);
}

// The 400 characters exceed the limit, and one place of MAX_PATH is kept for the terminator. The
// shorter second name must replace the first without leaving any of its tail.
TEST(GlobalDataDefaultsTest, AHostNameIsCutToTheTextLimit)
{
    CRfidGlobalData data(nullptr);
    data.SetHostName(std::string(400, 'h'));
    EXPECT_EQ(std::strlen(data.HostName()), MAX_PATH - 1u);
    data.SetHostName("reader.local");
    EXPECT_STREQ(data.HostName(), "reader.local");
}

// ResetPrivateStats both switches the statistics on and zeroes them. The count made before it is
// lost, so the two later ones give 2 and not 3; a second reset zeroes the values but leaves them
// available.
TEST(GlobalDataDefaultsTest, StatisticsCountOnlyWhileAvailable)
{
    CRfidGlobalData data(nullptr);
    RFID_PRIVATE_STATS stats{};
    data.CountPrivateStat(&RFID_PRIVATE_STATS::readCalls);
    EXPECT_FALSE(data.GetPrivateStats(stats));
    data.ResetPrivateStats();
    data.CountPrivateStat(&RFID_PRIVATE_STATS::readCalls);
    data.CountPrivateStat(&RFID_PRIVATE_STATS::readCalls);
    ASSERT_TRUE(data.GetPrivateStats(stats));
    EXPECT_EQ(stats.readCalls, 2u);
    EXPECT_EQ(stats.writeCalls, 0u);
    data.ResetPrivateStats();
    ASSERT_TRUE(data.GetPrivateStats(stats));
    EXPECT_EQ(stats.readCalls, 0u);
}

// Fills each part first, so that the empty state afterwards is the work of Deinit. The statistics,
// for instance, are made available by the reset before being expected gone.
TEST(GlobalDataDefaultsTest, DeinitReleasesEverythingInOrderOnce)
{
    Recorder recorder;
    CRfidGlobalData data(recorder.errors());
    data.limits = StoreLimits{2, 4, 4, false};
    data.PrepareStores(2);
    data.ResetPrivateStats();
    uint8_t bytes[2] = {1, 2};
    WRITE_ACCESS_PARAMS write{};
    write.pWriteData = bytes;
    write.writeDataLength = 2;
    uint32_t index = 0;
    ASSERT_EQ(data.AddOperationToAccessSequence({ACCESS_OPERATION_WRITE, &write}, &index), RFID_API_SUCCESS);
    PRE_FILTER filter{};
    filter.memoryBank = MEMORY_BANK_EPC;
    filter.pTagPattern = bytes;
    filter.tagPatternBitCount = 16;
    ASSERT_EQ(data.AddPrefilter(0, filter, &index), RFID_API_SUCCESS);
    // One tag is left in the event manager's queue and another stays with the application, so
    // teardown runs with memory outstanding in both places.
    TAG_DATA *queued = data.TagMemoryManager()->AllocateTagMemory();
    data.EventManager()->QueueTagData(queued);
    ASSERT_NE(data.TagMemoryManager()->AllocateTagMemory(), nullptr); // held by the application

    data.Deinit();
    EXPECT_EQ(data.EventManager(), nullptr);
    EXPECT_EQ(data.TagMemoryManager(), nullptr);
    EXPECT_FALSE(data.PrivateStatsAvailable());
    EXPECT_EQ(data.AccessSequence().Count(), 0u);
    EXPECT_FALSE(data.Prefilters().IsPrepared());
    EXPECT_EQ(recorder.Count("INF", "Complete"), 1u);
    // A repeated call must find nothing left to release; the unchanged number of Complete lines
    // shows that the teardown did not run again.
    data.Deinit();
    EXPECT_EQ(recorder.Count("INF", "Complete"), 1u);
}

} // namespace
