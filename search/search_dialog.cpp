// The search dialog's procedure and its keyboard. Lesson text is stored in visual order and the
// keyboard types each letter to the left of the last, so a word tapped in reading order matches.
// What the physical keyboard types and what is pasted is brought to the same order as it arrives
// (on the edit box's change notice): a typed character goes to the left of the caret as a tapped
// key does (a run of Latin letters or digits stays in the order typed), and text pasted from the
// clipboard, which is in reading order, is turned into visual order. What the box itself puts back
// (its undo, or a paste of what it cut or copied) is in the box's order already and stays.
#include "search/search_dialog.h"

#include <cstdlib>
#include <cstring>

#include "content/lettercode.h"
#include "platform/draw/gdi.h"
#include "platform/services/alloc.h"
#include "platform/services/clipboard.h"
#include "platform/services/system.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "search/search.h"
#include "search/search_text.h"
#include "shell/app_state.h"

const char KeyboardTable[28] = "abcdefghijlkmonqprsutwvxyz{";

namespace {

constexpr int32_t kBufferSize = kSearchTextLimit + 1;

// What the dialog keeps while it is open.
struct SearchDialogState {
    PlatformFont* editFont;
    int32_t cx, cy;               // dialog base units
    int* hit;                     // set to 1 when OK found a hit (RunSearchDialog's), may be nullptr
    int changing;                 // the dialog itself is changing the edit box's text
    char16_t shown[kBufferSize];  // the edit box's text after the last change
    int32_t runStart, runEnd;     // a run of Latin letters or digits being typed, else -1
    char16_t cut[kBufferSize];    // the text the box last cut to the clipboard
};

SearchDialogState* StateOf(PlatformWindow* dialog) {
    return reinterpret_cast<SearchDialogState*>(GetWindowUserData(dialog));
}

int32_t Length(const char16_t* s) {
    int32_t n = 0;
    while (s[n]) n++;
    return n;
}

uint32_t EditSelection(PlatformWindow* dialog, uint32_t* start, uint32_t* end) {
    return uint32_t(SendDlgItemMessage(dialog, kSearchEditId, EM_GETSEL, uintptr_t(start), intptr_t(end)));
}

void SetCaret(PlatformWindow* dialog, int32_t at) {
    SendDlgItemMessage(dialog, kSearchEditId, EM_SETSEL, uintptr_t(at), at);
}

// Replaces the edit box's text by the dialog's own hand and puts the caret at `caret`.
void SetEditText(PlatformWindow* dialog, SearchDialogState* st, const char16_t* text, int32_t caret) {
    st->changing = 1;
    SetDlgItemText(dialog, kSearchEditId, text);
    SetCaret(dialog, caret);
    st->changing = 0;
    GetDlgItemText(dialog, kSearchEditId, st->shown, kBufferSize);
}

bool IsLeftToRight(char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// One character typed at `at` (the caret is after it): it goes to the left of the caret; a Latin
// letter or digit that follows one typed just before goes after that run instead.
void PlaceTypedChar(PlatformWindow* dialog, SearchDialogState* st, char16_t* text, int32_t at) {
    char16_t c = SearchTextChar(text[at], App.FontAsciiBase);
    int32_t n = Length(text);
    if (!c) {  // nothing the letter coding can hold
        std::memmove(text + at, text + at + 1, size_t(n - at) * sizeof(char16_t));
        SetEditText(dialog, st, text, at);
        st->runStart = st->runEnd = -1;
        return;
    }
    text[at] = c;
    if (IsLeftToRight(c) && st->runStart == at && st->runEnd > at && st->runEnd < n) {
        std::memmove(text + at, text + at + 1, size_t(st->runEnd - at) * sizeof(char16_t));
        text[st->runEnd] = c;
        st->runEnd++;
    } else if (IsLeftToRight(c)) {
        st->runStart = at;
        st->runEnd = at + 1;
    } else {
        st->runStart = st->runEnd = -1;
    }
    SetEditText(dialog, st, text, at);
}

// The clipboard's text up to its first line break, as the box pastes it, in `line` (of `capacity`
// units with the 0). Returns its length, or -1 when the clipboard holds no text.
int32_t ClipboardLine(PlatformWindow* dialog, char16_t* line, int32_t capacity) {
    if (!OpenClipboard(dialog)) return -1;
    size_t size = 0;
    const auto* data = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT, &size));
    int32_t n = -1;
    if (data) {
        n = 0;
        for (size_t i = 0;
             i < size / 2 && data[i] && data[i] != u'\r' && data[i] != u'\n' && n < capacity - 1; i++)
            line[n++] = data[i];
        line[n] = 0;
    }
    CloseClipboard();
    return n;
}

