// PortalOps: portal directionality on the reader: the antenna sources of a
// portal and the confidence it needs before it reports a direction
// (portal_config.cpp), and the engineering parameters that tune how it
// judges one (portal_tuning.cpp).
//
// Each is one transaction; a failed transaction is returned as it is, and a
// successful setting counts in the configuration state value. Outputs stay
// as they are when the reader's answer lacks what they come from.
#pragma once

#include "llrp/reader_settings.h"
#include "llrp/session_ops.h"

#include <rfidlink/status.h>

namespace rfidlink::llrp {

class PortalOps final : private SessionOps {
public:
    explicit PortalOps(SessionCore &core) : SessionOps(core) {}

    // NULL: portal directionality off.
    RFID_STATUS setQuonPortalDirectionality(const PORTAL_DIRECTIONALITY_PARAMS *params);
    // NULL: the parameter's defaults.
    RFID_STATUS setQuonPortalDirEngParams(const PortalEngineerParams *params);
    RFID_STATUS getQuonPortalDirEngParams(PortalEngineerParams &params);
};

} // namespace rfidlink::llrp
