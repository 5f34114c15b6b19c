// The small controls: static text and pictures, buttons (push, default, owner-drawn, check box,
// radio), the scroll-bar control, and what every control shares. The list box and the edit box have
// files of their own.
#include "platform/window/controls.h"

#include <algorithm>

#include "platform/services/alloc.h"
#include "platform/window/controls_internal.h"

namespace {

// Per-window record kept in w->control for a static. ownsImage decides whether the control deletes
// image when it is replaced and on WM_DESTROY.
struct StaticState {
    PlatformBitmap* image;
    int ownsImage;
};

// Per-window record kept in w->control for a button; check is also what BM_GETCHECK returns, and
// pushed drives both drawing and whether a button-up counts as a click.
struct ButtonState {
    uint32_t check;  // BST_CHECKED or BST_UNCHECKED
    int pushed;      // drawn pushed in
    int tracking;    // the pointer went down on it and is still held
};

// The mark occupies x 0 to 13 of the client area, and the title starts at kMarkSize + 4.
constexpr int32_t kMarkSize = 13;  // the radio circle and the check box square

// Deletes the previous image only if the control owned it, then adopts the new one with the given
// ownership. A non-null image resizes the window to the bitmap's size and keeps its top-left
// corner; a null image leaves the size alone.
void SetOwnedImage(PlatformWindow* w, StaticState* s, PlatformBitmap* image, int owns) {
    if (s->ownsImage) DeleteBitmap(s->image);
    s->image = image;
    s->ownsImage = owns;
    if (image) {
        int32_t iw = 0, ih = 0;
        BitmapSize(image, &iw, &ih);
        MoveWindow(w, w->rect.left, w->rect.top, iw, ih, 1);
    }
    InvalidateRect(w, nullptr, 1);
}

// Splits text into lines that fit `width` (at spaces where it can, else anywhere) and at '\n'.
void WrapLines(DeviceContext* dc, const std::u16string& text, int32_t width,
               std::vector<std::u16string>* lines) {
    size_t start = 0;
    // The condition is <= so that a trailing '\n' still yields a final empty line; empty text
    // yields one empty line.
    while (start <= text.size()) {
        size_t nl = text.find(u'\n', start);
        std::u16string para =
            text.substr(start, nl == std::u16string::npos ? std::u16string::npos : nl - start);
        // Drops the '\r' of a "\r\n" pair so it is neither measured nor drawn.
        if (!para.empty() && para.back() == u'\r') para.pop_back();
        while (!para.empty()) {
            int32_t fit = 0;
            // fit receives how many leading characters of para fit in width.
            GetTextExtentFit(dc, para.data(), int32_t(para.size()), width, &fit, nullptr);
            // The rest of the paragraph fits, so it becomes the paragraph's last line, pushed
            // after the loop.
            if (fit >= int32_t(para.size())) break;
            // Searches back from index fit, the first character that did not fit, so a space there
            // also counts as a break. Example: "ab cd" with fit 3 finds the space at 2, giving the
            // line "ab" and leaving "cd".
            size_t cut = para.rfind(u' ', size_t(std::max(fit, 1)));
            // With no usable space the line is cut hard at fit, and at least one character is
            // taken so the loop always advances even when nothing fits.
            if (cut == std::u16string::npos || cut == 0) cut = size_t(std::max(fit, 1));
            lines->push_back(para.substr(0, cut));
            // Removes the broken-at space so the next line does not start with it.
            para.erase(0, cut < para.size() && para[cut] == u' ' ? cut + 1 : cut);
        }
        // Pushed even when empty, so blank lines between '\n's keep their height.
        lines->push_back(para);
        if (nl == std::u16string::npos) break;
        start = nl + 1;
    }
}

void PaintStatic(PlatformWindow* w, StaticState* s) {
    PaintStruct ps;
    DeviceContext* dc = BeginPaint(w, &ps);
    if (!dc) return;
    Rect client;
    GetClientRect(w, &client);
    SelectFont(dc, ControlFont(w));
    SetTextColour(dc, (w->style & WS_DISABLED) ? kShadowColour : kDarkColour);
    SetBackMode(dc, kTransparent);
    // The parent may answer WM_CTLCOLORSTATIC with a brush; a result of 0, or having no parent,
    // gives a white background.
    intptr_t brush = w->parent ? SendMessage(w->parent, WM_CTLCOLORSTATIC, uintptr_t(dc), intptr_t(w)) : 0;
    if (brush)
        FillRect(dc, client, reinterpret_cast<PlatformBrush*>(brush));
    else
        FillRectColour(dc, client, Rgb(255, 255, 255));
    // A picture static draws its bitmap unscaled at the origin and never draws its title.
    if ((w->style & SS_TYPEMASK) == SS_BITMAP) {
        if (s->image) {
            int32_t iw = 0, ih = 0;
            BitmapSize(s->image, &iw, &ih);
            DrawBitmap(dc, s->image, {0, 0, iw, ih}, {0, 0, iw, ih});
        }
        EndPaint(w, &ps);
        return;
    }
    std::vector<std::u16string> lines;
    // The client rectangle starts at 0, so its right edge is the wrap width.
    WrapLines(dc, w->title, client.right, &lines);
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    // Any type other than SS_CENTER or SS_RIGHT draws left-aligned.
    uint32_t align = w->style & SS_TYPEMASK;
    bool prefix = !(w->style & SS_NOPREFIX);
    for (size_t i = 0; i < lines.size(); i++) {
        const std::u16string& line = lines[i];
        int32_t n = int32_t(line.size());
        // The width is measured the way the line is drawn, so mnemonic '&' marks do not shift
        // centred or right-aligned text.
        int32_t width = prefix ? MnemonicTextWidth(dc, line.data(), n) : TextWidth(dc, line.data(), n);
        int32_t x = align == SS_CENTER  ? (client.right - width) / 2
                    : align == SS_RIGHT ? client.right - width
                                        : 0;
        // Lines stack from the top, one text height apart, with no vertical alignment.
        int32_t y = int32_t(i) * tm.height;
        if (prefix)
            DrawMnemonicText(dc, x, y, line.data(), n);
        else
            DrawTextAt(dc, x, y, line.data(), n);
    }
    EndPaint(w, &ps);
}

// A static without SS_NOTIFY lets pointer messages through to its parent, as if it were not there.
void PassPointerToParent(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!w->parent) return;
    // Client coordinates become parent coordinates by adding the control's offset within its
    // parent, the same rect.left and rect.top that MoveWindow is given.
    int32_t x = PointX(lParam) + w->rect.left, y = PointY(lParam) + w->rect.top;
    SendMessage(w->parent, message, wParam, PackPoint(x, y));
}

