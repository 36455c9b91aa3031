// GPI trigger ports of an operation, switched off when its ROSpec ends.
#include "llrp/llrp_fw.h"

namespace rfidlink::llrp {

RFID_STATUS CLlrpFW::disableTriggerGPIPorts()
{
    // The ROSpec builder records which GPI ports it enabled as start and stop
    // triggers; until it does, no port was enabled and there is nothing to undo.
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::llrp
