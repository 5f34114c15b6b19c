// The edit box, single-line or multi-line (wrapped at word ends, scrolled vertically), aligned left,
// centred or right: text with a limit, a selection and a caret, one level of undo (which redoes when
// repeated), the keys of an edit box, Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z through the clipboard,
// taps and drags, and EN_* notifications. The text lives in the window's own text, so GetWindowText
// and GetDlgItemText read it directly; positions are UTF-16 unit indices in stored order.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/services/alloc.h"
#include "platform/services/clipboard.h"
#include "platform/window/controls_internal.h"

namespace {

// Gap in pixels between each side of the client area and the text; TextArea subtracts it twice and
// LineOrigin adds it back on the left.
constexpr int32_t kMargin = 2;
// Limit used at creation and whenever EM_LIMITTEXT gets zero or a larger value.
constexpr int32_t kDefaultLimit = 0x7FFFFFFE;

// kRunNone never merges: ReplaceSelection takes a new undo snapshot when the run is none or
// differs from the run of the previous change.
enum RunKind { kRunNone = 0, kRunTyping, kRunBackspace, kRunDelete };

struct LineSpan {
    int32_t start, end;  // end excludes the line break
};

// Per-window state, hung on w->control in WM_CREATE and freed in WM_DESTROY; only limit is set
// explicitly there.
struct EditState {
    // anchor is the fixed end of the selection and caret the moving end; equal values mean no
    // selection. SetSelection clamps both to 0..text length.
    int32_t anchor, caret;
    int32_t limit;
    // Whole text before the last undo step; Undo swaps it with the current text, so a second Undo
    // brings the change back.
    std::u16string undoText;
    int32_t undoAnchor, undoCaret;
    int canUndo;
    RunKind run;  // the kind of the change in progress, merged into one undo step
    // Set by every edit and undo, cleared by WM_SETTEXT, read and written through EM_GETMODIFY and
    // EM_SETMODIFY.
    int modified;
    int32_t hscroll;    // single line: pixels the text is shifted right from its aligned place
    int32_t firstLine;  // multi-line: the top visible line
    // Rebuilt by WrapText on each Relayout. WrapText always pushes at least one span, which lets
    // LineOf and the painters index lines without checking for empty.
    std::vector<LineSpan> lines;
    // Font height from GetTextMetrics, kept at least 1 so divisions by it are defined.
    int32_t lineHeight;
    // Set on button down, cleared on button up or WM_CANCELMODE; mouse moves only change the
    // selection while it is set.
    int dragging;
};

// Null before WM_CREATE has run and after WM_DESTROY; EditProc then sends everything to
// DefWindowProc.
EditState* EditOf(PlatformWindow* w) {
    return static_cast<EditState*>(w->control);
}

bool Multi(const PlatformWindow* w) {
    return (w->style & ES_MULTILINE) != 0;
}

int32_t SelStart(const EditState* s) {
    return std::min(s->anchor, s->caret);
}
int32_t SelEnd(const EditState* s) {
    return std::max(s->anchor, s->caret);
}

// Usable text width, at least 1 so WrapText still has a positive width to fit against in a tiny
// box.
int32_t TextArea(PlatformWindow* w) {
    Rect client;
    GetClientRect(w, &client);
    return std::max<int32_t>(1, client.right - 2 * kMargin);
}

// Whole lines that fit the client height, at least 1; for example a height of 50 with lineHeight
// 16 gives 3.
int32_t VisibleLines(PlatformWindow* w, const EditState* s) {
    Rect client;
    GetClientRect(w, &client);
    return std::max<int32_t>(1, client.bottom / std::max<int32_t>(1, s->lineHeight));
}

// An empty or reversed range measures as zero without calling TextWidth.
int32_t Width(DeviceContext* dc, const std::u16string& t, int32_t from, int32_t to) {
    return to > from ? TextWidth(dc, t.data() + from, to - from) : 0;
}

// Splits the text into lines: at line breaks, and in a multi-line box where a line would pass the
// right margin, after the last space that fits (or after the last character that fits).
void WrapText(PlatformWindow* w, EditState* s, DeviceContext* dc) {
    const std::u16string& t = w->title;
    s->lines.clear();
    int32_t n = int32_t(t.size());
    if (!Multi(w)) {
        s->lines.push_back({0, n});
        return;
    }
    int32_t width = TextArea(w);
    int32_t start = 0;
    for (;;) {
        // brk finds the next "\n" or the end of the text; a "\r" just before it is left out of the
        // span so it is never drawn or measured.
        int32_t brk = start;
        while (brk < n && t[size_t(brk)] != u'\n') brk++;
        int32_t end = brk > start && t[size_t(brk - 1)] == u'\r' ? brk - 1 : brk;
        int32_t at = start;
        while (at < end) {
            int32_t fit = 0;
            // fit receives how many units from `at` fit within the text area's width.
            GetTextExtentFit(dc, t.data() + at, end - at, width, &fit, nullptr);
            // The rest of this hard line fits, so it becomes the final span below.
            if (fit >= end - at) break;
            // At least one unit goes on each wrapped line, so the loop advances even when a single
            // character is wider than the box.
            int32_t cut = at + std::max(fit, 1);
            int32_t space = cut;
            while (space > at && t[size_t(space - 1)] != u' ') space--;
            if (space > at) cut = space;
            s->lines.push_back({at, cut});
            at = cut;
        }
        // The remaining piece; it is empty for an empty hard line or empty text, which still gives
        // the caret a line to sit on.
        s->lines.push_back({at, end});
        if (brk >= n) break;
        // The next hard line begins after the "\n".
        start = brk + 1;
    }
}

int32_t LineOf(const EditState* s, int32_t pos) {
    for (size_t i = 0; i + 1 < s->lines.size(); i++)
        if (pos < s->lines[i + 1].start) return int32_t(i);
    return int32_t(s->lines.size()) - 1;
}

// The x of the line's first character in client pixels.
int32_t LineOrigin(PlatformWindow* w, const EditState* s, DeviceContext* dc, int32_t line) {
    const LineSpan& l = s->lines[size_t(line)];
    int32_t lw = Width(dc, w->title, l.start, l.end), area = TextArea(w);
    uint32_t align = w->style & 0x3;
    int32_t x = align == ES_RIGHT    ? kMargin + area - lw
                : align == ES_CENTER ? kMargin + (area - lw) / 2
                                     : kMargin;
    // Horizontal scrolling applies only to a single line; a multi-line box wraps instead.
    return Multi(w) ? x : x + s->hscroll;
}

// Caret x is the line's origin plus the width of the line's text before pos.
int32_t CaretX(PlatformWindow* w, const EditState* s, DeviceContext* dc, int32_t pos) {
    int32_t line = LineOf(s, pos);
    return LineOrigin(w, s, dc, line) + Width(dc, w->title, s->lines[size_t(line)].start, pos);
}

// Measures every prefix of the line and returns the boundary nearest x. On a tie the earlier
// boundary wins because the comparison is strict.
int32_t PositionAtX(PlatformWindow* w, const EditState* s, DeviceContext* dc, int32_t line, int32_t x) {
    const LineSpan& l = s->lines[size_t(line)];
    int32_t left = LineOrigin(w, s, dc, line);
    int32_t best = l.start, bestDist = std::abs(x - left);
    for (int32_t i = l.start + 1; i <= l.end; i++) {
        int32_t d = std::abs(x - (left + Width(dc, w->title, l.start, i)));
        if (d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    return best;
}

// Keeps the caret in view: sideways in a single line, by lines in a multi-line box.
void ShowCaret(PlatformWindow* w, EditState* s, DeviceContext* dc) {
    if (Multi(w)) {
        int32_t line = LineOf(s, s->caret), rows = VisibleLines(w, s);
        // Scrolls up when the caret line is above the view, or down just enough to make it the
        // bottom row.
        if (line < s->firstLine) s->firstLine = line;
        if (line >= s->firstLine + rows) s->firstLine = line - rows + 1;
        // Keeps the last line from rising above the bottom row; with fewer lines than rows
        // firstLine becomes 0.
        s->firstLine = std::max(0, std::min(s->firstLine, int32_t(s->lines.size()) - rows));
        return;
    }
    int32_t area = TextArea(w), lw = Width(dc, w->title, 0, int32_t(w->title.size()));
    // Text that fits never scrolls, so its alignment shows as is.
    if (lw <= area) {
        s->hscroll = 0;
        return;
    }
    int32_t x = CaretX(w, s, dc, s->caret);
    // Shifts the text by exactly how far the caret lies outside the margins.
    if (x < kMargin) s->hscroll += kMargin - x;
    if (x > kMargin + area) s->hscroll -= x - (kMargin + area);
    // The text never leaves empty space at either end once it is wider than the box.
    int32_t aligned = LineOrigin(w, s, dc, 0) - s->hscroll;
    // The bounds keep the text's right end at or past the right margin and its left end at or
    // before the left margin. Left aligned, area 100 and width 150 gives aligned 2 and the range
    // -50..0.
    s->hscroll = std::clamp(s->hscroll, kMargin + area - lw - aligned, kMargin - aligned);
}

// Only a multi-line box with WS_VSCROLL has a bar: the range is 0..lines-1, the page is the
// visible rows and the position is firstLine.
void UpdateBar(PlatformWindow* w, EditState* s) {
    if (!Multi(w) || !(w->style & WS_VSCROLL)) return;
    ScrollInfo si = {SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     std::max(0, int32_t(s->lines.size()) - 1),
                     uint32_t(VisibleLines(w, s)),
                     s->firstLine,
                     0};
    SetScrollInfo(w, SB_VERT, &si, 1);
}

// Order matters: lineHeight must be current before WrapText and ShowCaret, and ShowCaret needs the
// new lines. Without a measuring DC nothing is recomputed or repainted.
void Relayout(PlatformWindow* w, EditState* s) {
    DeviceContext* dc = MeasuringDc(w);
    if (!dc) return;
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    s->lineHeight = std::max<int32_t>(1, tm.height);
    WrapText(w, s, dc);
    ShowCaret(w, s, dc);
    DestroyDeviceContext(dc);
    UpdateBar(w, s);
    InvalidateRect(w, nullptr, 1);
}

// Clears the run, so typing after the caret moves starts a new undo step.
void SetSelection(PlatformWindow* w, EditState* s, int32_t anchor, int32_t caret) {
    int32_t n = int32_t(w->title.size());
    s->anchor = std::clamp(anchor, 0, n);
    s->caret = std::clamp(caret, 0, n);
    s->run = kRunNone;
    Relayout(w, s);
}

// The parent may destroy the box while handling EN_UPDATE, so EN_CHANGE is sent only if the window
// still exists.
void Changed(PlatformWindow* w) {
    NotifyParent(w, EN_UPDATE);
    if (IsWindow(w)) NotifyParent(w, EN_CHANGE);
}

// Replaces the selection with `text`, cut to the limit (EN_MAXTEXT when it had to be) and, in a single
// line, at the first line break. `run` merges consecutive typing or deleting into one undo step.
void ReplaceSelection(PlatformWindow* w, EditState* s, std::u16string text, bool undoable, RunKind run) {
    // A single line keeps only the text before the first CR or LF.
    if (!Multi(w)) {
        size_t brk = text.find_first_of(u"\r\n");
        if (brk != std::u16string::npos) text.resize(brk);
    }
    int32_t start = SelStart(s), end = SelEnd(s);
    // room is the limit minus the text kept outside the selection, computed in 64 bits. Limit 10,
    // text 8, selection 2 gives room 4; pasting 6 units keeps 4 and sends EN_MAXTEXT.
    int64_t room = int64_t(s->limit) - (int64_t(w->title.size()) - (end - start));
    bool cut = int64_t(text.size()) > std::max<int64_t>(room, 0);
    if (cut) text.resize(size_t(std::max<int64_t>(room, 0)));
    // Nothing to insert and nothing to delete: no change and no undo step, only EN_MAXTEXT if
    // input was dropped.
    if (text.empty() && start == end) {
        if (cut) NotifyParent(w, EN_MAXTEXT);
        return;
    }
    // The snapshot is taken before the change, except while continuing the same typing or deleting
    // run.
    if (undoable && (run == kRunNone || run != s->run)) {
        s->undoText = w->title;
        s->undoAnchor = s->anchor;
        s->undoCaret = s->caret;
        s->canUndo = 1;
    }
    w->title.replace(size_t(start), size_t(end - start), text);
    // The selection collapses to just after the inserted text.
    s->anchor = s->caret = start + int32_t(text.size());
    s->modified = 1;
    Relayout(w, s);
    s->run = run;
    Changed(w);
    // EN_MAXTEXT follows the change notifications, and only if the window survived them.
    if (cut && IsWindow(w)) NotifyParent(w, EN_MAXTEXT);
}

// The swaps leave the replaced text and selection in the undo slot, so canUndo stays set and
// undoing twice redoes.
void Undo(PlatformWindow* w, EditState* s) {
    if (!s->canUndo) return;
    std::swap(w->title, s->undoText);
    std::swap(s->anchor, s->undoAnchor);
    std::swap(s->caret, s->undoCaret);
    s->run = kRunNone;
    s->modified = 1;
    Relayout(w, s);
    Changed(w);
}

// An empty selection leaves the clipboard untouched. The copied data includes the terminating
// zero, and its size is given in bytes.
void Copy(PlatformWindow* w, const EditState* s) {
    int32_t start = SelStart(s), end = SelEnd(s);
    if (start == end || !OpenClipboard(w)) return;
    std::u16string t = w->title.substr(size_t(start), size_t(end - start));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, t.c_str(), (t.size() + 1) * sizeof(char16_t));
    CloseClipboard();
}

void Paste(PlatformWindow* w, EditState* s) {
    // A read-only box ignores paste before opening the clipboard.
    if ((w->style & ES_READONLY) || !OpenClipboard(w)) return;
    size_t size = 0;
    const char16_t* data = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT, &size));
    std::u16string t;
    // The clipboard promises two zero bytes after the data, so the text ends at its terminator.
    if (data)
        for (size_t i = 0; i < size / 2 && data[i]; i++) t.push_back(data[i]);
    CloseClipboard();
    // Pasted text is always its own undo step.
    if (!t.empty()) ReplaceSelection(w, s, t, true, kRunNone);
}