// The class name is checked too, so a sibling of another class whose style bits happen to match is
// never unchecked.
bool IsRadio(const PlatformWindow* w) {
    uint32_t t = w->style & BS_TYPEMASK;
    return w->cls.name == kButtonClass && (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON);
}

ButtonState* ButtonOf(PlatformWindow* w) {
    return static_cast<ButtonState*>(w->control);
}

// Does nothing when there is no record or the state is unchanged, which avoids needless redraws.
void SetCheck(PlatformWindow* w, uint32_t check) {
    ButtonState* s = ButtonOf(w);
    if (!s || s->check == check) return;
    s->check = check;
    InvalidateRect(w, nullptr, 1);
}

// An automatic radio button checks itself and clears the other radio buttons of its group.
void CheckInGroup(PlatformWindow* w) {
    PlatformWindow* parent = w->parent;
    SetCheck(w, BST_CHECKED);
    if (!parent) return;
    std::vector<PlatformWindow*>& kids = parent->children;
    auto at = std::find(kids.begin(), kids.end(), w);
    if (at == kids.end()) return;
    auto first = at;
    while (first != kids.begin() && !((*first)->style & WS_GROUP)) --first;
    // The group runs from first to just before the next WS_GROUP sibling. Example: children
    // A(WS_GROUP), B, C, D(WS_GROUP); a click on C clears the radios A and B and stops at D.
    for (auto it = first; it != kids.end(); ++it) {
        if (it != first && ((*it)->style & WS_GROUP)) break;
        if (*it != w && IsRadio(*it)) SetCheck(*it, BST_UNCHECKED);
    }
}

// Only the automatic types change their own state; plain check boxes and radios are left for the
// parent to set. Each call sends BN_CLICKED.
void Click(PlatformWindow* w) {
    uint32_t type = w->style & BS_TYPEMASK;
    if (type == BS_AUTORADIOBUTTON) CheckInGroup(w);
    // ButtonProc only calls in with a record present, so the dereference has a target.
    if (type == BS_AUTOCHECKBOX) SetCheck(w, ButtonOf(w)->check ? BST_UNCHECKED : BST_CHECKED);
    NotifyParent(w, BN_CLICKED);
}

