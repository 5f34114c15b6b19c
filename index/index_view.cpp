// The index list view: the object, its fonts, its scrolling and its scroll limit. The layout is in
// index_layout.cpp and the drawing in index_draw.cpp.
#include "index/index_view.h"

#include <cstdlib>
#include <cstring>

#include "content/records.h"

IndexView* CreateIndexView(DeviceContext* dc, const Rect* rect, const FontDesc& font, uint16_t capacity) {
    if (!dc) return nullptr;
    IndexView* view = static_cast<IndexView*>(CheckedAlloc(sizeof(IndexView)));
    if (!view) return nullptr;
    std::memset(view, 0, sizeof *view);
    view->dc = dc;
    view->font = font;
    if (rect) {
        view->left = rect->left;
        view->top = rect->top;
        view->width = rect->right - rect->left;
        view->height = rect->bottom - rect->top;
    }
    if (capacity) {
        view->lines = static_cast<IndexLine*>(CheckedAlloc((size_t(capacity) + 1) * sizeof(IndexLine)));
        if (view->lines) {
            view->lines[0] = IndexLine{};
            view->capacity = capacity;
        }
    }
    return view;
}

// With release 0 the struct itself stays, emptied, so it can be laid out again. The data block is
// freed here too, so the view owns whatever LayoutIndex last stored in it.
void DestroyIndexView(IndexView* view, int release) {
    if (!view) return;
    std::free(view->data);
    std::free(view->lines);
    view->data = nullptr;
    view->dataLength = 0;
    view->lines = nullptr;
    view->capacity = view->lineCount = view->visibleCount = view->scrollLimit = view->firstLine = 0;
    while (StyleFont* node = view->fonts) {
        view->fonts = node->next;
        DeleteFont(node->font);
        std::free(node);
    }
    if (release) std::free(view);
}

// Lays the same bytes out again with release 0, so the data block is kept rather than freed.
int ResizeIndexView(IndexView* view, int32_t width, int32_t height) {
    if (!view) return kViewMissing;
    if (width <= 0 || height <= 0) return kViewBadSize;
    view->width = width;
    view->height = height;
    return LayoutIndex(view, IndexList{view->data, view->dataLength}, 0);
}

// Fonts are cached per StyleValue key in a list, and a missing key gets a new node at the front.
// The return value is the font that was selected before, which the caller puts back.
PlatformFont* SelectIndexFont(IndexView* view, int value) {
    if (!view) return nullptr;
    uint8_t key = StyleValue(uint8_t(value));
    StyleFont* node = view->fonts;
    while (node && node->style != key) node = node->next;
    PlatformFont* font = node ? node->font : nullptr;
    if (!font) {
        node = static_cast<StyleFont*>(CheckedAlloc(sizeof(StyleFont)));
        if (node) {
            node->style = key;
            node->font = CreatePlatformFont(StyleFontSpec(view->font, key));
            node->next = view->fonts;
            view->fonts = node;
            font = node->font;
        }
    }
    // Only a style that is both large and bold draws blue; every other style draws black.
    if (value & kStyleSetColour) {
        bool blue = (key & (kStyleLarge | kStyleBold)) == (kStyleLarge | kStyleBold);
        SetTextColour(view->dc, blue ? kColourBlue : kColourBlack);
    }
    if (font) return SelectFont(view->dc, font);
    // Without a font the list goes on with whatever is selected.
    PlatformFont* current = SelectFont(view->dc, nullptr);
    SelectFont(view->dc, current);
    return current;
}

int ComputeIndexScrollLimit(IndexView* view) {
    if (!view || !view->lines || !view->visibleCount || !view->lineCount) return -1;
    int32_t free = view->height;
    uint16_t fitted = 0;
    for (uint32_t i = view->lineCount; i-- > 0;) {
        const IndexLine& line = view->lines[i];
        if (line.height > free) break;
        if (line.style & kIndexStyleVisible) {
            free -= line.height;
            fitted++;
        }
    }
    view->scrollLimit = uint16_t(view->visibleCount - fitted);
    return view->scrollLimit;
}

// The result is never below 0. It is held to the scroll limit only when clamp is set or it passes
// visibleCount. Redraw 1 draws only on a change, 0 never draws, and any other value always draws.
int ScrollIndex(IndexView* view, int32_t delta, int redraw, int clamp) {
    if (!view) return kViewMissing;
    int32_t n = int32_t(view->firstLine) + delta;
    if (n < 0)
        n = 0;
    else if (clamp || n > view->visibleCount)
        n = n < view->scrollLimit ? n : view->scrollLimit;
    if (redraw == 1 && n == view->firstLine) return kIndexNoDraw;
    view->firstLine = uint16_t(n);
    if (redraw == 0) return kIndexNoDraw;
    return DrawIndex(view, 1);
}

int32_t IndexLineIndent(const IndexView* view, const IndexLine& line) {
    return view->left + view->width - int32_t(line.x) - int32_t(line.extent);
}

// Layout stores a title's lines from the end of its bytes backwards, so each later line of the
// same record has a smaller text offset.
bool SameIndexEntry(const IndexLine& a, const IndexLine& b) {
    return a.id == b.id && b.textOffset < a.textOffset;
}

// Returns the index just past the firstLine-th visible line, which may be hidden. DrawIndex and
// LineAtY skip hidden lines.
uint32_t IndexPageStart(const IndexView* view) {
    uint32_t i = 0, passed = 0;
    for (; view->lines[i].style && passed < view->firstLine; i++)
        if (view->lines[i].style & kIndexStyleVisible) passed++;
    return i;
}
