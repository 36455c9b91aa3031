// CGenericReader: the reader's capabilities for the caller. The tables are
// refreshed first, so that a reader whose capability answer lacks a part the
// tables come from reports it instead of handing out half a record.
#include "core/generic_reader.h"

#include <rfidlink/status.h>

namespace rfidlink::core {

RFID_STATUS CGenericReader::GetReaderCaps(READER_CAPS *caps)
{
    if (caps == nullptr) {
        m_errors.SetError(RFID_API_PARAM_ERROR, RFIDLINK_SITE("CGenericReader::GetReaderCaps"),
                          "lpReaderCaps Parameter is NULL");
        return RFID_API_PARAM_ERROR;
    }
    if (RFID_STATUS status = m_session->PopulateReaderCapabilityTables(); status != RFID_API_SUCCESS)
        return status;
    llrp::CopyReaderCaps(m_sessionData, *caps);
    return RFID_API_SUCCESS;
}

VERSION_LISTA *CGenericReader::NarrowVersionList()
{
    return llrp::NarrowVersionList(m_sessionData);
}

} // namespace rfidlink::core
