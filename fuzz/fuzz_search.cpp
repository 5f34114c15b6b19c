// The search on arbitrary lessons and patterns: SearchLesson must give exactly what a plain,
// position-by-position reading of the matching rules gives (no memrchr, no quick test), the quick
// test LessonMayMatch must never rule out a lesson with a hit, and text pasted into the search
// dialog (any UTF-16) must come out of VisualSearchText within its buffer, in the letter coding.
// Input: one byte of pattern length (0..33), the pattern, one byte of start offset, then the lesson.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "search/search.h"
#include "search/search_text.h"
#include "shell/app_state.h"

namespace {

// WildcardMatch as the rules read, one position at a time. With anyLast the last pattern byte is an
// edge `?`, which any character matches.
const uint8_t* PlainMatch(const uint8_t* first, const uint8_t* p, int32_t k, const uint8_t* last,
                          int32_t* length, bool anyLast = false) {
    if (k <= 0) return nullptr;
    for (const uint8_t* pos = last; pos >= first; pos--) {
        if (!anyLast && *pos != p[k - 1]) continue;
        int32_t q = k - 2;
        const uint8_t* r = pos - 1;
        bool failed = false;
        while (q >= 0 && r >= first) {
            if (*r == p[q] || p[q] == '?') {
                q--;
                r--;
            } else if (p[q] == '*') {
                int32_t m = 0;
                const uint8_t* t = PlainMatch(first, p, q, r, &m);
                if (!t) return nullptr;
                *length = int32_t(pos - t) + m;
                return pos;
            } else {
                failed = true;
                break;
            }
        }
        if (!failed && q < 0) {
            *length = int32_t(pos - r);
            return pos;
        }
        if (pos == first) break;
    }
    return nullptr;
}

// SearchLesson as the rules read: the records walked by hand. A `*` at either end of the search
// string stands for any run and adds nothing to the hit, unless the string is stars alone; a `?` left
// at its stored end is any one character.
uint16_t PlainSearch(const uint8_t* text, uint16_t start, const uint8_t* p, int32_t k, int32_t* length) {
    int32_t from = 0, to = k;
    while (from < to && p[from] == '*') from++;
    while (to > from && p[to - 1] == '*') to--;
    if (from < to) {
        p += from;
        k = to - from;
    }
    bool anyLast = from < to && k > 1 && p[k - 1] == '?';
    uint32_t off = 0;
    while (text[off]) {
        uint32_t first = off + 2, end = first;
        if ((text[off] & 7) == 7 && (text[off + 1] == 0 || text[off + 2] == 0)) {
            end = off + 2;  // a rule or an empty special record: three bytes, nothing searched
            off += 3;
        } else {
            while (text[end]) end++;
            off = end + 1;
        }
        if (start > end || (start < first && end == first)) continue;
        uint32_t high = start >= first ? start : end - 1;
        const uint8_t* hit = PlainMatch(text + first, p, k, text + high, length, anyLast);
        if (hit) return uint16_t(hit - text);
    }
    return 0;
}

void CheckPasted(const uint8_t* data, size_t size) {
    std::vector<char16_t> typed(size / 2 + 1);
    std::memcpy(typed.data(), data, size / 2 * 2);
    typed[size / 2] = 0;
    char16_t out[34];
    int32_t alef = size % 3 == 0 ? 97 : size % 3 == 1 ? 224 : 1488;
    int32_t n = VisualSearchText(typed.data(), alef, out, 34);
    if (n < 0 || n > 33 || out[n] != 0) std::abort();
    for (int32_t i = 0; i < n; i++)
        if (out[i] < 0x20 || (out[i] > 0xFF && (out[i] < alef || out[i] >= alef + 27))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 0x8000) return 0;
    CheckPasted(data, size);
    int32_t k = data[0] % 34;
    if (size < size_t(k) + 2) return 0;
    std::memset(App.SearchString, 0, sizeof App.SearchString);
    for (int32_t i = 0; i < k; i++) App.SearchString[i] = data[1 + i] ? data[1 + i] : '?';
    uint16_t start = uint16_t(data[1 + k]) * 97;
    // The lesson, ended as LoadLesson ends it: two 0 bytes, which always make an end marker.
    std::vector<uint8_t> text(data + 2 + k, data + size);
    text.insert(text.end(), {0, 0, 0, 0});
    uint16_t hitLength = 0;
    int32_t plainLength = 0;
    uint16_t hit = SearchLesson(text.data(), start, &hitLength);
    uint16_t plain = PlainSearch(text.data(), start, App.SearchString, k, &plainLength);
    if (hit != plain || (hit && hitLength != uint16_t(plainLength))) std::abort();
    if (SearchLesson(text.data(), 0, &hitLength) && !LessonMayMatch(text.data(), uint32_t(text.size())))
        std::abort();
    return 0;
}
