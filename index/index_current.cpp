// The current row of the index list: found and kept by the entry's place, moved by keys, acted on by
// Enter, kept on the page.
#include "index/index_current.h"

#include <algorithm>

#include "content/records.h"
#include "index/index_sections.h"
#include "platform/window/window.h"

namespace {

constexpr int32_t kNoLine = -1;

bool Visible(const IndexLine& line) {
    return (line.style & kIndexStyleVisible) != 0;
}

bool HasLines(const IndexView* view) {
    return view && view->data && view->lines;
}

// One past the last line of the entry that starts at line i.
uint32_t EntryEnd(const IndexView* view, uint32_t i) {
    while (view->lines[i + 1].style && SameIndexEntry(view->lines[i], view->lines[i + 1])) i++;
    return i + 1;
}

// The first line of the entry before the one starting at line i (kNoLine at the first).
int32_t EntryBefore(const IndexView* view, uint32_t i) {
    if (i == 0) return kNoLine;
    uint32_t k = i - 1;
    while (k > 0 && SameIndexEntry(view->lines[k - 1], view->lines[k])) k--;
    return int32_t(k);
}

// The next (step +1) or previous (-1) visible entry from the one starting at line i.
int32_t NextVisibleEntry(const IndexView* view, uint32_t i, int step) {
    int32_t k = int32_t(i);
    do {
        k = step > 0 ? (view->lines[k].style ? int32_t(EntryEnd(view, uint32_t(k))) : kNoLine)
                     : EntryBefore(view, uint32_t(k));
        if (k == kNoLine || !view->lines[k].style) return kNoLine;
    } while (!Visible(view->lines[k]));
    return k;
}

int32_t FirstVisibleEntry(const IndexView* view) {
    if (!view->lines[0].style) return kNoLine;
    return Visible(view->lines[0]) ? 0 : NextVisibleEntry(view, 0, +1);
}

// How many visible lines come before line i.
uint32_t VisibleBefore(const IndexView* view, uint32_t i) {
    uint32_t n = 0;
    for (uint32_t k = 0; k < i; k++)
        if (Visible(view->lines[k])) n++;
    return n;
}

// Whether line i is on the page that starts at firstLine.
bool OnPage(const IndexView* view, uint32_t i) {
    int32_t free = view->height;
    for (uint32_t k = IndexPageStart(view); view->lines[k].style; k++) {
        const IndexLine& line = view->lines[k];
        if (line.height > free) return false;
        if (k == i) return true;
        if (Visible(line)) free -= line.height;
    }
    return false;
}

// The entry `count` visible entries on from the current one (backwards for a negative count),
// stopping at the first or last.
int32_t EntriesOn(const IndexView* view, int32_t from, int32_t count) {
    int step = count < 0 ? -1 : 1;
    for (int32_t n = count < 0 ? -count : count; n > 0; n--) {
        int32_t k = NextVisibleEntry(view, uint32_t(from), step);
        if (k == kNoLine) break;
        from = k;
    }
    return from;
}

// The heading the entry at line i lies under: the nearest visible line before it that is indented
// less (kNoLine at the top level).
int32_t Parent(const IndexView* view, uint32_t i) {
    int32_t indent = IndexLineIndent(view, view->lines[i]);
    for (uint32_t k = i; k-- > 0;) {
        const IndexLine& line = view->lines[k];
        if (Visible(line) && IndexLineIndent(view, line) < indent) {
            while (k > 0 && SameIndexEntry(view->lines[k - 1], view->lines[k])) k--;
            return int32_t(k);
        }
    }
    return kNoLine;
}

bool IsOpenHeading(const IndexLine& line) {
    return IsIndexSection(line.id) && (line.style & kIndexStyleOpen);
}

// Left: a closed heading opens; an open one hands the row to its first entry. Right: an open heading
// closes; anything else hands the row to the heading above it. Returns the new current line, or
// kNoLine when a section was toggled (ToggleSection redrew).
int32_t OpenOrClose(IndexView* view, uint32_t current, bool open) {
    const IndexLine& line = view->lines[current];
    if (open) {
        if (!IsIndexSection(line.id)) return int32_t(current);
        if (!IsOpenHeading(line)) {
            ToggleSection(view, current);
            return kNoLine;
        }
        int32_t next = NextVisibleEntry(view, current, +1);
        bool child =
            next != kNoLine && IndexLineIndent(view, view->lines[next]) > IndexLineIndent(view, line);
        return child ? next : int32_t(current);
    }
    if (IsOpenHeading(line)) {
        ToggleSection(view, current);
        return kNoLine;
    }
    int32_t parent = Parent(view, current);
    return parent == kNoLine ? int32_t(current) : parent;
}

// The current row for a key; kNoLine when the key toggled a section.
int32_t TargetOfKey(IndexView* view, int32_t current, int vk) {
    int32_t page = std::max(1, view->linesDrawn - 1);
    switch (vk) {
        case VK_UP:
            return EntriesOn(view, current, -1);
        case VK_DOWN:
            return EntriesOn(view, current, +1);
        case VK_PRIOR:
            return EntriesOn(view, current, -page);
        case VK_NEXT:
            return EntriesOn(view, current, page);
        case VK_HOME:
            return FirstVisibleEntry(view);
        case VK_END:
            return EntriesOn(view, current, view->visibleCount);
        case VK_LEFT:
            return OpenOrClose(view, uint32_t(current), true);
        default:  // VK_RIGHT
            return OpenOrClose(view, uint32_t(current), false);
    }
}

}  // namespace

