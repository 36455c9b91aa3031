// The reader core on a scripted session: the session answers what the
// test's Script says and records every step it was asked for, so that the
// reader core's own decisions are seen without a reader.
#pragma once

#include "api_fixture.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace rfidlink::core::scripted {

using namespace rfidlink::api::testing;

// What the scripted session answers and what it was asked.
struct Script {
    // Returned whole by capabilities(); its antenna count is also copied into the reader's limits
    // when a connection opens.
    SessionCapabilities caps;
    uint16_t maxNumPreFilters = 2;
    // Answers both openConnection and acceptConnection.
    RFID_STATUS open = RFID_API_SUCCESS;
    RFID_STATUS singulation = RFID_API_SUCCESS;
    RFID_STATUS portal = RFID_API_SUCCESS;
    RFID_STATUS disable = RFID_API_SUCCESS;
    RFID_STATUS remove = RFID_API_SUCCESS;
    RFID_STATUS rssi = RFID_API_SUCCESS;
    // Shared by the GPI and the antenna registrations, so one of them cannot be made to fail
    // alone; the recorded calls tell them apart.
    RFID_STATUS notification = RFID_API_SUCCESS;
    // The steps of an operation start.
    RFID_STATUS addROSpec = RFID_API_SUCCESS;
    RFID_STATUS enableROSpec = RFID_API_SUCCESS;
    RFID_STATUS startROSpec = RFID_API_SUCCESS;
    RFID_STATUS addAccessSpec = RFID_API_SUCCESS;
    RFID_STATUS setRSSIFilter = RFID_API_SUCCESS;
    RFID_STATUS applyPortal = RFID_API_SUCCESS;
    RFID_STATUS accessResult = RFID_API_SUCCESS;
    // Both an answer and a state: setNXPQuietCommands writes it and getNXPQuietCommands reads it,
    // so a test can preset it and later see what the reader core left.
    bool quietCommandsOn = false;
    // One counter for ROSpecs and AccessSpecs. Starting from 100, a ROSpec followed by an
    // AccessSpec gets 100 and 101, so the numbers in the recorded calls show the order of
    // creation.
    uint32_t nextSpecId = 100;
    // The pattern A and mask of the last AccessSpec's filter (empty without).
    std::vector<uint8_t> filterPattern;
    std::vector<uint8_t> filterMask;
    uint16_t filterBitOffset = 0;
    // One line of text for each step in the order asked. ReaderCoreTest::Reader() empties it after
    // connecting.
    std::vector<std::string> calls;
};

// Each step appends a line to Script::calls and returns the status that Script holds for it, or
// success where Script has none. Some steps also change the shared session data, as the reader
// core reads its flags and limits there. It holds references only, so the script and both data
// objects must outlive it.
class ScriptedSession final : public SessionLink {
public:
    ScriptedSession(Script &script, events::CRfidGlobalData &data, llrp::LlrpReaderData &session)
        : m_script(script), m_data(data), m_session(session)
    {
    }
    // Writes to the script even at the end of its life, which lets a test see when the reader core
    // drops its session.
    ~ScriptedSession() override { m_script.calls.push_back("destroyed"); }

    RFID_STATUS openConnection(const std::string &host, uint32_t port) override
    {
        m_script.calls.push_back("open " + host + ":" + std::to_string(port));
        return Opened();
    }
    RFID_STATUS acceptConnection(int socket) override
    {
        m_script.calls.push_back("accept " + std::to_string(socket));
        return Opened();
    }
    RFID_STATUS closeConnection() override { return Call("close", RFID_API_SUCCESS); }
    SessionCapabilities capabilities() const override { return m_script.caps; }
    RFID_STATUS registerGPIEventNotification(bool on) override
    {
        return Call(on ? "gpi events on" : "gpi events off", m_script.notification);
    }
    RFID_STATUS registerAntennaEventNotification(bool on) override
    {
        return Call(on ? "antenna events on" : "antenna events off", m_script.notification);
    }
    RFID_STATUS getAllSingulationControls() override { return Call("singulation", m_script.singulation); }
    RFID_STATUS setPortalDirectionality(bool on) override
    {
        return Call(on ? "portal on" : "portal off", m_script.portal);
    }
    RFID_STATUS disableTriggerGPIPorts() override { return Call("trigger ports off", RFID_API_SUCCESS); }
    RFID_STATUS disableROSpec(uint32_t id) override
    {
        return Call("disable " + std::to_string(id), m_script.disable);
    }
    RFID_STATUS deleteROSpec(uint32_t id) override
    {
        return Call("delete " + std::to_string(id), m_script.remove);
    }
    RFID_STATUS removeRSSIFilter() override
    {
        // The flag is cleared whatever status is scripted, whereas setRSSIFilter raises it only on
        // success.
        m_session.rssiFilterActive = false;
        return Call("rssi off", m_script.rssi);
    }

