// Drawing the page of the index list: the visible lines that fit, each entry's box picture beside the
// first of its lines on the screen.
#include "content/lettercode.h"
#include "content/records.h"
#include "index/index_current.h"
#include "index/index_view.h"

namespace {

constexpr Colour kIndexCurrentBack = Rgb(0, 0, 128);
constexpr Colour kIndexCurrentText = Rgb(255, 255, 255);

// The box of the entry whose first line on the screen is `line`, drawn at y: plus or minus for a
// section heading as it is closed or open, a page for anything else.
void DrawEntryBox(IndexView* view, const IndexLine& line, int32_t y) {
    PlatformBitmap* picture = App.LeafBitmap;
    if (IsIndexSection(line.id)) picture = (line.style & kIndexStyleOpen) ? App.OpenBitmap : App.ClosedBitmap;
    if (!picture) return;
    int32_t x = int32_t(line.x) + line.extent + kIndexBoxGap;
    int32_t d = (int32_t(line.height) - kIndexBoxSize) / 2;
    if (d > 0) y += d;
    DrawBitmap(view->dc, picture, Rect{x, y, x + kIndexBoxSize, y + kIndexBoxSize},
               Rect{0, 0, kIndexBoxSize, kIndexBoxSize});
}

}  // namespace

int DrawIndex(IndexView* view, int erase) {
    if (!view || !view->data || !view->lines) return kViewMissing;
    view->linesDrawn = 0;
    if (view->firstLine > view->visibleCount) view->firstLine = view->scrollLimit;
    uint32_t i = IndexPageStart(view);
    DeviceContext* dc = view->dc;
    Colour colour = GetTextColour(dc);
    ConvBuffer.alefOverride = App.FontAsciiBase;
    uint8_t selected = view->lines[i].style;
    PlatformFont* kept = SelectIndexFont(view, selected | kStyleSetColour);
    if (erase) FillViewRect(dc, view->left, view->top, view->width, view->height, GetStockBrush(kWhiteBrush));

    int32_t current = CurrentIndexLine(view);
    uint32_t currentEnd = current < 0 ? 0 : uint32_t(current) + 1;
    while (current >= 0 && view->lines[currentEnd].style &&
           SameIndexEntry(view->lines[currentEnd - 1], view->lines[currentEnd]))
        currentEnd++;
    int32_t y = view->top, free = view->height;
    const IndexLine* last = nullptr;
    for (; view->lines[i].style; i++) {
        const IndexLine& line = view->lines[i];
        if (line.height > free) break;
        if (!(line.style & kIndexStyleVisible)) continue;
        if (StyleValue(line.style ^ selected)) {
            SelectIndexFont(view, line.style | kStyleSetColour);
            selected = line.style;
        }
        bool highlighted = current >= 0 && i >= uint32_t(current) && i < currentEnd;
        // The current row is marked across the view's whole width, the width a tap on it takes.
        if (highlighted)
            FillRectColour(dc, {view->left, y, view->left + view->width, y + line.height}, kIndexCurrentBack);
        if (!last || !SameIndexEntry(*last, line)) DrawEntryBox(view, line, y);
        const uint8_t* text = view->data + line.textOffset;
        if (highlighted)
            DrawRunColoured(dc, text, line.count, line.x, y, line.extent, line.height, kIndexCurrentText,
                            kIndexCurrentBack);
        else
            DrawRun(dc, text, line.count, line.x, y, line.extent, line.height);
        last = &line;
        y += line.height;
        free -= line.height;
        view->linesDrawn++;
    }
    SelectFont(dc, kept);
    SetTextColour(dc, colour);
    ConvBuffer.alefOverride = kAlefLatin;
    return kViewOk;
}
