#include <cstdio>

#include "tools/commands.h"

int CmdThisWeek(int, char**) {
    std::fprintf(stderr, "orvendal-tool: this command is not built yet\n");
    return 2;
}

int CmdCalendarTable(int, char**) {
    std::fprintf(stderr, "orvendal-tool: this command is not built yet\n");
    return 2;
}

