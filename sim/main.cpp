// rfidlink-sim: an LLRP reader emulator to develop and test against.
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: rfidlink-sim [options]\n  an LLRP reader emulator");
        return 0;
    }
    std::fputs("rfidlink-sim: not yet able to serve readers\n", stderr);
    return 1;
}
