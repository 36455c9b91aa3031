// Applying one KEY=VALUE setting to a connected reader, as `config set` and
// the setting options of `inventory` do.
#pragma once

#include "config_args.h"

#include <rfidlink/rfidlink.h>

#include <optional>
#include <string>

namespace rfidlink::tool {

// Applies `setting`; nullopt on success, else the failure's description,
// made at the failing call. Antenna 0 is every antenna, each keeping its
// own other values. A power in dBm takes the nearest entry of the reader's
// table; `chosen` then says which.
std::optional<std::string> ApplySetting(const ConfigSetting &setting, RFID_HANDLE32 handle,
                                        const READER_CAPSA &caps, std::string &chosen);

} // namespace rfidlink::tool
