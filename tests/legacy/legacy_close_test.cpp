// Closing a legacy handle while its reader works: a close waits for the call
// that holds the handle and leaves the reader free for the whole system, a
// close from a tag filter's callback is refused instead of ending its own
// thread, and continuous reading that nobody collects stays within bounds.
#include "legacy/handle_table.h"
#include "legacy/legacy_reader_fixture.h"
#include "legacy/read_machinery.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace rfidlink::legacy::testing {
namespace {

using namespace std::chrono_literals;

// Generous: it only matters when something is broken.
constexpr auto kConditionWait = 30s;

template <class Condition> bool WaitUntil(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + kConditionWait;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

std::atomic<RFID_HANDLE32> g_filterHandle{0};
std::atomic<int> g_callbacks{0};
std::atomic<RFID_STATUS> g_closeFromCallback{0};
std::atomic<RFID_STATUS> g_closeReaderFromCallback{0};

// Holds the read until the handle's close has begun (the handle is no longer listed).
void HoldUntilClosing(const TAG_ID *, const WCHAR *, uint32_t, uint32_t, const uint8_t *, uint32_t)
{
    if (g_callbacks.fetch_add(1) == 0)
        WaitUntil([] { return !LookupReader(g_filterHandle.load()); });
}

void CloseFromCallback(const TAG_ID *, const WCHAR *, uint32_t, uint32_t, const uint8_t *, uint32_t)
{
    if (g_callbacks.fetch_add(1) != 0)
        return;
    RFID_HANDLE32 handle = g_filterHandle.load();
    g_closeReaderFromCallback = RFID_CloseReader(handle);
    g_closeFromCallback = RFID_Close(&handle);
}

class LegacyCloseTest : public LegacyReaderTest {
protected:
    void SetUp() override
    {
        LegacyReaderTest::SetUp();
        g_filterHandle = m_handle;
        g_callbacks = 0;
    }

    // A filter that every tag matches (no bits compared) and passes.
    RFID_STATUS AddPassFilter(TAG_FILTER_CALLBACK callback)
    {
        static const uint8_t pattern[16] = {};
        return RFID_TagFilterAdd(m_handle, L"all", 0, 0, pattern, RFID_FILTER_NO_MATCH_PASS, callback);
    }
};

TEST_F(LegacyCloseTest, ACloseWaitsForTheReadHoldingTheHandleAndFreesTheReader)
{
    ASSERT_EQ(AddPassFilter(HoldUntilClosing), RFID_SUCCESS);
    std::thread reader([this] {
        TagListBuffer buffer;
        (void)RFID_ReadTagInventory(m_handle, &buffer.list(), TRUE);
    });
    ASSERT_TRUE(WaitUntil([] { return g_callbacks.load() > 0; }));
    RFID_HANDLE32 closing = m_handle;
    EXPECT_EQ(RFID_Close(&closing), RFID_SUCCESS);
    m_handle = 0;
    reader.join();

    // The reader is free for the next handle.
    RFID_HANDLE32 next = 0;
    ASSERT_EQ(RFID_Open(&next), RFID_SUCCESS);
    RFID_CAPS_BLOCK caps{};
    ASSERT_EQ(RFID_GetCaps(next, &caps), RFID_SUCCESS);
    EXPECT_EQ(caps.openFlag, 0u);
    EXPECT_EQ(RFID_Close(&next), RFID_SUCCESS);
}

TEST_F(LegacyCloseTest, AFilterCallbackCannotCloseItsOwnReader)
{
    ASSERT_EQ(AddPassFilter(CloseFromCallback), RFID_SUCCESS);
    ASSERT_EQ(SetValue(RFID_READCAP_READMODE, 1), RFID_SUCCESS);
    ASSERT_TRUE(WaitUntil([] { return g_closeFromCallback.load() != 0; }));
    EXPECT_EQ(g_closeReaderFromCallback.load(), RFID_ENGINE_BUSY);
    EXPECT_EQ(g_closeFromCallback.load(), RFID_ENGINE_BUSY);
    // The application's own close still works.
    EXPECT_EQ(RFID_Close(&m_handle), RFID_SUCCESS);
}

TEST_F(LegacyCloseTest, ContinuousReadingThatNobodyCollectsStaysWithinBounds)
{
    ASSERT_EQ(SetValue(RFID_READCAP_READMODE, 1), RFID_SUCCESS);
    ASSERT_TRUE(WaitUntil([this] { return Stats().droppedTags > 0; }));
    const std::shared_ptr<ReaderContext> context = LookupReader(m_handle);
    ASSERT_TRUE(context);
    std::lock_guard guard(context->reading->lock);
    EXPECT_LE(context->reading->filtered.size(), kMaxListedEntries);
    EXPECT_LE(context->reading->allTags.size(), kMaxListedEntries);
}

} // namespace
} // namespace rfidlink::legacy::testing
