#include <cstdio>

#include "tools/commands.h"

int CmdBook(int, char**) {
    std::fprintf(stderr, "orvendal-tool: this command is not built yet\n");
    return 2;
}
int CmdText(int, char**) { return 2; }
int CmdStats(int, char**) { return 2; }
