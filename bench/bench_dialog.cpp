// The dialogs' speed on the headless backend at 480 x 720: opening the font dialog's template (the
// largest, with two filled list boxes and the preview box) to its first presented frame, and one
// typed character in the search dialog's edit box to its repaint presented. Each should be well inside
// one 16 ms frame; the aim is under 2 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/draw/gdi.h"
#include "platform/headless/headless.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"

namespace {

constexpr char16_t kMainClass[] = u"BenchMain";

intptr_t MainProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return DefWindowProc(w, message, wParam, lParam);
}

// Fills the font dialog's lists as the font dialog does: forty faces, the fourteen sizes.
intptr_t FontProc(PlatformWindow* d, uint32_t message, uintptr_t, intptr_t) {
    if (message != WM_INITDIALOG) return 0;
    for (int i = 0; i < 40; i++) {
        std::u16string face =
            u"Face " + std::u16string(1, char16_t(u'A' + (i * 7) % 26)) + char16_t(u'a' + i % 26);
        SendDlgItemMessage(d, 1001, LB_ADDSTRING, 0, intptr_t(face.c_str()));
    }
    for (const char16_t* s :
         {u"10", u"11", u"12", u"14", u"16", u"18", u"20", u"22", u"24", u"26", u"28", u"32", u"52", u"72"})
        SendDlgItemMessage(d, 1006, LB_ADDSTRING, 0, intptr_t(s));
    SendDlgItemMessage(d, 1001, LB_SELECTSTRING, uintptr_t(-1), intptr_t(u"Face M"));
    char16_t letters[28];
    for (int i = 0; i < 27; i++) letters[i] = char16_t(0x5D0 + 26 - i);
    letters[27] = 0;
    SetDlgItemText(d, 1002, letters);
    return 1;
}

intptr_t SearchProc(PlatformWindow* d, uint32_t message, uintptr_t, intptr_t) {
    if (message == WM_INITDIALOG) SendDlgItemMessage(d, 1013, EM_LIMITTEXT, 100000, 0);
    return message == WM_INITDIALOG ? 1 : 0;
}

struct Layer {
    PlatformWindow* main = nullptr;
    Layer() {
        ResetHeadless(480, 720);
        StartWindowLayer(HeadlessBackend());
        WindowClass wc = {0, MainProc, kMainClass, GetStockBrush(kWhiteBrush)};
        RegisterClass(wc);
        main = CreateWindow(0, kMainClass, u"Orvendal", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, 0, nullptr);
        PumpMessages();
    }
    ~Layer() { StopWindowLayer(); }
};

void BM_OpenDialogToFirstFrame(benchmark::State& state) {
    Layer layer;
    DialogTemplate* tpl = LoadDialogTemplate(105);
    if (!tpl) {
        state.SkipWithError("no template 105");
        return;
    }
    for (auto _ : state) {
        int before = HeadlessState().presents;
        PlatformWindow* d = CreateDialogIndirectParam(tpl, layer.main, FontProc, 0);
        PumpMessages();  // every paint, then the present
        if (HeadlessState().presents == before) state.SkipWithError("nothing presented");
        state.PauseTiming();
        DestroyWindow(d);
        PumpMessages();
        state.ResumeTiming();
    }
    FreeDialogTemplate(tpl);
}
BENCHMARK(BM_OpenDialogToFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeInEditToRepaint(benchmark::State& state) {
    Layer layer;
    DialogTemplate* tpl = LoadDialogTemplate(115);
    if (!tpl) {
        state.SkipWithError("no template 115");
        return;
    }
    PlatformWindow* d = CreateDialogIndirectParam(tpl, layer.main, SearchProc, 0);
    PumpMessages();
    PlatformWindow* edit = GetDlgItem(d, 1013);
    SetFocus(edit);
    PumpMessages();
    int typed = 0;
    for (auto _ : state) {
        BackendEvent ev = {};
        ev.type = kEventText;
        ev.ch = char32_t(0x5D0 + typed % 27);
        int before = HeadlessState().presents;
        HeadlessQueueEvent(ev);
        PumpMessages();  // WM_CHAR, the edit box's paint, the present
        if (HeadlessState().presents == before) state.SkipWithError("nothing presented");
        if (++typed % 40 == 0) {  // a long line scrolls sideways; start again now and then
            state.PauseTiming();
            SetWindowText(edit, u"");
            PumpMessages();
            state.ResumeTiming();
        }
    }
    FreeDialogTemplate(tpl);
}
BENCHMARK(BM_KeystrokeInEditToRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
