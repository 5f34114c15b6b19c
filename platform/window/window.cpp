// Windows and the message queue: classes, creation and destruction, the window tree, activation and
// focus, posting, sending, getting and dispatching messages, modal loops and timers.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/services/alloc.h"
#include "platform/window/controls.h"
#include "platform/window/msgbox.h"
#include "platform/window/scale.h"
#include "platform/window/window_internal.h"

// The layer's single shared state; nearly every function here reads or changes it, and only the
// queue and the quit flag are guarded by queueLock.
LayerState Layer;

namespace {

// Compares names by content, so any pointer to the same text finds the class.
ClassRec* FindClass(const char16_t* name) {
    if (!name) return nullptr;
    for (ClassRec& c : Layer.classes)
        if (c.name == name) return &c;
    return nullptr;
}

// IsWindow finds the pointer in the list of live windows before it looks at it, so a freed pointer
// is recognised as dead.
bool Alive(const PlatformWindow* w) {
    return w && IsWindow(w);
}

int32_t NonClientRight(const PlatformWindow* w) {
    // A window whose bar fills it has a client area of no width; otherwise only a vertical scroll
    // bar takes room on the right.
    if (w->barFillsWindow) return w->rect.right - w->rect.left;
    return (w->style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
}

int32_t BorderWidth(const PlatformWindow* w) {
    return (w->style & WS_BORDER) ? 1 : 0;
}

// WM_WINDOWPOSCHANGED is always sent, WM_MOVE only when the origin changed and WM_SIZE only when
// the client size changed; a handler may destroy the window, so each send is followed by a
// liveness check.
void SendSizeMessages(PlatformWindow* w, const Rect& oldRect, const Rect& oldClient) {
    Rect client;
    GetClientRect(w, &client);
    WindowPos pos = {w,
                     w->rect.left,
                     w->rect.top,
                     w->rect.right - w->rect.left,
                     w->rect.bottom - w->rect.top,
                     SWP_NOACTIVATE};
    SendMessage(w, WM_WINDOWPOSCHANGED, 0, intptr_t(&pos));
    if (!Alive(w)) return;
    if (oldRect.left != w->rect.left || oldRect.top != w->rect.top)
        SendMessage(w, WM_MOVE, 0, PackPoint(w->rect.left, w->rect.top));
    if (!Alive(w)) return;
    if (oldClient.right != client.right || oldClient.bottom != client.bottom)
        SendMessage(w, WM_SIZE, 0, PackPoint(client.right, client.bottom));
}

// Keeps docked children at the top or bottom edge of the parent's client area, full width.
void PlaceDockedChildren(PlatformWindow* parent) {
    // Works on a copy of the child list, since MoveWindow sends messages whose handlers may add or
    // remove children. Each docked child keeps its height: with a client bottom of 400 and a
    // 24-high bar docked at the bottom, it goes to y 376.
    Rect client;
    GetClientRect(parent, &client);
    std::vector<PlatformWindow*> kids = parent->children;
    for (PlatformWindow* c : kids) {
        if (!Alive(c) || !(c->exStyle & (kExStyleDockTop | kExStyleDockBottom))) continue;
        int32_t h = c->rect.bottom - c->rect.top;
        int32_t y = (c->exStyle & kExStyleDockTop) ? 0 : client.bottom - h;
        MoveWindow(c, 0, y, client.right, h, 1);
    }
}

void RemoveFrom(std::vector<PlatformWindow*>* list, PlatformWindow* w) {
    list->erase(std::remove(list->begin(), list->end(), w), list->end());
}

void RaiseTopLevel(PlatformWindow* top) {
    // The end of topLevels is the top: WindowFromPoint searches from the end and painting starts
    // from the front. Windows the raised one owns directly are then moved after it in their
    // existing order.
    std::vector<PlatformWindow*> before = Layer.topLevels;
    RemoveFrom(&Layer.topLevels, top);
    Layer.topLevels.push_back(top);
    // Windows it owns stay above it.
    std::vector<PlatformWindow*> owned;
    for (PlatformWindow* t : Layer.topLevels)
        if (t != top && t->owner == top) owned.push_back(t);
    for (PlatformWindow* t : owned) {
        RemoveFrom(&Layer.topLevels, t);
        Layer.topLevels.push_back(t);
    }
    // Repaints only when the order really changed and the window is shown; frameDirty asks for the
    // frame as well as the client areas.
    if (before != Layer.topLevels && IsWindowVisible(top)) {
        InvalidateRect(top, nullptr, 1);
        top->frameDirty = 1;
        for (PlatformWindow* c : top->children) InvalidateRect(c, nullptr, 1);
    }
}

// The window to activate when the active one goes away: its owner, else the topmost visible one.
PlatformWindow* SuccessorOf(PlatformWindow* gone) {
    // Windows being destroyed, hidden ones and WS_EX_NOACTIVATE ones are passed over; the search
    // runs from the topmost down.
    if (gone->owner && Alive(gone->owner) && !gone->owner->destroying && IsWindowVisible(gone->owner))
        return gone->owner;
    for (auto it = Layer.topLevels.rbegin(); it != Layer.topLevels.rend(); ++it)
        if (*it != gone && !(*it)->destroying && IsWindowVisible(*it) && !((*it)->exStyle & WS_EX_NOACTIVATE))
            return *it;
    return nullptr;
}

void DropQueuedFor(PlatformWindow* w) {
    // The lock is needed because other threads post into the same queue.
    std::lock_guard<std::mutex> lock(Layer.queueLock);
    Layer.queue.erase(std::remove_if(Layer.queue.begin(), Layer.queue.end(),
                                     [w](const Message& m) { return m.window == w; }),
                      Layer.queue.end());
}

// The display's title is the main window's: the first top-level window without an owner that can be
// activated. Hidden helper windows (the single-instance listener, tooltips) leave it alone.
void UpdateDisplayTitle() {
    // The oldest such window decides; titleSet makes the first call send the title even if it
    // matches the empty default. With no such window the display keeps its last title.
    if (!Layer.backend) return;
    for (PlatformWindow* t : Layer.topLevels) {
        if (t->owner || t->destroying || (t->exStyle & WS_EX_NOACTIVATE)) continue;
        if (Layer.titleSet && Layer.title == t->title) return;
        Layer.title = t->title;
        Layer.titleSet = 1;
        Layer.backend->setTitle(Layer.title.c_str());
        return;
    }
}

void FreeWindowRecord(PlatformWindow* w) {
    // Removes every reference the layer keeps to the window before freeing it: lists, timers,
    // queued messages, input and paint records, focus, capture and each top-level window's
    // remembered focus.
    RemoveFrom(&Layer.all, w);
    RemoveFrom(&Layer.topLevels, w);
    if (w->parent) RemoveFrom(&w->parent->children, w);
    Layer.timers.erase(std::remove_if(Layer.timers.begin(), Layer.timers.end(),
                                      [w](const TimerRec& t) { return t.window == w; }),
                       Layer.timers.end());
    for (KeptDc& k : Layer.dcs) {
        if (k.window != w) continue;
        // A device context kept for the window is aimed at an empty rectangle of the canvas, so
        // later drawing with it changes nothing.
        Rect none = {0, 0, 0, 0};
        RetargetDeviceContext(k.dc, Layer.canvas, 0, 0, &none);
        k.window = nullptr;
    }
    CloseApartWindow(w);
    DropQueuedFor(w);
    ForgetWindowInput(w);
    ForgetWindowPaint(w);
    if (Layer.focus == w) {
        Layer.focus = nullptr;
        SyncTextInput();
    }
    if (Layer.capture == w) Layer.capture = nullptr;
    for (PlatformWindow* t : Layer.topLevels)
        if (t->lastFocus == w) t->lastFocus = nullptr;
    // Clearing magic makes a stale pointer fail IsWindow if the memory is reused before the list
    // forgets it; the record was made with placement new, so it is destroyed in place and then
    // freed.
    w->magic = 0;
    w->~PlatformWindow();
    std::free(w);
}

void DestroyTree(PlatformWindow* w) {
    // destroying is set first, so a DestroyWindow from any handler called below returns at once
    // instead of starting again.
    if (w->destroying) return;
    w->destroying = 1;
    // Windows it owns go first, then the window hears its WM_DESTROY while its children still exist,
    // then the children go.
    std::vector<PlatformWindow*> owned;
    for (PlatformWindow* t : Layer.topLevels)
        if (t->owner == w) owned.push_back(t);
    for (PlatformWindow* t : owned)
        if (Alive(t)) DestroyTree(t);
    // Visibility and area are read before anything is freed, for the repaint at the end.
    bool wasVisible = IsWindowVisible(w);
    Rect area = WindowCanvasRect(w);
    // Activation moves to the successor before WM_DESTROY, so the handler already sees another
    // window active.
    if (Layer.active == w) {
        Layer.active = nullptr;
        PlatformWindow* next = SuccessorOf(w);
        if (next) SetActive(next);
    }
    SendMessage(w, WM_DESTROY, 0, 0);
    std::vector<PlatformWindow*> kids = w->children;
    for (PlatformWindow* c : kids)
        if (Alive(c)) DestroyTree(c);
    FreeWindowRecord(w);
    UpdateDisplayTitle();
    if (wasVisible) InvalidateCanvasArea(area, nullptr);
}

}  // namespace

// ---- Geometry ----------------------------------------------------------------------------------

Rect WindowCanvasRect(const PlatformWindow* w) {
    // A child's rect is relative to its parent's client area, so this climbs every parent; a
    // top-level rect is already in canvas coordinates.
    if (!w->parent) return w->rect;
    Rect pc = ClientCanvasRect(w->parent);
    return OffsetRectBy(w->rect, pc.left, pc.top);
}

Rect ClientCanvasRect(const PlatformWindow* w) {
    // One pixel off each side for WS_BORDER, the caption height off the top, and the scroll bar
    // off the right, never leaving a negative size: a bordered window at {0, 0, 200, 100} with a
    // 16-wide bar and no caption has the client area {1, 1, 183, 99}.
    Rect r = WindowCanvasRect(w);
    int32_t b = BorderWidth(w);
    int32_t caption = HasCaption(w) ? kCaptionHeight : 0;
    r = {r.left + b, r.top + b + caption, r.right - b - NonClientRight(w), r.bottom - b};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

Rect VisibleClientRect(const PlatformWindow* w) {
    // Clipped by every ancestor's client area and the canvas; hidden or fully clipped windows give
    // all zeros.
    if (!IsWindowVisible(w)) return {0, 0, 0, 0};
    Rect r = ClientCanvasRect(w);
    for (const PlatformWindow* p = w->parent; p; p = p->parent) r = IntersectRects(r, ClientCanvasRect(p));
    Rect all = {0, 0, Layer.width, Layer.height};
    r = IntersectRects(r, all);
    if (RectEmpty(r)) return {0, 0, 0, 0};
    return r;
}

Rect ScrollBarCanvasRect(const PlatformWindow* w) {
    // The bar is the strip just right of the client area and as tall as it, or the whole window
    // when the bar fills it.
    if (!(w->style & WS_VSCROLL)) return {0, 0, 0, 0};
    if (w->barFillsWindow) return WindowCanvasRect(w);
    Rect c = ClientCanvasRect(w);
    return {c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
}

PlatformWindow* TopLevelOf(PlatformWindow* w) {
    while (w && w->parent) w = w->parent;
    return w;
}

bool IsDescendant(const PlatformWindow* w, const PlatformWindow* ancestor) {
    // Strict: a window is not its own descendant.
    for (const PlatformWindow* p = w ? w->parent : nullptr; p; p = p->parent)
        if (p == ancestor) return true;
    return false;
}

PlatformWindow* WindowFromPoint(int32_t x, int32_t y) {
    // Only a top-level window's own WS_VISIBLE is checked, since it has no parent; descent into
    // children happens only when the point is in the client area, the last child in the list
    // counting as the topmost. Disabled windows are found like any other.
    for (auto it = Layer.topLevels.rbegin(); it != Layer.topLevels.rend(); ++it) {
        PlatformWindow* w = *it;
        // A point on the display's window is never on a window shown apart, nor the other way.
        if (!(w->style & WS_VISIBLE) || w->destroying || (w->exStyle & WS_EX_TRANSPARENT) ||
            w->apartId != Layer.pointerSource || !RectContains(WindowCanvasRect(w), x, y))
            continue;
        for (;;) {
            PlatformWindow* hit = nullptr;
            if (RectContains(ClientCanvasRect(w), x, y)) {
                for (auto c = w->children.rbegin(); c != w->children.rend() && !hit; ++c)
                    if (((*c)->style & WS_VISIBLE) && RectContains(WindowCanvasRect(*c), x, y)) hit = *c;
            }
            if (!hit) return w;
            w = hit;
        }
    }
    return nullptr;
}

namespace {
void AddInPaintOrder(PlatformWindow* w, std::vector<PlatformWindow*>* out) {
    // Parents come before their children, so children are painted over them.
    out->push_back(w);
    for (PlatformWindow* c : w->children) AddInPaintOrder(c, out);
}
}  // namespace

void WindowsInPaintOrder(std::vector<PlatformWindow*>* out) {
    out->clear();
    for (PlatformWindow* t : Layer.topLevels) AddInPaintOrder(t, out);
}

// ---- The layer ---------------------------------------------------------------------------------

int StartWindowLayer(const Backend* backend) {
    // -4 when already running, -1 without a backend, -2 when no canvas can be made; a display size
    // of 0 or below gives a canvas of 1 in that direction.
    if (Layer.backend) return -4;
    if (!backend) return -1;
    int32_t w = 0, h = 0;
    backend->getDisplaySize(&w, &h);
    Canvas* canvas = CreateCanvas(w > 0 ? w : 1, h > 0 ? h : 1);
    if (!canvas) return -2;
    Layer.backend = backend;
    Layer.canvas = canvas;
    SetLayerScale(EffectiveScale(backend->getScale ? backend->getScale() : kScaleOne));
    // Nothing shown yet: the first frame is presented whole, without comparing it to a cleared copy.
    Layer.shown.clear();
    Layer.shownWidth = Layer.shownHeight = 0;
    Layer.quitPosted = 0;
    Layer.quitCode = 0;
    Layer.sessionEnding = 0;
    Layer.active = Layer.focus = Layer.capture = nullptr;
    Layer.displayFocused = 1;
    Layer.mods = 0;
    Layer.inputMods = 0;
    Layer.menuLetter = 0;
    Layer.pointer = PointerState{};
    Layer.fullScreen = 0;
    Layer.textInput = 0;
    Layer.panelWanted = 0;
    Layer.lastTime = backend->nowMs();
    Layer.uiThread = std::this_thread::get_id();
    // The handler in place before is kept so StopWindowLayer can put it back.
    Layer.previousHandler = SetMessageBoxHandler(LayerMessageBox);
    Layer.titleSet = 0;
    Layer.pointerSource = 0;
    RegisterControlClasses();
    return 0;
}

void StopWindowLayer() {
    if (!Layer.backend) return;
    // Destroys top-level windows from the topmost down; the loop ends if the last one is already
    // being destroyed, since it would stay in the list and the loop would not end.
    while (!Layer.topLevels.empty()) {
        PlatformWindow* w = Layer.topLevels.back();
        if (w->destroying) break;
        DestroyWindow(w);
    }
    // Frees any record still listed, going over a copy because FreeWindowRecord edits the list.
    for (PlatformWindow* w : std::vector<PlatformWindow*>(Layer.all)) FreeWindowRecord(w);
    for (KeptDc& k : Layer.dcs) DestroyDeviceContext(k.dc);
    Layer.dcs.clear();
    {
        std::lock_guard<std::mutex> lock(Layer.queueLock);
        Layer.queue.clear();
        Layer.quitPosted = 0;
    }
    Layer.timers.clear();
    Layer.classes.clear();
    SetMessageBoxHandler(Layer.previousHandler);
    Layer.previousHandler = nullptr;
    ReleaseUiFont();
    ReleaseDialogFonts();
    DestroyCanvas(Layer.canvas);
    Layer.canvas = nullptr;
    Layer.shown.clear();
    // backend is cleared last, so WindowLayerRunning reports the layer as running until the very
    // end.
    Layer.backend = nullptr;
}

int WindowLayerRunning() {
    return Layer.backend != nullptr;
}
Canvas* LayerCanvas() {
    return Layer.canvas;
}
const Backend* LayerBackend() {
    return Layer.backend;
}
uint32_t LayerTime() {
    return Layer.backend ? Layer.backend->nowMs() : 0;
}

// ---- Windows -------------------------------------------------------------------------------------

int RegisterClass(const WindowClass& wc) {
    // Registering a name again replaces its entry; windows already made keep the copy they took in
    // CreateWindow.
    if (!wc.className || !wc.className[0] || !wc.proc) return -1;
    ClassRec rec = {wc.className, wc.style, wc.proc, wc.background};
    if (ClassRec* old = FindClass(wc.className))
        *old = rec;
    else
        Layer.classes.push_back(rec);
    return 0;
}

PlatformWindow* CreateWindow(uint32_t exStyle, const char16_t* className, const char16_t* title,
                             uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                             PlatformWindow* parent, int32_t id, void* param) {
    // Fails without the layer, for an unknown class, for a parent that is not alive, or when
    // memory is short.
    ClassRec* cls = FindClass(className);
    if (!Layer.backend || !cls) return nullptr;
    if (parent && !Alive(parent)) return nullptr;
    void* memory = AllocMemory(sizeof(PlatformWindow));
    if (!memory) return nullptr;
    PlatformWindow* w = new (memory) PlatformWindow();
    w->magic = kWindowMagic;
    w->cls = *cls;
    // A window is a child only with WS_CHILD and a parent; otherwise the parent's top-level window
    // becomes its owner, and WS_CHILD without a parent makes an unowned top-level window.
    bool child = (style & WS_CHILD) && parent;
    w->parent = child ? parent : nullptr;
    w->owner = child ? nullptr : (parent ? TopLevelOf(parent) : nullptr);
    w->style = style;
    w->exStyle = exStyle;
    w->id = id;
    if (title) w->title = title;
    // A top-level window with CW_USEDEFAULT as x or width fills the display; anywhere else
    // CW_USEDEFAULT counts as 0, and a negative size becomes 0.
    if (!child && (x == CW_USEDEFAULT || width == CW_USEDEFAULT)) {
        w->fillDisplay = 1;
        w->rect = {0, 0, Layer.width, Layer.height};
    } else {
        int32_t cx = width == CW_USEDEFAULT ? 0 : width, cy = height == CW_USEDEFAULT ? 0 : height;
        int32_t px = x == CW_USEDEFAULT ? 0 : x, py = y == CW_USEDEFAULT ? 0 : y;
        w->rect = {px, py, px + std::max(cx, 0), py + std::max(cy, 0)};
    }
    w->scroll.info = {SIF_ALL, 0, 0, 0, 0, 0};
    Layer.all.push_back(w);
    if (child)
        parent->children.push_back(w);
    else
        Layer.topLevels.push_back(w);
    // A docked child is placed at the top or bottom edge at the parent's client width, keeping the
    // height it was given.
    if (child && (exStyle & (kExStyleDockTop | kExStyleDockBottom))) {
        Rect pc;
        GetClientRect(parent, &pc);
        int32_t h = w->rect.bottom - w->rect.top;
        w->rect = {0, (exStyle & kExStyleDockTop) ? 0 : pc.bottom - h, pc.right, 0};
        w->rect.bottom = w->rect.top + h;
    }

    if (!child) UpdateDisplayTitle();
    CreateParams cp = {
        param, parent,  w->rect.left, w->rect.top, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top,
        style, exStyle, title,        className};
    // A WM_CREATE handler that returns -1 or destroys the window makes creation fail, and the
    // window is destroyed if it is still alive.
    if (SendMessage(w, WM_CREATE, 0, intptr_t(&cp)) == -1 || !Alive(w)) {
        if (Alive(w)) DestroyWindow(w);
        return nullptr;
    }
    if (!Alive(w)) return nullptr;
    Rect client;
    GetClientRect(w, &client);
    SendMessage(w, WM_SIZE, 0, PackPoint(client.right, client.bottom));
    if (!Alive(w)) return nullptr;
    // WS_VISIBLE is taken off and ShowWindow puts it back, because ShowWindow does nothing for a
    // window already marked visible and this way the window is invalidated and activated like any
    // other window being shown.
    if (style & WS_VISIBLE) {
        w->style &= ~WS_VISIBLE;
        ShowWindow(w, SW_SHOW);
    }
    return Alive(w) ? w : nullptr;
}

int DestroyWindow(PlatformWindow* window) {
    if (!Alive(window)) return -1;
    // A window already being destroyed is not destroyed again and still counts as success.
    if (window->destroying) return 0;
    DestroyTree(window);
    return 0;
}

int IsWindow(const PlatformWindow* window) {
    if (!window) return 0;
    // A linear search of every live window.
    for (const PlatformWindow* w : Layer.all)
        if (w == window) return w->magic == kWindowMagic;
    return 0;
}

int IsWindowVisible(const PlatformWindow* window) {
    if (!Alive(window)) return 0;
    // Every window up the parent chain must have WS_VISIBLE; owners do not count.
    for (const PlatformWindow* w = window; w; w = w->parent)
        if (!(w->style & WS_VISIBLE)) return 0;
    return 1;
}

int IsWindowEnabled(const PlatformWindow* window) {
    if (!Alive(window)) return 0;
    for (const PlatformWindow* w = window; w; w = w->parent)
        if (w->style & WS_DISABLED) return 0;
    return 1;
}

PlatformWindow* GetParent(const PlatformWindow* window) {
    if (!Alive(window)) return nullptr;
    // The parent for a child, the owner for a top-level window.
    return window->parent ? window->parent : window->owner;
}

PlatformWindow* GetOwner(const PlatformWindow* window) {
    return Alive(window) ? window->owner : nullptr;
}

PlatformWindow* GetDlgItem(const PlatformWindow* parent, int32_t id) {
    if (!Alive(parent)) return nullptr;
    // Direct children only, the first with the id.
    for (PlatformWindow* c : parent->children)
        if (c->id == id) return c;
    return nullptr;
}

PlatformWindow* GetWindow(const PlatformWindow* window, uint32_t relation) {
    if (!Alive(window)) return nullptr;
    // Only GW_CHILD (the first child) and GW_HWNDNEXT (the next sibling under the same parent) are
    // answered; every other case, top-level windows included, gives nullptr.
    if (relation == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
    if (relation != GW_HWNDNEXT || !window->parent) return nullptr;
    const std::vector<PlatformWindow*>& siblings = window->parent->children;
    auto at = std::find(siblings.begin(), siblings.end(), window);
    return at == siblings.end() || at + 1 == siblings.end() ? nullptr : *(at + 1);
}

int32_t GetWindowId(const PlatformWindow* window) {
    return Alive(window) ? window->id : 0;
}
uint32_t GetWindowStyle(const PlatformWindow* window) {
    return Alive(window) ? window->style : 0;
}
void SetWindowStyle(PlatformWindow* window, uint32_t style) {
    if (Alive(window)) window->style = style;
}
const char16_t* GetClassName(const PlatformWindow* window) {
    return Alive(window) ? window->cls.name.c_str() : nullptr;
}

PlatformWindow* FindWindow(const char16_t* className, const char16_t* title) {
    for (PlatformWindow* w : Layer.topLevels) {
        if (w->destroying) continue;
        // A null class name or title matches anything; the oldest top-level window that matches is
        // returned.
        if (className && w->cls.name != className) continue;
        if (title && w->title != title) continue;
        return w;
    }
    return nullptr;
}

int ShowWindow(PlatformWindow* window, int command) {
    if (!Alive(window)) return 0;
    int was = (window->style & WS_VISIBLE) ? 1 : 0;
    // Every command but SW_HIDE shows; returns the previous visibility and does nothing when it
    // would not change.
    bool show = command != SW_HIDE;
    if (show == bool(was)) return was;
    Rect before = WindowCanvasRect(window);
    if (show)
        window->style |= WS_VISIBLE;
    else
        window->style &= ~WS_VISIBLE;
    SendMessage(window, WM_SHOWWINDOW, show ? 1 : 0, 0);
    // The WM_SHOWWINDOW handler may destroy the window.
    if (!Alive(window)) return was;
    SyncApartWindow(window);
    RetargetKeptDcs(window);
    if (show) {
        InvalidateRect(window, nullptr, 1);
        window->frameDirty = 1;
        for (PlatformWindow* c : window->children) InvalidateRect(c, nullptr, 1);
        // Only top-level windows are activated on showing, and not for SW_SHOWNOACTIVATE or
        // WS_EX_NOACTIVATE.
        if (!window->parent && command != SW_SHOWNOACTIVATE && !(window->exStyle & WS_EX_NOACTIVATE))
            SetActive(window);
    } else {
        InvalidateCanvasArea(before, window);
        // Hiding the active window passes activation to the successor, and focus inside the window
        // is dropped.
        if (Layer.active == window) {
            Layer.active = nullptr;
            if (PlatformWindow* next = SuccessorOf(window)) SetActive(next);
        }
        if (Layer.focus && (Layer.focus == window || IsDescendant(Layer.focus, window))) {
            Layer.focus = nullptr;
            SyncTextInput();
        }
    }
    return was;
}

int MoveWindow(PlatformWindow* window, int32_t x, int32_t y, int32_t width, int32_t height, int repaint) {
    if (!Alive(window)) return -1;
    Rect oldRect = window->rect;
    Rect oldCanvas = WindowCanvasRect(window);
    Rect oldClient;
    GetClientRect(window, &oldClient);
    window->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    // Moving to the same rectangle sends no messages and repaints nothing.
    if (oldRect.left == window->rect.left && oldRect.top == window->rect.top &&
        oldRect.right == window->rect.right && oldRect.bottom == window->rect.bottom)
        return 0;
    Rect newClient;
    GetClientRect(window, &newClient);
    SyncApartWindow(window);
    RetargetKeptDcs(window);
    bool sized = newClient.right != oldClient.right || newClient.bottom != oldClient.bottom;
    bool moved = oldRect.left != window->rect.left || oldRect.top != window->rect.top;
    if (IsWindowVisible(window)) {
        InvalidateCanvasArea(oldCanvas, window);
        window->frameDirty = 1;
        // The whole client area is repainted when asked, when the window moved, or when it changed
        // size and its class redraws on resizing; otherwise only the strips a larger size uncovers
        // are. From 100 x 50 to 120 x 60 they are {100, 0, 120, 60} and {0, 50, 120, 60}; a
        // smaller size adds none, as the old canvas area was already invalidated.
        bool full = repaint || moved || (sized && (window->cls.style & (CS_HREDRAW | CS_VREDRAW)));
        if (full) {
            InvalidateRect(window, nullptr, 1);
        } else if (sized) {
            // Only the newly uncovered strips need drawing.
            if (newClient.right > oldClient.right) {
                Rect strip = {oldClient.right, 0, newClient.right, newClient.bottom};
                InvalidateRect(window, &strip, 1);
            }
            if (newClient.bottom > oldClient.bottom) {
                Rect strip = {0, oldClient.bottom, newClient.right, newClient.bottom};
                InvalidateRect(window, &strip, 1);
            }
        }
    }
    // Docked children are placed again only when the client size changed.
    if (sized) PlaceDockedChildren(window);
    SendSizeMessages(window, oldRect, oldClient);
    return 0;
}

int SetWindowPos(PlatformWindow* window, PlatformWindow* insertAfter, int32_t x, int32_t y, int32_t width,
                 int32_t height, uint32_t flags) {
    (void)insertAfter;
    // The z-order argument is not used, so this only moves, resizes, shows or hides, and always
    // asks MoveWindow for a full repaint.
    if (!Alive(window)) return -1;
    Rect r = window->rect;
    if (flags & SWP_NOMOVE) {
        x = r.left;
        y = r.top;
    }
    if (flags & SWP_NOSIZE) {
        width = r.right - r.left;
        height = r.bottom - r.top;
    }
    MoveWindow(window, x, y, width, height, 1);
    if (flags & SWP_SHOWWINDOW) ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
    return 0;
}

int EnableWindow(PlatformWindow* window, int enable) {
    if (!Alive(window)) return 0;
    // Returns 1 when the window was disabled before.
    int wasDisabled = (window->style & WS_DISABLED) ? 1 : 0;
    if (enable)
        window->style &= ~WS_DISABLED;
    else
        window->style |= WS_DISABLED;
    // WM_ENABLE is sent only when the state changes; disabling also drops a capture held by the
    // window or one of its descendants.
    if (wasDisabled != !enable) {
        SendMessage(window, WM_ENABLE, enable ? 1 : 0, 0);
        if (!enable && Layer.capture && (Layer.capture == window || IsDescendant(Layer.capture, window)))
            Layer.capture = nullptr;
    }
    return wasDisabled;
}

void GetWindowRect(const PlatformWindow* window, Rect* r) {
    *r = Alive(window) ? WindowCanvasRect(window) : Rect{0, 0, 0, 0};
}

void GetClientRect(const PlatformWindow* window, Rect* r) {
    if (!Alive(window)) {
        *r = {0, 0, 0, 0};
        return;
    }
    // Only the size: the origin is always 0, 0.
    Rect c = ClientCanvasRect(window);
    *r = {0, 0, c.right - c.left, c.bottom - c.top};
}

void ClientToScreen(const PlatformWindow* window, int32_t* x, int32_t* y) {
    if (!Alive(window)) return;
    Rect c = ClientCanvasRect(window);
    *x += c.left;
    *y += c.top;
}

void ScreenToClient(const PlatformWindow* window, int32_t* x, int32_t* y) {
    if (!Alive(window)) return;
    Rect c = ClientCanvasRect(window);
    *x -= c.left;
    *y -= c.top;
}

int GetWindowText(const PlatformWindow* window, char16_t* out, int cap) {
    if (!out || cap <= 0) return 0;
    out[0] = 0;
    if (!Alive(window)) return 0;
    // Copies at most cap - 1 units and always ends the text; returns the number copied.
    int n = int(std::min<size_t>(window->title.size(), size_t(cap - 1)));
    std::memcpy(out, window->title.data(), size_t(n) * sizeof(char16_t));
    out[n] = 0;
    return n;
}

int SetWindowText(PlatformWindow* window, const char16_t* text) {
    if (!Alive(window)) return -1;
    // The title is stored before WM_SETTEXT, so the handler sees the new one already in place.
    window->title = text ? text : u"";
    if (!window->parent) UpdateDisplayTitle();
    SyncApartWindow(window);
    SendMessage(window, WM_SETTEXT, 0, intptr_t(window->title.c_str()));
    return 0;
}

intptr_t SetWindowUserData(PlatformWindow* window, intptr_t value) {
    if (!Alive(window)) return 0;
    intptr_t old = window->userData;
    window->userData = value;
    return old;
}

intptr_t GetWindowUserData(const PlatformWindow* window) {
    return Alive(window) ? window->userData : 0;
}

// ---- Activation and focus ------------------------------------------------------------------------

void SetActive(PlatformWindow* w) {
    // Works on the top-level window. Layer.active changes before the messages, so both handlers
    // see the new state; the old window hears WA_INACTIVE with the new one and the new one
    // WA_ACTIVE with the old. Activating the active window only raises it, and nullptr leaves
    // nothing active.
    w = TopLevelOf(w);
    if (w == Layer.active) {
        if (w) RaiseTopLevel(w);
        return;
    }
    PlatformWindow* old = Layer.active;
    Layer.active = w;
    if (Alive(old) && !old->destroying) {
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, intptr_t(w));
    }
    if (!Alive(w)) return;
    RaiseTopLevel(w);
    SendMessage(w, WM_ACTIVATE, WA_ACTIVE, intptr_t(Alive(old) ? old : nullptr));
    // Focus goes back to the window's last focused descendant if it is still one, else to the
    // window itself, and only if a WM_ACTIVATE handler has not activated something else meanwhile.
    if (Alive(w) && Layer.active == w) {
        PlatformWindow* f =
            w->lastFocus && Alive(w->lastFocus) && IsDescendant(w->lastFocus, w) ? w->lastFocus : w;
        SetFocus(f);
    }
}

PlatformWindow* GetActiveWindow() {
    return Layer.active;
}

PlatformWindow* GetForegroundWindow() {
    // nullptr while the display does not have the focus.
    return Layer.displayFocused ? Layer.active : nullptr;
}

int SetForegroundWindow(PlatformWindow* window) {
    if (!Alive(window)) return -1;
    PlatformWindow* top = TopLevelOf(window);
    // A hidden top-level window is shown first; the backend is then asked to raise the display.
    if (!(top->style & WS_VISIBLE)) ShowWindow(top, SW_SHOW);
    SetActive(top);
    if (Layer.backend) Layer.backend->raise();
    return 0;
}

PlatformWindow* SetFocus(PlatformWindow* window) {
    PlatformWindow* old = Layer.focus;
    // nullptr clears the focus; a dead window is refused and the focus stays where it was.
    if (window && !Alive(window)) return old;
    if (window == old) return old;
    // Focus is set before WM_KILLFOCUS; if that handler moves focus elsewhere, WM_SETFOCUS is not
    // sent. The last focus is remembered only inside the active top-level window.
    Layer.focus = window;
    if (Alive(old) && !old->destroying) SendMessage(old, WM_KILLFOCUS, uintptr_t(window), 0);
    if (Alive(window) && Layer.focus == window) {
        PlatformWindow* top = TopLevelOf(window);
        if (top == Layer.active) top->lastFocus = window;
        SendMessage(window, WM_SETFOCUS, uintptr_t(old), 0);
    }
    SyncTextInput();
    return old;
}

PlatformWindow* GetFocus() {
    return Layer.focus;
}

PlatformWindow* SetCapture(PlatformWindow* window) {
    PlatformWindow* old = Layer.capture;
    // A dead window clears the capture.
    Layer.capture = Alive(window) ? window : nullptr;
    return old;
}

void ReleaseCapture() {
    Layer.capture = nullptr;
}
PlatformWindow* GetCapture() {
    return Layer.capture;
}

int GetKeyState(int vk) {
    // Only Shift, Ctrl and Alt are answered, 1 or 0; the state is that of the message last taken
    // by GetMessage or a removing PeekMessage, not of the keys at this moment.
    uint32_t bit = vk == VK_SHIFT ? kModShift : vk == VK_CONTROL ? kModCtrl : vk == VK_MENU ? kModAlt : 0;
    return (Layer.mods & bit) ? 1 : 0;
}

// ---- Messages --------------------------------------------------------------------------------------

intptr_t DefWindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    (void)lParam;
    // WM_CLOSE destroys the window; WM_PAINT validates it so it is not asked again; WM_ERASEBKGND
    // fills the client area with the class background when wParam holds a device context and
    // reports 1; WM_GETTEXT takes the capacity in wParam and the buffer in lParam.
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_PAINT: {
            PaintStruct ps;
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            if (!Alive(window) || !window->cls.background || !wParam) return 0;
            Rect r;
            GetClientRect(window, &r);
            FillRect(reinterpret_cast<DeviceContext*>(wParam), r, window->cls.background);
            return 1;
        }
        case WM_GETTEXT:
            return GetWindowText(window, reinterpret_cast<char16_t*>(lParam), int(wParam));
        case WM_SETTEXT:
            return 1;
        default:
            return 0;
    }
}

intptr_t SendMessage(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!Alive(window)) return 0;
    // Calls the class procedure at once, before returning; a dead window gets nothing and the
    // result is 0.
    return window->cls.proc(window, message, wParam, lParam);
}

