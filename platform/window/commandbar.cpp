// The bar: its record, layout and drawing, presses that send commands or open a menu, and tooltips
// that show after the pointer rests on a button or a press is held.
#include "platform/window/commandbar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/services/resources.h"
#include "platform/window/window_internal.h"

namespace {

constexpr const char16_t* kBarClass = u"#CommandBar";
constexpr const char16_t* kTipClass = u"#Tooltip";
constexpr int32_t kImageButtonWidth = 24;
constexpr int32_t kButtonHeight = 22;
constexpr int32_t kMenuButtonPad = 8;
constexpr int32_t kGroupGap = 6;
constexpr uint32_t kTipDelayMs = 600;
constexpr uintptr_t kHoverTimer = 1;
constexpr uintptr_t kLongPressTimer = 2;

enum ButtonKind { kMenuButton, kImageButton, kSeparator, kCloseButton };

struct BarButton {
    ButtonKind kind;
    int32_t image;
    int32_t command;
    uint8_t state;
    PlatformMenu* popup;  // menu buttons: a popup of the bar's menu
    std::u16string text;
    Rect rect;  // bar client coordinates
};

struct BarRec {
    int atBottom;
    PlatformMenu* menu;  // owned
    std::vector<BarButton> buttons;
    std::vector<std::u16string> tips;
    PlatformBitmap* images;  // owned; images side by side
    int32_t imageCount, imageWidth, imageHeight;
    int pressed;  // button held down, -1 none
    int pressInside;
    int longPressed;  // the held press showed its tooltip and will not send its command
    int hover;
    int menuOpen;  // the menu button whose popup is open, -1 none
    PlatformWindow* tip;
    int tipFor;
};

BarRec* RecOf(const PlatformWindow* bar) {
    if (!IsWindow(bar) || bar->cls.name != kBarClass) return nullptr;
    return reinterpret_cast<BarRec*>(GetWindowUserData(bar));
}

// Lays buttons out left to right from x = 2 and centres them vertically, e.g. client height 26
// gives top (26 - 22) / 2 = 2. A device context on the layer's canvas is made only to measure menu
// texts. Close buttons are skipped in the first pass and pinned to the right edge in the second,
// so they never push other buttons along.
void Layout(PlatformWindow* bar, BarRec* r) {
    Rect client;
    GetClientRect(bar, &client);
    DeviceContext* dc = CreateDeviceContext(Layer.canvas, 0, 0, nullptr);
    SelectFont(dc, UiFont());
    int32_t x = 2, top = (client.bottom - kButtonHeight) / 2;
    ButtonKind last = kMenuButton;
    for (BarButton& b : r->buttons) {
        if (b.kind == kCloseButton) continue;
        // A gap opens only where an image button directly follows a menu button, not at the left
        // edge (x > 2). Example: a menu text 30 wide gives w = 30 + 16 = 46 and rect 2..48; the
        // next image button then starts at 54 and ends at 78. A separator in between resets last,
        // so no gap follows it.
        if (b.kind == kImageButton && last == kMenuButton && x > 2) x += kGroupGap;
        int32_t w = b.kind == kMenuButton
                        ? MnemonicTextWidth(dc, b.text.data(), int32_t(b.text.size())) + 2 * kMenuButtonPad
                    : b.kind == kSeparator ? kGroupGap
                                           : kImageButtonWidth;
        b.rect = {x, top, x + w, top + kButtonHeight};
        x += w;
        last = b.kind;
    }
    for (BarButton& b : r->buttons)
        if (b.kind == kCloseButton)
            b.rect = {client.right - 2 - kImageButtonWidth, top, client.right - 2, top + kButtonHeight};
    DestroyDeviceContext(dc);
}

// Returns the lowest index whose rectangle holds the point, or -1; separators never count, so they
// can't be pressed or hovered.
int HitButton(const BarRec* r, int32_t x, int32_t y) {
    for (size_t i = 0; i < r->buttons.size(); i++)
        if (r->buttons[i].kind != kSeparator && RectContains(r->buttons[i].rect, x, y)) return int(i);
    return -1;
}

void DrawCloseGlyph(DeviceContext* dc, const Rect& box, Colour c) {
    int32_t cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    // Nine steps of 2 x 1 pixel blocks for each diagonal, from -4 to +4 around the centre, make a
    // cross about 10 pixels wide and 9 rows tall.
    for (int32_t i = -4; i <= 4; i++) {
        FillRectColour(dc, {cx + i, cy + i, cx + i + 2, cy + i + 1}, c);
        FillRectColour(dc, {cx - i, cy + i, cx - i + 2, cy + i + 1}, c);
    }
}

void PaintBar(PlatformWindow* bar, BarRec* r) {
    PaintStruct ps;
    DeviceContext* dc = BeginPaint(bar, &ps);
    if (!dc) return;
    Rect client;
    GetClientRect(bar, &client);
    FillRectColour(dc, client, kFaceColour);
    // A line on the edge that meets the text.
    if (r->atBottom)
        FillRectColour(dc, {0, 0, client.right, 1}, kHighlightColour);
    else
        FillRectColour(dc, {0, client.bottom - 1, client.right, client.bottom}, kShadowColour);
    SelectFont(dc, UiFont());
    SetBackMode(dc, kTransparent);
    SetTextColour(dc, kDarkColour);
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    for (size_t i = 0; i < r->buttons.size(); i++) {
        const BarButton& b = r->buttons[i];
        if (b.kind == kSeparator) continue;
        // A button looks pressed while it is held and the pointer is still over it, or while its
        // popup is open. The one-pixel shift moves its content down and right to match the sunken
        // edge.
        bool down = (int(i) == r->pressed && r->pressInside) || int(i) == r->menuOpen;
        int32_t shift = down ? 1 : 0;
        if (down)
            DrawEdge3d(dc, b.rect, 0);
        else if (int(i) == r->hover)
            DrawEdge3d(dc, b.rect, 1);
        if (b.kind == kMenuButton) {
            DrawMnemonicText(dc, b.rect.left + kMenuButtonPad + shift,
                             b.rect.top + (kButtonHeight - tm.height) / 2 + shift, b.text.data(),
                             int32_t(b.text.size()));
        } else if (b.kind == kCloseButton) {
            DrawCloseGlyph(dc, OffsetRectBy(b.rect, shift, shift), kDarkColour);
        } else if (r->images && b.image >= 0 && b.image < r->imageCount) {
            int32_t x = b.rect.left + (kImageButtonWidth - r->imageWidth) / 2 + shift;
            int32_t y = b.rect.top + (kButtonHeight - r->imageHeight) / 2 + shift;
            Rect src = {b.image * r->imageWidth, 0, (b.image + 1) * r->imageWidth, r->imageHeight};
            DrawBitmap(dc, r->images, {x, y, x + r->imageWidth, y + r->imageHeight}, src);
        }
    }
    EndPaint(bar, &ps);
}

// The tooltip window handles only painting; every other message goes to the default procedure. Its
// text is read back from the window's own title into a 128-unit buffer.
intptr_t TipProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message != WM_PAINT) return DefWindowProc(w, message, wParam, lParam);
    PaintStruct ps;
    DeviceContext* dc = BeginPaint(w, &ps);
    if (!dc) return 0;
    Rect client;
    GetClientRect(w, &client);
    FillRectColour(dc, client, kTooltipColour);
    DrawFrame(dc, client, kDarkColour);
    SelectFont(dc, UiFont());
    SetBackMode(dc, kTransparent);
    SetTextColour(dc, kDarkColour);
    char16_t text[128];
    int n = GetWindowText(w, text, 128);
    DrawTextCentred(dc, text, n, client);
    EndPaint(w, &ps);
    return 0;
}

