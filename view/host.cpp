// The article view hosted in the main window: creation with the current lesson, size changes,
// paints and immediate redraws.
#include "view/host.h"

#include <cstdlib>

#include "content/content.h"
#include "platform/services/system.h"
#include "platform/window/window.h"
#include "shell/app_state.h"
#include "view/article_view.h"

namespace {

constexpr uint16_t kInitialLines = 100;

// The view's rectangle: the client area less the bar, then less the gutter on each axis that has
// room for it.
Rect ViewRectangle(PlatformWindow* window) {
    Rect r;
    GetClientRect(window, &r);
    if (App.MenuBarOnBottom)
        r.bottom -= App.MenuBarHeight;
    else
        r.top += App.MenuBarHeight;
    int32_t g = App.SurroundingGutter;
    if (r.bottom - r.top > 2 * g) {
        r.top += g;
        r.bottom -= g;
    }
    if (r.right - r.left > 2 * g) {
        r.left += g;
        r.right -= g;
    }
    return r;
}

}  // namespace

int HostView(PlatformWindow* window) {
    DeviceContext* dc = GetDC(window);
    if (!dc) return 1;
    Rect r = ViewRectangle(window);
    App.View = CreateArticleView(dc, &r, App.Font, kInitialLines);
    if (!App.View) {
        ReleaseDC(window, dc);
        return 1;
    }
    uint8_t* text = LoadLesson(App.Lesson, nullptr);
    if (!text) return MessageBox(window, u"Resource not found", u"Error", MB_ICONEXCLAMATION | MB_OK);

    ArticleView* view = App.View;
    view->viewFlags =
        uint16_t((view->viewFlags & ~kViewShowBackLink) | (App.PreviousLesson ? kViewShowBackLink : 0));
    if (LayoutLesson(view, text, 0) != kViewOk && view->text != text) std::free(text);
    // Not clamped: the first draw brings a line beyond the lesson back to its last page.
    view->firstLine = App.LastPosition;
    UpdateScrollBar(window);
    return 0;
}

void OnViewSize(PlatformWindow* window, uint32_t size) {
    int32_t w = int32_t(size & 0xFFFF);
    int32_t h = int32_t(size >> 16);
    int32_t g = App.SurroundingGutter;
    if (w > 2 * g) w -= 2 * g;
    if (h > 2 * g) h -= 2 * g;
    h -= App.MenuBarHeight;
    ArticleView* view = App.View;
    if (!view || (view->width == w && view->height == h)) return;
    // The class repaints the whole window after a size change; that paint draws the new layout.
    ResizeArticleView(view, w, h);
    UpdateScrollBar(window);
}

void PaintView(DeviceContext* dc, PlatformWindow* window, uint32_t flags) {
    PaintStruct ps;
    if (!dc) BeginPaint(window, &ps);
    if ((flags & kPaintDraw) && App.View) DrawArticle(App.View, (flags & kPaintClear) ? 1 : 0);
    if (!dc) EndPaint(window, &ps);
}

void RedrawView(PlatformWindow* window, uint32_t flags) {
    if (!window) window = App.MainWindow;
    DeviceContext* dc = GetDC(window);
    if (dc) {
        PaintView(dc, window, flags);
        ReleaseDC(window, dc);
    }
    UpdateScrollBar(window);
}
