// The keyboard's way through the links: which link has the focus and how Tab and Shift+Tab move it.
#include "content/records.h"
#include "view/article_view.h"

namespace {

constexpr int kNone = -1;

bool IsLinkLine(const LineRec& line) {
    return IsSpecialStyle(line.flags) && line.linkId != 0;
}

// The index of the first line of the link that line `index` belongs to (as the drawing boxes them).
int LinkStart(const ArticleView* view, int index) {
    while (index > 0 && IsLinkLine(view->lines[index - 1]) &&
           view->lines[index - 1].linkId == view->lines[index].linkId)
        index--;
    return index;
}

// A link the drawing shows: without a link table it shows none.
bool Focusable(const ArticleView* view, const LineRec& line) {
    return view->links && IsLinkLine(line) && (line.linkId != kBackLinkId || (view->viewFlags & kViewShowBackLink));
}

// The first (or, with last set, the last) link start among the lines the last draw showed.
int PageLink(const ArticleView* view, bool last) {
    int found = kNone;
    for (const LinkEntry* e = view->links; e && e->line; e++) {
        int start = LinkStart(view, int(e->line - view->lines));
        if (found == kNone || last) found = start;
        if (!last) break;
    }
    return found;
}

bool OnPage(const ArticleView* view, int start) {
    for (const LinkEntry* e = view->links; e && e->line; e++)
        if (LinkStart(view, int(e->line - view->lines)) == start) return true;
    return false;
}

// The record index of the page's top line.
int TopIndex(const ArticleView* view) {
    uint32_t units = 0;
    int k = 0;
    for (; view->lines[k].flags && units < view->firstLine; k++)
        units += HasBlankLineAfter(view->lines[k].flags) ? 2 : 1;
    return k;
}

// The nearest link start after (direction > 0) or before `from`, or kNone.
int NextLinkStart(const ArticleView* view, int from, int direction) {
    if (direction > 0) {
        for (int k = from + 1; k < view->recordCount; k++)
            if (Focusable(view, view->lines[k]) && LinkStart(view, k) == k) return k;
        return kNone;
    }
    for (int k = from - 1; k >= 0; k--)
        if (Focusable(view, view->lines[k])) return LinkStart(view, k);
    return kNone;
}

uint16_t UnitsBefore(const ArticleView* view, int index) {
    uint32_t units = 0;
    for (int k = 0; k < index; k++) units += HasBlankLineAfter(view->lines[k].flags) ? 2 : 1;
    return uint16_t(units);
}

}  // namespace

int MoveLinkFocus(ArticleView* view, int direction) {
    if (!view) return kViewMissing;
    if (!view->lines || !view->text || direction == 0) return 0;
    int current = int(view->focusLink) - 1;
    int target;
    if (current >= 0 && OnPage(view, current))
        target = NextLinkStart(view, current, direction);
    else if ((target = PageLink(view, direction < 0)) == kNone)
        // No link on the page: the nearest one beyond it, ahead or behind.
        target = NextLinkStart(view, direction > 0 ? TopIndex(view) - 1 : TopIndex(view), direction);
    if (target == kNone) return 0;
    view->focusLink = uint16_t(target + 1);
    if (!OnPage(view, target)) {
        // One unit above the link, so that its box and frame show whole below the page's top.
        uint16_t units = UnitsBefore(view, target);
        if (units > 0) units--;
        view->firstLine = units <= view->scrollLimit ? units : view->scrollLimit;
    }
    return 1;
}

int FocusedLinkId(const ArticleView* view) {
    if (!view || !view->lines || view->focusLink == 0 || view->focusLink > view->recordCount) return 0;
    int start = view->focusLink - 1;
    return OnPage(view, start) ? view->lines[start].linkId : 0;
}

int ShowsBackLink(const ArticleView* view) {
    if (!view || !view->lines || !(view->viewFlags & kViewShowBackLink)) return 0;
    for (const LineRec* line = view->lines; line->flags; line++)
        if (IsLinkLine(*line) && line->linkId == kBackLinkId) return 1;
    return 0;
}