// Resetting tipFor to -1 keeps ShowTip's early return from matching a tooltip that is gone.
void HideTip(BarRec* r) {
    if (r->tip) DestroyWindow(r->tip);
    r->tip = nullptr;
    r->tipFor = -1;
}

void ShowTip(PlatformWindow* bar, BarRec* r, int index) {
    // Tip texts are matched to buttons by index, menu buttons included. A button with no text, or
    // one past the list, shows nothing. The same button's tooltip already showing is left as it
    // is.
    if (index < 0 || size_t(index) >= r->tips.size() || r->tips[size_t(index)].empty()) return;
    if (r->tip && r->tipFor == index) return;
    HideTip(r);
    const std::u16string& text = r->tips[size_t(index)];
    DeviceContext* dc = CreateDeviceContext(Layer.canvas, 0, 0, nullptr);
    SelectFont(dc, UiFont());
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    int32_t w = TextWidth(dc, text.data(), int32_t(text.size())) + 10, h = tm.height + 6;
    DestroyDeviceContext(dc);
    Rect button = r->buttons[size_t(index)].rect;
    // On a bottom bar the tooltip goes 2 pixels above the button, otherwise 2 pixels below. After
    // the move to screen coordinates it is clamped inside the layer, e.g. layer width 240, w = 100
    // and x = 200 give x = 140.
    int32_t x = button.left, y = r->atBottom ? button.top - h - 2 : button.bottom + 2;
    ClientToScreen(bar, &x, &y);
    x = std::clamp(x, 0, std::max(0, Layer.width - w));
    y = std::clamp(y, 0, std::max(0, Layer.height - h));
    WindowClass wc = {0, TipProc, kTipClass, nullptr};
    RegisterClass(wc);
    r->tip = CreateWindow(WS_EX_NOACTIVATE | WS_EX_TRANSPARENT, kTipClass, text.c_str(),
                          WS_POPUP | WS_VISIBLE, x, y, w, h, bar, 0, nullptr);
    // tipFor stays -1 when the window could not be made, so the next ShowTip tries again.
    r->tipFor = r->tip ? index : -1;
}

