// The aim a benchmark is held to, printed once however often it runs, so
// that each figure has its goal beside it.
#pragma once

#include <cstdio>
#include <set>
#include <string>

namespace rfidlink::bench {

inline void PrintAim(const char *line)
{
    static std::set<std::string> printed;
    if (printed.insert(line).second)
        std::fprintf(stderr, "aim: %s\n", line);
}

} // namespace rfidlink::bench
