// What the user does to the index list's sections: the hit test of a tap, opening and closing a
// section heading, opening the section of the current lesson, and carrying the open state across a
// new layout. These read and change the visible (0x80) and open (0x40) bits of the view's lines; the
// layout and drawing themselves are in index/index_view.h.
#pragma once

#include <cstdint>

#include "index/index_view.h"

// HitTestIndex's answer for a tap below the last line that fits.
constexpr int32_t kIndexBelowLines = INT32_MIN;

// A tap at (x, y) in the dialog's client coordinates, anywhere across a row: the row's entry becomes
// the current one. Returns the lesson (1..0x3FFF) of a leaf; minus the section number after a
// heading was opened or closed; 0 for a tap outside the view; kIndexBelowLines below the last line
// that fits.
int32_t HitTestIndex(IndexView* view, int32_t x, int32_t y);
// Opens or closes the heading that line `tapped` belongs to and redraws. Closing hides everything
// below it that is indented at least as far as its first child; opening shows its direct children
// only. A heading with no more indented line after it has no children: only its box changes.
// Returns minus the section number.
int32_t ToggleSection(IndexView* view, uint32_t tapped);
// Makes the first leaf of `lesson` visible with the entry after it and every heading above it (the
// headings stay closed). Nothing is drawn and the scroll limit is left as it was.
void OpenSectionOfLesson(IndexView* view, uint16_t lesson);
// The open state as (id, open bit) word pairs, one per visible entry in list order, ended by a 0
// word; a CheckedAlloc block the caller frees. nullptr without data or lines, when nothing is
// visible, or when memory is short.
uint16_t* SaveOpenState(const IndexView* view);
// Makes each saved entry visible again, and open again where it was open, in list order; then the
// scroll limit. Only sets bits. Returns 0, or -1 without data, lines or a saved block.
int RestoreOpenState(IndexView* view, const uint16_t* saved);
