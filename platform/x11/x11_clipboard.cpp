// The X11 clipboard backend (see x11_clipboard.h). One Xlib connection and one unmapped window of its
// own; everything runs on the user-interface thread except the watcher (when a wake is given), which
// only polls the connection's descriptor and calls wake; the X11 backend polls the descriptor itself.
// Errors on this connection (a requestor window that went away) are ignored; a broken connection goes
// to the process's I/O error handler like the display's.
#include "platform/x11/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/clipboard.h"
#include "platform/services/clipboard_backend.h"
#include "platform/services/clipboard_text.h"

namespace {

enum AtomId {
    kClipboard,
    kTargets,
    kTimestamp,
    kMultiple,
    kIncr,
    kAtomPair,
    kUtf8String,
    kTextPlainUtf8,
    kTextRtf,
    kApplicationRtf,
    kTextRichtext,
    kClipboardManager,
    kSaveTargets,
    kTimeProbe,
    kSaveProperty,
    kProperty0,
    kProperty1,
    kProperty2,
    kProperty3,
    kAtomCount
};
const char* const kAtomNames[kAtomCount] = {
    "CLIPBOARD",
    "TARGETS",
    "TIMESTAMP",
    "MULTIPLE",
    "INCR",
    "ATOM_PAIR",
    "UTF8_STRING",
    "text/plain;charset=utf-8",
    "text/rtf",
    "application/rtf",
    "text/richtext",
    "CLIPBOARD_MANAGER",
    "SAVE_TARGETS",
    "ORVENDAL_TIME",
    "ORVENDAL_SAVE",
    "ORVENDAL_SELECTION_0",
    "ORVENDAL_SELECTION_1",
    "ORVENDAL_SELECTION_2",
    "ORVENDAL_SELECTION_3",
};
constexpr int kFetchProperties = 4;  // a late answer to an abandoned read lands on another property
constexpr uint32_t kStaleTransferMs = 5000;
// An owner that let a read run out of time is not asked again for this long: a command that reads
// two formats (Append reads the rich text and the text) then waits for it once, not twice.
constexpr uint32_t kSilentOwnerMs = 5000;
const char16_t kRichTextName[] = u"Rich Text Format";

// What a target carries: the program's Unicode text as UTF-8, its rich text as it is, or STRING
// (Latin-1), which is only read.
enum TargetKind { kNotData, kUtf8Text, kRichText, kLatin1Text };

struct OutTransfer {
    Window requestor;
    Atom property, type;
    std::string data;
    size_t sent;
    uint32_t lastMs;
};

struct X11Clip {
    int started, triedOpen;
    std::string displayName;
    int hasDisplayName;
    void (*wake)();
    Display* dpy;
    Window win;
    Atom atoms[kAtomCount];
    Time ownedSince;
    int owning;
    unsigned fetches;
    Window silentOwner;  // an owner that let a read run out of time, and when
    uint32_t silentSinceMs;
    std::vector<OutTransfer> out;
    XErrorHandler previousHandler;
    std::thread watcher;
    std::mutex lock;
    std::condition_variable armedChanged;
    bool armed, stopping;
    int stopPipe[2];
};

X11Clip X = {};

uint32_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

Atom A(AtomId id) {
    return X.atoms[id];
}

int IgnoreOwnErrors(Display* dpy, XErrorEvent* e) {
    if (dpy == X.dpy) return 0;
    return X.previousHandler ? X.previousHandler(dpy, e) : 0;
}

uint32_t RichTextFormat() {
    return RegisterClipboardFormat(kRichTextName);
}

TargetKind KindOf(Atom target) {
    if (target == A(kUtf8String) || target == A(kTextPlainUtf8)) return kUtf8Text;
    if (target == A(kTextRtf) || target == A(kApplicationRtf) || target == A(kTextRichtext)) return kRichText;
    if (target == XA_STRING) return kLatin1Text;
    return kNotData;
}

// ---- The watcher: wakes the loop when the connection has something ----------------------------

void Arm() {
    std::lock_guard<std::mutex> guard(X.lock);
    X.armed = true;
    X.armedChanged.notify_one();
}

void Watch(int fd, int stopFd) {
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(X.lock);
            X.armedChanged.wait(guard, [] { return X.armed || X.stopping; });
            if (X.stopping) return;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        if (fds[0].revents) {
            {
                std::lock_guard<std::mutex> guard(X.lock);
                X.armed = false;
            }
            if (X.wake) X.wake();
        }
    }
}