void Redraw(PlatformWindow* bar) {
    InvalidateRect(bar, nullptr, 0);
}

// A button without a popup does nothing. The open state is painted at once with UpdateWindow,
// before TrackPopupMenu runs, and the menu's commands go to the bar's parent. A bottom bar anchors
// the menu at the button's top edge, bottom-aligned.
void OpenMenu(PlatformWindow* bar, BarRec* r, int index, uint32_t flags) {
    BarButton& b = r->buttons[size_t(index)];
    if (!b.popup) return;
    HideTip(r);
    r->menuOpen = index;
    Redraw(bar);
    UpdateWindow(bar);
    int32_t x = b.rect.left, y = r->atBottom ? b.rect.top : b.rect.bottom;
    ClientToScreen(bar, &x, &y);
    PlatformWindow* parent = GetParent(bar);
    TrackPopupMenu(b.popup, flags | (r->atBottom ? TPM_BOTTOMALIGN : TPM_TOPALIGN), x, y, parent);
    // The bar may have been destroyed while the menu was open, so its record is touched only if
    // the window still exists.
    if (IsWindow(bar)) {
        // The pointer's moves went to the menu while it was open: the button it rested on before
        // is lit again only by the next move over the bar.
        r->menuOpen = -1;
        r->hover = -1;
        KillTimer(bar, kHoverTimer);
        Redraw(bar);
    }
}

