// A consumer of the gateway's topics for tests: a libmosquitto client on
// its own thread that subscribes to a filter and keeps every message.
#pragma once

#include "gateway/gateway_waits.h"

#include <cstdint>
#include <string>
#include <vector>

struct mosquitto;

namespace rfidlink::gateway::testing {

struct ReceivedMqtt {
    std::string topic;
    std::string payload;
    bool retained = false;
};

class MqttConsumer : public Waitable {
public:
    MqttConsumer();
    ~MqttConsumer();
    MqttConsumer(const MqttConsumer &) = delete;
    MqttConsumer &operator=(const MqttConsumer &) = delete;

    // Connects and subscribes, waiting for the broker's SUBACK.
    bool Subscribe(uint16_t port, const std::string &filter, int qos = 0, int protocol = 5);
    void Disconnect();
    std::vector<ReceivedMqtt> Messages();
    // Waits until `done` holds for the messages received so far.
    bool WaitForMessages(const std::function<bool(const std::vector<ReceivedMqtt> &)> &done);

private:
    friend struct ConsumerCallbacks;
    mosquitto *m_mosq = nullptr;
    std::vector<ReceivedMqtt> m_messages;
    bool m_subscribed = false;
    bool m_connected = false;
    int m_connectRc = -1;
};

} // namespace rfidlink::gateway::testing