// One step left or right, over a surrogate pair or a "\r\n" as a whole.
int32_t Step(const std::u16string& t, int32_t pos, int dir) {
    int32_t n = int32_t(t.size());
    if (dir > 0) {
        if (pos >= n) return n;
        // Forward, a high surrogate with a unit after it, or "\r\n", is stepped over as two units.
        bool pair = pos + 1 < n && ((t[size_t(pos)] >= 0xD800 && t[size_t(pos)] < 0xDC00) ||
                                    (t[size_t(pos)] == u'\r' && t[size_t(pos + 1)] == u'\n'));
        return pos + (pair ? 2 : 1);
    }
    if (pos <= 0) return 0;
    // Backward, a low surrogate before pos, or "\r\n" before pos, is stepped over as two units.
    bool pair = pos >= 2 && ((t[size_t(pos - 1)] >= 0xDC00 && t[size_t(pos - 1)] < 0xE000) ||
                             (t[size_t(pos - 2)] == u'\r' && t[size_t(pos - 1)] == u'\n'));
    return pos - (pair ? 2 : 1);
}

// With no selection, the selection is first extended one step in dir and then deleted; at either
// end of the text Step returns the caret and nothing happens.
void DeleteChar(PlatformWindow* w, EditState* s, int dir) {
    if (w->style & ES_READONLY) return;
    if (s->anchor == s->caret) {
        int32_t other = Step(w->title, s->caret, dir);
        if (other == s->caret) return;
        s->anchor = other;
    }
    // Backspace and Delete use separate run kinds, so switching between them starts a new undo
    // step.
    ReplaceSelection(w, s, u"", true, dir < 0 ? kRunBackspace : kRunDelete);
}