int PostMessage(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const Backend* backend = Layer.backend;
    Message m = {window, message, wParam, lParam, 0, 0, 0, 0};
    // The input state belongs to the user-interface thread; a message from another thread goes
    // without it, and wakes the thread if it is waiting for input.
    bool uiThread = std::this_thread::get_id() == Layer.uiThread;
    // Only on the user-interface thread is the window checked (-1 when dead) and the message
    // stamped with time, pointer and modifiers; a null window is accepted, but DispatchMessage
    // passes such a message to no window.
    if (uiThread) {
        if (window && !IsWindow(window)) return -1;
        m.time = Layer.lastTime;
        m.ptX = Layer.pointer.x;
        m.ptY = Layer.pointer.y;
        m.mods = Layer.inputMods;
    }
    {
        std::lock_guard<std::mutex> lock(Layer.queueLock);
        Layer.queue.push_back(m);
    }
    if (backend && !uiThread) backend->wake();
    return 0;
}

int SessionEnding() {
    return Layer.sessionEnding;
}

void PostQuitMessage(int exitCode) {
    // A flag, not a queued message, so every queued message comes first; calling again keeps only
    // the last code.
    std::lock_guard<std::mutex> lock(Layer.queueLock);
    Layer.quitPosted = 1;
    Layer.quitCode = exitCode;
}

