// SessionCore: what every operation of an LLRP session is built on and
// needs to ask the reader something; CLlrpFW builds it first and wires the
// session's parts around it.
//
// It holds what the session was given (the reader's per-reader data with
// its error manager and event manager, the session's part of that data, the
// timings), the connection state, the link watch and the transaction
// channel, the connection object and type registry (made at the first
// connect, kept across reconnects, released when closing), the library's
// copy of the reader's configuration state value and the specs of the
// running operation.
//
// Every request to the reader takes one road, written here once: built with
// the next MessageID (newRequest), transacted, and the answer's LLRPStatus
// mapped onto a status and logged under the operation's name
// (transactChecked). A request that changes the reader's configuration
// counts in the configuration state value when the reader accepts it.
//
// Threads: the application thread and the processing thread transact (one
// at a time, under the channel's transaction lock); the state, the
// configuration state value and the running specs are read by any thread.
#pragma once

#include "events/event_manager.h"
#include "events/rfid_global_data.h"
#include "llrp/codec/element.h"
#include "llrp/codec/type_registry.h"
#include "llrp/link_watch.h"
#include "llrp/reader_data.h"
#include "llrp/session_context.h"
#include "llrp/session_state.h"
#include "llrp/transaction_channel.h"
#include "llrp/wire/connection.h"
#include "log/call_site.h"
#include "log/error_manager.h"

#include <rfidlink/status.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace rfidlink::llrp {

// The text of a refusal that names what the operation asked for (an
// antenna, a port, a spec), formatted before the request goes out.
class FailureText {
public:
    explicit FailureText(const char *format, ...) RFIDLINK_PRINTF(2, 3);
    const char *c_str() const { return m_text.data(); }

private:
    std::array<char, 64> m_text{};
};

class SessionCore {
public:
    // `shutdown` is set while the session closes: transactions end on it.
    SessionCore(LlrpSessionContext context, platform::EventObject &shutdown);
    SessionCore(const SessionCore &) = delete;
    SessionCore &operator=(const SessionCore &) = delete;

    // --- what the session is built on
    log::CErrorManager &logger() const { return *m_pLogger; }
    events::CRfidGlobalData &globalData() const { return m_globalData; }
    events::CEventManager &events() const { return m_events; }
    // The session's part of the per-reader data.
    LlrpReaderData &data() const { return *m_pGlobalData; }
    const LlrpSessionTimings &timings() const { return m_timings; }

    // --- the parts every operation shares
    SessionState &state() { return m_state; }
    const SessionState &state() const { return m_state; }
    LinkWatch &link() { return m_link; }
    TransactionChannel &channel() { return m_channel; }
    const TransactionChannel &channel() const { return m_channel; }
    uint32_t connectionState() const { return m_state.Current(); }
    uint32_t previousConnectionState() const { return m_state.Previous(); }
    // The response time-out of transactions; connect sets it anew.
    void setResponseTimeout(uint32_t ms) { m_channel.SetResponseTimeout(ms); }

    // Both NULL before the first connect and after closing.
    Connection *connection() const { return m_pConnection.get(); }
    const TypeRegistry *registry() const { return m_pTypeRegistry.get(); }
    // Makes the type registry and the connection object where they are
    // missing; a registry that cannot be made fails (5) after the
    // connection object is made all the same.
    RFID_STATUS prepareConnection();
    // Detaches the connection object from the channel and releases both.
    void releaseConnection();

