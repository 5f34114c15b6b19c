// The layer's message box: layout (wrapped lines, icon, button row), drawing, keys and taps, the
// modal loop, answers given in advance and the record of boxes shown.
#include "platform/window/msgbox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/window/window_internal.h"

namespace {

constexpr const char16_t* kBoxClass = kMessageBoxClass;
constexpr int32_t kPad = 10;
constexpr int32_t kIconSize = 32;
constexpr int32_t kButtonMinWidth = 64;
constexpr int32_t kButtonHeight = 24;
constexpr int32_t kButtonGap = 8;
// Record drops the oldest entry once this many are held, so MessageBoxAt(0) is always the oldest
// of the boxes kept.
constexpr size_t kRecordsKept = 64;

// One button of the box: Layout first gives rect relative to the start of the button row, then
// moves it to its place in the client area.
struct BoxButton {
    int id;
    const char16_t* text;
    Rect rect;  // client coordinates
};

// Lives on RunBox's stack while its box is open; the window's user data and `open` point at it,
// and RunBox clears both before it returns.
struct BoxState {
    std::u16string caption;
    std::vector<std::u16string> lines;
    uint32_t flags;
    std::vector<BoxButton> buttons;
    // focused indexes buttons; pressed is the button a press began on, or -1; pressInside is
    // whether the pointer is still over that button, which decides whether it is drawn pressed
    // down.
    int focused;
    int pressed;
    int pressInside;
    int escapeResult;
    // Starts as escapeResult, so a loop that ends without a choice returns what Escape would have
    // chosen.
    int result;
    // Set by Choose; RunModalLoop watches it and stops after the message that set it.
    int done;
    int32_t captionHeight, lineHeight, textLeft, textTop;
    PlatformWindow* window;
};

// The innermost box now open; RunBox saves and restores it, so a box opened from inside another
// hands back to the outer one when it closes.
BoxState* open;
std::deque<int> answers;
std::vector<MessageBoxRecord> records;

// The low four bits of flags pick the button set: Cancel when the set has one, No for Yes/No, and
// OK for anything else.
int EscapeResult(uint32_t flags) {
    switch (flags & 0xF) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
            return IDCANCEL;
        case MB_YESNO:
            return IDNO;
        default:
            return IDOK;
    }
}

void ChooseButtons(BoxState* s) {
    switch (s->flags & 0xF) {
        case MB_OKCANCEL:
            s->buttons = {{IDOK, u"OK", {}}, {IDCANCEL, u"Cancel", {}}};
            break;
        case MB_YESNOCANCEL:
            s->buttons = {{IDYES, u"Yes", {}}, {IDNO, u"No", {}}, {IDCANCEL, u"Cancel", {}}};
            break;
        case MB_YESNO:
            s->buttons = {{IDYES, u"Yes", {}}, {IDNO, u"No", {}}};
            break;
        default:
            s->buttons = {{IDOK, u"OK", {}}};
            break;
    }
    // MB_DEFBUTTON3 is tested first, so both bits together mean the third button; the clamp to the
    // last button makes MB_OK with MB_DEFBUTTON2 focus OK (min(1, 0) = 0).
    int def = (s->flags & MB_DEFBUTTON3) ? 2 : (s->flags & MB_DEFBUTTON2) ? 1 : 0;
    s->focused = std::min(def, int(s->buttons.size()) - 1);
    s->escapeResult = EscapeResult(s->flags);
}

// Breaks one paragraph into lines that fit `width`, at spaces where it can.
void WrapParagraph(DeviceContext* dc, const std::u16string& para, int32_t width,
                   std::vector<std::u16string>* out) {
    // An empty paragraph still adds one empty line, so a blank line in the text keeps its height.
    size_t start = 0;
    if (para.empty()) out->push_back(u"");
    while (start < para.size()) {
        int32_t fit = 0;
        TextSize size;
        GetTextExtentFit(dc, para.data() + start, int32_t(para.size() - start), width, &fit, &size);
        // At least one character per line, so a character wider than the whole width still moves
        // start on and the loop ends.
        if (fit <= 0) fit = 1;
        size_t end = start + size_t(fit);
        // Only when text remains does the line back up to the last space at or before end; space >
        // start keeps a word longer than the line from giving an empty line, so the word is cut
        // instead. For "aaa bbb" with fit 5, end moves back to 3, the line is "aaa", and the next
        // one starts at 4 after the space is skipped.
        if (end < para.size()) {
            size_t space = para.rfind(u' ', end);
            if (space != std::u16string::npos && space > start) end = space;
        }
        out->push_back(para.substr(start, end - start));
        start = end;
        while (start < para.size() && para[start] == u' ') start++;
    }
}

