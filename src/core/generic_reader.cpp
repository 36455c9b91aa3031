// CGenericReader: construction, the connection operations and the
// preparation of a connection, tracing and the last-error record.
#include "core/generic_reader.h"

#include "llrp/session_context.h"
#include "platform/event_object.h"
#include "platform/text.h"

#include <rfidlink/status.h>

#include <cstdlib>
#include <utility>

namespace rfidlink::core {

namespace {

// The keep-alive period asked of readers when RFIDLINK_KEEPALIVE_PERIOD_MS
// names one (100 ms to a day), else 0: derived from the response time-out.
// A site (or a test) that must notice a silent reader sooner than three
// periods of the shortest time-out sets it.
uint32_t ConfiguredKeepAlivePeriodMs()
{
    const char *text = std::getenv("RFIDLINK_KEEPALIVE_PERIOD_MS");
    if (text == nullptr || *text == '\0')
        return 0;
    char *end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*end != '\0' || value < 100 || value > llrp::kMaxKeepAlivePeriodMs)
        return 0;
    return static_cast<uint32_t>(value);
}

// Built on first use, so that objects built at load time may already ask for it.
struct EnvironmentStore {
    EnvironmentStore() { environment.timeouts.keepAlivePeriodMs = ConfiguredKeepAlivePeriodMs(); }
    std::mutex lock; // guards environment
    ReaderEnvironment environment;
};

EnvironmentStore &Environment()
{
    // The language guarantees that a local static is initialised once, even when several threads
    // make the first call together.
    static EnvironmentStore store;
    return store;
}

} // namespace

ReaderEnvironment CurrentReaderEnvironment()
{
    EnvironmentStore &store = Environment();
    std::lock_guard lock(store.lock);
    // The caller gets a copy, made while the lock is still held. A later SetReaderEnvironment
    // therefore does not alter an environment already fetched.
    return store.environment;
}

ReaderEnvironment SetReaderEnvironment(ReaderEnvironment environment)
{
    EnvironmentStore &store = Environment();
    std::lock_guard lock(store.lock);
    // Taking the old value and storing the new one happen under one lock, so no other change can
    // slip in between and the returned value is exactly what was replaced.
    return std::exchange(store.environment, std::move(environment));
}

namespace {

std::unique_ptr<SessionLink> MakeSession(const ReaderEnvironment &environment, events::CRfidGlobalData &data,
                                         llrp::LlrpReaderData &sessionData)
{
    // A factory set in the environment wins; an empty one selects the LLRP session. Both receive
    // the same data objects and time-outs.
    if (environment.makeSession)
        return environment.makeSession(data, sessionData, environment.timeouts);
    return MakeLlrpSession(data, sessionData, environment.timeouts);
}

} // namespace

CGenericReader::CGenericReader() : CGenericReader(CurrentReaderEnvironment()) {}

// Members are initialised in the order the class declares them, not the order written here. The
// session is declared after m_errors, m_data and m_sessionData, so the references passed to
// MakeSession name finished objects; moving it up in the class would break that.
CGenericReader::CGenericReader(const ReaderEnvironment &environment)
    : m_errors(environment.trace), m_data(&m_errors),
      m_session(MakeSession(environment, m_data, m_sessionData))
{
    m_data.traceLevel = environment.initialTraceLevel;
}

CGenericReader::~CGenericReader()
{
    // The session's threads may still deliver into the per-reader data, so
    // they end before anything else goes.
    if (m_session)
        m_session->closeConnection();
    // Member destruction would end the session before m_data too, but only after this body. Deinit
    // runs inside the body, so the session has to be released explicitly first.
    m_session.reset();
    m_data.Deinit();
    m_errors.Close();
}

// Connect and AcceptConnection call this before the connection is opened. Reconnect does not, so
// it keeps the earlier version and the private statistics.
void CGenericReader::StoreVersion(uint32_t version)
{
    m_data.SetVersion(version);
    m_data.ResetPrivateStats();
}

