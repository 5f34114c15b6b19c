// orvendal-tool book compile: the book's sources into data items (also the bootstrap tool's one command).
#include <cstdio>
#include <cstring>

#include "tools/book_compiler.h"
#include "tools/commands.h"

int CmdBook(int argc, char** argv) {
    if (argc == 4 && !std::strcmp(argv[0], "compile") && !std::strcmp(argv[2], "-o"))
        return CompileBook(argv[1], argv[3]);
    std::fprintf(stderr, "usage: orvendal-tool book compile SRC_DIR -o OUT_DIR\n");
    return 2;
}