char16_t Upper(char16_t c) {
    // Folds ASCII letters only; every other unit is returned as it is.
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

// The first menu button for F10 and the menu key (letter 0), or the one Alt with the letter names.
void OpenMenuByKey(PlatformWindow* bar, BarRec* r, char16_t letter) {
    int index = -1;
    // Letter 0 takes the first menu button; the index < 0 test stops the loop at the first one
    // found.
    if (letter) {
        index = BarMenuButtonForLetter(bar, letter);
    } else {
        for (size_t i = 0; i < r->buttons.size() && index < 0; i++)
            if (r->buttons[i].kind == kMenuButton) index = int(i);
    }
    // TPM_SELECTFIRST is passed only for keyboard opening; a pointer press opens with no item
    // selected.
    if (index >= 0) OpenMenu(bar, r, index, TPM_SELECTFIRST);
}

void Fire(PlatformWindow* bar, const BarButton& b) {
    PlatformWindow* parent = GetParent(bar);
    if (!parent) return;
    // Commands are posted, not sent, so the parent handles them after the bar's own message
    // returns. Menu buttons and separators send nothing. A disabled image button is ignored, and
    // the command goes in wParam cut to 16 bits.
    if (b.kind == kCloseButton)
        PostMessage(parent, WM_CLOSE, 0, 0);
    else if (b.kind == kImageButton && (b.state & TBSTATE_ENABLED))
        PostMessage(parent, WM_COMMAND, uintptr_t(uint16_t(b.command)), 0);
}

void OnPress(PlatformWindow* bar, BarRec* r, int32_t x, int32_t y) {
    HideTip(r);
    KillTimer(bar, kHoverTimer);
    int i = HitButton(r, x, y);
    if (i < 0) return;
    // A menu button opens its popup on the press itself, without capture or a long-press timer.
    if (r->buttons[size_t(i)].kind == kMenuButton) {
        OpenMenu(bar, r, i, 0);
        return;
    }
    r->pressed = i;
    r->pressInside = 1;
    r->longPressed = 0;
    // Capture makes the release reach the bar even when the pointer has left it, so the press
    // always ends in OnRelease.
    SetCapture(bar);
    SetTimer(bar, kLongPressTimer, kTipDelayMs);
    Redraw(bar);
}

void OnRelease(PlatformWindow* bar, BarRec* r, int32_t x, int32_t y) {
    if (r->pressed < 0) return;
    int i = r->pressed;
    r->pressed = -1;
    KillTimer(bar, kLongPressTimer);
    if (GetCapture() == bar) ReleaseCapture();
    // Once a held press has shown its tooltip, releasing only hides the tip. Otherwise the command
    // fires only if the release lands on the button that was pressed.
    if (r->longPressed)
        HideTip(r);
    else if (HitButton(r, x, y) == i)
        Fire(bar, r->buttons[size_t(i)]);
    r->longPressed = 0;
    Redraw(bar);
}

void OnMove(PlatformWindow* bar, BarRec* r, int32_t x, int32_t y) {
    int i = HitButton(r, x, y);
    // While a button is held, hover does not change; a repaint happens only when the pointer
    // crosses the held button's edge.
    if (r->pressed >= 0) {
        int inside = i == r->pressed;
        if (inside != r->pressInside) {
            r->pressInside = inside;
            Redraw(bar);
        }
        return;
    }
    // A move to another button, or off all buttons, hides the tooltip and sets the hover timer
    // again for the new button. A move within the same button changes nothing.
    if (i == r->hover) return;
    r->hover = i;
    HideTip(r);
    Redraw(bar);
    if (i >= 0)
        SetTimer(bar, kHoverTimer, kTipDelayMs);
    else
        KillTimer(bar, kHoverTimer);
}

void OnTimer(PlatformWindow* bar, BarRec* r, uintptr_t id) {
    // Both timers are killed on their first tick, so each works as a one-shot. The press or hover
    // state is checked again because it may have changed since the timer was set.
    KillTimer(bar, id);
    if (id == kLongPressTimer && r->pressed >= 0 && r->pressInside) {
        r->longPressed = 1;
        ShowTip(bar, r, r->pressed);
    } else if (id == kHoverTimer && r->pressed < 0 && r->hover >= 0) {
        ShowTip(bar, r, r->hover);
    }
}

void FreeRec(BarRec* r) {
    // The menu holds the popups the menu buttons point to, so it is destroyed here together with
    // the record.
    HideTip(r);
    DestroyMenu(r->menu);
    DeleteBitmap(r->images);
    delete r;
}

intptr_t BarProc(PlatformWindow* bar, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    BarRec* r = reinterpret_cast<BarRec*>(GetWindowUserData(bar));
    // Before MakeBar stores the record (messages sent during CreateWindow) and after WM_DESTROY
    // clears it, the bar behaves as a plain window.
    if (!r) return DefWindowProc(bar, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            PaintBar(bar, r);
            return 0;
        case WM_SIZE:
            Layout(bar, r);
            return 0;
        case WM_LBUTTONDOWN:
            OnPress(bar, r, PointX(lParam), PointY(lParam));
            return 0;
        case WM_LBUTTONUP:
            OnRelease(bar, r, PointX(lParam), PointY(lParam));
            return 0;
        case WM_MOUSEMOVE:
            OnMove(bar, r, PointX(lParam), PointY(lParam));
            return 0;
        case WM_MOUSELEAVE:
            KillTimer(bar, kHoverTimer);
            // A tooltip shown by a long press stays while the button is still held; only a hover
            // tooltip goes when the pointer leaves.
            if (!r->longPressed) HideTip(r);
            if (r->hover >= 0) {
                r->hover = -1;
                Redraw(bar);
            }
            return 0;
        case WM_TIMER:
            OnTimer(bar, r, wParam);
            return 0;
        case WM_CANCELMODE:
            // Drops the press without firing its command, so a later button-up finds pressed < 0
            // and does nothing.
            r->pressed = -1;
            r->longPressed = 0;
            KillTimer(bar, kLongPressTimer);
            HideTip(r);
            Redraw(bar);
            return 0;
        case kMsgBarOpenMenu:
            OpenMenuByKey(bar, r, char16_t(wParam));
            return 0;
        case TB_ADDBUTTONS:
            return CommandBarAddButtons(bar, int(wParam), reinterpret_cast<const TBBUTTON*>(lParam));
        case TB_SETTOOLTIPS:
            return CommandBarSetTooltips(bar, int(wParam), reinterpret_cast<const char16_t* const*>(lParam));
        case SHCMBM_GETSUBMENU:
            for (const BarButton& b : r->buttons)
                if (b.kind == kMenuButton && b.command == int32_t(lParam)) return intptr_t(b.popup);
            return 0;
        case WM_DESTROY:
            // The user data is cleared before freeing, so any message that arrives after this
            // finds no record.
            SetWindowUserData(bar, 0);
            FreeRec(r);
            return 0;
        default:
            return DefWindowProc(bar, message, wParam, lParam);
    }
}

PlatformWindow* MakeBar(PlatformWindow* parent, int32_t id, int atBottom) {
    if (!IsWindow(parent)) return nullptr;
    WindowClass wc = {0, BarProc, kBarClass, nullptr};
    RegisterClass(wc);
    uint32_t dock = atBottom ? kExStyleDockBottom : kExStyleDockTop;
    PlatformWindow* bar =
        CreateWindow(dock, kBarClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, kCommandBarHeight, parent, id, nullptr);
    if (!bar) return nullptr;
    // The initializer follows BarRec's field order: no press, hover, open menu or tooltip (-1),
    // and no menu or images yet.
    BarRec* r = new BarRec{atBottom, nullptr, {}, {}, nullptr, 0, 0, 0, -1, 0, 0, -1, -1, nullptr, -1};
    SetWindowUserData(bar, intptr_t(r));
    Layout(bar, r);
    return bar;
}

std::u16string StringResource(uint16_t id) {
    uint32_t size = 0;
    const uint8_t* bytes = FindResourceBytes(RT_STRING, id, &size);
    std::u16string s;
    // Reads little-endian 16-bit units until a 0 unit or the end of the data; an odd last byte is
    // dropped. Example: bytes 'G',0,'o',0,0,0 give "Go". A missing resource gives an empty string.
    for (uint32_t i = 0; bytes && i + 1 < size; i += 2) {
        char16_t c = char16_t(bytes[i] | bytes[i + 1] << 8);
        if (!c) break;
        s.push_back(c);
    }
    return s;
}

}  // namespace