uint32_t IconOf(uint32_t flags) {
    return flags & 0xF0;
}

// Lays the box out and returns its whole size.
void Layout(BoxState* s, const std::u16string& text, int32_t* width, int32_t* height) {
    // Measures with a device context on the layer canvas in the UI font, the same font Paint uses,
    // so the wrapped lines fit when drawn.
    DeviceContext* dc = CreateDeviceContext(Layer.canvas, 0, 0, nullptr);
    SelectFont(dc, UiFont());
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    s->lineHeight = tm.height;
    s->captionHeight = tm.height + 6;
    // The text column starts after the icon column when there is an icon.
    s->textLeft = kPad + (IconOf(s->flags) ? kIconSize + kPad : 0);
    // The box is never wider than the display less 16, nor narrower than 160, whatever the
    // display; the wrap width is that less the text's left edge and right padding.
    int32_t maxWidth = std::max<int32_t>(160, Layer.width - 16);
    int32_t wrapWidth = maxWidth - s->textLeft - kPad;
    size_t start = 0;
    // The <= lets text ending in a newline give a last empty paragraph: "a\n" gives the lines "a"
    // and "". A "\r" before each newline is dropped, so CRLF text breaks the same way.
    while (start <= text.size()) {
        size_t nl = text.find(u'\n', start);
        std::u16string para =
            text.substr(start, nl == std::u16string::npos ? std::u16string::npos : nl - start);
        if (!para.empty() && para.back() == u'\r') para.pop_back();
        WrapParagraph(dc, para, wrapWidth, &s->lines);
        if (nl == std::u16string::npos) break;
        start = nl + 1;
    }
    int32_t textWidth = 0;
    for (const std::u16string& l : s->lines)
        textWidth = std::max(textWidth, TextWidth(dc, l.data(), int32_t(l.size())));
    // Buttons are placed side by side from x 0, each as wide as its text plus 16 but at least
    // kButtonMinWidth; after the loop, row is the row's width without the last gap.
    int32_t row = 0;
    for (BoxButton& b : s->buttons) {
        int32_t w = std::max(kButtonMinWidth, TextWidth(dc, b.text, Utf16Length(b.text)) + 16);
        b.rect = {row, 0, row + w, kButtonHeight};
        row += w + kButtonGap;
    }
    row -= kButtonGap;
    int32_t captionWidth = TextWidth(dc, s->caption.data(), int32_t(s->caption.size())) + 2 * kPad;
    DestroyDeviceContext(dc);

    // The box is as wide as the widest of the text column, the button row with padding and the
    // caption, then held to maxWidth; the lines were already wrapped to fit that.
    int32_t inner = std::max({s->textLeft + textWidth + kPad, row + 2 * kPad, captionWidth});
    inner = std::min(inner, maxWidth);
    // The body is at least as tall as the icon, so a one-line message beside an icon does not push
    // the buttons into it.
    int32_t body =
        std::max<int32_t>(IconOf(s->flags) ? kIconSize : 0, int32_t(s->lines.size()) * s->lineHeight);
    s->textTop = s->captionHeight + kPad;
    int32_t buttonsTop = s->textTop + body + kPad + 2;
    // Centres the row: two 64-wide buttons give row 64 + 8 + 64 = 136, and in a box 300 wide they
    // start at 82.
    int32_t left = (inner - row) / 2;
    for (BoxButton& b : s->buttons) b.rect = OffsetRectBy(b.rect, left, buttonsTop);
    *width = inner;
    *height = buttonsTop + kButtonHeight + kPad;
}

// Fills 2 * radius rows, each as wide as the circle at the row's centre (dy + 0.5), which keeps
// the disc symmetric top to bottom.
void FillDisc(DeviceContext* dc, int32_t cx, int32_t cy, int32_t radius, Colour c) {
    for (int32_t dy = -radius; dy < radius; dy++) {
        double y = dy + 0.5;
        int32_t half = int32_t(std::lround(std::sqrt(double(radius) * radius - y * y)));
        FillRectColour(dc, {cx - half, cy + dy, cx + half, cy + dy + 1}, c);
    }
}

