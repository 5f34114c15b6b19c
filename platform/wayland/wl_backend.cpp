// The Wayland backend's connection, windows, presentation and event loop. See wayland_backend.h for
// what it supports. Everything runs on the user-interface thread except wake.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fractional-scale-client.h"
#include "platform/services/clipboard_text.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wl_internal.h"
#include "viewporter-client.h"
#include "xdg-activation-client.h"
#include "xdg-decoration-client.h"
#include "xdg-shell-client.h"

WlState W;

namespace {

// The app id is given to every window made by MakeWindow and to the activation tokens that Raise
// asks for.
constexpr char kAppId[] = "org.orvendal.Orvendal";
constexpr int32_t kDefaultWidth = 480;
constexpr int32_t kDefaultHeight = 800;
// The minimum logical size is only applied to the main window; dialogs get a fixed size from
// FixApartSize instead.
constexpr int32_t kMinWidth = 200;
constexpr int32_t kMinHeight = 240;
// In XRGB8888 the top byte is ignored, so this is plain white. It fills whatever part of a buffer
// the canvas does not cover.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

Backend TheBackend;
// Cleared at the start of CreateWaylandBackend and returned as-is by WaylandBackendError, so it
// holds the last failure's reason, or "" after a success.
char ErrorText[256];
// Atomic because Wake reads it from other threads while CloseEverything swaps it for -1 and closes
// the old descriptor.
std::atomic<int> WakeFd{-1};
// A self-pipe: the signal handler writes one byte to [1], and ReadOnce polls [0] and turns that
// byte into a quit event.
int SignalPipe[2] = {-1, -1};
// sig_atomic_t so the handler reads a whole value. It is -1 whenever no pipe is installed.
volatile sig_atomic_t SignalWriteFd = -1;
volatile sig_atomic_t EndingSignal = 0;
// The actions that were in place before InstallSignals; RemoveSignals puts them back.
struct sigaction OldTerm, OldInt, OldHup, OldPipe;
void (*LostHandler)() = nullptr;

// Joins the two parts with ": " only when detail is non-empty. For example ("no Wayland
// compositor", "WAYLAND_DISPLAY names no socket") gives "no Wayland compositor: WAYLAND_DISPLAY
// names no socket", while a null detail gives just the first part. snprintf cuts the text at 255
// characters.
void SetError(const char* what, const char* detail) {
    snprintf(ErrorText, sizeof ErrorText, "%s%s%s", what, detail && detail[0] ? ": " : "",
             detail ? detail : "");
}

// A rect with zero or negative width or height is empty; the zeroed Rect {} is one of these.
bool Empty(const Rect& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// The bounding box of the two rects. An empty operand is ignored, so stale and damage areas can
// start as {} and grow by union.
Rect Union(const Rect& a, const Rect& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The result can come out inverted when a and b do not overlap; callers test it with Empty.
Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// ---- The compositor going away ---------------------------------------------------------------

// Runs the program's handler once and ends the process at once: nothing may use the connection
// again, and no destructor may run behind the handler.
[[noreturn]] void OnLost() {
    // The flag makes the handler run at most once, even if it calls back into the backend and that
    // call finds the loss a second time.
    if (!W.lost) {
        W.lost = 1;
        if (LostHandler) LostHandler();
    }
    // _exit skips atexit handlers and static destructors, which could otherwise touch the dead
    // connection.
    _exit(kWaylandDisplayLostExit);
}

// EAGAIN only means the socket could not take everything yet (a flush stopped part-way); any other
// failure means the connection is gone.
void CheckConnection(int result) {
    if (result < 0 && errno != EAGAIN) OnLost();
}

// ---- Buffers ---------------------------------------------------------------------------------

void OnBufferRelease(void* data, wl_buffer*) {
    // The compositor has finished reading this buffer, so Draw may write into it and attach it
    // again.
    static_cast<WlBuffer*>(data)->busy = 0;
}
const wl_buffer_listener kBufferListener = {OnBufferRelease};

// Resetting to {} leaves width, height and buffer at zero, so the next Draw treats the slot as
// fresh and makes a new buffer.
void FreeBuffer(WlBuffer* b) {
    if (b->buffer) wl_buffer_destroy(b->buffer);
    if (b->pixels) munmap(b->pixels, b->bytes);
    *b = {};
}

// A buffer of width x height in shared memory, all stale. False when memory or the compositor fails.
bool MakeBuffer(WlBuffer* b, int32_t width, int32_t height) {
    FreeBuffer(b);
    // 4 bytes per XRGB8888 pixel with a stride of width * 4. For 480 x 800 that is 1,536,000
    // bytes.
    size_t bytes = size_t(width) * height * 4;
    // An anonymous file whose descriptor is handed to the compositor through the pool, so both
    // sides map the same pixels.
    int fd = memfd_create("orvendal-buffer", MFD_CLOEXEC);
    if (fd < 0) return false;
    // The file is given its size first; mapping a file of zero length would give no pages to
    // write.
    void* pixels = ftruncate(fd, off_t(bytes)) == 0
                       ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
    if (pixels == MAP_FAILED) {
        close(fd);
        return false;
    }
    // Only the pool, and then our descriptor, are released right after the buffer is made. The
    // wl_buffer keeps the compositor's side alive, and our mapping keeps ours.
    wl_shm_pool* pool = wl_shm_create_pool(W.shm, fd, int32_t(bytes));
    b->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    b->pixels = static_cast<uint32_t*>(pixels);
    b->bytes = bytes;
    b->width = width;
    b->height = height;
    // A new buffer's contents are not the canvas, so the whole of it must be copied on its first
    // Refresh.
    b->stale = {0, 0, width, height};
    wl_buffer_add_listener(b->buffer, &kBufferListener, b);
    return true;
}

// Copies the stale part of the buffer from the window's area of the canvas; white where the canvas
// does not reach (a new size before the layer has drawn at it).
void Refresh(WlBuffer* b, const WlWindow* w) {
    // The stale rect is clipped to the buffer and then cleared before copying, so each change is
    // copied into this buffer once.
    Rect r = Intersect(b->stale, {0, 0, b->width, b->height});
    b->stale = {};
    if (Empty(r)) return;
    const Canvas* c = w->canvas;
    for (int32_t y = r.top; y < r.bottom; y++) {
        uint32_t* row = b->pixels + size_t(y) * b->width;
        // area.top and area.left give where the window's top-left corner sits on the canvas, so
        // buffer row y shows canvas row y + area.top.
        int32_t cy = y + w->area.top;
        int32_t from = r.left, to = r.right;
        if (c && cy >= 0 && cy < c->height) {
            // The copied columns are narrowed to those whose canvas x lies in 0..width. With
            // area.left 100, canvas width 480 and r 0..480, left is 0 and right is 380: buffer
            // columns 0..380 come from canvas columns 100..480, and columns 380..480 turn white.
            int32_t left = std::max(r.left, -w->area.left);
            int32_t right = std::min(r.right, c->width - w->area.left);
            if (left < right) {
                std::fill(row + r.left, row + left, kWhite);
                std::memcpy(row + left, c->pixels + size_t(cy) * c->width + left + w->area.left,
                            size_t(right - left) * 4);
                from = right;
            }
        }
        // Whatever lies right of the copied span turns white. For rows outside the canvas, from is
        // still r.left, so the whole row turns white.
        std::fill(row + from, row + to, kWhite);
    }
}

// The window's size in device pixels at the current scale.
void DeviceSize(const WlWindow* w, int32_t* width, int32_t* height) {
    *width = WaylandDeviceLength(w->logicalW, W.scale);
    *height = WaylandDeviceLength(w->logicalH, W.scale);
}

// The viewport is used only after the compositor has sent a preferred scale; until then the
// integer buffer scale applies.
bool UsesViewport(const WlWindow* w) {
    return w->viewport && w->fractional && w->fractionalScale > 0;
}

void Draw(WlWindow* w);

// Clearing frame lets Draw commit again. A change that arrived while the frame was pending is
// committed now.
void OnFrameDone(void* data, wl_callback* callback, uint32_t) {
    auto* w = static_cast<WlWindow*>(data);
    wl_callback_destroy(callback);
    w->frame = nullptr;
    if (w->needsCommit) Draw(w);
}
const wl_callback_listener kFrameListener = {OnFrameDone};

// Commits what changed, when the compositor is ready for a frame and a buffer is free; otherwise it
// waits for the frame callback or a release and is done then.
void Draw(WlWindow* w) {
    // needsCommit is set before the early returns, so a Draw that cannot commit yet is made up by
    // OnFrameDone.
    w->needsCommit = 1;
    // Nothing is drawn before the first configure, without a canvas, while a frame is pending, or
    // once the display is lost.
    if (!w->configured || !w->canvas || w->frame || W.lost) return;
    int32_t width, height;
    DeviceSize(w, &width, &height);
    // The main window always shows the canvas from its origin at its own device size; dialogs get
    // their area from FixApartSize.
    if (w->id == 0) w->area = {0, 0, width, height};
    WlBuffer* b = nullptr;
    // The first free buffer is taken, but a later free one replaces it if that one already has the
    // right size. With A free at an old size and B free at the new size, B is chosen and no new
    // buffer is made.
    for (WlBuffer& candidate : w->buffers)
        if (!candidate.busy && (!b || (candidate.width == width && candidate.height == height)))
            b = &candidate;
    if (!b) return;  // both with the compositor: drawn on the next release
    // A size mismatch or a never-made slot means a new buffer, which MakeBuffer marks as wholly
    // stale.
    bool fresh = b->width != width || b->height != height || !b->buffer;
    if (fresh && !MakeBuffer(b, width, height)) return;
    Refresh(b, w);
    wl_surface_attach(w->surface, b->buffer, 0, 0);
    // A new buffer is damaged whole; otherwise only the window's damage since the last commit is
    // reported, in buffer (device) pixels.
    if (fresh)
        wl_surface_damage_buffer(w->surface, 0, 0, width, height);
    else if (!Empty(w->damage))
        wl_surface_damage_buffer(w->surface, w->damage.left, w->damage.top, w->damage.right - w->damage.left,
                                 w->damage.bottom - w->damage.top);
    // With a viewport the buffer is at scale 1 and is scaled to the logical size, which is what
    // lets fractional scales work. Otherwise the integer buffer scale is W.scale in 120ths divided
    // by kScaleOne.
    if (UsesViewport(w)) {
        wl_surface_set_buffer_scale(w->surface, 1);
        wp_viewport_set_destination(w->viewport, w->logicalW, w->logicalH);
    } else {
        wl_surface_set_buffer_scale(w->surface, W.scale / kScaleOne);
    }
    // The frame callback is requested before the commit so it belongs to this commit; it limits
    // commits to the compositor's pace.
    w->frame = wl_surface_frame(w->surface);
    wl_callback_add_listener(w->frame, &kFrameListener, w);
    wl_surface_commit(w->surface);
    // The buffer stays busy until OnBufferRelease, so the other buffer takes the next frame.
    b->busy = 1;
    w->damage = {};
    w->needsCommit = 0;
    // The launcher's token asks for the focus for the window it started, once it is there to take it.
    if (!w->shown && w->id == 0 && W.activation && !W.activationToken.empty()) {
        // The launcher's token is spent on the first commit of the main window and then cleared,
        // so it is used once.
        xdg_activation_v1_activate(W.activation, W.activationToken.c_str(), w->surface);
        W.activationToken.clear();
    }
    w->shown = 1;
}

// The canvas changed in `area` (canvas coordinates): every buffer of the window must take it again.
void MarkChanged(WlWindow* w, const Rect& area) {
    // Canvas coordinates become window coordinates by subtracting the area's origin, then are
    // clipped to the window. With area at (100, 50), a change {120,60,200,90} becomes
    // {20,10,100,40}.
    Rect r = {area.left - w->area.left, area.top - w->area.top, area.right - w->area.left,
              area.bottom - w->area.top};
    r = Intersect(r, {0, 0, w->area.right - w->area.left, w->area.bottom - w->area.top});
    if (Empty(r)) return;
    // Every buffer collects the change, so a buffer that was with the compositor catches up when
    // it is next picked.
    for (WlBuffer& b : w->buffers) b.stale = Union(b.stale, r);
    w->damage = Union(w->damage, r);
}

// MarkChanged covers the window's damage; each buffer is then marked stale over its whole size,
// whatever size that is.
void MarkAllChanged(WlWindow* w) {
    MarkChanged(w, w->area);
    for (WlBuffer& b : w->buffers) b.stale = {0, 0, b.width, b.height};
}

// ---- Windows ---------------------------------------------------------------------------------

void OnXdgSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* w = static_cast<WlWindow*>(data);
    // The configure is acknowledged before any commit, so the next commit answers it. Setting
    // configured is what CreateWaylandBackend waits for.
    xdg_surface_ack_configure(surface, serial);
    w->configured = 1;
    if (w->canvas) Draw(w);
}
const xdg_surface_listener kXdgSurfaceListener = {OnXdgSurfaceConfigure};

void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto* w = static_cast<WlWindow*>(data);
    // Dialogs keep the size the layer gave them; 0 leaves the size to us.
    if (w->id != 0 || width <= 0 || height <= 0) return;
    // Skipping a configure that repeats the size keeps resize events to real changes.
    if (width == w->logicalW && height == w->logicalH) return;
    w->logicalW = width;
    w->logicalH = height;
    // The resize event carries the new size in device pixels in x and y; the canvas area follows
    // it.
    BackendEvent ev = WlBlank(kEventResize);
    DeviceSize(w, &ev.x, &ev.y);
    w->area = {0, 0, ev.x, ev.y};
    WlQueue(ev);
    MarkAllChanged(w);
}

// The event carries the window's id, which is 0 for the main window, so the layer knows which
// window the close is for.
void OnToplevelClose(void* data, xdg_toplevel*) {
    BackendEvent ev = WlBlank(kEventClose);
    ev.window = static_cast<WlWindow*>(data)->id;
    WlQueue(ev);
}

// Ignored, but the listener needs an entry for every event the bound version can send.
void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose, OnToplevelBounds,
                                                 OnToplevelCapabilities};