void StartWatcher() {
    if (!X.wake || X.watcher.joinable() || pipe(X.stopPipe) != 0) return;
    X.stopping = false;
    X.armed = false;
    X.watcher = std::thread(Watch, ConnectionNumber(X.dpy), X.stopPipe[0]);
}

void StopWatcher() {
    if (!X.watcher.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(X.lock);
        X.stopping = true;
        X.armedChanged.notify_one();
    }
    char c = 0;
    while (write(X.stopPipe[1], &c, 1) < 0 && errno == EINTR) {
    }
    X.watcher.join();
    close(X.stopPipe[0]);
    close(X.stopPipe[1]);
}

// ---- The connection ----------------------------------------------------------------------------

bool EnsureOpen() {
    if (X.dpy) return true;
    if (X.triedOpen) return false;
    X.triedOpen = 1;
    X.dpy = XOpenDisplay(X.hasDisplayName ? X.displayName.c_str() : nullptr);
    if (!X.dpy) return false;
    X.previousHandler = XSetErrorHandler(IgnoreOwnErrors);
    XInternAtoms(X.dpy, const_cast<char**>(kAtomNames), kAtomCount, False, X.atoms);
    XSetWindowAttributes attrs = {};
    attrs.event_mask = PropertyChangeMask;
    X.win = XCreateWindow(X.dpy, DefaultRootWindow(X.dpy), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                          CopyFromParent, CWEventMask, &attrs);
    XStoreName(X.dpy, X.win, "Orvendal clipboard");
    XFlush(X.dpy);
    StartWatcher();
    return true;
}

void Dispatch(const XEvent& ev);

// Takes events until one matches, serving the others, until the deadline. Returns whether it came.
template <typename Match>
bool WaitFor(uint32_t deadline, Match match, XEvent* ev) {
    for (;;) {
        while (XPending(X.dpy)) {
            XNextEvent(X.dpy, ev);
            if (match(*ev)) return true;
            Dispatch(*ev);
        }
        int32_t left = int32_t(deadline - NowMs());
        if (left <= 0) return false;
        pollfd fd = {ConnectionNumber(X.dpy), POLLIN, 0};
        poll(&fd, 1, left);
    }
}

// The server's time now, from a property change on our window (CurrentTime when none came soon).
Time ServerTime() {
    XChangeProperty(X.dpy, X.win, A(kTimeProbe), XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XFlush(X.dpy);
    XEvent ev;
    auto probe = [](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == X.win && e.xproperty.atom == A(kTimeProbe);
    };
    return WaitFor(NowMs() + 500, probe, &ev) ? ev.xproperty.time : CurrentTime;
}

// A whole property of a window (8-bit data as bytes; 32-bit items as the longs Xlib gives), added
// to the end of *bytes, and deleted once read when `remove`. Returns false when there is none.
bool ReadProperty(Window w, Atom property, bool remove, Atom* type, int* format, std::string* bytes) {
    unsigned char* data = nullptr;
    unsigned long items = 0, after = 0;
    if (XGetWindowProperty(X.dpy, w, property, 0, 0x1FFFFFFF, remove ? True : False, AnyPropertyType, type,
                           format, &items, &after, &data) != Success) {
        return false;
    }
    size_t unit = *format == 32 ? sizeof(long) : *format == 16 ? sizeof(short) : 1;
    if (data) bytes->append(reinterpret_cast<const char*>(data), items * unit);
    if (data) XFree(data);
    return *type != None;
}

// ---- Serving the program's own data ------------------------------------------------------------

// The program's data for a target, as the bytes that go out; false when it has none.
bool OwnBytes(Atom target, std::string* bytes) {
    size_t size = 0;
    TargetKind kind = KindOf(target);
    if (kind == kUtf8Text) {
        const void* text = ClipboardOwnData(CF_UNICODETEXT, &size);
        if (!text) return false;
        *bytes = Utf16BytesToUtf8(static_cast<const char16_t*>(text), size / 2);
        return true;
    }
    if (kind != kRichText) return false;
    const char* rich = static_cast<const char*>(ClipboardOwnData(RichTextFormat(), &size));
    if (!rich) return false;
    bytes->assign(rich, strnlen(rich, size));
    return true;
}

std::vector<Atom> OwnTargets(bool withSpecial) {
    std::vector<Atom> list;
    if (withSpecial) list = {A(kTargets), A(kTimestamp), A(kMultiple)};
    if (ClipboardOwnData(CF_UNICODETEXT, nullptr)) {
        list.insert(list.end(), {A(kUtf8String), A(kTextPlainUtf8)});
    }
    if (ClipboardOwnData(RichTextFormat(), nullptr)) {
        list.insert(list.end(), {A(kTextRtf), A(kApplicationRtf), A(kTextRichtext)});
    }
    return list;
}

void SendPiece(OutTransfer* t) {
    size_t n = std::min(t->data.size() - t->sent, size_t(kX11ChunkBytes));
    XChangeProperty(X.dpy, t->requestor, t->property, t->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(t->data.data() + t->sent), int(n));
    t->sent += n;
    t->lastMs = NowMs();
}

// Starts an INCR transfer: the requestor reads the size, deletes it, and each deletion asks for the
// next piece; an empty piece ends it.
void StartIncr(Window requestor, Atom property, Atom type, std::string&& bytes) {
    // A requestor that asks again on the same property has given up the transfer there before.
    X.out.erase(std::remove_if(
                    X.out.begin(), X.out.end(),
                    [&](const OutTransfer& t) { return t.requestor == requestor && t.property == property; }),
                X.out.end());
    XSelectInput(X.dpy, requestor, PropertyChangeMask);
    long size = long(bytes.size());
    XChangeProperty(X.dpy, requestor, property, A(kIncr), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&size), 1);
    X.out.push_back({requestor, property, type, std::move(bytes), 0, NowMs()});
}