int BarMenuButtonForLetter(const PlatformWindow* bar, char16_t letter) {
    BarRec* r = RecOf(bar);
    // Returns -1 for a window that is not a bar or for letter 0.
    if (!r || !letter) return -1;
    letter = Upper(letter);
    for (size_t i = 0; i < r->buttons.size(); i++) {
        const BarButton& b = r->buttons[i];
        if (b.kind == kMenuButton && MnemonicOf(b.text.data(), int32_t(b.text.size())) == letter) return int(i);
    }
    // A text without a marked letter ("Go" from a string resource) answers to its first letter.
    for (size_t i = 0; i < r->buttons.size(); i++) {
        const BarButton& b = r->buttons[i];
        // This pass runs only after no marked mnemonic matched, and it skips any text that
        // contains '&', so the two kinds of text are never confused.
        if (b.kind == kMenuButton && !b.text.empty() && b.text.find(u'&') == std::u16string::npos &&
            Upper(b.text[0]) == letter)
            return int(i);
    }
    return -1;
}

PlatformWindow* CreateCommandBar(PlatformWindow* parent, int32_t id) {
    return MakeBar(parent, id, 0);
}

int32_t CommandBarHeight(const PlatformWindow* bar) {
    if (!RecOf(bar)) return 0;
    Rect r;
    GetWindowRect(bar, &r);
    // The height comes from the window rectangle, so a bar that has been resized reports its real
    // height.
    return r.bottom - r.top;
}

