// The portal directionality engine's tuning, read from and sent to readers
// that have portal directionality.
#include "core/generic_reader.h"

#include "llrp/reader_settings.h"

namespace rfidlink::core {

namespace {

// Returns true when the caller has to stop. It only records the error, so each caller still
// returns RFID_API_FEATURE_NOT_SUPPORTED itself; the call site is passed in so that the error
// names the public operation and not this helper.
bool RefuseWithoutPortal(bool supported, log::CErrorManager &errors, log::CallSite site)
{
    if (supported)
        return false;
    errors.SetError(RFID_API_FEATURE_NOT_SUPPORTED, site, "Portal directionality is not supported");
    return true;
}

} // namespace

RFID_STATUS CGenericReader::GetPortalDirEngParams(PORTAL_DIR_ENG_PARAMS &params)
{
    if (RefuseWithoutPortal(m_caps.portalDirectionalitySupported, m_errors,
                            RFIDLINK_SITE("CGenericReader::GetPortalDirEngParams")))
        return RFID_API_FEATURE_NOT_SUPPORTED;
    llrp::PortalEngineerParams read;
    const RFID_STATUS status = m_session->getPortalEngineerParams(read);
    // The caller's record is written only on success and then as a whole. The braces fill it by
    // position, so their order must follow the fields of PORTAL_DIR_ENG_PARAMS.
    if (status == RFID_API_SUCCESS)
        params = {read.timeSinceFirst, read.timeSinceLast, read.generic};
    return status;
}

RFID_STATUS CGenericReader::SetPortalDirEngParams(const PORTAL_DIR_ENG_PARAMS &params)
{
    if (RefuseWithoutPortal(m_caps.portalDirectionalitySupported, m_errors,
                            RFIDLINK_SITE("CGenericReader::SetPortalDirEngParams")))
        return RFID_API_FEATURE_NOT_SUPPORTED;
    return m_session->setPortalEngineerParams({params.timeSinceFirst, params.timeSinceLast, params.generic});
}

} // namespace rfidlink::core
