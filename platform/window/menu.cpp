// Menus: the resource reader, items and their states, the popup window with its modal loop, and
// accelerators read from the items' shortcut labels.
#include "platform/window/menu.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/services/resources.h"
#include "platform/window/window_internal.h"

struct MenuItemRec {
    int32_t id;
    std::u16string text;  // with '&' markers and the 0x08 label
    uint32_t state;       // MF_CHECKED | MF_GRAYED
    bool separator;
    PlatformMenu* popup;  // owned
};

// A menu is a tree of these records: each item with a popup owns its child menu, and DestroyMenu
// frees the whole tree from its root.
struct PlatformMenu {
    std::u16string title;
    std::vector<MenuItemRec> items;
};

namespace {

// The reader's limits: popups nest at most kMaxDepth deep, each menu holds at most kMaxItems
// items, and each string holds at most kMaxText UTF-16 units after conversion.
constexpr int kMaxDepth = 8;
constexpr size_t kMaxItems = 256;
constexpr size_t kMaxText = 255;
constexpr char16_t kLabelMark = 0x08;

// ---- Reading the resource ----------------------------------------------------------------------

struct Reader {
    const char* p;
    const char* end;
    int depth;
};

// Skips spaces, tabs and line breaks, and treats '#' up to the end of its line as a comment,
// repeating until something else or the end is reached.
void SkipBlank(Reader* r) {
    for (;;) {
        while (r->p < r->end && (*r->p == ' ' || *r->p == '\t' || *r->p == '\r' || *r->p == '\n')) r->p++;
        if (r->p < r->end && *r->p == '#') {
            while (r->p < r->end && *r->p != '\n') r->p++;
            continue;
        }
        return;
    }
}

// Reads a run of ASCII letters only, so any other character where a keyword is due gives false,
// and ReadItems then fails.
bool Word(Reader* r, std::string* out) {
    SkipBlank(r);
    out->clear();
    while (r->p < r->end && ((*r->p >= 'A' && *r->p <= 'Z') || (*r->p >= 'a' && *r->p <= 'z')))
        out->push_back(*r->p++);
    return !out->empty();
}

// Accepts command ids from 1 to 0xFFFF; 0 is refused. Digits stop being read once v passes 0xFFFF,
// so v cannot overflow: "70000" reads 7, 70, 700, 7000, then 70000, stops and fails the range
// check.
bool Number(Reader* r, int32_t* out) {
    SkipBlank(r);
    int64_t v = 0;
    const char* start = r->p;
    while (r->p < r->end && *r->p >= '0' && *r->p <= '9' && v <= 0xFFFF) v = v * 10 + (*r->p++ - '0');
    if (r->p == start || v < 1 || v > 0xFFFF) return false;
    *out = int32_t(v);
    return true;
}

// A quoted string: \b is the shortcut-label mark, \\ and \" stand for themselves; UTF-8 inside.
bool Quoted(Reader* r, std::u16string* out) {
    SkipBlank(r);
    if (r->p >= r->end || *r->p != '"') return false;
    r->p++;
    std::string bytes;
    while (r->p < r->end && *r->p != '"' && *r->p != '\n') {
        char c = *r->p++;
        if (c == '\\') {
            if (r->p >= r->end) return false;
            char e = *r->p++;
            if (e == 'b')
                c = 8;
            else if (e == '\\' || e == '"')
                c = e;
            else
                return false;
        }
        if (c == 0) return false;
        bytes.push_back(c);
        if (bytes.size() > kMaxText * 3) return false;
    }
    if (r->p >= r->end || *r->p != '"') return false;
    r->p++;
    std::vector<char16_t> wide(bytes.size() + 1);
    int n = Utf8ToUtf16(bytes.c_str(), wide.data(), int(wide.size()));
    if (size_t(n) > kMaxText) return false;
    out->assign(wide.data(), size_t(n));
    return true;
}

bool ReadItems(Reader* r, PlatformMenu* menu, bool nested);

// The popup is allocated and attached to the item before its title is read, so on any failure it
// is still reachable from the root and DestroyMenu frees it. The popup item's text is a copy of
// the child's title.
bool ReadPopup(Reader* r, MenuItemRec* item) {
    if (r->depth >= kMaxDepth) return false;
    item->popup = new PlatformMenu();
    if (!Quoted(r, &item->popup->title)) return false;
    item->text = item->popup->title;
    r->depth++;
    bool ok = ReadItems(r, item->popup, true);
    r->depth--;
    return ok;
}

// At the top level (nested false) the end of the input ends the list and END is an error. Inside a
// popup, END closes it and reaching the end of the input is an error.
bool ReadItems(Reader* r, PlatformMenu* menu, bool nested) {
    std::string word;
    for (;;) {
        SkipBlank(r);
        if (r->p >= r->end) return !nested;
        if (!Word(r, &word)) return false;
        if (word == "END") return nested;
        if (menu->items.size() >= kMaxItems) return false;
        // The reference taken below stays valid because the only push_back into this same vector
        // comes on the next turn of the loop. A POPUP pushes into the child's vector instead.
        // Separators and popups keep id 0.
        menu->items.push_back({0, u"", 0, false, nullptr});
        MenuItemRec& item = menu->items.back();
        if (word == "ITEM") {
            if (!Number(r, &item.id) || !Quoted(r, &item.text)) return false;
        } else if (word == "SEPARATOR") {
            item.separator = true;
        } else if (word == "POPUP") {
            if (!ReadPopup(r, &item)) return false;
        } else {
            return false;
        }
    }
}

// ---- Items ---------------------------------------------------------------------------------------

MenuItemRec* FindItem(PlatformMenu* menu, uint32_t item, uint32_t flags) {
    // By position, only this menu's own items are searched. By command, the search goes depth
    // first into popups, skips separators and popup items, and returns the first item with that
    // id.
    if (!menu) return nullptr;
    if (flags & MF_BYPOSITION) return item < menu->items.size() ? &menu->items[item] : nullptr;
    for (MenuItemRec& it : menu->items) {
        if (!it.separator && !it.popup && uint32_t(it.id) == item) return &it;
        if (it.popup)
            if (MenuItemRec* found = FindItem(it.popup, item, flags)) return found;
    }
    return nullptr;
}

// The text before the label, and the label.
void SplitLabel(const std::u16string& text, std::u16string* name, std::u16string* label) {
    // The label is everything after the first 0x08 mark. Without a mark, the whole text is the
    // name and the label is empty.
    size_t at = text.find(kLabelMark);
    *name = text.substr(0, at);
    *label = at == std::u16string::npos ? u"" : text.substr(at + 1);
}

}  // namespace