// Only the main window's outputs enter the scale in WlUpdateScale; dialogs keep their lists just
// so that removal stays consistent.
void OnSurfaceEnter(void* data, wl_surface*, wl_output* output) {
    auto* w = static_cast<WlWindow*>(data);
    w->outputs.push_back(output);
    WlUpdateScale();
}

void OnSurfaceLeave(void* data, wl_surface*, wl_output* output) {
    auto* w = static_cast<WlWindow*>(data);
    w->outputs.erase(std::remove(w->outputs.begin(), w->outputs.end(), output), w->outputs.end());
    WlUpdateScale();
}
const wl_surface_listener kSurfaceListener = {OnSurfaceEnter, OnSurfaceLeave};

// The preferred scale comes in 120ths, the same unit as W.scale.
void OnPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    static_cast<WlWindow*>(data)->fractionalScale = int32_t(scale);
    WlUpdateScale();
}
const wp_fractional_scale_v1_listener kFractionalListener = {OnPreferredScale};

// A null title leaves the current one. The string is counted up to its 0 and converted to UTF-8
// for xdg_toplevel.
void SetTitleOf(WlWindow* w, const char16_t* title) {
    if (!title) return;
    size_t n = 0;
    while (title[n]) n++;
    std::string utf8 = Utf16BytesToUtf8(title, n);
    xdg_toplevel_set_title(w->toplevel, utf8.c_str());
}

