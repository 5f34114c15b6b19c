// Opening and closing sections, the hit test of a tap, the current lesson's section and the open
// state carried across a new layout, over the lines of the index view.
#include "index/index_sections.h"

#include <cstdlib>

#include "content/records.h"
#include "index/index_current.h"

namespace {

bool Visible(const IndexLine& line) {
    return (line.style & kIndexStyleVisible) != 0;
}

// The first and one past the last line of the entry that line i belongs to.
uint32_t EntryFirst(const IndexView* view, uint32_t i) {
    while (i > 0 && SameIndexEntry(view->lines[i - 1], view->lines[i])) i--;
    return i;
}
uint32_t EntryEnd(const IndexView* view, uint32_t i) {
    while (view->lines[i + 1].style && SameIndexEntry(view->lines[i], view->lines[i + 1])) i++;
    return i + 1;
}

void Show(IndexView* view, IndexLine* line) {
    if (Visible(*line)) return;
    line->style |= kIndexStyleVisible;
    view->visibleCount++;
}

// Shows every line of the entry of line i; a heading shown this way shows closed.
void RevealEntry(IndexView* view, uint32_t i) {
    if (!view->lines[i].style) return;
    for (uint32_t k = EntryFirst(view, i), end = EntryEnd(view, i); k < end; k++) {
        IndexLine& line = view->lines[k];
        if (Visible(line)) continue;
        Show(view, &line);
        if (IsIndexSection(line.id)) line.style &= uint8_t(~kIndexStyleOpen);
    }
}

// The line under y on the page, or -1 when y lies below the last line that fits.
int64_t LineAtY(const IndexView* view, int32_t y) {
    int32_t bottom = view->top, free = view->height;
    for (uint32_t i = IndexPageStart(view); view->lines[i].style; i++) {
        const IndexLine& line = view->lines[i];
        if (line.height > free) break;
        if (!Visible(line)) continue;
        bottom += line.height;
        free -= line.height;
        if (y <= bottom) return i;
    }
    return -1;
}

}  // namespace

int32_t HitTestIndex(IndexView* view, int32_t x, int32_t y) {
    if (!view || !view->data || !view->lines) return 0;
    if (x < view->left || x > view->left + view->width || y < view->top || y > view->top + view->height)
        return 0;
    int64_t hit = LineAtY(view, y);
    if (hit < 0) return kIndexBelowLines;
    // The whole width of the row is the entry's, not only its letters: a finger or a pointer that
    // lands in the indent or beside the box still means that row. The row becomes the current one.
    const IndexLine& line = view->lines[hit];
    SetCurrentIndexLine(view, uint32_t(hit));
    if (IsIndexLeaf(line.id)) return IndexNumber(line.id);
    return ToggleSection(view, uint32_t(hit));
}

int32_t ToggleSection(IndexView* view, uint32_t tapped) {
    if (!view || !view->lines || tapped >= view->lineCount) return 0;
    uint32_t first = EntryFirst(view, tapped), end = EntryEnd(view, tapped);
    int32_t section = IndexNumber(view->lines[first].id);
    bool wasOpen = (view->lines[first].style & kIndexStyleOpen) != 0;
    for (uint32_t k = first; k < end; k++)
        view->lines[k].style = uint8_t(wasOpen ? view->lines[k].style & ~kIndexStyleOpen
                                               : view->lines[k].style | kIndexStyleOpen);
    uint16_t before = view->visibleCount;
    int32_t childIndent = IndexLineIndent(view, view->lines[end]);
    // A section whose next line is not indented further has nothing to open or close.
    if (view->lines[end].style && childIndent > IndexLineIndent(view, view->lines[first])) {
        for (uint32_t k = end; view->lines[k].style; k++) {
            IndexLine& line = view->lines[k];
            int32_t indent = IndexLineIndent(view, line);
            if (indent < childIndent) break;
            if (wasOpen && Visible(line)) {
                line.style &= uint8_t(~kIndexStyleVisible);
                view->visibleCount--;
            } else if (!wasOpen && indent == childIndent) {
                Show(view, &line);
            }
        }
    }
    if (view->visibleCount != before) ComputeIndexScrollLimit(view);
    DrawIndex(view, 1);
    return -section;
}

void OpenSectionOfLesson(IndexView* view, uint16_t lesson) {
    if (!view || !view->data || !view->lines || !lesson) return;
    uint32_t i = 0;
    for (; view->lines[i].style; i++)
        if (IndexNumber(view->lines[i].id) == lesson && !IsIndexSection(view->lines[i].id)) break;
    if (!view->lines[i].style || Visible(view->lines[i])) return;
    RevealEntry(view, i);
    RevealEntry(view, EntryEnd(view, i));
    int32_t target = IndexLineIndent(view, view->lines[i]);
    for (uint32_t k = i; k-- > 0;) {
        int32_t indent = IndexLineIndent(view, view->lines[k]);
        if (indent >= target) continue;
        RevealEntry(view, k);
        target = indent;
    }
}

uint16_t* SaveOpenState(const IndexView* view) {
    if (!view || !view->data || !view->lines || !view->visibleCount) return nullptr;
    uint32_t entries = 0;
    for (uint32_t i = 0; view->lines[i].style; i = EntryEnd(view, i))
        if (Visible(view->lines[i])) entries++;
    if (!entries) return nullptr;
    uint16_t* saved = static_cast<uint16_t*>(CheckedAlloc((size_t(entries) * 2 + 1) * sizeof(uint16_t)));
    if (!saved) return nullptr;
    uint16_t* out = saved;
    for (uint32_t i = 0; view->lines[i].style; i = EntryEnd(view, i)) {
        if (!Visible(view->lines[i])) continue;
        *out++ = view->lines[i].id;
        *out++ = view->lines[i].style & kIndexStyleOpen;
    }
    *out = 0;
    return saved;
}

int RestoreOpenState(IndexView* view, const uint16_t* saved) {
    if (!view || !view->data || !view->lines || !saved) return kViewMissing;
    uint32_t cursor = 0;
    for (const uint16_t* pair = saved; pair[0]; pair += 2) {
        while (view->lines[cursor].style && view->lines[cursor].id != pair[0])
            cursor = EntryEnd(view, cursor);
        if (!view->lines[cursor].style) break;
        uint8_t mask = uint8_t(kIndexStyleVisible | (pair[1] & kIndexStyleOpen));
        uint32_t end = EntryEnd(view, cursor);
        for (; cursor < end; cursor++) {
            IndexLine& line = view->lines[cursor];
            if (!Visible(line)) view->visibleCount++;
            line.style |= mask;
        }
    }
    ComputeIndexScrollLimit(view);
    return kViewOk;
}
