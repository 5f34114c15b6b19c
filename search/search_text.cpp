// Reading order to visual order for search text, through FriBidi.
#include "search/search_text.h"

#include <fribidi.h>

#include <cstdlib>

#include "platform/services/alloc.h"

namespace {

constexpr char16_t kFirstHebrewLetter = 0x05D0;
constexpr char16_t kLastHebrewLetter = 0x05EA;

// Punctuation the letter coding has no place for, in the plain form the book is written with.
struct PlainForm {
    char16_t from;
    char16_t to;
};
const PlainForm kPlainForms[] = {
    {0x05F3, '\''}, {0x05F4, '"'},  {0x05BE, '-'}, {0x05C3, ':'}, {0x2013, '-'}, {0x2014, '-'},
    {0x2018, '\''}, {0x2019, '\''}, {0x201C, '"'}, {0x201D, '"'}, {0x00A0, ' '},
};

bool IsHebrewLetter(uint32_t c) {
    return c >= kFirstHebrewLetter && c <= kLastHebrewLetter;
}

// The character as the coding can hold it, or 0 when it is dropped.
char16_t Storable(char16_t c) {
    for (const PlainForm& p : kPlainForms)
        if (c == p.from) return p.to;
    if (c == '\t' || c == '\n' || c == '\r') return ' ';
    if (c < 0x20 || c == 0x7F) return 0;
    if (c > 0xFF && !IsHebrewLetter(c)) return 0;  // points, cantillation, marks, other scripts
    return c;
}

// The storable characters of `logical`, at most `limit` of them from its start, without white
// space at either end. Returns the count.
int32_t KeepStorable(const char16_t* logical, int32_t limit, FriBidiChar* kept) {
    int32_t n = 0;
    for (const char16_t* p = logical; *p && n < limit; p++) {
        char16_t c = Storable(*p);
        if (!c || (c == ' ' && n == 0)) continue;
        kept[n++] = c;
    }
    while (n > 0 && kept[n - 1] == ' ') n--;
    return n;
}

}  // namespace

char16_t SearchTextChar(char16_t c, int32_t alef) {
    c = Storable(c);
    return IsHebrewLetter(c) ? char16_t(alef + int32_t(c - kFirstHebrewLetter)) : c;
}

int32_t VisualSearchText(const char16_t* logical, int32_t alef, char16_t* out, int32_t capacity) {
    if (capacity <= 0) return 0;
    out[0] = 0;
    size_t length = 0;
    while (logical[length]) length++;
    FriBidiChar* kept = static_cast<FriBidiChar*>(AllocMemory((length + 1) * sizeof(FriBidiChar)));
    FriBidiChar* visual = static_cast<FriBidiChar*>(AllocMemory((length + 1) * sizeof(FriBidiChar)));
    int32_t written = -1;
    if (kept && visual) {
        int32_t n = KeepStorable(logical, capacity - 1, kept);
        FriBidiParType direction = FRIBIDI_PAR_RTL;
        if (n == 0 || fribidi_log2vis(kept, n, &direction, visual, nullptr, nullptr, nullptr)) {
            written = 0;
            for (int32_t i = 0; i < n; i++) {
                FriBidiChar c = visual[i];
                out[written++] =
                    IsHebrewLetter(c) ? char16_t(alef + int32_t(c - kFirstHebrewLetter)) : char16_t(c);
            }
            out[written] = 0;
        }
    }
    std::free(kept);
    std::free(visual);
    return written;
}
