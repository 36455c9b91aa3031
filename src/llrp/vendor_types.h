// How the session finds the vendor (161) types it uses: by name in its type
// registry, so that the session works, with those steps skipped, while a
// registry holds no vendor tables.
#pragma once

#include "llrp/codec/registry.h"
#include "llrp/codec/type_def.h"

#include <optional>
#include <string_view>

namespace rfidlink::llrp::vendor {

inline constexpr std::string_view kNXPEASAlarmNotification = "QuonNXPEASAlarmNotification";
inline constexpr std::string_view kPurgeTags = "QUON_PURGE_TAGS";
inline constexpr std::string_view kFilterList = "QuonFilterList";
inline constexpr std::string_view kFilterRule = "QuonFilterRule";
inline constexpr std::string_view kFilterRSSIRange = "QuonFilterRSSIRange";

// The field of a vendor type by its name.
std::optional<Field> FieldOf(const TypeDef &def, std::string_view name);
// A vendor type of the registry by name; NULL when not enrolled.
const TypeDef *Find(const TypeRegistry &registry, std::string_view name);

} // namespace rfidlink::llrp::vendor