RFID_STATUS CGenericReader::Connect(const wchar_t *host, uint32_t port, uint32_t version)
{
    std::string narrowHost;
    // A NULL host is treated as an empty name, and at most MAX_PATH characters of a longer one are
    // used.
    const wchar_t *wideHost = host != nullptr ? host : L"";
    // The exports refuse names that are not valid text before they get here.
    platform::WideToUtf8(std::wstring_view(wideHost, platform::BoundedLength(wideHost, MAX_PATH)),
                         narrowHost);
    // Host and port are stored before the attempt, because Reconnect takes both from m_data.
    m_data.SetHostName(narrowHost);
    m_data.port = port;
    StoreVersion(version);

    RFID_STATUS status = m_session->openConnection(m_data.HostName(), port);
    if (status == RFID_API_SUCCESS)
        status = PrepareConnection(PrepareMode::Fresh);
    return status;
}

RFID_STATUS CGenericReader::AcceptConnection(int socket, uint32_t version)
{
    StoreVersion(version);
    RFID_STATUS status = m_session->acceptConnection(socket);
    if (status == RFID_API_SUCCESS)
        status = PrepareConnection(PrepareMode::Fresh);
    return status;
}

RFID_STATUS CGenericReader::Reconnect()
{
    RFID_STATUS status = m_session->openConnection(m_data.HostName(), m_data.port);
    if (status == RFID_API_SUCCESS)
        status = PrepareConnection(PrepareMode::Reconnect);
    return status;
}

RFID_STATUS CGenericReader::Disconnect()
{
    return m_session->closeConnection();
}

RFID_STATUS CGenericReader::PrepareConnection(PrepareMode mode)
{
    RFID_STATUS status = RFID_API_SUCCESS;
    llrp::CurrentAccessOpInfo &access = m_sessionData.m_CurrentAccessOpInfo;
    // The local shared pointer keeps the event alive for the whole preparation, whatever happens
    // to the stored one meanwhile.
    std::shared_ptr<platform::EventObject> singleAccessOpEvent = access.singleAccessOpEvent.load();
    if (mode == PrepareMode::Fresh) {
        m_accessSequenceInitialized = false;
        // The event is made once and then reused by later fresh connects.
        if (!singleAccessOpEvent) {
            singleAccessOpEvent = platform::EventObject::Create(false, false);
            if (!singleAccessOpEvent) {
                m_errors.SetError(RFID_API_CANNOT_ALLOC_MEM,
                                  RFIDLINK_SITE("CGenericReader::PrepareConnection"),
                                  "singleAccessOpEvent could not be created");
                return RFID_API_CANNOT_ALLOC_MEM;
            }
            access.singleAccessOpEvent.store(singleAccessOpEvent);
        }
        m_data.aliasHandle = 0;
        m_sessionData.currentOperation = static_cast<uint32_t>(Operation::None);
        // The capabilities must be copied before the next steps, which use the antenna count to
        // prepare the stores and the portal flag to decide on a further request.
        m_caps = m_session->capabilities();
        m_data.PrepareStores(m_caps.numAntennas);

        status = m_session->getAllSingulationControls();
        if (m_caps.portalDirectionalitySupported)
            status = m_session->setPortalDirectionality(false);
    }
    // A reconnect without a fresh connect before it has no event yet; it is
    // made with the first fresh preparation.
    if (singleAccessOpEvent)
        singleAccessOpEvent->Reset();
    // Both modes clear the access indexes and result, so nothing from an operation cut off by a
    // lost connection carries over.
    access.opIndex = kNoAccessOperation;
    access.seqIndex = kNoAccessOperation;
    access.resultCode = RFID_API_SUCCESS;
    return status;
}

RFID_STATUS CGenericReader::SetTraceLevel(uint32_t mask)
{
    // The level is held in two places, and both must change together.
    m_data.traceLevel = mask;
    m_errors.SetTraceLevel(mask);
    return RFID_API_SUCCESS;
}

RFID_STATUS CGenericReader::Reserved()
{
    return RFID_API_SUCCESS;
}

RFID_STATUS CGenericReader::GetLastErrorInfo(ERROR_INFO *out)
{
    // The refusal is returned but not recorded, so the last error the caller was asking about
    // stays intact.
    if (out == nullptr)
        return RFID_API_PARAM_ERROR;
    m_errors.GetLastErrorInfo(*out);
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::core
