// orvendal-demo: a small window on the window layer and the display backend, for trying a backend by
// hand and for the Xvfb test. It shows the bar with the program's menu, a scroll bar and some text,
// and prints what it receives on standard output, one line each:
//   ready W,H        the main window is shown (client size)
//   key VK           a key went down (VK_ code, decimal)
//   char U           a typed character (code point, decimal)
//   click X,Y        the left button or a finger went down (display coordinates)
//   scroll CODE POS  a scroll-bar code and the position after it
//   command ID       a menu or accelerator command
//   dialog ID        the dialog of every control (F5, or --dialog at start) ended with ID
//   control ID CODE  a control in that dialog notified it
//   bye              the window was closed or the session ended; the exit code is 0
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/app/demo_dialog.h"
#include "platform/draw/gdi.h"
#include "platform/native/display_backend.h"
#include "platform/window/commandbar.h"
#include "platform/window/menu.h"
#include "platform/window/window.h"

namespace {

constexpr const char16_t* kDemoClass = u"OrvendalDemo";
constexpr uint16_t kMenuId = 102;
constexpr int32_t kLineCount = 60;
constexpr int32_t kLineHeight = 24;

struct DemoState {
    PlatformWindow* bar;
    int32_t firstLine;
    std::u16string lastEvent;
    Accelerator accelerators[32];
    int acceleratorCount;
};

DemoState Demo;

void Say(const char* format, int a, int b = -1) {
    if (b < 0)
        printf(format, a);
    else
        printf(format, a, b);
    fflush(stdout);
}

void Remember(PlatformWindow* window, const char* what) {
    Demo.lastEvent.clear();
    for (const char* p = what; *p; p++) Demo.lastEvent.push_back(char16_t(*p));
    InvalidateRect(window, nullptr, 1);
}

int32_t TopOfText() {
    return Demo.bar ? CommandBarHeight(Demo.bar) : 0;
}

void UpdateScrollBar(PlatformWindow* window) {
    Rect client;
    GetClientRect(window, &client);
    ScrollInfo si = {SIF_ALL, 0, kLineCount - 1, 0, Demo.firstLine, 0};
    si.page = uint32_t(std::max<int32_t>(1, (client.bottom - TopOfText()) / kLineHeight));
    Demo.firstLine = SetScrollInfo(window, SB_VERT, &si, 1);
}

void Paint(PlatformWindow* window) {
    PaintStruct ps;
    DeviceContext* dc = BeginPaint(window, &ps);
    if (!dc) return;
    // The layer draws runs as given; Hebrew is written here in the order it shows (shalom).
    static const char16_t kHeading[] = u"Orvendal \u05dd\u05d5\u05dc\u05e9";
    DrawTextAt(dc, 8, TopOfText() + 4, kHeading, int32_t(std::char_traits<char16_t>::length(kHeading)));
    if (!Demo.lastEvent.empty())
        DrawTextAt(dc, 8, TopOfText() + 4 + kLineHeight, Demo.lastEvent.c_str(),
                   int32_t(Demo.lastEvent.size()));
    for (int32_t i = 0; i < 20; i++) {
        std::u16string line = u"line ";
        for (char c : std::to_string(Demo.firstLine + i + 1)) line.push_back(char16_t(c));
        DrawTextAt(dc, 8, TopOfText() + 4 + (i + 2) * kLineHeight, line.c_str(), int32_t(line.size()));
    }
    EndPaint(window, &ps);
}

void OnScroll(PlatformWindow* window, int code, int thumb) {
    ScrollInfo si = {SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(window, SB_VERT, &si);
    int32_t pos = si.pos;
    switch (code) {
        case SB_LINEUP:
            pos--;
            break;
        case SB_LINEDOWN:
            pos++;
            break;
        case SB_PAGEUP:
            pos -= int32_t(si.page);
            break;
        case SB_PAGEDOWN:
            pos += int32_t(si.page);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            pos = thumb;
            break;
        case SB_TOP:
            pos = si.min;
            break;
        case SB_BOTTOM:
            pos = si.max;
            break;
        default:
            return;
    }
    Demo.firstLine = pos;
    UpdateScrollBar(window);
    Say("scroll %d %d\n", code, Demo.firstLine);
    InvalidateRect(window, nullptr, 1);
}

void OnCreate(PlatformWindow* window) {
    Demo.bar = CreateCommandBar(window, 1);
    if (Demo.bar && CommandBarInsertMenubar(Demo.bar, kMenuId, 0)) {
        Demo.acceleratorCount = BuildMenuAccelerators(CommandBarGetMenu(Demo.bar, 0), Demo.accelerators,
                                                      int(std::size(Demo.accelerators)));
        if (Demo.acceleratorCount > int(std::size(Demo.accelerators)))
            Demo.acceleratorCount = int(std::size(Demo.accelerators));
    }
    UpdateScrollBar(window);
}

void ReportControl(int id, int code) {
    Say("control %d %d\n", id, code);
}

void ShowDialog(PlatformWindow* owner) {
    SetDemoDialogReport(ReportControl);
    intptr_t result = DialogBoxIndirectParam(DemoDialogTemplate(), owner, DemoDialogProc, 0);
    Say("dialog %d\n", int(result));
}

intptr_t DemoProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case WM_CREATE:
            OnCreate(window);
            return 0;
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_SIZE:
            UpdateScrollBar(window);
            return 0;
        case WM_KEYDOWN:
            Say("key %d\n", int(wParam));
            if (wParam == VK_F1 + 4) ShowDialog(window);
            Remember(window, "key");
            if (wParam == VK_NEXT || wParam == VK_PRIOR)
                OnScroll(window, wParam == VK_NEXT ? SB_PAGEDOWN : SB_PAGEUP, 0);
            return 0;
        case WM_CHAR:
            Say("char %d\n", int(wParam));
            return 0;
        case WM_LBUTTONDOWN: {
            int32_t x = int16_t(lParam & 0xFFFF), y = int16_t((lParam >> 16) & 0xFFFF);
            ClientToScreen(window, &x, &y);
            Say("click %d,%d\n", x, y);
            Remember(window, "click");
            return 0;
        }
        case WM_VSCROLL:
            OnScroll(window, int(wParam & 0xFFFF), int(int16_t(wParam >> 16)));
            return 0;
        case WM_COMMAND:
            Say("command %d\n", int(wParam & 0xFFFF));
            return 0;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}

int RunLoop(PlatformWindow* main) {
    Message msg;
    int r;
    while ((r = GetMessage(&msg)) > 0) {
        if (TranslateAccelerator(main, Demo.accelerators, Demo.acceleratorCount, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return r == 0 ? int(msg.wParam) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool dialogAtStart = argc > 1 && std::strcmp(argv[1], "--dialog") == 0;
    DisplayOptions options = {"Orvendal demo", 0, 0};
    const Backend* backend = CreateDisplayBackend(options);
    if (!backend) {
        fprintf(stderr, "orvendal-demo: %s\n", DisplayBackendError());
        return 1;
    }
    if (StartWindowLayer(backend) != 0) {
        fprintf(stderr, "orvendal-demo: the window layer did not start\n");
        DestroyDisplayBackend();
        return 1;
    }
    WindowClass wc = {CS_HREDRAW | CS_VREDRAW, DemoProc, kDemoClass, GetStockBrush(kWhiteBrush)};
    RegisterClass(wc);
    PlatformWindow* main =
        CreateWindow(0, kDemoClass, u"Orvendal demo", WS_VISIBLE | WS_VSCROLL, CW_USEDEFAULT, CW_USEDEFAULT,
                     CW_USEDEFAULT, CW_USEDEFAULT, nullptr, 0, nullptr);
    int code = 1;
    if (main) {
        UpdateWindow(main);
        Rect client;
        GetClientRect(main, &client);
        Say("ready %d,%d\n", client.right, client.bottom);
        if (dialogAtStart) ShowDialog(main);
        code = RunLoop(main);
    }
    StopWindowLayer();
    DestroyDisplayBackend();
    printf("bye\n");
    fflush(stdout);
    return code;
}