bool Contains(const char16_t* text, const char16_t* part, int32_t length) {
    for (int32_t i = 0; length > 0 && i + length <= Length(text); i++)
        if (std::memcmp(text + i, part, size_t(length) * sizeof(char16_t)) == 0) return true;
    return false;
}

// Whether the `count` characters put in at `at` are a paste of text from outside: the clipboard's
// text (its start, when the box's limit cut it), and not what the box itself cut or copied there
// (a cut is remembered; a copy is still in the text the box showed before).
bool IsOutsidePaste(PlatformWindow* dialog, const SearchDialogState* st, const char16_t* before,
                    const char16_t* text, int32_t at, int32_t count, char16_t* clip, int32_t capacity) {
    int32_t n = ClipboardLine(dialog, clip, capacity);
    if (n < count || std::memcmp(clip, text + at, size_t(count) * sizeof(char16_t)) != 0) return false;
    if (n > count && Length(text) < kSearchTextLimit) return false;
    if (n == Length(st->cut) && std::memcmp(clip, st->cut, size_t(n) * sizeof(char16_t)) == 0) return false;
    return !Contains(before, clip, n);
}

// Text pasted from the clipboard, in reading order, took [at, at + count): the clipboard's whole
// line in visual order goes there, with the caret before it. Its points and other characters the
// coding cannot hold are dropped before the box's limit takes what fits from its reading start.
void PlacePastedText(PlatformWindow* dialog, SearchDialogState* st, char16_t* text, int32_t at, int32_t count,
                     const char16_t* pasted) {
    char16_t visual[kBufferSize], result[kBufferSize];
    int32_t room = kSearchTextLimit - (Length(text) - count);
    int32_t n = room > 0 ? VisualSearchText(pasted, App.FontAsciiBase, visual, room + 1) : 0;
    if (n < 0) n = 0;
    int32_t k = 0;
    for (int32_t i = 0; i < at && k < kSearchTextLimit; i++) result[k++] = text[i];
    for (int32_t i = 0; i < n && k < kSearchTextLimit; i++) result[k++] = visual[i];
    for (int32_t i = at + count; text[i] && k < kSearchTextLimit; i++) result[k++] = text[i];
    result[k] = 0;
    st->runStart = st->runEnd = -1;
    SetEditText(dialog, st, result, at);
}

// Characters taken out of the box: when the clipboard now holds just them, the box cut them.
void NoteCut(PlatformWindow* dialog, SearchDialogState* st, const char16_t* removed, int32_t count) {
    char16_t clip[kBufferSize];
    if (ClipboardLine(dialog, clip, kBufferSize) == count &&
        std::memcmp(clip, removed, size_t(count) * sizeof(char16_t)) == 0) {
        std::memcpy(st->cut, clip, sizeof clip);
    }
}

// The edit box changed: find what was put in and bring it to visual order. What was put in ends
// at the caret (a letter repeated beside it would make a plain comparison of the texts ambiguous);
// the text after the caret is what followed before.
void OnEditChange(PlatformWindow* dialog, SearchDialogState* st) {
    char16_t text[kBufferSize];
    GetDlgItemText(dialog, kSearchEditId, text, kBufferSize);
    if (st->changing) return;
    uint32_t start = 0, caret = 0;
    EditSelection(dialog, &start, &caret);
    int32_t oldLength = Length(st->shown), newLength = Length(text);
    int32_t after = newLength - int32_t(caret);
    bool sameTail =
        after >= 0 && after <= oldLength &&
        std::memcmp(text + caret, st->shown + oldLength - after, size_t(after) * sizeof(char16_t)) == 0;
    int32_t end = int32_t(caret), limit = oldLength - after;
    if (!sameTail) {  // the caret is elsewhere: take the longest common ends
        int32_t suffix = 0;
        while (suffix < oldLength && suffix < newLength &&
               st->shown[oldLength - 1 - suffix] == text[newLength - 1 - suffix])
            suffix++;
        end = newLength - suffix;
        limit = oldLength - suffix;
    }
    int32_t prefix = 0;
    while (prefix < end && prefix < limit && st->shown[prefix] == text[prefix]) prefix++;
    int32_t inserted = end - prefix;
    char16_t before[kBufferSize];
    std::memcpy(before, st->shown, sizeof before);
    std::memcpy(st->shown, text, sizeof text);
    // A long paste is read whole from the clipboard: the box's limit may have cut it.
    constexpr int32_t kPasteCapacity = 1024;
    char16_t pasted[kPasteCapacity];
    if (inserted == 1) {
        PlaceTypedChar(dialog, st, text, prefix);
    } else if (inserted > 1 &&
               IsOutsidePaste(dialog, st, before, text, prefix, inserted, pasted, kPasteCapacity)) {
        PlacePastedText(dialog, st, text, prefix, inserted, pasted);
    } else {
        st->runStart = st->runEnd = -1;
        if (inserted == 0 && newLength < oldLength)
            NoteCut(dialog, st, before + prefix, oldLength - newLength);
    }
}

