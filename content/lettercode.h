// The stored letter coding of Hebrew text and its conversion into the 16-bit characters that the
// chosen font measures and draws (FontAsciiBase), the Reverse option's run reversal, and typed
// search text back into the stored coding. The shared ConvBuffer itself is declared in
// shell/app_state.h; the callers own the alefOverride protocol around each Hebrew run.
#pragma once

#include <cstdint>

#include "shell/app_state.h"

constexpr int32_t kAlefLatin = 97;      // letters at the Latin lower case: no conversion
constexpr int32_t kAlefCodePage = 224;  // letters in the 8-bit Hebrew code page
constexpr int32_t kAlefUnicode = 1488;  // letters in the Unicode Hebrew block
constexpr uint8_t kFirstLetterByte = 0x61;
constexpr int kLetterCount = 27;  // the alphabet with its five final forms

// Converts at most `length` stored bytes, stopping at the first 0 byte, for the letter code in
// buffer->alefOverride (when buffer is given and that is not 0) or App.FontAsciiBase, and reverses
// the result when App.Flags has kFlagReverse and the code is not 97. The characters are followed by
// a 0 character. With a buffer the result lives in it until the next conversion through it (do not
// free it); without one it is a malloc'ed block of length + 1 characters the caller frees. Returns
// nullptr when no memory could be had; the buffer is then left without chars and capacity 0. A
// negative length converts nothing.
char16_t* ConvertForDisplay(const uint8_t* bytes, ConvBufferRec* buffer, int32_t length);

// Reverses count characters in place into reading order, mirroring ( ) [ ] { }. Returns 0 (it
// needs no working memory, so it cannot fail).
int ReverseRun(char16_t* chars, int32_t count);

// Turns typed text (0-terminated, at most 33 characters are meant) back into the stored coding
// for App.FontAsciiBase and writes it, 0-terminated, to App.SearchString. A run of spaces keeps
// only its last space. Anything beyond 33 written bytes is dropped.
void EncodeSearchText(const char16_t* typed);