    // --- requests
    // The next request MessageID: 1 to 9999, then 1 again.
    uint32_t nextMessageId() { return m_channel.NextMessageId(); }
    // A request of `type` carrying the next MessageID.
    Message newRequest(Msg type) { return Message(type, nextMessageId()); }
    // A SET_READER_CONFIG that leaves the reader's other settings as they are.
    Message newSetReaderConfig();
    RFID_STATUS sendMessage(const Message &message) { return m_channel.Send(message); }
    // Sends `request` and waits for the response with its MessageID, which
    // passes to the caller on success.
    RFID_STATUS transact(const Message &request, std::unique_ptr<Message> &response)
    {
        return m_channel.Transact(request, response);
    }
    // How an operation reports a refusal of the reader: as `status`, logged
    // under `context` (the operation's class-qualified name) with
    // `failureText` (NULL: no text). Unknown takes a refusal whose LLRPStatus
    // maps to 5 and leaves the others as they map; Any takes every refusal.
    struct Refusal {
        enum Scope : uint8_t { Unknown, Any };
        RFID_STATUS status;
        const char *context;
        const char *failureText = nullptr;
        Scope scope = Unknown;
    };
    // transact, and the answer's LLRPStatus checked under `context`: without
    // an answer (`response` stays empty) the transaction's status, with one
    // the reader's status mapped.
    RFID_STATUS transactChecked(const Message &request, const char *context,
                                std::unique_ptr<Message> &response);
    // As above, a refusal reported as `refusal` says.
    RFID_STATUS transactChecked(const Message &request, const Refusal &refusal,
                                std::unique_ptr<Message> &response);
    // transactChecked for a request that changes the reader's configuration:
    // a success counts in the configuration state value.
    RFID_STATUS transactChange(const Message &request, const char *context,
                               std::unique_ptr<Message> &response);
    RFID_STATUS transactChange(const Message &request, const Refusal &refusal,
                               std::unique_ptr<Message> &response);
    // `status` may be NULL; `context` names the caller in the log line.
    RFID_STATUS checkLLRPStatus(const Element *status, const char *context);
    // The LLRPStatus of a response (NULL when it has none).
    static const Element *StatusOf(const Message &response);

    // --- request forms several operations share
    // GET_READER_CONFIG of one RequestedData for one antenna and GPI port.
    RFID_STATUS queryReaderConfig(GetReaderConfigRequestedData requestedData, uint16_t antennaId,
                                  uint16_t gpiPort, const Refusal &refusal,
                                  std::unique_ptr<Message> &response);
    // A SET_READER_CONFIG (or vendor setting) whose answer is not needed.
    RFID_STATUS setReaderConfig(const Message &request, const Refusal &refusal);
    // DELETE_ROSPEC or DELETE_ACCESSSPEC of ID 0: every spec of the kind.
    RFID_STATUS deleteAllSpecs(Msg type, Field idField, const char *context);

    // --- the library's copy of the reader's LLRPConfigurationStateValue
    uint32_t configStateValue() const { return m_configStateValue.load(); }
    void setConfigStateValue(uint32_t value) { m_configStateValue = value; }
    // A request of this library changed the reader's configuration.
    void countConfigChange() { m_configStateValue.fetch_add(1); }

    // --- the running ROSpec, set by the ROSpec and AccessSpec builders
    // kNoROSpec while none was added.
    uint32_t currentROSpecId() const { return m_currentROSpecId.load(); }
    void setCurrentROSpecId(uint32_t id) { m_currentROSpecId = id; }
    // Tags per report of the current ROSpec; 0 after a failed add.
    uint32_t tagsPerReport() const { return m_tagsPerReport.load(); }
    void setTagsPerReport(uint32_t count) { m_tagsPerReport = count; }
    // Whether the reader holds an AccessSpec that deletes itself after one
    // operation (the configuration state value is read again when it ends).
    bool accessSpecEndsItself() const { return m_accessSpecEndsItself.load(); }
    void setAccessSpecEndsItself(bool ends) { m_accessSpecEndsItself = ends; }

private:
    RFID_STATUS refused(const Refusal &refusal);
    // A success counts in the configuration state value.
    RFID_STATUS counted(RFID_STATUS status);

    log::CErrorManager *m_pLogger; // the name the trace macros use
    events::CRfidGlobalData &m_globalData;
    events::CEventManager &m_events;
    LlrpReaderData *m_pGlobalData;
    const LlrpSessionTimings m_timings;
    VendorTypeEnroller m_enrolVendorTypes;

    SessionState m_state;
    LinkWatch m_link;
    TransactionChannel m_channel;
    std::unique_ptr<Connection> m_pConnection;
    std::unique_ptr<TypeRegistry> m_pTypeRegistry;

    std::atomic<uint32_t> m_configStateValue{0};
    std::atomic<uint32_t> m_currentROSpecId{kNoROSpec};
    std::atomic<uint32_t> m_tagsPerReport{0};
    std::atomic<bool> m_accessSpecEndsItself{false};
};

} // namespace rfidlink::llrp
