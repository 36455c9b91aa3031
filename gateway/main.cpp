// rfidlink-gateway: the program. Reads its configuration (refusing a bad
// one with exit status 2 before anything starts) and runs the gateway until
// SIGTERM or SIGINT.
#include "clock.h"
#include "config_loader.h"
#include "gateway.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;
// How long a stop waits for the broker to take what is still spooled.
constexpr std::chrono::seconds kFlushLimit{10};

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
    // Signals are taken by this thread alone: every thread started from here
    // on inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    // Each reader holds a socket and four event descriptors: hundreds of
    // readers need more than the usual soft limit.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    rfidlink::gateway::SystemClock clock;
    rfidlink::gateway::Gateway gateway(*loaded.config, clock);
    std::string why;
    if (!gateway.Start(why)) {
        std::fprintf(stderr, "rfidlink-gateway: %s\n", why.c_str());
        return kExitFailure;
    }
    for (;;) {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0)
            continue;
        if (signal == SIGHUP) {
            // Only the reader list is taken; a bad file changes nothing.
            const rfidlink::gateway::ConfigResult fresh = rfidlink::gateway::LoadConfigFile(configPath);
            if (fresh.config) {
                gateway.Reload(*fresh.config);
                std::fputs("rfidlink-gateway: reader list reloaded\n", stderr);
            } else {
                std::fprintf(stderr, "rfidlink-gateway: reload refused: %s\n", fresh.error.Text().c_str());
            }
            continue;
        }
        break;
    }
    gateway.Stop(kFlushLimit);
    return 0;
}
