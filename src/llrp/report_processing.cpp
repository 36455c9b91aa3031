// Reports into tags: each TagReportData of an RO_ACCESS_REPORT becomes a
// tag record of the reader's tag memory manager, queued in its event
// manager.
#include "llrp/llrp_fw.h"

namespace rfidlink::llrp {

void CLlrpFW::processTagReportData(const Message &report)
{
    // Tag records are made here once report processing is in place; until
    // then each report is counted and released by the processing thread.
    (void)report;
    m_reportsProcessed.fetch_add(1);
}

} // namespace rfidlink::llrp
