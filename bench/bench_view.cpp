// The article view's speed on the built-in book: LayoutLesson of every lesson at view widths 240, 480
// and 1080 (one benchmark per lesson and width, with the lesson's size and line count as counters),
// DrawArticle of a full 480x720 page with clearing, and a resize that keeps the reader's place. The fonts are
// the default Hebrew face at the built-in sizes, warmed up before timing. Without a built-in book the lessons
// are generated stand-ins of the same shape, and the label says so.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "content/content.h"
#include "platform/draw/canvas.h"
#include "platform/draw/gdi.h"
#include "platform/services/resources.h"
#include "shell/app_state.h"
#include "view/article_view.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kLessons = 53;
constexpr int32_t kWidths[] = {240, 480, 1080};

// A lesson-like text: a title, then body paragraphs of Hebrew words, rules and back links.
Bytes GeneratedLesson(uint32_t seed, size_t approxSize) {
    std::mt19937 rng(seed);
    Bytes t = {0xDC, 0x00, 'a', 'b', 'c', ' ', 'd', 'e', 0};
    while (t.size() < approxSize) {
        uint32_t kind = rng() % 12;
        if (kind == 0) {
            t.insert(t.end(), {0xC7, 0xD2, 0});
            continue;
        }
        t.insert(t.end(), {uint8_t(kind < 6 ? 0xB1 : 0xB2), uint8_t(kind < 6 ? 0 : 12), '.'});
        int words = 10 + int(rng() % 90);
        for (int k = 0; k < words; k++) {
            if (k) t.push_back(rng() % 9 ? ' ' : ',');
            int n = 2 + int(rng() % 6);
            for (int c = 0; c < n; c++) t.push_back(uint8_t(0x61 + rng() % 27));
        }
        t.push_back(0);
    }
    t.insert(t.end(), {0xC7, 0xA0, 0xFF, 0xFF, '<', '<', '<', 0, 0, 0});
    return t;
}

struct Book {
    std::vector<Bytes> lessons;  // index 0 is lesson 1; each ends with its end marker and a spare 0
    bool generated = false;
    int largest = 0;
};

const Book& TheBook() {
    static Book book;
    if (!book.lessons.empty()) return book;
    uint32_t size = 0;
    book.generated = FindResourceBytes(RT_RCDATA, 1001, &size) == nullptr;
    for (int n = 1; n <= kLessons; n++) {
        Bytes text;
        int32_t error = 0;
        uint32_t length = 0;
        const uint8_t* item =
            book.generated ? nullptr : FindResourceBytes(RT_RCDATA, uint16_t(1000 + n), &size);
        uint8_t* loaded = item ? UnpackDataItem(item, size, &length, &error) : nullptr;
        if (loaded) {
            text.assign(loaded, loaded + length + 1);
            text.push_back(0);
            std::free(loaded);
        } else {
            text = GeneratedLesson(uint32_t(n), 2000 + size_t(n) * 600);
        }
        book.lessons.push_back(text);
        if (text.size() > book.lessons[book.largest].size()) book.largest = n - 1;
    }
    return book;
}

// A canvas, a device context and a view with its fonts and glyphs warmed up on the lesson.
struct Stage {
    Canvas* canvas;
    DeviceContext* dc;
    ArticleView* view;
    uint8_t* text;

    // width and height are logical pixels; the canvas has `scale` (in 120ths) device pixels to each.
    Stage(const Bytes& lesson, int32_t width, int32_t height, int32_t scale = kScaleOne) {
        ResetAppState();
        App.FontAsciiBase = 1488;
        canvas = CreateCanvas(DeviceCoord(width, scale), DeviceCoord(height, scale));
        canvas->scale = scale;
        dc = CreateDeviceContext(canvas, 0, 0, nullptr);
        FontDesc font = {};
        Rect rect = {0, 0, width, height};
        view = CreateArticleView(dc, &rect, font, 100);
        text = static_cast<uint8_t*>(std::malloc(lesson.size()));
        std::memcpy(text, lesson.data(), lesson.size());
        LayoutLesson(view, text, 0);
        DrawArticle(view, 1);
    }
    ~Stage() {
        DestroyArticleView(view, 1);  // releases the text too
        DestroyDeviceContext(dc);
        DestroyCanvas(canvas);
    }
};

