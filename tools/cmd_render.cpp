#include <cstdio>

#include "tools/commands.h"

int CmdRender(int, char**) {
    std::fprintf(stderr, "orvendal-tool: this command is not built yet\n");
    return 2;
}

