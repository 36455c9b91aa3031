// The fixture of the report tests: a session connected to the emulator,
// whose server sends hand-built RO_ACCESS_REPORTs, the operation state the
// reader core would set, and the records the reports queued.
#pragma once

#include "llrp/session_fixture.h"
#include "sim/reader_emulator.h"

#include <memory>
#include <vector>

namespace rfidlink::llrp::testing {

inline constexpr uint32_t kROSpecId = 7;

inline const std::vector<uint8_t> kEpc96{0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9,
                                         0x01, 0x40, 0x00, 0x00, 0x00, 0x01};

inline std::vector<uint8_t> Epc96(uint8_t last)
{
    std::vector<uint8_t> epc = kEpc96;
    epc.back() = last;
    return epc;
}

// A tag with its ID only.
inline Element &AddBareTag(Message &report, const std::vector<uint8_t> &epc)
{
    Element &tag = report.Add(Param::TagReportData);
    tag.Add(Param::EPC_96).SetBytes(Field::EPC, epc);
    return tag;
}

// The queued records, handed back to the tag memory manager with the test.
class Taken {
public:
    explicit Taken(events::CEventManager &events) : m_events(events) {}
    ~Taken() { m_events.DeallocateTags(m_tags.data(), static_cast<uint32_t>(m_tags.size())); }
    Taken(const Taken &) = delete;
    Taken &operator=(const Taken &) = delete;
    void TakeAll()
    {
        std::vector<TAG_DATA *> some(64, nullptr);
        uint32_t count = 0;
        do {
            ASSERT_EQ(m_events.GetReadTags(static_cast<uint32_t>(some.size()), some.data(), &count),
                      RFID_API_SUCCESS);
            m_tags.insert(m_tags.end(), some.begin(), some.begin() + count);
        } while (count != 0);
    }
    std::size_t size() const { return m_tags.size(); }
    const TAG_DATA &operator[](std::size_t i) const { return *m_tags.at(i); }

private:
    events::CEventManager &m_events;
    std::vector<TAG_DATA *> m_tags;
};

inline std::vector<uint8_t> EpcOfRecord(const TAG_DATA &tag)
{
    return std::vector<uint8_t>(tag.epc, tag.epc + tag.epcLength);
}

class TagReportTest : public SessionTest {
protected:
    void TearDown() override { Events().SetEventHandle(TAG_READ_EVENT, nullptr); }

    void Connect(bool utcClock = true)
    {
        sim::EmulatorOptions options;
        options.capabilities.utcClock = utcClock;
        m_reader = std::make_unique<sim::ReaderEmulator>(options);
        ASSERT_TRUE(m_reader->Start());
        ASSERT_EQ(Session().openConnection("127.0.0.1", m_reader->Port()), RFID_API_SUCCESS);
        ASSERT_EQ(m_data.caps.utcClockSupported, utcClock);
        Events().SetVersion(1);
        Events().SetEventHandle(TAG_READ_EVENT, m_tagRead.handle());
        m_session->core().setCurrentROSpecId(kROSpecId);
        StartOperation(Operation::Inventory, ReportMode::Inventory);
    }
    void StartOperation(Operation operation, ReportMode mode)
    {
        m_data.currentOperation = static_cast<uint32_t>(operation);
        m_data.reportMode = static_cast<uint32_t>(mode);
    }
    void SetStorage(uint16_t mask, uint32_t maxTagCount = 4096)
    {
        TAG_STORAGE_SETTINGS settings = events::CEventManager::DefaultTagStorageSettings();
        settings.tagFieldMask = mask;
        settings.maxTagCount = maxTagCount;
        Events().SetTagStorageSettings(settings);
    }
    // Sends the report and waits until its tags are queued.
    void SendAndWait(const Message &report)
    {
        ASSERT_TRUE(m_reader->Server().SendRaw(Frame(report)));
        ASSERT_TRUE(m_tagRead.WaitFor(10s));
    }
    // Sends the report and waits until it was processed (whether or not it queued tags).
    void SendAndWaitProcessed(const Message &report)
    {
        const uint64_t before = m_session->reportsProcessed();
        const std::size_t lines = CountLines("INF", "Tags reported = ");
        ASSERT_TRUE(m_reader->Server().SendRaw(Frame(report)));
        ASSERT_TRUE(Eventually([&] {
            return m_session->reportsProcessed() > before && CountLines("INF", "Tags reported = ") > lines;
        }));
    }

    AppEvent m_tagRead;
    std::unique_ptr<sim::ReaderEmulator> m_reader;
};

} // namespace rfidlink::llrp::testing
