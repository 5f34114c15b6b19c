// The list box: strings (kept sorted with LBS_SORT, case ignored) with a value each, one selection,
// prefix search, keys (arrows, pages, Home, End, typed letters), taps, double taps, the wheel and
// finger drags through its own vertical scroll bar, and LBN_* notifications with LBS_NOTIFY.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/services/alloc.h"
#include "platform/window/controls_internal.h"

namespace {

// data is the caller's value for the item; it is 0 on insert and set by LB_SETITEMDATA.
struct ListItem {
    std::u16string text;
    intptr_t data;
};

struct ListState {
    std::vector<ListItem> items;
    int32_t cur;  // -1: no selection
    // Kept within 0..max(0, count - rows) by UpdateBar.
    int32_t top;  // first visible item
    int32_t itemHeight;
    std::u16string typed;  // letters typed in a row, for prefix selection
    // LayerTime of the last typed letter, compared against kTypeAheadMs.
    uint32_t typedTime;
    uint32_t lastTapTime;
    // Item of the last single tap, or -1 right after a double tap so a third tap is not another
    // double.
    int32_t lastTapItem;
};

constexpr uint32_t kTypeAheadMs = 1000;
constexpr uint32_t kDoubleTapMs = 500;

ListState* ListOf(PlatformWindow* w) {
    return static_cast<ListState*>(w->control);
}

// Compares unit by unit after FoldCase; when one string is a prefix of the other the shorter sorts
// first, so "ab" comes before "ABC".
int Compare(const std::u16string& a, const std::u16string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        char16_t x = FoldCase(a[i]), y = FoldCase(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Case-folded prefix test; with exact the lengths must match, so it compares whole strings
// ignoring case.
bool StartsWith(const std::u16string& item, const char16_t* prefix, bool exact) {
    size_t n = 0;
    while (prefix[n]) n++;
    if (item.size() < n || (exact && item.size() != n)) return false;
    for (size_t i = 0; i < n; i++)
        if (FoldCase(item[i]) != FoldCase(prefix[i])) return false;
    return true;
}

// From the item after `after` (-1: from the top) to the end, then from the top: the first match.
int32_t Find(const ListState* s, intptr_t after, const char16_t* text, bool exact) {
    int32_t n = int32_t(s->items.size());
    if (!text || n == 0) return LB_ERR;
    // A negative or out-of-range `after` starts at item 0.
    int32_t start = after < 0 || after >= n ? 0 : int32_t(after) + 1;
    for (int32_t k = 0; k < n; k++) {
        // Wraps around, so `after` itself is checked last: with 5 items and after 3 the order is
        // 4, 0, 1, 2, 3.
        int32_t i = (start + k) % n;
        if (StartsWith(s->items[size_t(i)].text, text, exact)) return i;
    }
    return LB_ERR;
}

int32_t VisibleRows(PlatformWindow* w, const ListState* s) {
    Rect client;
    GetClientRect(w, &client);
    return std::max<int32_t>(1, client.bottom / std::max<int32_t>(1, s->itemHeight));
}

// Clamps top even without a scroll bar, so every SetTop is bounded here.
void UpdateBar(PlatformWindow* w, ListState* s) {
    int32_t rows = VisibleRows(w, s);
    int32_t count = int32_t(s->items.size());
    s->top = std::max(0, std::min(s->top, count - rows));
    if (!(w->style & WS_VSCROLL)) return;
    ScrollInfo si = {SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1), uint32_t(rows), s->top, 0};
    SetScrollInfo(w, SB_VERT, &si, 1);
}

// Repaints only if the clamped top actually changed.
void SetTop(PlatformWindow* w, ListState* s, int32_t top) {
    int32_t old = s->top;
    s->top = top;
    UpdateBar(w, s);
    if (s->top != old) InvalidateRect(w, nullptr, 1);
}

void EnsureVisible(PlatformWindow* w, ListState* s, int32_t i) {
    if (i < 0) return;
    int32_t rows = VisibleRows(w, s);
    if (i < s->top)
        SetTop(w, s, i);
    else if (i >= s->top + rows)
        SetTop(w, s, i - rows + 1);
}

// Re-selecting the current index does nothing and sends nothing; -1 clears the selection.
// LBN_SELCHANGE goes only for user actions with LBS_NOTIFY.
void Select(PlatformWindow* w, ListState* s, int32_t i, bool byUser) {
    if (i == s->cur) return;
    s->cur = i;
    EnsureVisible(w, s, i);
    InvalidateRect(w, nullptr, 1);
    if (byUser && (w->style & LBS_NOTIFY)) NotifyParent(w, LBN_SELCHANGE);
}

void MeasureItems(PlatformWindow* w, ListState* s) {
    DeviceContext* dc = MeasuringDc(w);
    if (!dc) return;
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    DestroyDeviceContext(dc);
    // Two pixels of padding per row; Paint draws text one pixel below the row's top. Without a DC
    // the height is left unchanged.
    s->itemHeight = std::max<int32_t>(1, tm.height + 2);
}

intptr_t Add(PlatformWindow* w, ListState* s, const char16_t* text, intptr_t at) {
    if (!text) text = u"";
    int32_t n = int32_t(s->items.size());
    int32_t i;
    // A valid index inserts there, even in a sorted list.
    if (at >= 0 && at <= n)
        i = int32_t(at);
    else if (at == -2 && (w->style & LBS_SORT)) {  // LB_ADDSTRING, sorted: after any equal items
        std::u16string t(text);
        // upper_bound puts a new string after any equal ones, so equal strings keep the order they
        // were added in.
        i = int32_t(std::upper_bound(
                        s->items.begin(), s->items.end(), t,
                        [](const std::u16string& a, const ListItem& b) { return Compare(a, b.text) < 0; }) -
                    s->items.begin());
    } else if (at == -1 || at == -2) {
        i = n;
    } else {
        return LB_ERR;
    }
    s->items.insert(s->items.begin() + i, ListItem{text, 0});
    // Moves the selection index so the same item stays selected.
    if (s->cur >= i) s->cur++;
    UpdateBar(w, s);
    InvalidateRect(w, nullptr, 1);
    return i;
}

// Returns the remaining count; deleting the selected item clears the selection.
intptr_t Delete(PlatformWindow* w, ListState* s, intptr_t i) {
    if (i < 0 || i >= intptr_t(s->items.size())) return LB_ERR;
    s->items.erase(s->items.begin() + i);
    if (s->cur == i)
        s->cur = -1;
    else if (s->cur > i)
        s->cur--;
    UpdateBar(w, s);
    InvalidateRect(w, nullptr, 1);
    return intptr_t(s->items.size());
}

void Paint(PlatformWindow* w, ListState* s) {
    PaintStruct ps;
    DeviceContext* dc = BeginPaint(w, &ps);
    if (!dc) return;
    Rect client;
    GetClientRect(w, &client);
    FillRectColour(dc, client, Rgb(255, 255, 255));
    SelectFont(dc, ControlFont(w));
    SetBackMode(dc, kTransparent);
    bool focused = GetFocus() == w;
    // One extra row draws a partly visible item at the bottom.
    int32_t rows = VisibleRows(w, s) + 1;
    for (int32_t k = 0; k < rows; k++) {
        int32_t i = s->top + k;
        if (i >= int32_t(s->items.size())) break;
        Rect row = {0, k * s->itemHeight, client.right, (k + 1) * s->itemHeight};
        bool selected = i == s->cur;
        // The selection is filled with the selection colour when focused, grey otherwise.
        if (selected) FillRectColour(dc, row, focused ? kSelectionColour : kShadowColour);
        SetTextColour(dc, selected ? kSelectionTextColour : IsWindowEnabled(w) ? kDarkColour : kShadowColour);
        const std::u16string& t = s->items[size_t(i)].text;
        DrawTextAt(dc, 2, row.top + 1, t.data(), int32_t(t.size()));
        if (selected && focused) DrawFrame(dc, row, kHighlightColour);
    }
    EndPaint(w, &ps);
}

// Returns -1 above the top or below the last item.
int32_t ItemAt(PlatformWindow* w, ListState* s, intptr_t lParam) {
    int32_t y = PointY(lParam);
    if (y < 0) return -1;
    int32_t i = s->top + y / std::max<int32_t>(1, s->itemHeight);
    (void)w;
    return i < int32_t(s->items.size()) ? i : -1;
}

void Tap(PlatformWindow* w, ListState* s, intptr_t lParam) {
    SetFocus(w);
    int32_t i = ItemAt(w, s, lParam);
    if (i < 0) return;
    uint32_t now = LayerTime();
    // A double tap is a second tap on the same item within kDoubleTapMs.
    bool twice = i == s->lastTapItem && now - s->lastTapTime <= kDoubleTapMs;
    s->lastTapItem = twice ? -1 : i;
    s->lastTapTime = now;
    // The selection changes before LBN_DBLCLK, so the parent reads the tapped item as current.
    Select(w, s, i, true);
    if (twice && (w->style & LBS_NOTIFY)) NotifyParent(w, LBN_DBLCLK);
}

void Key(PlatformWindow* w, ListState* s, int vk) {
    int32_t n = int32_t(s->items.size());
    if (n == 0) return;
    int32_t rows = VisibleRows(w, s);
    int32_t cur = s->cur;
    switch (vk) {
        case VK_UP:
            // With no selection, every movement key except End goes to item 0.
            cur = cur < 0 ? 0 : cur - 1;
            break;
        case VK_DOWN:
            cur = cur < 0 ? 0 : cur + 1;
            break;
        case VK_PRIOR:
            // A page moves rows - 1 items, so one row stays in view.
            cur = cur < 0 ? 0 : cur - (rows - 1);
            break;
        case VK_NEXT:
            cur = cur < 0 ? 0 : cur + (rows - 1);
            break;
        case VK_HOME:
            cur = 0;
            break;
        case VK_END:
            cur = n - 1;
            break;
        default:
            return;
    }
    cur = std::max(0, std::min(cur, n - 1));
    // Scrolls even when the index is unchanged, which Select alone would skip; Down on the
    // selected last item brings it back into view.
    EnsureVisible(w, s, cur);
    Select(w, s, cur, true);
}

// Typed letters select the next item that begins with them; letters typed within a second of each
// other make a longer prefix, and the same letter again moves on to the next item beginning with it.
void TypeAhead(PlatformWindow* w, ListState* s, char16_t c) {
    uint32_t now = LayerTime();
    // A gap over kTypeAheadMs starts a new prefix.
    if (now - s->typedTime > kTypeAheadMs) s->typed.clear();
    s->typedTime = now;
    // The same single letter again does not lengthen the prefix; the search from the current item
    // then reaches the next item starting with it.
    bool repeat = s->typed.size() == 1 && FoldCase(s->typed[0]) == FoldCase(c);
    if (!repeat) s->typed.push_back(c);
    // With a longer prefix the search begins at the current item, so it stays selected while it
    // still matches; cur 4 gives from 3, checking item 4 first.
    int32_t from = (s->typed.size() > 1 && s->cur >= 0) ? s->cur - 1 : s->cur;
    int32_t i = Find(s, from, s->typed.c_str(), false);
    if (i >= 0) Select(w, s, i, true);
}

void Scroll(PlatformWindow* w, ListState* s, uintptr_t wParam) {
    int32_t rows = VisibleRows(w, s);
    int32_t pos = int16_t(wParam >> 16);
    switch (int(wParam & 0xFFFF)) {
        case SB_LINEUP:
            SetTop(w, s, s->top - 1);
            break;
        case SB_LINEDOWN:
            SetTop(w, s, s->top + 1);
            break;
        case SB_PAGEUP:
            SetTop(w, s, s->top - rows);
            break;
        case SB_PAGEDOWN:
            SetTop(w, s, s->top + rows);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            SetTop(w, s, pos);
            break;
        case SB_TOP:
            SetTop(w, s, 0);
            break;
        case SB_BOTTOM:
            // Passing the count lets UpdateBar clamp to the last full page.
            SetTop(w, s, int32_t(s->items.size()));
            break;
        default:
            break;
    }
}

// Copies the text and a terminating zero into the caller's buffer, which must hold the length plus
// one units; returns the length without the zero.
intptr_t GetText(ListState* s, uintptr_t i, intptr_t lParam) {
    if (i >= s->items.size() || !lParam) return LB_ERR;
    const std::u16string& t = s->items[i].text;
    char16_t* out = reinterpret_cast<char16_t*>(lParam);
    std::copy(t.begin(), t.end(), out);
    out[t.size()] = 0;
    return intptr_t(t.size());
}

intptr_t ListMessage(PlatformWindow* w, ListState* s, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const char16_t* text = reinterpret_cast<const char16_t*>(lParam);
    intptr_t index = intptr_t(wParam);
    size_t n = s->items.size();
    switch (message) {
        case LB_ADDSTRING:
            return Add(w, s, text, -2);
        case LB_INSERTSTRING:
            return Add(w, s, text, index);
        case LB_DELETESTRING:
            return Delete(w, s, index);
        case LB_RESETCONTENT:
            s->items.clear();
            s->cur = -1;
            s->top = 0;
            UpdateBar(w, s);
            InvalidateRect(w, nullptr, 1);
            return 0;
        case LB_SETCURSEL:
            // -1 is accepted and clears the selection, but the reply is then LB_ERR.
            if (index < -1 || index >= intptr_t(n)) return LB_ERR;
            Select(w, s, int32_t(index), false);
            return index < 0 ? LB_ERR : index;
        case LB_GETCURSEL:
            return s->cur;
        case LB_GETTEXT:
            return GetText(s, wParam, lParam);
        case LB_GETTEXTLEN:
            return wParam < n ? intptr_t(s->items[wParam].text.size()) : LB_ERR;
        case LB_GETCOUNT:
            return intptr_t(n);
        case LB_SELECTSTRING: {
            int32_t i = Find(s, index, text, false);
            if (i >= 0) Select(w, s, i, false);
            return i;
        }
        case LB_FINDSTRING:
            return Find(s, index, text, false);
        case LB_FINDSTRINGEXACT:
            return Find(s, index, text, true);
        case LB_GETTOPINDEX:
            return s->top;
        case LB_SETTOPINDEX:
            // An index past the end fails unless the list is empty.
            if (wParam >= n && n) return LB_ERR;
            SetTop(w, s, int32_t(wParam));
            return 0;
        case LB_GETITEMDATA:
            return wParam < n ? s->items[wParam].data : LB_ERR;
        case LB_SETITEMDATA:
            if (wParam >= n) return LB_ERR;
            s->items[wParam].data = lParam;
            return 0;
        case LB_GETITEMHEIGHT:
            return s->itemHeight;
        default:
            return LB_ERR;
    }
}

}  // namespace

intptr_t ListBoxProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ListState* s = ListOf(w);
    if (message == WM_CREATE) {
        s = NewRecord<ListState>();
        if (!s) return -1;
        s->cur = -1;
        s->lastTapItem = -1;
        w->control = s;
        MeasureItems(w, s);
        return 0;
    }
    if (!s) return DefWindowProc(w, message, wParam, lParam);
    // LB_ codes from LB_ADDSTRING through LB_FINDSTRINGEXACT go to ListMessage before the switch.
    if (message >= LB_ADDSTRING && message <= LB_FINDSTRINGEXACT)
        return ListMessage(w, s, message, wParam, lParam);
    switch (message) {
        case WM_DESTROY:
            DeleteRecord(s);
            w->control = nullptr;
            return 0;
        case WM_SETFONT:
            w->font = reinterpret_cast<PlatformFont*>(wParam);
            MeasureItems(w, s);
            UpdateBar(w, s);
            // A nonzero lParam asks for an immediate repaint in the new font.
            if (lParam) InvalidateRect(w, nullptr, 1);
            return 0;
        case WM_GETFONT:
            return intptr_t(w->font);
        case WM_SIZE:
            UpdateBar(w, s);
            return 0;
        case WM_PAINT:
            Paint(w, s);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(w, nullptr, 1);
            if (w->style & LBS_NOTIFY) NotifyParent(w, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_KEYDOWN:
            Key(w, s, int(wParam));
            return 0;
        case WM_CHAR:
            // Control characters and DEL never reach type-ahead.
            if (wParam >= 0x20 && wParam != 0x7F) TypeAhead(w, s, char16_t(wParam));
            return 0;
        case WM_LBUTTONDOWN:
            Tap(w, s, lParam);
            return 0;
        case WM_VSCROLL:
            Scroll(w, s, wParam);
            return 0;
        default:
            return DefWindowProc(w, message, wParam, lParam);
    }
}
