// The index list's current row: the entry the keyboard moves and acts on, drawn highlighted. It is
// kept as the entry's place among the list's entries, not as a line, so a new layout at another
// width keeps it. Opening and closing sections is index/index_sections.h; drawing index_view.h.
#pragma once

#include <cstdint>

#include "index/index_view.h"

// The first line of the current entry, or -1 when there is none or it is hidden.
int32_t CurrentIndexLine(const IndexView* view);
// Makes the entry of line `line` current (nothing for a line past the end).
void SetCurrentIndexLine(IndexView* view, uint32_t line);
// Makes the first visible entry of leaf `lesson` current, or the first visible entry when the
// lesson is not shown; then scrolls it into view. Draws nothing.
void SetCurrentIndexLesson(IndexView* view, uint16_t lesson);
// Moves firstLine, within 0..scroll limit, so that every line of the current entry is on the page.
// Returns 1 when firstLine changed. Draws nothing.
int ScrollIndexCurrentIntoView(IndexView* view);
// A key on the list: Up and Down move the current row to the entry above or below, Page Up and
// Page Down by a page, Home and End to the first and last entry; Left opens a closed heading (or goes
// to the first entry of an open one) and Right closes an open heading (or goes to the heading the
// entry is under), as a right-to-left tree does. Redraws when the row or the list moved. Returns 1
// for those keys, 0 for any other.
int MoveIndexCurrent(IndexView* view, int vk);
// Enter on the current row: a leaf's lesson (1..0x3FFF); minus the section number after a heading
// was opened or closed; 0 without a current row.
int32_t ActOnIndexCurrent(IndexView* view);
