// Opening a connection to the reader or adopting one the reader opened, and
// the rest of connect: the reader's ConnectionAttemptEvent, capabilities (or
// the configuration check of a reconnect) and the registrations.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"
#include "llrp/vendor_types.h"

#include <optional>

namespace rfidlink::llrp {

namespace {
// Results of opening the socket, as connect reports them.
constexpr int kOpenOk = 0;
constexpr int kOpenAlreadyConnected = -1;
constexpr int kOpenLookupFailed = -2;
constexpr int kOpenNoSocket = -3;
constexpr int kOpenConnectFailed = -4;
// OpenResult does not produce this one; acceptConnection sets it when Adopt reports ConnectFailed.
// postConnectInitialize has no branch of its own for it, so the caller gets
// RFID_API_OPEN_CONNECTION_FAILED.
constexpr int kOpenSocketOptionFailed = -5;

// Reduces the error to its code and drops its text. A code without a case of its own counts as a
// failed connect.
int OpenResult(const ErrorDetails &error)
{
    switch (error.code) {
    case ResultCode::Ok:
        return kOpenOk;
    case ResultCode::AlreadyConnected:
        return kOpenAlreadyConnected;
    case ResultCode::ResolveFailed:
        return kOpenLookupFailed;
    case ResultCode::InvalidArgument:
        return kOpenNoSocket;
    default:
        return kOpenConnectFailed;
    }
}

constexpr uint8_t kRegionNotConfigured = 1;
} // namespace

// A configured period wins as it stands, even above kMaxKeepAlivePeriodMs. Zero means derive it:
// ten thirds of the response time-out, rounded down, then capped. A time-out of 3000 ms gives
// 10000 ms and one of 5000 ms gives 16666 ms, as long as the cap is not lower.
uint32_t KeepAlivePeriodFor(uint32_t responseTimeoutMs, uint32_t configuredPeriodMs)
{
    if (configuredPeriodMs != 0)
        return configuredPeriodMs;
    // In 64 bits: the product of a large time-out would wrap in 32.
    const uint64_t period = uint64_t{responseTimeoutMs} * 10 / 3;
    // The narrowing cast is reached only for a period at or below the cap, so it loses no bits.
    return period > kMaxKeepAlivePeriodMs ? kMaxKeepAlivePeriodMs : static_cast<uint32_t>(period);
}

// The session's own time-out wins; zero there means unset and falls back to the value in
// m_globalData.
uint32_t CLlrpFW::responseTimeoutForConnect() const
{
    return m_core.timings().responseTimeoutMs != 0 ? m_core.timings().responseTimeoutMs
                                                   : m_globalData.responseTimeoutMs;
}

// The frame limit is set whatever prepareConnection returned; both callers give up on a failed
// status before they touch the state or the socket.
RFID_STATUS CLlrpFW::prepareConnectionObject(std::size_t frameBufferBytes)
{
    const RFID_STATUS status = m_core.prepareConnection();
    m_receive.SetFrameLimit(frameBufferBytes);
    return status;
}

// The lock is held for the whole connect, so a Closing, which takes the same lock in
// updateConnectionState, cannot stop the threads halfway through. Other states do not take it
// there, which is why postConnectInitialize may move to Connected while it is held.
RFID_STATUS CLlrpFW::openConnection(const std::string &host, uint16_t port)
{
    LLRP_ENTER_LEAVE("openConnection");
    std::lock_guard connectLock(m_connectLock);
    if (m_core.connectionState() == Connected)
        return LLRP_ERROR(RFID_API_CONNECTION_EXISTS, "openConnection", "already connected");
    // Must come before postConnectInitialize, which derives the keep-alive period from the
    // channel's response time-out.
    m_core.setResponseTimeout(responseTimeoutForConnect());
    if (RFID_STATUS prepared = prepareConnectionObject(kClientFrameBufferBytes); prepared != RFID_API_SUCCESS)
        return prepared;

    // A reconnect keeps the connection object, its threads and the reader's settings.
    m_core.state().Move(IsLostState(m_core.connectionState()) ? Reconnecting : Connecting);
    // An answer that came too late on the old socket must not pass for the
    // new connection's ConnectionAttemptEvent, nor its failure for a failure
    // of the new one.
    m_core.connection()->Close();
    // Belongs between Close and Open: ConnectionLoss::receiveLost names the link that failed, so a
    // late failure of the old socket can be told from one of the link begun here.
    beginLink();
    ErrorDetails opened =
        m_core.connection()->Open(host, port, static_cast<int>(m_globalData.connectTimeoutMs));
    // Called for a failed open too, since it is postConnectInitialize that takes back the state
    // change made above.
    return postConnectInitialize(OpenResult(opened));
}

// Moves to Connecting even after a loss, unlike openConnection. An adopted socket therefore takes
// the fresh-session path: the capabilities are read again and no configuration state is compared.
RFID_STATUS CLlrpFW::acceptConnection(int socketFd)
{
    LLRP_ENTER_LEAVE("acceptConnection");
    std::lock_guard connectLock(m_connectLock);
    if (m_core.connectionState() == Connected)
        return LLRP_ERROR(RFID_API_CONNECTION_EXISTS, "acceptConnection", "already connected");
    m_core.setResponseTimeout(responseTimeoutForConnect());
    if (RFID_STATUS prepared = prepareConnectionObject(kAcceptedFrameBufferBytes);
        prepared != RFID_API_SUCCESS)
        return prepared;
    m_core.state().Move(Connecting);
    m_core.connection()->Close();
    beginLink();
    ErrorDetails adopted = m_core.connection()->Adopt(socketFd);
    int result = OpenResult(adopted);
    if (adopted.code == ResultCode::ConnectFailed)
        result = kOpenSocketOptionFailed;
    return postConnectInitialize(result);
}

// Processing starts before receiving, so that its consumer is up when the first message arrives.
// If receiving cannot start, processing is stopped again and no half of the pair stays behind.
// Threads that survived a loss are found running and kept.
bool CLlrpFW::startReceiveAndProcessingThreads()
{
    if (m_receive.Running())
        return true;
    m_processing.Start();
    if (m_receive.Start(*m_core.connection(), *m_core.registry()))
        return true;
    m_processing.Stop();
    return false;
}

// Second half of both connect paths, run with m_connectLock held. Connected is set last, once the
// registrations succeed. Until then ConnectionLoss::markConnectionLost refuses to act, so a
// receive that fails during connect marks the link down and wakes the waiter, but raises no
// disconnection event.
RFID_STATUS CLlrpFW::postConnectInitialize(int openResult)
{
    LLRP_ENTER_LEAVE("postConnectInitialize");
    m_globalData.keepAlivePeriodMs =
        KeepAlivePeriodFor(m_core.channel().ResponseTimeout(), m_core.timings().keepAlivePeriodMs);

    if (openResult != kOpenOk) {
        // Undoes the caller's Move: a failed reconnect is back in its loss state, so the next
        // openConnection is again treated as a reconnect.
        m_core.state().SwapWithPrevious();
        if (openResult == kOpenAlreadyConnected)
            return LLRP_ERROR(RFID_API_CONNECTION_EXISTS, "postConnectInitialize", "already connected");
        if (openResult == kOpenLookupFailed)
            return LLRP_ERROR(RFID_API_RESOLVE_HOST_FAILED, "postConnectInitialize", "host lookup failed");
        return LLRP_ERROR(RFID_API_OPEN_CONNECTION_FAILED, "postConnectInitialize",
                          "socket/connection failed");
    }

    LLRP_INFO("postConnectInitialize", "Socket Connected");
    // A reconnect skips this because its threads were never stopped.
    if (m_core.connectionState() == Connecting && !startReceiveAndProcessingThreads()) {
        m_core.connection()->Close();
        m_core.state().SwapWithPrevious();
        return LLRP_ERROR(RFID_API_OPEN_CONNECTION_FAILED, "postConnectInitialize",
                          "the connection cannot be watched");
    }

    if (RFID_STATUS attempt = checkConnectionStatus(); attempt != RFID_API_SUCCESS)
        return attempt;

    if (m_core.connectionState() == Reconnecting) {
        // Saved first because the request below overwrites the stored value. Both failing paths
        // put it back, so a later attempt still compares with the old session: with 7 remembered
        // and 9 read, 7 is restored and the reconnect is refused.
        uint32_t remembered = m_core.configStateValue();
        // A value that could not be read is no proof that nothing changed.
        if (RFID_STATUS read =
                m_config.getConfigurations(GetReaderConfigRequestedData::LLRPConfigurationStateValue);
            read != RFID_API_SUCCESS) {
            m_core.setConfigStateValue(remembered);
            // The previous state of a reconnect is a loss, so this also closes the new socket and
            // fails its link through closeLink.
            updateConnectionState(m_core.previousConnectionState());
            return read;
        }
        if (m_core.configStateValue() != remembered) {
            m_core.setConfigStateValue(remembered);
            LLRP_ERROR(RFID_API_RECONNECT_FAILED, "postConnectInitialize",
                       "Reader State is different from previous connection state. Cannot Reconnect.");
            updateConnectionState(m_core.previousConnectionState());
            return RFID_API_RECONNECT_FAILED;
        }
    } else {
        // A fresh session may face another reader: its identity is read anew.
        m_pGlobalData->readerConfig.Replace(nullptr);
        RFID_STATUS caps = m_capabilities.getAllCapabilities();
        if (caps == RFID_API_SUCCESS)
            caps = m_capabilities.PopulateReaderCapabilities();
        if (caps != RFID_API_SUCCESS) {
            updateConnectionState(m_core.previousConnectionState());
            return caps;
        }
    }

    RFID_STATUS registered = registerNotificationsAndInitialize();
    if (registered == RFID_API_SUCCESS)
        updateConnectionState(Connected);
    LLRP_INFO("postConnectInitialize", "Connected");
    return registered;
}

// Expects the whole notification data, because the reason is a Custom parameter beside the
// ConnectionAttemptEvent. Without one the result is the general RFID_API_OPEN_CONNECTION_FAILED;
// code 1 means the region is not configured, and other codes give RFID_API_UNKNOWN_ERROR.
RFID_STATUS CLlrpFW::connectionFailureStatus(const Element &data)
{
    // Optional, so that a missing parameter stays distinct from a reported code of 0.
    std::optional<uint8_t> code;
    vendor::ForEachCustom(data, [&](const Element &custom) {
        // The first reason found counts; the visit goes on, but later elements are passed over.
        if (code)
            return;
        if (custom.Is(vendor::VendorParam::QuonConnectionFailureReason)) {
            code = custom.Get<uint8_t>(vendor::VendorField::ErrorCode);
        } else if (!custom.Def().vendorDefined &&
                   custom.Get<uint32_t>(Field::VendorIdentifier) == llrp_vendor::kVendorId &&
                   custom.Get<uint32_t>(Field::ParameterSubtype) ==
                       vendor::VendorParam::QuonConnectionFailureReason.subtype) {
            // Read by a registry without the vendor types: the error code is the first data byte.
            std::span<const uint8_t> bytes = custom.Bytes(Field::Data);
            // An empty payload counts as code 0 and so ends as RFID_API_UNKNOWN_ERROR, not as a
            // missing reason.
            code = bytes.empty() ? uint8_t{0} : bytes[0];
        }
    });
    if (!code)
        return RFID_API_OPEN_CONNECTION_FAILED;
    return *code == kRegionNotConfigured ? RFID_API_REGION_NOT_CONFIGURED : RFID_API_UNKNOWN_ERROR;
}

RFID_STATUS CLlrpFW::checkConnectionStatus()
{
    LLRP_ENTER_LEAVE("checkConnectionStatus");
    // This wait has its own limit, connectionAttemptWaitMs, apart from the response time-out of
    // ordinary commands.
    const uint32_t wait = m_core.channel().WaitForReader(m_core.channel().Slot().Filled(),
                                                         m_core.timings().connectionAttemptWaitMs);
    if (wait == RFID_WAIT_TIMEOUT)
        return LLRP_ERROR(RFID_API_COMMAND_TIMEOUT, "checkConnectionStatus", "No response from Reader");
    // A reader that closes or sends what cannot be framed before its
    // ConnectionAttemptEvent will never send it: no point waiting on.
    if (wait != RFID_WAIT_OBJECT_0)
        return LLRP_ERROR(RFID_API_OPEN_CONNECTION_FAILED, "checkConnectionStatus",
                          "connection failed before the reader's ConnectionAttemptEvent: %s",
                          m_core.channel().LinkDownReason().c_str());
    // The message is owned here until return; data and attempt below point into it and must not
    // outlive it.
    std::unique_ptr<Message> message = m_core.channel().Slot().Take();
    if (!message)
        return LLRP_ERROR(RFID_API_OPEN_CONNECTION_FAILED, "checkConnectionStatus",
                          "LLRP expected CREADER_EVENT_NOTIFICATION, but not received");
    if (!message->Is(Msg::READER_EVENT_NOTIFICATION))
        return LLRP_ERROR(RFID_API_OPEN_CONNECTION_FAILED, "checkConnectionStatus",
                          "LLRP expected CREADER_EVENT_NOTIFICATION, but received %u",
                          static_cast<unsigned>(message->Type()));
    const Element *data = message->Child(Param::ReaderEventNotificationData);
    if (!data)
        return LLRP_ERROR(RFID_API_OPEN_CONNECTION_FAILED, "checkConnectionStatus",
                          "getReaderEventNotificationData Failed");
    const Element *attempt = data->Child(Param::ConnectionAttemptEvent);
    if (!attempt)
        return LLRP_ERROR(RFID_API_OPEN_CONNECTION_FAILED, "checkConnectionStatus",
                          "getConnectionAttemptEvent Failed");

    auto status = attempt->Get<uint16_t>(Field::Status);
    // There is no default case: a status the enumeration does not know leaves the switch and is
    // refused below with its number logged.
    switch (static_cast<ConnectionAttemptStatusType>(status)) {
    case ConnectionAttemptStatusType::Success:
    // Another client's attempt does not harm this connection, so it passes as success.
    case ConnectionAttemptStatusType::Another_Connection_Attempted:
        return RFID_API_SUCCESS;
    case ConnectionAttemptStatusType::Failed_A_Reader_Initiated_Connection_Already_Exists:
    case ConnectionAttemptStatusType::Failed_A_Client_Initiated_Connection_Already_Exists:
        return LLRP_ERROR_NO_TEXT(RFID_API_CONNECTION_EXISTS, "checkConnectionStatus");
    case ConnectionAttemptStatusType::Failed_Reason_Other_Than_A_Connection_Already_Exists: {
        RFID_STATUS reason = connectionFailureStatus(*data);
        return LLRP_ERROR_NO_TEXT(reason, "checkConnectionStatus");
    }
    }
    LLRP_WARNING("checkConnectionStatus", "unknown status: %u", static_cast<unsigned>(status));
    return LLRP_ERROR_NO_TEXT(RFID_API_OPEN_CONNECTION_FAILED, "checkConnectionStatus");
}

} // namespace rfidlink::llrp
