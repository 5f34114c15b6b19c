// The subcommands of orvendal-tool and the reading of numbers they share. Each subcommand takes the
// arguments after its own name and returns the process exit code (0 success, 1 failure, 2 bad usage).
#pragma once

int CmdResource(int argc, char** argv);      // tools/cmd_content.cpp
int CmdVerify(int argc, char** argv);        // tools/cmd_content.cpp
int CmdBook(int argc, char** argv);          // tools/cmd_book.cpp: book compile
int CmdText(int argc, char** argv);          // tools/cmd_book.cpp
int CmdStats(int argc, char** argv);         // tools/cmd_book.cpp
int CmdThisWeek(int argc, char** argv);      // tools/cmd_calendar.cpp
int CmdCalendarTable(int argc, char** argv); // tools/cmd_calendar.cpp
int CmdRender(int argc, char** argv);        // tools/cmd_render.cpp
int CmdExport(int argc, char** argv);        // tools/cmd_export.cpp
int CmdIcon(int argc, char** argv);          // tools/cmd_icon.cpp
int CmdIndex(int argc, char** argv);         // tools/cmd_index.cpp
int CmdSearch(int argc, char** argv);        // tools/cmd_search.cpp
int CmdFonts(int argc, char** argv);         // tools/cmd_fonts.cpp

// A whole decimal number in [low, high] ending at `stop` (0: at the string's end); on success *value
// holds it and *rest, when given, points just past the stop. False leaves both untouched.
// (tools/cmd_args.cpp)
bool ParseLong(const char* text, long low, long high, long* value, char stop = 0,
               const char** rest = nullptr);
// Two such numbers with `separator` between them ("480x800", "10:20").
bool ParsePair(const char* text, char separator, long low, long high, long* a, long* b);
