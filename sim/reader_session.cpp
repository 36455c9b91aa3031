// ReaderSession: connection start, request dispatch and the keep-alive timer.
#include "sim/reader_session.h"

#include <algorithm>

#include "llrp/wire/frame.h"
#include "llrp_vendor/vendor_defs.h"
#include "llrp_vendor/vendor_types.h"
#include "sim/session_ops.h"

namespace rfidlink::sim {

using namespace rfidlink::llrp;

namespace {

// Setting close next to the answer is enough: the server sends an outbox's frames before it closes
// the connection.
void CloseConnection(ReaderSession &s, const Message &request, SimClock::time_point, Outbox &out)
{
    Emit(StatusMessage(Msg::CLOSE_CONNECTION_RESPONSE, SessionOps::AnswerId(s, request),
                       StatusCode::M_Success),
         out);
    out.close = true;
}

// There is no response message of its own for this request; the held reports are the answer.
void GetReport(ReaderSession &s, const Message &, SimClock::time_point, Outbox &out)
{
    SessionOps::SendHeld(s, out);
}

void EnableEventsAndReports(ReaderSession &s, const Message &, SimClock::time_point, Outbox &out)
{
    // Reports held while no client was connected are per connection here, so
    // there is nothing older to release; what this connection holds goes out.
    SessionOps::SendHeld(s, out);
}

struct Route {
    Msg type;
    SessionOps::Handler handler;
};

// Searched from the top for the request's type. A type without a row is answered with
// M_UnsupportedMessage, so a new request needs a row here. KEEPALIVE_ACK and custom messages are
// dealt with before the search. Rows that share a handler rely on it to tell the commands apart by
// the request.
constexpr Route kRoutes[] = {
    {Msg::GET_READER_CAPABILITIES, &SessionOps::GetCapabilities},
    {Msg::GET_READER_CONFIG, &SessionOps::GetConfig},
    {Msg::SET_READER_CONFIG, &SessionOps::SetConfig},
    {Msg::CLOSE_CONNECTION, &CloseConnection},
    {Msg::ADD_ROSPEC, &SessionOps::AddRoSpec},
    {Msg::DELETE_ROSPEC, &SessionOps::RoSpecCommand},
    {Msg::START_ROSPEC, &SessionOps::RoSpecCommand},
    {Msg::STOP_ROSPEC, &SessionOps::RoSpecCommand},
    {Msg::ENABLE_ROSPEC, &SessionOps::RoSpecCommand},
    {Msg::DISABLE_ROSPEC, &SessionOps::RoSpecCommand},
    {Msg::GET_ROSPECS, &SessionOps::GetRoSpecs},
    {Msg::ADD_ACCESSSPEC, &SessionOps::AddAccessSpec},
    {Msg::DELETE_ACCESSSPEC, &SessionOps::AccessSpecCommand},
    {Msg::ENABLE_ACCESSSPEC, &SessionOps::AccessSpecCommand},
    {Msg::DISABLE_ACCESSSPEC, &SessionOps::AccessSpecCommand},
    {Msg::GET_ACCESSSPECS, &SessionOps::GetAccessSpecs},
    {Msg::GET_REPORT, &GetReport},
    {Msg::ENABLE_EVENTS_AND_REPORTS, &EnableEventsAndReports},
};

// Big-endian: 00 00 00 0E gives 14. The bytes are widened before the shift, since a plain uint8_t
// would become a signed int. The caller checks that four bytes exist.
uint32_t ReadU32(std::span<const uint8_t> bytes, std::size_t at)
{
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
           bytes[at + 3];
}

// The answer type for a request type, when it has one.
const TypeDef *ResponseOf(uint16_t messageType)
{
    // Null both for a type the registry does not know and for one without an answer; either way
    // the caller falls back to ERROR_MESSAGE.
    const TypeDef *def = TypeRegistry::Standard().FindMessage(messageType);
    return def ? def->response : nullptr;
}

} // namespace

uint64_t NowMicrosUtc()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<Micros>(std::chrono::system_clock::now().time_since_epoch()).count());
}

uint64_t ReaderClockMicros(bool utcClock)
{
    // Set once, on the first call in the process, and shared by all sessions, so the uptime runs
    // on from one client to the next and does not jump when the system time is changed.
    static const auto started = std::chrono::steady_clock::now();
    if (utcClock)
        return NowMicrosUtc();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<Micros>(std::chrono::steady_clock::now() - started).count());
}

