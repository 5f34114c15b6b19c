// orvendal-tool search: every hit of a search string in the book, or the hit Search Again reaches
// from the top of a lesson, with the reader's own search engine. The pattern is given in reading
// order, as a user types it, and put in the stored visual order as the search dialog does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "content/content.h"
#include "content/lettercode.h"
#include "content/records.h"
#include "platform/draw/canvas.h"
#include "platform/draw/gdi.h"
#include "platform/services/system.h"
#include "search/search.h"
#include "search/search_text.h"
#include "shell/app_state.h"
#include "tools/book_compiler.h"
#include "tools/commands.h"
#include "view/article_view.h"

namespace {

constexpr uint32_t kUntilEndMarker = 0xFFFFFFFFu;
constexpr uint32_t kContextBytes = 16;  // bytes of the record shown on each side of a hit

struct SearchOptions {
    const char* pattern = nullptr;
    long from = 0;
    const char* png = nullptr;
    long width = 480, height = 588;
};

int SearchUsage(const char* problem) {
    std::fprintf(stderr, "orvendal-tool search: %s\n", problem);
    std::fprintf(stderr, "usage: orvendal-tool search PATTERN [--from LESSON [-o FILE.png] [--size WxH]]\n");
    return 2;
}

int ParseOptions(int argc, char** argv, SearchOptions* o) {
    for (int i = 0; i < argc; i++) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!o->pattern && (arg[0] != '-' || arg[1] == 0 || !std::strcmp(arg, "--"))) {
            if (!std::strcmp(arg, "--")) {
                if (!value) return SearchUsage("which pattern?");
                arg = argv[++i];
            }
            o->pattern = arg;
            continue;
        }
        if (!value) return SearchUsage("unknown argument or missing value");
        if (!std::strcmp(arg, "--from")) {
            if (!ParseLong(value, 1, 53, &o->from)) return SearchUsage("--from wants a lesson 1..53");
        } else if (!std::strcmp(arg, "-o")) {
            o->png = value;
        } else if (!std::strcmp(arg, "--size")) {
            if (!ParsePair(value, 'x', 1, 0xFFFF, &o->width, &o->height))
                return SearchUsage("--size wants WxH");
        } else {
            return SearchUsage("unknown argument");
        }
        i++;
    }
    if (!o->pattern) return SearchUsage("which pattern?");
    if (o->png && !o->from) return SearchUsage("-o draws the hit of --from LESSON");
    return 0;
}

// The bytes the stored search string takes for `visual`: a run of spaces is stored as one.
int32_t StoredLength(const char16_t* visual) {
    int32_t n = 0;
    for (int32_t i = 0; visual[i]; i++)
        if (visual[i] != u' ' || visual[i + 1] != u' ') n++;
    return n;
}

// Sets App.SearchString from the pattern in reading order. Returns 0, or 2 when nothing is left or
// the pattern is longer than the search string holds (the search dialog takes no more either).
int SetPattern(const char* utf8) {
    size_t n = std::strlen(utf8) + 1;
    char16_t* wide = static_cast<char16_t*>(std::calloc(n, sizeof(char16_t)));
    char16_t* visual = static_cast<char16_t*>(std::calloc(n, sizeof(char16_t)));
    int32_t count = wide && visual ? (Utf8ToUtf16(utf8, wide, int(n)),
                                      VisualSearchText(wide, App.FontAsciiBase, visual, int32_t(n)))
                                   : -1;
    int32_t stored = count > 0 ? StoredLength(visual) : 0;
    if (count > 0 && stored < kSearchStringSize) EncodeSearchText(visual);
    std::free(wide);
    std::free(visual);
    if (count <= 0) return SearchUsage("the pattern holds nothing that can be searched for");
    if (stored >= kSearchStringSize) {
        char problem[96];
        std::snprintf(problem, sizeof problem, "the pattern is too long: %d characters, at most %d", stored,
                      kSearchStringSize - 1);
        return SearchUsage(problem);
    }
    return App.SearchString[0] ? 0 : SearchUsage("the pattern holds nothing that can be searched for");
}

