// Painting: update regions (kept as bounding rectangles), the order in which windows are painted,
// device contexts of windows on the shared canvas, and presenting what changed to the backend.
//
// Every window draws straight into the one canvas (or its top-level window's own, window_apart.cpp), clipped
// only to its own client rectangle, so a window that draws over a part of the canvas where other windows lie
// above it (its children, a popup, a message box) would hide them. After each paint or released device
// context the windows above the drawn area are therefore marked for repainting; they paint later in the same
// pass, lowest first.
#include <algorithm>
#include <cstring>

#include "platform/window/window_internal.h"

namespace {

bool NeedsPaint(const PlatformWindow* w) {
    return w->hasUpdate || (w->frameDirty && (w->style & (WS_VSCROLL | WS_BORDER)));
}

void InvalidateOverlap(PlatformWindow* w, const Rect& area) {
    if (!IsWindowVisible(w)) return;
    Rect whole = IntersectRects(WindowCanvasRect(w), area);
    if (RectEmpty(whole)) return;
    Rect client = IntersectRects(ClientCanvasRect(w), area);
    if (!RectEmpty(client)) {
        Rect origin = ClientCanvasRect(w);
        Rect local = OffsetRectBy(client, -origin.left, -origin.top);
        InvalidateRect(w, &local, 1);
    }
    if (!RectEmpty(IntersectRects(ScrollBarCanvasRect(w), area))) w->frameDirty = 1;
    if ((w->style & WS_BORDER) && !RectEmpty(whole)) w->frameDirty = 1;
}

}  // namespace

int InvalidateRect(PlatformWindow* window, const Rect* r, int erase) {
    if (!IsWindow(window)) return -1;
    Rect client;
    GetClientRect(window, &client);
    Rect add = r ? IntersectRects(*r, client) : client;
    if (RectEmpty(add)) return 0;
    window->update = window->hasUpdate ? UnionRects(window->update, add) : add;
    window->hasUpdate = 1;
    if (erase) window->erase = 1;
    return 0;
}

int ValidateRect(PlatformWindow* window, const Rect* r) {
    if (!IsWindow(window)) return -1;
    if (!r) {
        window->hasUpdate = 0;
        window->erase = 0;
        return 0;
    }
    // The region is a bounding rectangle: it goes only when the rectangle covers it all.
    Rect both = IntersectRects(*r, window->update);
    if (both.left == window->update.left && both.top == window->update.top &&
        both.right == window->update.right && both.bottom == window->update.bottom) {
        window->hasUpdate = 0;
        window->erase = 0;
    }
    return 0;
}

int GetUpdateRect(const PlatformWindow* window, Rect* r) {
    if (!IsWindow(window) || !window->hasUpdate) {
        if (r) *r = {0, 0, 0, 0};
        return 0;
    }
    if (r) *r = window->update;
    return 1;
}

void UpdateWindow(PlatformWindow* window) {
    // Painting may mark windows above the painted one; they are found again on the next round. The
    // bound only guards against a procedure that invalidates itself while it paints.
    for (int round = 0; round < 1000 && IsWindow(window); round++) {
        std::vector<PlatformWindow*> order;
        WindowsInPaintOrder(&order);
        PlatformWindow* next = nullptr;
        for (PlatformWindow* w : order) {
            if ((w == window || IsDescendant(w, window)) && IsWindowVisible(w) && NeedsPaint(w)) {
                next = w;
                break;
            }
        }
        if (!next) return;
        SendMessage(next, WM_PAINT, 0, 0);
        if (IsWindow(next)) ForgetWindowPaint(next);
    }
}

PlatformWindow* NextWindowToPaint() {
    std::vector<PlatformWindow*> order;
    WindowsInPaintOrder(&order);
    for (PlatformWindow* w : order)
        if (!w->destroying && IsWindowVisible(w) && NeedsPaint(w)) return w;
    return nullptr;
}

void ForgetWindowPaint(PlatformWindow* w) {
    w->hasUpdate = 0;
    w->frameDirty = 0;
}

DeviceContext* BeginPaint(PlatformWindow* window, PaintStruct* ps) {
    *ps = {nullptr, {0, 0, 0, 0}, 0};
    if (!IsWindow(window) || !Layer.canvas) return nullptr;
    window->paints++;
    if (window->frameDirty || window->hasUpdate) DrawWindowFrame(window);
    if (window->style & WS_VSCROLL) DrawScrollBar(window);
    window->frameDirty = 0;
    Rect origin = ClientCanvasRect(window);
    Rect area = window->hasUpdate ? OffsetRectBy(window->update, origin.left, origin.top) : Rect{0, 0, 0, 0};
    Rect clip = IntersectRects(VisibleClientRect(window), area);
    if (RectEmpty(clip)) clip = {0, 0, 0, 0};
    ps->paint = window->hasUpdate ? window->update : Rect{0, 0, 0, 0};
    int erase = window->erase;
    window->hasUpdate = 0;
    window->erase = 0;
    ps->dc = CreateDeviceContext(CanvasOf(window), origin.left, origin.top, &clip);
    if (!ps->dc) return nullptr;
    ps->erase =
        erase && !RectEmpty(clip) ? (SendMessage(window, WM_ERASEBKGND, uintptr_t(ps->dc), 0) ? 0 : 1) : 0;
    return ps->dc;
}