int CommandBarInsertMenubar(PlatformWindow* bar, uint16_t menuId, int button) {
    BarRec* r = RecOf(bar);
    if (!r) return 0;
    PlatformMenu* menu = LoadMenuResource(menuId);
    if (!menu) return 0;
    DestroyMenu(r->menu);
    r->menu = menu;
    std::vector<BarButton> add;
    // Only items that have a submenu become buttons; each gets image -2 and command 0, and its
    // title comes from the popup.
    for (int i = 0; i < GetMenuItemCount(menu); i++) {
        PlatformMenu* popup = GetSubMenu(menu, i);
        if (popup)
            add.push_back({kMenuButton, -2, 0, TBSTATE_ENABLED, popup, GetMenuTitle(popup), {0, 0, 0, 0}});
    }
    // The insert position is clamped to 0..size, e.g. -1 gives 0, and 99 with three buttons gives
    // 3.
    size_t at = std::min(r->buttons.size(), size_t(std::max(button, 0)));
    r->buttons.insert(r->buttons.begin() + long(at), add.begin(), add.end());
    Layout(bar, r);
    Redraw(bar);
    return 1;
}

PlatformMenu* CommandBarGetMenu(const PlatformWindow* bar, int button) {
    BarRec* r = RecOf(bar);
    (void)button;
    return r ? r->menu : nullptr;
}

int CommandBarAddBitmap(PlatformWindow* bar, uint16_t bitmapId, int count, int32_t width, int32_t height) {
    BarRec* r = RecOf(bar);
    // A bar takes one bitmap only, so a second call returns -1. This is why a success always
    // returns index 0.
    if (!r || r->images || count <= 0) return -1;
    PlatformBitmap* b = LoadBitmapResource(bitmapId);
    int32_t bw, bh;
    BitmapSize(b, &bw, &bh);
    // The strip must be at least count * width wide and height tall, e.g. 4 images 16 wide need 64
    // pixels.
    if (!b || bw < count * width || bh < height) {
        DeleteBitmap(b);
        return -1;
    }
    r->images = b;
    r->imageCount = count;
    r->imageWidth = width;
    r->imageHeight = height;
    Redraw(bar);
    return 0;
}

int CommandBarAddButtons(PlatformWindow* bar, int count, const TBBUTTON* buttons) {
    BarRec* r = RecOf(bar);
    if (!r || count < 0 || (count && !buttons)) return 0;
    for (int i = 0; i < count; i++) {
        const TBBUTTON& t = buttons[i];
        // Every style without TBSTYLE_SEP, dropdown and autosize included, becomes a plain image
        // button. The text is copied from iString.
        ButtonKind kind = (t.fsStyle & TBSTYLE_SEP) ? kSeparator : kImageButton;
        std::u16string text = t.iString ? reinterpret_cast<const char16_t*>(t.iString) : u"";
        r->buttons.push_back({kind, t.iBitmap, t.idCommand, t.fsState, nullptr, text, {0, 0, 0, 0}});
    }
    // The close button stays last.
    std::stable_partition(r->buttons.begin(), r->buttons.end(),
                          [](const BarButton& b) { return b.kind != kCloseButton; });
    Layout(bar, r);
    Redraw(bar);
    return 1;
}