// Steps 1 to 5 of the start: the stored string shown for the font, the base units, the edit box's
// font and limit.
void OnInitDialog(PlatformWindow* dialog, int* hit) {
    SearchDialogState* st = static_cast<SearchDialogState*>(AllocZeroed(1, sizeof(SearchDialogState)));
    if (!st) {
        // Without its state the dialog would take pasted text in reading order and search for
        // that: it does not open instead.
        EndDialog(dialog, IDCANCEL);
        return;
    }
    st->hit = hit;
    st->runStart = st->runEnd = -1;
    SetWindowUserData(dialog, reinterpret_cast<intptr_t>(st));
    int32_t stored = int32_t(strnlen(reinterpret_cast<const char*>(App.SearchString), kSearchStringSize - 1));
    char16_t* shown = ConvertForDisplay(App.SearchString, nullptr, stored);
    int32_t units = GetDialogBaseUnits();
    st->cx = units & 0xFFFF;
    st->cy = (units >> 16) & 0xFFFF;
    FontSpec spec = {};
    std::memcpy(spec.faceName, App.FontName, sizeof spec.faceName);
    spec.height = App.FontSize;
    st->editFont = CreatePlatformFont(spec);
    SendDlgItemMessage(dialog, kSearchEditId, WM_SETFONT, uintptr_t(st->editFont), 1);
    SendDlgItemMessage(dialog, kSearchEditId, EM_LIMITTEXT, kSearchTextLimit, 0);
    SetEditText(dialog, st, shown ? shown : u"", 0);
    std::free(shown);
}

void OnActivate(uintptr_t wParam) {
    uint32_t how = uint32_t(wParam & 0xFFFF);
    if (how == WA_INACTIVE) return;
    if (AllowSipInHebrewSearch) SHFullScreen(App.MainWindow, SHFS_SHOWSIPBUTTON);
    if (how == WA_ACTIVE && TaskBarWindow) ShowWindow(TaskBarWindow, SW_HIDE);
}

// OK and Cancel end the dialog and take the input panel and its button away.
void CloseDialog(PlatformWindow* dialog, intptr_t id) {
    EndDialog(dialog, id);
    SHSipPreference(App.MainWindow, SIP_FORCEDOWN);
    SipShowIM(SIPF_OFF);
    SHFullScreen(App.MainWindow, SHFS_HIDESIPBUTTON);
}

void OnOk(PlatformWindow* dialog, SearchDialogState* st) {
    char16_t typed[kBufferSize] = {};
    GetDlgItemText(dialog, kSearchEditId, typed, kBufferSize);
    EncodeSearchText(typed);
    if (!App.SearchString[0]) {
        CloseDialog(dialog, IDOK);
        return;
    }
    if (SearchAgain(dialog)) {
        if (st && st->hit) *st->hit = 1;
        CloseDialog(dialog, IDOK);
        return;
    }
    SendDlgItemMessage(dialog, kSearchEditId, EM_SETSEL, 0, -1);
    SetFocus(GetDlgItem(dialog, kSearchEditId));
}

void OnDestroy(PlatformWindow* dialog, SearchDialogState* st) {
    if (!st) return;
    if (st->editFont) {
        SendDlgItemMessage(dialog, kSearchEditId, WM_SETFONT, 0, 0);
        DeleteFont(st->editFont);
    }
    SetWindowUserData(dialog, 0);
    std::free(st);
}

