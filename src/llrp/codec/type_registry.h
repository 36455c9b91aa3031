// The type registry: which message and parameter types a decoder knows.
//
// It starts with every standard LLRP 1.0.1 type. Vendor types (Custom
// parameters and CUSTOM_MESSAGEs told apart by vendor number and subtype) are
// enrolled from their tables, one call per table:
//
//   registry.Enrol(kMyVendorTypes);   // std::span<const TypeDef *const>
//
// A Custom parameter or CUSTOM_MESSAGE whose vendor and subtype are enrolled
// decodes as that type; any other stays a generic Custom element. A registry
// is filled before use and then only read, so it may be shared by threads.
#pragma once

#include "llrp/codec/type_def.h"
#include "llrp/wire/error_details.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rfidlink::llrp {

class TypeRegistry {
public:
    // Holds the standard types.
    TypeRegistry();

    // A shared registry of the standard types only.
    static const TypeRegistry &Standard();

    // Adds vendor types. Rejects (adding none of the table) a type that is not
    // marked vendorDefined, whose fields do not keep byte alignment, or whose
    // vendor and subtype are already taken.
    ErrorDetails Enrol(std::span<const TypeDef *const> types);

    const TypeDef *FindMessage(uint16_t typeNum) const
    {
        return typeNum < messages_.size() ? messages_[typeNum] : nullptr;
    }
    const TypeDef *FindParameter(uint16_t typeNum) const
    {
        return typeNum < params_.size() ? params_[typeNum] : nullptr;
    }
    // A TV parameter type with the size of its body, for the decoder.
    struct TvType {
        const TypeDef *def = nullptr;
        uint8_t bodySize = 0;
        // The kind of its only field when it has one, not enumerated; else
        // Reserved, and the decoder takes the general path.
        FieldKind single = FieldKind::Reserved;
    };
    const TvType &FindTv(uint8_t typeNum) const { return tv_[typeNum & 0x7F]; }
    const TypeDef *FindCustomParameter(uint32_t vendor, uint32_t subtype) const;
    const TypeDef *FindCustomMessage(uint32_t vendor, uint8_t subtype) const;
    // By type name, standard or vendor; nullptr when unknown.
    const TypeDef *FindByName(std::string_view name) const;

    // Every type the registry holds, standard ones first.
    std::span<const TypeDef *const> Types() const { return all_; }

private:
    static uint64_t Key(uint32_t vendor, uint32_t subtype) { return (uint64_t{vendor} << 32) | subtype; }

    std::array<const TypeDef *, 1024> messages_{};
    std::array<const TypeDef *, 1024> params_{};
    std::array<TvType, 128> tv_{};
    std::unordered_map<uint64_t, const TypeDef *> vendorMessages_;
    std::unordered_map<uint64_t, const TypeDef *> vendorParams_;
    std::vector<const TypeDef *> all_;
};

// Checks that a definition is well formed: bit fields close on a byte
// boundary, TV types have fixed fields only and no children, BytesToEnd comes
// last. Returns an error naming the type and field otherwise.
ErrorDetails CheckDefinition(const TypeDef &def);

} // namespace rfidlink::llrp