// Moves by `lines` lines, keeping the caret's x. The line is clamped, so on the first or last line
// the caret goes to the nearest x on that same line. Without a DC the caret stays.
int32_t VerticalTarget(PlatformWindow* w, EditState* s, int32_t lines) {
    DeviceContext* dc = MeasuringDc(w);
    if (!dc) return s->caret;
    int32_t line = std::clamp(LineOf(s, s->caret) + lines, 0, int32_t(s->lines.size()) - 1);
    int32_t pos = PositionAtX(w, s, dc, line, CaretX(w, s, dc, s->caret));
    DestroyDeviceContext(dc);
    return pos;
}

int32_t KeyTarget(PlatformWindow* w, EditState* s, int vk, bool ctrl, bool* handled) {
    const LineSpan& line = s->lines[size_t(LineOf(s, s->caret))];
    // Without Shift, an existing selection collapses to its left or right end on an arrow instead
    // of stepping.
    bool collapse = !(GetKeyState(VK_SHIFT)) && s->anchor != s->caret;
    *handled = true;
    switch (vk) {
        case VK_LEFT:
            return collapse ? SelStart(s) : Step(w->title, s->caret, -1);
        case VK_RIGHT:
            return collapse ? SelEnd(s) : Step(w->title, s->caret, 1);
        case VK_HOME:
            return ctrl ? 0 : line.start;
        case VK_END:
            // line.end excludes the line break, so End stops before "\r\n".
            return ctrl ? int32_t(w->title.size()) : line.end;
        case VK_UP:
        case VK_DOWN:
            // A single line leaves Up, Down, Page Up and Page Down unhandled.
            if (!Multi(w)) break;
            return VerticalTarget(w, s, vk == VK_UP ? -1 : 1);
        case VK_PRIOR:
        case VK_NEXT:
            if (!Multi(w)) break;
            return VerticalTarget(w, s, (vk == VK_PRIOR ? -1 : 1) * VisibleLines(w, s));
        default:
            break;
    }
    *handled = false;
    return s->caret;
}

