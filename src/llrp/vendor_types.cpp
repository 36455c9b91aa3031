// Vendor types for the session's registry, and lookups by name.
#include "llrp/vendor_types.h"

#include "llrp/llrp_fw.h"

namespace rfidlink::llrp {

ErrorDetails EnrolDefaultVendorTypes(TypeRegistry &registry)
{
    // The vendor tables are enrolled here once the vendor subsystem provides
    // them; until then the registry holds the standard types only.
    (void)registry;
    return {};
}

namespace vendor {

std::optional<Field> FieldOf(const TypeDef &def, std::string_view name)
{
    for (const FieldDef &field : def.fields)
        if (field.kind != FieldKind::Reserved && name == FieldName(field))
            return field.id;
    return std::nullopt;
}

const TypeDef *Find(const TypeRegistry &registry, std::string_view name)
{
    const TypeDef *def = registry.FindByName(name);
    return def && def->vendorDefined ? def : nullptr;
}

} // namespace vendor
} // namespace rfidlink::llrp
