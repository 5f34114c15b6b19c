// The search engine: the wildcard matcher, one lesson's walk, the book's walk and showing a hit.
// The matcher runs backwards (Hebrew lesson text is stored in visual order, read from higher to
// lower positions): it looks for the pattern's last byte with memrchr and checks the bytes before
// it, so each record is read while it is in the cache and positions that cannot end a hit cost
// nothing.
#include "search/search.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "calendar/this_week.h"
#include "content/content.h"
#include "content/records.h"
#include "index/navigation.h"
#include "platform/services/resources.h"
#include "platform/services/system.h"
#include "platform/window/window.h"
#include "shell/app_state.h"
#include "shell/menubar.h"
#include "view/article_view.h"
#include "view/host.h"

namespace {

constexpr uint32_t kUntilEndMarker = 0xFFFFFFFFu;
constexpr int kMatchHit = 1;
constexpr int kMatchNextPosition = 0;
constexpr int kMatchNone = -1;  // the part before a * was not found: no hit at any lower position

int32_t SearchStringLength() {
    int32_t n = 0;
    while (n < kSearchStringSize - 1 && App.SearchString[n]) n++;
    return n;
}

// Checks the pattern bytes before the last one backwards from `pos - 1`, the last having matched
// at pos. Stores the hit's length in *length on a hit.
int MatchBefore(const uint8_t* first, const uint8_t* pattern, int32_t count, const uint8_t* pos,
                int32_t* length) {
    int32_t q = count - 2;
    ptrdiff_t r = (pos - first) - 1;  // text index from first
    for (; q >= 0 && r >= 0; q--, r--) {
        uint8_t p = pattern[q];
        if (first[r] == p || p == '?') continue;
        if (p != '*') return kMatchNextPosition;
        // The * takes the nearest occurrence of the part before it, at or below r.
        int32_t m = 0;
        const uint8_t* t = WildcardMatch(first, pattern, q, first + r, &m);
        if (!t) return kMatchNone;
        *length = int32_t(pos - t) + m;
        return kMatchHit;
    }
    if (q >= 0) return kMatchNextPosition;  // the text ran out first
    *length = int32_t((pos - first) - r);
    return kMatchHit;
}

// The search string as the matcher takes it. A `*` at either end stands for any run, none
// included, so it adds nothing to what must match and goes; a pattern of stars alone stays
// literal. A `?` left at the stored end (the reading start of the word) is any one character.
struct EdgePattern {
    const uint8_t* bytes;
    int32_t count;
    bool anyLast;  // the last byte is an edge `?`
};

EdgePattern TrimEdges(const uint8_t* pattern, int32_t count) {
    int32_t first = 0, end = count;
    while (first < end && pattern[first] == '*') first++;
    while (end > first && pattern[end - 1] == '*') end--;
    if (first == end) return {pattern, count, false};
    return {pattern + first, end - first, end - first > 1 && pattern[end - 1] == '?'};
}

// WildcardMatch for a whole search string, whose last byte may be an edge `?`: then every position
// down from `last` may end the hit.
const uint8_t* MatchEdgePattern(const uint8_t* first, const EdgePattern& p, const uint8_t* last,
                                int32_t* length) {
    if (!p.anyLast) return WildcardMatch(first, p.bytes, p.count, last, length);
    for (ptrdiff_t at = last - first; at >= 0; at--) {
        int rc = MatchBefore(first, p.bytes, p.count, first + at, length);
        if (rc == kMatchNone) return nullptr;
        if (rc == kMatchHit) return first + at;
    }
    return nullptr;
}

uint16_t NoHit(uint16_t* length) {
    if (length) *length = 0;
    return 0;
}

// The top line of the view (the record where the walk from firstLine reaches 0) and the record
// after it. A firstLine on the blank unit below a double-spaced line takes that line as the top.
void TopLines(const ArticleView* view, const LineRec** top, const LineRec** next) {
    const LineRec* line = view->lines;
    int32_t count = view->firstLine;
    while (line->flags) {
        int32_t units = HasBlankLineAfter(line->flags) ? 2 : 1;
        if (count < units) break;
        count -= units;
        line++;
    }
    *top = line;
    // The terminator has no record after it.
    *next = line->flags ? line + 1 : line;
}

// A hit in another lesson becomes the current lesson in the view. Returns 0, or 1 when the layout
// refused the text: the text is released and the view, App.Lesson and App.Flags are as before.
int TakeHitLesson(ArticleView* view, const SearchHit& hit) {
    uint16_t oldLesson = App.Lesson, oldPosition = App.LastPosition;
    uint32_t oldFlags = App.Flags;
    SetLesson(hit.lesson, true);
    if (LayOutLessonText(nullptr, view, hit.text, oldLesson, oldFlags) == 0) return 0;
    App.LastPosition = oldPosition;
    return 1;
}

void ShowHit(ArticleView* view, uint16_t offset, uint16_t length) {
    ScrollToOffset(view, offset);
    RedrawView(nullptr, kPaintAll);
    view->selStart = uint16_t(offset - length + 1);
    view->selEnd = uint16_t(offset + 1);
    DrawArticle(view, 1);
    UpdateBookmarkCheck(App.MainWindow, 1);
    // A paint still pending (the window's first, or one a closed menu left) would draw the view
    // over the banner: let it run first.
    UpdateWindow(App.MainWindow);
    HitBanner(view);
}

// The lesson after i, from 53 back to 1.
uint16_t NextLessonAfter(uint16_t i) {
    return i >= kLessonCount ? 1 : uint16_t(i + 1);
}

// The pattern's tail, the bytes after its last * (all of it without one): they lie at fixed
// distances from a hit's last byte, and each is a literal or ?.
struct PatternTail {
    const uint8_t* pattern;
    int32_t count;
    int32_t start;     // index of the tail's first byte
    int32_t farthest;  // index of its first literal (count - 1 when the last byte is the only one)
    int32_t near;      // index of the literal before the last byte, nearest to it (else count - 1)
};

PatternTail TailOf(const uint8_t* pattern, int32_t count) {
    PatternTail t = {pattern, count, count - 1, count - 1, count - 1};
    while (t.start > 0 && pattern[t.start - 1] != '*') t.start--;
    for (int32_t j = count - 1; j >= t.start; j--)
        if (pattern[j] != '?' || j == count - 1) t.farthest = j;
    for (int32_t j = count - 2; j > t.farthest && t.near == count - 1; j--)
        if (pattern[j] != '?') t.near = j;
    return t;
}

bool TailMatchesAt(const PatternTail& t, const uint8_t* text, uint32_t pos) {
    uint32_t span = uint32_t(t.count - 1 - t.start);
    if (pos < span) return false;
    for (int32_t q = t.start; q < t.count; q++) {
        uint8_t p = t.pattern[q];
        if (p != '?' && text[pos - uint32_t(t.count - 1 - q)] != p) return false;
    }
    return true;
}

// The candidates for a tail hit: positions holding the last byte with the farthest literal at its
// distance d before it and the nearest literal at its own. Each scanner checks the positions from `pos` on, a
// block at a time, and returns 1 when the tail matches at one, 0 when none did, leaving *pos where the blocks
// ended.
#if defined(__x86_64__)
__attribute__((target("avx2"))) inline uint32_t CandidatesAvx2(const uint8_t* at, uint32_t d, uint32_t dn,
                                                               __m256i wantLast, __m256i wantFar,
                                                               __m256i wantNear) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - d));
    __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - dn));
    __m256i both = _mm256_and_si256(_mm256_cmpeq_epi8(a, wantLast), _mm256_cmpeq_epi8(b, wantFar));
    return uint32_t(_mm256_movemask_epi8(_mm256_and_si256(both, _mm256_cmpeq_epi8(c, wantNear))));
}

