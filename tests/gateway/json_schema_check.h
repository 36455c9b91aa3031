// Checks a JSON value against the gateway's message schemas: the part of
// JSON Schema those files use (type, required, properties,
// additionalProperties: false, items, enum, minimum, maximum, minLength,
// pattern). Returns the faults found, each with its JSON pointer.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace rfidlink::gateway::testing {

std::vector<std::string> SchemaFaults(const nlohmann::json &schema, const nlohmann::json &value,
                                      const std::string &at = "");

nlohmann::json LoadSchema(const std::string &name); // a file of docs/gateway

} // namespace rfidlink::gateway::testing