namespace {

// Takes a queued message or the quit message. Returns 1 with a message, 0 when there is none.
int TakeQueued(Message* msg, bool remove) {
    // Messages for windows that have gone are thrown away here; without remove the message stays
    // at the front, which is what PeekMessage without PM_REMOVE needs.
    std::lock_guard<std::mutex> lock(Layer.queueLock);
    while (!Layer.queue.empty()) {
        Message m = Layer.queue.front();
        if (m.window && !IsWindow(m.window)) {
            Layer.queue.pop_front();
            continue;
        }
        *msg = m;
        if (remove) Layer.queue.pop_front();
        return 1;
    }
    if (Layer.quitPosted) {
        *msg = {nullptr,        WM_QUIT,         uintptr_t(Layer.quitCode), 0,
                Layer.lastTime, Layer.pointer.x, Layer.pointer.y,           Layer.mods};
        if (remove) Layer.quitPosted = 0;
        return 1;
    }
    return 0;
}

int TakeDueTimer(Message* msg, uint32_t now, bool remove) {
    for (TimerRec& t : Layer.timers) {
        // The unsigned difference read as signed keeps the test right when the clock wraps. The
        // first due timer in list order wins, and its next time counts from now, so missed
        // intervals are not made up.
        if (int32_t(now - t.due) < 0) continue;
        *msg = {t.window, WM_TIMER, t.id, 0, now, Layer.pointer.x, Layer.pointer.y, Layer.mods};
        if (remove) t.due = now + t.interval;
        return 1;
    }
    return 0;
}

int32_t TimeToNextTimer(uint32_t now) {
    // -1 with no timers; a timer already due gives 0.
    int32_t best = -1;
    for (const TimerRec& t : Layer.timers) {
        int32_t left = int32_t(t.due - now);
        if (left < 0) left = 0;
        if (best < 0 || left < best) best = left;
    }
    return best;
}

// The common body of GetMessage and PeekMessage. Returns 1 with a message, 0 when there is none
// (only without waiting), -1 when the backend has ended and nothing is left.
int NextMessage(Message* msg, bool wait, bool remove) {
    // Each pass takes, in order: queued messages, backend events already waiting (each handled
    // before looking again), a window to paint, a due timer; only when none is left is the frame
    // presented and, when waiting, the backend waited on until the next timer. Paint and timer
    // messages are made here, not queued.
    if (!Layer.backend) return -1;
    for (;;) {
        if (TakeQueued(msg, remove)) return 1;
        BackendEvent ev;
        int got = Layer.backend->waitEvent(&ev, 0);
        if (got == 1) {
            Layer.lastTime = ev.timeMs;
            HandleBackendEvent(ev);
            continue;
        }
        bool ended = got < 0;
        if (PlatformWindow* w = NextWindowToPaint()) {
            *msg = {w, WM_PAINT, 0, 0, Layer.lastTime, Layer.pointer.x, Layer.pointer.y, Layer.mods};
            return 1;
        }
        uint32_t now = Layer.backend->nowMs();
        Layer.lastTime = now;
        if (TakeDueTimer(msg, now, remove)) return 1;
        PresentChanges();
        if (!wait) return 0;
        // Once the backend has ended, waiting goes on only while timers remain.
        if (ended && Layer.timers.empty()) return -1;
        got = Layer.backend->waitEvent(&ev, TimeToNextTimer(now));
        if (got == 1) {
            Layer.lastTime = ev.timeMs;
            HandleBackendEvent(ev);
        } else if (got < 0) {
            return TakeQueued(msg, remove) ? 1 : -1;
        }
    }
}

}  // namespace

