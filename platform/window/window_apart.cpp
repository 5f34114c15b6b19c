// Top-level windows shown apart: with a backend that can (the SDL backend on a desktop), each dialog
// and message box is a real window of the desktop, titled with its caption and kept above the
// display's window, instead of a picture drawn over the display. Such a window and its children draw
// into a canvas of their own, the size of the layer's, so that every coordinate stays a canvas
// coordinate and the display's window keeps its own pixels underneath. Windows while the display is
// full screen, and every window of a backend without windows of its own (headless), are drawn
// inside the display as before.
#include <algorithm>
#include <cstring>

#include "platform/window/window_internal.h"

namespace {

bool BackendHasWindows() {
    const Backend* b = Layer.backend;
    return b && b->openWindow && b->placeWindow && b->setWindowTitle && b->presentWindow && b->closeWindow;
}

bool WantsOwnWindow(const PlatformWindow* w) {
    if (!BackendHasWindows() || !Layer.canvas || w->parent || w->destroying || !(w->style & WS_VISIBLE))
        return false;
    // In full screen the display is the whole screen and the dialogs stay in it, as on the handheld;
    // a full-screen dialog otherwise is a window of its own lying exactly over the display's.
    if (Layer.fullScreen || (w->exStyle & WS_EX_NOACTIVATE)) return false;
    return HasCaption(w) || w->cls.name == kMessageBoxClass;
}

void InvalidateTree(PlatformWindow* w) {
    InvalidateRect(w, nullptr, 1);
    w->frameDirty = 1;
    for (PlatformWindow* c : w->children) InvalidateTree(c);
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

Rect ApartArea(const PlatformWindow* w) {
    return IntersectRects(WindowCanvasRect(w), {0, 0, Layer.width, Layer.height});
}

void OpenApartWindow(PlatformWindow* w) {
    Rect area = ApartArea(w);
    if (RectEmpty(area)) return;
    Canvas* canvas = CreateCanvas(Layer.canvas->width, Layer.canvas->height);
    if (!canvas) return;
    canvas->scale = Layer.scale;
    int32_t id = Layer.backend->openWindow(w->title.c_str(), DeviceRect(area, Layer.scale));
    if (id <= 0) {
        DestroyCanvas(canvas);
        return;
    }
    w->apartId = id;
    w->apartCanvas = canvas;
    w->apartArea = area;
    w->apartTitle = w->title;
    w->apartShown.clear();
    RetargetKeptDcs(w);
    InvalidateTree(w);
}

void PresentApartWindow(PlatformWindow* w) {
    const Canvas* c = w->apartCanvas;
    Rect area = IntersectRects(DeviceRect(w->apartArea, Layer.scale), {0, 0, c->width, c->height});
    int32_t width = area.right - area.left, height = area.bottom - area.top;
    size_t count = size_t(width) * size_t(height);
    if (count == 0) return;
    if (w->apartShown.size() != count) {
        w->apartShown.resize(count);
        for (int32_t y = 0; y < height; y++)
            std::memcpy(w->apartShown.data() + size_t(y) * width,
                        c->pixels + size_t(area.top + y) * c->width + area.left, size_t(width) * 4);
        Layer.backend->presentWindow(w->apartId, c, area);
        return;
    }
    int32_t top = -1, bottom = -1, left = width, right = 0;
    for (int32_t y = 0; y < height; y++) {
        const uint32_t* now = c->pixels + size_t(area.top + y) * c->width + area.left;
        uint32_t* was = w->apartShown.data() + size_t(y) * width;
        if (std::memcmp(now, was, size_t(width) * 4) == 0) continue;
        if (top < 0) top = y;
        bottom = y + 1;
        int32_t l = 0, r = width;
        while (now[l] == was[l]) l++;
        while (now[r - 1] == was[r - 1]) r--;
        left = std::min(left, l);
        right = std::max(right, r);
        std::memcpy(was, now, size_t(width) * 4);
    }
    if (top < 0) return;
    Layer.backend->presentWindow(w->apartId, c,
                                 {area.left + left, area.top + top, area.left + right, area.top + bottom});
}

}  // namespace

Canvas* CanvasOf(const PlatformWindow* w) {
    while (w && w->parent) w = w->parent;
    return w && w->apartCanvas ? w->apartCanvas : Layer.canvas;
}

void SyncApartWindow(PlatformWindow* w) {
    if (!w || w->parent) return;
    if (!WantsOwnWindow(w)) {
        CloseApartWindow(w);
        return;
    }
    if (!w->apartId) {
        OpenApartWindow(w);
        return;
    }
    Rect area = ApartArea(w);
    if (!SameRect(area, w->apartArea)) {
        w->apartArea = area;
        w->apartShown.clear();
        Layer.backend->placeWindow(w->apartId, DeviceRect(area, Layer.scale));
        InvalidateTree(w);
    }
    if (w->apartTitle != w->title) {
        w->apartTitle = w->title;
        Layer.backend->setWindowTitle(w->apartId, w->title.c_str());
    }
}

void CloseApartWindow(PlatformWindow* w) {
    if (!w->apartId) return;
    if (BackendHasWindows()) Layer.backend->closeWindow(w->apartId);
    Canvas* canvas = w->apartCanvas;
    w->apartId = 0;
    w->apartCanvas = nullptr;
    w->apartShown.clear();
    // A window still shown (made full screen) now draws inside the display.
    RetargetKeptDcs(w);
    if (!w->destroying && (w->style & WS_VISIBLE)) InvalidateTree(w);
    DestroyCanvas(canvas);
}

PlatformWindow* ApartWindowOfId(int32_t id) {
    if (id <= 0) return nullptr;
    for (PlatformWindow* t : Layer.topLevels)
        if (t->apartId == id) return t;
    return nullptr;
}

void PresentApartWindows() {
    if (!BackendHasWindows()) return;
    for (PlatformWindow* t : Layer.topLevels)
        if (t->apartId && t->apartCanvas) PresentApartWindow(t);
}

void ResizeApartCanvases() {
    for (PlatformWindow* t : Layer.topLevels) {
        if (!t->apartCanvas) continue;
        if (ResizeCanvas(t->apartCanvas, Layer.canvas->width, Layer.canvas->height) != 0) {
            CloseApartWindow(t);
            continue;
        }
        t->apartShown.clear();
        RetargetKeptDcs(t);
        InvalidateTree(t);
    }
}
