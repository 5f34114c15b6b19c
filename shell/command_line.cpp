/*
 * Reads the arguments in two passes. The first pass returns at the first --help or --version
 * wherever it stands and prints its text on out. Only when neither appears does the second pass
 * report the first argument other than "/today" on err, as an option when it starts with '-' and
 * otherwise as an argument. Null entries are skipped in both passes.
 */
#include "shell/command_line.h"

#include <cstring>
#include <strings.h>

namespace {

void PrintHelp(FILE* out) {
    std::fputs("Usage: orvendal [/today]\n"
               "Read the lessons of the book, one at a time, right to left.\n"
               "\n"
               "  /today      open the lesson of this week's portion, even if another was\n"
               "              chosen last time\n"
               "  --help      show this text and exit\n"
               "  --version   show the version and exit\n"
               "\n"
               "A second start hands over to the reader that is already running.\n"
               "Display: the Wayland compositor named by WAYLAND_DISPLAY (or\n"
               "$XDG_RUNTIME_DIR/wayland-0) when one is reachable, else the X display named\n"
               "by DISPLAY; ORVENDAL_BACKEND=wayland or ORVENDAL_BACKEND=x11 chooses.\n"
               "Settings: $XDG_CONFIG_HOME/orvendal/settings.reg (default ~/.config), or the\n"
               "file named by ORVENDAL_SETTINGS.\n",
               out);
}

void PrintVersion(FILE* out) {
    std::fputs("orvendal (Orvendal) " ORV_VERSION "\n"
               "Copyright (C) 2026 the Orvendal developers.\n",
               out);
}

}  // namespace

CommandLineAction ReadCommandLine(int argc, char** argv, FILE* out, FILE* err) {
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (!arg) continue;
        if (!std::strcmp(arg, "--help")) {
            PrintHelp(out);
            return kShowHelp;
        }
        if (!std::strcmp(arg, "--version")) {
            PrintVersion(out);
            return kShowVersion;
        }
    }
    // Because the first pass wins, "orvendal /x --version" prints the version and reports no
    // error.
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        // strcasecmp lets "/TODAY" or "/Today" pass as well.
        if (!arg || !strcasecmp(arg, "/today")) continue;
        if (arg[0] == '-')
            std::fprintf(err, "orvendal: unrecognized option '%s'\n", arg);
        else
            std::fprintf(err, "orvendal: unexpected argument '%s'\n", arg);
        std::fputs("Try 'orvendal --help' for more information.\n", err);
        return kBadUsage;
    }
    return kRunReader;
}
