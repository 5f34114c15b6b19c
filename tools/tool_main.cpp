// orvendal-tool: looks at the book and the program without a window. Each subcommand lives in a
// tools/cmd_*.cpp file; this file only dispatches.
#include <cstdio>
#include <cstring>

#include "tools/commands.h"

namespace {

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* help;
};

const Command kCommands[] = {
    {"resource", CmdResource, "resource ID [--raw]      write a data resource (decompressed) to stdout"},
    {"verify", CmdVerify, "verify                   check every lesson and the index"},
    {"book", CmdBook, "book compile SRC -o OUT  compile the book's sources into data items"},
    {"text", CmdText, "text N                   print lesson N as UTF-8 in reading order"},
    {"stats", CmdStats, "stats                    stored size and record counts of each lesson"},
    {"this-week", CmdThisWeek,
     "this-week [--date D] [--to D] [--israel|--diaspora]  the weekly portion and lesson"},
    {"calendar-table", CmdCalendarTable, "calendar-table [-o FILE]  write the weekly-readings lesson source"},
    {"render", CmdRender, "render N -o FILE.png [...]  draw lesson N as the window would show it"},
    {"export", CmdExport,
     "export N --text|--rtf [--letter-code 97|224|1488] [--reverse] [--append-to FILE]\n"
     "                           what Copy (or Append onto FILE) puts on the clipboard"},
};

void Usage(FILE* out) {
    std::fprintf(out, "usage: orvendal-tool COMMAND [ARGS]\n\ncommands:\n");
    for (const Command& c : kCommands) std::fprintf(out, "  %s\n", c.help);
    std::fprintf(out, "  --help                   this text\n  --version                the version\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage(stderr);
        return 2;
    }
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        Usage(stdout);
        return 0;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("orvendal-tool %s\n", ORV_VERSION);
        return 0;
    }
    for (const Command& c : kCommands)
        if (!std::strcmp(argv[1], c.name)) return c.run(argc - 2, argv + 2);
    std::fprintf(stderr, "orvendal-tool: unknown command '%s'\n", argv[1]);
    Usage(stderr);
    return 2;
}