// A new toplevel, committed without a buffer so that the compositor configures it.
WlWindow* MakeWindow(int32_t id, int32_t logicalW, int32_t logicalH) {
    // Only the protocol objects are made here; the caller sets the size and title and commits. The
    // viewport and fractional scale exist only when both globals were bound, so otherwise
    // UsesViewport stays false.
    auto* w = new WlWindow();
    w->id = id;
    w->logicalW = logicalW;
    w->logicalH = logicalH;
    w->surface = wl_compositor_create_surface(W.compositor);
    wl_surface_add_listener(w->surface, &kSurfaceListener, w);
    w->xdgSurface = xdg_wm_base_get_xdg_surface(W.wmBase, w->surface);
    xdg_surface_add_listener(w->xdgSurface, &kXdgSurfaceListener, w);
    w->toplevel = xdg_surface_get_toplevel(w->xdgSurface);
    xdg_toplevel_add_listener(w->toplevel, &kToplevelListener, w);
    xdg_toplevel_set_app_id(w->toplevel, kAppId);
    if (W.decorations) {
        w->decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(W.decorations, w->toplevel);
        zxdg_toplevel_decoration_v1_set_mode(w->decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    if (W.viewporter && W.fractionalManager) {
        w->viewport = wp_viewporter_get_viewport(W.viewporter, w->surface);
        w->fractional = wp_fractional_scale_manager_v1_get_fractional_scale(W.fractionalManager, w->surface);
        wp_fractional_scale_v1_add_listener(w->fractional, &kFractionalListener, w);
    }
    return w;
}

// The extension objects go first, then the toplevel, the xdg_surface and the wl_surface, in that
// order. The focus pointers are cleared so input handlers never reach a freed window.
void DestroyWindow(WlWindow* w) {
    if (!w) return;
    if (w->frame) wl_callback_destroy(w->frame);
    for (WlBuffer& b : w->buffers) FreeBuffer(&b);
    if (w->fractional) wp_fractional_scale_v1_destroy(w->fractional);
    if (w->viewport) wp_viewport_destroy(w->viewport);
    if (w->decoration) zxdg_toplevel_decoration_v1_destroy(w->decoration);
    xdg_toplevel_destroy(w->toplevel);
    xdg_surface_destroy(w->xdgSurface);
    wl_surface_destroy(w->surface);
    if (W.keyboardFocus == w) W.keyboardFocus = nullptr;
    if (W.pointerFocus == w) W.pointerFocus = nullptr;
    if (W.fingerWindow == w) W.fingerWindow = nullptr;
    delete w;
}

// A linear search over the dialogs; ids come from nextId and are never reused within a session.
WlWindow* FindApart(int32_t id) {
    for (WlWindow* w : W.apart)
        if (w->id == id) return w;
    return nullptr;
}

// A dialog's window has the logical size of its canvas area and keeps it.
void FixApartSize(WlWindow* w, const Rect& area) {
    // The dialog's logical size is derived from its device area, and min = max fixes it. For
    // example, 300 device pixels at scale 180 give 200 logical pixels.
    w->area = area;
    w->logicalW = WaylandLogicalLength(area.right - area.left, W.scale);
    w->logicalH = WaylandLogicalLength(area.bottom - area.top, W.scale);
    xdg_toplevel_set_min_size(w->toplevel, w->logicalW, w->logicalH);
    xdg_toplevel_set_max_size(w->toplevel, w->logicalW, w->logicalH);
}

// ---- Globals ---------------------------------------------------------------------------------

void OnPing(void*, xdg_wm_base* base, uint32_t serial) {
    // Answering pings keeps the compositor from judging the program unresponsive.
    xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener kWmBaseListener = {OnPing};

void OnOutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                      const char*, int32_t) {}
void OnOutputMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
// done ends a batch of an output's properties, so a stored scale takes effect here.
void OnOutputDone(void*, wl_output*) {
    WlUpdateScale();
}
// The scale is only stored here; OnOutputDone applies it.
void OnOutputScale(void* data, wl_output* output, int32_t factor) {
    for (WlOutput& o : W.outputs)
        if (o.output == output) o.scale = factor;
    (void)data;
}
void OnOutputName(void*, wl_output*, const char*) {}
void OnOutputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {OnOutputGeometry, OnOutputMode, OnOutputDone,
                                            OnOutputScale,    OnOutputName, OnOutputDescription};

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t version,
        uint32_t most) {
    // Binds at the lower of the advertised version and the highest version this code handles.
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(version, most)));
}

