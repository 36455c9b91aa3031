// The vendor (161) types as one table, and their enrolment in a type registry.
//
// The session makes its registry once and shares it read-only:
//
//   const llrp::TypeRegistry &registry = llrp_vendor::StandardAndVendorRegistry();
//   llrp::Decode(frame, message, registry);
//
// or enrols the vendor types into a registry of its own:
//
//   llrp::TypeRegistry registry;
//   if (llrp::ErrorDetails error = llrp_vendor::EnrolVendorTypes(registry); !error.ok()) ...
//
// Placement: within the Custom extensions of a standard element every vendor
// parameter (and every plain Custom parameter) is accepted; inside a vendor
// parameter only its own sub-parameters, in their order and number. The
// standard hosts listed per type say where the reader and the library put it.
#pragma once

#include "llrp/codec/type_registry.h"
#include "llrp/wire/error_details.h"
#include "llrp_vendor/vendor_defs.h"

#include <span>

namespace rfidlink::llrp_vendor {

struct VendorTypeEntry {
    const TypeDef *type;
    // Standard messages and parameters that carry it among their Custom
    // extensions (OpSpecs: the AccessCommand; results: the TagReportData).
    // Empty for messages and for parameters carried only by vendor ones.
    std::span<const TypeDef *const> carriedIn;
};

// Every vendor type, parameters then messages.
std::span<const VendorTypeEntry> VendorTypes();

// Adds every vendor type to the registry. Fails, adding nothing, when the
// registry already holds one of their vendor and subtype pairs.
llrp::ErrorDetails EnrolVendorTypes(llrp::TypeRegistry &registry);

// One shared registry of the standard and the vendor types, built on first
// use; safe to use from any thread.
const llrp::TypeRegistry &StandardAndVendorRegistry();

} // namespace rfidlink::llrp_vendor
