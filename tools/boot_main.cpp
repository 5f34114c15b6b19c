// orvendal-tool-boot: the book compiler alone, built before the resources it produces. It runs
// "book compile" exactly as orvendal-tool does.
#include <cstdio>
#include <cstring>

#include "tools/commands.h"

int main(int argc, char** argv) {
    if (argc >= 2 && !std::strcmp(argv[1], "book")) return CmdBook(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: orvendal-tool-boot book compile SRC_DIR -o OUT_DIR\n");
    return 2;
}
