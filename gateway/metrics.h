// The gateway's figures in the Prometheus text exposition format.
#pragma once

#include "forwarder.h"
#include "mqtt_sink.h"
#include "reader_pool.h"
#include "spool.h"

#include <string>
#include <vector>

namespace rfidlink::gateway {

struct GatewaySnapshot {
    std::string gateway;
    std::vector<ReaderView> readers;
    SpoolCounts spool;
    ForwarderCounts forwarded;
    MqttSinkStatus broker;
};

std::string MetricsText(const GatewaySnapshot &snapshot);

} // namespace rfidlink::gateway
