// Typed, range-checked reads of one configuration table.
#include "config_fields.h"

#include <algorithm>
#include <cmath>

namespace rfidlink::gateway {

// Reads one TOML table on behalf of a section reader and stops at the first fault by throwing
// ConfigFault, so a caller never sees a bad value. Opening the table rejects unknown keys; after
// that each typed read looks its key up afresh and keeps no state. An absent optional key comes
// back as nullopt or null, which leaves the default to the caller. Faults found by the reads go
// through Fail, which adds path and line.
uint32_t LineOf(const toml::node &node)
{
    return node.source().begin.line;
}

// Keeps a reference to the table, not a copy, so the parsed document must outlive this object.
// `allowed` is used only during construction.
TableFields::TableFields(const toml::table &table, std::string path,
                         std::initializer_list<std::string_view> allowed)
    : m_table(table), m_path(std::move(path)), m_line(LineOf(table))
{
    for (auto &&[key, value] : table) {
        if (std::find(allowed.begin(), allowed.end(), key.str()) == allowed.end())
            throw ConfigFault(key.source().begin.line ? key.source().begin.line : LineOf(value),
                              KeyPath(key.str()), "unknown key");
    }
}

// The root's empty path adds no dot: "mqtt" at the root, but "gateway" and "name" give
// "gateway.name".
std::string TableFields::KeyPath(std::string_view key) const
{
    return m_path.empty() ? std::string(key) : m_path + "." + std::string(key);
}

void TableFields::Fail(std::string_view key, const std::string &message) const
{
    const toml::node *node = m_table.get(key);
    // An absent key has no line of its own, so the table's line stands in.
    throw ConfigFault(node ? LineOf(*node) : m_line, KeyPath(key), message);
}

std::optional<std::string> TableFields::String(std::string_view key, std::size_t maxLength) const
{
    const toml::node *node = m_table.get(key);
    if (!node)
        return std::nullopt;
    const auto *text = node->as_string();
    if (!text)
        Fail(key, "must be a string");
    const std::string &value = text->get();
    // Present but empty is a fault, so a default applies only where the key is absent, and
    // FromBase may look at a path's first character.
    if (value.empty())
        Fail(key, "must not be empty");
    if (value.size() > maxLength)
        Fail(key, "longer than " + std::to_string(maxLength) + " bytes");
    if (value.find('\0') != std::string::npos)
        Fail(key, "must not hold a NUL character");
    return value;
}

std::string TableFields::RequiredString(std::string_view key, std::size_t maxLength) const
{
    std::optional<std::string> value = String(key, maxLength);
    if (!value)
        Fail(key, "required key is missing");
    return *value;
}

std::optional<int64_t> TableFields::Integer(std::string_view key, int64_t min, int64_t max) const
{
    const toml::node *node = m_table.get(key);
    if (!node)
        return std::nullopt;
    const auto *number = node->as_integer();
    if (!number)
        Fail(key, "must be an integer");
    const int64_t value = number->get();
    if (value < min || value > max)
        Fail(key, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    return value;
}

std::optional<double> TableFields::Number(std::string_view key, double min, double max) const
{
    const toml::node *node = m_table.get(key);
    if (!node)
        return std::nullopt;
    double value = 0;
    // A whole number is accepted too, so 30 reads as 30.0.
    if (const auto *integer = node->as_integer())
        value = static_cast<double>(integer->get());
    else if (const auto *real = node->as_floating_point())
        value = real->get();
    else
        Fail(key, "must be a number");
    // TOML can spell nan and inf; nan compares false against both bounds, so the range test alone
    // would let it through.
    if (!std::isfinite(value) || value < min || value > max) {
        char range[64];
        std::snprintf(range, sizeof range, "must be from %g to %g", min, max);
        Fail(key, range);
    }
    return value;
}

std::optional<bool> TableFields::Bool(std::string_view key) const
{
    const toml::node *node = m_table.get(key);
    if (!node)
        return std::nullopt;
    const auto *flag = node->as_boolean();
    if (!flag)
        Fail(key, "must be true or false");
    return flag->get();
}

// The pointer leads into the parsed table. An empty array is returned as it is, not as null, so
// callers check for that themselves.
const toml::array *TableFields::Array(std::string_view key) const
{
    const toml::node *node = m_table.get(key);
    if (!node)
        return nullptr;
    const auto *array = node->as_array();
    if (!array)
        Fail(key, "must be an array");
    return array;
}

const toml::table *TableFields::Table(std::string_view key) const
{
    const toml::node *node = m_table.get(key);
    if (!node)
        return nullptr;
    const auto *table = node->as_table();
    if (!table)
        Fail(key, "must be a table");
    return table;
}

} // namespace rfidlink::gateway
