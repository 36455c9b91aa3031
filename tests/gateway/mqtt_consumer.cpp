// The tests' MQTT consumer.
#include "gateway/mqtt_consumer.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

namespace rfidlink::gateway::testing {

// Carries what libmosquitto reports on its network thread over to the test thread that waits for
// it. Each callback finds its consumer through the pointer given to mosquitto_new and changes the
// fields inside Update, so waiting predicates are woken and see a consistent state. Subscribe
// first waits for the answer to the connect, then for that to the subscription, and Disconnect
// ends the network thread before the client is destroyed.
struct ConsumerCallbacks {
    static void Connect(mosquitto *, void *self, int rc)
    {
        auto *consumer = static_cast<MqttConsumer *>(self);
        consumer->Update([&] {
            consumer->m_connectRc = rc;
            consumer->m_connected = rc == 0;
        });
    }
    static void Subscribe(mosquitto *, void *self, int, int, const int *)
    {
        auto *consumer = static_cast<MqttConsumer *>(self);
        consumer->Update([&] { consumer->m_subscribed = true; });
    }
    static void Message(mosquitto *, void *self, const mosquitto_message *message)
    {
        auto *consumer = static_cast<MqttConsumer *>(self);
        // The library frees the message after the callback, so topic and payload are copied. The
        // payload carries a length and no terminator.
        ReceivedMqtt received{message->topic,
                              std::string(static_cast<const char *>(message->payload),
                                          static_cast<std::size_t>(message->payloadlen)),
                              message->retain};
        consumer->Update([&] { consumer->m_messages.push_back(std::move(received)); });
    }
};

MqttConsumer::MqttConsumer()
{
    mosquitto_lib_init();
}

MqttConsumer::~MqttConsumer()
{
    Disconnect();
}

bool MqttConsumer::Subscribe(uint16_t port, const std::string &filter, int qos, int protocol)
{
    m_mosq = mosquitto_new(nullptr, true, this);
    if (!m_mosq)
        return false;
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION,
                         protocol == 5 ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
    // Callbacks are set before the connection and its thread start, so no answer can arrive
    // unheard.
    mosquitto_connect_callback_set(m_mosq, ConsumerCallbacks::Connect);
    mosquitto_subscribe_callback_set(m_mosq, ConsumerCallbacks::Subscribe);
    mosquitto_message_callback_set(m_mosq, ConsumerCallbacks::Message);
    if (mosquitto_connect(m_mosq, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS ||
        mosquitto_loop_start(m_mosq) != MOSQ_ERR_SUCCESS)
        return false;
    // The code starts at -1, so any answer ends the wait, and a refusal fails at once instead of
    // after the full patience.
    if (!WaitFor([this] { return m_connectRc >= 0; }) || !m_connected)
        return false;
    if (mosquitto_subscribe(m_mosq, nullptr, filter.c_str(), qos) != MOSQ_ERR_SUCCESS)
        return false;
    return WaitFor([this] { return m_subscribed; });
}

void MqttConsumer::Disconnect()
{
    if (!m_mosq)
        return;
    mosquitto_disconnect(m_mosq);
    // Without force this joins the network thread, which ends because of the disconnect just
    // before. Only then may the client be destroyed, as a callback could still be using it.
    mosquitto_loop_stop(m_mosq, false);
    mosquitto_destroy(m_mosq);
    m_mosq = nullptr;
}

bool MqttConsumer::WaitForMessages(const std::function<bool(const std::vector<ReceivedMqtt> &)> &done)
{
    return WaitFor([&] { return done(m_messages); });
}

std::vector<ReceivedMqtt> MqttConsumer::Messages()
{
    // Copied under the lock, so the caller can walk the result while further messages arrive.
    return Read([this] { return m_messages; });
}

} // namespace rfidlink::gateway::testing