// MB_ICONHAND draws a red disc with a cross, MB_ICONEXCLAMATION a triangle, and every other icon
// value a blue disc with "?" for MB_ICONQUESTION and "i" otherwise.
void DrawIcon(DeviceContext* dc, uint32_t icon, int32_t x, int32_t y) {
    int32_t cx = x + kIconSize / 2, cy = y + kIconSize / 2;
    if (icon == MB_ICONHAND) {
        FillDisc(dc, cx, cy, 15, Rgb(128, 0, 0));
        FillDisc(dc, cx, cy, 14, Rgb(224, 0, 0));
        // Two diagonal strokes three pixels wide over 14 rows, one per direction, make the cross.
        for (int32_t i = -7; i < 7; i++) {
            FillRectColour(dc, {cx + i - 1, cy + i, cx + i + 2, cy + i + 1}, kHighlightColour);
            FillRectColour(dc, {cx - i - 2, cy + i, cx - i + 1, cy + i + 1}, kHighlightColour);
        }
    } else if (icon == MB_ICONEXCLAMATION) {
        // A yellow triangle with a black edge and a black exclamation mark.
        for (int32_t row = 0; row < 28; row++) {
            // The triangle widens by one pixel on each side every two rows; each row is filled
            // dark and then yellow inset by two pixels, so a dark edge is left, and rows 0, 1 and
            // 27 stay all dark.
            int32_t half = row / 2 + 1;
            FillRectColour(dc, {cx - half, y + 2 + row, cx + half, y + 3 + row}, kDarkColour);
            if (row > 1 && row < 27)
                FillRectColour(dc, {cx - half + 2, y + 2 + row, cx + half - 2, y + 3 + row},
                               Rgb(255, 224, 0));
        }
        FillRectColour(dc, {cx - 2, y + 10, cx + 2, y + 22}, kDarkColour);
        FillRectColour(dc, {cx - 2, y + 24, cx + 2, y + 27}, kDarkColour);
    } else {
        FillDisc(dc, cx, cy, 15, Rgb(0, 0, 160));
        FontSpec fontSpec = {};
        fontSpec.height = 24;
        fontSpec.weight = 700;
        // The large font is made for each drawing and deleted after the old font is selected back,
        // so no font is held between paints.
        PlatformFont* big = CreatePlatformFont(fontSpec);
        PlatformFont* old = SelectFont(dc, big);
        SetTextColour(dc, kHighlightColour);
        const char16_t* mark = icon == MB_ICONQUESTION ? u"?" : u"i";
        DrawTextCentred(dc, mark, 1, {x, y, x + kIconSize, y + kIconSize});
        SelectFont(dc, old);
        DeleteFont(big);
    }
}

void DrawButton(DeviceContext* dc, const BoxButton& b, bool focused, bool down) {
    FillRectColour(dc, b.rect, kFaceColour);
    // A pressed button is drawn flat with its text one pixel down and right; the focus ring sits
    // one pixel outside the button.
    if (down) {
        DrawFrame(dc, b.rect, kShadowColour);
    } else {
        DrawEdge3d(dc, b.rect, 1);
    }
    if (focused)
        DrawFrame(dc, {b.rect.left - 1, b.rect.top - 1, b.rect.right + 1, b.rect.bottom + 1}, kDarkColour);
    SetTextColour(dc, kDarkColour);
    int32_t shift = down ? 1 : 0;
    DrawTextCentred(dc, b.text, Utf16Length(b.text), OffsetRectBy(b.rect, shift, shift));
}

// Steps run in drawing order: face, caption bar, icon, text lines, buttons, then the outer frame
// last so nothing covers it.
void Paint(BoxState* s) {
    PaintStruct ps;
    DeviceContext* dc = BeginPaint(s->window, &ps);
    // Without a device context from BeginPaint nothing is drawn.
    if (!dc) return;
    Rect client;
    GetClientRect(s->window, &client);
    FillRectColour(dc, client, kFaceColour);
    SelectFont(dc, UiFont());
    SetBackMode(dc, kTransparent);
    FillRectColour(dc, {0, 0, client.right, s->captionHeight}, kSelectionColour);
    SetTextColour(dc, kSelectionTextColour);
    DrawTextAt(dc, kPad, 3, s->caption.data(), int32_t(s->caption.size()));
    if (uint32_t icon = IconOf(s->flags)) DrawIcon(dc, icon, kPad, s->textTop);
    SetTextColour(dc, kDarkColour);
    for (size_t i = 0; i < s->lines.size(); i++)
        DrawTextAt(dc, s->textLeft, s->textTop + int32_t(i) * s->lineHeight, s->lines[i].data(),
                   int32_t(s->lines[i].size()));
    for (size_t i = 0; i < s->buttons.size(); i++)
        DrawButton(dc, s->buttons[i], int(i) == s->focused, int(i) == s->pressed && s->pressInside);
    DrawFrame(dc, client, kDarkColour);
    EndPaint(s->window, &ps);
}

