// The MQTT sink over libmosquitto, driven by the sink's own poll loop.
#include "mqtt_sink.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rfidlink::gateway {
namespace {

// Keeps one MQTT connection alive from a single thread and publishes what other threads hand in.
// Send and Retain only fill containers under m_lock and wake the loop through an eventfd; Loop
// connects when a retry is due, passes the queued messages to libmosquitto, then polls the
// library's socket and drives its reads, writes and timers. The callbacks run inside library
// calls, so they note a failure in m_dropReason and Loop calls Drop once the library has returned.
// Drop frees the handle, moves to the next broker and sets the next retry; Goodbye ends a
// connection cleanly on stop.
constexpr int kMaxWaitMs = 1000;
// How long a stop waits for the broker to take the gateway's "offline".
constexpr std::chrono::seconds kGoodbyeLimit{2};
// How long a connection may take from the first packet to the broker's CONNACK.
constexpr std::chrono::seconds kConnectLimit{10};

// Reads errno for MOSQ_ERR_ERRNO, so it has to be called before anything else can overwrite errno.
std::string MosquittoError(int rc)
{
    if (rc == MOSQ_ERR_ERRNO)
        return std::string(std::strerror(errno));
    return mosquitto_strerror(rc);
}

} // namespace

// Plain functions with the signatures the C library expects; self is the pointer given to
// mosquitto_new. A friend of MqttSink, so the handlers can stay private.
struct MqttCallbacks {
    static void Connect(mosquitto *, void *self, int rc, int, const mosquitto_property *)
    {
        static_cast<MqttSink *>(self)->HandleConnect(rc);
    }
    static void Disconnect(mosquitto *, void *self, int rc, const mosquitto_property *)
    {
        static_cast<MqttSink *>(self)->HandleDisconnect(rc);
    }
    static void Publish(mosquitto *, void *self, int mid, int reason, const mosquitto_property *)
    {
        static_cast<MqttSink *>(self)->HandlePublish(mid, reason);
    }
};

MqttSink::MqttSink(MqttSettings settings, BackoffSettings backoff, Clock &clock, std::string willTopic,
                   std::string onlinePayload, std::string offlinePayload)
    : m_settings(std::move(settings)), m_backoff(backoff, 0x5eed), m_clock(clock),
      m_willTopic(std::move(willTopic)), m_onlinePayload(std::move(onlinePayload)),
      m_offlinePayload(std::move(offlinePayload))
{
    m_status.reason = "not connected yet";
}

MqttSink::~MqttSink()
{
    Stop();
    if (m_wake >= 0)
        ::close(m_wake);
}

bool MqttSink::Start(SinkEvents &events, std::string &why)
{
    static const int initialised = mosquitto_lib_init();
    if (initialised != MOSQ_ERR_SUCCESS) {
        why = "libmosquitto: " + MosquittoError(initialised);
        return false;
    }
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        why = "cannot make the MQTT loop's descriptor";
        return false;
    }
    m_events = &events;
    m_waker = m_clock.OnAdvance([this] { Wake(); });
    // Due at once, so the loop's first pass connects without a delay. Like m_events, it must be
    // set before the thread starts, as the loop reads it without a lock.
    m_retryAt = m_clock.Now();
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void MqttSink::Stop()
{
    if (!m_thread.joinable())
        return;
    // Set before the wake: a loop woken first could find the flag still false and go back to sleep
    // for up to a second. The join then also waits for Goodbye.
    m_stopping = true;
    Wake();
    m_thread.join();
    m_clock.Forget(m_waker);
}

void MqttSink::Wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
}

// True means queued, not delivered: the result comes later as OnAcked with the token, or as OnDown
// when the connection is lost. While the sink is down nothing is kept.
bool MqttSink::Send(uint64_t token, const std::string &topic, const std::string &payload)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_up)
            return false;
        m_outbox.push_back({token, topic, payload});
    }
    Wake();
    return true;
}

// m_retained holds the last payload of each topic for good, m_retainedDirty only what is still to
// be published. Two calls for one topic before the loop runs leave a single message, the later
// one.
void MqttSink::Retain(const std::string &topic, const std::string &payload)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_retained[topic] = payload;
        m_retainedDirty[topic] = payload;
    }
    Wake();
}

MqttSinkStatus MqttSink::Status() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_status;
}