// Shortens or stretches protocol times for tests: 10000 ms at a timeScale of 0.1 becomes 1000 ms.
// The result is held between 0 and 1e12 so that the conversion to an integer stays in range;
// fractions are cut off.
std::chrono::milliseconds SessionOps::Scaled(const ReaderSession &s, uint64_t ms)
{
    const double scaled = static_cast<double>(ms) * s.options_.timeScale;
    return std::chrono::milliseconds(static_cast<int64_t>(std::max(0.0, std::min(scaled, 1e12))));
}

// Builds the part that reader events share. data is set to the element inside the message, and the
// caller adds the event itself there before emitting.
llrp::Message SessionOps::EventMessage(ReaderSession &s, Element *&data)
{
    Message message(Msg::READER_EVENT_NOTIFICATION, NextId(s));
    data = &message.Add(Param::ReaderEventNotificationData);
    if (s.caps_.utcClock)
        data->Add(Param::UTCTimestamp).Set(Field::Microseconds, NowMicrosUtc());
    else
        data->Add(Param::Uptime).Set(Field::Microseconds, ReaderClockMicros(false));
    return message;
}

ReaderSession::ReaderSession(const Capabilities &capabilities, TagPopulation &tags, SessionOptions options,
                             std::unique_ptr<State> carried)
    : caps_(capabilities), tags_(tags), options_(std::move(options)), state_(std::move(carried))
{
    // A carried state is used as it stands. Without one, defaults are built, so state_ is never
    // null once the constructor is done.
    if (!state_) {
        state_ = std::make_unique<State>();
        SessionOps::ResetToDefaults(*this);
    }
}

ReaderSession::ReaderSession(const Capabilities &capabilities, TagPopulation &tags, SessionOptions options)
    : ReaderSession(capabilities, tags, std::move(options), nullptr)
{
}

// Leaves a fresh default state behind, because the other methods use state_ without testing it for
// null.
std::unique_ptr<ReaderSession::State> ReaderSession::TakeState()
{
    std::unique_ptr<State> taken = std::move(state_);
    state_ = std::make_unique<State>();
    SessionOps::ResetToDefaults(*this);
    return taken;
}

ReaderSession::~ReaderSession() = default;

std::optional<bool> ReaderSession::GpoStateOf(const State &state, uint16_t port)
{
    // Ports count from 1: with four outputs, port 1 reads gpos[0] and port 4 reads gpos[3], while
    // 0 and 5 give nullopt.
    if (port < 1 || port > state.gpos.size())
        return std::nullopt;
    return static_cast<bool>(state.gpos[port - 1]);
}

uint32_t ReaderSession::ConfigStateValue() const
{
    return state_->configState;
}

// Must come before the other calls, as it sets the moment the GPI script counts from and produces
// the connection event that a client expects first.
void ReaderSession::Start(SimClock::time_point now, Outbox &out)
{
    scriptStart_ = now;
    scriptNext_ = 0;
    Element *data = nullptr;
    Message event = SessionOps::EventMessage(*this, data);
    ConnectionAttemptStatusType status = ConnectionAttemptStatusType::Success;
    // The protocol status tells only success, an existing client and any other reason. The two
    // remaining cases share that last status and are told apart by the vendor parameter added
    // below.
    if (options_.connectionStatus == ConnectionStatus::Exists)
        status = ConnectionAttemptStatusType::Failed_A_Client_Initiated_Connection_Already_Exists;
    else if (options_.connectionStatus != ConnectionStatus::Success)
        status = ConnectionAttemptStatusType::Failed_Reason_Other_Than_A_Connection_Already_Exists;
    data->Add(Param::ConnectionAttemptEvent).Set(Field::Status, status);
    if (options_.connectionStatus == ConnectionStatus::RegionNotConfigured)
        data->Add(llrp_vendor::VendorParam::QuonConnectionFailureReason)
            .Set(llrp_vendor::VendorField::ErrorCode, uint8_t{1})
            .SetText(llrp_vendor::VendorField::ErrorDescription, "the reader's region is not configured");
    else if (options_.connectionStatus == ConnectionStatus::UnknownReason)
        data->Add(llrp_vendor::VendorParam::QuonConnectionFailureReason)
            .Set(llrp_vendor::VendorField::ErrorCode, uint8_t{0})
            .SetText(llrp_vendor::VendorField::ErrorDescription, "the reader cannot take a client now");
    Emit(event, out);
    // A refused client gets just this event: the outbox is marked for closing and the script does
    // not run.
    if (status != ConnectionAttemptStatusType::Success) {
        out.close = true;
        return;
    }
    // Changes at the start of the script are in place before the first request.
    PlayScript(now, out);
}

