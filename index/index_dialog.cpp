#include "index/index_dialog.h"

#include <cstdlib>

#include "index/bookmark_section.h"
#include "index/index_sections.h"
#include "index/index_view.h"
#include "index/navigation.h"
#include "platform/draw/gdi.h"
#include "platform/services/system.h"
#include "platform/window/dialog.h"
#include "shell/full_screen_dialog.h"

namespace {

// Dialog 118: no controls; the list fills it, the scroll bar stands at its right, and the caption's
// OK button ends it.
const DialogTemplate kIndexDialogTemplate = {
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_VSCROLL | DS_CENTER | DS_SETFONT,
    WS_EX_CAPTIONOKBTN, 0, 0, 160, 160, 8, u"Choose Section", u"System", 0, nullptr,
};

IndexDialogObserver Observer = nullptr;

uint16_t LowWord(uintptr_t v) {
    return uint16_t(v & 0xFFFF);
}
uint16_t HighWord(uintptr_t v) {
    return uint16_t((v >> 16) & 0xFFFF);
}

IndexDialogState* StateOf(PlatformWindow* dialog) {
    return reinterpret_cast<IndexDialogState*>(GetWindowUserData(dialog));
}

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
    uint16_t* saved = SaveOpenState(list);
    ResizeIndexView(list, LowWord(uintptr_t(lParam)), HighWord(uintptr_t(lParam)));
    RestoreOpenState(list, saved);
    std::free(saved);
    if (list->scrollLimit == 0) list->firstLine = 0;
    DrawIndex(list, 1);
    UpdateIndexScrollBar(state);
}

void OnPaint(IndexDialogState* state) {
    PaintStruct ps;
    BeginPaint(state->dialog, &ps);
    if (state->list) DrawIndex(state->list, 1);
    EndPaint(state->dialog, &ps);
}

void ScrollList(IndexDialogState* state, int32_t delta) {
    ScrollIndex(state->list, delta, 1, 1);
    UpdateIndexScrollBar(state);
}

// Up and Page Up move one line up, Down and Page Down one line down. Returns 1 for those keys.
intptr_t OnKeyDown(IndexDialogState* state, uintptr_t key) {
    switch (key) {
        case VK_PRIOR:
        case VK_UP:
            ScrollList(state, -1);
            return 1;
        case VK_NEXT:
        case VK_DOWN:
            ScrollList(state, +1);
            return 1;
        default:
            return 0;
    }
}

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
    int32_t delta = ScrollCodeDelta(state->list, LowWord(wParam), int16_t(HighWord(wParam)));
    if (delta) ScrollIndex(state->list, delta, 1, 1);
    DefWindowProc(state->dialog, WM_VSCROLL, wParam, lParam);
    if (delta) UpdateIndexScrollBar(state);
}

void OnTap(IndexDialogState* state, intptr_t lParam) {
    int32_t r = HitTestIndex(state->list, LowWord(uintptr_t(lParam)), HighWord(uintptr_t(lParam)));
    if (r > 0) {
        state->chosenLesson = uint16_t(r);
        EndDialog(state->dialog, IDOK);
    } else if (r < 0) {
        UpdateIndexScrollBar(state);
    }
}

intptr_t OnCommand(IndexDialogState* state, uintptr_t wParam) {
    switch (LowWord(wParam)) {
        case IDOK:
            EndDialog(state->dialog, IDOK);
            return 1;
        case IDCANCEL:
            state->chosenLesson = 0;
            EndDialog(state->dialog, IDCANCEL);
            return 1;
        default:
            return 0;
    }
}

void OnDestroy(IndexDialogState* state) {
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
    si.max = state->list->scrollLimit;
    si.pos = state->list->firstLine;
    SetScrollInfo(state->dialog, SB_VERT, &si, 1);
}

void CreateIndexList(IndexDialogState* state) {
    IndexList data = AddBookmarkSection(LoadIndexData());
    state->list = CreateIndexView(state->dc, &state->eraseRect, *state->font, kIndexInitialCapacity);
    if (!state->list) {
        std::free(data.bytes);
        return;
    }
    if (LayoutIndex(state->list, data, 0) != 0) std::free(data.bytes);
    OpenSectionOfLesson(state->list, state->chosenLesson);
    ComputeIndexScrollLimit(state->list);
    UpdateIndexScrollBar(state);
}

intptr_t IndexDialogProc(PlatformWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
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
            if (LowWord(wParam) == WA_ACTIVE && TaskBarWindow) ShowWindow(TaskBarWindow, SW_HIDE);
            return 0;
        case WM_KEYDOWN:
            return OnKeyDown(state, wParam);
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

uint16_t ShowIndexDialog(PlatformWindow* owner, uint16_t lesson, const FontDesc* font) {
    IndexDialogState state = {};
    state.chosenLesson = lesson;
    state.font = font;
    DialogBoxIndirectParam(&kIndexDialogTemplate, owner, IndexDialogProc, intptr_t(&state));
    return state.chosenLesson;
}

void SetIndexDialogObserver(IndexDialogObserver observer) {
    Observer = observer;
}

void ChooseFromIndex(PlatformWindow* window) {
    uint16_t lesson = ShowIndexDialog(window, App.Lesson, &App.Font);
    if (lesson && lesson != App.Lesson) GoToLesson(window, lesson, 0, 0);
}