__attribute__((target("avx2"))) int ScanTailAvx2(const PatternTail& t, const uint8_t* text, uint32_t length,
                                                 uint32_t d, uint32_t* pos) {
    __m256i wantLast = _mm256_set1_epi8(char(t.pattern[t.count - 1]));
    __m256i wantFar = _mm256_set1_epi8(char(t.pattern[t.farthest]));
    __m256i wantNear = _mm256_set1_epi8(char(t.pattern[t.near]));
    uint32_t dn = uint32_t(t.count - 1 - t.near);
    uint32_t at = *pos;
    // Two blocks a step: most steps find no candidate and cost one test.
    for (; at + 64 <= length; at += 64) {
        uint64_t mask = CandidatesAvx2(text + at, d, dn, wantLast, wantFar, wantNear) |
                        uint64_t(CandidatesAvx2(text + at + 32, d, dn, wantLast, wantFar, wantNear)) << 32;
        for (; mask; mask &= mask - 1)
            if (TailMatchesAt(t, text, at + uint32_t(__builtin_ctzll(mask)))) return 1;
    }
    *pos = at;
    return 0;
}

int ScanTailSse2(const PatternTail& t, const uint8_t* text, uint32_t length, uint32_t d, uint32_t* pos) {
    __m128i wantLast = _mm_set1_epi8(char(t.pattern[t.count - 1]));
    __m128i wantFar = _mm_set1_epi8(char(t.pattern[t.farthest]));
    __m128i wantNear = _mm_set1_epi8(char(t.pattern[t.near]));
    uint32_t dn = uint32_t(t.count - 1 - t.near);
    uint32_t at = *pos;
    for (; at + 16 <= length; at += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at - d));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at - dn));
        __m128i both = _mm_and_si128(_mm_cmpeq_epi8(a, wantLast), _mm_cmpeq_epi8(b, wantFar));
        uint32_t mask = uint32_t(_mm_movemask_epi8(_mm_and_si128(both, _mm_cmpeq_epi8(c, wantNear))));
        for (; mask; mask &= mask - 1)
            if (TailMatchesAt(t, text, at + uint32_t(__builtin_ctz(mask)))) return 1;
    }
    *pos = at;
    return 0;
}
#endif

