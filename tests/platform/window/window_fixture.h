// Shared by the window-layer tests: a fixture that starts the layer on the headless backend, a
// window class whose procedure records every message and paints its client area in a chosen colour,
// and helpers to run scripts and read the picture. No assertions live here beyond the set-up.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/draw/gdi.h"
#include "platform/headless/headless.h"
#include "platform/window/msgbox.h"
#include "platform/window/window.h"
#include "tests/platform/draw/draw_fixtures.h"

struct LoggedMessage {
    PlatformWindow* window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    uint32_t mods;
};

inline std::vector<LoggedMessage> gLog;
inline Colour gPaintColour = Rgb(255, 255, 255);
// Runs once when timer kInsideTimer of a logging window fires: a way to look at the screen while a
// modal loop (a menu, a message box) is open. The script must give it time ("wait 20").
inline std::function<void()> gInside;
inline constexpr uintptr_t kInsideTimer = 99;
// A window whose user data holds this bit paints in the colour of the low 24 bits instead.
inline constexpr intptr_t kOwnColour = intptr_t(1) << 24;

// Records the message (with the modifiers GetKeyState reports) and paints the whole update area.
inline intptr_t LoggingProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    uint32_t mods = (GetKeyState(VK_CONTROL) ? kModCtrl : 0) | (GetKeyState(VK_MENU) ? kModAlt : 0) |
                    (GetKeyState(VK_SHIFT) ? kModShift : 0);
    gLog.push_back({w, message, wParam, lParam, mods});
    if (message == WM_TIMER && wParam == kInsideTimer) {
        KillTimer(w, kInsideTimer);
        if (gInside) gInside();
        gInside = nullptr;
        return 0;
    }
    if (message == WM_PAINT) {
        PaintStruct ps;
        DeviceContext* dc = BeginPaint(w, &ps);
        intptr_t own = GetWindowUserData(w);
        PlatformBrush* brush = CreateSolidBrush((own & kOwnColour) ? Colour(own & 0xFFFFFF) : gPaintColour);
        FillRect(dc, ps.paint, brush);
        DeleteBrush(brush);
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProc(w, message, wParam, lParam);
}

inline constexpr const char16_t* kTestClass = u"TestWindow";

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetHeadless(240, 320);
        ASSERT_EQ(StartWindowLayer(HeadlessBackend()), 0);
        gLog.clear();
        gPaintColour = Rgb(255, 255, 255);
        ClearMessageBoxRecords();
        WindowClass wc = {CS_HREDRAW | CS_VREDRAW, LoggingProc, kTestClass, GetStockBrush(kWhiteBrush)};
        ASSERT_EQ(RegisterClass(wc), 0);
    }
    void TearDown() override {
        StopWindowLayer();
        ClearMessageBoxAnswers();
        ClearMessageBoxRecords();
    }

    // A top-level window filling the display.
    PlatformWindow* MainWindow(uint32_t style = WS_VISIBLE) {
        return CreateWindow(0, kTestClass, u"Main", style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, 0, nullptr);
    }

    // Calls f from inside whatever loop runs 10 ms from now.
    static void Inside(PlatformWindow* w, std::function<void()> f) {
        gInside = std::move(f);
        SetTimer(w, kInsideTimer, 10);
    }

    // Loads the script and runs the layer until it is used up.
    int Run(const char* script) {
        EXPECT_EQ(HeadlessLoadScript(script), 0) << script;
        return HeadlessRun();
    }

    static std::vector<LoggedMessage> Messages(uint32_t message, PlatformWindow* w = nullptr) {
        std::vector<LoggedMessage> out;
        for (const LoggedMessage& m : gLog)
            if (m.message == message && (!w || m.window == w)) out.push_back(m);
        return out;
    }

    static Colour Pixel(int32_t x, int32_t y) { return CanvasPixel(LayerCanvas(), x, y); }

    // Counts pixels of colour c inside r (canvas coordinates).
    static int CountColour(const Rect& r, Colour c) {
        int n = 0;
        for (int32_t y = r.top; y < r.bottom; y++)
            for (int32_t x = r.left; x < r.right; x++) n += CanvasPixel(LayerCanvas(), x, y) == c;
        return n;
    }

    // Counts pixels inside r darker than mid grey in every channel (text ink, whatever its smoothing).
    static int CountDark(const Rect& r) {
        int n = 0;
        for (int32_t y = r.top; y < r.bottom; y++)
            for (int32_t x = r.left; x < r.right; x++) {
                Colour c = CanvasPixel(LayerCanvas(), x, y);
                n += RedOf(c) < 128 && GreenOf(c) < 128 && BlueOf(c) < 128;
            }
        return n;
    }

    static void Snapshot(const std::string& name) {
        HeadlessSetSnapshotFolder(TestOutputDir().c_str());
        HeadlessSnapshot(name.c_str());
    }
};

inline int32_t LowWord(intptr_t v) {
    return int32_t(v & 0xFFFF);
}
inline int32_t HighWord(intptr_t v) {
    return int32_t((v >> 16) & 0xFFFF);
}