void KeyDown(PlatformWindow* w, EditState* s, int vk) {
    // Shift+Delete cuts, Ctrl+Insert copies and Shift+Insert pastes; both Insert actions run when
    // both keys are held.
    bool shift = GetKeyState(VK_SHIFT), ctrl = GetKeyState(VK_CONTROL);
    if (vk == VK_DELETE) {
        if (shift) {
            Copy(w, s);
            if (!(w->style & ES_READONLY)) ReplaceSelection(w, s, u"", true, kRunNone);
        } else {
            DeleteChar(w, s, 1);
        }
        return;
    }
    if (vk == VK_INSERT) {
        if (ctrl) Copy(w, s);
        if (shift) Paste(w, s);
        return;
    }
    bool handled = false;
    int32_t to = KeyTarget(w, s, vk, ctrl, &handled);
    // With Shift the anchor stays and the selection grows to the target; otherwise the selection
    // collapses there.
    if (handled) SetSelection(w, s, shift ? s->anchor : to, to);
}

// Handles the control characters produced by Ctrl letters and Backspace; Enter inserts "\r\n" only
// in an editable multi-line box.
void Char(PlatformWindow* w, EditState* s, char16_t c) {
    switch (c) {
        case 1:  // Ctrl+A
            SetSelection(w, s, 0, int32_t(w->title.size()));
            return;
        case 3:  // Ctrl+C
            Copy(w, s);
            return;
        case 22:  // Ctrl+V
            Paste(w, s);
            return;
        case 24:  // Ctrl+X
            Copy(w, s);
            if (!(w->style & ES_READONLY)) ReplaceSelection(w, s, u"", true, kRunNone);
            return;
        case 26:  // Ctrl+Z
            Undo(w, s);
            return;
        case 8:
            DeleteChar(w, s, -1);
            return;
        case u'\r':
            if (Multi(w) && !(w->style & ES_READONLY)) ReplaceSelection(w, s, u"\r\n", true, kRunNone);
            return;
        default:
            break;
    }
    // Other control characters and DEL are dropped; a typed character joins the current typing run
    // for undo.
    if (c < 0x20 || c == 0x7F || (w->style & ES_READONLY)) return;
    ReplaceSelection(w, s, std::u16string(1, c), true, kRunTyping);
}

