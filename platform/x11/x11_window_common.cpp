// Presenting into X windows and the properties every window of the program carries. See
// x11_internal.h.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/native/present.h"
#include "platform/services/system.h"
#include "platform/x11/x11_internal.h"

// The connection state every X11 file shares; as a global it starts zeroed, so shmChecked,
// shmUsable and shmPending all begin at 0.
X11Connection XC;

namespace {

int ShmFailed = 0;

// Installed only around XShmAttach, so an attach the server refuses sets ShmFailed instead of
// reaching the program's error handler.
int NoteShmError(Display*, XErrorEvent*) {
    ShmFailed = 1;
    return 0;
}

// Whether the server can read our shared memory: it has MIT-SHM and runs on this machine (attaching
// fails otherwise). Asked once, at the first present.
bool ShmUsable() {
    // XShmQueryExtension only says the extension exists; whether the server can really read our
    // memory shows at the first attach, and MakeSharedImage clears shmUsable when it cannot, so
    // every later image is plain.
    if (XC.shmChecked) return XC.shmUsable;
    XC.shmChecked = 1;
    XC.shmUsable = XShmQueryExtension(XC.dpy) ? 1 : 0;
    return XC.shmUsable;
}

bool MakeSharedImage(X11Image* img, int32_t w, int32_t h) {
    img->image = XShmCreateImage(XC.dpy, XC.visual, unsigned(XC.depth), ZPixmap, nullptr, &img->shm,
                                 unsigned(w), unsigned(h));
    if (!img->image) return false;
    // The segment holds bytes_per_line * h bytes, the stride the server's format chose; a failed
    // shmget or shmat removes what was made and turns shared images off for the connection.
    img->shm.shmid = shmget(IPC_PRIVATE, size_t(img->image->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
    if (img->shm.shmid >= 0) img->shm.shmaddr = static_cast<char*>(shmat(img->shm.shmid, nullptr, 0));
    if (img->shm.shmid < 0 || img->shm.shmaddr == reinterpret_cast<char*>(-1)) {
        if (img->shm.shmid >= 0) shmctl(img->shm.shmid, IPC_RMID, nullptr);
        XDestroyImage(img->image);
        img->image = nullptr;
        XC.shmUsable = 0;
        return false;
    }
    img->image->data = img->shm.shmaddr;
    img->shm.readOnly = True;
    ShmFailed = 0;
    // The handler is swapped for the attach, and XSync makes any error arrive before the old
    // handler comes back.
    XErrorHandler old = XSetErrorHandler(NoteShmError);
    XShmAttach(XC.dpy, &img->shm);
    XSync(XC.dpy, False);
    XSetErrorHandler(old);
    // The segment goes once both sides let go of it, also when the program ends abruptly.
    shmctl(img->shm.shmid, IPC_RMID, nullptr);
    if (ShmFailed) {
        shmdt(img->shm.shmaddr);
        XDestroyImage(img->image);
        img->image = nullptr;
        XC.shmUsable = 0;
        return false;
    }
    img->shared = 1;
    return true;
}

// Four bytes a pixel with 32-bit padding; bytes_per_line 0 lets Xlib work out the stride, e.g. 100
// x 50 takes 20000 bytes.
bool MakePlainImage(X11Image* img, int32_t w, int32_t h) {
    auto* data = static_cast<char*>(malloc(size_t(w) * size_t(h) * 4));
    if (!data) return false;
    img->image = XCreateImage(XC.dpy, XC.visual, unsigned(XC.depth), ZPixmap, 0, data, unsigned(w),
                              unsigned(h), 32, 0);
    if (!img->image) {
        free(data);
        return false;
    }
    img->shared = 0;
    return true;
}

// A same-sized image is reused; otherwise the old one goes and a shared image is tried before a
// plain one. A zero or negative size leaves the image freed and returns false.
bool FitImage(X11Image* img, int32_t w, int32_t h) {
    if (img->image && img->width == w && img->height == h) return true;
    FreeX11Image(img);
    if (w <= 0 || h <= 0) return false;
    if (!(ShmUsable() && MakeSharedImage(img, w, h)) && !MakePlainImage(img, w, h)) return false;
    img->width = w;
    img->height = h;
    return true;
}

}  // namespace

// A shared image still being read by the server is waited for before detaching, so the server
// never reads a released segment; the struct is zeroed afterwards, so image is nullptr again.
void FreeX11Image(X11Image* img) {
    if (!img->image) return;
    if (img->shared) {
        if (XC.shmPending) XSync(XC.dpy, False);
        XC.shmPending = 0;
        XShmDetach(XC.dpy, &img->shm);
        XDestroyImage(img->image);
        shmdt(img->shm.shmaddr);
    } else {
        XDestroyImage(img->image);  // frees the pixels too
    }
    *img = {};
}

void PutCanvasArea(X11Image* img, Window window, const Canvas* canvas, const Rect& area, int32_t originX,
                   int32_t originY, int32_t width, int32_t height) {
    if (!FitImage(img, width, height)) return;
    // The server may still be reading the shared picture from the last put: wait for it first.
    if (img->shared && XC.shmPending) XSync(XC.dpy, False);
    // Cleared for plain images too: the XSync above, or the absence of a shared put, leaves
    // nothing outstanding.
    XC.shmPending = 0;
    XImage* im = img->image;
    PixelMasks masks = {uint32_t(im->red_mask), uint32_t(im->green_mask), uint32_t(im->blue_mask)};
    // The returned rectangle is the part written, in window coordinates; when it is empty there is
    // nothing to send.
    Rect r = CopyCanvasToBuffer(canvas, area, originX, originY, reinterpret_cast<uint8_t*>(im->data), width,
                                height, im->bytes_per_line, masks);
    if (RectEmpty(r)) return;
    unsigned w = unsigned(r.right - r.left), h = unsigned(r.bottom - r.top);
    if (img->shared) {
        // No completion event is asked for: the XSync at the next put or free is the wait.
        XShmPutImage(XC.dpy, window, XC.gc, im, r.left, r.top, r.left, r.top, w, h, False);
        XC.shmPending = 1;
    } else {
        XPutImage(XC.dpy, window, XC.gc, im, r.left, r.top, r.left, r.top, w, h);
    }
    // Sends the requests now without waiting for the server.
    XFlush(XC.dpy);
}

void ClearWindowWhite(Window window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    // This changes the shared GC's foreground, which stays white for later fills that do not set
    // it.
    XSetForeground(XC.dpy, XC.gc, WhitePixel(XC.dpy, XC.screen));
    XFillRectangle(XC.dpy, window, XC.gc, x, y, unsigned(width), unsigned(height));
}

void SetCommonProperties(Window window) {
    XClassHint hint;
    // Local arrays because XClassHint takes non-const char pointers.
    char name[] = "orvendal", cls[] = "Orvendal";
    hint.res_name = name;
    hint.res_class = cls;
    XSetClassHint(XC.dpy, window, &hint);
    long pid = long(getpid());
    XChangeProperty(XC.dpy, window, XC.atoms[kAtomNetWmPid], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    char host[256];
    if (gethostname(host, sizeof host) == 0) {
        // Terminates the name when gethostname filled the whole buffer.
        host[sizeof host - 1] = 0;
        XChangeProperty(XC.dpy, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<unsigned char*>(host), int(strlen(host)));
    }
    Atom protocols[] = {XC.atoms[kAtomWmDeleteWindow], XC.atoms[kAtomNetWmPing]};
    XSetWMProtocols(XC.dpy, window, protocols, 2);
}

void SetWindowTitle(Window window, const char16_t* utf16, const char* utf8) {
    char buffer[1024];
    if (utf16) {
        Utf16ToUtf8(utf16, buffer, int(sizeof buffer));
        utf8 = buffer;
    }
    if (!utf8) utf8 = "";
    int n = int(strlen(utf8));
    // WM_NAME is typed STRING when every byte is below 0x80 and UTF8_STRING otherwise;
    // _NET_WM_NAME is always UTF8_STRING.
    bool ascii = true;
    for (int i = 0; i < n; i++)
        if (static_cast<unsigned char>(utf8[i]) >= 0x80) ascii = false;
    auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    XChangeProperty(XC.dpy, window, XA_WM_NAME, ascii ? XA_STRING : XC.atoms[kAtomUtf8String], 8,
                    PropModeReplace, bytes, n);
    XChangeProperty(XC.dpy, window, XC.atoms[kAtomNetWmName], XC.atoms[kAtomUtf8String], 8, PropModeReplace,
                    bytes, n);
}

namespace {

int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// The window that `owner`'s _NET_SUPPORTING_WM_CHECK names, or None.
Window CheckWindow(Window owner) {
    // Only a single 32-bit window value counts; any other type, format or count gives None.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(XC.dpy, owner, XC.atoms[kAtomNetSupportingWmCheck], 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        named = Window(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return named;
}

}  // namespace

int WindowManagerRuns() {
    // A manager that ended leaves the root's property behind, naming a window that is gone: the
    // error that makes is ignored.
    XSync(XC.dpy, False);
    XErrorHandler old = XSetErrorHandler(IgnoreXError);
    Window manager = CheckWindow(XC.root);
    // A manager counts as running only when the root names a window whose own property names
    // itself; a stale root property naming a destroyed window fails the second check.
    int runs = manager != None && CheckWindow(manager) == manager;
    XSync(XC.dpy, False);
    XSetErrorHandler(old);
    return runs;
}

void FocusWindow(Window window) {
    // A window that is not viewable yet (just mapped) makes BadMatch, which is let go.
    XSync(XC.dpy, False);
    XErrorHandler old = XSetErrorHandler(IgnoreXError);
    XSetInputFocus(XC.dpy, window, RevertToParent, CurrentTime);
    // Syncing before restoring the handler makes a BadMatch from the focus request arrive while it
    // is still ignored.
    XSync(XC.dpy, False);
    XSetErrorHandler(old);
}
