// orvendal-tool: looks at the book and the program without a window. Each subcommand lives in a
// tools/cmd_*.cpp file; this file only dispatches.
#include <cstdio>
#include <cstring>

#include "tools/commands.h"

namespace {

// One row of the dispatch table: `name` is compared exactly with the first argument, `run` gets
// only the arguments after that name, and `help` serves both the full listing and the one-command
// `--help` line.
struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* help;
};

// Rows are listed by Usage in this order, and main takes the first row whose name matches. Each
// help string opens with its usage form; continuation lines are pre-indented with spaces so
// descriptions line up in one column under Usage's two-space indent.
const Command kCommands[] = {
    {"resource", CmdResource,
     "resource ID [--raw] | --list  write a data resource (decompressed) to stdout, or list them all"},
    {"verify", CmdVerify, "verify                   check every lesson and the index"},
    {"book", CmdBook, "book compile SRC -o OUT  compile the book's sources into data items"},
    {"text", CmdText, "text N                   print lesson N as UTF-8 in reading order"},
    {"stats", CmdStats, "stats                    stored size and record counts of each lesson"},
    {"this-week", CmdThisWeek,
     "this-week [--date D] [--to D] [--israel|--diaspora] [--labelled]\n"
     "                           the weekly portion and lesson; tab-separated columns: date, the\n"
     "                           coming Saturday, its Hebrew date (year-month-day), portion, lesson"},
    {"calendar-table", CmdCalendarTable, "calendar-table [-o FILE]  write the weekly-readings lesson source"},
    {"render", CmdRender,
     "render N -o FILE.png [--size WxH] [--font FACE] [--font-size PX] [--alef 97|224|1488]\n"
     "         [--line K] [--reverse] [--back-link] [--select START:END]\n"
     "                           draw lesson N as the window would show it"},
    {"index", CmdIndex,
     "index [--bookmarks N,N,...]\n"
     "                           the index fully opened, one entry a line: indent by level, lesson\n"
     "                           number (- for a section), tab, title; bookmarks put their section first"},
    {"search", CmdSearch,
     "search PATTERN [--from N [-o FILE.png] [--size WxH]]\n"
     "                           every hit of PATTERN (reading order; * and ? are wildcards), one a\n"
     "                           line: lesson, START:END, hit, context; or the hit Search Again\n"
     "                           reaches from the top of lesson N. Exit status 1 when none"},
    {"fonts", CmdFonts,
     "fonts [--hebrew]         the families the font dialog lists: character set (177 for Hebrew),\n"
     "                           'hebrew' or '-', the family, and 'default' on the face a first\n"
     "                           run preselects"},
    {"icon", CmdIcon, "icon (--size N | --svg) -o FILE  the program icon as a PNG or SVG file"},
    {"export", CmdExport,
     "export N --text|--rtf [--letter-code 97|224|1488] [--reverse] [--crlf] [--append-to FILE]\n"
     "                           what Copy (or Append onto FILE) puts on the clipboard; the text\n"
     "                           has LF line ends, or CR LF with --crlf"},
};

// Callers choose the stream: stderr when no command was given (exit 2), stdout when help was asked
// for (exit 0).
void Usage(FILE* out) {
    std::fprintf(out,
                 "Usage: orvendal-tool COMMAND [ARGS]\n"
                 "Look at Orvendal's book and program without a window.\n\nCommands:\n");
    for (const Command& c : kCommands) std::fprintf(out, "  %s\n", c.help);
    std::fprintf(out,
                 "  --help                   show this text and exit\n"
                 "  --version                show the version and exit\n\n"
                 "'orvendal-tool COMMAND --help' describes one command.\n");
}

// ORV_VERSION must be defined as a string macro where this file is compiled, since it fills the
// %s.
void Version() {
    std::printf("orvendal-tool (Orvendal) %s\n"
                "Copyright (C) 2026 the Orvendal developers.\n",
                ORV_VERSION);
}

// Any argument equal to "--help", at any position and even after "--", counts, so the command
// prints its usage line and is never run.
bool AsksForHelp(int argc, char** argv) {
    for (int i = 0; i < argc; i++)
        if (!std::strcmp(argv[i], "--help")) return true;
    return false;
}

}  // namespace

// The checks run in a fixed order: no command, global help, version, then the table. An unmatched
// first argument ends in exit 2.
int main(int argc, char** argv) {
    if (argc < 2) {
        Usage(stderr);
        return 2;
    }
    // "-h" is only accepted here as the first argument; per-command help looks for "--help" alone.
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        Usage(stdout);
        return 0;
    }
    if (!std::strcmp(argv[1], "--version")) {
        Version();
        return 0;
    }
    // Dropping two entries strips the program name and the command name; for example
    // "orvendal-tool text 5" calls CmdText(1, {"5"}).
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name)) continue;
        if (AsksForHelp(argc - 2, argv + 2)) {
            std::printf("Usage: orvendal-tool %s\n", c.help);
            return 0;
        }
        return c.run(argc - 2, argv + 2);
    }
    // A leading dash means a mistyped option rather than a mistyped command, so the message names
    // it that way.
    if (argv[1][0] == '-')
        std::fprintf(stderr, "orvendal-tool: unrecognized option '%s'\n", argv[1]);
    else
        std::fprintf(stderr, "orvendal-tool: unknown command '%s'\n", argv[1]);
    std::fprintf(stderr, "Try 'orvendal-tool --help' for more information.\n");
    return 2;
}