// Whether the tail matches anywhere in text[0, length).
bool TailOccurs(const PatternTail& t, const uint8_t* text, uint32_t length) {
    uint8_t last = t.pattern[t.count - 1], far = t.pattern[t.farthest];
    uint32_t d = uint32_t(t.count - 1 - t.farthest);
    uint32_t pos = d;
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 ? ScanTailAvx2(t, text, length, d, &pos) : ScanTailSse2(t, text, length, d, &pos)) return true;
#endif
    for (; pos < length; pos++)
        if (text[pos] == last && text[pos - d] == far && TailMatchesAt(t, text, pos)) return true;
    return false;
}

// A lesson loaded with its length, as LoadLesson loads it.
uint8_t* LoadLessonBytes(uint16_t lesson, uint32_t* length) {
    uint32_t size = 0;
    const uint8_t* bytes = FindResourceBytes(RT_RCDATA, uint16_t(lesson + 1000), &size);
    return bytes ? UnpackDataItem(bytes, size, length, nullptr) : nullptr;
}

}  // namespace

int LessonMayMatch(const uint8_t* text, uint32_t length) {
    int32_t count = SearchStringLength();
    if (!text || count == 0) return 0;
    // Trailing wildcards only widen what matches: the rest must be in the lesson all the same.
    EdgePattern edges = TrimEdges(App.SearchString, count);
    const uint8_t* pattern = edges.bytes;
    count = edges.count;
    if (edges.anyLast)
        while (count > 0 && (pattern[count - 1] == '?' || pattern[count - 1] == '*')) count--;
    if (count == 0) return 1;
    PatternTail tail = TailOf(pattern, count);
    // Every literal before the tail must be somewhere in the lesson too.
    for (int32_t q = 0; q + 1 < tail.start; q++)
        if (pattern[q] != '*' && pattern[q] != '?' && !std::memchr(text, pattern[q], length)) return 0;
    return TailOccurs(tail, text, length) ? 1 : 0;
}

int NextParagraphSpan(const uint8_t* text, uint32_t offset, ParagraphSpan* span, uint32_t* next) {
    LessonRecord r;
    if (NextLessonRecord(text, kUntilEndMarker, offset, &r) != kWalkRecord) return 0;
    span->first = r.offset + 2;
    span->end = r.textOffset + r.textLength;
    *next = r.next;
    return 1;
}