// The erase key: the selection goes, or else the character right of the caret, the one the keyboard
// typed last (each key types to the left of the one before), or at the end of the text the one left
// of the caret. The caret stays where the erased text began.
void EraseKey(PlatformWindow* dialog) {
    SearchDialogState* st = StateOf(dialog);
    char16_t text[kBufferSize];
    int32_t n = GetDlgItemText(dialog, kSearchEditId, text, kBufferSize);
    uint32_t start = 0, end = 0;
    EditSelection(dialog, &start, &end);
    if (start == end) {
        if (int32_t(end) < n)
            end++;
        else if (start > 0)
            start--;
        else
            return;
        SendDlgItemMessage(dialog, kSearchEditId, EM_SETSEL, start, intptr_t(end));
    }
    if (st) st->changing = 1;
    SendDlgItemMessage(dialog, kSearchEditId, EM_REPLACESEL, 1, reinterpret_cast<intptr_t>(u""));
    if (!st) return;
    st->changing = 0;
    GetDlgItemText(dialog, kSearchEditId, st->shown, kBufferSize);
    st->runStart = st->runEnd = -1;
}

}  // namespace

int KeyAtPoint(PlatformWindow* dialog, int32_t x, int32_t y) {
    // The bottom row by column: erase, the space bar, the two search signs.
    static const int kBottomRow[9] = {kKeyErase, kKeyErase, 0, 0, 0, 0, 0, kKeyQuestion, kKeyStar};
    SearchDialogState* st = StateOf(dialog);
    if (!st) return kNoKey;
    int32_t px = x - (7 * st->cx) / 4;
    int32_t py = y - (71 * st->cy) / 8;
    if (px < 0 || py < 0 || py >= kKeyboardHeight || px >= kKeyboardWidth) return kNoKey;
    int32_t row = py / kKeyHeight, column = px / kKeyWidth;
    // Column 9 is the picture's one-pixel right edge: it is no key (not key 9 x row).
    if (column >= 9) return kNoKey;
    return row < 3 ? 9 * row + 9 - column : kBottomRow[column];
}

void InsertKey(PlatformWindow* dialog, int key) {
    if (key == kKeyErase) {
        EraseKey(dialog);
        return;
    }
    if (key < 0 || key > kKeyStar) return;
    SearchDialogState* st = StateOf(dialog);
    char16_t typed[2] = {u' ', 0};
    if (key == kKeyQuestion || key == kKeyStar)
        typed[0] = key == kKeyQuestion ? u'?' : u'*';
    else if (key > 0)
        typed[0] = char16_t(App.FontAsciiBase + (KeyboardTable[key - 1] - kFirstLetterByte));
    char16_t before[kBufferSize];
    GetDlgItemText(dialog, kSearchEditId, before, kBufferSize);
    uint32_t start = 0, end = 0;
    EditSelection(dialog, &start, &end);
    bool replacing = start != end;
    if (st) st->changing = 1;
    SendDlgItemMessage(dialog, kSearchEditId, EM_REPLACESEL, 1, reinterpret_cast<intptr_t>(typed));
    char16_t after[kBufferSize];
    GetDlgItemText(dialog, kSearchEditId, after, kBufferSize);
    if (st) {
        st->changing = 0;
        std::memcpy(st->shown, after, sizeof after);
        st->runStart = st->runEnd = -1;
    }
    // A full box takes no more: nothing was typed, and the caret stays where it was.
    if (!replacing && Length(after) == Length(before)) return;
    EditSelection(dialog, &start, &end);
    if (end > 0) SetCaret(dialog, int32_t(end) - 1);
}

intptr_t SearchDialog(PlatformWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(dialog, reinterpret_cast<int*>(lParam));
            return 1;
        case WM_ACTIVATE:
            OnActivate(wParam);
            return 0;
        case WM_LBUTTONDOWN:
            InsertKey(dialog, KeyAtPoint(dialog, int16_t(lParam & 0xFFFF), int16_t((lParam >> 16) & 0xFFFF)));
            return 1;
        case WM_COMMAND:
            if ((wParam & 0xFFFF) == IDOK) {
                OnOk(dialog, StateOf(dialog));
            } else if ((wParam & 0xFFFF) == IDCANCEL) {
                CloseDialog(dialog, IDCANCEL);
            } else if ((wParam & 0xFFFF) == uintptr_t(kSearchEditId) &&
                       ((wParam >> 16) & 0xFFFF) == EN_CHANGE) {
                if (SearchDialogState* st = StateOf(dialog)) OnEditChange(dialog, st);
            } else {
                return 0;
            }
            return 1;
        case WM_DESTROY:
            OnDestroy(dialog, StateOf(dialog));
            return 0;
        default:
            return 0;
    }
}

int RunSearchDialog(PlatformWindow* owner) {
    int hit = 0;
    intptr_t rc = DialogBoxParam(kSearchDialogId, owner, SearchDialog, reinterpret_cast<intptr_t>(&hit));
    return rc == IDOK && hit ? 1 : 0;
}