int GetMessage(Message* msg) {
    int r = NextMessage(msg, true, true);
    if (r == 1) {
        // The message's modifiers become the key state, so GetKeyState answers for the message
        // being handled; WM_QUIT gives 0 and an ended backend -1.
        Layer.mods = msg->mods;
        return msg->message == WM_QUIT ? 0 : 1;
    }
    return -1;
}

int PeekMessage(Message* msg, uint32_t removeFlags) {
    int r = NextMessage(msg, false, (removeFlags & PM_REMOVE) != 0);
    // A peek that leaves the message queued does not change the key state.
    if (r == 1 && (removeFlags & PM_REMOVE)) Layer.mods = msg->mods;
    return r == 1 ? 1 : 0;
}

int TranslateMessage(const Message* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return 0;
    int vk = int(msg->wParam);
    char16_t ch = 0;
    // Only Backspace, Tab, Enter and Escape give their own code, and Ctrl with a letter but
    // without Alt gives its control code: Ctrl+C gives 3.
    if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
        ch = char16_t(vk);
    else if ((msg->mods & kModCtrl) && !(msg->mods & kModAlt) && vk >= 'A' && vk <= 'Z')
        ch = char16_t(vk - 'A' + 1);
    if (!ch) return 0;
    Message m = *msg;
    m.message = WM_CHAR;
    m.wParam = ch;
    std::lock_guard<std::mutex> lock(Layer.queueLock);
    // The character follows its key at once, ahead of anything queued later.
    Layer.queue.push_front(m);
    return 1;
}

