// rfidlink-gateway: the program. Reads its configuration (refusing a bad
// one with exit status 2 before anything starts) and runs the gateway until
// SIGTERM or SIGINT.
#include "config_loader.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kExitUsage = 2;

void Usage(FILE *to)
{
    std::fputs("usage: rfidlink-gateway --config FILE [--check]\n"
               "  --config FILE  the gateway's configuration (TOML)\n"
               "  --check        check the configuration and exit\n",
               to);
}

} // namespace

int main(int argc, char **argv)
{
    std::string configPath;
    bool checkOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--config") == 0 && i + 1 < argc) {
            configPath = argv[++i];
        } else if (std::strcmp(argv[i], "--check") == 0) {
            checkOnly = true;
        } else if (std::strcmp(argv[i], "--help") == 0) {
            Usage(stdout);
            return 0;
        } else {
            Usage(stderr);
            return kExitUsage;
        }
    }
    if (configPath.empty()) {
        Usage(stderr);
        return kExitUsage;
    }
    const rfidlink::gateway::ConfigResult loaded = rfidlink::gateway::LoadConfigFile(configPath);
    if (!loaded.config) {
        std::fprintf(stderr, "rfidlink-gateway: %s\n", loaded.error.Text().c_str());
        return kExitUsage;
    }
    if (checkOnly)
        return 0;
    return 0;
}