// Only the first seat is bound. The required globals (compositor, shm, wm_base) are checked after
// the roundtrips in CreateWaylandBackend.
void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    if (!strcmp(interface, wl_compositor_interface.name))
        W.compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    else if (!strcmp(interface, wl_shm_interface.name))
        W.shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    else if (!strcmp(interface, xdg_wm_base_interface.name)) {
        W.wmBase = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 4);
        xdg_wm_base_add_listener(W.wmBase, &kWmBaseListener, nullptr);
    } else if (!strcmp(interface, wl_seat_interface.name) && !W.seat)
        WlBindSeat(registry, name, version);
    else if (!strcmp(interface, wl_output_interface.name)) {
        auto* output = Bind<wl_output>(registry, name, &wl_output_interface, version, 2);
        // An output counts as scale 1 until its scale event arrives.
        W.outputs.push_back({output, name, 1});
        wl_output_add_listener(output, &kOutputListener, nullptr);
    } else if (!strcmp(interface, wl_data_device_manager_interface.name))
        W.dataManager =
            Bind<wl_data_device_manager>(registry, name, &wl_data_device_manager_interface, version, 3);
    else if (!strcmp(interface, zxdg_decoration_manager_v1_interface.name))
        W.decorations = Bind<zxdg_decoration_manager_v1>(registry, name,
                                                         &zxdg_decoration_manager_v1_interface, version, 1);
    else if (!strcmp(interface, wp_viewporter_interface.name))
        W.viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    else if (!strcmp(interface, wp_fractional_scale_manager_v1_interface.name))
        W.fractionalManager = Bind<wp_fractional_scale_manager_v1>(
            registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
    else if (!strcmp(interface, xdg_activation_v1_interface.name))
        W.activation = Bind<xdg_activation_v1>(registry, name, &xdg_activation_v1_interface, version, 1);
}

