// The index dialog, "Choose Section": a modal dialog filling the screen whose whole client area is
// the index list (with the Bookmarks section in front) beside a vertical scroll bar. A tap on a
// lesson, or Enter on the current row, ends it with that lesson; a tap or Enter on a heading opens or
// closes the section; the list's keys move the current row; OK, Cancel and Escape end it without a
// choice. The list itself is index/index_view.h, index/index_sections.h and index/index_current.h.
#pragma once

#include <cstdint>

#include "platform/window/window.h"
#include "shell/app_state.h"

struct IndexView;

constexpr uint16_t kIndexDialogId = 118;

// The state of the one index dialog that can be open.
struct IndexDialogState {
    uint16_t chosenLesson;  // the result; starts as the current lesson
    PlatformWindow* dialog;
    DeviceContext* dc;  // the dialog's, from WM_INITDIALOG to WM_DESTROY
    Rect eraseRect;     // the client area, which ends at the scroll bar
    IndexView* list;    // owned
    const FontDesc* font;
};

// Shows the index over `owner` with the section of `lesson` open, modally. Returns the lesson the
// user tapped; `lesson` itself after OK; 0 after Cancel or Escape. When the dialog cannot be made it
// returns `lesson`, so the caller does nothing.
uint16_t ShowIndexDialog(PlatformWindow* owner, uint16_t lesson, const FontDesc* font);
// The dialog's procedure.
intptr_t IndexDialogProc(PlatformWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Sets the dialog's scroll bar to the range 0..scroll limit at the list's first line.
void UpdateIndexScrollBar(IndexDialogState* state);
// Builds the list at WM_INITDIALOG: the index with the Bookmarks section in front, laid out for the
// erase rectangle, with the chosen lesson's section open. Does not draw.
void CreateIndexList(IndexDialogState* state);
// Called with the dialog's state at the end of WM_INITDIALOG, once the list is laid out for the
// dialog's final size (nullptr: nobody). For scripted runs and tests, which queue their taps from
// where the entries are.
using IndexDialogObserver = void (*)(const IndexDialogState* state);
void SetIndexDialogObserver(IndexDialogObserver observer);
// Commands 107 and 119 of the main window: the index dialog, then GoToLesson to the lesson chosen
// when it is neither 0 nor the current lesson.
void ChooseFromIndex(PlatformWindow* window);
