// The subcommands of orvendal-tool. Each takes the arguments after its own name and returns the
// process exit code (0 success, 1 failure, 2 bad usage).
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
