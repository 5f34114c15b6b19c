#include "tools/book_compiler.h"

int CompileBook(const char*, const char*) { return 1; }
