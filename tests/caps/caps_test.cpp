// The capability exports against emulated readers of several kinds: what
// RFID_GetReaderCapsW/A hand out is what the reader announced, the pointers
// stay the same from call to call, the refusals, the store limits connect
// sets, and a reader that refuses the connection for its region.
#include "api/api_fixture.h"
#include "llrp/codec/codec.h"
#include "llrp_vendor/vendor_types.h"
#include "sim/reader_session.h"
#include "sim/sim_config.h"

#include <gtest/gtest.h>

#include <rfidlink/rfidlink.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace rfidlink::caps::testing {
namespace {

using api::testing::ReaderEnvironmentScope;

// Widens byte by byte, which is right for ASCII alone: a two-byte UTF-8 character would become two
// wide ones. Tests with accented text therefore spell out their wide literals.
std::wstring Wide(const std::string &ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// Turns a pointer and count from the record into a vector, so that EXPECT_EQ compares contents and
// prints them on failure. A null pointer gives an empty vector whatever the count says.
template <class T, class C> std::vector<T> Values(const T *values, C count)
{
    return values ? std::vector<T>(values, values + count) : std::vector<T>();
}

// Connects through the public exports and remembers the handle, so that a test that stops at a
// fatal assertion is still disconnected in TearDown, while its emulator is running.
class CapsTest : public ::testing::Test {
protected:
    // Starts an emulator with `caps` and connects to it through the wide entry point.
    RFID_HANDLE32 Connect(const sim::Capabilities &caps)
    {
        sim::EmulatorOptions options;
        options.capabilities = caps;
        // Replaces the emulator of an earlier Connect. A test that connects twice must disconnect
        // the first handle itself, since m_handle holds just the latest one.
        m_reader = std::make_unique<sim::ReaderEmulator>(options);
        std::string error;
        EXPECT_TRUE(m_reader->Start(&error)) << error;
        RFID_HANDLE32 handle = 0;
        EXPECT_EQ(RFID_ConnectW(&handle, L"127.0.0.1", m_reader->Port(), 0, nullptr), RFID_API_SUCCESS);
        m_handle = handle;
        return handle;
    }

    void TearDown() override
    {
        // Zero means that nothing was connected or that the test has disconnected and cleared the
        // handle itself. This runs before the members are destroyed, so the emulator is still
        // there to talk to.
        if (m_handle != 0)
            RFID_Disconnect(m_handle);
    }

    // Must stay above m_environment, whose initializer reads the path: members are built in
    // declaration order and destroyed in reverse.
    TempFolder m_traces;
    ReaderEnvironmentScope m_environment{m_traces.path()};
    std::unique_ptr<sim::ReaderEmulator> m_reader;
    RFID_HANDLE32 m_handle = 0;
};

sim::Capabilities Profile(const char *name)
{
    // A misspelt profile name fails the test with that name and goes on with default capabilities,
    // instead of dereferencing an empty optional.
    std::optional<sim::Capabilities> caps = sim::ProfileCapabilities(name);
    EXPECT_TRUE(caps.has_value()) << name;
    return caps.value_or(sim::Capabilities{});
}

// The wide record against what the emulator was told to announce.
void ExpectAnnounced(const sim::Capabilities &want, const READER_CAPS &got)
{
    EXPECT_EQ(got.readerID.type, READER_ID_MAC);
    // The address is not part of sim::Capabilities, so it is a literal here and is the same for
    // each kind of reader.
    EXPECT_EQ(std::wstring(got.readerID.value), L"00:16:25:12:34:56");
    EXPECT_EQ(std::wstring(got.firmWareVersion), Wide(want.firmware));
    // The record holds the model as decimal text of a signed 32-bit number, so an announced
    // 4294967295 is expected as "-1".
    EXPECT_EQ(std::wstring(got.modelName), std::to_wstring(static_cast<int32_t>(want.model)));
    EXPECT_EQ(got.numAntennas, want.antennas);
    EXPECT_EQ(got.numGPIs, want.gpis);
    EXPECT_EQ(got.numGPOs, want.gpos);
    // The record's flags are BOOLEAN, so they are compared with zero first: any nonzero value
    // counts as true.
    EXPECT_EQ(got.utcClockSupported != 0, want.utcClock);
    EXPECT_EQ(got.blockEraseSupported != 0, want.blockErase);
    EXPECT_EQ(got.blockWriteSupported != 0, want.blockWrite);
    EXPECT_EQ(got.stateAwareSingulationSupported != 0, want.stateAwareSingulation);
    // The field has 16 bits and keeps the low half of the announced limit: 65537 is 0x10001 and
    // becomes 1.
    EXPECT_EQ(got.maxNumOperationsInAccessSequence, static_cast<uint16_t>(want.maxOpSpecsPerAccessSpec));
    EXPECT_EQ(got.maxNumPreFilters, want.maxSelectFilters);
    EXPECT_EQ(got.countryCode, want.countryCode);
    // Standards up to 9 pass through unchanged; a larger number is expected as 0, the same value
    // as an unspecified one.
    EXPECT_EQ(got.communicationStandard, want.communicationsStandard <= 9 ? want.communicationsStandard : 0u);

    // Converted to int32_t, the element type of the record's table, so that the two vectors can be
    // compared.
    std::vector<int32_t> sensitivity(want.receiveSensitivity.begin(), want.receiveSensitivity.end());
    EXPECT_EQ(Values(got.receiveSensitivityTable.pReceiveSensitivityValueList,
                     got.receiveSensitivityTable.numValues),
              sensitivity);
    EXPECT_EQ(Values(got.transmitPowerLevelTable.pPowerValueList, got.transmitPowerLevelTable.numValues),
              want.transmitPower);

    // Fatal because the next line dereferences the first table. A fatal assertion leaves this
    // helper but not the test that called it, which goes on with its next statement.
    ASSERT_EQ(got.rfModes.numTables, 1u);
    const RF_MODE_TABLE &modes = got.rfModes.pUHFTables[0];
    EXPECT_EQ(modes.protocol, RF_MODE_PROTOCOL_EPC_C1G2);
    // The loop indexes the record's entries by the announced count, so the counts must agree
    // before any entry is read.
    ASSERT_EQ(modes.numEntries, want.rfModes.size());
    for (std::size_t i = 0; i < want.rfModes.size(); ++i) {
        const sim::RfModeEntry &w = want.rfModes[i];
        const RF_MODE_TABLE_ENTRY &g = modes.pTableEntries[i];
        EXPECT_EQ(g.modeIdentifier, w.id);
        EXPECT_EQ(g.divideRatio, w.dr);
        EXPECT_EQ(g.bdrValue, w.bdr);
        EXPECT_EQ(g.modulation, w.m);
        EXPECT_EQ(g.forwardLinkModulation, w.forwardLink);
        EXPECT_EQ(g.pieValue, w.pie);
        EXPECT_EQ(g.minTariValue, w.minTari);
        EXPECT_EQ(g.maxTariValue, w.maxTari);
        EXPECT_EQ(g.stepTariValue, w.stepTari);
        EXPECT_EQ(g.spectralMaskIndicator, w.spectralMask);
        EXPECT_EQ(g.epcHAGTCConformance != 0, w.epcHagTc);
        // The OR is zero only if all four reserved words are zero.
        EXPECT_EQ(g.reserved[0] | g.reserved[1] | g.reserved[2] | g.reserved[3], 0u);
    }

    EXPECT_EQ(got.hoppingEnabled != 0, want.hopping);
    // A reader reports either hop tables or a fixed frequency list. The branch checks the
    // announced side in full and expects a count of zero on the other.
    if (want.hopping) {
        ASSERT_EQ(got.freqHopInfo.numTables, want.hopTables.size());
        for (std::size_t i = 0; i < want.hopTables.size(); ++i) {
            const FREQ_HOP_TABLE &table = got.freqHopInfo.pFreqTables[i];
            EXPECT_EQ(table.hopTableID, want.hopTables[i].id);
            EXPECT_EQ(Values(table.pFreqList, table.numFreq), want.hopTables[i].frequencies);
        }
        EXPECT_EQ(got.fixedFreqInfo.numFreq, 0u);
    } else {
        EXPECT_EQ(got.freqHopInfo.numTables, 0u);
        EXPECT_EQ(Values(got.fixedFreqInfo.pFreqList, got.fixedFreqInfo.numFreq), want.fixedFrequencies);
    }

    // Stands in for a reader without vendor capabilities: eleven flags false and both lists empty.
    // The flag and duty cycle checks below then need no separate branch for such a reader.
    const sim::VendorCapabilities none{false, false, false, false, false, false, false,
                                       false, false, false, false, {},    {}};
    const sim::VendorCapabilities &vendor = want.vendor ? *want.vendor : none;
    // The position in this array is the number printed on failure, counted from 0: "flag 5" is the
    // RSSI filter.
    const std::pair<BOOLEAN, bool> flags[] = {
        {got.recommissionSupported, vendor.recommission},
        {got.blockPermalockSupported, vendor.blockPermalock},
        {got.writeUMISupported, vendor.writeUmi},
        {got.radioPowerControlSupported, vendor.radioPowerState},
        {got.tagEventReportingSupported, vendor.tagEvents},
        {got.rssiFilterSupported, vendor.rssiFilter},
        {got.nxpCommandsSupported, vendor.nxp},
        {got.tagLocatingSupported, vendor.findItem},
        {got.fujitsuCommandsSupported, vendor.fujitsu},
        {got.impinjCommandsSupported, vendor.impinj},
        {got.portalDirectionalitySupported, vendor.portalDirectionality},
    };
    for (std::size_t i = 0; i < std::size(flags); ++i)
        EXPECT_EQ(flags[i].first != 0, flags[i].second) << "flag " << i;

    // An empty duty cycle list is expected as a null pointer, not as a table with a count of zero.
    // The version list below follows another rule.
    if (vendor.dutyCycles.empty()) {
        EXPECT_EQ(got.pDutyCycleTable, nullptr);
    } else {
        ASSERT_NE(got.pDutyCycleTable, nullptr);
        EXPECT_EQ(Values(got.pDutyCycleTable->pDutyCycleValueList, got.pDutyCycleTable->numValues),
                  vendor.dutyCycles);
    }
    // The version info depends on the vendor part being there, not on its contents: a vendor
    // reader with no versions gets a non-null pointer and numModules 0.
    if (!want.vendor) {
        EXPECT_EQ(got.pVersionInfo, nullptr);
    } else {
        ASSERT_NE(got.pVersionInfo, nullptr);
        ASSERT_EQ(got.pVersionInfo->numModules, vendor.versions.size());
        for (std::size_t i = 0; i < vendor.versions.size(); ++i) {
            EXPECT_EQ(std::wstring(got.pVersionInfo->pVersionList[i].moduleName),
                      Wide(vendor.versions[i].module));
            EXPECT_EQ(std::wstring(got.pVersionInfo->pVersionList[i].moduleVersion),
                      Wide(vendor.versions[i].version));
        }
    }
}

// One emulated reader to run the record comparison against; the name marks its failures in the
// trace.
struct ReaderKind {
    const char *name;
    sim::Capabilities caps;
};

std::vector<ReaderKind> ReaderKinds()
{
    // The ids 7, 2 and 5 are out of order and the lists have 2, 1 and 3 entries, so sorted tables
    // or frequencies split at the wrong place would not match.
    sim::Capabilities many = Profile("many-antennas");
    // Three hop tables arrive as three headers in the reader's order.
    many.hopTables = {{7, {902750, 903250}}, {2, {915250}}, {5, {920000, 921000, 922000}}};
    sim::Capabilities odd = Profile("fixed");
    // Values the record narrows: a model above 2^31 - 1, an unspecified
    // communication standard, a 32-bit operation limit.
    odd.model = 4294967295u;
    odd.communicationsStandard = 0;
    // One more than 65536, so the low 16 bits are 1. A limit clamped to the field's maximum would
    // give 65535 instead.
    odd.maxOpSpecsPerAccessSpec = 65537;
    // The vendor part stays while its lists are emptied. That tells the two rules apart: no duty
    // cycle table at all, but a version info with zero modules.
    odd.vendor->dutyCycles.clear();
    odd.vendor->versions.clear();
    // The narrowed reader must stay last, because NarrowedValuesFollowTheRecordsWidths picks it
    // with back().
    return {{"fixed", Profile("fixed")},
            {"handheld", Profile("handheld")},
            {"plain", Profile("plain")},
            {"many-antennas", many},
            {"narrowed values", odd}};
}

TEST_F(CapsTest, WideRecordIsWhatEachKindOfReaderAnnounced)
{
    for (const ReaderKind &kind : ReaderKinds()) {
        SCOPED_TRACE(kind.name);
        const RFID_HANDLE32 handle = Connect(kind.caps);
        ASSERT_NE(handle, 0u);
        READER_CAPS caps;
        // Filled with a nonzero pattern so that a field the call leaves unwritten shows up as 0xA5
        // bytes rather than passing as zero.
        std::memset(&caps, 0xA5, sizeof caps);
        ASSERT_EQ(RFID_GetReaderCapsW(handle, &caps), RFID_API_SUCCESS);
        ExpectAnnounced(kind.caps, caps);
        // These bytes held 0xA5 before the call, so zeros here mean that the call wrote them.
        for (uint8_t byte : caps.reserved2)
            ASSERT_EQ(byte, 0u);
        EXPECT_EQ(RFID_Disconnect(handle), RFID_API_SUCCESS);
        // Cleared so that TearDown does not disconnect the same handle a second time after the
        // last pass.
        m_handle = 0;
    }
}

TEST_F(CapsTest, NarrowedValuesFollowTheRecordsWidths)
{
    sim::Capabilities odd = ReaderKinds().back().caps;
    const RFID_HANDLE32 handle = Connect(odd);
    READER_CAPS caps{};
    ASSERT_EQ(RFID_GetReaderCapsW(handle, &caps), RFID_API_SUCCESS);
    // The literals repeat what ExpectAnnounced derives with casts, so a mistake in those
    // expressions cannot hide one in the record. 4294967295 read as a signed 32-bit number is -1.
    EXPECT_EQ(std::wstring(caps.modelName), L"-1");
    EXPECT_EQ(caps.communicationStandard, 0u);
    // 65537 - 65536 = 1.
    EXPECT_EQ(caps.maxNumOperationsInAccessSequence, 1u);
    EXPECT_EQ(caps.pDutyCycleTable, nullptr);
    // Present although the list is empty, unlike the duty cycle table just above.
    ASSERT_NE(caps.pVersionInfo, nullptr);
    EXPECT_EQ(caps.pVersionInfo->numModules, 0u);
}

TEST_F(CapsTest, RepeatedCallsHandOutTheSameTablesAndVersionLists)
{
    const RFID_HANDLE32 handle = Connect(Profile("fixed"));
    READER_CAPS first{}, second{};
    ASSERT_EQ(RFID_GetReaderCapsW(handle, &first), RFID_API_SUCCESS);
    ASSERT_EQ(RFID_GetReaderCapsW(handle, &second), RFID_API_SUCCESS);
    // The comparison is by bytes and so takes in the pointers: equal tables at new addresses would
    // fail it.
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);

    READER_CAPSA narrow{}, again{};
    ASSERT_EQ(RFID_GetReaderCapsA(handle, &narrow), RFID_API_SUCCESS);
    ASSERT_EQ(RFID_GetReaderCapsA(handle, &again), RFID_API_SUCCESS);
    ASSERT_NE(narrow.pVersionInfo, nullptr);
    // The narrow version info is a structure of its own, since its texts have another character
    // type, yet it must keep its address from call to call just as the wide one does.
    EXPECT_EQ(narrow.pVersionInfo, again.pVersionInfo);
    EXPECT_EQ(narrow.pVersionInfo->pVersionList, again.pVersionInfo->pVersionList);
    // The tables are the wide record's own.
    EXPECT_EQ(narrow.rfModes.pUHFTables, first.rfModes.pUHFTables);
    EXPECT_EQ(narrow.transmitPowerLevelTable.pPowerValueList, first.transmitPowerLevelTable.pPowerValueList);
    EXPECT_EQ(narrow.freqHopInfo.pFreqTables, first.freqHopInfo.pFreqTables);
    EXPECT_EQ(narrow.pDutyCycleTable, first.pDutyCycleTable);
}

TEST_F(CapsTest, NarrowRecordConvertsTheTextsAndCopiesTheRest)
{
    sim::Capabilities caps = Profile("handheld");
    // The reader sends UTF-8. The two bytes CE B2 become one wide character in the wide record and
    // come back as the same two bytes in the narrow one.
    caps.firmware = "3.0.1-\xCE\xB2";                                     // "3.0.1-β"
    // Covers characters of two and of three UTF-8 bytes, in both the module name and its version.
    caps.vendor->versions = {{"Moteur \xC3\xA9tendu", "2.\xE2\x82\xAC"}}; // "Moteur étendu", "2.€"
    const RFID_HANDLE32 handle = Connect(caps);
    READER_CAPS wide{};
    READER_CAPSA narrow;
    // The fill makes text without a terminator, or a reserved byte left unwritten, visible in the
    // checks below.
    std::memset(&narrow, 0xA5, sizeof narrow);
    ASSERT_EQ(RFID_GetReaderCapsW(handle, &wide), RFID_API_SUCCESS);
    ASSERT_EQ(RFID_GetReaderCapsA(handle, &narrow), RFID_API_SUCCESS);
    EXPECT_EQ(std::wstring(wide.firmWareVersion), L"3.0.1-\u03B2");
    EXPECT_STREQ(narrow.firmWareVersion, "3.0.1-\xCE\xB2");
    // The model is a number on the reader's side, so its text is plain digits in both forms.
    EXPECT_STREQ(narrow.modelName, "3190");
    // The narrow record has the id text and its type as two fields of its own, where the wide one
    // nests them in readerID.
    EXPECT_STREQ(narrow.readerID, "00:16:25:12:34:56");
    EXPECT_EQ(narrow.readerIDType, READER_ID_MAC);
    ASSERT_NE(narrow.pVersionInfo, nullptr);
    ASSERT_EQ(narrow.pVersionInfo->numModules, 1u);
    EXPECT_STREQ(narrow.pVersionInfo->pVersionList[0].moduleName, "Moteur \xC3\xA9tendu");
    EXPECT_STREQ(narrow.pVersionInfo->pVersionList[0].moduleVersion, "2.\xE2\x82\xAC");

    // From here on the fields have no text to convert, so the wide record serves as the expected
    // value.
    EXPECT_EQ(narrow.numAntennas, wide.numAntennas);
    EXPECT_EQ(narrow.numGPIs, wide.numGPIs);
    EXPECT_EQ(narrow.countryCode, wide.countryCode);
    EXPECT_EQ(narrow.communicationStandard, wide.communicationStandard);
    EXPECT_EQ(narrow.hoppingEnabled, wide.hoppingEnabled);
    EXPECT_EQ(narrow.fixedFreqInfo.numFreq, wide.fixedFreqInfo.numFreq);
    // An address comparison: the narrow record shares the wide record's frequency list.
    EXPECT_EQ(narrow.fixedFreqInfo.pFreqList, wide.fixedFreqInfo.pFreqList);
    EXPECT_EQ(narrow.nxpCommandsSupported, wide.nxpCommandsSupported);
    EXPECT_EQ(narrow.tagLocatingSupported, wide.tagLocatingSupported);
    EXPECT_EQ(narrow.fujitsuCommandsSupported, wide.fujitsuCommandsSupported);
    EXPECT_EQ(narrow.impinjCommandsSupported, wide.impinjCommandsSupported);
    EXPECT_EQ(narrow.portalDirectionalitySupported, wide.portalDirectionalitySupported);
    EXPECT_EQ(narrow.maxNumPreFilters, wide.maxNumPreFilters);
    // Zero only if both reserved items were overwritten, since they started out as 0xA5.
    EXPECT_EQ(narrow.reserved3[0] | narrow.reserved3[1], 0);
}

TEST_F(CapsTest, OnlyAHandheldTakesTheHandheldTriggerEvent)
{
    // One event serves both readers in turn. It can do so because the handheld's registration is
    // removed before the fixed reader is tried.
    RFID_EVENT_HANDLE event = RFID_CreateEvent(FALSE, FALSE);
    const RFID_HANDLE32 handheld = Connect(Profile("handheld"));
    EXPECT_EQ(RFID_RegisterEventNotification(handheld, HANDHELD_TRIGGER_EVENT, event), RFID_API_SUCCESS);
    EXPECT_EQ(RFID_DeregisterEventNotification(handheld, HANDHELD_TRIGGER_EVENT), RFID_API_SUCCESS);
    // Needed before the second Connect, which replaces both the emulator and the remembered
    // handle; TearDown would no longer know this one.
    RFID_Disconnect(handheld);
    const RFID_HANDLE32 fixed = Connect(Profile("fixed"));
    // The refusal comes at registration, so the application learns at once that the event cannot
    // occur on this reader.
    EXPECT_EQ(RFID_RegisterEventNotification(fixed, HANDHELD_TRIGGER_EVENT, event),
              RFID_API_FEATURE_NOT_SUPPORTED);
    // Nothing refers to the event any more: the first registration was removed and the second
    // refused.
    RFID_CloseEvent(event);
}

TEST_F(CapsTest, NullRecordAndUnknownHandleAreRefused)
{
    const RFID_HANDLE32 handle = Connect(Profile("fixed"));
    using Call = RFID_STATUS (*)(RFID_HANDLE32);
    // Lambdas without captures convert to plain function pointers, so both exports go through the
    // same checks although their record types differ.
    const std::pair<const char *, Call> calls[] = {
        {"wide", [](RFID_HANDLE32 h) { return RFID_GetReaderCapsW(h, nullptr); }},
        {"narrow", [](RFID_HANDLE32 h) { return RFID_GetReaderCapsA(h, nullptr); }},
    };
    for (const auto &[name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call(handle), RFID_API_PARAM_ERROR);
        ERROR_INFO info{};
        // Read right after the refused call. The text is fetched in its wide form for both
        // exports, because they share the same error record.
        ASSERT_EQ(RFID_GetLastErrorInfoW(handle, &info), RFID_API_SUCCESS);
        EXPECT_EQ(info.statusCode, RFID_API_PARAM_ERROR);
        EXPECT_EQ(std::wstring(info.vendorMessage), L"lpReaderCaps Parameter is NULL");
    }
    READER_CAPS caps{};
    READER_CAPSA narrow{};
    // The buffers are valid here, so the handle alone can cause the refusal. Zero is also the
    // value a failed connect leaves in the handle.
    EXPECT_EQ(RFID_GetReaderCapsW(handle + 1000, &caps), RFID_API_INVALID_HANDLE);
    EXPECT_EQ(RFID_GetReaderCapsA(0, &narrow), RFID_API_INVALID_HANDLE);
}

TEST_F(CapsTest, ConnectSetsTheStoreLimitsFromTheCapabilities)
{
    sim::Capabilities caps = Profile("fixed");
    // 5 and 3 differ from each other and from the profile's 2 filters, so swapped fields or limits
    // left at the profile's values would be noticed.
    caps.maxSelectFilters = 5;
    caps.maxOpSpecsPerAccessSpec = 3;
    caps.stateAwareSingulation = false;
    const RFID_HANDLE32 handle = Connect(caps);
    // The entry is looked up through the library's own registry because the limits are internal
    // state that no capability record shows.
    api::ReaderRef entry = api::Registry().LookupReader(handle, false);
    ASSERT_NE(entry, nullptr);
    // A reference into the entry, so entry has to stay in scope while the limits are read.
    const events::StoreLimits &limits = entry->reader.Data().limits;
    // Not changed above: this is the antenna count of the fixed profile.
    EXPECT_EQ(limits.numAntennas, 4u);
    EXPECT_EQ(limits.maxNumPreFilters, 5u);
    EXPECT_EQ(limits.maxNumOperationsInAccessSequence, 3u);
    EXPECT_FALSE(limits.stateAwareSingulationSupported);
    // A state-aware singulation request is refused on such a reader.
    SINGULATION_CONTROL control{};
    // All other members are zero, so the state-aware request is the one thing that the
    // capabilities rule out.
    control.stateAware = TRUE;
    EXPECT_EQ(entry->reader.SetSingulationControl(0, &control), RFID_API_PARAM_ERROR);
}

TEST_F(CapsTest, RefusedConnectionAttemptsGiveTheirStatus)
{
    // The first two have a status of their own; any other refusal is expected as the general
    // RFID_API_OPEN_CONNECTION_FAILED.
    const std::pair<sim::ConnectionStatus, RFID_STATUS> cases[] = {
        {sim::ConnectionStatus::RegionNotConfigured, RFID_API_REGION_NOT_CONFIGURED},
        {sim::ConnectionStatus::UnknownReason, RFID_API_UNKNOWN_ERROR},
        {sim::ConnectionStatus::Other, RFID_API_OPEN_CONNECTION_FAILED},
    };
    for (const auto &[status, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(status));
        sim::EmulatorOptions options;
        options.capabilities = Profile("fixed");
        options.connectionStatus = status;
        // A local emulator instead of Connect(), which expects success. Each pass gets a new one,
        // so the count of received messages starts from nothing.
        sim::ReaderEmulator reader(options);
        ASSERT_TRUE(reader.Start());
        // A nonzero start value, so that the zero below must have been written by the failed
        // connect.
        RFID_HANDLE32 handle = 77;
        EXPECT_EQ(RFID_ConnectW(&handle, L"127.0.0.1", reader.Port(), 0, nullptr), expected);
        EXPECT_EQ(handle, 0u);
        // The client has to give up on the refused attempt before it sends its first request.
        EXPECT_EQ(reader.CountReceived(llrp::Msg::GET_READER_CAPABILITIES), 0u);
    }
}

// The emulator's vendor configuration, without sockets: what a
// SET_READER_CONFIG gives, GET_READER_CONFIG with QuonGeneralGetParams returns.
class VendorConfig {
public:
    explicit VendorConfig(const sim::Capabilities &caps) : m_session(caps, m_tags, {})
    {
        // Whatever the session sends on starting goes into this outbox and is dropped, so that Ask
        // sees nothing but the answer to its own request.
        sim::Outbox out;
        m_session.Start(sim::SimClock::now(), out);
    }