int32_t PositionAt(PlatformWindow* w, EditState* s, intptr_t lParam) {
    DeviceContext* dc = MeasuringDc(w);
    if (!dc) return s->caret;
    int32_t line = Multi(w) ? s->firstLine + PointY(lParam) / std::max<int32_t>(1, s->lineHeight) : 0;
    // Points below the last line pick the last line.
    line = std::clamp(line, 0, int32_t(s->lines.size()) - 1);
    int32_t pos = PositionAtX(w, s, dc, line, PointX(lParam));
    DestroyDeviceContext(dc);
    return pos;
}

void Pointer(PlatformWindow* w, EditState* s, uint32_t message, intptr_t lParam) {
    if (message == WM_LBUTTONDOWN) {
        if (GetFocus() != w) SetFocus(w);
        int32_t pos = PositionAt(w, s, lParam);
        // Shift+tap extends the selection from the existing anchor.
        SetSelection(w, s, GetKeyState(VK_SHIFT) ? s->anchor : pos, pos);
        s->dragging = 1;
        // Capture keeps delivering moves while a drag goes outside the box.
        SetCapture(w);
    } else if (message == WM_MOUSEMOVE && s->dragging) {
        int32_t pos = PositionAt(w, s, lParam);
        // Re-lays out only when the caret actually moves.
        if (pos != s->caret) SetSelection(w, s, s->anchor, pos);
    } else if (message == WM_LBUTTONUP && s->dragging) {
        s->dragging = 0;
        if (GetCapture() == w) ReleaseCapture();
    }
}

