// The font dialog's speed on the headless backend with the installed fonts: the enumeration of the
// families alone; the dialog made, filled and painted to its first presented frame (what Ctrl+F
// costs before the display's own present); a tap on another face to the preview repainted in it;
// and the whole Ctrl+F, Escape round in the running program.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_program.h"
#include "platform/headless/headless.h"
#include "platform/services/registry.h"
#include "platform/services/system.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "shell/app_state.h"
#include "shell/font_dialog.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace {

void BM_EnumerateFamilies(benchmark::State& state) {
    int families = 0;
    for (auto _ : state) {
        ResetFontList();
        EnumFontFamilies(nullptr, AddFontFamily, 0);
        families = 0;
        for (const FontListNode* n = FontDialog()->head; n; n = n->next) families++;
        FreeFontList();
    }
    state.counters["families"] = families;
}
BENCHMARK(BM_EnumerateFamilies)->Unit(benchmark::kMicrosecond);

// The window layer on a 480 x 800 display with the font dialog's template loaded.
struct DialogBench {
    DialogTemplate* tpl = nullptr;
    FontDesc desc = {u"David CLM", 0, 1488};
    bool ok = false;
    DialogBench() {
        ResetAppState();
        ResetHeadless(480, 800);
        ok = StartWindowLayer(HeadlessBackend()) == 0 && (tpl = LoadDialogTemplate(kFontDialogTemplate));
    }
    ~DialogBench() {
        FreeDialogTemplate(tpl);
        StopWindowLayer();
    }
    PlatformWindow* Open() {
        PlatformWindow* d = CreateDialogIndirectParam(tpl, nullptr, FontDialogProc, intptr_t(&desc));
        if (d) ShowWindow(d, SW_SHOW);
        PumpMessages();  // paints and presents the first frame
        return d;
    }
};

void BM_FontDialogToFirstFrame(benchmark::State& state) {
    DialogBench bench;
    if (!bench.ok) {
        state.SkipWithError("no window layer or no template 105");
        return;
    }
    for (auto _ : state) {
        PlatformWindow* d = bench.Open();
        state.PauseTiming();
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        DestroyWindow(d);
        PumpMessages();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FontDialogToFirstFrame)->Unit(benchmark::kMillisecond);

// Taps two faces in turn; each tap makes the preview font and repaints the preview.
void BM_TapFaceToPreview(benchmark::State& state) {
    DialogBench bench;
    PlatformWindow* d = bench.ok ? bench.Open() : nullptr;
    if (!d) {
        state.SkipWithError("the font dialog did not open");
        return;
    }
    Rect r;
    GetWindowRect(GetDlgItem(d, kIdFaceList), &r);
    int32_t item = int32_t(SendDlgItemMessage(d, kIdFaceList, LB_GETITEMHEIGHT, 0, 0));
    std::string taps[2];
    for (int i = 0; i < 2; i++)
        taps[i] = "tap " + std::to_string(r.left + 30) + " " +
                  std::to_string(r.top + 2 + item * (3 + i) + item / 2) + "\n";
    int n = 0;
    for (auto _ : state) {
        HeadlessLoadScript(taps[n++ & 1].c_str());
        HeadlessRun();
    }
    state.counters["presents"] =
        benchmark::Counter(HeadlessState().presents, benchmark::Counter::kAvgIterations);
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    DestroyWindow(d);
}
BENCHMARK(BM_TapFaceToPreview)->Unit(benchmark::kMillisecond);

// The whole round in the program: Ctrl+F, the dialog shown, Escape, the lesson painted again.
void BM_CtrlFAndEscapeInTheProgram(benchmark::State& state) {
    TempSettings settings(u"David CLM");
    OrvendalRun run;
    if (!StartHeadlessProgram(&run, 480, 800)) {
        state.SkipWithError("the program did not start");
        return;
    }
    PumpMessages();
    for (auto _ : state) {
        HeadlessLoadScript("key ctrl+F\nkey Escape\n");
        RunMessageLoop(&run);
    }
    EndOrvendal(&run);
}
BENCHMARK(BM_CtrlFAndEscapeInTheProgram)->Unit(benchmark::kMillisecond);

}  // namespace
