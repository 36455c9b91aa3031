// Look-ups over the definition tables shared by all types.
#include "llrp/codec/type_def.h"

namespace rfidlink::llrp {

const char *EnumDef::NameOf(uint32_t value) const
{
    for (const EnumEntry &entry : entries)
        if (entry.value == value)
            return entry.name;
    return nullptr;
}

const char *FieldName(const FieldDef &field)
{
    if (field.name)
        return field.name;
    if (field.kind == FieldKind::Reserved)
        return "reserved";
    return FieldName(field.id);
}

} // namespace rfidlink::llrp
