// The About dialog's procedure and its link button: a font of its own (underlined, heavy), the
// button fitted to its text and drawn in blue.
#include "shell/about_dialog.h"

#include "platform/services/system.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "shell/app_state.h"

namespace {

constexpr int kLinkTextMax = 100;
constexpr int32_t kLinkWeight = 800;
constexpr int32_t kLinkPoints = 10;
constexpr Colour kLinkColour = Rgb(0, 0, 255);
constexpr Colour kLinkBack = Rgb(255, 255, 255);
constexpr char16_t kLinkFace[] = u"Tahoma";
constexpr Colour kLinkFocusColour = Rgb(0, 0, 0);

// Whether Tab has moved the focus in the open dialog. Until then the dialog keeps the focus itself,
// so that Enter is OK (the default) and does not open the web page.
bool Tabbed = false;

// A one-pixel frame just inside r.
void DrawFocusFrame(DeviceContext* dc, const Rect& r) {
    FillRectColour(dc, {r.left, r.top, r.right, r.top + 1}, kLinkFocusColour);
    FillRectColour(dc, {r.left, r.bottom - 1, r.right, r.bottom}, kLinkFocusColour);
    FillRectColour(dc, {r.left, r.top, r.left + 1, r.bottom}, kLinkFocusColour);
    FillRectColour(dc, {r.right - 1, r.top, r.right, r.bottom}, kLinkFocusColour);
}

// Takes the link font off the button before deleting it.
void DeleteLinkFont(PlatformWindow* dialog) {
    if (!AboutLinkFont) return;
    SendDlgItemMessage(dialog, kIdLinkButton, WM_SETFONT, 0, 0);
    DeleteFont(AboutLinkFont);
    AboutLinkFont = nullptr;
}

// Sizes the button to w x h where it stands, and shows it.
void FitButton(PlatformWindow* dialog, PlatformWindow* button, int32_t w, int32_t h) {
    Rect r;
    GetWindowRect(button, &r);
    int32_t x = r.left, y = r.top;
    ScreenToClient(dialog, &x, &y);
    MoveWindow(button, x, y, w, h, 1);
    ShowWindow(button, SW_SHOW);
}

}  // namespace

FontSpec LinkFontSpec(const FontSpec& buttonFont, int32_t pixelsPerInch) {
    FontSpec spec = buttonFont;
    spec.underline = 1;
    if (!spec.faceName[0])
        for (int i = 0; kLinkFace[i]; i++) spec.faceName[i] = kLinkFace[i];
    if (spec.height == 0) spec.height = -(kLinkPoints * pixelsPerInch) / 72;
    spec.weight = kLinkWeight;
    return spec;
}

PlatformFont* PrepareLinkButton(PlatformWindow* dialog) {
    PlatformWindow* button = GetDlgItem(dialog, kIdLinkButton);
    if (!button) return nullptr;
    DeviceContext* dc = GetDC(button);
    FontSpec current = {};
    GetFontSpec(reinterpret_cast<PlatformFont*>(SendMessage(button, WM_GETFONT, 0, 0)), &current);
    PlatformFont* font = CreatePlatformFont(LinkFontSpec(current, GetDeviceCaps(dc, LOGPIXELSY)));
    if (font && dc) {
        PlatformFont* previous = SelectFont(dc, font);
        char16_t text[kLinkTextMax + 1];
        int length = GetWindowText(button, text, kLinkTextMax + 1);
        SendMessage(button, WM_SETFONT, reinterpret_cast<uintptr_t>(font), 1);
        TextSize size = {};
        GetTextExtentFit(dc, text, length, 0, nullptr, &size);
        FitButton(dialog, button, size.cx + 2 * GetSystemMetrics(SM_CXEDGE),
                  size.cy + 2 * GetSystemMetrics(SM_CYEDGE));
        SelectFont(dc, previous);
    }
    if (dc) ReleaseDC(button, dc);
    return font;
}

void DrawLinkButton(PlatformWindow*, int32_t, const DrawItemStruct* item) {
    if (!item || !item->dc) return;
    char16_t text[kLinkTextMax + 1];
    int length = GetWindowText(item->item, text, kLinkTextMax + 1);
    SetTextColour(item->dc, kLinkColour);
    SetBackMode(item->dc, kTransparent);
    SetBackColour(item->dc, kLinkBack);
    // White behind the text over the whole item, pressed or focused alike; the keyboard's focus
    // shows as a frame.
    FillRectColour(item->dc, item->rcItem, kLinkBack);
    DrawTextAt(item->dc, GetSystemMetrics(SM_CXEDGE) / 2, 0, text, length);
    if (item->itemState & ODS_FOCUS) DrawFocusFrame(item->dc, item->rcItem);
}

intptr_t AboutDialogProc(PlatformWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    uint16_t id = uint16_t(wParam & 0xFFFF), code = uint16_t((wParam >> 16) & 0xFFFF);
    switch (message) {
        case WM_INITDIALOG:
            AboutLinkFont = PrepareLinkButton(dialog);
            Tabbed = false;
            SetFocus(dialog);
            return 0;
        case WM_NEXTDLGCTL:
            Tabbed = true;
            return 0;
        case WM_SETFOCUS:
            return Tabbed ? 0 : 1;  // 1 keeps the focus on the dialog, off the link
        case WM_DRAWITEM:
            DrawLinkButton(dialog, int32_t(wParam), reinterpret_cast<const DrawItemStruct*>(lParam));
            return 0;
        case WM_COMMAND:
            if (id == IDOK || id == IDCANCEL) {
                EndDialog(dialog, id);
                DeleteLinkFont(dialog);
                return 1;
            }
            if (id == kIdLinkButton && code == BN_CLICKED) OpenHomePage(GetDlgItem(dialog, kIdLinkButton));
            return 0;
        case WM_DESTROY:
            DeleteLinkFont(dialog);  // a dialog ended other than by OK or Cancel
            return 0;
        default:
            return 0;
    }
}

intptr_t RunAboutDialog(PlatformWindow* owner) {
    return DialogBoxParam(kAboutDialogTemplate, owner, AboutDialogProc, 0);
}