    // Sends a request through the real encoder and decoder, so the parameters must survive the
    // wire format too. The session persists between calls, which lets one Ask read back what an
    // earlier one set.
    llrp::Message Ask(const llrp::Message &request)
    {
        std::vector<uint8_t> frame;
        EXPECT_TRUE(llrp::Encode(request, frame).ok());
        sim::Outbox out;
        m_session.HandleFrame(frame, sim::SimClock::now(), out);
        llrp::Message answer;
        EXPECT_EQ(out.frames.size(), 1u);
        // Guards the index after the nonfatal check above. With no frame the caller gets an empty
        // message, which Status reports as an error.
        if (!out.frames.empty()) {
            // The vendor registry is needed here: the answers carry Quon parameters that the tests
            // look up by type.
            EXPECT_TRUE(llrp::Decode(out.frames[0], answer, llrp_vendor::StandardAndVendorRegistry()).ok());
        }
        return answer;
    }

    // A message without LLRPStatus counts as R_DeviceError, so a missing answer can never pass for
    // success.
    static llrp::StatusCode Status(const llrp::Message &answer)
    {
        const llrp::Element *status = answer.Child(llrp::Param::LLRPStatus);
        return status ? status->Get<llrp::StatusCode>(llrp::Field::StatusCode)
                      : llrp::StatusCode::R_DeviceError;
    }

