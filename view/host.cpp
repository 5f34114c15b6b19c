// The article view hosted in the main window: creation with the current lesson, size changes,
// paints and immediate redraws.
#include "view/host.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "content/content.h"
#include "content/lettercode.h"
#include "content/records.h"
#include "platform/services/system.h"
#include "platform/window/window.h"
#include "shell/app_state.h"
#include "view/article_view.h"

namespace {

// Room for 100 lines when the view is made; the layout grows the array by 128 records when a
// lesson needs more.
constexpr uint16_t kInitialLines = 100;

// The view's rectangle: the client area less the bar, then less the gutter on each axis that has
// room for it.
Rect ViewRectangle(PlatformWindow* window) {
    // For example, a 240 x 320 client area with a 26-pixel bar on top and a gutter of 4 gives (4,
    // 30, 236, 316). An axis no longer than twice the gutter keeps its full extent.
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
    // The device context is released only on this path. Once the view exists, it keeps the context
    // for its whole life.
    if (!App.View) {
        ReleaseDC(window, dc);
        return 1;
    }
    uint8_t* text = LoadLesson(App.Lesson, nullptr);
    // The view stays without text, still holding its device context, and the message box's result
    // is returned.
    if (!text) return MessageBox(window, u"Resource not found", u"Error", MB_ICONEXCLAMATION | MB_OK);

    ArticleView* view = App.View;
    // Only the back-link bit is rewritten; the view's other flag bits are kept.
    view->viewFlags =
        uint16_t((view->viewFlags & ~kViewShowBackLink) | (App.PreviousLesson ? kViewShowBackLink : 0));
    // When the layout fails, the view does not own the text, so it is freed here. Calling with
    // release 0 leaves any older text of the view alone.
    if (LayoutLesson(view, text, 0) != kViewOk && view->text != text) std::free(text);
    // Not clamped: the first draw brings a line beyond the lesson back to its last page.
    view->firstLine = App.LastPosition;
    UpdateScrollBar(window);
    return 0;
}

int LessonTitle(const uint8_t* text, char16_t* out, int capacity) {
    if (capacity <= 0) return 0;
    out[0] = 0;
    LessonRecord rec;
    uint32_t off = 0;
    // A nullptr text ends the walk at once, leaving out as an empty string.
    while (text && NextLessonRecord(text, 0xFFFFFFFFu, off, &rec) == kWalkRecord) {
        off = rec.next;
        if (rec.kind != kRecordText || !IsTitleStyle(rec.styleFlags)) continue;
        int n = 0;
        // n + 1 < capacity keeps one slot for the terminator written at the end.
        for (uint32_t i = 0; i < rec.textLength && n + 1 < capacity; i++) {
            uint8_t b = text[rec.textOffset + i];
            // Letter bytes map to consecutive code points from kAlefUnicode; every other byte
            // passes through as its own code.
            bool letter = b >= kFirstLetterByte && b < kFirstLetterByte + kLetterCount;
            out[n++] = letter ? char16_t(kAlefUnicode + (b - kFirstLetterByte)) : char16_t(b);
        }
        // Stored in display order: reversed into reading order, then the runs written left to right
        // (numbers, Latin words) turned round again.
        ReverseRun(out, n);
        for (int i = 0; i < n;) {
            auto ltr = [](char16_t c) {
                return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            };
            if (!ltr(out[i])) {
                i++;
                continue;
            }
            int j = i;
            // A '.' or ':' joins a run only when a run character follows it. For example, "3.1" is
            // turned back to "1.3", but a trailing '.' stays outside the run.
            while (j < n &&
                   (ltr(out[j]) || ((out[j] == '.' || out[j] == ':') && j + 1 < n && ltr(out[j + 1]))))
                j++;
            for (int a = i, z = j - 1; a < z; a++, z--) std::swap(out[a], out[z]);
            i = j;
        }
        while (n > 0 && out[n - 1] == ' ') n--;
        int start = 0;
        while (start < n && out[start] == ' ') start++;
        for (int i = start; i < n; i++) out[i - start] = out[i];
        n -= start;
        out[n] = 0;
        return n;
    }
    return 0;
}

void ShowLessonTitle(PlatformWindow* window) {
    constexpr char16_t kSuffix[] = u" \u2014 Orvendal";
    constexpr int kSuffixLength = int(sizeof kSuffix / sizeof kSuffix[0]) - 1;
    char16_t title[160];
    // The capacity leaves room for the suffix and its terminator within the 160 characters.
    int n = App.View ? LessonTitle(App.View->text, title, 160 - kSuffixLength) : 0;
    if (n > 0)
        for (int i = 0; i <= kSuffixLength; i++) title[n + i] = kSuffix[i];
    else
        std::copy(kSuffix + 3, kSuffix + kSuffixLength + 1, title);
    char16_t shown[160];
    // The title is only set when it differs, since every paint of the main window calls this.
    if (GetWindowText(window, shown, 160) >= 0 && std::u16string_view(shown) == title) return;
    SetWindowText(window, title);
}

void OnViewSize(PlatformWindow* window, uint32_t size) {
    int32_t w = int32_t(size & 0xFFFF);
    int32_t h = int32_t(size >> 16);
    int32_t g = App.SurroundingGutter;
    // The gutter is taken off the same way as in ViewRectangle. For example, 240 x 320 with gutter
    // 4 and bar 26 gives 232 x 286.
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
    if (window == App.MainWindow) ShowLessonTitle(window);
    PaintStruct ps;
    // The paint structure only validates the update region; DrawArticle draws through the view's
    // own device context.
    if (!dc) BeginPaint(window, &ps);
    if ((flags & kPaintDraw) && App.View) DrawArticle(App.View, (flags & kPaintClear) ? 1 : 0);
    if (!dc) EndPaint(window, &ps);
}

void RedrawView(PlatformWindow* window, uint32_t flags) {
    if (!window) window = App.MainWindow;
    // The device context is fetched so that PaintView skips BeginPaint and EndPaint; the view
    // still draws through its own context.
    DeviceContext* dc = GetDC(window);
    if (dc) {
        PaintView(dc, window, flags);
        ReleaseDC(window, dc);
    }
    // The scroll bar is updated even when no device context could be had.
    UpdateScrollBar(window);
}