void DrawPushFace(DeviceContext* dc, PlatformWindow* w, ButtonState* s, const Rect& client) {
    bool focused = GetFocus() == w;
    bool isDefault = (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    Rect face = client;
    FillRectColour(dc, face, kFaceColour);
    // A default or focused push button gets a dark outer frame, and the bevel is drawn one pixel
    // inside it.
    if (isDefault || focused) {
        DrawFrame(dc, face, kDarkColour);
        face = {face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
    }
    if (s->pushed)
        DrawFrame(dc, face, kShadowColour);
    else
        DrawEdge3d(dc, face, 1);
    SetTextColour(dc, IsWindowEnabled(w) ? kDarkColour : kShadowColour);
    int32_t n = int32_t(w->title.size());
    int32_t width = MnemonicTextWidth(dc, w->title.data(), n);
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    // A pushed face shifts the title one pixel down and right.
    int32_t shift = s->pushed ? 1 : 0;
    DrawMnemonicText(dc, (client.right - width) / 2 + shift, (client.bottom - tm.height) / 2 + shift,
                     w->title.data(), n);
}

// A disc of the given radius centred in the mark's box, row by row.
void FillDisc(DeviceContext* dc, int32_t cx, int32_t cy, int32_t radius, Colour c) {
    for (int32_t dy = -radius; dy <= radius; dy++) {
        int32_t half = 0;
        while ((half + 1) * (half + 1) + dy * dy <= radius * radius + radius) half++;
        FillRectColour(dc, {cx - half, cy + dy, cx + half + 1, cy + dy + 1}, c);
    }
}

void DrawMark(DeviceContext* dc, PlatformWindow* w, ButtonState* s, const Rect& client) {
    // The mark box is centred vertically and sits flush with the left edge.
    int32_t top = (client.bottom - kMarkSize) / 2;
    Rect box = {0, top, kMarkSize, top + kMarkSize};
    // While pushed, the inside of the mark takes the face colour instead of white.
    Colour face = s->pushed ? kFaceColour : Rgb(255, 255, 255);
    if (IsRadio(w)) {
        // With c = 6, a shadow disc of radius 6 under a face disc of radius 5 leaves a one-pixel
        // ring, and the check is a dot of radius 2.
        int32_t c = kMarkSize / 2;
        FillDisc(dc, c, top + c, c, kShadowColour);
        FillDisc(dc, c, top + c, c - 1, face);
        if (s->check) FillDisc(dc, c, top + c, 2, kDarkColour);
    } else {
        FillRectColour(dc, box, face);
        DrawEdge3d(dc, box, 0);
        if (s->check)
            for (int32_t i = 0; i < 7; i++) {  // a tick: two pixels down-right, then up-right
                // x runs 3 to 9; for i 0 to 2 y is top + 6 to top + 8, then for i 3 to 6 it rises
                // top + 7 to top + 4; each step is one pixel wide and two high.
                int32_t y = i < 3 ? top + 6 + i : top + 8 - (i - 2);
                FillRectColour(dc, {3 + i, y, 4 + i, y + 2}, kDarkColour);
            }
    }
    SetTextColour(dc, IsWindowEnabled(w) ? kDarkColour : kShadowColour);
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    int32_t n = int32_t(w->title.size());
    int32_t x = kMarkSize + 4, y = (client.bottom - tm.height) / 2;
    DrawMnemonicText(dc, x, y, w->title.data(), n);
    // The focus frame surrounds the title, one pixel wider on each side.
    if (GetFocus() == w)
        DrawFrame(dc, {x - 1, y, x + MnemonicTextWidth(dc, w->title.data(), n) + 1, y + tm.height},
                  kShadowColour);
}

void DrawOwnerButton(DeviceContext* dc, PlatformWindow* w, ButtonState* s, const Rect& client) {
    // Always asks for ODA_DRAWENTIRE with item id 0 and item data 0; the state bits are added
    // below. Without a parent nothing draws the button.
    DrawItemStruct di = {ODT_BUTTON, uint32_t(w->id), 0, ODA_DRAWENTIRE, 0, w, dc, client, 0};
    if (s->pushed) di.itemState |= ODS_SELECTED;
    if (GetFocus() == w) di.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled(w)) di.itemState |= ODS_DISABLED;
    if (w->parent) SendMessage(w->parent, WM_DRAWITEM, uintptr_t(w->id), intptr_t(&di));
}

void PaintButton(PlatformWindow* w, ButtonState* s) {
    PaintStruct ps;
    DeviceContext* dc = BeginPaint(w, &ps);
    if (!dc) return;
    Rect client;
    GetClientRect(w, &client);
    SelectFont(dc, ControlFont(w));
    SetBackMode(dc, kTransparent);
    uint32_t type = w->style & BS_TYPEMASK;
    if (type == BS_OWNERDRAW) {
        DrawOwnerButton(dc, w, s, client);
    } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        DrawPushFace(dc, w, s, client);
    } else {
        FillRectColour(dc, client, Rgb(255, 255, 255));
        DrawMark(dc, w, s, client);
    }
    EndPaint(w, &ps);
}

