// Portal directionality on the reader: the antenna sources of a portal and
// the confidence the reader needs before it reports a direction.
#include "llrp/portal_ops.h"

#include "llrp/session_trace.h"
#include "llrp/vendor_types.h"

namespace rfidlink::llrp {

namespace {

// Antenna index method, with or without RF metrics.
constexpr uint32_t kLastPortalMode = 1;

namespace VendorField = vendor::VendorField;
namespace VendorParam = vendor::VendorParam;

// The reader knows two modes and two directions, and every source needs at
// least one antenna; NULL when the parameters fit.
const char *PortalParamsProblem(const PORTAL_DIRECTIONALITY_PARAMS &params)
{
    // Modes 0 and 1 pass and 2 is refused, which also means the later cast of the mode to one byte
    // loses nothing.
    if (params.mode > kLastPortalMode)
        return "mode out of range";
    // A null array is acceptable only with a count of 0, so a portal without sources passes and
    // the loop below never dereferences it.
    if (params.numSources != 0 && params.pSources == nullptr)
        return "pSources is NULL";
    for (uint32_t s = 0; s < params.numSources; ++s) {
        const PORTAL_SOURCE &source = params.pSources[s];
        // Both the count and the pointer are checked before the inner loop indexes the antennas;
        // the first source that fails ends the search.
        if (source.numAntennas == 0 || source.pAntennas == nullptr)
            return "a source has no antennas";
        for (uint16_t a = 0; a < source.numAntennas; ++a)
            if (source.pAntennas[a].direction > PORTAL_DIRECTION_OUTPUT)
                return "direction out of range";
    }
    return nullptr;
}

} // namespace

RFID_STATUS PortalOps::setQuonPortalDirectionality(const PORTAL_DIRECTIONALITY_PARAMS *params)
{
    LLRP_ENTER_LEAVE("setQuonPortalDirectionality");
    if (params)
        if (const char *problem = PortalParamsProblem(*params))
            return LLRP_ERROR(RFID_API_PARAM_ERROR, "setQuonPortalDirectionality",
                              "Portal directionality parameters: %s", problem);
    Message request = m_core.newSetReaderConfig();
    Element &configuration = request.Add(VendorParam::QuonPortalDirectionalityConfiguration);
    if (params) {
        configuration.Set(VendorField::Mode, static_cast<uint8_t>(params->mode));
        for (uint32_t s = 0; s < params->numSources; ++s) {
            const PORTAL_SOURCE &source = params->pSources[s];
            Element &sourceParam = configuration.Add(VendorParam::QuonPortalDirectionalitySource);
            sourceParam.Set(VendorField::SourceID, source.sourceID);
            for (uint16_t a = 0; a < source.numAntennas; ++a)
                sourceParam.Add(VendorParam::QuonPortalDirectionalityAntenna)
                    .Set(VendorField::AntennaID, source.pAntennas[a].antennaID)
                    .Set(VendorField::Direction, static_cast<uint8_t>(source.pAntennas[a].direction));
        }
        configuration.Add(VendorParam::QuonPortalDirectionalityAIMControlParameter)
            .Set(VendorField::ConfidenceThreshold, params->confidenceThreshold);
    }
    const RFID_STATUS status =
        m_core.setReaderConfig(request, {RFID_API_UNKNOWN_ERROR, "CLlrpFW::setQuonPortalDirectionality",
                                         "setQuonPortalDirectionality failed"});
    if (status == RFID_API_SUCCESS)
        m_pGlobalData->portalDirectionalityActive = params != nullptr;
    return status;
}

} // namespace rfidlink::llrp
