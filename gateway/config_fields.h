// Typed reads of one TOML table for the configuration loader: each read
// checks type and range and, on a fault, throws ConfigFault naming the
// key's dotted path and its line; keys the table may not hold are refused
// as soon as the table is opened.
#pragma once

#include "config_loader.h"

#include <toml++/toml.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rfidlink::gateway {

struct ConfigFault : std::runtime_error {
    ConfigFault(uint32_t at, std::string keyPath, const std::string &what)
        : std::runtime_error(what), line(at), key(std::move(keyPath))
    {
    }
    uint32_t line;
    std::string key;
};

class TableFields {
public:
    // `path` is the table's own dotted path ("" for the root).
    TableFields(const toml::table &table, std::string path, std::initializer_list<std::string_view> allowed);

    std::string KeyPath(std::string_view key) const;
    uint32_t Line() const { return m_line; }
    const toml::node *Find(std::string_view key) const { return m_table.get(key); }

    std::optional<std::string> String(std::string_view key, std::size_t maxLength = 1024) const;
    std::string RequiredString(std::string_view key, std::size_t maxLength = 1024) const;
    std::optional<int64_t> Integer(std::string_view key, int64_t min, int64_t max) const;
    std::optional<double> Number(std::string_view key, double min, double max) const;
    std::optional<bool> Bool(std::string_view key) const;
    const toml::array *Array(std::string_view key) const;
    const toml::table *Table(std::string_view key) const;

    [[noreturn]] void Fail(std::string_view key, const std::string &message) const;

private:
    const toml::table &m_table;
    std::string m_path;
    uint32_t m_line;
};

uint32_t LineOf(const toml::node &node);

} // namespace rfidlink::gateway
