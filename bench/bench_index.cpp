// The index list's speed on the built-in book's index: LayoutIndex of the whole index with every
// section open (and a Bookmarks section of five lessons in front) at view widths 240 and 1080, one
// DrawIndex of a full 480x720 screen with erasing, and in the whole program on the headless backend
// Ctrl+D to the dialog's first presented frame (timed up to Escape having closed it again, an upper
// bound). The fonts are the default Hebrew face at the built-in sizes, warmed up before timing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_program.h"
#include "content/records.h"
#include "index/bookmark_section.h"
#include "index/index_view.h"
#include "platform/draw/canvas.h"
#include "platform/draw/gdi.h"
#include "platform/headless/headless.h"
#include "platform/services/registry.h"
#include "platform/window/window.h"
#include "shell/app_state.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace {

uint16_t gBookmarks[] = {12, 3, 40, 45, 53, 0};

// The index as the dialog gets it, with every entry visible and every heading open.
IndexList FullyOpenIndex() {
    App.BookmarkList = gBookmarks;
    App.BookmarkCount = 5;
    IndexList list = AddBookmarkSection(LoadIndexData());
    App.BookmarkList = nullptr;
    App.BookmarkCount = 0;
    IndexRecord r;
    for (uint32_t off = 0; list.bytes && NextIndexRecord(list.bytes, list.length, off, &r) == kWalkRecord;
         off = r.next)
        list.bytes[off + 2] |= kIndexStyleVisible | kIndexStyleOpen;
    return list;
}

struct Stage {
    Canvas* canvas;
    DeviceContext* dc;
    IndexView* view;

    Stage(int32_t width, int32_t height) {
        ResetAppState();
        App.FontAsciiBase = 1488;
        App.ClosedBitmap = LoadBitmapResource(201);
        App.OpenBitmap = LoadBitmapResource(202);
        App.LeafBitmap = LoadBitmapResource(203);
        canvas = CreateCanvas(width, height);
        dc = CreateDeviceContext(canvas, 0, 0, nullptr);
        FontDesc font = {};
        Rect rect = {0, 0, width, height};
        view = CreateIndexView(dc, &rect, font, kIndexInitialCapacity);
        LayoutIndex(view, FullyOpenIndex(), 1);
        DrawIndex(view, 1);
    }
    ~Stage() {
        DestroyIndexView(view, 1);
        DestroyDeviceContext(dc);
        DestroyCanvas(canvas);
        DeleteBitmap(App.ClosedBitmap);
        DeleteBitmap(App.OpenBitmap);
        DeleteBitmap(App.LeafBitmap);
    }
};

void BM_LayoutIndex(benchmark::State& state) {
    Stage stage(int32_t(state.range(0)), 720);
    IndexList held = {stage.view->data, stage.view->dataLength};
    for (auto _ : state) benchmark::DoNotOptimize(LayoutIndex(stage.view, held, 0));
    state.counters["lines"] = stage.view->lineCount;
    state.counters["bytes"] = double(held.length);
}

void BM_DrawIndex(benchmark::State& state) {
    Stage stage(480, 720);
    for (auto _ : state) benchmark::DoNotOptimize(DrawIndex(stage.view, 1));
    state.counters["lines"] = stage.view->linesDrawn;
}

void BM_CtrlDToFirstFrame(benchmark::State& state) {
    TempSettings settings(u"DejaVu Sans");  // a font chosen before: no first-run dialog
    OrvendalRun run;
    if (!StartHeadlessProgram(&run, int32_t(state.range(0)), int32_t(state.range(1)))) {
        state.SkipWithError("the program did not start");
        return;
    }
    int presents = 0;
    for (auto _ : state) {
        int before = HeadlessState().presents;
        HeadlessLoadScript("key ctrl+D\nwait 1\nkey Escape\n");
        RunMessageLoop(&run);
        presents = HeadlessState().presents - before;
    }
    if (presents < 2) state.SkipWithError("the dialog presented no frame of its own");
    state.counters["presents"] = presents;
    EndOrvendal(&run);
}

}  // namespace

BENCHMARK(BM_CtrlDToFirstFrame)->Args({240, 320})->Args({480, 800})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutIndex)->Arg(240)->Arg(1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawIndex)->Unit(benchmark::kMicrosecond);