intptr_t DispatchMessage(const Message* msg) {
    if (!msg || !Alive(msg->window)) return 0;
    // A timer killed after its message was taken is not delivered.
    if (msg->message == WM_TIMER) {
        bool live = false;
        for (const TimerRec& t : Layer.timers)
            if (t.window == msg->window && t.id == msg->wParam) live = true;
        if (!live) return 0;
    }
    // The paint count shows whether the procedure painted; if not, the window's pending paint is
    // forgotten so NextMessage stops offering it.
    uint32_t paints = msg->window->paints;
    intptr_t r = msg->window->cls.proc(msg->window, msg->message, msg->wParam, msg->lParam);
    // A window that ignores WM_PAINT would be asked again and again.
    if (msg->message == WM_PAINT && Alive(msg->window) && msg->window->paints == paints)
        ForgetWindowPaint(msg->window);
    return r;
}

int PumpMessages() {
    // Handles everything pending without waiting; on WM_QUIT the quit is posted again so the outer
    // GetMessage loop still ends, and -1 is returned, else the number of messages handled.
    int count = 0;
    Message m;
    while (PeekMessage(&m, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(int(m.wParam));
            return -1;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
        count++;
    }
    return count;
}

namespace {
// One filter for all modal loops; a new one replaces the old.
MessageFilter messageFilter = nullptr;
}  // namespace

void SetMessageFilter(MessageFilter filter) {
    messageFilter = filter;
}

int CallMsgFilter(const Message* msg, int code) {
    // Nonzero means the filter used the message and it is not dispatched.
    return messageFilter && msg ? messageFilter(msg, code) : 0;
}

int RunModalLoop(PlatformWindow* window, const int* done, int filterCode) {
    Message m;
    // done is checked before each message, so one set during dispatch ends the loop after that
    // message. Returns 0 then, or -1 when the window is gone, the backend has ended, or a quit
    // arrived, which is posted again for the outer loop; a negative filterCode skips the filter.
    while (!*done) {
        if (window && !Alive(window)) return -1;
        int r = GetMessage(&m);
        if (r == 0) {
            PostQuitMessage(int(m.wParam));
            return -1;
        }
        if (r < 0) return -1;
        if (filterCode >= 0 && CallMsgFilter(&m, filterCode)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return 0;
}

int SetTimer(PlatformWindow* window, uintptr_t id, uint32_t ms) {
    if (!Alive(window)) return -1;
    uint32_t now = LayerTime();
    // Setting a timer again with the same window and id restarts it with the new interval; 0 makes
    // it due on every pass.
    for (TimerRec& t : Layer.timers) {
        if (t.window == window && t.id == id) {
            t.interval = ms;
            t.due = now + ms;
            return 0;
        }
    }
    Layer.timers.push_back({window, id, ms, now + ms});
    return 0;
}

int KillTimer(PlatformWindow* window, uintptr_t id) {
    // -1 when there was no such timer.
    size_t before = Layer.timers.size();
    Layer.timers.erase(std::remove_if(Layer.timers.begin(), Layer.timers.end(),
                                      [&](const TimerRec& t) { return t.window == window && t.id == id; }),
                       Layer.timers.end());
    return Layer.timers.size() < before ? 0 : -1;
}
