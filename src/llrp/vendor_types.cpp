// The enroller a session uses unless its context names another.
#include "llrp/session_context.h"

#include "llrp_vendor/vendor_types.h"

namespace rfidlink::llrp {

ErrorDetails EnrolDefaultVendorTypes(TypeRegistry &registry)
{
    return llrp_vendor::EnrolVendorTypes(registry);
}

} // namespace rfidlink::llrp