int CommandBarSetTooltips(PlatformWindow* bar, int count, const char16_t* const* tips) {
    BarRec* r = RecOf(bar);
    // The list is replaced as a whole; null entries become empty texts, which show no tooltip.
    if (!r || count < 0 || (count && !tips)) return 0;
    r->tips.clear();
    for (int i = 0; i < count; i++) r->tips.push_back(tips[i] ? tips[i] : u"");
    return 1;
}

int CommandBarAddAdornments(PlatformWindow* bar, uint32_t flags, uint32_t reserved) {
    (void)flags;
    (void)reserved;
    BarRec* r = RecOf(bar);
    if (!r) return 0;
    // Repeated calls keep a single close button.
    for (const BarButton& b : r->buttons)
        if (b.kind == kCloseButton) return 1;
    r->buttons.push_back({kCloseButton, -2, 0, TBSTATE_ENABLED, nullptr, u"", {0, 0, 0, 0}});
    Layout(bar, r);
    Redraw(bar);
    return 1;
}

int CommandBarShow(PlatformWindow* bar, int show) {
    if (!RecOf(bar)) return 0;
    ShowWindow(bar, show ? SW_SHOW : SW_HIDE);
    return 1;
}

PlatformWindow* FindCommandBar(const PlatformWindow* window) {
    if (!IsWindow(window)) return nullptr;
    for (PlatformWindow* c : window->children)
        if (c->cls.name == kBarClass && (c->style & WS_VISIBLE)) return c;
    return nullptr;
}

int SHCreateMenuBar(SHMENUBARINFO* info) {
    if (!info) return 0;
    info->hwndMB = nullptr;
    uint32_t size = 0;
    const uint8_t* d = FindResourceBytes(RT_MENUBAR, info->nToolBarId, &size);
    // The data is read as little-endian 16-bit fields, and 18 bytes hold the nine fields read here
    // (0 to 8).
    if (!d || size < 18 || !IsWindow(info->hwndParent)) return 0;
    auto field = [d](int i) { return uint16_t(d[2 * i] | d[2 * i + 1] << 8); };
    // Field 1 must be at least 1, yet only one button is ever made from the data.
    if (field(1) < 1) return 0;
    PlatformMenu* menu = LoadMenuResource(field(0));
    PlatformMenu* popup = GetSubMenu(menu, field(8));
    if (!popup) {
        DestroyMenu(menu);
        return 0;
    }
    PlatformWindow* bar = MakeBar(info->hwndParent, 0, 1);
    BarRec* r = RecOf(bar);
    if (!r) {
        DestroyMenu(menu);
        return 0;
    }
    r->menu = menu;
    // The button's text is the string resource named by field 6, or the popup's title when that
    // string is empty or missing.
    std::u16string text = StringResource(field(6));
    if (text.empty()) text = GetMenuTitle(popup);
    r->buttons.push_back(
        {kMenuButton, int16_t(field(2)), int32_t(field(3)), uint8_t(field(4)), popup, text, {0, 0, 0, 0}});
    Layout(bar, r);
    info->hwndMB = bar;
    return 1;
}

int CommandBarButtonCount(const PlatformWindow* bar) {
    BarRec* r = RecOf(bar);
    return r ? int(r->buttons.size()) : 0;
}

int CommandBarButtonRect(const PlatformWindow* bar, int index, Rect* out) {
    BarRec* r = RecOf(bar);
    if (!r || index < 0 || size_t(index) >= r->buttons.size()) return 0;
    *out = r->buttons[size_t(index)].rect;
    return 1;
}

PlatformWindow* CommandBarTooltip(const PlatformWindow* bar) {
    BarRec* r = RecOf(bar);
    return r ? r->tip : nullptr;
}
