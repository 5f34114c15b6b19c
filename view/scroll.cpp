// Scrolling by line units and finding what lies under a point.
#include "view/article_view.h"

namespace {

constexpr int32_t kLinkSlackX = 10;
constexpr int32_t kLinkSlackAbove = 2;
constexpr int32_t kLinkSlackBelow = 3;

}  // namespace

int ScrollLines(ArticleView* view, int32_t n, int redraw, int clamp) {
    if (!view) return kViewMissing;
    int32_t cur = view->firstLine;
    int64_t a = int64_t(cur) + n;
    if (a < 0) {
        a = 0;
    } else if (clamp || a > view->lineCount) {
        // At or past the last full page the view does not go further down.
        if (a >= cur && cur >= view->scrollLimit) return kViewNoChange;
        if (a > view->lineCount) a = view->scrollLimit;
    }
    if (redraw == 1 && a == cur) return kViewNoChange;
    bool moved = a != cur;
    if (moved) view->firstLine = uint16_t(a);
    if (redraw) return DrawArticle(view, 1);
    return moved ? kViewMoved : kViewNoChange;
}

int LinkAtPoint(const ArticleView* view, int32_t x, int32_t y) {
    if (!view || !view->links) return 0;
    for (const LinkEntry* entry = view->links; entry->line; entry++) {
        const LineRec& line = *entry->line;
        int32_t top = entry->top;
        if (y >= top - kLinkSlackAbove && y <= top + line.height + kLinkSlackBelow &&
            x >= line.x - kLinkSlackX && x <= line.x + line.width + kLinkSlackX)
            return line.linkId;
    }
    return 0;
}

int PointInView(const ArticleView* view, int32_t x, int32_t y) {
    if (!view) return 0;
    int32_t g = App.SurroundingGutter;
    bool across = x >= view->x - g && x <= view->x + view->width + g;
    bool down = y >= view->y - g && y <= view->y + view->height;
    return across && down ? 1 : 0;
}