// Only outputs are handled when a global goes away. The output is dropped from every window's list
// before the proxy is destroyed, then the scale is worked out again.
void OnGlobalRemove(void*, wl_registry*, uint32_t name) {
    for (size_t i = 0; i < W.outputs.size(); i++) {
        if (W.outputs[i].name != name) continue;
        wl_output* gone = W.outputs[i].output;
        W.outputs.erase(W.outputs.begin() + i);
        auto forget = [gone](WlWindow* w) {
            if (w)
                w->outputs.erase(std::remove(w->outputs.begin(), w->outputs.end(), gone), w->outputs.end());
        };
        forget(W.main);
        for (WlWindow* w : W.apart) forget(w);
        wl_output_destroy(gone);
        WlUpdateScale();
        return;
    }
}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// ---- Signals ---------------------------------------------------------------------------------
// The handler only writes a byte, which the event loop reads; it is reset after one signal, so a
// second Ctrl+C ends a program that does not respond.

void OnQuitSignal(int sig) {
    // The handler can interrupt any code, so the errno that write may change is put back.
    int saved = errno;
    // Only the first signal is kept for WaylandEndingSignal.
    if (!EndingSignal) EndingSignal = sig;
    // The descriptor is read once; it is -1 after RemoveSignals, and then nothing is written.
    int fd = SignalWriteFd;
    if (fd >= 0) {
        char c = 'q';
        ssize_t ignored = write(fd, &c, 1);
        (void)ignored;
    }
    errno = saved;
}

void InstallSignals() {
    // Non-blocking, so the handler never blocks on a full pipe and DrainFd stops once it is empty.
    // If the pipe fails, no handlers are installed.
    if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    SignalWriteFd = SignalPipe[1];
    struct sigaction sa = {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART restarts system calls the signal interrupted instead of failing them with EINTR.
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGTERM, &sa, &OldTerm);
    sigaction(SIGINT, &sa, &OldInt);
    sigaction(SIGHUP, &sa, &OldHup);
    // A program that closes its end of a clipboard pipe early must not end this one.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &OldPipe);
}

void RemoveSignals() {
    // Nothing was installed if the pipe could not be made.
    if (SignalPipe[0] < 0) return;
    sigaction(SIGTERM, &OldTerm, nullptr);
    sigaction(SIGINT, &OldInt, nullptr);
    sigaction(SIGHUP, &OldHup, nullptr);
    sigaction(SIGPIPE, &OldPipe, nullptr);
    // The handler's descriptor is turned off before the pipe closes, so a late signal does not
    // write to a closed or reused descriptor.
    SignalWriteFd = -1;
    close(SignalPipe[0]);
    close(SignalPipe[1]);
    SignalPipe[0] = SignalPipe[1] = -1;
}

// ---- The backend's operations ----------------------------------------------------------------

void GetDisplaySize(int32_t* width, int32_t* height) {
    // The main window's logical size at the current scale, in device pixels.
    DeviceSize(W.main, width, height);
}

int32_t GetScale() {
    return W.scale;
}

// Events come out in the order WlQueue added them.
bool TakeReady(BackendEvent* ev) {
    if (W.ready.empty()) return false;
    *ev = W.ready.front();
    W.ready.pop_front();
    return true;
}

// Reads until the descriptor is empty; both the eventfd and the pipe are non-blocking, so the loop
// ends on EAGAIN.
void DrainFd(int fd) {
    char buf[64];
    while (read(fd, buf, sizeof buf) > 0) {
    }
}

