// Tag access through the public API against the emulated reader: single-tag
// operations and their statuses, an operation on every matching tag, and an
// access sequence with per-operation results.
#include "api/tag_access_fixture.h"

#include "llrp/codec/encoder.h"
#include "llrp/reader_data.h"

#include <gtest/gtest.h>

#include <rfidlink/rfidlink.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace rfidlink::api::testing {
namespace {

// Both the size of the population and the expected count in the multiple-tag tests.
constexpr std::size_t kTags = 20;
constexpr auto kWait = 10s;

// An ACCESS_STOP_EVENT registration: the end of a multiple-tag operation.
class RegisteredStop {
public:
    // Create this before starting the operation; an end signalled before the registration would be
    // missed, and Wait would run into its timeout.
    explicit RegisteredStop(RFID_HANDLE32 handle) : m_event(RFID_CreateEvent(FALSE, FALSE))
    {
        EXPECT_EQ(RFID_RegisterEventNotification(handle, ACCESS_STOP_EVENT, m_event), RFID_API_SUCCESS);
    }
    ~RegisteredStop() { RFID_CloseEvent(m_event); }
    // A copy would close the same event a second time.
    RegisteredStop(const RegisteredStop &) = delete;
    RegisteredStop &operator=(const RegisteredStop &) = delete;
    // False means that no event came within kWait, so callers assert on it before reading any
    // results.
    bool Wait() const
    {
        return RFID_WaitForEvent(m_event, static_cast<uint32_t>(std::chrono::milliseconds(kWait).count())) ==
               RFID_WAIT_OBJECT_0;
    }

private:
    RFID_EVENT_HANDLE m_event;
};

class AccessTest : public TagAccessTest {
protected:
    // The test framework builds a new fixture for each test, so a tag locked or killed in one test
    // is whole again in the next.
    AccessTest() : TagAccessTest(sim::TagPopulation::Generate(kTags, 4)) {}