void ReaderSession::HandleFrame(std::span<const uint8_t> frame, SimClock::time_point now, Outbox &out)
{
    const FrameResult header = ExtractFrame(frame, std::max(frame.size(), kFrameHeaderBytes));
    if (header.status == FrameStatus::FrameError && header.error == ResultCode::BadVersion &&
        frame.size() >= kFrameHeaderBytes && ReadU32(frame, 2) == frame.size()) {
        // A whole frame of another protocol version: refused, the stream stays in step.
        Emit(StatusMessage(Msg::ERROR_MESSAGE, ReadU32(frame, 6) + messageIdOffset_,
                           StatusCode::M_UnsupportedVersion, "only LLRP version 1 is supported"),
             out);
        return;
    }
    if (!header.ready() || header.header.length != frame.size()) {
        // Without a whole frame nothing after it can be trusted.
        Emit(StatusMessage(Msg::ERROR_MESSAGE, frame.size() >= kFrameHeaderBytes ? ReadU32(frame, 6) : 0,
                           StatusCode::M_ParameterError, "malformed message header"),
             out);
        out.close = true;
        return;
    }
    const uint32_t id = header.header.messageId + messageIdOffset_;
    Message request;
    // A reader with vendor capabilities reads the vendor parameters of the
    // requests that carry them into its work (ROSpecs, AccessSpecs, vendor messages) as
    // their own types; everything else, and every request to a plain reader,
    // sees them as plain Custom parameters.
    const uint16_t type = header.header.messageType;
    const bool vendorTyped = caps_.vendor && (type == static_cast<uint16_t>(Msg::ADD_ROSPEC) ||
                                              type == static_cast<uint16_t>(Msg::ADD_ACCESSSPEC) ||
                                              type == static_cast<uint16_t>(Msg::CUSTOM_MESSAGE));
    // A reader refuses values its enumerations do not list, as a field error.
    DecodeOptions checked;
    checked.checkEnumerations = true;
    ErrorDetails error =
        Decode(frame, request,
               vendorTyped ? llrp_vendor::StandardAndVendorRegistry() : TypeRegistry::Standard(), checked);
    if (!error.ok()) {
        const StatusCode code = StatusForDecodeError(error.code);
        std::string text = error.text;
        if (!error.typeName.empty())
            text += " (" + error.typeName + (error.fieldName.empty() ? "" : "." + error.fieldName) + ")";
        const TypeDef *response = ResponseOf(header.header.messageType);
        if (response && code != StatusCode::M_UnsupportedVersion) {
            Message answer(*response, id);
            AddStatus(answer, code, text);
            Emit(answer, out);
        } else {
            Emit(StatusMessage(Msg::ERROR_MESSAGE, id, code, text), out);
        }
        return;
    }
    if (options_.onReceived)
        options_.onReceived(request);
    if (request.Is(Msg::KEEPALIVE_ACK)) {
        if (keepalivesUnacked_ > 0)
            --keepalivesUnacked_;
        return;
    }
    if (request.Def().IsCustom() && request.Def().IsMessage())
        return SessionOps::VendorMessage(*this, request, now, out);
    for (const Route &route : kRoutes) {
        if (request.Is(route.type)) {
            route.handler(*this, request, now, out);
            return;
        }
    }
    // A reader-to-client message, or one this reader does not take.
    Emit(StatusMessage(Msg::ERROR_MESSAGE, id, StatusCode::M_UnsupportedMessage,
                       std::string(request.TypeName()) + " is not a request this reader accepts"),
         out);
}