uint32_t ButtonDialogCode(const PlatformWindow* w) {
    switch (w->style & BS_TYPEMASK) {
        case BS_DEFPUSHBUTTON:
            // An owner-drawn button counts as a non-default push button for dialog navigation;
            // check boxes and other types report only DLGC_BUTTON.
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        default:
            return DLGC_BUTTON;
    }
}

void Track(PlatformWindow* w, ButtonState* s, intptr_t lParam) {
    Rect client;
    GetClientRect(w, &client);
    // pushed tracks whether the pointer is over the client area, so dragging off the button undoes
    // the pushed look.
    int inside = RectContains(client, PointX(lParam), PointY(lParam)) ? 1 : 0;
    if (inside != s->pushed) {
        s->pushed = inside;
        InvalidateRect(w, nullptr, 1);
    }
}

intptr_t ButtonPointer(PlatformWindow* w, ButtonState* s, uint32_t message, intptr_t lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            // Capture keeps moves and the button-up arriving here after the pointer leaves the
            // control.
            SetFocus(w);
            SetCapture(w);
            s->tracking = 1;
            Track(w, s, lParam);
            return 0;
        case WM_MOUSEMOVE:
            if (s->tracking) Track(w, s, lParam);
            return 0;
        // ButtonProc routes only the three pointer messages here, so anything else is a button-up.
        default: {  // WM_LBUTTONUP
            // A button-up without a preceding button-down here, or after WM_CANCELMODE, is
            // ignored.
            if (!s->tracking) return 0;
            s->tracking = 0;
            if (GetCapture() == w) ReleaseCapture();
            // Read before it is cleared: releasing outside the control leaves pushed at 0 and
            // produces no click.
            int clicked = s->pushed;
            s->pushed = 0;
            InvalidateRect(w, nullptr, 1);
            if (clicked) Click(w);
            return 0;
        }
    }
}

intptr_t ButtonMessage(PlatformWindow* w, ButtonState* s, uint32_t message, uintptr_t wParam,
                       intptr_t lParam) {
    switch (message) {
        case BM_GETCHECK:
            return s->check;
        case BM_SETCHECK:
            // Only the BST_CHECKED bit of wParam is kept, so any even value unchecks.
            SetCheck(w, uint32_t(wParam) & BST_CHECKED);
            return 0;
        case BM_GETSTATE:
            return s->check | (s->pushed ? BST_PUSHED : 0) | (GetFocus() == w ? BST_FOCUS : 0);
        case BM_SETSTATE:
            // Changes only the pushed look; no click or notification follows.
            s->pushed = wParam ? 1 : 0;
            InvalidateRect(w, nullptr, 1);
            return 0;
        case BM_SETSTYLE:
            // Replaces only the type bits and keeps every other style bit.
            w->style = (w->style & ~BS_TYPEMASK) | (uint32_t(wParam) & BS_TYPEMASK);
            if (lParam) InvalidateRect(w, nullptr, 1);
            return 0;
        // ButtonProc routes only BM_ messages here, so the rest is BM_CLICK.
        default:  // BM_CLICK
            Click(w);
            return 0;
    }
}

}  // namespace

// ---- Shared --------------------------------------------------------------------------------------

void NotifyParent(PlatformWindow* w, uint32_t code) {
    if (!w->parent) return;
    // The id is truncated to 16 bits in the low word and the code goes in the high word.
    SendMessage(w->parent, WM_COMMAND, uintptr_t(uint16_t(w->id)) | (uintptr_t(code) << 16), intptr_t(w));
}