// One round of the loop: reads what the compositor sent within timeoutMs (or less when the key
// repeat is due sooner), and the wake and signal descriptors. Returns 1 when woken.
int ReadOnce(int32_t timeoutMs) {
    while (wl_display_prepare_read(W.display) != 0) CheckConnection(wl_display_dispatch_pending(W.display));
    // Requests are flushed before the poll so the compositor sees them while we wait. The pending
    // read is cancelled before leaving.
    if (wl_display_flush(W.display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(W.display);
        OnLost();
    }
    // Slots 0, 1 and 2 are fixed (display, wake, signals); the clipboard appends its descriptors
    // from index 3.
    std::vector<pollfd> fds = {
        {wl_display_get_fd(W.display), POLLIN, 0}, {WakeFd.load(), POLLIN, 0}, {SignalPipe[0], POLLIN, 0}};
    WlClipboardPollFds(&fds);
    int32_t repeat = WlRepeatTimeout();
    // A key repeat due sooner shortens the wait. A repeat timeout of 20 with timeoutMs -1 waits
    // only 20 ms.
    if (repeat >= 0 && (timeoutMs < 0 || repeat < timeoutMs)) timeoutMs = repeat;
    int n = poll(fds.data(), fds.size(), timeoutMs);
    // Every prepare_read must end in either read_events or cancel_read; reading only when the
    // display's descriptor is ready keeps the read from blocking.
    if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        if (wl_display_read_events(W.display) < 0) OnLost();
    } else {
        wl_display_cancel_read(W.display);
    }
    CheckConnection(wl_display_dispatch_pending(W.display));
    // A protocol error also counts as the compositor going away.
    if (wl_display_get_error(W.display)) OnLost();
    int woke = 0;
    if (n > 0 && fds[1].revents) {
        DrainFd(fds[1].fd);
        woke = 1;
    }
    if (n > 0 && fds[2].revents) {
        DrainFd(fds[2].fd);
        // A signal becomes a quit event for the layer; the signal's number stays in EndingSignal.
        WlQueue(WlBlank(kEventQuit));
    }
    if (n > 0) WlServeClipboard(fds, 3);
    WlRunRepeat();
    // Runs after the dispatch, so a batch of input events from this round is closed together.
    WlFinishInputBatch();
    return woke;
}

// Queued events are handed out first. Otherwise the loop waits until an event arrives, Wake is
// called or the time runs out; a negative timeout waits without end.
int WaitEvent(BackendEvent* ev, int32_t timeoutMs) {
    if (TakeReady(ev)) return 1;
    uint32_t start = WlNowMs();
    for (;;) {
        // Time left comes from unsigned elapsed milliseconds, so a wrap of WlNowMs does no harm.
        // With timeoutMs 100 and 30 ms gone, 70 is left.
        int32_t left = timeoutMs < 0 ? -1 : std::max<int32_t>(0, timeoutMs - int32_t(WlNowMs() - start));
        int woke = ReadOnce(left);
        if (TakeReady(ev)) return 1;
        if (woke || (timeoutMs >= 0 && int32_t(WlNowMs() - start) >= timeoutMs)) return 0;
    }
}

// A different canvas pointer makes every buffer stale; the same canvas copies only area.
void Present(const Canvas* canvas, const Rect& area) {
    if (!canvas || !canvas->pixels || W.lost) return;
    WlWindow* w = W.main;
    if (w->canvas != canvas) {
        w->canvas = canvas;
        MarkAllChanged(w);
    } else {
        MarkChanged(w, area);
    }
    Draw(w);
    CheckConnection(wl_display_flush(W.display));
}

void SetFullScreen(int on) {
    W.fullScreen = on;
    // A null output lets the compositor choose where the full screen goes.
    if (on)
        xdg_toplevel_set_fullscreen(W.main->toplevel, nullptr);
    else
        xdg_toplevel_unset_fullscreen(W.main->toplevel);
}

void SetTextInput(int) {}

// The compositor's token is used at once for the main window, then the token object is destroyed.
void OnActivationToken(void*, xdg_activation_token_v1* token, const char* text) {
    if (W.activation && W.main) xdg_activation_v1_activate(W.activation, text, W.main->surface);
    xdg_activation_token_v1_destroy(token);
}
const xdg_activation_token_v1_listener kTokenListener = {OnActivationToken};

// With a launcher's token the window is activated at once; without one it asks the compositor for a
// token of its own, tied to the last input, which a compositor may honour or not.
void Raise() {
    if (!W.activation || !W.main) return;
    if (!W.activationToken.empty()) {
        xdg_activation_v1_activate(W.activation, W.activationToken.c_str(), W.main->surface);
        W.activationToken.clear();
    } else {
        xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(W.activation);
        xdg_activation_token_v1_add_listener(token, &kTokenListener, nullptr);
        // The serial ties the request to the last input; it is left out when no input has been
        // seen.
        if (W.seat && W.inputSerial) xdg_activation_token_v1_set_serial(token, W.inputSerial, W.seat);
        xdg_activation_token_v1_set_surface(token, W.main->surface);
        xdg_activation_token_v1_set_app_id(token, kAppId);
        xdg_activation_token_v1_commit(token);
    }
    CheckConnection(wl_display_flush(W.display));
}

void SetTitle(const char16_t* title) {
    SetTitleOf(W.main, title);
}

// This may run on any thread. Each write adds 1 to the eventfd's counter, and one read in DrainFd
// clears it.
void Wake() {
    int fd = WakeFd.load();
    if (fd < 0) return;
    uint64_t one = 1;
    ssize_t ignored = write(fd, &one, sizeof one);
    (void)ignored;
}