    // Asks for little on the standard side and leaves the choice of vendor parameters to
    // vendorRequested. The tests read the power state with 5, and with 0 the power state, duty
    // cycle and filter list together.
    static llrp::Message Get(uint8_t vendorRequested)
    {
        llrp::Message get(llrp::Msg::GET_READER_CONFIG, 2);
        get.Set(llrp::Field::RequestedData, llrp::GetReaderConfigRequestedData::Identification);
        // Add returns the new element, so the chained Set writes to the vendor parameter and not
        // to the message.
        get.Add(llrp_vendor::VendorParam::QuonGeneralGetParams)
            .Set(llrp_vendor::VendorField::RequestedData, vendorRequested);
        return get;
    }

private:
    // Declared before m_session because the session's constructor takes it, and members are built
    // in declaration order.
    sim::TagPopulation m_tags;
    sim::ReaderSession m_session;
};

TEST(EmulatorVendorConfig, KeepsAndReturnsTheVendorParametersItIsGiven)
{
    namespace VP = llrp_vendor::VendorParam;
    namespace VF = llrp_vendor::VendorField;
    VendorConfig reader(Profile("fixed"));
    // After a reset the radio is on.
    llrp::Message before = reader.Ask(VendorConfig::Get(5));
    ASSERT_EQ(VendorConfig::Status(before), llrp::StatusCode::M_Success);
    // Points into the answer, so the message is kept in a named variable instead of being a
    // temporary.
    const llrp::Element *power = before.Child(VP::QuonRadioPowerState);
    ASSERT_NE(power, nullptr);
    EXPECT_TRUE(power->Get<bool>(VF::RadioPowerState));
    EXPECT_EQ(before.Child(VP::QuonRadioDutyCycle), nullptr);

    llrp::Message set(llrp::Msg::SET_READER_CONFIG, 1);
    set.Set(llrp::Field::ResetToFactoryDefault, false);
    // The opposite of the state after a reset, so reading false later proves that the value was
    // stored.
    set.Add(VP::QuonRadioPowerState).Set(VF::RadioPowerState, false);
    set.Add(VP::QuonRadioDutyCycle).Set(VF::DutyCycleIndex, uint8_t{2});
    ASSERT_EQ(VendorConfig::Status(reader.Ask(set)), llrp::StatusCode::M_Success);

    llrp::Message all = reader.Ask(VendorConfig::Get(0));
    ASSERT_NE(all.Child(VP::QuonRadioPowerState), nullptr);
    // The new state comes from a second request to the same session, not from the answer to the
    // SET.
    EXPECT_FALSE(all.Child(VP::QuonRadioPowerState)->Get<bool>(VF::RadioPowerState));
    ASSERT_NE(all.Child(VP::QuonRadioDutyCycle), nullptr);
    EXPECT_EQ(all.Child(VP::QuonRadioDutyCycle)->Get<uint8_t>(VF::DutyCycleIndex), 2u);
    // Never set in this test, so its presence is checked but not its contents.
    EXPECT_NE(all.Child(VP::QuonFilterList), nullptr);
    // Without QuonGeneralGetParams the answer has no vendor parameters.
    llrp::Message plainGet(llrp::Msg::GET_READER_CONFIG, 3);
    plainGet.Set(llrp::Field::RequestedData, llrp::GetReaderConfigRequestedData::Identification);
    // The power state is stored by now, so its absence here is due to the request alone.
    EXPECT_EQ(reader.Ask(plainGet).Child(VP::QuonRadioPowerState), nullptr);
}

TEST(EmulatorVendorConfig, AReaderWithoutVendorCapabilitiesRefusesThem)
{
    namespace VP = llrp_vendor::VendorParam;
    VendorConfig reader(Profile("plain"));
    llrp::Message set(llrp::Msg::SET_READER_CONFIG, 1);
    set.Set(llrp::Field::ResetToFactoryDefault, false);
    set.Add(VP::QuonRadioPowerState).Set(llrp_vendor::VendorField::RadioPowerState, false);
    EXPECT_EQ(VendorConfig::Status(reader.Ask(set)), llrp::StatusCode::P_UnsupportedParameter);
    // Asking for it outright makes no difference: the refused parameter is not returned either.
    EXPECT_EQ(reader.Ask(VendorConfig::Get(0)).Child(VP::QuonRadioPowerState), nullptr);

    // A vendor reader refuses a vendor parameter that is not configuration.
    VendorConfig vendorReader(Profile("fixed"));
    llrp::Message wrong(llrp::Msg::SET_READER_CONFIG, 1);
    wrong.Set(llrp::Field::ResetToFactoryDefault, false);
    // Known to the vendor reader and well formed, yet not a setting. It gets the same status as on
    // a reader without any vendor support.
    wrong.Add(VP::QuonTagReportMode).Set(llrp_vendor::VendorField::ReportFormat, uint8_t{1});
    EXPECT_EQ(VendorConfig::Status(vendorReader.Ask(wrong)), llrp::StatusCode::P_UnsupportedParameter);
}

TEST(EmulatorProfiles, JsonChoosesAProfileAndTakesItsVendorCapabilitiesAway)
{
    std::string error;
    auto withVendor = sim::ParseConfig(R"({"capabilities": {"profile": "handheld", "vendor": {"fujitsu": true,
        "duty_cycles": [90], "versions": [{"module": "A", "version": "1"}]}}})",
                                       error);
    ASSERT_TRUE(withVendor) << error;
    // The JSON gives no antenna count, so this 1 comes from the chosen profile.
    EXPECT_EQ(withVendor->capabilities.antennas, 1u);
    ASSERT_TRUE(withVendor->capabilities.vendor);
    EXPECT_TRUE(withVendor->capabilities.vendor->fujitsu);
    // The list in the JSON replaces the profile's list: 90 is the one entry left.
    EXPECT_EQ(withVendor->capabilities.vendor->dutyCycles, std::vector<uint16_t>{90});
    ASSERT_EQ(withVendor->capabilities.vendor->versions.size(), 1u);

    // An explicit null removes the vendor part that the profile brings along.
    auto without = sim::ParseConfig(R"({"capabilities": {"profile": "fixed", "vendor": null}})", error);
    ASSERT_TRUE(without) << error;
    EXPECT_FALSE(without->capabilities.vendor);
    EXPECT_FALSE(sim::ParseConfig(R"({"capabilities": {"profile": "nosuch"}})", error));
    // The error text must name the unknown profile, so that the user can find the wrong entry in
    // the configuration.
    EXPECT_NE(error.find("nosuch"), std::string::npos);
}

} // namespace
} // namespace rfidlink::caps::testing
