// Scrolling by line units and finding what lies under a point.
#include "view/article_view.h"

namespace {

// Slack in pixels around a link line's box that still counts as a hit: wider across than down,
// more below than above.
constexpr int32_t kLinkSlackX = 10;
constexpr int32_t kLinkSlackAbove = 2;
constexpr int32_t kLinkSlackBelow = 3;

}  // namespace

// Moves firstLine by n units, and a result below 0 becomes 0 (firstLine 5 with n -8 gives 0). A
// redraw of 1 skips drawing when nothing moved; any other nonzero redraw draws anyway.
int ScrollLines(ArticleView* view, int32_t n, int redraw, int clamp) {
    if (!view) return kViewMissing;
    int32_t cur = view->firstLine;
    int64_t a = int64_t(cur) + n;
    if (a < 0) {
        a = 0;
    } else if (clamp || a > view->lineCount) {
        // At or past the last full page the view does not go further down.
        if (a >= cur && cur >= view->scrollLimit) return kViewNoChange;
        // Past the last unit the view rests on scrollLimit, the top of the last full page.
        if (a > view->lineCount) a = view->scrollLimit;
    }
    if (redraw == 1 && a == cur) return kViewNoChange;
    bool moved = a != cur;
    if (moved) view->firstLine = uint16_t(a);
    if (redraw) return DrawArticle(view, 1);
    return moved ? kViewMoved : kViewNoChange;
}

// A forward step pushes the top it left onto pageTrail, so a back step from the trail's top
// returns exactly there.
int PageLines(ArticleView* view, int32_t n, int back, int redraw) {
    if (!view) return kViewMissing;
    uint16_t from = view->firstLine;
    bool onTrail = view->pageTrailCount > 0 && from == view->pageTrailTop;
    if (back && onTrail) {
        uint16_t back = view->pageTrail[--view->pageTrailCount];
        int rc = ScrollLines(view, int32_t(back) - from, redraw, 1);
        view->pageTrailTop = view->firstLine;
        return rc;
    }
    // A forward step from anywhere but the trail's end starts a new chain; a back step off the
    // trail leaves none.
    if (!onTrail || back) view->pageTrailCount = 0;
    int rc = ScrollLines(view, n, redraw, 1);
    if (!back && view->firstLine > from) {
        // When the trail is full, the oldest top is dropped by shifting the rest down one.
        if (view->pageTrailCount == kPageTrailSize) {
            for (int k = 1; k < kPageTrailSize; k++) view->pageTrail[k - 1] = view->pageTrail[k];
            view->pageTrailCount--;
        }
        view->pageTrail[view->pageTrailCount++] = from;
        view->pageTrailTop = view->firstLine;
    }
    return rc;
}

// The first entry whose widened box holds the point wins. A line at x 100 and 50 wide accepts x 90
// through 160.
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
    // The gutter widens the view to the left, the right and above, but not below.
    bool down = y >= view->y - g && y <= view->y + view->height;
    return across && down ? 1 : 0;
}