PlatformFont* ControlFont(const PlatformWindow* w) {
    return w->font ? w->font : UiFont();
}

DeviceContext* MeasuringDc(const PlatformWindow* w) {
    Rect none = {0, 0, 0, 0};
    // A zero-size device context, for measuring text in the control's font; it is null when
    // creation fails.
    DeviceContext* dc = CreateDeviceContext(Layer.canvas, 0, 0, &none);
    if (dc) SelectFont(dc, ControlFont(w));
    return dc;
}

int HandleFontMessage(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam,
                      intptr_t* result) {
    if (message == WM_GETFONT) {
        *result = intptr_t(w->font);
        return 1;
    }
    if (message != WM_SETFONT) return 0;
    // Only the pointer is stored; a nonzero lParam repaints at once.
    w->font = reinterpret_cast<PlatformFont*>(wParam);
    if (lParam) InvalidateRect(w, nullptr, 1);
    *result = 0;
    return 1;
}

char16_t FoldCase(char16_t c) {
    // Adding 32 folds an upper-case letter to lower case, for example 'A' (0x41) to 'a' (0x61),
    // and likewise for 0xC0 to 0xDE except 0xD7; every other unit is returned unchanged.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return char16_t(c + 32);
    return c;
}

int RegisterControlClasses() {
    if (!WindowLayerRunning()) return -1;
    // Static, list box and edit get a white background brush; the button and scroll bar get none.
    PlatformBrush* white = GetStockBrush(kWhiteBrush);
    WindowClass classes[] = {
        {0, StaticProc, kStaticClass, white},         {0, ButtonProc, kButtonClass, nullptr},
        {0, ListBoxProc, kListBoxClass, white},       {0, EditProc, kEditClass, white},
        {0, ScrollBarProc, kScrollBarClass, nullptr},
    };
    // The results of RegisterClass are not checked, so the function returns 0 whenever the layer
    // runs.
    for (const WindowClass& wc : classes) RegisterClass(wc);
    return 0;
}

// ---- Static --------------------------------------------------------------------------------------

intptr_t StaticProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Read before WM_CREATE stores the record, so s is null until creation has finished.
    StaticState* s = static_cast<StaticState*>(w->control);
    intptr_t result = 0;
    // Font messages come first, so they work whether or not the record exists.
    if (HandleFontMessage(w, message, wParam, lParam, &result)) return result;
    switch (message) {
        case WM_CREATE:
            w->control = NewRecord<StaticState>();
            // Returning -1 makes creation fail when the record cannot be allocated.
            return w->control ? 0 : -1;
        case WM_DESTROY:
            if (s && s->ownsImage) DeleteBitmap(s->image);
            DeleteRecord(s);
            w->control = nullptr;
            return 0;
        case WM_PAINT:
            if (s) PaintStatic(w, s);
            return 0;
        case WM_SETTEXT:
            InvalidateRect(w, nullptr, 1);
            // Only schedules a repaint; painting reads w->title.
            return 1;
        case STM_SETIMAGE: {
            // Returns the previous image. Only IMAGE_BITMAP is accepted, and the new image is not
            // owned.
            intptr_t old = s ? intptr_t(s->image) : 0;
            if (s && wParam == IMAGE_BITMAP)
                SetOwnedImage(w, s, reinterpret_cast<PlatformBitmap*>(lParam), 0);
            return old;
        }
        case STM_GETIMAGE:
            return s ? intptr_t(s->image) : 0;
        case kMsgStaticOwnImage:
            // Like STM_SETIMAGE, but the control takes ownership and deletes the image later.
            if (s) SetOwnedImage(w, s, reinterpret_cast<PlatformBitmap*>(lParam), 1);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
            // Without SS_NOTIFY the pointer messages go to the parent; with it, only a button-up
            // produces STN_CLICKED, and other pointer messages are dropped.
            if (!(w->style & SS_NOTIFY))
                PassPointerToParent(w, message, wParam, lParam);
            else if (message == WM_LBUTTONUP)
                NotifyParent(w, STN_CLICKED);
            return 0;
        default:
            return DefWindowProc(w, message, wParam, lParam);
    }
}

// ---- Buttons -------------------------------------------------------------------------------------