// Dialog ids start at 1, since 0 is the main window. A 1 x 1 size is a placeholder that
// FixApartSize replaces at once. An empty area or a lost display returns 0.
int32_t OpenApart(const char16_t* title, const Rect& area) {
    if (Empty(area) || W.lost) return 0;
    WlWindow* w = MakeWindow(W.nextId++, 1, 1);
    FixApartSize(w, area);
    xdg_toplevel_set_parent(w->toplevel, W.main->toplevel);
    SetTitleOf(w, title);
    // A commit without a buffer asks for the first configure; Draw waits for it through
    // configured.
    wl_surface_commit(w->surface);
    W.apart.push_back(w);
    CheckConnection(wl_display_flush(W.display));
    return w->id;
}

void PlaceApart(int32_t id, const Rect& area) {
    WlWindow* w = FindApart(id);
    if (!w || Empty(area)) return;
    // Sizes are compared in device pixels; only a new size needs a commit to carry the new min and
    // max sizes.
    bool resized = area.right - area.left != w->area.right - w->area.left ||
                   area.bottom - area.top != w->area.bottom - w->area.top;
    FixApartSize(w, area);
    MarkAllChanged(w);
    if (resized) wl_surface_commit(w->surface);
    Draw(w);
}

void SetApartTitle(int32_t id, const char16_t* title) {
    if (WlWindow* w = FindApart(id)) SetTitleOf(w, title);
}

void PresentApart(int32_t id, const Canvas* canvas, const Rect& changed) {
    WlWindow* w = FindApart(id);
    if (!w || !canvas || W.lost) return;
    if (w->canvas != canvas) {
        w->canvas = canvas;
        MarkAllChanged(w);
    } else {
        MarkChanged(w, changed);
    }
    Draw(w);
    CheckConnection(wl_display_flush(W.display));
}

void CloseApart(int32_t id) {
    WlWindow* w = FindApart(id);
    if (!w) return;
    // The window leaves the list before it is freed, so FindApart cannot return it.
    W.apart.erase(std::remove(W.apart.begin(), W.apart.end(), w), W.apart.end());
    DestroyWindow(w);
    if (!W.lost) CheckConnection(wl_display_flush(W.display));
}

// Blocks until the compositor has handled every request sent so far and its replies are
// dispatched.
bool Roundtrip() {
    return wl_display_roundtrip(W.display) >= 0;
}

// Also used on a partly built state: each global is checked for null and DestroyWindow accepts
// null. The windows go before the input objects and globals, and the connection is closed last
// before W is reset.
void CloseEverything() {
    WlStopClipboard();
    for (WlWindow* w : W.apart) DestroyWindow(w);
    W.apart.clear();
    DestroyWindow(W.main);
    W.main = nullptr;
    WlReleaseInput();
    for (WlOutput& o : W.outputs) wl_output_destroy(o.output);
    if (W.activation) xdg_activation_v1_destroy(W.activation);
    if (W.fractionalManager) wp_fractional_scale_manager_v1_destroy(W.fractionalManager);
    if (W.viewporter) wp_viewporter_destroy(W.viewporter);
    if (W.decorations) zxdg_decoration_manager_v1_destroy(W.decorations);
    if (W.dataManager) wl_data_device_manager_destroy(W.dataManager);
    if (W.wmBase) xdg_wm_base_destroy(W.wmBase);
    if (W.shm) wl_shm_destroy(W.shm);
    if (W.compositor) wl_compositor_destroy(W.compositor);
    if (W.registry) wl_registry_destroy(W.registry);
    if (W.display) wl_display_disconnect(W.display);
    RemoveSignals();
    int fd = WakeFd.exchange(-1);
    if (fd >= 0) close(fd);
    W = WlState();
}

}  // namespace

// Monotonic milliseconds cut to 32 bits, so the value wraps after about 49.7 days; callers compare
// by unsigned subtraction.
uint32_t WlNowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// A zeroed event with only its type and time set; callers fill in the rest.
BackendEvent WlBlank(BackendEventType type) {
    BackendEvent ev = {};
    ev.type = type;
    ev.timeMs = WlNowMs();
    return ev;
}

void WlQueue(const BackendEvent& ev) {
    W.ready.push_back(ev);
}

// The main window is checked first, then the dialogs; an unknown or null surface gives nullptr.
WlWindow* WlWindowOf(wl_surface* surface) {
    if (!surface) return nullptr;
    if (W.main && W.main->surface == surface) return W.main;
    for (WlWindow* w : W.apart)
        if (w->surface == surface) return w;
    return nullptr;
}

// Surface coordinates are in logical pixels. They are scaled to device pixels, truncated toward
// zero, and shifted by the window's place on the canvas; at scale 1.5, x 10.5 gives 15.
void WlToCanvas(const WlWindow* w, double sx, double sy, int32_t* x, int32_t* y) {
    *x = int32_t(sx * W.scale / kScaleOne) + (w ? w->area.left : 0);
    *y = int32_t(sy * W.scale / kScaleOne) + (w ? w->area.top : 0);
}