// A resource with no top-level items is refused as well as a malformed one. Either way, the partly
// built tree is destroyed before returning nullptr.
PlatformMenu* ParseMenu(const uint8_t* bytes, uint32_t size) {
    if (!bytes) return nullptr;
    Reader r = {reinterpret_cast<const char*>(bytes), reinterpret_cast<const char*>(bytes) + size, 0};
    PlatformMenu* menu = new PlatformMenu();
    if (!ReadItems(&r, menu, false) || menu->items.empty()) {
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

PlatformMenu* LoadMenuResource(uint16_t id) {
    uint32_t size = 0;
    const uint8_t* bytes = FindResourceBytes(RT_MENU, id, &size);
    return bytes ? ParseMenu(bytes, size) : nullptr;
}

void DestroyMenu(PlatformMenu* menu) {
    if (!menu) return;
    for (MenuItemRec& it : menu->items) DestroyMenu(it.popup);
    delete menu;
}

int GetMenuItemCount(const PlatformMenu* menu) {
    return menu ? int(menu->items.size()) : -1;
}

PlatformMenu* GetSubMenu(const PlatformMenu* menu, int position) {
    if (!menu || position < 0 || size_t(position) >= menu->items.size()) return nullptr;
    return menu->items[size_t(position)].popup;
}

// Returns -1 for a bad position and 0 for separators and popups, which carry no command.
int32_t GetMenuItemId(const PlatformMenu* menu, int position) {
    if (!menu || position < 0 || size_t(position) >= menu->items.size()) return -1;
    const MenuItemRec& it = menu->items[size_t(position)];
    return it.separator || it.popup ? 0 : it.id;
}

// Copies at most cap - 1 units and always terminates when cap > 0, so a short buffer gets a
// truncated text; the return is the number of units copied.
int GetMenuString(const PlatformMenu* menu, uint32_t item, char16_t* out, int cap, uint32_t flags) {
    if (out && cap > 0) out[0] = 0;
    MenuItemRec* it = FindItem(const_cast<PlatformMenu*>(menu), item, flags);
    if (!it || !out || cap <= 0) return 0;
    int n = int(std::min(it->text.size(), size_t(cap - 1)));
    std::memcpy(out, it->text.data(), size_t(n) * sizeof(char16_t));
    out[n] = 0;
    return n;
}

const char16_t* GetMenuTitle(const PlatformMenu* menu) {
    return menu ? menu->title.c_str() : u"";
}

// Returns -1 when the item is not found. Otherwise the stored check and gray bits are combined
// with MF_POPUP or MF_SEPARATOR, which are derived from the record rather than stored.
int GetMenuState(const PlatformMenu* menu, uint32_t item, uint32_t flags) {
    MenuItemRec* it = FindItem(const_cast<PlatformMenu*>(menu), item, flags);
    if (!it) return -1;
    return int(it->state | (it->popup ? MF_POPUP : 0) | (it->separator ? MF_SEPARATOR : 0));
}

// Only the MF_CHECKED bit of flags is applied, and the previous bit's value (MF_CHECKED or 0) is
// returned. Separators are refused with -1.
int CheckMenuItem(PlatformMenu* menu, uint32_t item, uint32_t flags) {
    MenuItemRec* it = FindItem(menu, item, flags);
    if (!it || it->separator) return -1;
    int previous = int(it->state & MF_CHECKED);
    it->state = (it->state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

// Mirrors CheckMenuItem for the MF_GRAYED bit.
int EnableMenuItem(PlatformMenu* menu, uint32_t item, uint32_t flags) {
    MenuItemRec* it = FindItem(menu, item, flags);
    if (!it || it->separator) return -1;
    int previous = int(it->state & MF_GRAYED);
    it->state = (it->state & ~MF_GRAYED) | (flags & MF_GRAYED);
    return previous;
}

// ---- The popup -----------------------------------------------------------------------------------

namespace {

constexpr int32_t kCheckColumn = 18;
constexpr int32_t kLabelGap = 20;
constexpr int32_t kRightPad = 10;
constexpr int32_t kSeparatorHeight = 7;
constexpr int32_t kFingerRowHeight = 34;
constexpr const char16_t* kMenuClass = u"#Menu";

// State of the one open popup. done ends the modal loop, result holds the chosen command (0 for
// none), and selected is -1 when no row is highlighted.
struct MenuTrack {
    PlatformMenu* menu;
    PlatformWindow* window;
    int selected;
    int done;
    int32_t result;
    int armed;  // a release chooses only after a press or a drag inside the popup
    int32_t itemHeight;
    int32_t labelX;             // where the right-aligned labels may start
    // tops has one more entry than items, so row i spans tops[i] up to tops[i + 1].
    std::vector<int32_t> tops;  // each item's top, then the bottom of the last
};

// Points at the MenuTrack on TrackPopupMenu's stack while a popup is open, and is null otherwise.
// Because of this, only one popup can be open at a time.
MenuTrack* track;

bool Choosable(const MenuItemRec& it) {
    return !it.separator && !it.popup && !(it.state & MF_GRAYED);
}

// The row height of a menu opened by a finger (a press on the bar that is still held): rows a finger
// can hit, as tall as kFingerRowHeight when the screen has room for them all, never shorter than the
// text's own rows.
int32_t FingerRowHeight(const MenuTrack* t, int32_t textRow) {
    // Worked case: with a 480-pixel-high layer, 4 separators and 10 rows, room is (480 - 4 - 28) /
    // 10 = 44, so rows are 34 tall. With 20 rows, room is 22, so rows are max(textRow, 22).
    if (!Layer.pointer.down || !Layer.pointer.touch) return textRow;
    int32_t rows = 0, separators = 0;
    for (const MenuItemRec& it : t->menu->items) (it.separator ? separators : rows)++;
    if (rows == 0) return textRow;
    int32_t room = (Layer.height - 4 - separators * kSeparatorHeight) / rows;
    return std::max(textRow, std::min(kFingerRowHeight, room));
}

// Rows start at y = 2 and the height adds 2 more, leaving a margin inside the frame. Example: the
// widest name is 60 and the widest label is 40, so labelX = 18 + 60 + 20 = 98 and the width is 98
// + 40 + 10 = 148.
void Measure(MenuTrack* t, int32_t* width, int32_t* height) {
    DeviceContext* dc = CreateDeviceContext(Layer.canvas, 0, 0, nullptr);
    SelectFont(dc, UiFont());
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    t->itemHeight = FingerRowHeight(t, tm.height + 4);
    int32_t nameWidth = 0, labelWidth = 0, y = 2;
    t->tops.clear();
    for (const MenuItemRec& it : t->menu->items) {
        t->tops.push_back(y);
        y += it.separator ? kSeparatorHeight : t->itemHeight;
        std::u16string name, label;
        SplitLabel(it.text, &name, &label);
        nameWidth = std::max(nameWidth, MnemonicTextWidth(dc, name.data(), int32_t(name.size())));
        labelWidth = std::max(labelWidth, TextWidth(dc, label.data(), int32_t(label.size())));
    }
    t->tops.push_back(y);
    DestroyDeviceContext(dc);
    t->labelX = kCheckColumn + nameWidth + kLabelGap;
    *width = t->labelX + labelWidth + kRightPad;
    *height = y + 2;
}

// Returns -2 outside the client area, and -1 inside it but in the top or bottom margin that no row
// covers.
int ItemAt(const MenuTrack* t, int32_t x, int32_t y) {
    Rect client;
    GetClientRect(t->window, &client);
    if (!RectContains(client, x, y)) return -2;  // outside the popup
    for (size_t i = 0; i + 1 < t->tops.size(); i++)
        if (y >= t->tops[i] && y < t->tops[i + 1]) return int(i);
    return -1;
}

void DrawCheck(DeviceContext* dc, int32_t x, int32_t y, Colour c) {
    // A tick: a short stroke down to the right, then a longer one up to the right, three pixels tall.
    for (int i = 0; i < 3; i++) FillRectColour(dc, {x + i, y + 3 + i, x + i + 1, y + 6 + i}, c);
    for (int i = 0; i < 6; i++) FillRectColour(dc, {x + 3 + i, y + 4 - i, x + 4 + i, y + 7 - i}, c);
}

// Gray ink takes precedence over selection ink. Names are drawn from the check column and labels
// are drawn right-aligned against the right padding. A separator is a one-pixel line three pixels
// into its seven-pixel row.
void PaintMenu(MenuTrack* t) {
    PaintStruct ps;
    DeviceContext* dc = BeginPaint(t->window, &ps);
    if (!dc) return;
    Rect client;
    GetClientRect(t->window, &client);
    FillRectColour(dc, client, kHighlightColour);
    DrawFrame(dc, client, kDarkColour);
    SelectFont(dc, UiFont());
    SetBackMode(dc, kTransparent);
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    for (size_t i = 0; i < t->menu->items.size(); i++) {
        const MenuItemRec& it = t->menu->items[i];
        int32_t top = t->tops[i];
        if (it.separator) {
            FillRectColour(dc, {3, top + 3, client.right - 3, top + 4}, kShadowColour);
            continue;
        }
        Rect row = {2, top, client.right - 2, top + t->itemHeight};
        bool selected = int(i) == t->selected;
        if (selected) FillRectColour(dc, row, kSelectionColour);
        Colour ink = (it.state & MF_GRAYED) ? kShadowColour : selected ? kSelectionTextColour : kDarkColour;
        SetTextColour(dc, ink);
        int32_t textY = top + (t->itemHeight - tm.height) / 2;
        if (it.state & MF_CHECKED) DrawCheck(dc, 5, top + (t->itemHeight - 10) / 2, ink);
        std::u16string name, label;
        SplitLabel(it.text, &name, &label);
        DrawMnemonicText(dc, kCheckColumn, textY, name.data(), int32_t(name.size()));
        if (!label.empty()) {
            int32_t w = TextWidth(dc, label.data(), int32_t(label.size()));
            DrawTextAt(dc, client.right - kRightPad - w, textY, label.data(), int32_t(label.size()));
        }
    }
    EndPaint(t->window, &ps);
}

void Select(MenuTrack* t, int index) {
    if (index == t->selected) return;
    t->selected = index;
    InvalidateRect(t->window, nullptr, 0);
}

// Moves to the next row that is not a separator, wrapping around. From no selection, it starts at
// the first or the last row. Example with 5 rows: from 4, a step down lands on 0. Gray items and
// popups can be selected. If every row is a separator, the selection stays as it is.
void Step(MenuTrack* t, int direction) {
    int n = int(t->menu->items.size());
    int i = t->selected;
    for (int k = 0; k < n; k++) {
        i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
        if (!t->menu->items[size_t(i)].separator) {
            Select(t, i);
            return;
        }
    }
}

// A negative index closes the popup without changing result, so the call returns 0. A row that
// cannot be chosen (separator, popup or gray) leaves the popup open.
void Finish(MenuTrack* t, int index) {
    if (index >= 0 && size_t(index) < t->menu->items.size()) {
        const MenuItemRec& it = t->menu->items[size_t(index)];
        if (!Choosable(it)) return;
        t->result = it.id;
    }
    t->done = 1;
}

void MenuKey(MenuTrack* t, int vk) {
    switch (vk) {
        case VK_UP:
            Step(t, -1);
            break;
        case VK_DOWN:
            Step(t, 1);
            break;
        // Clearing the selection first makes Step land on the first (Home) or last (End) row that
        // is not a separator.
        case VK_HOME:
            t->selected = -1;
            Step(t, 1);
            break;
        case VK_END:
            t->selected = -1;
            Step(t, -1);
            break;
        case VK_RETURN:
        case VK_SPACE:
            if (t->selected >= 0) Finish(t, t->selected);
            break;
        case VK_ESCAPE:
        case VK_F10:
        case VK_APPS:
            Finish(t, -1);
            break;
        default:
            break;
    }
}

// Lower-case ASCII letters are folded to upper case before they are matched against each name's
// mnemonic. The first matching row is selected and chosen; if it cannot be chosen, it stays
// highlighted and the popup stays open.
void MenuChar(MenuTrack* t, char16_t c) {
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    for (size_t i = 0; i < t->menu->items.size(); i++) {
        const MenuItemRec& it = t->menu->items[i];
        std::u16string name, label;
        SplitLabel(it.text, &name, &label);
        if (!it.separator && c && MnemonicOf(name.data(), int32_t(name.size())) == c) {
            Select(t, int(i));
            Finish(t, int(i));
            return;
        }
    }
}

intptr_t MenuProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    MenuTrack* t = track;
    // Messages for any window other than the open popup, including ones that arrive before
    // CreateWindow has returned, go to the default procedure.
    if (!t || t->window != w) return DefWindowProc(w, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            PaintMenu(t);
            return 0;
        case WM_KEYDOWN:
            MenuKey(t, int(wParam));
            return 0;
        case WM_CHAR:
            MenuChar(t, char16_t(wParam));
            return 0;
        case WM_MOUSEMOVE: {
            int i = ItemAt(t, PointX(lParam), PointY(lParam));
            if (i >= 0 && !t->menu->items[size_t(i)].separator) {
                Select(t, i);
                // A press that opened the popup and was dragged onto an item chooses it on release.
                if (wParam & MK_LBUTTON) t->armed = 1;
            }
            return 0;
        }
        // A press outside the popup closes it. A press anywhere inside, even on a margin or a
        // separator, arms the next release.
        case WM_LBUTTONDOWN: {
            int i = ItemAt(t, PointX(lParam), PointY(lParam));
            if (i == -2)
                Finish(t, -1);
            else
                t->armed = 1;
            if (i >= 0 && !t->menu->items[size_t(i)].separator) Select(t, i);
            return 0;
        }
        // A release chooses only over a row and only after arming, so releasing the press that
        // opened the popup over it does nothing.
        case WM_LBUTTONUP: {
            int i = ItemAt(t, PointX(lParam), PointY(lParam));
            if (i >= 0 && t->armed) Finish(t, i);
            return 0;
        }
        case WM_CANCELMODE:
        case kMsgDisplayChanged:
            Finish(t, -1);
            return 0;
        default:
            return DefWindowProc(w, message, wParam, lParam);
    }
}

}  // namespace

// Returns 0 for a missing or empty menu, for no canvas, or when a popup is already open. The popup
// is clamped onto the layer, and is pinned to 0 when it is larger than the layer.
int32_t TrackPopupMenu(PlatformMenu* menu, uint32_t flags, int32_t x, int32_t y, PlatformWindow* owner) {
    if (!menu || menu->items.empty() || !Layer.canvas || track) return 0;
    WindowClass wc = {0, MenuProc, kMenuClass, nullptr};
    RegisterClass(wc);
    MenuTrack t = {menu, nullptr, -1, 0, 0, 0, 0, 0, {}};
    int32_t width, height;
    Measure(&t, &width, &height);
    if (flags & TPM_BOTTOMALIGN) y -= height;
    x = std::clamp(x, 0, std::max(0, Layer.width - width));
    y = std::clamp(y, 0, std::max(0, Layer.height - height));
    // track is set before the window exists and cleared on each return after this point.
    track = &t;
    PlatformWindow* top = owner ? TopLevelOf(owner) : nullptr;
    t.window = CreateWindow(WS_EX_NOACTIVATE, kMenuClass, u"", WS_POPUP | WS_VISIBLE, x, y, width, height,
                            top, 0, nullptr);
    if (!t.window) {
        track = nullptr;
        return 0;
    }
    if (flags & TPM_SELECTFIRST) Step(&t, 1);
    PlatformWindow* oldCapture = SetCapture(t.window);
    PlatformWindow* oldFocus = SetFocus(t.window);
    RunModalLoop(t.window, &t.done, MSGF_MENU);
    // Capture is handed back only if the popup still holds it, and to the old holder only if that
    // window still exists.
    if (GetCapture() == t.window) SetCapture(oldCapture && IsWindow(oldCapture) ? oldCapture : nullptr);
    if (IsWindow(t.window)) DestroyWindow(t.window);
    if (IsWindow(oldFocus)) SetFocus(oldFocus);
    track = nullptr;
    // The command is posted to the owner only when something was chosen and TPM_RETURNCMD is
    // absent, with the id cut to 16 bits. The id is returned either way.
    if (t.result && !(flags & TPM_RETURNCMD) && IsWindow(owner))
        PostMessage(owner, WM_COMMAND, uintptr_t(uint16_t(t.result)), 0);
    return t.result;
}

PlatformWindow* OpenMenuWindow() {
    return track ? track->window : nullptr;
}

// Gives the row's rectangle in canvas coordinates by offsetting the client-space row by the
// client's canvas origin. Returns 0 when no popup is open or the position is out of range.
// Separators have rows too.
int OpenMenuItemRect(int position, Rect* r) {
    if (!track || !track->window || position < 0 || size_t(position) + 1 >= track->tops.size()) return 0;
    Rect client;
    GetClientRect(track->window, &client);
    *r = {2, track->tops[size_t(position)], client.right - 2, track->tops[size_t(position) + 1]};
    *r = OffsetRectBy(*r, ClientCanvasRect(track->window).left, ClientCanvasRect(track->window).top);
    return 1;
}

// ---- Accelerators ------------------------------------------------------------------------------

namespace {

struct KeyName {
    const char* name;
    int32_t vk;
};

// Both the short and the long spellings of some keys map to the same code.
static const KeyName kKeyNames[] = {
    {"Home", VK_HOME},    {"End", VK_END},        {"PgUp", VK_PRIOR},    {"PgDn", VK_NEXT},
    {"Up", VK_UP},        {"Down", VK_DOWN},      {"Left", VK_LEFT},     {"Right", VK_RIGHT},
    {"Ins", VK_INSERT},   {"Insert", VK_INSERT},  {"Del", VK_DELETE},    {"Delete", VK_DELETE},
    {"Enter", VK_RETURN}, {"Esc", VK_ESCAPE},     {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},
    {"Space", VK_SPACE},  {"Backspace", VK_BACK},
};

// Case-insensitive for ASCII letters only; b is compared unit by unit after both sides are folded
// to upper case.
bool SameWord(const std::u16string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); i++) {
        char16_t x = a[i] >= u'a' && a[i] <= u'z' ? char16_t(a[i] - 32) : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? char(b[i] - 32) : b[i];
        if (x != char16_t(y)) return false;
    }
    return true;
}

// The caller passes only non-empty names. A single letter or digit is its own upper-case code. "F"
// followed by one or two digits gives F1 to F12, so "F0" and "F13" give 0. A lone "F" is caught as
// a letter first.
int32_t KeyFromName(const std::u16string& name) {
    if (name.size() == 1) {
        char16_t c = name[0] >= u'a' && name[0] <= u'z' ? char16_t(name[0] - 32) : name[0];
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return c;
        return 0;
    }
    if ((name[0] == u'F' || name[0] == u'f') && name.size() <= 3) {
        int n = 0;
        for (size_t i = 1; i < name.size(); i++) {
            if (name[i] < u'0' || name[i] > u'9') return 0;
            n = n * 10 + (name[i] - u'0');
        }
        return n >= 1 && n <= 12 ? VK_F1 + n - 1 : 0;
    }
    for (const KeyName& k : kKeyNames)
        if (SameWord(name, k.name)) return k.vk;
    return 0;
}

}  // namespace

// Every part before the last '+' must be Ctrl, Alt or Shift, and a repeated modifier is accepted.
// The last part is the key. Example: "Ctrl+Shift+F5" gives Ctrl|Shift and VK_F1 + 4. It returns 0
// on success and -1 on failure, and leaves *mods and *vk untouched on failure.
int ParseShortcutLabel(const char16_t* label, uint32_t* mods, int32_t* vk) {
    if (!label || !label[0]) return -1;
    std::u16string text = label;
    uint32_t m = 0;
    size_t start = 0;
    for (;;) {
        size_t plus = text.find(u'+', start);
        // A trailing "+" names the plus key itself ("Ctrl++"), which no label here uses.
        std::u16string part =
            text.substr(start, plus == std::u16string::npos ? std::u16string::npos : plus - start);
        if (plus == std::u16string::npos) {
            int32_t key = part.empty() ? 0 : KeyFromName(part);
            if (!key) return -1;
            *mods = m;
            *vk = key;
            return 0;
        }
        if (SameWord(part, "Ctrl"))
            m |= kModCtrl;
        else if (SameWord(part, "Alt"))
            m |= kModAlt;
        else if (SameWord(part, "Shift"))
            m |= kModShift;
        else
            return -1;
        start = plus + 1;
    }
}

// Walks the tree depth first and returns the total number of shortcuts even when it exceeds cap,
// so a call with null out measures the size needed. It writes at most cap entries, with the
// child's part of the buffer starting at min(count, cap).
int BuildMenuAccelerators(const PlatformMenu* menu, Accelerator* out, int cap) {
    if (!menu) return 0;
    int count = 0;
    for (const MenuItemRec& it : menu->items) {
        if (it.popup) {
            int n = BuildMenuAccelerators(it.popup, out ? out + std::min(count, cap) : nullptr,
                                          std::max(0, cap - count));
            count += n;
            continue;
        }
        std::u16string name, label;
        SplitLabel(it.text, &name, &label);
        uint32_t mods;
        int32_t vk;
        if (it.separator || label.empty() || ParseShortcutLabel(label.c_str(), &mods, &vk) != 0) continue;
        if (out && count < cap) out[count] = {mods, vk, uint16_t(it.id)};
        count++;
    }
    return count;
}

// Matches only key presses, on the exact Ctrl, Alt and Shift set, with the first matching entry
// winning. WM_COMMAND is sent with 1 in the high word above the command, and 1 is returned as
// handled, or 0 when the target window is gone.
int TranslateAccelerator(PlatformWindow* window, const Accelerator* table, int count, const Message* msg) {
    if (!table || !msg || msg->message != WM_KEYDOWN) return 0;
    uint32_t mods = msg->mods & (kModCtrl | kModAlt | kModShift);
    for (int i = 0; i < count; i++) {
        if (table[i].vk != int32_t(msg->wParam) || table[i].mods != mods) continue;
        PlatformWindow* target = window ? window : TopLevelOf(msg->window);
        if (!IsWindow(target)) return 0;
        SendMessage(target, WM_COMMAND, uintptr_t(table[i].command) | (uintptr_t(1) << 16), 0);
        return 1;
    }
    return 0;
}
