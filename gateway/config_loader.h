// Loading the configuration file: every key checked, unknown keys refused,
// and the first fault named by file, line and key so that nothing starts
// half-configured.
#pragma once

#include "config.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rfidlink::gateway {

struct ConfigError {
    std::string file;
    uint32_t line = 0; // 1-based; 0 when the fault has no place in the file
    std::string key;   // dotted path, e.g. "reader[1].port"
    std::string message;

    // "FILE:LINE: KEY: MESSAGE", the way the gateway reports it.
    std::string Text() const;
};

struct ConfigResult {
    std::optional<GatewayConfig> config;
    ConfigError error; // meaningful when config is empty
};

// Reads and checks FILE. Relative paths inside it (password_file, ca_file,
// spool.path) are taken from the folder the file is in.
ConfigResult LoadConfigFile(const std::string &path);

// The same for text already read; `file` names it in errors and its folder
// anchors relative paths.
ConfigResult LoadConfigText(std::string_view text, const std::string &file);

} // namespace rfidlink::gateway