intptr_t ButtonProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ButtonState* s = ButtonOf(w);
    intptr_t result = 0;
    if (HandleFontMessage(w, message, wParam, lParam, &result)) return result;
    // Before WM_CREATE, or after WM_DESTROY, there is no record, so everything except font
    // messages goes to DefWindowProc.
    if (!s && message != WM_CREATE) return DefWindowProc(w, message, wParam, lParam);
    switch (message) {
        case WM_CREATE:
            w->control = NewRecord<ButtonState>();
            return w->control ? 0 : -1;
        case WM_DESTROY:
            DeleteRecord(s);
            w->control = nullptr;
            return 0;
        case WM_PAINT:
            PaintButton(w, s);
            return 0;
        case WM_SETTEXT:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            InvalidateRect(w, nullptr, 1);
            if (message == WM_SETFOCUS || message == WM_KILLFOCUS)
                if ((w->style & BS_TYPEMASK) == BS_OWNERDRAW) return 0;
            // WM_SETTEXT reports success with 1; the focus and enable messages return 0.
            return message == WM_SETTEXT ? 1 : 0;
        case WM_GETDLGCODE:
            return ButtonDialogCode(w);
        case WM_KEYDOWN:
            // Space clicks on key-down, without showing the button pushed.
            if (wParam == VK_SPACE) Click(w);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            return ButtonPointer(w, s, message, lParam);
        case WM_CANCELMODE:
            // Abandons a press without clicking, as if the pointer had been released outside.
            s->tracking = s->pushed = 0;
            if (GetCapture() == w) ReleaseCapture();
            InvalidateRect(w, nullptr, 1);
            return 0;
        case BM_GETCHECK:
        case BM_SETCHECK:
        case BM_GETSTATE:
        case BM_SETSTATE:
        case BM_SETSTYLE:
        case BM_CLICK:
            return ButtonMessage(w, s, message, wParam, lParam);
        default:
            return DefWindowProc(w, message, wParam, lParam);
    }
}

// ---- Scroll bar ----------------------------------------------------------------------------------

intptr_t ScrollBarProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The scroll bar keeps no record; its state lives in the layer's bar, reached with
    // kBarControl.
    switch (message) {
        case WM_CREATE:
            // The layer's own vertical bar, stretched over the whole control.
            w->style |= WS_VSCROLL;
            w->barFillsWindow = 1;
            return 0;
        case WM_VSCROLL:
            // Forwarded with lParam the control, so the parent can tell which bar scrolled.
            if (w->parent) SendMessage(w->parent, WM_VSCROLL, wParam, intptr_t(w));
            return 0;
        case SBM_SETPOS: {
            ScrollInfo old = {SIF_POS, 0, 0, 0, 0, 0};
            GetScrollInfo(w, kBarControl, &old);
            // Only the position is set; the previous one is read first so it can be returned.
            ScrollInfo si = {SIF_POS, 0, 0, 0, int32_t(wParam), 0};
            // lParam is the redraw flag passed to SetScrollInfo.
            SetScrollInfo(w, kBarControl, &si, int(lParam));
            return old.pos;
        }
        case SBM_GETPOS: {
            ScrollInfo si = {SIF_POS, 0, 0, 0, 0, 0};
            GetScrollInfo(w, kBarControl, &si);
            return si.pos;
        }
        case SBM_SETRANGE: {
            ScrollInfo si = {SIF_RANGE, int32_t(wParam), int32_t(lParam), 0, 0, 0};
            // Always redraws and returns SetScrollInfo's result.
            return SetScrollInfo(w, kBarControl, &si, 1);
        }
        case SBM_GETRANGE: {
            ScrollInfo si = {SIF_RANGE, 0, 0, 0, 0, 0};
            GetScrollInfo(w, kBarControl, &si);
            // Either pointer may be null, and that value is then skipped.
            if (wParam) *reinterpret_cast<int32_t*>(wParam) = si.min;
            if (lParam) *reinterpret_cast<int32_t*>(lParam) = si.max;
            return 0;
        }
        case SBM_SETSCROLLINFO:
            // A null lParam returns 0 without touching the bar.
            return lParam ? SetScrollInfo(w, kBarControl, reinterpret_cast<const ScrollInfo*>(lParam),
                                          int(wParam))
                          : 0;
        case SBM_GETSCROLLINFO:
            return lParam ? GetScrollInfo(w, kBarControl, reinterpret_cast<ScrollInfo*>(lParam)) : 0;
        default:
            return DefWindowProc(w, message, wParam, lParam);
    }
}