// Writes the answer for one target to the requestor's property. False when there is none.
bool Convert(Window requestor, Atom target, Atom property) {
    if (target == A(kTargets)) {
        std::vector<Atom> list = OwnTargets(true);
        XChangeProperty(X.dpy, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(list.data()), int(list.size()));
        return true;
    }
    if (target == A(kTimestamp)) {
        long when = long(X.ownedSince);
        XChangeProperty(X.dpy, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&when), 1);
        return true;
    }
    std::string bytes;
    if (!OwnBytes(target, &bytes)) return false;
    Atom type = target == A(kUtf8String) ? A(kUtf8String) : target;
    if (bytes.size() > kX11ChunkBytes) {
        StartIncr(requestor, property, type, std::move(bytes));
    } else {
        XChangeProperty(X.dpy, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    }
    return true;
}

// MULTIPLE: the requestor's property lists target and property pairs; each is converted, and a pair
// that cannot be has its property replaced by None.
bool ConvertMultiple(Window requestor, Atom property) {
    Atom type = None;
    int format = 0;
    std::string raw;
    if (!ReadProperty(requestor, property, false, &type, &format, &raw) || format != 32) return false;
    std::vector<Atom> pairs(raw.size() / sizeof(long));
    for (size_t i = 0; i < pairs.size(); i++) pairs[i] = Atom(reinterpret_cast<const long*>(raw.data())[i]);
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == A(kMultiple) || pairs[i + 1] == None || !Convert(requestor, pairs[i], pairs[i + 1])) {
            pairs[i + 1] = None;
        }
    }
    XChangeProperty(X.dpy, requestor, property, A(kAtomPair), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(pairs.data()), int(pairs.size()));
    return true;
}

