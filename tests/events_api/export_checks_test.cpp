// The event and tag exports' own checks and their paths into the reader
// core: unknown handles, NULL records, registration refusals, tag storage
// settings, tag records and the bulk transfer, and the trace lines.
#include "events_api/events_api_fixture.h"

#include <string>
#include <vector>

namespace rfidlink::api::testing {
namespace {

// The tests call the exports on a handle from Connect and compare each status with the detail text
// LastDetail reads back for that handle. Tags come from QueueTag, which fills the reader's queue
// directly, so no inventory has to run. Results that no export used here shows, such as a stored
// registration or the filters on one antenna, are looked up through Entry(handle). Where
// SET_READER_CONFIG messages are counted, the emulator's list is cleared just before the calls in
// question, so that earlier traffic does not count.
constexpr RFID_HANDLE32 kUnknownHandle = 0x7fff1234;

// The handle is a parameter of the call, so one entry can run with an unknown handle, with 0 or
// with a connected one. The name only labels failures.
struct ExportCase {
    const char *name;
    std::function<RFID_STATUS(RFID_HANDLE32)> call;
};

// Every export with a record pointer, called with that pointer NULL.
std::vector<std::pair<ExportCase, const char *>> NullRecordCases()
{
    // Entries with several bad arguments also fix the order of the checks. rfid_GetReadTags with
    // count 0 and two NULL pointers must complain about the count, and so must rfid_DeallocateTags
    // with a NULL array and count 0.
    return {
        {{"RFID_GetEventData", [](RFID_HANDLE32 h) { return RFID_GetEventData(h, GPI_EVENT, nullptr); }},
         "pEventData is NULL"},
        {{"RFID_GetTagStorageSettings",
          [](RFID_HANDLE32 h) { return RFID_GetTagStorageSettings(h, nullptr); }},
         "pTagStorageSettings is NULL"},
        {{"RFID_SetTagStorageSettings",
          [](RFID_HANDLE32 h) { return RFID_SetTagStorageSettings(h, nullptr); }},
         "pTagStorageSettings is NULL"},
        {{"RFID_GetReadTag", [](RFID_HANDLE32 h) { return RFID_GetReadTag(h, nullptr); }},
         "lpTagData is NULL"},
        {{"rfid_GetReadTags zero count",
          [](RFID_HANDLE32 h) { return rfid_GetReadTags(h, 0, nullptr, nullptr); }},
         "tagCountRequested is 0"},
        {{"rfid_GetReadTags no count out",
          [](RFID_HANDLE32 h) {
              // A real array leaves the count pointer as the only thing missing.
              TAG_DATA *tags[1]{};
              return rfid_GetReadTags(h, 1, tags, nullptr);
          }},
         "tagCountReturned is NULL"},
        {{"rfid_GetReadTags no array",
          [](RFID_HANDLE32 h) {
              // The reverse case: the count can be written, so the NULL array has to be named.
              uint32_t count = 0;
              return rfid_GetReadTags(h, 1, nullptr, &count);
          }},
         "lpTagDataArray is NULL"},
        {{"rfid_DeallocateTags zero count",
          [](RFID_HANDLE32 h) { return rfid_DeallocateTags(h, nullptr, 0); }},
         "tagCount is 0"},
        {{"rfid_DeallocateTags no array", [](RFID_HANDLE32 h) { return rfid_DeallocateTags(h, nullptr, 1); }},
         "lpTagDataArray is NULL"},
        {{"RFID_AddPreFilter no record",
          [](RFID_HANDLE32 h) { return RFID_AddPreFilter(h, 1, nullptr, nullptr); }},
         "PreFilter is NULL"},
        {{"RFID_AddPreFilter pattern length without pattern",
          [](RFID_HANDLE32 h) {
              // Eight pattern bits are announced while pTagPattern stays NULL. The index pointer
              // is NULL too, so the pattern has to be checked before it.
              PRE_FILTER filter{};
              filter.memoryBank = MEMORY_BANK_EPC;
              filter.tagPatternBitCount = 8;
              return RFID_AddPreFilter(h, 1, &filter, nullptr);
          }},
         "pTagPattern is NULL"},
        {{"RFID_AddPreFilter no index out",
          [](RFID_HANDLE32 h) {
              // With a bit count of 0 the NULL pattern is acceptable, and the check of the index
              // pointer is reached.
              PRE_FILTER filter{};
              filter.memoryBank = MEMORY_BANK_EPC;
              return RFID_AddPreFilter(h, 1, &filter, nullptr);
          }},
         "pFilterIndex is NULL"},
    };
}

TEST_F(EventsApiTest, EveryExportAnswersAnUnknownHandleWithInvalidHandle)
{
    // The lambdas below hold these locals by reference, so they must outlive the table.
    // RFID_AddPreFilter is given a NULL filter on purpose: it must still answer with the invalid
    // handle, which shows that the handle is checked before the record.
    Event event = MakeEvent();
    TAG_DATA tag{};
    TAG_STORAGE_SETTINGS settings{};
    TAG_DATA *tags[1]{};
    uint32_t count = 0;
    const std::vector<ExportCase> cases{
        {"RFID_RegisterEventNotification",
         [&](RFID_HANDLE32 h) { return RFID_RegisterEventNotification(h, GPI_EVENT, event.get()); }},
        {"RFID_DeregisterEventNotification",
         [](RFID_HANDLE32 h) { return RFID_DeregisterEventNotification(h, 0); }},
        {"RFID_GetEventData", [&](RFID_HANDLE32 h) { return RFID_GetEventData(h, GPI_EVENT, &tag); }},
        {"RFID_GetTagStorageSettings",
         [&](RFID_HANDLE32 h) { return RFID_GetTagStorageSettings(h, &settings); }},
        {"RFID_SetTagStorageSettings",
         [&](RFID_HANDLE32 h) { return RFID_SetTagStorageSettings(h, &settings); }},
        {"RFID_DeallocateTag", [&](RFID_HANDLE32 h) { return RFID_DeallocateTag(h, &tag); }},
        {"RFID_GetReadTag", [&](RFID_HANDLE32 h) { return RFID_GetReadTag(h, &tag); }},
        {"rfid_GetReadTags", [&](RFID_HANDLE32 h) { return rfid_GetReadTags(h, 1, tags, &count); }},
        {"rfid_DeallocateTags", [&](RFID_HANDLE32 h) { return rfid_DeallocateTags(h, tags, 1); }},
        {"RFID_AddPreFilter", [&](RFID_HANDLE32 h) { return RFID_AddPreFilter(h, 1, nullptr, &count); }},
        {"RFID_DeletePreFilter", [](RFID_HANDLE32 h) { return RFID_DeletePreFilter(h, 1, 0); }},
    };
    // 0 is tried as well as a made-up number, because it is what a handle variable holds before a
    // connection was made.
    for (const ExportCase &c : cases) {
        EXPECT_EQ(c.call(kUnknownHandle), RFID_API_INVALID_HANDLE) << c.name;
        EXPECT_EQ(c.call(0), RFID_API_INVALID_HANDLE) << c.name;
    }
    // This export returns a pointer and has no status to compare, so it cannot be in the table.
    // NULL is its refusal.
    EXPECT_EQ(RFID_AllocateTag(kUnknownHandle), nullptr);
    EXPECT_EQ(RFID_AllocateTag(0), nullptr);
}

TEST_F(EventsApiTest, NullRecordsAreRefusedWithTheirDetailBeforeAnythingElse)
{
    const RFID_HANDLE32 handle = Connect();
    // The detail is read straight after its own call, since the next case leaves another text on
    // the same handle.
    for (const auto &[c, detail] : NullRecordCases()) {
        EXPECT_EQ(c.call(handle), RFID_API_PARAM_ERROR) << c.name;
        EXPECT_EQ(LastDetail(handle), detail) << c.name;
    }
}

TEST_F(EventsApiTest, RegistrationRefusesInvalidTypesAndTheHandheldTriggerOnAFixedReader)
{
    const RFID_HANDLE32 handle = Connect();
    Event event = MakeEvent();
    m_reader.ClearReceived();

    EXPECT_EQ(RFID_RegisterEventNotification(handle, 13, event.get()), RFID_API_PARAM_ERROR);
    EXPECT_EQ(LastDetail(handle), "Registration Event type 13 is invalid");
    // Deregistering checks the type as well. The largest 32-bit value would be -1 if it were read
    // as signed, so a signed comparison against an upper bound alone would let it pass.
    EXPECT_EQ(RFID_DeregisterEventNotification(handle, 0xFFFFFFFFu), RFID_API_PARAM_ERROR);

    EXPECT_EQ(RFID_RegisterEventNotification(handle, HANDHELD_TRIGGER_EVENT, event.get()),
              RFID_API_FEATURE_NOT_SUPPORTED);
    EXPECT_EQ(LastDetail(handle), "Handheld trigger is supported only on Handheld Readers");
    // The refusal must come before the event is stored; otherwise the type would count as
    // registered although the caller was told it failed.
    EXPECT_FALSE(Entry(handle)->reader.Data().EventManager()->IsEventRegistered(HANDHELD_TRIGGER_EVENT));
    EXPECT_EQ(m_reader.CountReceived(llrp::Msg::SET_READER_CONFIG), 0u) << "a refusal sends nothing";

    // Types without a reader notification are only stored.
    EXPECT_EQ(RFID_RegisterEventNotification(handle, TAG_READ_EVENT, event.get()), RFID_API_SUCCESS);
    EXPECT_TRUE(Entry(handle)->reader.Data().EventManager()->IsEventRegistered(TAG_READ_EVENT));
    EXPECT_EQ(RFID_DeregisterEventNotification(handle, TAG_READ_EVENT), RFID_API_SUCCESS);
    EXPECT_FALSE(Entry(handle)->reader.Data().EventManager()->IsEventRegistered(TAG_READ_EVENT));
    // The count is still 0 after a registration and a deregistration, so neither of them talks to
    // the reader for TAG_READ_EVENT.
    EXPECT_EQ(m_reader.CountReceived(llrp::Msg::SET_READER_CONFIG), 0u);
}

TEST_F(EventsApiTest, RegistrationRefusesEventsItDidNotCreateAndNullDeregisters)
{
    const RFID_HANDLE32 handle = Connect();
    events::CEventManager &events = *Entry(handle)->reader.Data().EventManager();
    Event event = MakeEvent();
    // A good registration comes first so that the refusals below have something they could wrongly
    // replace. It also sends a SET_READER_CONFIG, which is why the received messages are cleared
    // only afterwards.
    ASSERT_EQ(RFID_RegisterEventNotification(handle, GPI_EVENT, event.get()), RFID_API_SUCCESS);
    // This handle was valid once. After the close it serves as a plain value that must no longer
    // be recognised.
    const RFID_EVENT_HANDLE closed = RFID_CreateEvent(FALSE, FALSE);
    ASSERT_TRUE(RFID_CloseEvent(closed));
    // The address of an ordinary variable is not NULL and can be read, so only a lookup among the
    // created events can tell that it is none.
    long notAnEvent = 0;
    m_reader.ClearReceived();

    for (RFID_EVENT_HANDLE bad : {closed, reinterpret_cast<RFID_EVENT_HANDLE>(&notAnEvent)}) {
        EXPECT_EQ(RFID_RegisterEventNotification(handle, GPI_EVENT, bad), RFID_API_PARAM_ERROR);
        // Only the beginning is compared, so the test does not depend on how the rest of the text
        // describes the object.
        EXPECT_TRUE(LastDetail(handle).starts_with("Registration Event object ")) << LastDetail(handle);
    }
    EXPECT_EQ(m_reader.CountReceived(llrp::Msg::SET_READER_CONFIG), 0u) << "a refusal sends nothing";
    EXPECT_TRUE(events.IsEventRegistered(GPI_EVENT)) << "the earlier registration stays";

    // NULL is no refusal: it deregisters and switches the notification off.
    EXPECT_EQ(RFID_RegisterEventNotification(handle, GPI_EVENT, nullptr), RFID_API_SUCCESS);
    EXPECT_FALSE(events.IsEventRegistered(GPI_EVENT));
    // Exactly one message since the list was cleared: the refusals added none and the NULL
    // registration sent the switch-off.
    EXPECT_EQ(m_reader.CountReceived(llrp::Msg::SET_READER_CONFIG), 1u);
}

TEST_F(EventsApiTest, GpiAndAntennaRegistrationsSwitchTheReadersNotificationsOnAndOff)
{
    const RFID_HANDLE32 handle = Connect();
    Event event = MakeEvent();
    m_reader.ClearReceived();
    for (RFID_EVENT_TYPE type : {GPI_EVENT, ANTENNA_EVENT}) {
        ASSERT_EQ(RFID_RegisterEventNotification(handle, type, event.get()), RFID_API_SUCCESS) << type;
        ASSERT_EQ(RFID_DeregisterEventNotification(handle, type), RFID_API_SUCCESS) << type;
    }
    // The list is read without waiting. That works only because each of the calls above returns
    // after the reader has received its SET_READER_CONFIG.
    const std::vector<sim::ReceivedMessage> received = m_reader.Received();
    std::vector<std::string> states;
    for (const sim::ReceivedMessage &message : received)
        if (message.type == llrp::Msg::SET_READER_CONFIG)
            states.push_back(message.text);
    ASSERT_EQ(states.size(), 4u);
    // Each carries one notification state: GPI on, off, then antenna on, off.
    for (std::size_t i = 0; i < states.size(); ++i) {
        // The first two messages belong to GPI_EVENT and the last two to ANTENNA_EVENT. Within
        // each pair the even index is the registration, so index 2 must hold Antenna_Event with
        // NotificationState=1.
        EXPECT_NE(states[i].find(i < 2 ? "EventType=GPI_Event" : "EventType=Antenna_Event"),
                  std::string::npos)
            << states[i];
        EXPECT_NE(states[i].find(i % 2 == 0 ? "NotificationState=1" : "NotificationState=0"),
                  std::string::npos)
            << states[i];
    }
}

TEST_F(EventsApiTest, EventTypesWithoutRecordsAnswerWithTheirDetail)
{
    const RFID_HANDLE32 handle = Connect();
    // The buffer only has to be something other than NULL, so that the call gets past the pointer
    // check and reaches the decision about the type.
    uint8_t buffer[600]{};
    // BUFFER_FULL_EVENT can be registered, yet here it gets the same text as the unknown type 13
    // and not one that names it.
    const std::vector<std::pair<RFID_EVENT_TYPE, const char *>> cases{
        {BUFFER_FULL_WARNING_EVENT, "No event-data corresponding to BUFFER_FULL_WARNING_EVENT"},
        {INVENTORY_START_EVENT, "No event-data corresponding to INVENTORY_START_EVENT"},
        {INVENTORY_STOP_EVENT, "No event-data corresponding to INVENTORY_STOP_EVENT"},
        {ACCESS_START_EVENT, "No event-data corresponding to ACCESS_START_EVENT"},
        {ACCESS_STOP_EVENT, "No event-data corresponding to ACCESS_STOP_EVENT"},
        {BUFFER_FULL_EVENT, "Invalid Event"},
        {13, "Invalid Event"},
    };
    for (const auto &[type, detail] : cases) {
        EXPECT_EQ(RFID_GetEventData(handle, type, buffer), RFID_API_PARAM_ERROR) << type;
        EXPECT_EQ(LastDetail(handle), detail) << type;
    }
    // This type does have a record, so an empty store is answered with RFID_API_NO_EVENTS and not
    // with a parameter error.
    EXPECT_EQ(RFID_GetEventData(handle, DISCONNECTION_EVENT, buffer), RFID_API_NO_EVENTS);
    EXPECT_EQ(LastDetail(handle), "No DISCONNECTION_EVENT has occurred");
}

TEST_F(EventsApiTest, TagStorageSettingsRoundTripAndSizeNewRecords)
{
    const RFID_HANDLE32 handle = Connect();
    TAG_STORAGE_SETTINGS settings{};
    ASSERT_EQ(RFID_GetTagStorageSettings(handle, &settings), RFID_API_SUCCESS);
    // These are the values a new connection starts with, before the application has set anything.
    EXPECT_EQ(settings.maxTagCount, 4096u);
    EXPECT_EQ(settings.maxSizeMemoryBank, 64u);
    EXPECT_EQ(settings.maxSizeEPC, 64u);
    EXPECT_EQ(settings.tagFieldMask, 255u);
    EXPECT_EQ(settings.reportAccessResults, 0u);
    EXPECT_EQ(settings.discardOnStop, 0u);

    TAG_STORAGE_SETTINGS odd = settings;
    // All other fields keep the values just read, so the odd size alone causes the refusal. Tag
    // memory is addressed in 16-bit words, and 63 bytes would end in the middle of one.
    odd.maxSizeMemoryBank = 63;
    EXPECT_EQ(RFID_SetTagStorageSettings(handle, &odd), RFID_API_PARAM_ERROR);
    EXPECT_EQ(LastDetail(handle), "Max size of the memory bank expected in multiples of 2");

    // A caller without an API version always gets every field and no flags,
    // and sees so in its own record.
    TAG_STORAGE_SETTINGS wanted = settings;
    // Values that differ from the defaults show in the read-back that the call took effect. The
    // mask and the flag are chosen to be overruled.
    wanted.maxTagCount = 10;
    wanted.maxSizeEPC = 12;
    wanted.maxSizeMemoryBank = 8;
    wanted.tagFieldMask = TAG_FIELD_ANTENNA_ID;
    wanted.discardOnStop = 1;
    // A mark in the reserved part shows below that the record is kept whole and not field by
    // field.
    wanted.reserved[11] = 0x5a;
    ASSERT_EQ(RFID_SetTagStorageSettings(handle, &wanted), RFID_API_SUCCESS);
    EXPECT_EQ(wanted.tagFieldMask, TAG_FIELD_ALL);
    EXPECT_EQ(wanted.discardOnStop, 0u);
    TAG_STORAGE_SETTINGS stored{};
    ASSERT_EQ(RFID_GetTagStorageSettings(handle, &stored), RFID_API_SUCCESS);
    // The comparison is with the caller's record after the call has corrected it, so it covers the
    // replaced mask, the cleared flag and the reserved bytes.
    EXPECT_EQ(std::memcmp(&stored, &wanted, sizeof stored), 0);

    // The record is allocated after the settings changed, so its buffers must have the new sizes
    // of 12 and 8 bytes and not the 64 of the defaults.
    TAG_DATA *tag = RFID_AllocateTag(handle);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->epcCapacity, 12u);
    EXPECT_EQ(tag->memoryDataCapacity, 8u);
    EXPECT_EQ(RFID_DeallocateTag(handle, tag), RFID_API_SUCCESS);
}

TEST_F(EventsApiTest, TagRecordsComeFromTheReaderAndGoBackOnce)
{
    const RFID_HANDLE32 handle = Connect();
    TAG_DATA *tag = RFID_AllocateTag(handle);
    ASSERT_NE(tag, nullptr);
    // The record is a valid one here, so only the empty queue can be the reason.
    EXPECT_EQ(RFID_GetReadTag(handle, tag), RFID_API_NO_TAGS_READ);
    EXPECT_EQ(LastDetail(handle), "No Tags available");

    // A record on the stack has the right type but was not handed out by the reader, and its
    // zeroed fields provide no buffers of a known capacity.
    TAG_DATA own{};
    QueueTag(handle, 0x42);
    EXPECT_EQ(RFID_GetReadTag(handle, &own), RFID_API_PARAM_ERROR);
    EXPECT_EQ(LastDetail(handle),
              "Invalid memory location, Call RFID_AllocateTag and use the allocated memory");
    EXPECT_EQ(QueuedTags(handle), 1u) << "a refused record leaves the queue alone";

    // The tag refused to the foreign record is still there and now arrives in the allocated one,
    // with the 0x42 that QueueTag put into the first EPC byte.
    ASSERT_EQ(RFID_GetReadTag(handle, tag), RFID_API_SUCCESS);
    EXPECT_EQ(tag->epcLength, 1u);
    EXPECT_EQ(tag->epc[0], 0x42);
    EXPECT_EQ(tag->antennaId, 1u);

    EXPECT_EQ(RFID_DeallocateTag(handle, tag), RFID_API_SUCCESS);
    // The pointer is stale now and must be refused by its address alone. The same answer is
    // expected for a record that never came from the reader and for NULL.
    EXPECT_EQ(RFID_DeallocateTag(handle, tag), RFID_API_PARAM_ERROR);
    EXPECT_EQ(RFID_DeallocateTag(handle, &own), RFID_API_PARAM_ERROR);
    EXPECT_EQ(RFID_DeallocateTag(handle, nullptr), RFID_API_PARAM_ERROR);
}

TEST_F(EventsApiTest, BulkTransferHandsOutTheOldestRecordsThemselves)
{
    const RFID_HANDLE32 handle = Connect();
    // The IDs count up from 1, so the first EPC byte tells the place a record had in the queue.
    for (uint8_t id = 1; id <= 5; ++id)
        QueueTag(handle, id);

    TAG_DATA *tags[8]{};
    // Starting at 99 shows that the call itself writes the count.
    uint32_t count = 99;
    // Three of five are asked for, so IDs 1 to 3 come out and 4 and 5 stay queued.
    ASSERT_EQ(rfid_GetReadTags(handle, 3, tags, &count), RFID_API_SUCCESS);
    ASSERT_EQ(count, 3u);
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(tags[i]->epc[0], i + 1);
    EXPECT_EQ(QueuedTags(handle), 2u);

    // A handed-out record is the caller's and may receive the next tag.
    ASSERT_EQ(RFID_GetReadTag(handle, tags[0]), RFID_API_SUCCESS);
    EXPECT_EQ(tags[0]->epc[0], 4);

    // Asking for more than is queued is no error: the call succeeds with the one record left, ID
    // 5.
    ASSERT_EQ(rfid_GetReadTags(handle, 8, tags + 3, &count), RFID_API_SUCCESS);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(tags[3]->epc[0], 5);
    // An empty queue gives success with count 0 here, whereas RFID_GetReadTag answers
    // RFID_API_NO_TAGS_READ.
    ASSERT_EQ(rfid_GetReadTags(handle, 8, tags + 4, &count), RFID_API_SUCCESS);
    EXPECT_EQ(count, 0u);

    TAG_DATA stranger{};
    tags[4] = &stranger; // skipped, not released
    // The five entries are the four records handed out above and the foreign one, which does not
    // make the call fail.
    EXPECT_EQ(rfid_DeallocateTags(handle, tags, 5), RFID_API_SUCCESS);
    // The refusal is the proof that the bulk call really released this record.
    EXPECT_EQ(RFID_DeallocateTag(handle, tags[1]), RFID_API_PARAM_ERROR) << "already released";
}

TEST_F(EventsApiTest, PrefiltersAreKeptPerAntennaUnderOneIndex)
{
    const RFID_HANDLE32 handle = Connect();
    uint8_t pattern[2] = {0x30, 0x08};
    PRE_FILTER filter{};
    filter.memoryBank = MEMORY_BANK_EPC;
    filter.pTagPattern = pattern;
    filter.tagPatternBitCount = 16;
    // In the EPC bank the CRC and the PC word take 16 bits each, so bit 32 is where the EPC itself
    // starts. The 16 pattern bits are the two bytes above.
    filter.bitOffset = 32;
    filter.filterAction = FILTER_ACTION_STATE_UNAWARE;
    uint32_t index = 0xFFFFFFFFu;
    // Antenna 0 stands for every antenna. One index comes back and is valid on each of them.
    ASSERT_EQ(RFID_AddPreFilter(handle, 0, &filter, &index), RFID_API_SUCCESS);

    const RFID_HANDLE32 readerHandle = handle;
    auto countOn = [&](uint16_t antenna) {
        core::CGenericReader &reader = Entry(readerHandle)->reader;
        // GetNumPreFilter is called on the core directly and not through an export, so the test
        // takes the reader's lock itself.
        std::lock_guard lock(reader.Lock());
        uint32_t count = 0;
        EXPECT_EQ(reader.GetNumPreFilter(antenna, &count), RFID_API_SUCCESS);
        return count;
    };
    EXPECT_EQ(countOn(1), 1u);
    EXPECT_EQ(countOn(4), 1u);

    // Deleting on antenna 1 must leave the filter on the others, although they share the index.
    EXPECT_EQ(RFID_DeletePreFilter(handle, 1, index), RFID_API_SUCCESS);
    EXPECT_EQ(countOn(1), 0u);
    EXPECT_EQ(countOn(2), 1u);
    EXPECT_EQ(RFID_DeletePreFilter(handle, 1, index), RFID_API_INVALID_INDEX);
    // Every antenna: deleted where it was, and antenna 1 reports it missing.
    EXPECT_EQ(RFID_DeletePreFilter(handle, 0, index), RFID_API_INVALID_INDEX);
    // The call above reported an error and yet deleted the filter on the remaining antennas, so
    // its status alone does not say that nothing changed.
    EXPECT_EQ(countOn(2), 0u);
    EXPECT_EQ(countOn(4), 0u);
    EXPECT_EQ(RFID_DeletePreFilter(handle, 0, index), RFID_API_NO_FILTER_CRITERIA) << "no antenna holds it";
    // An antenna number the reader does not have is told apart from a missing filter.
    EXPECT_EQ(RFID_DeletePreFilter(handle, 99, index), RFID_API_PARAM_OUT_OF_RANGE);

    // Only the bank changes in a filter that was accepted before, so the bank is what gets
    // refused.
    filter.memoryBank = MEMORY_BANK_RESERVED;
    EXPECT_EQ(RFID_AddPreFilter(handle, 1, &filter, &index), RFID_API_PARAM_ERROR);
    EXPECT_EQ(LastDetail(handle), "Prefilter cannot be set on MEMORY_BANK_RESERVED");
}

TEST_F(EventsApiTest, TagFetchWritesNoEnterOrExitLinesWhileTheOtherExportsDo)
{
    const RFID_HANDLE32 handle = Connect();
    // Both levels are needed: INFO for the ENTER and EXIT lines, ERROR for the line of the failing
    // fetch.
    ASSERT_EQ(RFID_SetTraceLevel(handle, RFID_TRACE_LEVEL_INFO | RFID_TRACE_LEVEL_ERROR), RFID_API_SUCCESS);
    TAG_DATA *tag = RFID_AllocateTag(handle);
    ASSERT_NE(tag, nullptr);
    QueueTag(handle, 7);
    // A successful fetch must leave no line at all; the failing one after it leaves only its error
    // line.
    ASSERT_EQ(RFID_GetReadTag(handle, tag), RFID_API_SUCCESS);
    EXPECT_EQ(RFID_GetReadTag(handle, nullptr), RFID_API_PARAM_ERROR);
    ASSERT_EQ(RFID_DeallocateTag(handle, tag), RFID_API_SUCCESS);

    std::vector<std::string> seen;
    // Lines of functions without the RFID_ prefix are dropped, so tracing inside the library does
    // not disturb the comparison.
    for (const TraceLine &line : ReadTraceFile(TracePath("127.0.0.1")).lines)
        if (line.function.rfind("RFID_", 0) == 0) {
            // An ERR line is "<status text>. <detail>": the detail is what matters here.
            const std::size_t detail = line.tag == "ERR" ? line.message.rfind(". ") : std::string::npos;
            // Adding 2 skips the full stop and the blank, so an error line ending in ". lpTagData
            // is NULL" is kept as "lpTagData is NULL".
            seen.push_back(line.tag + " " + line.function + " " +
                           (detail == std::string::npos ? line.message : line.message.substr(detail + 2)));
        }
    // RFID_SetTraceLevel shows only its EXIT, because INFO lines were not switched on yet when it
    // was entered.
    const std::vector<std::string> expected{
        "INF RFID_SetTraceLevel EXIT Status: Function succeeded",
        "INF RFID_AllocateTag ENTER",
        "INF RFID_AllocateTag EXIT Status: Function succeeded",
        "ERR RFID_GetReadTag lpTagData is NULL",
        "INF RFID_DeallocateTag ENTER",
        "INF RFID_DeallocateTag EXIT Status: Function succeeded",
    };
    EXPECT_EQ(seen, expected);
}

} // namespace
} // namespace rfidlink::api::testing
