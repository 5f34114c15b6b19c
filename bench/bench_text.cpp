// The cost of measuring and drawing a 100-character Hebrew run once its glyphs are cached, and of
// making a font and meeting its first run.
#include <benchmark/benchmark.h>

#include "platform/draw/canvas.h"
#include "platform/draw/gdi.h"

namespace {

// Genesis 1:1-2 without points, cut to 100 characters.
const char16_t kHebrew[] =
    u"\u05D1\u05E8\u05D0\u05E9\u05D9\u05EA \u05D1\u05E8\u05D0 \u05D0\u05DC\u05D4\u05D9\u05DD \u05D0\u05EA "
    u"\u05D4\u05E9\u05DE\u05D9\u05DD \u05D5\u05D0\u05EA \u05D4\u05D0\u05E8\u05E5. \u05D5\u05D4\u05D0\u05E8"
    u"\u05E5 \u05D4\u05D9\u05EA\u05D4 \u05EA\u05D4\u05D5 \u05D5\u05D1\u05D4\u05D5 \u05D5\u05D7\u05E9\u05DA "
    u"\u05E2\u05DC \u05E4\u05E0\u05D9 \u05EA\u05D4\u05D5\u05DD \u05D5\u05E8\u05D5\u05D7 \u05D0\u05DC\u05D4"
    u"\u05D9\u05DD \u05DE\u05E8\u05D7\u05E4\u05EA \u05E2\u05DC \u05E4\u05E0\u05D9 \u05D4\u05DE\u05D9\u05DD, "
    u"\u05D5\u05D9\u05D0\u05DE\u05E8";
// The static_assert makes the array, whose length counts its terminating zero, longer than
// kRunLength, so every call that reads kRunLength units from kHebrew stays inside it.
constexpr int32_t kRunLength = 100;
static_assert(sizeof kHebrew / sizeof kHebrew[0] > kRunLength);

// The benchmarks' arguments 0 and 1 index this array, one run per face.
const char16_t* const kFaces[] = {u"David CLM", u"DejaVu Sans"};

// Copies the face name one UTF-16 unit at a time up to its terminator into a spec that was zeroed
// first, so the units after the name are already 0; every benchmark asks for height 20 at weight
// 400.
FontSpec FaceAt(int face, int32_t height) {
    FontSpec fontSpec = {};
    for (int i = 0; kFaces[face][i]; i++) fontSpec.faceName[i] = kFaces[face][i];
    fontSpec.height = height;
    fontSpec.weight = 400;
    return fontSpec;
}

// Sets up one font on a device context and draws the run once before any timing, so the timed
// loops meet glyphs already cached; the destructor releases everything in the reverse order.
struct Bench {
    Canvas* canvas;
    DeviceContext* dc;
    PlatformFont* font;
    explicit Bench(int face) {
        canvas = CreateCanvas(1400, 40);
        dc = CreateDeviceContext(canvas, 0, 0, nullptr);
        font = CreatePlatformFont(FaceAt(face, 20));
        SelectFont(dc, font);
        DrawTextAt(dc, 0, 0, kHebrew, kRunLength);  // fills the glyph cache
    }
    ~Bench() {
        // The font is deselected first so the device context no longer refers to it when
        // DeleteFont frees it.
        SelectFont(dc, nullptr);
        DeleteFont(font);
        DestroyDeviceContext(dc);
        DestroyCanvas(canvas);
    }
};

void BM_MeasureRun100(benchmark::State& state) {
    // range(0) is the face index from the Arg(0)/Arg(1) registrations.
    Bench b(int(state.range(0)));
    int32_t fit;
    TextSize size;
    for (auto _ : state) {
        // Measures the run against a limit of 400 with fit and size as outputs; DoNotOptimize
        // keeps both results live so the call isn't dropped.
        GetTextExtentFit(b.dc, kHebrew, kRunLength, 400, &fit, &size);
        benchmark::DoNotOptimize(fit);
        benchmark::DoNotOptimize(size);
    }
    // Items are characters, so the reported rate is characters per second: 1000 iterations give
    // 100000 items.
    state.SetItemsProcessed(state.iterations() * kRunLength);
    // The label shows the family name the font reports for this face argument.
    state.SetLabel(FontFamilyName(b.font));
}
BENCHMARK(BM_MeasureRun100)->Arg(0)->Arg(1);

void BM_DrawRun100(benchmark::State& state) {
    Bench b(int(state.range(0)));
    for (auto _ : state) {
        DrawTextAt(b.dc, 0, 5, kHebrew, kRunLength);
        // ClobberMemory makes the canvas writes count as observable, so the drawing can't be
        // elided between iterations.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRunLength);
    state.SetLabel(FontFamilyName(b.font));
}
BENCHMARK(BM_DrawRun100)->Arg(0)->Arg(1);

void BM_DrawRunCentred100(benchmark::State& state) {
    Bench b(int(state.range(0)));
    // The centring rectangle is the whole 1400x40 canvas.
    Rect r = {0, 0, 1400, 40};
    for (auto _ : state) {
        DrawTextCentred(b.dc, kHebrew, kRunLength, r);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRunLength);
    state.SetLabel(FontFamilyName(b.font));
}
BENCHMARK(BM_DrawRunCentred100)->Arg(0)->Arg(1);

// A new font measuring and drawing its first run: fontconfig, FreeType and the glyph cache from cold.
void BM_FirstRunOfNewFont(benchmark::State& state) {
    // Only the canvas and device context outlive the loop; each iteration creates, uses and
    // deletes its own font, so every iteration starts without that font's cache.
    Canvas* canvas = CreateCanvas(1400, 40);
    DeviceContext* dc = CreateDeviceContext(canvas, 0, 0, nullptr);
    for (auto _ : state) {
        PlatformFont* font = CreatePlatformFont(FaceAt(int(state.range(0)), 20));
        SelectFont(dc, font);
        TextSize size;
        // No fit count is wanted here, only the size.
        GetTextExtentFit(dc, kHebrew, kRunLength, 400, nullptr, &size);
        DrawTextAt(dc, 0, 5, kHebrew, kRunLength);
        SelectFont(dc, nullptr);
        DeleteFont(font);
    }
    DestroyDeviceContext(dc);
    DestroyCanvas(canvas);
}
// Reported in microseconds because each iteration includes creating a font.
BENCHMARK(BM_FirstRunOfNewFont)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
