// Shared by the dialog and control tests: a dialog procedure that records what it hears and runs a
// list of steps from a timer while the modal loop is open, each step free to queue script input
// and look at the dialog; helpers to build templates in code and to find a control's screen centre.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "tests/platform/window/window_fixture.h"

struct DialogRun {
    std::vector<std::function<void(PlatformWindow*)>> steps;  // run one per timer tick, in order
    size_t next = 0;
    std::vector<LoggedMessage> heard;  // WM_COMMAND, WM_INITDIALOG, WM_DRAWITEM, WM_ACTIVATE
    std::vector<DrawItemStruct> drawn;
    int ownerEnabledInside = -1;
    intptr_t initReturn = 1;
    PlatformWindow* owner = nullptr;
};
inline DialogRun* gRun = nullptr;
inline constexpr uintptr_t kStepTimer = 77;

// Ends the dialog on IDOK and IDCANCEL with their id; every step runs 20 ms after the one before.
inline intptr_t StepDialogProc(PlatformWindow* d, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    DialogRun* run = gRun;
    if (!run) return 0;
    if (message == WM_COMMAND || message == WM_INITDIALOG || message == WM_DRAWITEM || message == WM_ACTIVATE)
        run->heard.push_back({d, message, wParam, lParam, 0});
    switch (message) {
        case WM_INITDIALOG:
            SetTimer(d, kStepTimer, 20);
            if (run->owner) run->ownerEnabledInside = IsWindowEnabled(run->owner);
            return run->initReturn;
        case WM_TIMER:
            if (wParam != kStepTimer) return 0;
            if (run->next < run->steps.size())
                run->steps[run->next++](d);
            else
                KillTimer(d, kStepTimer);
            return 1;
        case WM_DRAWITEM: {
            const DrawItemStruct* di = reinterpret_cast<const DrawItemStruct*>(lParam);
            run->drawn.push_back(*di);
            FillRectColour(di->dc, di->rcItem, Rgb(0, 0, 255));
            return 1;
        }
        case WM_COMMAND:
            if (((wParam & 0xFFFF) == uintptr_t(IDOK) || (wParam & 0xFFFF) == uintptr_t(IDCANCEL)) &&
                (wParam >> 16) == BN_CLICKED) {
                EndDialog(d, intptr_t(wParam & 0xFFFF));
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

// A template built in code: add controls, then Get() the record (valid while the builder lives).
struct TemplateBuilder {
    std::vector<DialogItemTemplate> items;
    DialogTemplate tpl = {};
    explicit TemplateBuilder(int16_t cx = 120, int16_t cy = 100, const char16_t* caption = u"Test") {
        tpl.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_CENTER | DS_SETFONT;
        tpl.exStyle = WS_EX_CAPTIONOKBTN;
        tpl.cx = cx;
        tpl.cy = cy;
        tpl.pointSize = 8;
        tpl.caption = caption;
        tpl.fontFace = u"System";
    }
    TemplateBuilder& Add(int32_t id, const char16_t* cls, uint32_t style, int16_t x, int16_t y, int16_t cx,
                         int16_t cy, const char16_t* text = u"") {
        items.push_back({style | WS_VISIBLE, 0, x, y, cx, cy, id, cls, text, 0});
        return *this;
    }
    const DialogTemplate* Get() {
        tpl.itemCount = uint16_t(items.size());
        tpl.items = items.data();
        return &tpl;
    }
};

// "tap X Y" at the centre of a control (or a point inside it, from its top-left corner).
inline std::string TapOn(PlatformWindow* control, int32_t dx = -1, int32_t dy = -1,
                         const char* verb = "tap") {
    Rect r;
    GetWindowRect(control, &r);
    int32_t x = dx < 0 ? (r.left + r.right) / 2 : r.left + dx,
            y = dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy;
    return std::string(verb) + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// The text of a control as UTF-8 (ASCII in these tests).
inline std::string ItemText(PlatformWindow* d, int32_t id) {
    char16_t buf[256];
    int n = GetDlgItemText(d, id, buf, 256);
    return std::string(buf, buf + n);
}
