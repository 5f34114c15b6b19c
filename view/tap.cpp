// Taps on the hosted view and the main window's vertical scroll bar.
#include <cstdlib>

#include "content/records.h"
#include "index/navigation.h"
#include "platform/window/window.h"
#include "shell/app_state.h"
#include "view/article_view.h"
#include "view/host.h"

namespace {

// Tap paging moves half a page for step values 2 and 4 in bits 24..26 of Flags, else a page less
// one line.
int32_t TapPageStep(const ArticleView* view) {
    uint32_t value = (App.Flags >> 24) & 7;
    int32_t step = (value == 2 || value == 4) ? view->pageLines / 2 : view->pageLines - 1;
    return std::abs(step);
}

}  // namespace

void UpdateScrollBar(PlatformWindow* window) {
    if (!(App.Flags & kFlagScrollBarMask) || !App.View) return;
    ScrollInfo info = {};
    info.mask = SIF_RANGE | SIF_POS;
    info.min = 0;
    info.max = App.View->scrollLimit;
    info.page = 0;
    info.pos = App.View->firstLine;
    SetScrollInfo(window, SB_VERT, &info, 1);
}

int HandleTap(PlatformWindow* window, ArticleView* view, int32_t x, int32_t y, int redraw) {
    if (!PointInView(view, x, y)) return 0;
    int id = LinkAtPoint(view, x, y);
    if (id != 0) return FollowLink(window, id);
    if (!(App.Flags & kFlagTapPaging)) return 0;

    int32_t size, c, origin;
    if (App.Flags & kFlagTapVertical) {
        size = view->height;
        c = y;
        origin = view->y;
    } else {
        size = view->width;
        c = x;
        origin = view->x;
    }
    int32_t step = TapPageStep(view);
    // The upper (or left) half pages back toward the start, the other half forward.
    bool back = c < origin + size / 2;
    PageLines(view, back ? -step : step, back ? 1 : 0, redraw);
    UpdateScrollBar(window);
    return 1;
}

int FollowLink(PlatformWindow* window, int id) {
    if (id != kBackLinkId)
        GoToLesson(window, uint16_t(id), 0, 1);
    else if (App.PreviousLesson != 0)
        GoToLesson(window, App.PreviousLesson, App.PreviousPosition, 0);
    return 1;
}

void TabToLink(PlatformWindow* window, int direction) {
    if (MoveLinkFocus(App.View, direction) == 1) RedrawView(window, kPaintAll);
}

int FollowFocusedLink(PlatformWindow* window) {
    int id = FocusedLinkId(App.View);
    return id ? FollowLink(window, id) : 0;
}

int TakeBackLink(PlatformWindow* window) {
    if (!ShowsBackLink(App.View) || App.PreviousLesson == 0) return 0;
    return FollowLink(window, kBackLinkId);
}
