// RadioUpdateOps: updates of the radio's firmware and configuration from a
// file on the reader, and the progress the radio reports while one runs.
// Each is one vendor message; a failed transaction is returned as it is.
#pragma once

#include "llrp/reader_settings.h"
#include "llrp/session_ops.h"

#include <rfidlink/status.h>
#include <rfidlink/types.h>

#include <cstddef>
#include <string_view>

namespace rfidlink::llrp {

class RadioUpdateOps final : private SessionOps {
public:
    explicit RadioUpdateOps(SessionCore &core) : SessionOps(core) {}

    // `path` names a file on the reader: UTF-8 without zero bytes, at most
    // kMaxRadioFilePathBytes; it is sent with its terminating zero byte.
    RFID_STATUS updateRadioFirmware(std::string_view path);
    RFID_STATUS updateRadioConfig(std::string_view path);
    // 602 while the radio reports no update running.
    RFID_STATUS getUpdateStatus(RadioUpdateStatus &status);

    // The longest radio update path: MAX_PATH characters, terminator included,
    // of up to four UTF-8 bytes each.
    static constexpr std::size_t kMaxRadioFilePathBytes = std::size_t{4} * (MAX_PATH - 1);

private:
    // One radio update message carrying `path` in `pathField`; the reader's status mapped.
    RFID_STATUS sendRadioUpdate(const TypeDef &type, Field pathField, std::string_view path,
                                const char *context);
};

} // namespace rfidlink::llrp