int32_t CurrentIndexLine(const IndexView* view) {
    if (!HasLines(view) || !view->currentEntry) return kNoLine;
    uint32_t i = 0;
    for (uint16_t n = 1; n < view->currentEntry && view->lines[i].style; n++) i = EntryEnd(view, i);
    if (!view->lines[i].style || !Visible(view->lines[i])) return kNoLine;
    return int32_t(i);
}

void SetCurrentIndexLine(IndexView* view, uint32_t line) {
    if (!HasLines(view) || line >= view->lineCount) return;
    uint16_t n = 1;
    for (uint32_t i = 0; view->lines[i].style; i = EntryEnd(view, i), n++) {
        if (line < EntryEnd(view, i)) {
            view->currentEntry = n;
            return;
        }
    }
}

void SetCurrentIndexLesson(IndexView* view, uint16_t lesson) {
    if (!HasLines(view)) return;
    int32_t found = FirstVisibleEntry(view);
    for (uint32_t i = 0; lesson && view->lines[i].style; i = EntryEnd(view, i)) {
        const IndexLine& line = view->lines[i];
        if (Visible(line) && IsIndexLeaf(line.id) && IndexNumber(line.id) == lesson) {
            found = int32_t(i);
            break;
        }
    }
    view->currentEntry = 0;
    if (found == kNoLine) return;
    SetCurrentIndexLine(view, uint32_t(found));
    ScrollIndexCurrentIntoView(view);
}

int ScrollIndexCurrentIntoView(IndexView* view) {
    int32_t first = CurrentIndexLine(view);
    if (first == kNoLine) return 0;
    uint16_t was = view->firstLine;
    uint32_t above = VisibleBefore(view, uint32_t(first));
    if (above < view->firstLine) view->firstLine = uint16_t(above);
    uint32_t last = EntryEnd(view, uint32_t(first)) - 1;
    while (view->firstLine < view->scrollLimit && view->firstLine < above && !OnPage(view, last))
        view->firstLine++;
    return view->firstLine != was;
}

int MoveIndexCurrent(IndexView* view, int vk) {
    switch (vk) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
        case VK_LEFT:
        case VK_RIGHT:
            break;
        default:
            return 0;
    }
    if (!HasLines(view)) return 1;
    int32_t current = CurrentIndexLine(view);
    if (current == kNoLine) current = FirstVisibleEntry(view);
    if (current == kNoLine) return 1;
    int32_t target = TargetOfKey(view, current, vk);
    if (target != kNoLine) SetCurrentIndexLine(view, uint32_t(target));
    ScrollIndexCurrentIntoView(view);
    DrawIndex(view, 1);
    return 1;
}

int32_t ActOnIndexCurrent(IndexView* view) {
    int32_t current = CurrentIndexLine(view);
    if (current == kNoLine) return 0;
    const IndexLine& line = view->lines[current];
    if (IsIndexLeaf(line.id)) return IndexNumber(line.id);
    int32_t r = ToggleSection(view, uint32_t(current));
    if (ScrollIndexCurrentIntoView(view)) DrawIndex(view, 1);
    return r;
}
