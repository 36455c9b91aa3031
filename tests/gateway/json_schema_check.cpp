// The schema checks of the gateway's tests.
#include "gateway/json_schema_check.h"

#include <fstream>
#include <regex>

namespace rfidlink::gateway::testing {
namespace {

// Walks a schema and a JSON value side by side and gathers one line for each mismatch instead of
// stopping at the first. Each limit is applied just to the kind of value it describes, so a string
// where a number belongs is not also measured against a minimum. Objects and arrays recurse with a
// longer path, and the nested faults move into the caller's list. An empty result therefore means
// that the value fits every keyword handled here.
bool HasType(const nlohmann::json &value, const std::string &type)
{
    if (type == "object")
        return value.is_object();
    if (type == "array")
        return value.is_array();
    if (type == "string")
        return value.is_string();
    if (type == "integer")
        return value.is_number_integer();
    if (type == "number")
        return value.is_number();
    if (type == "boolean")
        return value.is_boolean();
    return type == "null" && value.is_null();
}

} // namespace

std::vector<std::string> SchemaFaults(const nlohmann::json &schema, const nlohmann::json &value,
                                      const std::string &at)
{
    std::vector<std::string> faults;
    auto fault = [&](const std::string &what) { faults.push_back((at.empty() ? "/" : at) + ": " + what); };
    if (schema.contains("type")) {
        // The type may be one name or a list of names. Both become an array, so ["string","null"]
        // accepts either while "string" is a list of one.
        const nlohmann::json types =
            schema["type"].is_array() ? schema["type"] : nlohmann::json::array({schema["type"]});
        bool any = false;
        for (const auto &type : types)
            any = any || HasType(value, type.get<std::string>());
        if (!any)
            fault("not of type " + schema["type"].dump());
    }
    if (schema.contains("enum") &&
        std::find(schema["enum"].begin(), schema["enum"].end(), value) == schema["enum"].end())
        fault(value.dump() + " not in " + schema["enum"].dump());
    // Both bounds are inclusive: with a minimum of 1, the value 1 passes and 0 is a fault.
    if (value.is_number()) {
        if (schema.contains("minimum") && value.get<double>() < schema["minimum"].get<double>())
            fault("below the minimum");
        if (schema.contains("maximum") && value.get<double>() > schema["maximum"].get<double>())
            fault("above the maximum");
    }
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        if (schema.contains("minLength") && text.size() < schema["minLength"].get<std::size_t>())
            fault("shorter than minLength");
        // The search accepts a match anywhere in the text, so a pattern that must cover the whole
        // string needs its own ^ and $.
        if (schema.contains("pattern") &&
            !std::regex_search(text, std::regex(schema["pattern"].get<std::string>())))
            fault("'" + text + "' does not match " + schema["pattern"].get<std::string>());
    }
    if (value.is_object()) {
        for (const auto &name : schema.value("required", nlohmann::json::array()))
            if (!value.contains(name.get<std::string>()))
                fault("lacks " + name.get<std::string>());
        const nlohmann::json properties = schema.value("properties", nlohmann::json::object());
        for (const auto &[name, member] : value.items()) {
            // A member the schema describes is checked one level deeper. An undescribed one is
            // tolerated unless additionalProperties is false, since an absent keyword counts as
            // true.
            if (properties.contains(name)) {
                for (std::string &f : SchemaFaults(properties[name], member, at + "/" + name))
                    faults.push_back(std::move(f));
            } else if (schema.value("additionalProperties", true) == false) {
                fault("has " + name + ", which the schema does not allow");
            }
        }
    }
    // The index joins the path, so a bad epc in the third entry of tags is reported at
    // /tags/2/epc.
    if (value.is_array() && schema.contains("items"))
        for (std::size_t i = 0; i < value.size(); ++i)
            for (std::string &f : SchemaFaults(schema["items"], value[i], at + "/" + std::to_string(i)))
                faults.push_back(std::move(f));
    return faults;
}

nlohmann::json LoadSchema(const std::string &name)
{
    std::ifstream in(std::string(RFIDLINK_GATEWAY_SCHEMAS) + "/" + name);
    // Parsing without exceptions turns an absent or malformed file into a discarded value, for
    // which is_object() is false; a test can check that before using the schema.
    return nlohmann::json::parse(in, nullptr, false);
}

} // namespace rfidlink::gateway::testing