void BM_LayoutLesson(benchmark::State& state) {
    const Book& book = TheBook();
    int lesson = int(state.range(0));
    int32_t width = int32_t(state.range(1));
    const Bytes& bytes = book.lessons[size_t(lesson - 1)];
    Stage stage(bytes, width, 720);
    for (auto _ : state) benchmark::DoNotOptimize(LayoutLesson(stage.view, stage.text, 0));
    state.counters["bytes"] = double(bytes.size());
    state.counters["lines"] = stage.view->recordCount;
    state.counters["s_per_byte"] =
        benchmark::Counter(double(bytes.size()) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(book.generated ? "generated" : (lesson - 1 == book.largest ? "largest" : ""));
}

void LessonsAndWidths(benchmark::internal::Benchmark* b) {
    for (int32_t w : kWidths)
        for (int n = 1; n <= kLessons; n++) b->Args({n, w});
}

// The whole book at one width: the sum over lessons, for the growth with width.
void BM_LayoutBook(benchmark::State& state) {
    const Book& book = TheBook();
    int32_t width = int32_t(state.range(0));
    std::vector<Stage*> stages;
    size_t bytes = 0;
    for (const Bytes& lesson : book.lessons) {
        stages.push_back(new Stage(lesson, width, 720));
        bytes += lesson.size();
    }
    for (auto _ : state)
        for (Stage* s : stages) benchmark::DoNotOptimize(LayoutLesson(s->view, s->text, 0));
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
    for (Stage* s : stages) delete s;
    state.SetLabel(book.generated ? "generated" : "");
}

// A full 480x720 page with clearing, at the top of the largest lesson and in its middle.
void BM_DrawPage(benchmark::State& state) {
    const Book& book = TheBook();
    Stage stage(book.lessons[size_t(book.largest)], 480, 720);
    stage.view->viewFlags = kViewShowBackLink;
    stage.view->firstLine = uint16_t(state.range(0) ? stage.view->scrollLimit / 2 : 0);
    for (auto _ : state) benchmark::DoNotOptimize(DrawArticle(stage.view, 1));
    state.counters["units"] = stage.view->pageLines;
    state.SetLabel(std::string(state.range(0) ? "middle" : "top") + (book.generated ? ", generated" : ""));
}

// A window going from 480 to 360 pixels wide and back, on the largest lesson from its middle: plain
// layouts at each width (0) against ResizeArticleView, which also keeps the top line's text (1).
void BM_ResizeKeepingPlace(benchmark::State& state) {
    const Book& book = TheBook();
    Stage stage(book.lessons[size_t(book.largest)], 480, 720);
    ArticleView* view = stage.view;
    uint16_t middle = uint16_t(view->scrollLimit / 2);
    for (auto _ : state) {
        view->firstLine = middle;
        for (int32_t width : {360, 480}) {
            if (state.range(0)) {
                benchmark::DoNotOptimize(ResizeArticleView(view, width, 720));
            } else {
                view->width = width;
                benchmark::DoNotOptimize(LayoutLesson(view, stage.text, 0));
            }
        }
    }
    state.SetLabel(std::string(state.range(0) ? "keeping the place" : "plain layouts") +
                   (book.generated ? ", generated" : ""));
}

// A new layout of the largest lesson and a full draw of its middle page on a 1280 x 1600 window, at
// the scales 1, 2 and 3 (the argument in 120ths): what a resize or a new scale costs.
void BM_RelayoutAndDrawScaled(benchmark::State& state) {
    const Book& book = TheBook();
    int32_t scale = int32_t(state.range(0));
    Stage stage(book.lessons[size_t(book.largest)], 1280, 1600, scale);
    uint16_t middle = uint16_t(stage.view->scrollLimit / 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LayoutLesson(stage.view, stage.text, 0));
        stage.view->firstLine = middle;
        benchmark::DoNotOptimize(DrawArticle(stage.view, 1));
    }
    state.SetLabel("scale " + std::to_string(scale * 100 / kScaleOne) + "%" +
                   (book.generated ? ", generated" : ""));
}

// A full draw alone (a page turn) at the same size and scales.
void BM_DrawPageScaled(benchmark::State& state) {
    const Book& book = TheBook();
    int32_t scale = int32_t(state.range(0));
    Stage stage(book.lessons[size_t(book.largest)], 1280, 1600, scale);
    stage.view->firstLine = uint16_t(stage.view->scrollLimit / 2);
    for (auto _ : state) benchmark::DoNotOptimize(DrawArticle(stage.view, 1));
    state.SetLabel("scale " + std::to_string(scale * 100 / kScaleOne) + "%" +
                   (book.generated ? ", generated" : ""));
}

}  // namespace

BENCHMARK(BM_RelayoutAndDrawScaled)->Arg(120)->Arg(240)->Arg(360)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawPageScaled)->Arg(120)->Arg(240)->Arg(360)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResizeKeepingPlace)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutLesson)->Apply(LessonsAndWidths)->MinTime(0.05)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutBook)->Arg(240)->Arg(480)->Arg(1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