const uint8_t* WildcardMatch(const uint8_t* first, const uint8_t* pattern, int32_t count, const uint8_t* last,
                             int32_t* length) {
    if (count <= 0 || !first || !last || last < first) return nullptr;
    uint8_t tail = pattern[count - 1];
    size_t span = size_t(last - first) + 1;
    int32_t found = 0;
    while (span > 0) {
        const uint8_t* pos = static_cast<const uint8_t*>(memrchr(first, tail, span));
        if (!pos) return nullptr;
        int rc = MatchBefore(first, pattern, count, pos, &found);
        if (rc == kMatchNone) return nullptr;
        if (rc == kMatchHit) {
            if (length) *length = found;
            return pos;
        }
        span = size_t(pos - first);
    }
    return nullptr;
}

uint16_t SearchLesson(const uint8_t* text, uint16_t start, uint16_t* length) {
    int32_t count = SearchStringLength();
    if (!text || count == 0) return NoHit(length);
    EdgePattern pattern = TrimEdges(App.SearchString, count);
    ParagraphSpan span;
    uint32_t next = 0;
    for (uint32_t off = 0; NextParagraphSpan(text, off, &span, &next); off = next) {
        if (start > span.end) continue;
        if (start < span.first && span.end == span.first) continue;  // nothing to search
        uint32_t high = start >= span.first ? start : span.end - 1;
        int32_t n = 0;
        const uint8_t* hit = MatchEdgePattern(text + span.first, pattern, text + high, &n);
        if (hit) {
            if (length) *length = uint16_t(n);
            return uint16_t(hit - text);
        }
    }
    return NoHit(length);
}

uint16_t SearchStartOffset() {
    const ArticleView* view = App.View;
    if (!view || !view->lines) return 0xFFFF;
    const LineRec *top, *next;
    TopLines(view, &top, &next);
    uint32_t end = uint32_t(top->offset) + top->length;
    bool outside = view->selEnd < top->offset || view->selEnd > end;
    if (outside && view->firstLine < view->scrollLimit) return uint16_t(end - 1);
    if (view->selStart == top->offset) {
        // Below the last line there is nothing more in this lesson.
        if (!next->flags) return 0xFFFF;
        return uint16_t(next->offset + next->length);
    }
    return StartBelow(view->text, view->selStart);
}

uint16_t StartBelow(const uint8_t* text, uint16_t hitStart) {
    ParagraphSpan span;
    uint32_t next = 0;
    for (uint32_t off = 0; text && NextParagraphSpan(text, off, &span, &next); off = next) {
        if (hitStart > span.end) continue;
        // A hit at its record's first byte leaves nothing below it there: go on at the next
        // record, not at this one's header bytes (which would search the record again).
        if (hitStart == span.first) return uint16_t(next);
        break;
    }
    return uint16_t(hitStart - 1);
}

int SearchBook(uint16_t current, const uint8_t* text, uint16_t start, SearchHit* hit) {
    if (!App.SearchString[0]) return 0;
    uint16_t length = 0, at = 0;
    if (text && (at = SearchLesson(text, start, &length)) != 0) {
        *hit = SearchHit{current, const_cast<uint8_t*>(text), at, length};
        return 1;
    }
    // current + 1 .. 53, then 1 .. current - 1; all 53 when current is outside the book.
    bool inBook = current >= 1 && current <= kLessonCount;
    uint16_t i = inBook ? current : kLessonCount;
    for (int step = 0; step < kLessonCount - (inBook ? 1 : 0); step++) {
        i = NextLessonAfter(i);
        uint32_t size = 0;
        uint8_t* other = LoadLessonBytes(i, &size);
        if (!other) continue;
        if (LessonMayMatch(other, size) && (at = SearchLesson(other, 0, &length)) != 0) {
            *hit = SearchHit{i, other, at, length};
            return 1;
        }
        std::free(other);
    }
    if (text && (at = SearchLesson(text, 0, &length)) != 0) {
        *hit = SearchHit{current, const_cast<uint8_t*>(text), at, length};
        return 1;
    }
    return 0;
}

int SearchAgain(PlatformWindow* owner) {
    ArticleView* view = App.View;
    if (!App.SearchString[0] || !view) return 0;
    SearchHit hit;
    if (!SearchBook(App.Lesson, view->text, view->text ? SearchStartOffset() : 0, &hit)) {
        MessageBox(owner, u"Not Found!", u"Orvendal", MB_OK);
        return 0;
    }
    if (hit.text != view->text && TakeHitLesson(view, hit) != 0) return 0;
    ShowHit(view, hit.offset, hit.length);
    return 1;
}