void MqttSink::Connect()
{
    const BrokerAddress &broker = m_settings.brokers[m_status.broker];
    m_mosq = mosquitto_new(m_settings.clientId.c_str(), true, this);
    if (!m_mosq) {
        Drop("libmosquitto: out of memory");
        return;
    }
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION,
                         m_settings.protocol == 5 ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
    mosquitto_connect_v5_callback_set(m_mosq, MqttCallbacks::Connect);
    mosquitto_disconnect_v5_callback_set(m_mosq, MqttCallbacks::Disconnect);
    mosquitto_publish_v5_callback_set(m_mosq, MqttCallbacks::Publish);
    // kWindow is 256, so 272 messages may be in flight; the 16 leave room for retained ones, which
    // carry no token.
    mosquitto_max_inflight_messages_set(m_mosq, static_cast<unsigned>(kWindow + 16));
    if (!m_settings.username.empty())
        mosquitto_username_pw_set(m_mosq, m_settings.username.c_str(),
                                  m_settings.password.empty() ? nullptr : m_settings.password.c_str());
    // The will travels in the CONNECT packet, so it has to be set before connecting.
    mosquitto_will_set(m_mosq, m_willTopic.c_str(), static_cast<int>(m_offlinePayload.size()),
                       m_offlinePayload.data(), 1, true);
    if (broker.tls) {
        // The broker's certificate is always verified, host name included.
        int rc = mosquitto_tls_set(m_mosq, m_settings.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_tls_opts_set(m_mosq, 1, nullptr, nullptr);
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_tls_insecure_set(m_mosq, false);
        if (rc != MOSQ_ERR_SUCCESS) {
            Drop("TLS setup failed: " + MosquittoError(rc));
            return;
        }
    }
    const int keepalive = static_cast<int>(m_settings.keepalive.count());
    // Does not wait for the TCP connection, so a broker that never answers holds up no stop.
    const int rc = mosquitto_connect_async(m_mosq, broker.host.c_str(), broker.port, keepalive);
    if (rc != MOSQ_ERR_SUCCESS) {
        // The text is built before Drop moves on to the next broker, so it names the one that
        // failed.
        Drop(BrokerName() + ": " + MosquittoError(rc));
        return;
    }
    m_connectStarted = m_clock.Now();
    // Drop leaves both flags as they were; a stale m_connacked would let the loop publish before
    // the new CONNACK.
    m_connacked = false;
    m_announce = false;
    std::lock_guard<std::mutex> hold(m_lock);
    m_status.connecting = true;
}

std::string MqttSink::BrokerName() const
{
    const BrokerAddress &broker = m_settings.brokers[m_status.broker];
    return "cannot connect to " + broker.host + ":" + std::to_string(broker.port);
}

void MqttSink::HandleConnect(int rc)
{
    if (rc != 0) {
        const char *text =
            m_settings.protocol == 5 ? mosquitto_reason_string(rc) : mosquitto_connack_string(rc);
        m_dropReason = std::string("broker refused the connection: ") + (text ? text : "unknown reason");
        return;
    }
    m_connacked = true;
    m_backoff.Connected(m_clock.Now());
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_up = true;
        ++m_status.connects;
        m_status.up = true;
        m_status.connecting = false;
        m_status.reason.clear();
        // A new connection gets the full retained set. Unsent changes are in it too, since Retain
        // writes both maps.
        m_retainedDirty = m_retained;
    }
    // Published from the loop, outside libmosquitto's callback: publishing
    // inside it takes the library's locks in another order.
    m_announce = true;
}

void MqttSink::HandleDisconnect(int rc)
{
    // Keeps a reason already noted, such as a refused message, which says more than the loss that
    // follows it.
    if (m_dropReason.empty())
        m_dropReason = rc == 0 ? "disconnected" : "connection to the broker lost";
}

void MqttSink::HandlePublish(int mid, int reason)
{
    if (mid == m_goodbyeMid)
        m_goodbyeAcked = true;
    const auto found = m_tokens.find(mid);
    if (found == m_tokens.end())
        return;
    const uint64_t token = found->second;
    m_tokens.erase(found);
    // MQTT 5 reason codes from 0x80 up are failures: 0x10 (no matching subscribers) still counts
    // as accepted, 0x87 (not authorized) does not.
    if (reason >= 0x80) {
        // Refused messages stay spooled: the connection is dropped and the
        // message sent again once the broker is back (and willing).
        const char *text = mosquitto_reason_string(reason);
        m_dropReason = std::string("broker refused a message: ") + (text ? text : "unknown reason");
        return;
    }
    m_events->OnAcked(token);
}

// Takes the reason by value because Loop passes m_dropReason itself, which is cleared below before
// the text is used.
void MqttSink::Drop(std::string reason)
{
    if (m_mosq) {
        mosquitto_destroy(m_mosq);
        m_mosq = nullptr;
    }
    m_tokens.clear();
    m_dropReason.clear();
    const TimePoint now = m_clock.Now();
    m_backoff.Lost(now);
    m_retryAt = now + m_backoff.NextDelay();
    bool wasUp = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        wasUp = m_up;
        m_up = false;
        m_outbox.clear();
        m_status.up = false;
        m_status.connecting = false;
        m_status.reason = std::move(reason);
        // The next broker in the list is tried next.
        m_status.broker = (m_status.broker + 1) % m_settings.brokers.size();
    }
    // Called without m_lock, which Status() takes itself. An attempt that never got its CONNACK
    // was not up, so it causes no OnDown.
    if (wasUp)
        m_events->OnDown(Status().reason);
}

void MqttSink::PublishRetained(const std::string &topic, const std::string &payload)
{
    mosquitto_publish(m_mosq, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                      true);
}