// Scale events are queued only after the first configure. Dialogs keep their device area and get
// new logical sizes from it.
void WlUpdateScale() {
    if (!W.main) return;
    int32_t outputScale = 1;
    // Before the compositor says which outputs the window is on, the largest of them all.
    bool any = !W.main->outputs.empty();
    for (const WlOutput& o : W.outputs) {
        bool on = !any || std::find(W.main->outputs.begin(), W.main->outputs.end(), o.output) !=
                              W.main->outputs.end();
        if (on) outputScale = std::max(outputScale, o.scale);
    }
    int32_t fractional = W.main->fractional ? W.main->fractionalScale : 0;
    int32_t scale = WaylandScale(fractional, outputScale);
    if (scale == W.scale) return;
    W.scale = scale;
    if (!W.main->configured) return;  // still starting: getScale and getDisplaySize tell the layer
    BackendEvent ev = WlBlank(kEventScale);
    ev.scale = scale;
    WlQueue(ev);
    BackendEvent resize = WlBlank(kEventResize);
    DeviceSize(W.main, &resize.x, &resize.y);
    W.main->area = {0, 0, resize.x, resize.y};
    WlQueue(resize);
    MarkAllChanged(W.main);
    for (WlWindow* w : W.apart) {
        FixApartSize(w, w->area);
        MarkAllChanged(w);
    }
}

// An absolute WAYLAND_DISPLAY is used as it is, even without XDG_RUNTIME_DIR; otherwise both are
// joined. Only an existing socket counts.
int WaylandDisplayReachable(const char** name) {
    const char* display = getenv("WAYLAND_DISPLAY");
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    std::string path;
    if (display && display[0] == '/') {
        path = display;
    } else {
        if (!runtime || !runtime[0]) return 0;
        if (!display || !display[0]) display = "wayland-0";
        path = std::string(runtime) + "/" + display;
    }
    // name is set even when the stat then fails.
    if (name) *name = display;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) ? 1 : 0;
}

const Backend* CreateWaylandBackend(const WaylandOptions& options) {
    ErrorText[0] = 0;
    if (W.display) {
        SetError("the display is already open", nullptr);
        return nullptr;
    }
    // Leftover state from an earlier session is cleared; the scale starts at one until the outputs
    // or the compositor say otherwise.
    W = WlState();
    W.scale = kScaleOne;
    W.nextId = 1;
    EndingSignal = 0;
    const char* name = nullptr;
    if (!WaylandDisplayReachable(&name)) {
        SetError("no Wayland compositor", "WAYLAND_DISPLAY names no socket");
        return nullptr;
    }
    W.display = wl_display_connect(name);
    if (!W.display) {
        SetError("cannot connect to the Wayland compositor", strerror(errno));
        return nullptr;
    }
    W.registry = wl_display_get_registry(W.display);
    wl_registry_add_listener(W.registry, &kRegistryListener, nullptr);
    // The globals, then what binding them sent (the seat's capabilities, the outputs' scales).
    if (!Roundtrip() || !Roundtrip()) {
        SetError("the Wayland compositor did not answer", nullptr);
        CloseEverything();
        return nullptr;
    }
    // Without these three no window can be shown; every other global is optional.
    if (!W.compositor || !W.shm || !W.wmBase) {
        SetError("the Wayland compositor lacks", !W.compositor ? "wl_compositor"
                                                 : !W.shm      ? "wl_shm"
                                                               : "xdg_wm_base");
        CloseEverything();
        return nullptr;
    }
    // Non-blocking, so neither Wake nor DrainFd can block on it.
    WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    InstallSignals();
    int32_t width = options.width > 0 ? options.width : kDefaultWidth;
    int32_t height = options.height > 0 ? options.height : kDefaultHeight;
    W.main = MakeWindow(0, width, height);
    xdg_toplevel_set_title(W.main->toplevel, options.title ? options.title : "Orvendal");
    xdg_toplevel_set_min_size(W.main->toplevel, kMinWidth, kMinHeight);
    // A commit without a buffer asks for the first configure; the loop below blocks until it
    // arrives.
    wl_surface_commit(W.main->surface);
    // Picks up the outputs' scale before the configure; no events are queued yet, since configured
    // is still 0.
    WlUpdateScale();
    while (!W.main->configured)
        if (wl_display_dispatch(W.display) < 0) {
            SetError("the Wayland compositor went away", nullptr);
            CloseEverything();
            return nullptr;
        }
    // A resize from the first configure is the start's own size.
    W.ready.clear();
    // Any scale and resize events this queues are dropped, because the layer learns both from
    // getScale and getDisplaySize.
    WlUpdateScale();
    W.ready.clear();
    W.main->area = {0, 0, WaylandDeviceLength(W.main->logicalW, W.scale),
                    WaylandDeviceLength(W.main->logicalH, W.scale)};
    WlStartClipboard();
    // The order must match the fields of Backend.
    TheBackend = {"wayland",     GetDisplaySize, GetScale,     WaitEvent, WlNowMs, Present,
                  SetFullScreen, SetTextInput,   Raise,        SetTitle,  Wake,    OpenApart,
                  PlaceApart,    SetApartTitle,  PresentApart, CloseApart};
    return &TheBackend;
}

// Does nothing when no backend is open, so it may be called twice.
void DestroyWaylandBackend() {
    if (!W.display) return;
    CloseEverything();
}

const char* WaylandBackendError() {
    return ErrorText;
}

int WaylandEndingSignal() {
    return EndingSignal;
}

void SetWaylandDisplayLostHandler(void (*onLost)()) {
    LostHandler = onLost;
}

// The token is copied into a std::string. Draw uses it on the first show, and Raise uses it if the
// window was already shown.
void SetWaylandActivationToken(const char* token) {
    W.activationToken = token ? token : "";
}