// Does whatever is due at now: the keep-alive, the script's changes and the specs' own timers.
// Calling it early is harmless, as each part checks its own time.
void ReaderSession::Advance(SimClock::time_point now, Outbox &out)
{
    State &st = state();
    if (st.nextKeepalive <= now) {
        if (keepalivesEnabled_) {
            Emit(Message(llrp::Msg::KEEPALIVE, SessionOps::NextId(*this)), out);
            ++keepalivesUnacked_;
        }
        // Moved on even when keep-alives are switched off; a deadline left in the past would make
        // the serving loop run without pause. It counts from now, so a late call does not cause a
        // burst. A 10000 ms period at scale 0.1 with a 200 ms delay comes 1200 ms later, as the
        // delay is not scaled.
        st.nextKeepalive = now + SessionOps::Scaled(*this, st.keepalivePeriodMs) + keepaliveDelay_;
    }
    PlayScript(now, out);
    SessionOps::RunDue(*this, now, out);
}

// Stops at the first entry still in the future, so the script must be sorted by time. With entries
// at 0, 50 and 100 ms, a call at 60 ms plays the first two and resumes at the third. Each entry
// plays once per Start(), and its time is not scaled.
void ReaderSession::PlayScript(SimClock::time_point now, Outbox &out)
{
    for (; scriptNext_ < options_.gpiScript.size(); ++scriptNext_) {
        const GpiChange &change = options_.gpiScript[scriptNext_];
        if (scriptStart_ + change.at > now)
            break;
        SessionOps::OnGpi(*this, change.port, change.high, now, out);
    }
}

// Has to cover everything Advance() acts on, since the serving thread sleeps by this value. Only
// the next script entry counts, as the ones behind it are not earlier.
SimClock::time_point ReaderSession::NextDeadline() const
{
    SimClock::time_point next = std::min(state_->nextKeepalive, SessionOps::NextDeadline(*this));
    if (scriptNext_ < options_.gpiScript.size())
        next = std::min(next, scriptStart_ + options_.gpiScript[scriptNext_].at);
    return next;
}

void ReaderSession::SetGpi(uint16_t port, bool high, SimClock::time_point now, Outbox &out)
{
    SessionOps::OnGpi(*this, port, high, now, out);
}

// Sent whatever events the client has enabled, and the connection closes after it.
void ReaderSession::SendConnectionClose(Outbox &out)
{
    Element *data = nullptr;
    Message event = SessionOps::EventMessage(*this, data);
    data->Add(Param::ConnectionCloseEvent);
    Emit(event, out);
    out.close = true;
}

void ReaderSession::SetAntennaConnected(uint16_t antenna, bool connected, Outbox &out)
{
    // Antennas count from 1, and the range is checked before the index is used. Setting the state
    // an antenna already has does nothing, so an event always means a change.
    if (antenna < 1 || antenna > state_->antennas.size() ||
        state_->antennas[antenna - 1].connected == connected)
        return;
    // Stored before the event check, so the state is right even for a client that did not ask for
    // antenna events.
    state_->antennas[antenna - 1].connected = connected;
    if (!SessionOps::EventEnabled(*this, NotificationEventType::Antenna_Event))
        return;
    Element *data = nullptr;
    Message event = SessionOps::EventMessage(*this, data);
    data->Add(Param::AntennaEvent)
        .Set(Field::EventType,
             connected ? AntennaEventType::Antenna_Connected : AntennaEventType::Antenna_Disconnected)
        .Set(Field::AntennaID, antenna);
    Emit(event, out);
}

void ReaderSession::SendReaderException(const std::string &text, Outbox &out)
{
    // Without the client's subscription the text is dropped, not held for later.
    if (!SessionOps::EventEnabled(*this, NotificationEventType::Reader_Exception_Event))
        return;
    Element *data = nullptr;
    Message event = SessionOps::EventMessage(*this, data);
    data->Add(Param::ReaderExceptionEvent).SetText(Field::Message, text);
    Emit(event, out);
}

void ReaderSession::SendReportBurst(std::size_t reports, std::size_t tagsPerReport, Outbox &out)
{
    // ThroughputReport() takes its size from the options, so the size is swapped for the burst and
    // put back, leaving regular throughput reports as they were. A request for 0 tags is raised to
    // 1; reports = 3 with 100 tags makes three calls at 100 each.
    const uint32_t saved = options_.throughputTagsPerReport;
    options_.throughputTagsPerReport = static_cast<uint32_t>(std::max<std::size_t>(tagsPerReport, 1));
    for (std::size_t i = 0; i < reports; ++i)
        SessionOps::ThroughputReport(*this, out);
    options_.throughputTagsPerReport = saved;
}

} // namespace rfidlink::sim
