// Text as other programs put it on the system clipboard and take it from there: UTF-8 bytes of any
// length and any validity, turned into the clipboard's UTF-16 text and back. No terminators are
// added; a zero byte is kept as data, a zero unit ends the UTF-16 text.
#pragma once

#include <cstddef>
#include <string>

// UTF-16 units up to the first zero unit (or `units`), as UTF-8. A surrogate without its pair
// becomes U+FFFD.
std::string Utf16BytesToUtf8(const char16_t* text, size_t units);
// UTF-8 bytes as UTF-16. Every byte sequence that is not well-formed UTF-8 (stray continuation
// bytes, overlong forms, surrogates, codes past U+10FFFF, a sequence cut off by the end) becomes one
// U+FFFD per maximal ill-formed part, so no input is refused or read past its end.
std::u16string Utf8BytesToUtf16(const std::string& bytes);
// The same into `out`, which has room for n units (never more are needed); returns the units written.
size_t Utf8ToUtf16Units(const char* bytes, size_t n, char16_t* out);
