// The book compiler: turns the book's UTF-8 sources (book/README.md gives the format) into the
// stored lesson and index records, compressed as data items with their resource headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Compiles every lesson in SRC_DIR/lessons and SRC_DIR/index.txt, writing OUT_DIR/<id>.res for
// ids 1001..1053 and 32767. Prints each refusal as "file:line: reason" on standard error.
// Returns 0, or 1 when any source was refused or a file could not be written.
int CompileBook(const char* srcDir, const char* outDir);

// One lesson's source compiled to its decompressed record bytes (with the end marker).
// titles[n] is lesson n's title text (UTF-8, logical order) for @toc; lessons without a title
// are empty. Returns 0, or 1 after printing the refusals as "name:line: reason".
int CompileLessonSource(const std::string& source, const char* name, const std::vector<std::string>& titles,
                        std::vector<uint8_t>* out);
int CompileIndexSource(const std::string& source, const char* name, std::vector<uint8_t>* out);

// A Hebrew paragraph (UTF-8, reading order) in its stored form: visual order, letter-coded.
// Returns 0, or 1 with the reason in *why.
int EncodeHebrewParagraph(const std::string& utf8, std::vector<uint8_t>* out, std::string* why);
// Stored Hebrew bytes (visual order, letter-coded) back to UTF-8 in reading order.
std::string DecodeHebrewParagraph(const uint8_t* bytes, uint32_t length);
// A stored paragraph's text back to UTF-8 in reading order: Hebrew as above, any other as Latin-1.
std::string ReadingText(const uint8_t* bytes, uint32_t length, bool hebrew);

// A decompressed lesson in reading order, UTF-8, one paragraph per line: a rule as a line of
// hyphens, a link as its text. Returns 0, or -4 when the records are damaged.
int LessonText(const uint8_t* text, uint32_t length, std::string* out);
