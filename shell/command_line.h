// The reader's command line: "/today", which opens This Week's lesson, and the
// --help and --version every desktop program answers. This file only reads the arguments and prints
// the texts; start-up decides what to do with the result.
#pragma once

#include <cstdio>

enum CommandLineAction : int {
    kRunReader = 0,   // start (or hand over to) the reader; "/today" is read again by start-up
    kShowHelp = 1,    // --help: the usage text went to standard output
    kShowVersion = 2, // --version: the version text went to standard output
    kBadUsage = 3,    // an unknown option: a message went to standard error; exit status 2
};

// Looks at the arguments without changing them. Prints the help, version or error text on `out` or
// `err` as the action says, and returns the action.
CommandLineAction ReadCommandLine(int argc, char** argv, FILE* out, FILE* err);
