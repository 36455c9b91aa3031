// The vendor (161) types in the session: the registry of a session holds the
// standard and the vendor types unless its context names another enroller
// (tests). Vendor parameters are found among an element's Custom extensions,
// decoded as their vendor type when the registry knows it.
#pragma once

#include "llrp/codec/element.h"
#include "llrp_vendor/vendor_defs.h"

namespace rfidlink::llrp::vendor {

namespace VendorField = llrp_vendor::VendorField;
namespace VendorMsg = llrp_vendor::VendorMsg;
namespace VendorParam = llrp_vendor::VendorParam;

// Calls `each` for every Custom extension of `parent`, generic or vendor-typed.
template <class Each> void ForEachCustom(const Element &parent, Each &&each)
{
    for (const Element &child : parent.Children())
        if (child.Def().IsCustom())
            each(child);
}

} // namespace rfidlink::llrp::vendor
