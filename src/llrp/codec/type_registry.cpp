// The type registry: direct indexes for standard types, a map for vendor ones.
#include "llrp/codec/type_registry.h"

#include "llrp/codec/standard_defs.h"

#include <string>

namespace rfidlink::llrp {

namespace {
// Builds the InvalidArgument error that CheckDefinition and Enrol return. A null field means the
// fault lies with the type as a whole, and a type without a name is reported with an empty one.
ErrorDetails DefinitionError(const TypeDef &def, const FieldDef *field, std::string text)
{
    return MakeError(ResultCode::InvalidArgument, std::move(text),
                     {def.name ? def.name : "", field ? FieldName(*field) : nullptr});
}
} // namespace

// Stops at the first broken rule, so a definition with several faults reports one at a time. A
// default ErrorDetails stands for success.
ErrorDetails CheckDefinition(const TypeDef &def)
{
    // Counts the bits of bit fields only. Byte-sized fields must start on a byte boundary and add
    // whole bytes, so leaving them out does not change the alignment. With U1, Reserved(7), U16
    // the count is 8 at the U16 and passes; with Reserved(6) it is 7 and the U16 is rejected.
    unsigned bit = 0;
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef &field = def.fields[i];
        bool bitField =
            field.kind == FieldKind::U1 || field.kind == FieldKind::U2 || field.kind == FieldKind::Reserved;
        if (!bitField && bit % 8 != 0)
            return DefinitionError(def, &field,
                                   "starts inside a byte; close the bit fields with reserved bits");
        if (def.IsTV() && FixedBits(field) == 0)
            return DefinitionError(def, &field, "a TV parameter has fixed-size fields only");
        // The field takes all bytes left in the element, so neither a field nor a sub-parameter
        // could be told apart after it.
        if (field.kind == FieldKind::BytesToEnd && (i + 1 != def.fields.size() || !def.children.empty()))
            return DefinitionError(def, &field, "the rest-of-element field must come last");
        bit += bitField ? FixedBits(field) : 0;
    }
    if (bit % 8 != 0)
        return DefinitionError(def, nullptr, "bit fields do not end on a byte boundary");
    if (def.IsTV() && !def.children.empty())
        return DefinitionError(def, nullptr, "a TV parameter has no sub-parameters");
    // The two null tests are equal when both pointers are set or both are null, and either case is
    // an error. An unbounded rule passes the range test because kMany is the largest uint16_t.
    for (const ChildRule &rule : def.children)
        if ((rule.type == nullptr) == (rule.choice == nullptr) || rule.max == 0 || rule.min > rule.max)
            return DefinitionError(def, nullptr, "malformed sub-parameter rule");
    return {};
}

TypeRegistry::TypeRegistry()
{
    // The type number is used as a direct index without a range check, so standard numbers must
    // stay below 1024.
    for (const TypeDef *def : StandardTypes()) {
        (def->IsMessage() ? messages_ : params_)[def->typeNum] = def;
        all_.push_back(def);
        if (def->IsTV()) {
            // The body size is the sum of the field widths, so a lone U16 gives 16 / 8 = 2 bytes.
            // This relies on TV fields having fixed widths, as CheckDefinition demands.
            unsigned bits = 0;
            for (const FieldDef &field : def->fields)
                bits += FixedBits(field);
            bool single =
                def->fields.size() == 1 && IsScalar(def->fields[0].kind) && !FieldEnum(def->fields[0]);
            // IsScalar ends at U64, so a lone U96 has to be recognised separately.
            bool epc = def->fields.size() == 1 && def->fields[0].kind == FieldKind::U96;
            tv_[def->typeNum] = {def, static_cast<uint8_t>(bits / 8),
                                 single || epc ? def->fields[0].kind : FieldKind::Reserved};
        }
    }
}

const TypeRegistry &TypeRegistry::Standard()
{
    // C++ initialises a local static once even when several threads arrive together.
    static const TypeRegistry registry;
    return registry;
}

ErrorDetails TypeRegistry::Enrol(std::span<const TypeDef *const> types)
{
    // These catch duplicates within the table itself. Messages and parameters are kept apart, so
    // one of each may share a vendor and subtype.
    std::unordered_map<uint64_t, const TypeDef *> addedMessages, addedParams;
    for (const TypeDef *def : types) {
        if (!def) {
            ErrorDetails error;
            error.code = ResultCode::InvalidArgument;
            error.text = "null entry in a vendor table";
            return error;
        }
        if (!def->vendorDefined || def->typeNum != kCustomTypeNumber)
            return DefinitionError(*def, nullptr, "not a vendor type (use VendorParameter or VendorMessage)");
        // FindCustomMessage takes a uint8_t, so a message enrolled with subtype 0x100 could not be
        // looked up.
        if (def->IsMessage() && def->subtype > 0xFF)
            return DefinitionError(*def, nullptr, "a message subtype has 8 bits");
        if (ErrorDetails error = CheckDefinition(*def); !error.ok())
            return error;
        uint64_t key = Key(def->vendor, def->subtype);
        auto &existing = def->IsMessage() ? vendorMessages_ : vendorParams_;
        auto &added = def->IsMessage() ? addedMessages : addedParams;
        if (existing.count(key) || !added.emplace(key, def).second)
            return DefinitionError(*def, nullptr, "vendor and subtype already enrolled");
    }
    // Runs only after every entry has passed, which keeps a rejected table out entirely. The
    // registry stores the pointers, so the definitions must outlive it.
    for (const TypeDef *def : types) {
        (def->IsMessage() ? vendorMessages_ : vendorParams_).emplace(Key(def->vendor, def->subtype), def);
        all_.push_back(def);
    }
    return {};
}

const TypeDef *TypeRegistry::FindCustomParameter(uint32_t vendor, uint32_t subtype) const
{
    auto it = vendorParams_.find(Key(vendor, subtype));
    return it == vendorParams_.end() ? nullptr : it->second;
}

const TypeDef *TypeRegistry::FindCustomMessage(uint32_t vendor, uint8_t subtype) const
{
    auto it = vendorMessages_.find(Key(vendor, subtype));
    return it == vendorMessages_.end() ? nullptr : it->second;
}

const TypeDef *TypeRegistry::FindByName(std::string_view name) const
{
    // A linear scan in enrolment order: when names collide, the standard type wins over a vendor
    // one.
    for (const TypeDef *def : all_)
        if (name == def->name)
            return def;
    return nullptr;
}

} // namespace rfidlink::llrp