void EndPaint(PlatformWindow* window, const PaintStruct* ps) {
    if (!ps || !ps->dc) return;
    DestroyDeviceContext(ps->dc);
    if (!IsWindow(window)) return;
    Rect origin = ClientCanvasRect(window);
    Rect drawn = IntersectRects(VisibleClientRect(window), OffsetRectBy(ps->paint, origin.left, origin.top));
    // A device context the window keeps (the article view's) is not held to the paint area, so
    // whatever lies above the window may have been drawn over anywhere in it.
    for (const KeptDc& k : Layer.dcs)
        if (k.window == window) drawn = VisibleClientRect(window);
    AfterDraw(window, drawn);
}

DeviceContext* GetDC(PlatformWindow* window) {
    if (!IsWindow(window) || !Layer.canvas) return nullptr;
    Rect origin = ClientCanvasRect(window);
    Rect clip = VisibleClientRect(window);
    DeviceContext* dc = CreateDeviceContext(CanvasOf(window), origin.left, origin.top, &clip);
    if (dc) Layer.dcs.push_back({dc, window});
    return dc;
}

int ReleaseDC(PlatformWindow* window, DeviceContext* dc) {
    for (size_t i = 0; i < Layer.dcs.size(); i++) {
        if (Layer.dcs[i].dc != dc) continue;
        PlatformWindow* owner = Layer.dcs[i].window;
        Layer.dcs.erase(Layer.dcs.begin() + long(i));
        DestroyDeviceContext(dc);
        if (IsWindow(owner) && owner == window) AfterDraw(owner, VisibleClientRect(owner));
        return 0;
    }
    return -1;
}

void RetargetKeptDcs(PlatformWindow* w) {
    for (KeptDc& k : Layer.dcs) {
        if (!k.window || (k.window != w && !IsDescendant(k.window, w))) continue;
        Rect origin = ClientCanvasRect(k.window);
        Rect clip = VisibleClientRect(k.window);
        RetargetDeviceContext(k.dc, CanvasOf(k.window), origin.left, origin.top, &clip);
    }
}

void AfterDraw(PlatformWindow* w, const Rect& canvasArea) {
    if (RectEmpty(canvasArea)) return;
    std::vector<PlatformWindow*> order;
    WindowsInPaintOrder(&order);
    auto at = std::find(order.begin(), order.end(), w);
    if (at == order.end()) return;
    // Windows on another canvas (shown apart) were not drawn over.
    const Canvas* drawnOn = CanvasOf(w);
    for (++at; at != order.end(); ++at)
        if (CanvasOf(*at) == drawnOn) InvalidateOverlap(*at, canvasArea);
}

void InvalidateCanvasArea(const Rect& canvasArea, const PlatformWindow* except) {
    if (RectEmpty(canvasArea)) return;
    std::vector<PlatformWindow*> order;
    WindowsInPaintOrder(&order);
    for (PlatformWindow* w : order) {
        if (except && (w == except || IsDescendant(w, except))) continue;
        InvalidateOverlap(w, canvasArea);
    }
}

void PresentChanges() {
    Canvas* c = Layer.canvas;
    if (!c || !Layer.backend) return;
    PresentApartWindows();
    size_t count = size_t(c->width) * c->height;
    if (Layer.shownWidth != c->width || Layer.shownHeight != c->height || Layer.shown.size() != count) {
        Layer.shown.assign(c->pixels, c->pixels + count);
        Layer.shownWidth = c->width;
        Layer.shownHeight = c->height;
        Layer.backend->present(c, {0, 0, c->width, c->height});
        return;
    }
    int32_t top = -1, bottom = -1, left = c->width, right = 0;
    for (int32_t y = 0; y < c->height; y++) {
        const uint32_t* now = c->pixels + size_t(y) * c->width;
        uint32_t* was = Layer.shown.data() + size_t(y) * c->width;
        if (std::memcmp(now, was, size_t(c->width) * sizeof(uint32_t)) == 0) continue;
        if (top < 0) top = y;
        bottom = y + 1;
        int32_t l = 0, r = c->width;
        while (now[l] == was[l]) l++;
        while (now[r - 1] == was[r - 1]) r--;
        left = std::min(left, l);
        right = std::max(right, r);
        std::memcpy(was, now, size_t(c->width) * sizeof(uint32_t));
    }
    if (top < 0) return;
    Layer.backend->present(c, {left, top, right, bottom});
}
