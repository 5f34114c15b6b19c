// The index dialog's procedure: a thin table of cases over the index view and the layer's dialogs.
#include "index/index_dialog.h"

#include <cstdlib>

#include "index/bookmark_section.h"
#include "index/index_current.h"
#include "index/index_sections.h"
#include "index/index_view.h"
#include "index/navigation.h"
#include "platform/draw/gdi.h"
#include "platform/services/system.h"
#include "platform/window/dialog.h"
#include "shell/full_screen_dialog.h"

namespace {

// Called once at the end of WM_INITDIALOG with the dialog's state; null calls nothing.
IndexDialogObserver Observer = nullptr;

// The two 16-bit halves of a message parameter: 0x00F00140 gives 0x140 (320) low and 0xF0 (240)
// high.
uint16_t LowWord(uintptr_t v) {
    return uint16_t(v & 0xFFFF);
}
uint16_t HighWord(uintptr_t v) {
    return uint16_t((v >> 16) & 0xFFFF);
}

// Null until OnInitDialog has stored the state, so every message before it is ignored by
// IndexDialogProc.
IndexDialogState* StateOf(PlatformWindow* dialog) {
    return reinterpret_cast<IndexDialogState*>(GetWindowUserData(dialog));
}

// The state is stored first so later messages can find it; dc and eraseRect must be set before
// CreateIndexList, which builds the view from them. The dc is held until OnDestroy.
void OnInitDialog(PlatformWindow* dialog, IndexDialogState* state) {
    SetWindowUserData(dialog, intptr_t(state));
    state->dialog = dialog;
    state->dc = GetDC(dialog);
    GetClientRect(dialog, &state->eraseRect);
    CreateIndexList(state);
    InitFullScreenDialog(dialog, kIndexDialogShellFlags);
    if (Observer) Observer(state);
}

void OnSize(IndexDialogState* state, intptr_t lParam) {
    IndexView* list = state->list;
    if (!list) return;
    GetClientRect(state->dialog, &state->eraseRect);
    // The malloc'ed buffer from SaveOpenState is handed back after the resize and freed here.
    uint16_t* saved = SaveOpenState(list);
    ResizeIndexView(list, LowWord(uintptr_t(lParam)), HighWord(uintptr_t(lParam)));
    RestoreOpenState(list, saved);
    std::free(saved);
    // A scroll limit of 0 means the whole list fits, so the list goes back to its top.
    if (list->scrollLimit == 0) list->firstLine = 0;
    ScrollIndexCurrentIntoView(list);
    DrawIndex(list, 1);
    UpdateIndexScrollBar(state);
}

void OnPaint(IndexDialogState* state) {
    PaintStruct ps;
    BeginPaint(state->dialog, &ps);
    if (state->list) DrawIndex(state->list, 1);
    EndPaint(state->dialog, &ps);
}

// A lesson chosen (r > 0) ends the dialog with it; a section opened or closed (r < 0) changes the
// scroll bar's range.
void ActOnResult(IndexDialogState* state, int32_t r) {
    if (r > 0) {
        state->chosenLesson = uint16_t(r);
        EndDialog(state->dialog, IDOK);
    } else if (r < 0) {
        UpdateIndexScrollBar(state);
    }
}

// The list's keys move its current row (index/index_current.h); Enter acts on the row. Returns 1 for
// those keys.
intptr_t OnKeyDown(IndexDialogState* state, uintptr_t key) {
    if (key == VK_RETURN) {
        ActOnResult(state, ActOnIndexCurrent(state->list));
        return 1;
    }
    // Any key MoveIndexCurrent does not take returns 0, leaving it to the dialog. The scroll bar
    // is updated because a move can scroll the list or open a section.
    if (!MoveIndexCurrent(state->list, int(key))) return 0;
    UpdateIndexScrollBar(state);
    return 1;
}

// The dialog has no controls and keeps the focus itself: Enter is the list's while it has a current
// row (else it is the dialog's OK); Escape stays the dialog's.
intptr_t OnGetDlgCode(IndexDialogState* state, uintptr_t key) {
    // Asking for every key lets Enter reach WM_KEYDOWN; without a current row only arrows are
    // asked for, so Enter stays with the dialog.
    if (key == VK_RETURN && CurrentIndexLine(state->list) >= 0) return DLGC_WANTALLKEYS;
    return DLGC_WANTARROWS;
}

// Lines to scroll for a scroll-bar code; a thumb at position 10 with firstLine 4 gives 6, and
// SB_TOP gives minus firstLine.
int32_t ScrollCodeDelta(const IndexView* list, int code, int32_t position) {
    if (!list) return 0;
    switch (code) {
        case SB_LINEUP:
            return -1;
        case SB_LINEDOWN:
            return 1;
        case SB_PAGEUP:
            return -list->linesDrawn;
        case SB_PAGEDOWN:
            return list->linesDrawn;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            return position - list->firstLine;
        case SB_TOP:
            return -int32_t(list->firstLine);
        case SB_BOTTOM:
            return 1;  // one line down, not to the end
        default:
            return 0;
    }
}

void OnVScroll(IndexDialogState* state, uintptr_t wParam, intptr_t lParam) {
    // The thumb position is the high word read as signed.
    int32_t delta = ScrollCodeDelta(state->list, LowWord(wParam), int16_t(HighWord(wParam)));
    if (delta) ScrollIndex(state->list, delta, 1, 1);
    // The default handling runs for every code, scrolled or not; the bar is set again only after a
    // real scroll.
    DefWindowProc(state->dialog, WM_VSCROLL, wParam, lParam);
    if (delta) UpdateIndexScrollBar(state);
}

void OnTap(IndexDialogState* state, intptr_t lParam) {
    // The tap's result is read as ActOnResult reads it: a lesson ends the dialog, a negative
    // number refreshes the bar.
    ActOnResult(state, HitTestIndex(state->list, LowWord(uintptr_t(lParam)), HighWord(uintptr_t(lParam))));
}

intptr_t OnCommand(IndexDialogState* state, uintptr_t wParam) {
    switch (LowWord(wParam)) {
        case IDOK:
            EndDialog(state->dialog, IDOK);
            return 1;
        case IDCANCEL:
            // Cancel clears the lesson so ShowIndexDialog returns 0; OK keeps whatever
            // chosenLesson holds.
            state->chosenLesson = 0;
            EndDialog(state->dialog, IDCANCEL);
            return 1;
        default:
            return 0;
    }
}

void OnDestroy(IndexDialogState* state) {
    // The dc and list are cleared after release so no later message can use them.
    if (state->dc) ReleaseDC(state->dialog, state->dc);
    state->dc = nullptr;
    DestroyIndexView(state->list, 1);
    state->list = nullptr;
}

}  // namespace

