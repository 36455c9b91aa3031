// rfidlink: command-line tool over the public API, the program a user runs first.
#include <rfidlink/rfidlink.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::puts("usage: rfidlink <command> [arguments]");
        return argc < 2 ? 2 : 0;
    }
    std::fprintf(stderr, "rfidlink: unknown command '%s'\n", argv[1]);
    return 2;
}
