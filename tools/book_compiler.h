// The book compiler: turns the book's UTF-8 sources (book/README.md gives the format) into the
// stored lesson and index records, compressed as data items with their resource headers.
#pragma once

// Compiles every lesson in SRC_DIR/lessons and SRC_DIR/index.txt, writing OUT_DIR/<id>.res for
// ids 1001..1053 and 32767. Prints each refusal as "file:line: reason" on standard error.
// Returns 0, or 1 when any source was refused or a file could not be written.
int CompileBook(const char* srcDir, const char* outDir);