void UpdateIndexScrollBar(IndexDialogState* state) {
    if (!state->list) return;
    ScrollInfo si = {};
    si.mask = SIF_RANGE | SIF_POS;
    // The range starts at 0, since si is zeroed.
    si.max = state->list->scrollLimit;
    si.pos = state->list->firstLine;
    SetScrollInfo(state->dialog, SB_VERT, &si, 1);
}

void CreateIndexList(IndexDialogState* state) {
    // The loaded index is taken over by AddBookmarkSection; if the view cannot be made, the joined
    // bytes are freed here.
    IndexList data = AddBookmarkSection(LoadIndexData());
    state->list = CreateIndexView(state->dc, &state->eraseRect, *state->font, kIndexInitialCapacity);
    if (!state->list) {
        std::free(data.bytes);
        return;
    }
    // Only a nonzero result frees the bytes here; with 0 they stay with the view.
    if (LayoutIndex(state->list, data, 0) != 0) std::free(data.bytes);
    // The lesson's section is opened before the scroll limit is computed, and the limit before the
    // current row is set, since scrolling it into view is bounded by that limit.
    OpenSectionOfLesson(state->list, state->chosenLesson);
    ComputeIndexScrollLimit(state->list);
    SetCurrentIndexLesson(state->list, state->chosenLesson);
    UpdateIndexScrollBar(state);
}

intptr_t IndexDialogProc(PlatformWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // WM_INITDIALOG brings the state in lParam; messages without stored state return 0.
    IndexDialogState* state = message == WM_INITDIALOG ? nullptr : StateOf(dialog);
    if (message != WM_INITDIALOG && !state) return 0;
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(dialog, reinterpret_cast<IndexDialogState*>(lParam));
            return 0;
        case WM_SIZE:
            OnSize(state, lParam);
            return 0;
        case WM_PAINT:
            OnPaint(state);
            return 1;
        case WM_ERASEBKGND:
            FillRect(reinterpret_cast<DeviceContext*>(wParam), state->eraseRect, GetStockBrush(kWhiteBrush));
            return 1;
        case WM_ACTIVATE:
            // Each time the dialog becomes active, the task bar window, when there is one, is
            // hidden.
            if (LowWord(wParam) == WA_ACTIVE && TaskBarWindow) ShowWindow(TaskBarWindow, SW_HIDE);
            return 0;
        case WM_KEYDOWN:
            return OnKeyDown(state, wParam);
        case WM_GETDLGCODE:
            return OnGetDlgCode(state, wParam);
        case WM_VSCROLL:
            OnVScroll(state, wParam, lParam);
            return 1;
        case WM_LBUTTONDOWN:
            OnTap(state, lParam);
            return 0;
        case WM_COMMAND:
            return OnCommand(state, wParam);
        case WM_DESTROY:
            OnDestroy(state);
            return 0;
        default:
            return 0;
    }
}

// The state lives on this stack for the whole modal dialog. The result is the starting lesson
// after OK with no choice, 0 after Cancel, otherwise the lesson chosen.
uint16_t ShowIndexDialog(PlatformWindow* owner, uint16_t lesson, const FontDesc* font) {
    IndexDialogState state = {};
    state.chosenLesson = lesson;
    state.font = font;
    DialogBoxParam(kIndexDialogId, owner, IndexDialogProc, intptr_t(&state));
    return state.chosenLesson;
}

void SetIndexDialogObserver(IndexDialogObserver observer) {
    Observer = observer;
}

void ChooseFromIndex(PlatformWindow* window) {
    uint16_t lesson = ShowIndexDialog(window, App.Lesson, &App.Font);
    // Nothing happens for 0 or for the lesson already shown.
    if (lesson && lesson != App.Lesson) GoToLesson(window, lesson, 0, 0);
}