void Answer(const XSelectionRequestEvent& r) {
    XSelectionEvent reply = {};
    reply.type = SelectionNotify;
    reply.display = X.dpy;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.property = None;
    reply.time = r.time;
    // A requestor of the old kind names no property: the target is used.
    Atom property = r.property != None ? r.property : r.target;
    bool current = r.time == CurrentTime || X.ownedSince == CurrentTime || r.time >= X.ownedSince;
    if (r.selection == A(kClipboard) && X.owning && current) {
        bool done = r.target == A(kMultiple) ? r.property != None && ConvertMultiple(r.requestor, property)
                                             : Convert(r.requestor, r.target, property);
        if (done) reply.property = property;
    }
    XSendEvent(X.dpy, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
}

// A requestor deleted a property: the next piece of the transfer going to it, or its end.
void Continue(const XPropertyEvent& p) {
    for (size_t i = 0; i < X.out.size(); i++) {
        OutTransfer& t = X.out[i];
        if (t.requestor != p.window || t.property != p.atom) continue;
        bool last = t.sent == t.data.size();
        SendPiece(&t);  // the last one is empty
        if (last) X.out.erase(X.out.begin() + long(i));
        return;
    }
}

void DropStaleTransfers() {
    uint32_t now = NowMs();
    X.out.erase(std::remove_if(X.out.begin(), X.out.end(),
                               [now](const OutTransfer& t) { return now - t.lastMs > kStaleTransferMs; }),
                X.out.end());
}

void Dispatch(const XEvent& ev) {
    switch (ev.type) {
        case SelectionRequest:
            Answer(ev.xselectionrequest);
            break;
        case SelectionClear:
            if (ev.xselectionclear.selection == A(kClipboard)) X.owning = 0;
            break;
        case PropertyNotify:
            if (ev.xproperty.state == PropertyDelete && ev.xproperty.window != X.win) Continue(ev.xproperty);
            break;
        default:
            break;
    }
}

// ---- Reading another program's data ------------------------------------------------------------

// Asks the owner to convert the clipboard to `target` and takes the answer, whole (through INCR
// when the owner sends it in pieces), before the deadline.
bool Transfer(Atom target, uint32_t deadline, Atom* type, std::string* out) {
    Atom property = A(AtomId(kProperty0 + X.fetches++ % kFetchProperties));
    XDeleteProperty(X.dpy, X.win, property);
    XConvertSelection(X.dpy, A(kClipboard), target, property, X.win, CurrentTime);
    XFlush(X.dpy);
    XEvent ev;
    auto answered = [&](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == X.win &&
               e.xselection.selection == A(kClipboard) && e.xselection.target == target &&
               (e.xselection.property == property || e.xselection.property == None);
    };
    if (!WaitFor(deadline, answered, &ev) || ev.xselection.property == None) return false;
    int format = 0;
    out->clear();
    if (!ReadProperty(X.win, property, true, type, &format, out)) return false;
    if (*type != A(kIncr)) return true;
    out->clear();
    auto piece = [&](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == X.win && e.xproperty.atom == property &&
               e.xproperty.state == PropertyNewValue;
    };
    for (;;) {
        Atom partType = None;
        size_t before = out->size();
        if (!WaitFor(deadline, piece, &ev)) return false;
        if (!ReadProperty(X.win, property, true, &partType, &format, out)) continue;
        if (out->size() == before) return true;  // the empty piece ends it
        *type = partType;
    }
}

// The targets the owner offers, or an empty list when it did not say in time.
std::vector<Atom> OfferedTargets(uint32_t deadline) {
    Atom type = None;
    std::string raw;
    std::vector<Atom> list;
    if (!Transfer(A(kTargets), deadline, &type, &raw)) return list;
    for (size_t i = 0; i + sizeof(long) <= raw.size(); i += sizeof(long)) {
        list.push_back(Atom(*reinterpret_cast<const long*>(raw.data() + i)));
    }
    return list;
}

// The first target, in the order of our preference, that the owner offers for the format; None.
Atom ChooseTarget(uint32_t format, uint32_t deadline) {
    static const AtomId kText[] = {kUtf8String, kTextPlainUtf8};
    static const AtomId kRich[] = {kTextRtf, kApplicationRtf, kTextRichtext};
    bool text = format == CF_UNICODETEXT;
    if (!text && format != RichTextFormat()) return None;
    const AtomId* wanted = text ? kText : kRich;
    size_t count = text ? std::size(kText) : std::size(kRich);
    std::vector<Atom> offered = OfferedTargets(deadline);
    auto has = [&](Atom a) { return std::find(offered.begin(), offered.end(), a) != offered.end(); };
    for (size_t i = 0; i < count; i++) {
        if (has(A(wanted[i]))) return A(wanted[i]);
    }
    return text && has(XA_STRING) ? XA_STRING : None;
}

bool OtherOwner() {
    Window owner = XGetSelectionOwner(X.dpy, A(kClipboard));
    if (owner != X.win) X.owning = 0;
    return owner != X.win;
}

// ---- The backend's operations ------------------------------------------------------------------

void Publish() {
    if (!EnsureOpen()) return;
    if (ClipboardOwnFormats(nullptr, 0) == 0) {
        if (X.owning) XSetSelectionOwner(X.dpy, A(kClipboard), None, X.ownedSince);
        X.owning = 0;
        XFlush(X.dpy);
        return;
    }
    X.ownedSince = ServerTime();
    XSetSelectionOwner(X.dpy, A(kClipboard), X.win, X.ownedSince);
    X.owning = XGetSelectionOwner(X.dpy, A(kClipboard)) == X.win;
    XFlush(X.dpy);
}

// Another program's data, or no data at all when nobody owns the clipboard: the program's own
// contents count only while it owns the selection.
int Foreign() {
    return EnsureOpen() && OtherOwner() ? 1 : 0;
}

// Whether the clipboard's owner may be asked: there is one, and it has not just let a read time out.
bool OwnerMayBeAsked(Window* owner) {
    *owner = XGetSelectionOwner(X.dpy, A(kClipboard));
    if (*owner == None) return false;
    return *owner != X.silentOwner || NowMs() - X.silentSinceMs >= kSilentOwnerMs;
}

// After a read that failed: an owner that used up the whole time is remembered as silent.
void NoteSilence(Window owner, uint32_t deadline) {
    if (int32_t(NowMs() - deadline) < 0) return;
    X.silentOwner = owner;
    X.silentSinceMs = NowMs();
}

int Fetch(uint32_t format, void** data, size_t* size) {
    *data = nullptr;
    *size = 0;
    Window owner = None;
    if (!EnsureOpen() || !OwnerMayBeAsked(&owner)) return -1;
    uint32_t deadline = NowMs() + kX11FetchTimeoutMs;
    Atom target = ChooseTarget(format, deadline);
    Atom type = None;
    std::string bytes;
    if (target == None || !Transfer(target, deadline, &type, &bytes)) {
        NoteSilence(owner, deadline);
        return -1;
    }
    // Text comes as UTF-8 (or Latin-1) and is held as UTF-16 with its zero unit.
    bool text = format == CF_UNICODETEXT;
    size_t n = text ? (bytes.size() + 1) * sizeof(char16_t) : bytes.size();
    *data = malloc(n ? n : 1);
    if (!*data) return -1;
    if (text) {
        auto* units = static_cast<char16_t*>(*data);
        size_t length = bytes.size();
        if (KindOf(target) == kLatin1Text) {
            for (size_t i = 0; i < length; i++) units[i] = uint8_t(bytes[i]);
        } else {
            length = Utf8ToUtf16Units(bytes.data(), bytes.size(), units);
        }
        units[length] = 0;
        n = (length + 1) * sizeof(char16_t);
    } else if (n) {
        memcpy(*data, bytes.data(), n);
    }
    *size = n;
    return 0;
}

int Offers(uint32_t format) {
    Window owner = None;
    if (!EnsureOpen() || !OwnerMayBeAsked(&owner)) return 0;
    uint32_t deadline = NowMs() + kX11FetchTimeoutMs;
    if (ChooseTarget(format, deadline) != None) return 1;
    NoteSilence(owner, deadline);
    return 0;
}

const ClipboardBackend kX11Backend = {"x11", Publish, Foreign, Fetch, Offers};

// The program's data to a clipboard manager: it reads the listed targets from us (often through
// MULTIPLE) and answers when it has them.
void HandOver() {
    if (!X.owning || XGetSelectionOwner(X.dpy, A(kClipboard)) != X.win) return;
    if (XGetSelectionOwner(X.dpy, A(kClipboardManager)) == None) return;
    std::vector<Atom> targets = OwnTargets(false);
    XChangeProperty(X.dpy, X.win, A(kSaveProperty), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(targets.data()), int(targets.size()));
    XConvertSelection(X.dpy, A(kClipboardManager), A(kSaveTargets), A(kSaveProperty), X.win, CurrentTime);
    XFlush(X.dpy);
    XEvent ev;
    auto saved = [](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.selection == A(kClipboardManager) &&
               e.xselection.target == A(kSaveTargets);
    };
    WaitFor(NowMs() + kX11HandOverTimeoutMs, saved, &ev);
}

}  // namespace