void PaintLine(PlatformWindow* w, EditState* s, DeviceContext* dc, int32_t line, int32_t y, bool showSel) {
    const std::u16string& t = w->title;
    const LineSpan& l = s->lines[size_t(line)];
    int32_t x = LineOrigin(w, s, dc, line);
    SetTextColour(dc, IsWindowEnabled(w) ? kDarkColour : kShadowColour);
    DrawTextAt(dc, x, y, t.data() + l.start, l.end - l.start);
    // a..b is the part of the selection inside this line.
    int32_t a = std::max(SelStart(s), l.start), b = std::min(SelEnd(s), l.end);
    // The whole line is drawn first; the selected part is then drawn again over a
    // selection-coloured fill.
    if (showSel && a < b) {
        int32_t left = x + Width(dc, t, l.start, a);
        int32_t right = left + Width(dc, t, a, b);
        FillRectColour(dc, {left, y, right, y + s->lineHeight}, kSelectionColour);
        SetTextColour(dc, kSelectionTextColour);
        DrawTextAt(dc, left, y, t.data() + a, b - a);
    }
}

void Paint(PlatformWindow* w, EditState* s) {
    PaintStruct ps;
    DeviceContext* dc = BeginPaint(w, &ps);
    if (!dc) return;
    Rect client;
    GetClientRect(w, &client);
    FillRectColour(dc, client, (w->style & ES_READONLY) ? kFaceColour : Rgb(255, 255, 255));
    SelectFont(dc, ControlFont(w));
    SetBackMode(dc, kTransparent);
    bool focused = GetFocus() == w;
    // The selection shows only while focused, unless ES_NOHIDESEL keeps it.
    bool showSel = focused || (w->style & ES_NOHIDESEL);
    // One extra row draws a partly visible line at the bottom.
    int32_t rows = Multi(w) ? VisibleLines(w, s) + 1 : 1;
    // A single line is centred vertically.
    int32_t top = Multi(w) ? 0 : (client.bottom - s->lineHeight) / 2;
    for (int32_t k = 0; k < rows; k++) {
        int32_t line = (Multi(w) ? s->firstLine : 0) + k;
        if (line >= int32_t(s->lines.size())) break;
        PaintLine(w, s, dc, line, top + k * s->lineHeight, showSel);
    }
    // The caret is a one-pixel bar, drawn only when focused and on a painted row.
    int32_t caretLine = LineOf(s, s->caret) - (Multi(w) ? s->firstLine : 0);
    if (focused && caretLine >= 0 && caretLine < rows) {
        int32_t x = CaretX(w, s, dc, s->caret), y = top + caretLine * s->lineHeight;
        FillRectColour(dc, {x, y, x + 1, y + s->lineHeight}, kDarkColour);
    }
    EndPaint(w, &ps);
}