// Swaps both queues out under the lock and publishes without it, so Send and Retain do not wait
// for the library.
void MqttSink::PublishQueued()
{
    std::deque<Outgoing> outbox;
    std::map<std::string, std::string> retained;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        outbox.swap(m_outbox);
        retained.swap(m_retainedDirty);
    }
    for (const auto &[topic, payload] : retained)
        PublishRetained(topic, payload);
    for (const Outgoing &message : outbox) {
        int mid = 0;
        const int rc =
            mosquitto_publish(m_mosq, &mid, message.topic.c_str(), static_cast<int>(message.payload.size()),
                              message.payload.data(), m_settings.qos, false);
        if (rc != MOSQ_ERR_SUCCESS) {
            m_dropReason = "publish failed: " + MosquittoError(rc);
            return;
        }
        m_tokens[mid] = message.token;
    }
}

int MqttSink::WaitMs() const
{
    if (m_mosq)
        return kMaxWaitMs;
    // Rounded up: with 0.4 ms left, 0 would make the loop spin, while 1 lets it sleep past the due
    // time. A retry 2500 ms away gives 1000, and the loop asks again.
    const auto due = std::chrono::ceil<std::chrono::milliseconds>(m_retryAt - m_clock.Now()).count();
    return static_cast<int>(std::clamp<int64_t>(due, 0, kMaxWaitMs));
}

void MqttSink::Loop()
{
    while (!m_stopping) {
        if (!m_mosq && m_clock.Now() >= m_retryAt)
            Connect();
        if (m_mosq && m_announce) {
            m_announce = false;
            PublishRetained(m_willTopic, m_onlinePayload);
            m_events->OnUp();
        }
        if (m_mosq && m_connacked)
            PublishQueued();
        pollfd fds[2] = {{m_wake, POLLIN, 0}, {-1, 0, 0}};
        if (m_mosq) {
            fds[1].fd = mosquitto_socket(m_mosq);
            fds[1].events = static_cast<short>(POLLIN | (mosquitto_want_write(m_mosq) ? POLLOUT : 0));
        }
        if (::poll(fds, m_mosq ? 2 : 1, WaitMs()) > 0 && (fds[0].revents & POLLIN)) {
            // Reading resets the counter; left alone, the descriptor would stay readable and poll
            // would return at once every time.
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
        }
        if (!m_mosq)
            continue;
        int rc = MOSQ_ERR_SUCCESS;
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
            rc = mosquitto_loop_read(m_mosq, 1);
        if (rc == MOSQ_ERR_SUCCESS && (fds[1].revents & POLLOUT))
            rc = mosquitto_loop_write(m_mosq, 1);
        // Sends the keepalive pings and notices a silent broker, so it is needed even when the
        // socket had nothing to do.
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_loop_misc(m_mosq);
        if (rc != MOSQ_ERR_SUCCESS && m_dropReason.empty())
            m_dropReason =
                (m_connacked ? "connection to the broker lost: " : BrokerName() + ": ") + MosquittoError(rc);
        if (!m_connacked && m_dropReason.empty() && m_clock.Now() - m_connectStarted >= kConnectLimit)
            m_dropReason = BrokerName() + ": no answer";
        // Here no library call is under way, so Drop may destroy the handle the callbacks were
        // running on.
        if (!m_dropReason.empty())
            Drop(m_dropReason);
    }
    Goodbye();
}

void MqttSink::Goodbye()
{
    if (!m_mosq)
        return;
    if (m_connacked) {
        // Retained states queued last (the readers' "offline"), then the gateway's own.
        PublishQueued();
        mosquitto_publish(m_mosq, &m_goodbyeMid, m_willTopic.c_str(),
                          static_cast<int>(m_offlinePayload.size()), m_offlinePayload.data(), 1, true);
        // Real time, not m_clock, so the two-second limit holds whatever the gateway's clock does.
        const auto until = std::chrono::steady_clock::now() + kGoodbyeLimit;
        while (!m_goodbyeAcked && m_dropReason.empty() && std::chrono::steady_clock::now() < until) {
            pollfd fd{mosquitto_socket(m_mosq),
                      static_cast<short>(POLLIN | (mosquitto_want_write(m_mosq) ? POLLOUT : 0)), 0};
            if (::poll(&fd, 1, 100) > 0) {
                if (fd.revents & (POLLIN | POLLHUP | POLLERR))
                    if (mosquitto_loop_read(m_mosq, 1) != MOSQ_ERR_SUCCESS)
                        break;
                if (fd.revents & POLLOUT)
                    mosquitto_loop_write(m_mosq, 1);
            }
        }
        // A DISCONNECT makes the broker discard the will, which is why "offline" was published by
        // hand above.
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_write(m_mosq, 1);
    }
    mosquitto_destroy(m_mosq);
    m_mosq = nullptr;
    std::lock_guard<std::mutex> hold(m_lock);
    m_up = false;
    m_status.up = false;
    m_status.reason = "stopped";
}

} // namespace rfidlink::gateway