void StartX11Clipboard(const char* displayName, void (*wake)()) {
    StopX11Clipboard(0);
    X.started = 1;
    X.triedOpen = 0;
    X.hasDisplayName = displayName != nullptr;
    X.displayName = displayName ? displayName : "";
    X.wake = wake;
    SetClipboardBackend(&kX11Backend);
}

void PumpX11Clipboard() {
    if (!X.dpy) return;
    XEvent ev;
    while (XPending(X.dpy)) {
        XNextEvent(X.dpy, &ev);
        Dispatch(ev);
    }
    if (!X.out.empty()) DropStaleTransfers();
    Arm();
}

int X11ClipboardFd() {
    return X.dpy ? ConnectionNumber(X.dpy) : -1;
}

int X11ClipboardOwned() {
    return X.owning;
}

void StopX11Clipboard(int handOver) {
    if (!X.started) return;
    if (GetClipboardBackend() == &kX11Backend) SetClipboardBackend(nullptr);
    if (X.dpy) {
        if (handOver) HandOver();
        StopWatcher();
        XDestroyWindow(X.dpy, X.win);
        XCloseDisplay(X.dpy);
        // Another handler installed after ours stays.
        XErrorHandler current = XSetErrorHandler(X.previousHandler);
        if (current != IgnoreOwnErrors) XSetErrorHandler(current);
    }
    X.dpy = nullptr;
    X.out.clear();
    X.owning = 0;
    X.started = 0;
}