    RFID_STATUS addROSpec(uint32_t &roSpecId, const ANTENNA_INFO *, const TRIGGER_INFO *, const uint8_t *,
                          uint32_t tagIdLength, uint32_t type) override
    {
        // The id is taken before the status is looked at, so an add scripted to fail still uses up
        // a number and hands it to the caller.
        roSpecId = m_script.nextSpecId++;
        std::string what = "add rospec " + std::to_string(roSpecId) + " type " + std::to_string(type);
        // The tag part appears only for a start with a tag ID. With 12 bytes and type 1 the first
        // line reads "add rospec 100 type 1 tag 12".
        if (tagIdLength != 0)
            what += " tag " + std::to_string(tagIdLength);
        return Call(what, m_script.addROSpec);
    }
    RFID_STATUS enableROSpec(uint32_t id) override
    {
        return Call("enable " + std::to_string(id), m_script.enableROSpec);
    }
    RFID_STATUS startROSpec(uint32_t id) override
    {
        return Call("start " + std::to_string(id), m_script.startROSpec);
    }
    RFID_STATUS deleteAllSpecs() override { return Call("delete all", RFID_API_SUCCESS); }
    RFID_STATUS addAccessSpec(uint32_t roSpecId, const ACCESS_SEQUENCE_OPERATION *single,
                              const ACCESS_FILTER *filter, uint32_t &accessSpecId) override
    {
        // Emptied first, so that a call without a filter does not leave the pattern of an earlier
        // one. The bit offset is not reset and means something only when the pattern is filled.
        m_script.filterPattern.clear();
        m_script.filterMask.clear();
        if (filter && filter->lpTagPatternA) {
            const TAG_PATTERN &a = *filter->lpTagPatternA;
            // The bytes are copied because the filter's pointers belong to the caller. Counts are
            // in bits: 96 bits copy 12 bytes, and bits beyond the last whole byte are left out.
            m_script.filterPattern.assign(a.pTagPattern, a.pTagPattern + a.tagPatternBitCount / 8);
            m_script.filterMask.assign(a.pTagMask, a.pTagMask + a.tagMaskBitCount / 8);
            m_script.filterBitOffset = a.bitOffset;
        }
        accessSpecId = m_script.nextSpecId++;
        // The report mode is read at this moment, so the line shows whether the reader core had
        // set it before adding the AccessSpec, as in "add accessspec 101 for 100 single mode 0".
        return Call("add accessspec " + std::to_string(accessSpecId) + " for " + std::to_string(roSpecId) +
                        (single ? " single" : " sequence") + " mode " +
                        std::to_string(m_session.reportMode.load()),
                    m_script.addAccessSpec);
    }
    RFID_STATUS enableAccessSpec(uint32_t id) override
    {
        return Call("enable accessspec " + std::to_string(id), RFID_API_SUCCESS);
    }
    RFID_STATUS setRSSIFilter(const RSSI_RANGE_FILTER &) override
    {
        // The flag goes up only when the step succeeds, so a scripted failure leaves the session
        // as it was.
        if (m_script.setRSSIFilter == RFID_API_SUCCESS)
            m_session.rssiFilterActive = true;
        return Call("rssi on", m_script.setRSSIFilter);
    }
    RFID_STATUS applyPortalDirectionality(const PORTAL_DIRECTIONALITY_PARAMS &) override
    {
        if (m_script.applyPortal == RFID_API_SUCCESS)
            m_session.portalDirectionalityActive = true;
        return Call("portal params", m_script.applyPortal);
    }
    RFID_STATUS purgeTags() override { return Call("purge", RFID_API_SUCCESS); }
    RFID_STATUS getNXPQuietCommands(bool &enabled) override
    {
        enabled = m_script.quietCommandsOn;
        return Call(enabled ? "quiet commands? on" : "quiet commands? off", RFID_API_SUCCESS);
    }
    RFID_STATUS setNXPQuietCommands(bool enable) override
    {
        m_script.quietCommandsOn = enable;
        return Call(enable ? "quiet commands on" : "quiet commands off", RFID_API_SUCCESS);
    }
    RFID_STATUS waitForAccessResult() override
    {
        // The reader core must have handed its records over before it waits.
        const llrp::AccessOperationRecords records = m_session.m_CurrentAccessOpInfo.Records();
        // The line carries the operation code found at the time of the wait, and "with record"
        // only if a result tag was already set. Records handed over later would not show.
        return Call("wait code " + std::to_string(records.operationCode) +
                        (records.resultTag ? " with record" : ""),
                    m_script.accessResult);
    }

private:
    RFID_STATUS Call(const std::string &what, RFID_STATUS status)
    {
        m_script.calls.push_back(what);
        return status;
    }
    RFID_STATUS Opened()
    {
        // The limits are filled before the status is returned, so they are set even when the
        // opening is scripted to fail.
        m_data.limits.numAntennas = m_script.caps.numAntennas;
        m_data.limits.maxNumPreFilters = m_script.maxNumPreFilters;
        return m_script.open;
    }

