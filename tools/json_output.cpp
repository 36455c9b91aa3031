// The one JSON writer of every command (see json_output.h).
#include "json_output.h"

#include <atomic>
#include <cstdio>

namespace rfidlink::tool {

std::string JsonText(const nlohmann::ordered_json &value, JsonLayout layout)
{
    // An indent of -1 puts the whole value on one line, as JSON lines need.
    const int indent = layout == JsonLayout::Indented ? 2 : -1;
    // Invalid UTF-8 is replaced; the default handler would throw.
    return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {
std::atomic<bool> g_printed{false};
} // namespace

bool JsonPrinted()
{
    return g_printed.load();
}

void PrintJson(const nlohmann::ordered_json &value, JsonLayout layout)
{
    // Set before printing, so it records the attempt, not its success.
    g_printed = true;
    std::printf("%s\n", JsonText(value, layout).c_str());
    std::fflush(stdout);
}

} // namespace rfidlink::tool
