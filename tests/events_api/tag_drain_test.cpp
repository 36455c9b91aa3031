// The tag fetch runs beside the reader's other calls: an application thread
// drains tags while another thread's export holds the reader lock, blocked
// in a transaction that the silent reader never answers.
#include "events_api/events_api_fixture.h"

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace rfidlink::api::testing {
namespace {

// The blocked export waits out each of its waits; together they are the
// time the other thread has to drain every tag, a lot for 50 fetches.
constexpr uint32_t kResponseTimeoutMs = 200;
constexpr uint32_t kTransactWaits = 2;
constexpr uint8_t kTags = 50;

TEST_F(EventsApiTest, TagsAreDrainedWhileAnotherCallHoldsTheReader)
{
    SessionTimeoutsScope timeouts([](core::SessionTimeouts &t) {
        t.responseTimeoutMs = kResponseTimeoutMs;
        t.transactWaits = kTransactWaits;
        // Long enough that the silent reader is not taken for a lost one meanwhile.
        t.keepAlivePeriodMs = 60000;
    });
    RFID_HANDLE32 handle = 0;
    ASSERT_EQ(RFID_ConnectW(&handle, L"127.0.0.1", m_reader.Port(), 0, nullptr), RFID_API_SUCCESS);
    Keep(handle);
    for (uint8_t id = 0; id < kTags; ++id)
        QueueTag(handle, id);
    TAG_DATA *tag = RFID_AllocateTag(handle);
    ASSERT_NE(tag, nullptr);

    m_reader.SetSilent(true);
    m_reader.ClearReceived();
    Event gpi = MakeEvent();
    std::atomic<bool> blockedCallReturned{false};
    RFID_STATUS blockedStatus = RFID_API_SUCCESS;
    std::thread blocked([&] {
        // Switches the reader's GPI notifications on: a transaction under the reader lock.
        blockedStatus = RFID_RegisterEventNotification(handle, GPI_EVENT, gpi.get());
        blockedCallReturned = true;
    });

    ASSERT_TRUE(m_reader.WaitForMessage(llrp::Msg::SET_READER_CONFIG, 5s));
    std::recursive_mutex &readerLock = Entry(handle)->reader.Lock();
    EXPECT_FALSE(readerLock.try_lock()) << "the blocked call holds the reader";

    std::vector<uint8_t> drained;
    RFID_STATUS status = RFID_API_SUCCESS;
    while ((status = RFID_GetReadTag(handle, tag)) == RFID_API_SUCCESS)
        drained.push_back(tag->epc[0]);
    EXPECT_EQ(status, RFID_API_NO_TAGS_READ);
    EXPECT_FALSE(blockedCallReturned.load())
        << "all tags were drained while the other call was still waiting";
    EXPECT_FALSE(readerLock.try_lock());

    std::vector<uint8_t> expected(kTags);
    for (uint8_t id = 0; id < kTags; ++id)
        expected[id] = id;
    EXPECT_EQ(drained, expected);

    // Reading the last-error record is a reader call of its own: it waits for the blocked one.
    blocked.join();
    EXPECT_EQ(LastDetail(handle),
              "for SET_READER_CONFIG timeout - " + std::to_string(kTransactWaits) + " retries");
    EXPECT_EQ(blockedStatus, RFID_API_COMMAND_TIMEOUT);
    m_reader.SetSilent(false);
    EXPECT_EQ(RFID_DeallocateTag(handle, tag), RFID_API_SUCCESS);
}

// The drain takes tags one by one (RFID_GetReadTag) or the records
// themselves in bulk, given back after each take (rfid_GetReadTags).
class DrainRaceTest : public EventsApiTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DrainRaceTest, DrainingWhileTheReaderIsDisconnectedEndsWithAnInvalidHandle)
{
    const bool bulk = GetParam();
    const RFID_HANDLE32 handle = Connect();
    for (int i = 0; i < 1000; ++i)
        QueueTag(handle, static_cast<uint8_t>(i));
    TAG_DATA *tag = RFID_AllocateTag(handle);
    ASSERT_NE(tag, nullptr);

    // One fetch; a bulk take gives its records back at once, which also
    // fails with an invalid handle once the reader has gone.
    auto fetch = [&]() -> RFID_STATUS {
        if (!bulk)
            return RFID_GetReadTag(handle, tag);
        TAG_DATA *records[16];
        uint32_t count = 0;
        const RFID_STATUS status = rfid_GetReadTags(handle, 16, records, &count);
        if (status != RFID_API_SUCCESS)
            return status;
        if (count == 0)
            return RFID_API_NO_TAGS_READ;
        const RFID_STATUS given = rfid_DeallocateTags(handle, records, count);
        return given == RFID_API_INVALID_HANDLE ? RFID_API_SUCCESS : given;
    };
    std::promise<void> firstTag;
    std::vector<RFID_STATUS> unexpected;
    std::thread drain([&] {
        bool told = false;
        for (;;) {
            const RFID_STATUS status = fetch();
            if (status == RFID_API_SUCCESS && !told) {
                told = true;
                firstTag.set_value();
            } else if (status == RFID_API_INVALID_HANDLE) {
                break;
            } else if (status != RFID_API_SUCCESS && status != RFID_API_NO_TAGS_READ) {
                unexpected.push_back(status);
            }
        }
        if (!told)
            firstTag.set_value();
    });
    firstTag.get_future().wait();
    // The reader and its records go with the disconnect; the fetch that runs
    // beside it keeps the reader alive until it returns.
    EXPECT_EQ(RFID_Disconnect(handle), RFID_API_SUCCESS);
    Forget(handle);
    drain.join();
    EXPECT_TRUE(unexpected.empty());
}

INSTANTIATE_TEST_SUITE_P(OneByOneAndInBulk, DrainRaceTest, ::testing::Bool());

} // namespace
} // namespace rfidlink::api::testing