    Script &m_script;
    events::CRfidGlobalData &m_data;
    llrp::LlrpReaderData &m_session;
};

// Puts a session factory into the reader environment for the life of the fixture, so that a
// CGenericReader made meanwhile talks to a ScriptedSession over m_script. Tests change m_script
// before the step they want to steer and read its calls afterwards.
class ReaderCoreTest : public ::testing::Test {
protected:
    ReaderCoreTest()
    {
        m_script.caps.numAntennas = 4;
        m_script.caps.numGPIs = 2;
        m_script.caps.numGPOs = 3;
        m_script.caps.modelName = L"FX7500";
        // Starts from the current environment and replaces only the trace folder and the session
        // factory.
        ReaderEnvironment environment = CurrentReaderEnvironment();
        environment.trace.folder = m_traces.path().string();
        // The factory captures this fixture, so it must not stay installed after the fixture is
        // gone; the destructor puts the previous environment back.
        environment.makeSession = [this](events::CRfidGlobalData &data, llrp::LlrpReaderData &session,
                                         const SessionTimeouts &) {
            return std::make_unique<ScriptedSession>(m_script, data, session);
        };
        m_previous = SetReaderEnvironment(environment);
    }
    ~ReaderCoreTest() override { SetReaderEnvironment(m_previous); }

    // A reader connected to the scripted session, tracing every level.
    CGenericReader &Reader()
    {
        // Made on first use, so a test can still change m_script before the connection. A failed
        // connection is reported but the reader is returned all the same.
        if (!m_reader) {
            m_reader = std::make_unique<CGenericReader>();
            // Opened before Connect so that the connection is traced too. The base name "core" is
            // what TraceMessages looks for in core_0.txt.
            m_reader->Errors().InitTrace(L"core", RFID_TRACE_LEVEL_ALL);
            EXPECT_EQ(m_reader->Connect(L"reader", 5084, 0), RFID_API_SUCCESS);
            // Drops the steps of connecting, so the calls a test compares begin with its own.
            m_script.calls.clear();
        }
        return *m_reader;
    }
    ERROR_INFO LastError()
    {
        ERROR_INFO info{};
        // Goes through Reader(), so calling this first would create and connect the reader.
        Reader().GetLastErrorInfo(&info);
        return info;
    }
    // How the reader's lines and details write a pointer-sized value.
    static std::string Hex(const void *value)
    {
        char text[32];
        // Lower-case digits without a prefix or padding: 0x1A2B becomes "1a2b".
        std::snprintf(text, sizeof text, "%lx",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(value)));
        return text;
    }
    std::vector<std::string> TraceMessages(const std::string &tag)
    {
        std::vector<std::string> out;
        for (const TraceLine &line : ReadTraceFile(m_traces.path() / "core_0.txt").lines)
            if (line.tag == tag)
                out.push_back(line.message);
        return out;
    }

    TempFolder m_traces;
    Script m_script;
    ReaderEnvironment m_previous;
    // Declared after m_script and m_traces and so destroyed before them: the session's last entry
    // still finds its script, and the trace folder outlives the reader.
    std::unique_ptr<CGenericReader> m_reader;
};

} // namespace rfidlink::core::scripted