// The line of one hit: lesson, the selection START:END the reader makes, the hit and some of its
// record around it, both in reading order.
void PrintHit(uint16_t lesson, const uint8_t* text, uint16_t last, uint16_t length) {
    uint32_t start = uint32_t(last) - length + 1, end = uint32_t(last) + 1;
    LessonRecord r;
    for (uint32_t off = 0; NextLessonRecord(text, kUntilEndMarker, off, &r) == kWalkRecord; off = r.next) {
        uint32_t first = r.offset + 2, zero = r.textOffset + r.textLength;
        if (end > zero) continue;
        uint32_t from = start - first > kContextBytes ? start - kContextBytes : first;
        uint32_t to = zero - end > kContextBytes ? end + kContextBytes : zero;
        bool hebrew = IsHebrewStyle(r.styleFlags);
        std::printf("%u\t%u:%u\t%s\t%s\n", lesson, start, end,
                    ReadingText(text + start, length, hebrew).c_str(),
                    ReadingText(text + from, to - from, hebrew).c_str());
        return;
    }
}

// Every hit in lesson order, and in each lesson in the order Search Again meets them.
int ListHits() {
    int hits = 0;
    for (uint16_t lesson = 1; lesson <= 53; lesson++) {
        uint8_t* text = LoadLesson(lesson, nullptr);
        if (!text) {
            std::fprintf(stderr, "orvendal-tool: lesson %u cannot be loaded; skipped\n", lesson);
            continue;
        }
        uint16_t length = 0;
        for (uint16_t at = SearchLesson(text, 0, &length); at;
             at = SearchLesson(text, StartBelow(text, uint16_t(at - length + 1)), &length)) {
            PrintHit(lesson, text, at, length);
            hits++;
        }
        std::free(text);
    }
    return hits ? 0 : 1;
}

// Shows the hit in App.View as Search Again does (its lesson laid out, scrolled to, selected and
// the banner drawn) and writes the canvas to `png`. Takes the hit's text over.
int DrawHit(const char* png, Canvas* canvas, const SearchHit& hit) {
    ArticleView* view = App.View;
    if (hit.text != view->text && LayoutLesson(view, hit.text, 1) != kViewOk) {
        std::free(hit.text);
        std::fprintf(stderr, "orvendal-tool: lesson %u: layout failed\n", hit.lesson);
        return 1;
    }
    ScrollToOffset(view, hit.offset);
    view->selStart = uint16_t(hit.offset - hit.length + 1);
    view->selEnd = uint16_t(hit.offset + 1);
    DrawArticle(view, 1);
    HitBanner(view);
    if (WriteCanvasPng(canvas, png) == 0) return 0;
    std::fprintf(stderr, "orvendal-tool: cannot write %s\n", png);
    return 1;
}

// Search Again from the top of lesson `from` in a view of the given size, as the reader runs it;
// the hit is shown in the view and drawn to `png` when asked.
int FirstHitFrom(const SearchOptions& o) {
    uint8_t* text = LoadLesson(int32_t(o.from), nullptr);
    if (!text) {
        std::fprintf(stderr, "orvendal-tool: lesson %ld cannot be loaded\n", o.from);
        return 1;
    }
    Canvas* canvas = CreateCanvas(int32_t(o.width), int32_t(o.height));
    DeviceContext* dc = canvas ? CreateDeviceContext(canvas, 0, 0, nullptr) : nullptr;
    Rect rect = {0, 0, int32_t(o.width), int32_t(o.height)};
    App.View = dc ? CreateArticleView(dc, &rect, App.Font, 100) : nullptr;
    int rc = 1;
    if (App.View && LayoutLesson(App.View, text, 1) == kViewOk) {
        text = nullptr;
        App.Lesson = uint16_t(o.from);
        SearchHit hit;
        if (SearchBook(App.Lesson, App.View->text, SearchStartOffset(), &hit)) {
            PrintHit(hit.lesson, hit.text, hit.offset, hit.length);
            rc = 0;
            if (o.png)
                rc = DrawHit(o.png, canvas, hit);
            else if (hit.text != App.View->text)
                std::free(hit.text);
        }
    } else {
        std::fprintf(stderr, "orvendal-tool: no view for lesson %ld\n", o.from);
    }
    std::free(text);
    DestroyArticleView(App.View, 1);
    App.View = nullptr;
    DestroyDeviceContext(dc);
    DestroyCanvas(canvas);
    return rc;
}

}  // namespace

int CmdSearch(int argc, char** argv) {
    SearchOptions o;
    if (int rc = ParseOptions(argc, argv, &o)) return rc;
    ResetAppState();
    App.FontAsciiBase = kAlefUnicode;
    if (int rc = SetPattern(o.pattern)) return rc;
    return o.from ? FirstHitFrom(o) : ListHits();
}