    // A single-tag read of `count` words at word `offset`; the data read, or the status.
    RFID_STATUS Read(std::size_t index, MEMORY_BANK bank, uint16_t offset, uint16_t count,
                     std::vector<uint8_t> *data = nullptr, uint32_t password = 0)
    {
        const std::vector<uint8_t> epc = Epc(index);
        // Callers count in words and the API in bytes: offset 2 and count 2 become 4 and 4.
        READ_ACCESS_PARAMS read{
            bank, static_cast<uint16_t>(offset * 2), static_cast<uint16_t>(count * 2), password, {}};
        const RFID_STATUS status = RFID_Read(m_handle, epc.data(), static_cast<uint32_t>(epc.size()), &read,
                                             nullptr, nullptr, m_tag);
        // The caller's vector is filled on success alone. After a failure it keeps its old
        // contents, which is why the case loop clears it.
        if (data && status == RFID_API_SUCCESS)
            data->assign(m_tag->memoryData, m_tag->memoryData + m_tag->memoryDataLength);
        return status;
    }
    // The offset is in words, but the length is simply the number of data bytes. The data is taken
    // by value because the record needs a pointer to bytes that may be modified.
    RFID_STATUS Write(std::size_t index, MEMORY_BANK bank, uint16_t offset, std::vector<uint8_t> data,
                      uint32_t password = 0, bool block = false)
    {
        const std::vector<uint8_t> epc = Epc(index);
        WRITE_ACCESS_PARAMS write{bank,        static_cast<uint16_t>(offset * 2),
                                  data.data(), static_cast<uint16_t>(data.size()),
                                  password,    {}};
        // Both exports take the same arguments, so the flag only chooses which one is called.
        return (block ? RFID_BlockWrite : RFID_Write)(m_handle, epc.data(), static_cast<uint32_t>(epc.size()),
                                                      &write, nullptr, nullptr);
    }
};

// The cases run in table order on one population and build on each other's effects, so each one
// that changes a tag lastingly uses a tag of its own or comes after those that need it unchanged.
TEST_F(AccessTest, SingleTagOperationsGiveTheTagsOutcome)
{
    // These must equal the words written to the tags below, high word first: 0x1122 and 0x3344
    // make 0x11223344.
    constexpr uint32_t kPassword = 0x11223344;
    constexpr uint32_t kKillPassword = 0x55667788;
    // Tag 3 has an access password and locked user memory; tag 4 a kill password.
    m_reader.Tags().Access(3, [](sim::Gen2Tag &tag) {
        // In the reserved bank, words 0 and 1 hold the kill password and words 2 and 3 the access
        // password.
        tag.Write(sim::MemoryBank::Reserved, 2, Words{0x1122, 0x3344}, 0);
        tag.ForceLock(sim::LockField::User, sim::LockState::Locked);
    });
    m_reader.Tags().Access(4, [](sim::Gen2Tag &tag) {
        tag.Write(sim::MemoryBank::Reserved, 0, Words{0x5566, 0x7788}, 0);
    });

    std::vector<uint8_t> data;
    struct Case {
        const char *name;
        std::function<RFID_STATUS()> call;
        RFID_STATUS status;
    };
    const std::vector<Case> cases{
        {"read user memory",
         [&] {
             // The expected bytes come from the emulated tag's own memory, not from a constant: 4
             // words, hence 8 bytes.
             const RFID_STATUS s = Read(0, MEMORY_BANK_USER, 0, 4, &data);
             const Words user = Bank(0, sim::MemoryBank::User);
             EXPECT_EQ(data, Bytes(Words(user.begin(), user.begin() + 4)));
             return s;
         },
         RFID_API_SUCCESS},
        {"read the TID bank",
         [&] {
             const RFID_STATUS s = Read(0, MEMORY_BANK_TID, 0, 2, &data);
             const Words tid = Bank(0, sim::MemoryBank::Tid);
             EXPECT_EQ(data, Bytes(Words(tid.begin(), tid.begin() + 2)));
             return s;
         },
         RFID_API_SUCCESS},
        {"write then read back",
         [&] {
             // Word offset 2 in both calls, so the data sits at byte 4 and the read back must use
             // the same offset.
             EXPECT_EQ(Write(1, MEMORY_BANK_USER, 2, {0xCA, 0xFE, 0xBE, 0xEF}), RFID_API_SUCCESS);
             const RFID_STATUS s = Read(1, MEMORY_BANK_USER, 2, 2, &data);
             EXPECT_EQ(data, (std::vector<uint8_t>{0xCA, 0xFE, 0xBE, 0xEF}));
             return s;
         },
         RFID_API_SUCCESS},
        {"write to locked memory without the password",
         [&] {
             // The password defaults to 0 here. The next two cases send the same bytes and change
             // nothing but the password, so the different outcomes can come from it alone.
             return Write(3, MEMORY_BANK_USER, 0, {0x00, 0x01});
         },
         RFID_API_TAG_WRITE_FAILED},
        {"write to locked memory with a wrong password",
         [&] {
             return Write(3, MEMORY_BANK_USER, 0, {0x00, 0x01}, 0x99999999);
         },
         RFID_API_TAG_WRITE_FAILED},
        {"write to locked memory with the password",
         [&] {
             return Write(3, MEMORY_BANK_USER, 0, {0x00, 0x01}, kPassword);
         },
         RFID_API_SUCCESS},
        {"lock, then a write without the password is refused",
         [&] {
             const std::vector<uint8_t> epc = Epc(5);
             LOCK_ACCESS_PARAMS lock{};
             lock.privilege[LOCK_FIELD_USER_MEMORY] = LOCK_PRIVILEGE_READ_WRITE;
             m_reader.Tags().Access(5, [](sim::Gen2Tag &tag) {
                 // The words 0x0000 and 0x0042 form the password 0x42. The tag needs it first:
                 // with a zero access password the later write would count as authorised and the
                 // lock would not stop it.
                 tag.Write(sim::MemoryBank::Reserved, 2, Words{0x0000, 0x0042}, 0);
             });
             lock.accessPassword = 0x42;
             EXPECT_EQ(RFID_Lock(m_handle, epc.data(), 12, &lock, nullptr, nullptr), RFID_API_SUCCESS);
             // Written with the default password 0, which no longer suffices once the field is
             // locked.
             return Write(5, MEMORY_BANK_USER, 0, {0x00, 0x01});
         },
         RFID_API_TAG_WRITE_FAILED},
        {"block write and block erase",
         [&] {
             EXPECT_EQ(Write(6, MEMORY_BANK_USER, 0, {1, 2, 3, 4}, 0, true), RFID_API_SUCCESS);
             const std::vector<uint8_t> epc = Epc(6);
             // Four bytes, exactly the two words just written as 1, 2, 3, 4, so the zeros read
             // back can only come from the erase.
             BLOCK_ERASE_ACCESS_PARAMS erase{MEMORY_BANK_USER, 0, 4, 0};
             EXPECT_EQ(RFID_BlockErase(m_handle, epc.data(), 12, &erase, nullptr, nullptr), RFID_API_SUCCESS);
             const RFID_STATUS s = Read(6, MEMORY_BANK_USER, 0, 2, &data);
             EXPECT_EQ(data, (std::vector<uint8_t>{0, 0, 0, 0}));
             return s;
         },
         RFID_API_SUCCESS},
        {"read beyond the memory", [&] { return Read(0, MEMORY_BANK_USER, 60, 4); },
         RFID_API_TAG_READ_FAILED},
        {"kill with a zero password",
         [&] {
             const std::vector<uint8_t> epc = Epc(7);
             // A Gen2 tag whose kill password is zero cannot be killed, so this must fail although
             // the tag is present.
             KILL_ACCESS_PARAMS kill{0};
             return RFID_Kill(m_handle, epc.data(), 12, &kill, nullptr, nullptr);
         },
         RFID_API_TAG_KILL_FAILED},
        {"kill, then the tag is gone",
         [&] {
             const std::vector<uint8_t> epc = Epc(4);
             KILL_ACCESS_PARAMS kill{kKillPassword};
             EXPECT_EQ(RFID_Kill(m_handle, epc.data(), 12, &kill, nullptr, nullptr), RFID_API_SUCCESS);
             // The status is "not found" and not "read failed": a killed tag no longer answers, so
             // the selection finds nothing to read.
             return Read(4, MEMORY_BANK_EPC, 2, 6);
         },
         RFID_API_TAG_NOT_FOUND},
        {"a tag that is not there",
         [&] {
             // An ID that does not occur in the population. The read itself is well formed, so the
             // missing tag is the reason for the status.
             const std::vector<uint8_t> absent(12, 0xEE);
             READ_ACCESS_PARAMS read{MEMORY_BANK_EPC, 4, 12, 0, {}};
             return RFID_Read(m_handle, absent.data(), 12, &read, nullptr, nullptr, m_tag);
         },
         RFID_API_TAG_NOT_FOUND},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the bytes of an earlier case from satisfying the comparison in a later one.
        data.clear();
        EXPECT_EQ(c.call(), c.status);
        // A single-tag operation leaves nothing running.
        EXPECT_EQ(RFID_StopAccessSequence(m_handle), RFID_API_NO_ACCESS_IN_PROGRESS);
    }
}

TEST_F(AccessTest, AWriteOnEveryMatchingTagCountsEachTagOnce)
{
    // Registered ahead of the write, because the operation may end before the call after it is
    // reached.
    RegisteredStop stopped(m_handle);
    uint8_t data[] = {0x0A, 0x0B};
    // Byte offset 8 is word 4, the index checked on every tag at the end.
    WRITE_ACCESS_PARAMS write{MEMORY_BANK_USER, 8, data, 2, 0, {}};
    // One attempt on one antenna: each tag is written once.
    uint16_t antenna[] = {1};
    ANTENNA_INFO one{antenna, 1, nullptr};
    // No tag ID means all tags, and success here only says that the operation has started; its
    // results are valid after the stop event.
    ASSERT_EQ(RFID_Write(m_handle, nullptr, 0, &write, nullptr, &one), RFID_API_SUCCESS);
    ASSERT_TRUE(stopped.Wait());
    uint32_t success = 0, failure = 0;
    EXPECT_EQ(RFID_GetLastAccessResult(m_handle, &success, &failure), RFID_API_SUCCESS);
    EXPECT_EQ(success, kTags);
    EXPECT_EQ(failure, 0u);
    // The counts come from the library, so the tags' memory is checked as well. The bytes 0x0A and
    // 0x0B form the word 0x0A0B, high byte first.
    for (std::size_t i = 0; i < kTags; ++i)
        EXPECT_EQ(Bank(i, sim::MemoryBank::User)[4], 0x0A0B) << i;
}

TEST_F(AccessTest, AnAccessSequenceReportsEachOperationOnEveryTag)
{
    // The settings are read first and written back with one field changed, so the others keep
    // their values.
    TAG_STORAGE_SETTINGS settings{};
    ASSERT_EQ(RFID_GetTagStorageSettings(m_handle, &settings), RFID_API_SUCCESS);
    settings.reportAccessResults = TRUE;
    ASSERT_EQ(RFID_SetTagStorageSettings(m_handle, &settings), RFID_API_SUCCESS);

    // Each operation below points at one of these records, which therefore have to live until the
    // sequence is done.
    READ_ACCESS_PARAMS read{MEMORY_BANK_TID, 0, 4, 0, {}};
    uint8_t data[] = {0x77, 0x66};
    WRITE_ACCESS_PARAMS write{MEMORY_BANK_USER, 0, data, 2, 0, {}};
    LOCK_ACCESS_PARAMS lock{};
    lock.privilege[LOCK_FIELD_EPC_MEMORY] = LOCK_PRIVILEGE_READ_WRITE;
    ASSERT_EQ(RFID_InitializeAccessSequence(m_handle), RFID_API_SUCCESS);
    uint32_t index = 0;
    for (ACCESS_SEQUENCE_OPERATION op : {ACCESS_SEQUENCE_OPERATION{ACCESS_OPERATION_READ, &read},
                                         ACCESS_SEQUENCE_OPERATION{ACCESS_OPERATION_WRITE, &write},
                                         ACCESS_SEQUENCE_OPERATION{ACCESS_OPERATION_LOCK, &lock}})
        ASSERT_EQ(RFID_AddOperationToAccessSequence(m_handle, &op, &index), RFID_API_SUCCESS);

    RegisteredStop stopped(m_handle);
    TRIGGER_INFO once{};
    // One attempt, so the sequence ends by itself. The timeout of 100 seconds is far longer than
    // the 10 seconds the test waits, so it cannot be what ends a run that passes.
    once.stopTrigger.type = STOP_TRIGGER_TYPE_N_ATTEMPTS_WITH_TIMEOUT;
    once.stopTrigger.n = 1;
    once.stopTrigger.timeoutMilliseconds = 100000;
    once.tagsPerReport = 1;
    uint16_t antenna[] = {1};
    ANTENNA_INFO one{antenna, 1, nullptr};
    ASSERT_EQ(RFID_PerformAccessSequence(m_handle, nullptr, &one, &once), RFID_API_SUCCESS);
    ASSERT_TRUE(stopped.Wait());

    // Indexed by operation code, with one slot for each of the three operations in the sequence.
    std::vector<int> perOperation(3, 0);
    while (RFID_GetReadTag(m_handle, m_tag) == RFID_API_SUCCESS) {
        // Must abort the test, because the code is used as an index into three slots just below.
        ASSERT_LT(m_tag->accessOperation, 3u);
        EXPECT_EQ(m_tag->accessStatus, 0u);
        ++perOperation[m_tag->accessOperation];
        if (m_tag->accessOperation == ACCESS_OPERATION_READ) {
            // The four bytes asked for in the read record; write and lock reports are not checked
            // for data.
            EXPECT_EQ(m_tag->memoryDataLength, 4u);
        }
    }
    // Twenty reports for each operation, sixty in all: no tag is skipped or reported twice.
    EXPECT_EQ(perOperation, (std::vector<int>{int(kTags), int(kTags), int(kTags)}));
    uint32_t success = 0, failure = 0;
    EXPECT_EQ(RFID_GetLastAccessResult(m_handle, &success, &failure), RFID_API_SUCCESS);
    // Counts tags, not operations: 20 rather than 60, although every tag went through three
    // operations.
    EXPECT_EQ(success, kTags);
    // Nothing is left to stop, since the single attempt has already ended the sequence; after that
    // it can be deinitialised.
    EXPECT_EQ(RFID_StopAccessSequence(m_handle), RFID_API_NO_ACCESS_IN_PROGRESS);
    EXPECT_EQ(RFID_DeinitializeAccessSequence(m_handle), RFID_API_SUCCESS);
}

// A reader tells of a ROSpec's end when it gets to it, on a busy host after
// the application stopped that inventory and began a single-tag read. That
// late end belongs to the inventory: the read waits for its own and reads
// the tag, and so does the next one.
TEST_F(AccessTest, ALateEndOfTheStoppedInventoryIsNotTakenForTheReadAfterIt)
{
    ASSERT_EQ(RFID_PerformInventory(m_handle, nullptr, nullptr, nullptr), RFID_API_SUCCESS);
    const uint32_t inventory = Registry().LookupReader(m_handle, false)->reader.SessionData().roSpecId.load();
    ASSERT_EQ(RFID_StopInventory(m_handle), RFID_API_SUCCESS);
    llrp::Message end(llrp::Msg::READER_EVENT_NOTIFICATION, 0);
    llrp::Element &data = end.Add(llrp::Param::ReaderEventNotificationData);
    data.Add(llrp::Param::UTCTimestamp).Set(llrp::Field::Microseconds, uint64_t{1});
    data.Add(llrp::Param::ROSpecEvent)
        .Set(llrp::Field::EventType, llrp::ROSpecEventType::End_Of_ROSpec)
        .Set(llrp::Field::ROSpecID, inventory)
        .Set(llrp::Field::PreemptingROSpecID, uint32_t{0});
    std::vector<uint8_t> frame;
    ASSERT_TRUE(llrp::Encode(end, frame).ok());

    m_reader.ClearReceived();
    std::jthread reader([&] {
        // The read's first request: the reader core has begun the read.
        EXPECT_TRUE(m_reader.WaitForMessage(llrp::Msg::DELETE_ACCESSSPEC, kWait));
        EXPECT_TRUE(m_reader.Server().SendRaw(frame));
    });
    const std::vector<uint8_t> tid = Bytes(Bank(2, sim::MemoryBank::Tid));
    std::vector<uint8_t> read;
    EXPECT_EQ(Read(2, MEMORY_BANK_TID, 0, static_cast<uint16_t>(tid.size() / 2), &read), RFID_API_SUCCESS);
    EXPECT_EQ(read, tid);
    reader.join();
    read.clear();
    EXPECT_EQ(Read(3, MEMORY_BANK_TID, 4, 1, &read), RFID_API_SUCCESS);
    EXPECT_EQ(read, Bytes({Bank(3, sim::MemoryBank::Tid)[4]}));
}

} // namespace
} // namespace rfidlink::api::testing