void Choose(BoxState* s, int id) {
    s->result = id;
    s->done = 1;
}

void MoveFocus(BoxState* s, int step) {
    int n = int(s->buttons.size());
    // Wraps both ways; adding n keeps the remainder from going negative: focus 0, step -1, three
    // buttons gives 2.
    s->focused = (s->focused + step + n) % n;
    InvalidateRect(s->window, nullptr, 0);
}

void Key(BoxState* s, int vk) {
    switch (vk) {
        case VK_RETURN:
        case VK_SPACE:
            Choose(s, s->buttons[size_t(s->focused)].id);
            break;
        case VK_ESCAPE:
            Choose(s, s->escapeResult);
            break;
        case VK_LEFT:
        case VK_UP:
            MoveFocus(s, -1);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            MoveFocus(s, 1);
            break;
        case VK_TAB:
            // GetKeyState reads the modifiers of the message being handled, so Shift+Tab moves
            // backwards.
            MoveFocus(s, GetKeyState(VK_SHIFT) ? -1 : 1);
            break;
        default: {
            // A letter only chooses a button the box has: N in an OK/Cancel box does nothing, and
            // any other key is ignored.
            int want = vk == 'Y' ? IDYES : vk == 'N' ? IDNO : vk == 'O' ? IDOK : vk == 'C' ? IDCANCEL : 0;
            for (const BoxButton& b : s->buttons)
                if (want && b.id == want) Choose(s, want);
            break;
        }
    }
}

// lParam holds client coordinates; returns the index of the button under them, or -1.
int ButtonAt(const BoxState* s, intptr_t lParam) {
    int32_t x = PointX(lParam), y = PointY(lParam);
    for (size_t i = 0; i < s->buttons.size(); i++)
        if (RectContains(s->buttons[i].rect, x, y)) return int(i);
    return -1;
}

// Keeps the box's size and centres it on the display again, never past its left or top edge.
void Recentre(BoxState* s) {
    Rect r;
    GetWindowRect(s->window, &r);
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    MoveWindow(s->window, std::max(0, (Layer.width - w) / 2),
               std::max(0, (Layer.height - h) / 2), w, h, 1);
}

intptr_t BoxProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    BoxState* s = reinterpret_cast<BoxState*>(GetWindowUserData(w));
    // Before RunBox stores the state (WM_CREATE and the first WM_SIZE come earlier) and after it
    // clears it, messages get only default handling.
    if (!s) return DefWindowProc(w, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            Paint(s);
            return 0;
        case WM_KEYDOWN:
            Key(s, int(wParam));
            return 0;
        case WM_LBUTTONDOWN:
            // A press on a button focuses it and captures the pointer, so its release arrives here
            // even outside the box; a press elsewhere leaves pressed at -1.
            s->pressed = ButtonAt(s, lParam);
            s->pressInside = s->pressed >= 0;
            if (s->pressed >= 0) {
                s->focused = s->pressed;
                SetCapture(w);
                InvalidateRect(w, nullptr, 0);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (s->pressed >= 0) {
                // Redraws only when the pointer crosses the pressed button's edge, which turns the
                // pressed look on or off.
                int inside = ButtonAt(s, lParam) == s->pressed;
                if (inside != s->pressInside) {
                    s->pressInside = inside;
                    InvalidateRect(w, nullptr, 0);
                }
            }
            return 0;
        case WM_LBUTTONUP: {
            int was = s->pressed;
            s->pressed = -1;
            if (GetCapture() == w) ReleaseCapture();
            // Only a release over the same button that was pressed chooses it; any other release
            // just redraws the button raised.
            if (was >= 0 && ButtonAt(s, lParam) == was)
                Choose(s, s->buttons[size_t(was)].id);
            else
                InvalidateRect(w, nullptr, 0);
            return 0;
        }
        // Drops the press without choosing anything.
        case WM_CANCELMODE:
            s->pressed = -1;
            if (GetCapture() == w) ReleaseCapture();
            InvalidateRect(w, nullptr, 0);
            return 0;
        case WM_CLOSE:
            // Closing chooses the Escape answer and ends the loop instead of destroying the window
            // here; RunBox destroys it.
            Choose(s, s->escapeResult);
            return 0;
        case kMsgDisplayChanged:
            Recentre(s);
            return 0;
        default:
            return DefWindowProc(w, message, wParam, lParam);
    }
}

