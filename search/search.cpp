// The search engine: the wildcard matcher, one lesson's walk, the book's walk and showing a hit.
// The matcher runs backwards (Hebrew lesson text is stored in visual order, read from higher to
// lower positions): it looks for the pattern's last byte with memrchr and checks the bytes before
// it, so each record is read while it is in the cache and positions that cannot end a hit cost
// nothing.
#include "search/search.h"

#include <cstdlib>
#include <cstring>

#include "calendar/this_week.h"
#include "content/content.h"
#include "content/records.h"
#include "index/navigation.h"
#include "platform/services/system.h"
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
int MatchBefore(const uint8_t* first, const uint8_t* pattern, int32_t count, const uint8_t* pos, int32_t* length) {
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
    if (LayoutLesson(view, hit.text, 1) == kViewOk) return 0;
    std::free(hit.text);
    App.Lesson = oldLesson;
    App.LastPosition = oldPosition;
    App.Flags = oldFlags;
    uint16_t kept = view->firstLine;
    LayoutLesson(view, view->text, 0);
    view->firstLine = kept;
    RedrawView(nullptr, kPaintAll);
    return 1;
}

void ShowHit(ArticleView* view, uint16_t offset, uint16_t length) {
    ScrollToOffset(view, offset);
    RedrawView(nullptr, kPaintAll);
    view->selStart = uint16_t(offset - length + 1);
    view->selEnd = uint16_t(offset + 1);
    DrawArticle(view, 1);
    UpdateBookmarkCheck(App.MainWindow, 1);
    HitBanner(view);
}

// The lesson after i, from 53 back to 1.
uint16_t NextLessonAfter(uint16_t i) {
    return i >= kLessonCount ? 1 : uint16_t(i + 1);
}

}  // namespace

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
    ParagraphSpan span;
    uint32_t next = 0;
    for (uint32_t off = 0; NextParagraphSpan(text, off, &span, &next); off = next) {
        if (start > span.end) continue;
        if (start < span.first && span.end == span.first) continue;  // nothing to search
        uint32_t high = start >= span.first ? start : span.end - 1;
        int32_t n = 0;
        const uint8_t* hit = WildcardMatch(text + span.first, App.SearchString, count, text + high, &n);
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
        uint8_t* other = LoadLesson(i, nullptr);
        if (!other) continue;
        if ((at = SearchLesson(other, 0, &length)) != 0) {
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