void ScrollLines(PlatformWindow* w, EditState* s, uintptr_t wParam) {
    int32_t rows = VisibleLines(w, s), line = s->firstLine;
    switch (int(wParam & 0xFFFF)) {
        case SB_LINEUP:
            line--;
            break;
        case SB_LINEDOWN:
            line++;
            break;
        case SB_PAGEUP:
            line -= rows;
            break;
        case SB_PAGEDOWN:
            line += rows;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // The thumb position comes from the high word, read as signed 16 bits.
            line = int16_t(wParam >> 16);
            break;
        default:
            return;
    }
    // Clamped like ShowCaret; only the view moves, not the caret.
    s->firstLine = std::max(0, std::min(line, int32_t(s->lines.size()) - rows));
    UpdateBar(w, s);
    InvalidateRect(w, nullptr, 1);
}

// Writes the full start and end to the optional pointers; the return packs only the low 16 bits of
// each, start low and end high, so 3 and 7 give 0x00070003.
intptr_t GetSel(const EditState* s, uintptr_t wParam, intptr_t lParam) {
    uint32_t a = uint32_t(SelStart(s)), b = uint32_t(SelEnd(s));
    if (wParam) *reinterpret_cast<uint32_t*>(wParam) = a;
    if (lParam) *reinterpret_cast<uint32_t*>(lParam) = b;
    return intptr_t((a & 0xFFFF) | (uintptr_t(b & 0xFFFF) << 16));
}

// A negative start removes the selection and keeps the caret. A negative or too large end means
// the text's end; start is capped at the length. start becomes the anchor and end the caret, so
// the caret may lie left of the anchor.
void SetSel(PlatformWindow* w, EditState* s, intptr_t start, intptr_t end) {
    int32_t n = int32_t(w->title.size());
    if (start < 0) {
        SetSelection(w, s, s->caret, s->caret);
        return;
    }
    int32_t b = end < 0 || end > n ? n : int32_t(end);
    SetSelection(w, s, int32_t(std::min<intptr_t>(start, n)), b);
}

void ResetText(PlatformWindow* w, EditState* s, intptr_t lParam) {
    const char16_t* text = reinterpret_cast<const char16_t*>(lParam);
    // Passing the box's own text buffer skips the copy; null gives empty text.
    if (text != w->title.c_str()) w->title = text ? text : u"";
    // New text resets caret, undo, modified and scrolling, but still sends EN_UPDATE and
    // EN_CHANGE.
    s->anchor = s->caret = 0;
    s->canUndo = 0;
    s->run = kRunNone;
    s->modified = 0;
    s->hscroll = 0;
    s->firstLine = 0;
    Relayout(w, s);
    Changed(w);
}

intptr_t EditMessage(PlatformWindow* w, EditState* s, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case EM_GETSEL:
            return GetSel(s, wParam, lParam);
        case EM_SETSEL:
            SetSel(w, s, intptr_t(wParam), lParam);
            return 0;
        case EM_REPLACESEL:
            // wParam chooses whether the replacement can be undone; it never merges with a run.
            ReplaceSelection(w, s, lParam ? reinterpret_cast<const char16_t*>(lParam) : u"", wParam != 0,
                             kRunNone);
            return 0;
        case EM_LIMITTEXT:
            s->limit = wParam == 0 || wParam > uintptr_t(kDefaultLimit) ? kDefaultLimit : int32_t(wParam);
            return 0;
        case EM_GETLIMITTEXT:
            return s->limit;
        case EM_CANUNDO:
            return s->canUndo;
        case EM_UNDO:
        case WM_UNDO:
            Undo(w, s);
            // Returns canUndo after undoing, which remains 1 when there was something to undo.
            return s->canUndo;
        case EM_EMPTYUNDOBUFFER:
            s->canUndo = 0;
            s->run = kRunNone;
            return 0;
        case EM_GETMODIFY:
            return s->modified;
        case EM_SETMODIFY:
            s->modified = wParam ? 1 : 0;
            return 0;
        case EM_GETLINECOUNT:
            return intptr_t(s->lines.size());
        case EM_GETFIRSTVISIBLELINE:
            return Multi(w) ? s->firstLine : 0;
        case EM_SCROLLCARET:
            // Relayout runs ShowCaret, which brings the caret into view.
            Relayout(w, s);
            return 1;
        default:
            return 0;
    }
}

