// Search text as people give it, in reading order (pasted into the search dialog, or written on
// orvendal-tool's command line), turned into the visual order in which lesson text is stored and
// the on-screen keyboard types. The stored coding itself (EncodeSearchText) is content/lettercode.h.
#pragma once

#include <cstdint>

// Converts 0-terminated text in reading order into the characters the search dialog's edit box
// shows for letter code `alef`: the bidirectional algorithm (right-to-left paragraph) puts it in
// visual order, Hebrew letters become alef + their index, Hebrew punctuation and typographic
// quotes and dashes their plain forms, white space a space, and what the letter coding cannot hold
// (vowel points, cantillation, other characters above U+00FF, control characters) is dropped, as
// is white space at either end. Of a longer text the first capacity - 1 characters that are kept
// (in reading order, after the dropping) are taken; writes them and a 0 to out and returns how
// many, or -1 when no working memory could be had (out is then empty).
int32_t VisualSearchText(const char16_t* logical, int32_t alef, char16_t* out, int32_t capacity);

// One typed character as the edit box shows it for letter code `alef`: a Hebrew letter becomes
// alef + its index, Hebrew punctuation and typographic quotes and dashes their plain forms, white
// space a space; 0 for what the letter coding cannot hold.
char16_t SearchTextChar(char16_t c, int32_t alef);
