// Reading order of a right-to-left paragraph as the book stores it (visual order, letter-coded):
// which stored character is read first, second, and so on, through the bidirectional algorithm, so
// that numbers, dates and Latin words inside Hebrew text keep their left-to-right order. Shared by
// the export and the tool's text; what a reader then does with the characters is its own business.
#pragma once

#include <cstdint>

// Set in an order entry when the character is shown mirrored (a bracket inside right-to-left text)
// and reads as its mirror image.
constexpr uint32_t kReadMirrored = 0x80000000u;
constexpr uint32_t kReadIndexMask = 0x7FFFFFFFu;

// Fills order[0 .. length - 1]: entry i is the index into `bytes` of the i-th character read, with
// kReadMirrored when it reads mirrored. Returns 0, or -2 when no working memory could be had
// (order is then the plain reversal with every character mirrored).
int ReadingOrder(const uint8_t* bytes, uint32_t length, uint32_t* order);

// The stored byte as a Unicode character in a Hebrew paragraph: letters U+05D0 to U+05EA, 0x7E
// as "{", any other byte itself.
uint32_t StoredHebrewChar(uint8_t b);

// The bracket's mirror image ("(" for ")" and so on), or c itself.
uint32_t MirroredChar(uint32_t c);