intptr_t ClipboardMessage(PlatformWindow* w, EditState* s, uint32_t message) {
    // Cut copies and then deletes; in a read-only box cut only copies and clear does nothing.
    if (message == WM_COPY || message == WM_CUT) Copy(w, s);
    if ((message == WM_CUT || message == WM_CLEAR) && !(w->style & ES_READONLY))
        ReplaceSelection(w, s, u"", true, kRunNone);
    if (message == WM_PASTE) Paste(w, s);
    return 0;
}

uint32_t DialogCode(const PlatformWindow* w, uintptr_t vk) {
    uint32_t code = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    // Enter is passed to the box only when it is multi-line with ES_WANTRETURN.
    if (Multi(w) && (w->style & ES_WANTRETURN) && vk == VK_RETURN) code |= DLGC_WANTALLKEYS;
    return code;
}

}  // namespace

intptr_t EditProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    EditState* s = EditOf(w);
    if (message == WM_CREATE) {
        s = NewRecord<EditState>();
        // Returning -1 fails window creation when the state cannot be allocated.
        if (!s) return -1;
        s->limit = kDefaultLimit;
        w->control = s;
        Relayout(w, s);
        return 0;
    }
    // Messages arriving before WM_CREATE or after WM_DESTROY get default handling.
    if (!s) return DefWindowProc(w, message, wParam, lParam);
    switch (message) {
        case WM_DESTROY:
            DeleteRecord(s);
            w->control = nullptr;
            return 0;
        case WM_SETFONT:
            w->font = reinterpret_cast<PlatformFont*>(wParam);
            Relayout(w, s);
            return 0;
        case WM_GETFONT:
            return intptr_t(w->font);
        case WM_SIZE:
            Relayout(w, s);
            return 0;
        case WM_PAINT:
            Paint(w, s);
            return 0;
        case WM_SETTEXT:
            ResetText(w, s, lParam);
            return 1;
        case WM_GETTEXTLENGTH:
            return intptr_t(w->title.size());
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Focus changes end the typing run, so typing afterwards is a new undo step.
            s->run = kRunNone;
            InvalidateRect(w, nullptr, 1);
            NotifyParent(w, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE:
            return DialogCode(w, wParam);
        case WM_KEYDOWN:
            KeyDown(w, s, int(wParam));
            return 0;
        case WM_CHAR:
            Char(w, s, char16_t(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            Pointer(w, s, message, lParam);
            return 0;
        case WM_CANCELMODE:
            s->dragging = 0;
            if (GetCapture() == w) ReleaseCapture();
            return 0;
        case WM_VSCROLL:
            ScrollLines(w, s, wParam);
            return 0;
        case WM_CUT:
        case WM_COPY:
        case WM_PASTE:
        case WM_CLEAR:
            return ClipboardMessage(w, s, message);
        default:
            // EM_ codes from EM_GETSEL through EM_GETLIMITTEXT go to EditMessage; WM_UNDO is
            // checked on its own.
            if (message >= EM_GETSEL && message <= EM_GETLIMITTEXT)
                return EditMessage(w, s, message, wParam, lParam);
            if (message == WM_UNDO) return EditMessage(w, s, message, wParam, lParam);
            return DefWindowProc(w, message, wParam, lParam);
    }
}