// Strings become UTF-8 in fixed arrays, a null text or caption being recorded as empty.
void Record(const char16_t* text, const char16_t* caption, uint32_t flags, int result) {
    MessageBoxRecord r = {};
    Utf16ToUtf8(text ? text : u"", r.text, int(sizeof r.text));
    Utf16ToUtf8(caption ? caption : u"", r.caption, int(sizeof r.caption));
    r.flags = flags;
    r.result = result;
    if (records.size() >= kRecordsKept) records.erase(records.begin());
    records.push_back(r);
}

int RunBox(PlatformWindow* owner, const char16_t* text, const char16_t* caption, uint32_t flags) {
    BoxState s = {};
    s.caption = caption ? caption : u"";
    s.flags = flags;
    s.pressed = -1;
    ChooseButtons(&s);
    s.result = s.escapeResult;
    int32_t width, height;
    Layout(&s, text ? text : u"", &width, &height);
    WindowClass wc = {0, BoxProc, kBoxClass, nullptr};
    // Registered on every box; RegisterClass replaces the entry of the same name, so this repeats
    // harmlessly.
    RegisterClass(wc);
    // The owner's top-level window when the owner is alive, else the active window, which may be
    // null.
    PlatformWindow* top = owner && IsWindow(owner) ? TopLevelOf(owner) : GetActiveWindow();
    int32_t x = std::max(0, (Layer.width - width) / 2),
            y = std::max(0, (Layer.height - height) / 2);
    PlatformWindow* box =
        CreateWindow(0, kBoxClass, s.caption.c_str(), WS_POPUP, x, y, width, height, top, 0, nullptr);
    // When the window cannot be made the box answers at once with the Escape result.
    if (!box) return s.escapeResult;
    s.window = box;
    // Stored before the box is shown, so its first paint and input find the state.
    SetWindowUserData(box, intptr_t(&s));
    // EnableWindow returns whether the window was disabled already; with no window this counts as
    // disabled. Only a window enabled before is enabled again afterwards, so a box opened over a
    // box leaves the outer box's owner disabled.
    int ownerWasDisabled = top ? EnableWindow(top, 0) : 1;
    BoxState* outer = open;
    open = &s;
    ShowWindow(box, SW_SHOW);
    // Returns when a button is chosen, when the box is destroyed, or when input ends; in the last
    // two cases result is still escapeResult.
    RunModalLoop(box, &s.done, MSGF_MESSAGEBOX);
    open = outer;
    if (top && !ownerWasDisabled) EnableWindow(top, 1);
    // The box may be gone already, for example when its owner was destroyed; user data is cleared
    // first so messages sent while it is destroyed do not reach the state that goes away when
    // RunBox returns.
    if (IsWindow(box)) {
        SetWindowUserData(box, 0);
        DestroyWindow(box);
    }
    return s.result;
}

}  // namespace

int LayerMessageBox(PlatformWindow* owner, const char16_t* text, const char16_t* caption, uint32_t flags) {
    // A queued answer is used first, even while the layer runs; without the layer, Yes/No sets
    // answer Yes and all others OK; only then is a box shown. Every path is recorded.
    int result;
    if (!answers.empty()) {
        result = answers.front();
        answers.pop_front();
    } else if (!WindowLayerRunning()) {
        result = (flags & 0xF) == MB_YESNO || (flags & 0xF) == MB_YESNOCANCEL ? IDYES : IDOK;
    } else {
        result = RunBox(owner, text, caption, flags);
    }
    Record(text, caption, flags, result);
    return result;
}

void QueueMessageBoxAnswer(int id) {
    answers.push_back(id);
}
void ClearMessageBoxAnswers() {
    answers.clear();
}
int MessageBoxCount() {
    return int(records.size());
}
const MessageBoxRecord* MessageBoxAt(int index) {
    // nullptr for any index outside the records kept.
    return index >= 0 && size_t(index) < records.size() ? &records[size_t(index)] : nullptr;
}
void ClearMessageBoxRecords() {
    records.clear();
}
PlatformWindow* OpenMessageBoxWindow() {
    return open ? open->window : nullptr;
}

int OpenMessageBoxButtonRect(int index, Rect* r) {
    // Button rectangles are kept in client coordinates, so they are moved by the client area's
    // canvas origin.
    if (!open || !IsWindow(open->window) || index < 0 || size_t(index) >= open->buttons.size()) return 0;
    Rect client = ClientCanvasRect(open->window);
    *r = OffsetRectBy(open->buttons[size_t(index)].rect, client.left, client.top);
    return 1;
}
