/*
 * Manages an article view's lifetime and its per-view cache of platform fonts keyed by text style.
 * Style bits map to a font spec and a colour. SelectStyleFont finds or creates the cached font for
 * a style, and SetViewFont rebuilds every cached font, then relays out and redraws. The view owns
 * its text, line array, links and font nodes, and DestroyArticleView frees them all. The line
 * array is always allocated one record larger than `capacity`, and GrowLines keeps that rule when
 * it enlarges it.
 */
#include "view/article_view.h"

#include <cstdlib>
#include <cstring>

#include "content/records.h"
#include "platform/services/alloc.h"

namespace {

constexpr int kWeightNormal = 400;
constexpr int kWeightBold = 700;

// Only the fonts go: the nodes stay in the list with a null font. SelectStyleFont later adds a
// fresh node in front of such a node.
void DeleteCachedFonts(ArticleView* view) {
    for (StyleFont* node = view->fonts; node; node = node->next) {
        DeleteFont(node->font);
        node->font = nullptr;
    }
}

// The font currently selected in dc, leaving the selection as it was.
PlatformFont* CurrentFont(DeviceContext* dc) {
    // The first call swaps in nullptr to read back the current font; the second puts that font
    // back.
    PlatformFont* current = SelectFont(dc, nullptr);
    SelectFont(dc, current);
    return current;
}

}  // namespace

// Large takes precedence over small when both bits are set. For size 16, large gives 20 and small
// gives 12; size 0 gives fixed heights of 20 and 14. Index 31 is forced to 0, so the copied face
// is always terminated.
FontSpec StyleFontSpec(const FontDesc& font, uint8_t style) {
    FontSpec fontSpec = {};
    std::memcpy(fontSpec.faceName, font.faceName, sizeof fontSpec.faceName);
    fontSpec.faceName[31] = 0;
    fontSpec.height = font.size;
    if (style & kStyleLarge)
        fontSpec.height = font.size ? font.size * 5 / 4 : 20;
    else if (style & kStyleSmall)
        fontSpec.height = font.size ? font.size * 6 / 8 : 14;
    fontSpec.weight = (style & kStyleBold) ? kWeightBold : kWeightNormal;
    return fontSpec;
}

// Blue needs both large and bold; large alone stays black. Small is navy unless it is also large
// and bold.
Colour StyleColour(uint8_t style) {
    if ((style & (kStyleLarge | kStyleBold)) == (kStyleLarge | kStyleBold)) return kColourBlue;
    if (style & kStyleSmall) return kColourNavy;
    return kColourBlack;
}

// Returns a view even when the line array cannot be allocated; it then has null lines and capacity
// 0. With a null rect, position and size stay 0 from the zeroed allocation.
ArticleView* CreateArticleView(DeviceContext* dc, const Rect* rect, const FontDesc& font, uint16_t capacity) {
    if (!dc) return nullptr;
    ArticleView* view = static_cast<ArticleView*>(AllocZeroed(1, sizeof(ArticleView)));
    if (!view) return nullptr;
    view->dc = dc;
    view->font = font;
    if (rect) {
        view->x = rect->left;
        view->y = rect->top;
        view->width = rect->right - rect->left;
        view->height = rect->bottom - rect->top;
    }
    if (capacity > 0) {
        view->lines = static_cast<LineRec*>(AllocMemory((size_t(capacity) + 1) * sizeof(LineRec)));
        if (view->lines) {
            view->lines[0] = LineRec{};
            view->capacity = capacity;
        }
    }
    return view;
}

// With `release` 0 the content is cleared but the struct is kept for reuse; a nonzero `release`
// also frees the view itself.
void DestroyArticleView(ArticleView* view, int release) {
    if (!view) return;
    std::free(view->text);
    std::free(view->lines);
    std::free(view->links);
    view->text = nullptr;
    view->lines = nullptr;
    view->links = nullptr;
    view->capacity = view->recordCount = view->lineCount = view->scrollLimit = 0;
    while (StyleFont* node = view->fonts) {
        view->fonts = node->next;
        DeleteFont(node->font);
        std::free(node);
    }
    if (release) std::free(view);
}

// A non-positive size is rejected before any field changes.
int ResizeArticleView(ArticleView* view, int32_t width, int32_t height) {
    if (!view) return kViewMissing;
    if (width <= 0 || height <= 0) return kViewBadSize;
    view->width = width;
    view->height = height;
    return RelayoutKeepingPlace(view);
}


// A null font only drops the cached fonts, with no relayout or redraw. A failed relayout returns
// 1; otherwise the result is DrawArticle's.
int SetViewFont(ArticleView* view, const FontDesc* font) {
    if (!view) return kViewMissing;
    if (!font) {
        DeleteCachedFonts(view);
        return kViewOk;
    }
    view->font = *font;
    for (StyleFont* node = view->fonts; node; node = node->next) {
        DeleteFont(node->font);
        node->font = CreatePlatformFont(StyleFontSpec(view->font, node->style));
    }
    if (RelayoutKeepingPlace(view) != kViewOk) return 1;
    return DrawArticle(view, 1);
}

PlatformFont* SelectStyleFont(ArticleView* view, int arg) {
    if (!view) return nullptr;
    // StyleValue normalises the argument, so arguments that differ only in flags such as
    // kStyleSetColour share one cache node.
    uint8_t style = StyleValue(uint8_t(arg));
    StyleFont* node = view->fonts;
    while (node && node->style != style) node = node->next;
    PlatformFont* font = node ? node->font : nullptr;
    if (!font) {
        // A node whose font was deleted stays in the list; the new node in front of it shadows it.
        node = static_cast<StyleFont*>(AllocMemory(sizeof(StyleFont)));
        if (node) {
            node->style = style;
            node->font = CreatePlatformFont(StyleFontSpec(view->font, style));
            node->next = view->fonts;
            view->fonts = node;
            font = node->font;
        }
    }
    if (arg & kStyleSetColour) SetTextColour(view->dc, StyleColour(style));
    // Without a font the view goes on with whatever is selected.
    return font ? SelectFont(view->dc, font) : CurrentFont(view->dc);
}

int GrowLines(ArticleView* view, uint16_t index) {
    // Grows by kLineGrowth records. On failure the old array is kept, the record at `index` is
    // reset to an empty LineRec if it lies inside the array, and kViewNoMemory is returned.
    uint32_t grown = uint32_t(view->capacity) + kLineGrowth;
    LineRec* lines = nullptr;
    // Line indexes are 16-bit: past 65535 records the array cannot grow without losing its end.
    if (grown <= 0xFFFF) lines = static_cast<LineRec*>(AllocMemory((size_t(grown) + 1) * sizeof(LineRec)));
    if (!lines) {
        if (view->lines && index <= view->capacity) view->lines[index] = LineRec{};
        return kViewNoMemory;
    }
    if (view->lines) std::memcpy(lines, view->lines, size_t(view->capacity) * sizeof(LineRec));
    std::free(view->lines);
    view->lines = lines;
    view->capacity = uint16_t(grown);
    return kViewOk;
}
