#include <cstdio>

#include "tools/commands.h"

int CmdResource(int, char**) {
    std::fprintf(stderr, "orvendal-tool: this command is not built yet\n");
    return 2;
}

int CmdVerify(int, char**) {
    std::fprintf(stderr, "orvendal-tool: this command is not built yet\n");
    return 2;
}

