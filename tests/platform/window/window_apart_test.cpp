// Dialogs and message boxes in windows of their own, on the headless backend given the backend's
// window operations: the window's title and place, the display's pixels left alone under it, input
// from its window reaching its controls and only its, closing it, and the cases drawn inside the
// display (full-screen dialogs, a backend that cannot make the window).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/msgbox.h"
#include "tests/platform/window/dialog_fixture.h"

namespace {

struct FakeWindow {
    int32_t id;
    std::u16string title;
    Rect area;
    int open;
    const Canvas* canvas;
    int presents;
};

struct FakeWindows {
    std::vector<FakeWindow> all;
    int refuse;  // openWindow fails
};
FakeWindows gFake;

FakeWindow* Fake(int32_t id) {
    for (FakeWindow& w : gFake.all)
        if (w.id == id) return &w;
    return nullptr;
}

int32_t FakeOpen(const char16_t* title, const Rect& area) {
    if (gFake.refuse) return 0;
    int32_t id = int32_t(gFake.all.size()) + 1;
    gFake.all.push_back({id, title, area, 1, nullptr, 0});
    return id;
}
void FakePlace(int32_t id, const Rect& area) {
    if (FakeWindow* w = Fake(id)) w->area = area;
}
void FakeTitle(int32_t id, const char16_t* title) {
    if (FakeWindow* w = Fake(id)) w->title = title;
}
void FakePresent(int32_t id, const Canvas* canvas, const Rect&) {
    if (FakeWindow* w = Fake(id)) {
        w->canvas = canvas;
        w->presents++;
    }
}
void FakeClose(int32_t id) {
    if (FakeWindow* w = Fake(id)) w->open = 0;
}

FakeWindow* OpenFake() {
    for (FakeWindow& w : gFake.all)
        if (w.open) return &w;
    return nullptr;
}

bool Same(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

constexpr Colour kMainColour = Rgb(10, 200, 30);

class ApartTest : public ::testing::Test {
protected:
    void SetUp() override {
        gFake = {};
        ResetHeadless(240, 320);
        backend = *HeadlessBackend();
        backend.openWindow = FakeOpen;
        backend.placeWindow = FakePlace;
        backend.setWindowTitle = FakeTitle;
        backend.presentWindow = FakePresent;
        backend.closeWindow = FakeClose;
        ASSERT_EQ(StartWindowLayer(&backend), 0);
        gLog.clear();
        gPaintColour = kMainColour;
        WindowClass wc = {CS_HREDRAW | CS_VREDRAW, LoggingProc, kTestClass, GetStockBrush(kWhiteBrush)};
        ASSERT_EQ(RegisterClass(wc), 0);
        main = CreateWindow(0, kTestClass, u"Main", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, 0, nullptr);
        HeadlessRun();
        gRun = &run;
        run.owner = main;
    }
    void TearDown() override {
        gRun = nullptr;
        StopWindowLayer();
        gPaintColour = Rgb(255, 255, 255);
        ClearMessageBoxAnswers();
        ClearMessageBoxRecords();
    }
    // Queues one pointer press and release at a canvas point, made in backend window `window`.
    static void Tap(int32_t window, int32_t x, int32_t y) {
        for (BackendEventType type : {kEventPointerDown, kEventPointerUp}) {
            BackendEvent ev = {};
            ev.type = type;
            ev.x = x;
            ev.y = y;
            ev.button = 1;
            ev.window = window;
            HeadlessQueueEvent(ev);
        }
        HeadlessLoadScript("wait 5");
    }
    static void Centre(PlatformWindow* w, int32_t* x, int32_t* y) {
        Rect r;
        GetWindowRect(w, &r);
        *x = (r.left + r.right) / 2;
        *y = (r.top + r.bottom) / 2;
    }

    Backend backend;
    PlatformWindow* main = nullptr;
    DialogRun run;
    TemplateBuilder tb{120, 100, u"Choose Something"};
};

TEST_F(ApartTest, ADialogIsAWindowOfItsOwnAndTheDisplayKeepsItsPixels) {
    tb.Add(IDOK, u"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 50, 14, u"OK");
    int32_t okX = 0, okY = 0;
    run.steps.push_back([&](PlatformWindow* d) {
        FakeWindow* w = OpenFake();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->title, u"Choose Something");
        Rect r;
        GetWindowRect(d, &r);
        EXPECT_TRUE(Same(w->area, r));
        ASSERT_NE(w->canvas, nullptr);
        EXPECT_NE(w->canvas, LayerCanvas());
        Centre(GetDlgItem(d, IDOK), &okX, &okY);
        // The display's canvas shows the main window where the dialog lies; the dialog's, the button.
        EXPECT_EQ(CanvasPixel(LayerCanvas(), okX, okY), kMainColour);
        EXPECT_NE(CanvasPixel(w->canvas, okX, okY), kMainColour);
        SetWindowText(d, u"Renamed");
        EXPECT_EQ(w->title, u"Renamed");
        // A tap on the display's window at the button's place is the main window's, not the button's.
        Tap(0, okX, okY);
    });
    bool stillOpen = false;
    run.steps.push_back([&](PlatformWindow*) {
        stillOpen = true;
        FakeWindow* w = OpenFake();
        ASSERT_NE(w, nullptr);
        Tap(w->id, okX, okY);
    });
    HeadlessLoadScript("wait 5");
    intptr_t result = DialogBoxIndirectParam(tb.Get(), main, StepDialogProc, 0);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(stillOpen);  // the tap on the display's window did not press the button
    ASSERT_EQ(gFake.all.size(), 1u);
    EXPECT_EQ(gFake.all[0].open, 0);
    EXPECT_EQ(CanvasPixel(LayerCanvas(), okX, okY), kMainColour);
    int mainPresses = 0;
    for (const LoggedMessage& m : gLog)
        if (m.window == main && m.message == WM_LBUTTONDOWN) mainPresses++;
    EXPECT_EQ(mainPresses, 0);  // the main window is disabled under the dialog
}

TEST_F(ApartTest, ClosingTheDialogsWindowCancelsIt) {
    run.steps.push_back([](PlatformWindow*) {
        FakeWindow* w = OpenFake();
        ASSERT_NE(w, nullptr);
        BackendEvent ev = {};
        ev.type = kEventClose;
        ev.window = w->id;
        HeadlessQueueEvent(ev);
        HeadlessLoadScript("wait 5");
    });
    HeadlessLoadScript("wait 5");
    EXPECT_EQ(DialogBoxIndirectParam(tb.Get(), main, StepDialogProc, 0), IDCANCEL);
    EXPECT_TRUE(IsWindow(main));
    EXPECT_EQ(OpenFake(), nullptr);
}

TEST_F(ApartTest, AMessageBoxInADialogHasAWindowOfItsOwnToo) {
    std::vector<std::u16string> titles;
    int boxResult = 0;
    run.steps.push_back([&](PlatformWindow* d) {
        gInside = [&]() {
            for (const FakeWindow& w : gFake.all)
                if (w.open) titles.push_back(w.title);
        };
        SetTimer(main, kInsideTimer, 10);
        HeadlessLoadScript("wait 30\nkey Enter\nwait 5");
        boxResult = MessageBox(d, u"Nothing found", u"Search", MB_OKCANCEL);
        EndDialog(d, 7);
    });
    HeadlessLoadScript("wait 5");
    EXPECT_EQ(DialogBoxIndirectParam(tb.Get(), main, StepDialogProc, 0), 7);
    EXPECT_EQ(boxResult, IDOK);
    EXPECT_EQ(titles, (std::vector<std::u16string>{u"Choose Something", u"Search"}));
    EXPECT_EQ(OpenFake(), nullptr);
}

TEST_F(ApartTest, AFullScreenDialogCoversTheDisplayInItsOwnWindow) {
    Rect area = {0, 0, 0, 0};
    run.steps.push_back([](PlatformWindow* d) {
        ShInitDlgInfo info = {SHIDIM_FLAGS, d, SHIDIF_SIZEDLGFULLSCREEN};
        SHInitDialog(&info);
    });
    run.steps.push_back([&](PlatformWindow* d) {
        if (FakeWindow* w = OpenFake()) area = w->area;
        EndDialog(d, 3);
    });
    HeadlessLoadScript("wait 5");
    EXPECT_EQ(DialogBoxIndirectParam(tb.Get(), main, StepDialogProc, 0), 3);
    EXPECT_TRUE(Same(area, Rect{0, 0, 240, 320}));
}

// With the display full screen (the handheld's layout), or when the backend cannot make the window,
// the dialog is drawn in the display's own canvas, over the main window.
TEST_F(ApartTest, InFullScreenOrWhenRefusedTheDialogIsDrawnInTheDisplay) {
    for (int refused : {0, 1}) {
        gFake = {};
        gFake.refuse = refused;
        SHFullScreen(main, refused ? SHFS_SHOWTASKBAR : SHFS_HIDETASKBAR);
        DialogRun r;
        r.owner = main;
        gRun = &r;
        int opened = -1;
        Colour shown = kMainColour;
        r.steps.push_back([](PlatformWindow*) {});
        r.steps.push_back([&](PlatformWindow* d) {
            opened = OpenFake() != nullptr;
            int32_t x, y;
            Centre(d, &x, &y);
            shown = CanvasPixel(LayerCanvas(), x, y);
            EndDialog(d, 3);
        });
        HeadlessLoadScript("wait 5");
        EXPECT_EQ(DialogBoxIndirectParam(tb.Get(), main, StepDialogProc, 0), 3) << refused;
        EXPECT_EQ(opened, 0) << refused;
        EXPECT_NE(shown, kMainColour) << refused;
        gRun = &run;
    }
}

}  // namespace
