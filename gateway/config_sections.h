// The per-section readers of the configuration loader, one file each; each
// throws ConfigFault on the first fault. `base` is the configuration file's
// folder, which relative paths are taken from.
#pragma once

#include "config.h"
#include "config_fields.h"

#include <string>
#include <string_view>

namespace rfidlink::gateway {

void ReadMqttSection(const TableFields &mqtt, const std::string &base, MqttSettings &out);
void ReadReaderSections(const toml::array &readers, GatewayConfig &out);

// A name that is one topic level: letters, digits, '_', '-', '.'.
bool IsTopicLevelName(std::string_view name);
// `path` taken from `base` unless absolute.
std::string FromBase(const std::string &base, const std::string &path);

} // namespace rfidlink::gateway
