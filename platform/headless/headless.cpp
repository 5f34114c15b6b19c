// The headless backend: a queue of scripted events and waits on a fake clock, a copy of what was
// presented (the "screen" that snapshots show), and a record of the requests the layer made.
#include "platform/headless/headless.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/services/system.h"
#include "platform/window/menu.h"
#include "platform/window/msgbox.h"
#include "platform/window/scale.h"
#include "platform/window/window.h"

namespace {

// Kinds of queued script item: an event to deliver, a wait on the fake clock, a snapshot, a fake
// date or a fake time zone.
enum ItemKind { kItemEvent, kItemWait, kItemSnapshot, kItemClock, kItemZone };

// One queued item; only the fields its kind needs are read: ev for events, ms for waits, name for
// snapshots and zones, moment for clock items.
struct Item {
    ItemKind kind;
    BackendEvent ev;
    // For a wait, the milliseconds still to pass; WaitEvent lowers it when a timeout ends part-way
    // through the wait.
    uint32_t ms;
    std::string name;
    LocalDateTime moment;
};

// All the backend's state, shared by the backend callbacks and the Headless functions; the single
// instance H lives for the whole process and ResetHeadless returns it to its start values.
struct Headless {
    int32_t width = 240, height = 320;  // device pixels
    int32_t scale = kScaleOne;          // what getScale reports
    // The fake clock in milliseconds; it moves only through waits, through timeouts once the
    // script is used up, and through HeadlessAdvanceClock.
    uint32_t now = 0;
    std::deque<Item> items;
    HeadlessRecord record = {};
    // Copy of the pixels presented so far, created at the first present; snapshots prefer it to
    // the layer's canvas.
    Canvas* screen = nullptr;
    std::string folder;
    bool fakedTime = false;  // a script set the date or the zone; a reset gives the real ones back
};

Headless H;

void GetDisplaySize(int32_t* w, int32_t* h) {
    *w = H.width;
    *h = H.height;
}

// Relative names are joined to a folder: the one set by HeadlessSetSnapshotFolder, else
// ORVENDAL_TEST_OUT, else the build's fallback; absolute and empty names are used as given.
// Success shows only as a rise in record.snapshotsWritten, which HeadlessSnapshot compares.
void WriteSnapshot(const std::string& name) {
    std::string path = name;
    if (!name.empty() && name[0] != '/') {
        std::string folder = H.folder;
        if (folder.empty()) {
            const char* env = std::getenv("ORVENDAL_TEST_OUT");
            folder = env && env[0] ? env : ORV_SNAPSHOT_FALLBACK_DIR;
        }
        // An existing folder makes this call fail harmlessly; whether the snapshot worked is
        // decided by the PNG write below.
        mkdir(folder.c_str(), 0777);
        path = folder + "/" + name;
    }
    // Before the first present there is no copy, so the layer's own canvas is written.
    const Canvas* c = H.screen ? H.screen : LayerCanvas();
    if (c && WriteCanvasPng(c, path.c_str()) == 0) H.record.snapshotsWritten++;
}

// Hands out the script one item at a time as the layer waits: timeoutMs below 0 waits forever, 0
// only polls, a positive value bounds the wait on the fake clock. Returns 1 with an event in ev, 0
// on timeout, and -1 when waiting forever with the script used up.
int WaitEvent(BackendEvent* ev, int32_t timeoutMs) {
    while (!H.items.empty()) {
        Item& it = H.items.front();
        if (it.kind == kItemWait) {
            // A wait that fits in the timeout is used up whole and the loop goes on; with timeout
            // 100 and waits of 30 then 50, the clock gains 80 and 20 ms of timeout remain for what
            // follows.
            if (timeoutMs < 0 || uint32_t(timeoutMs) >= it.ms) {
                H.now += it.ms;
                if (timeoutMs > 0) timeoutMs -= int32_t(it.ms);
                H.items.pop_front();
                continue;
            }
            // The wait outlasts the timeout: the clock moves by the timeout only and the rest
            // stays queued, so a wait of 500 with timeout 200 leaves 300; a poll (timeout 0) moves
            // nothing.
            H.now += uint32_t(timeoutMs);
            it.ms -= uint32_t(timeoutMs);
            return 0;
        }
        // Date and zone items take effect at once and are never seen by the layer; fakedTime tells
        // ResetHeadless to restore the real ones.
        if (it.kind == kItemClock || it.kind == kItemZone) {
            if (it.kind == kItemClock)
                SetFakeClock(&it.moment);
            else
                SetFakeTimeZone(it.name.c_str());
            H.fakedTime = true;
            H.items.pop_front();
            continue;
        }
        if (it.kind == kItemSnapshot) {
            // A snapshot shows the screen once the layer has nothing left to draw, which is when it
            // waits rather than looks.
            if (timeoutMs == 0) return 0;
            WriteSnapshot(it.name);
            H.items.pop_front();
            continue;
        }
        *ev = it.ev;
        // Each event is stamped with the fake clock at delivery, so the waits queued before it
        // decide its time.
        ev->timeMs = H.now;
        // Resize and scale events also change what GetDisplaySize and GetScale report, so the
        // layer reading them while handling the event sees the new values.
        if (ev->type == kEventResize) {
            H.width = ev->x;
            H.height = ev->y;
        }
        if (ev->type == kEventScale) H.scale = ev->scale;
        H.items.pop_front();
        return 1;
    }
    // With the script over, only time passes: a layer waiting for a timer gets it.
    if (timeoutMs < 0) return -1;
    // The clock moves by the whole timeout, so a timer due within it is found due.
    H.now += uint32_t(timeoutMs);
    return 0;
}

uint32_t NowMs() {
    return H.now;
}

// Counts the call and copies only the rows and columns inside area into H.screen, 4 bytes a pixel,
// so pixels outside keep what earlier presents left; a canvas of another size makes the copy
// resized first.
void Present(const Canvas* canvas, const Rect& area) {
    H.record.presents++;
    H.record.lastPresent = area;
    // If the copy cannot be created the present is still counted but nothing is kept.
    if (!H.screen) H.screen = CreateCanvas(canvas->width, canvas->height);
    if (!H.screen) return;
    if (H.screen->width != canvas->width || H.screen->height != canvas->height)
        ResizeCanvas(H.screen, canvas->width, canvas->height);
    for (int32_t y = area.top; y < area.bottom; y++)
        std::memcpy(H.screen->pixels + size_t(y) * canvas->width + area.left,
                    canvas->pixels + size_t(y) * canvas->width + area.left,
                    size_t(area.right - area.left) * 4);
}

void SetFullScreenState(int on) {
    H.record.fullScreen = on;
}
void SetTextInputState(int on) {
    H.record.textInput = on;
}
void Raise() {
    H.record.raises++;
}
void SetTitle(const char16_t* title) {
    // A null title is recorded as empty; the UTF-8 text is bounded by the size of record.title.
    Utf16ToUtf8(title ? title : u"", H.record.title, int(sizeof H.record.title));
}
// Nothing to wake: WaitEvent never blocks.
void Wake() {}
int32_t GetScale() {
    return H.scale;
}

// Every window is drawn inside the one display: no windows of their own.
const Backend kHeadless = {
    "headless",        GetDisplaySize, GetScale, WaitEvent, NowMs,   Present, SetFullScreenState,
    SetTextInputState, Raise,          SetTitle, Wake,      nullptr, nullptr, nullptr,
    nullptr,           nullptr};

// ---- Scripts -----------------------------------------------------------------------------------

BackendEvent Event(BackendEventType type) {
    // Zero-filled, so every field the event type does not use is 0.
    BackendEvent ev = {};
    ev.type = type;
    return ev;
}

// touch is 1 for a finger and 0 for the mouse; button is 1 for the left button held and 0 for
// none.
BackendEvent Pointer(BackendEventType type, int32_t x, int32_t y, int touch, int button) {
    BackendEvent ev = Event(type);
    ev.x = x;
    ev.y = y;
    ev.touch = touch;
    ev.button = button;
    return ev;
}

// Strips leading modifiers at each '+' (ctrl, alt, shift, any case), failing on any other; a '+'
// in last place is kept as the key, so "ctrl++" means ctrl with key "+". The rest is matched
// against kExtra, else read by ParseShortcutLabel and merged with the modifiers:
// "ctrl+shift+PageUp" gives kModCtrl|kModShift and VK_PRIOR.
bool ParseKey(const std::string& name, uint32_t* mods, int32_t* vk) {
    static const struct {
        const char* name;
        int32_t vk;
    } kExtra[] = {{"Return", VK_RETURN}, {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT}, {"Apps", VK_APPS}};
    std::string key = name;
    uint32_t extraMods = 0;
    for (;;) {
        size_t plus = key.find('+');
        if (plus == std::string::npos || plus + 1 == key.size()) break;
        std::string m = key.substr(0, plus);
        for (char& c : m) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (m == "ctrl")
            extraMods |= kModCtrl;
        else if (m == "alt")
            extraMods |= kModAlt;
        else if (m == "shift")
            extraMods |= kModShift;
        else
            return false;
        key = key.substr(plus + 1);
    }
    for (const auto& e : kExtra) {
        if (strcasecmp(key.c_str(), e.name) == 0) {
            *mods = extraMods;
            *vk = e.vk;
            return true;
        }
    }
    char16_t wide[64];
    Utf8ToUtf16(key.c_str(), wide, 64);
    if (ParseShortcutLabel(wide, mods, vk) != 0) return false;
    *mods |= extraMods;
    return true;
}

// "U+" with hex digits gives a code point directly, refusing 0, values above 0x10FFFF and any
// trailing non-hex character; otherwise the argument must be exactly one character, one UTF-16
// unit or a surrogate pair.
bool ParseChar(const std::string& arg, char32_t* out) {
    if (arg.size() > 2 && (arg[0] == 'U' || arg[0] == 'u') && arg[1] == '+') {
        char* end;
        unsigned long v = std::strtoul(arg.c_str() + 2, &end, 16);
        if (*end || v == 0 || v > 0x10FFFF) return false;
        *out = char32_t(v);
        return true;
    }
    char16_t wide[8];
    int n = Utf8ToUtf16(arg.c_str(), wide, 8);
    if (n == 1) {
        *out = wide[0];
        return true;
    }
    if (n == 2 && wide[0] >= 0xD800 && wide[0] < 0xDC00) {
        *out = 0x10000 + ((char32_t(wide[0]) - 0xD800) << 10) + (wide[1] - 0xDC00);
        return true;
    }
    return false;
}

// Queues one text event per character, joining surrogate pairs as ParseChar does; the buffer has
// one UTF-16 unit per input byte plus one, enough because UTF-8 never takes fewer bytes than
// UTF-16 takes units.
void AddText(const std::string& text, std::vector<Item>* out) {
    std::vector<char16_t> wide(text.size() + 1);
    int n = Utf8ToUtf16(text.c_str(), wide.data(), int(wide.size()));
    for (int i = 0; i < n; i++) {
        char32_t c = wide[size_t(i)];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n)
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[size_t(++i)] - 0xDC00);
        BackendEvent ev = Event(kEventText);
        ev.ch = c;
        out->push_back({kItemEvent, ev, 0, "", {}});
    }
}

// 0 Sunday .. 6 Saturday (Sakamoto's method, Gregorian calendar).
int Weekday(int y, int m, int d) {
    static const int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as months of the previous year, which puts the leap day at the
    // end of the counting year.
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + kOffsets[m - 1] + d) % 7;
}

// Which pointer is held, carried between the lines of one script so a "move" after "press" reports
// the button down; HeadlessLoadScript starts a fresh one per call.
struct ScriptState {
    int mouseDown = 0;
    int fingerDown = 0;
};

// One line; false when it cannot be read.
bool ParseLine(const std::string& line, ScriptState* st, std::vector<Item>* out, std::vector<int>* answers) {
    char word[32] = "", arg[256] = "";
    int x = 0, y = 0, a = 0, b = 0, n = 0;
    if (std::sscanf(line.c_str(), "%31s", word) != 1 || word[0] == '#') return true;
    std::string w = word;
    auto ev = [&](const BackendEvent& e) { out->push_back({kItemEvent, e, 0, "", {}}); };
    bool finger = w == "finger";
    // Points just past the first word, found by searching the line for it.
    const char* rest = line.c_str() + line.find(word) + w.size();
    if (finger) {
        // The second word replaces w, so the press, release and move branches below handle it with
        // finger set.
        if (std::sscanf(rest, "%31s %d %d", word, &x, &y) != 3) return false;
        w = word;
        if (w != "press" && w != "release" && w != "move") return false;
    } else if (w == "press" || w == "release" || w == "move" || w == "tap" || w == "touch" || w == "hover") {
        if (std::sscanf(rest, "%d %d", &x, &y) != 2) return false;
    }
    // Refers to the finger state or the mouse state, chosen by the prefix; tap and touch leave
    // both unchanged.
    int& held = finger ? st->fingerDown : st->mouseDown;
    if (w == "tap" || w == "touch") {
        int t = w == "touch";
        ev(Pointer(kEventPointerDown, x, y, t, 1));
        ev(Pointer(kEventPointerUp, x, y, t, 1));
    } else if (w == "press") {
        held = 1;
        ev(Pointer(kEventPointerDown, x, y, finger, 1));
    } else if (w == "release") {
        held = 0;
        ev(Pointer(kEventPointerUp, x, y, finger, 1));
    } else if (w == "move") {
        ev(Pointer(kEventPointerMove, x, y, finger, held ? 1 : 0));
    } else if (w == "hover") {
        ev(Pointer(kEventPointerMove, x, y, 0, 0));
    } else if (w == "leave") {
        ev(Event(kEventPointerLeave));
    } else if (w == "drag") {
        // N defaults to 8; each move goes i/N of the way, so (0,0) to (80,40) in 8 steps moves
        // through (10,5), (20,10) and on to (80,40) before the finger lifts there.
        int got = std::sscanf(rest, "%d %d %d %d %d", &x, &y, &a, &b, &n);
        if (got < 4) return false;
        if (got < 5) n = 8;
        if (n < 1 || n > 1000) return false;
        ev(Pointer(kEventPointerDown, x, y, 1, 1));
        for (int i = 1; i <= n; i++)
            ev(Pointer(kEventPointerMove, x + (a - x) * i / n, y + (b - y) * i / n, 1, 1));
        ev(Pointer(kEventPointerUp, a, b, 1, 1));
    } else if (w == "key" || w == "keydown" || w == "keyup") {
        uint32_t mods;
        int32_t vk;
        if (std::sscanf(rest, "%255s", arg) != 1 || !ParseKey(arg, &mods, &vk)) return false;
        BackendEvent down = Event(kEventKeyDown);
        down.vk = vk;
        down.mods = mods;
        BackendEvent up = down;
        up.type = kEventKeyUp;
        // "key" sends both events, "keydown" only the press, "keyup" only the release.
        if (w != "keyup") ev(down);
        if (w != "keydown") ev(up);
    } else if (w == "char") {
        char32_t c;
        if (std::sscanf(rest, "%255s", arg) != 1 || !ParseChar(arg, &c)) return false;
        BackendEvent e = Event(kEventText);
        e.ch = c;
        ev(e);
    } else if (w == "text") {
        std::string t = rest;
        size_t start = t.find_first_not_of(" \t");
        // Only the blanks and tabs after the word are dropped, so spaces inside the text are
        // typed.
        AddText(start == std::string::npos ? "" : t.substr(start), out);
    } else if (w == "wheel") {
        if (std::sscanf(rest, "%d %d %d", &x, &y, &a) != 3) return false;
        BackendEvent e = Event(kEventWheel);
        e.x = x;
        e.y = y;
        e.steps = a;
        ev(e);
    } else if (w == "command") {
        // Command IDs must lie in 1 to 0xFFFF.
        if (std::sscanf(rest, "%d", &a) != 1 || a <= 0 || a > 0xFFFF) return false;
        BackendEvent e = Event(kEventCommand);
        e.command = a;
        ev(e);
    } else if (w == "resize") {
        // Each side must lie in 1 to 8192 device pixels.
        if (std::sscanf(rest, "%d %d", &a, &b) != 2 || a <= 0 || b <= 0 || a > 8192 || b > 8192) return false;
        BackendEvent e = Event(kEventResize);
        e.x = a;
        e.y = b;
        ev(e);
    } else if (w == "scale") {
        if (std::sscanf(rest, "%255s", arg) != 1) return false;
        BackendEvent e = Event(kEventScale);
        e.scale = ParseScaleText(arg);
        // A scale of 0 means the text was refused.
        if (e.scale == 0) return false;
        ev(e);
    } else if (w == "activate") {
        if (std::sscanf(rest, "%d", &a) != 1) return false;
        BackendEvent e = Event(kEventFocus);
        e.active = a ? 1 : 0;
        ev(e);
    } else if (w == "close" || w == "quit" || w == "lowmemory") {
        ev(Event(w == "close" ? kEventClose : w == "quit" ? kEventQuit : kEventLowMemory));
    } else if (w == "wait") {
        // Negative waits are refused; a wait of 0 is allowed.
        if (std::sscanf(rest, "%d", &a) != 1 || a < 0) return false;
        out->push_back({kItemWait, {}, uint32_t(a), "", {}});
    } else if (w == "answer") {
        if (std::sscanf(rest, "%d", &a) != 1) return false;
        // Answers are kept apart from the items, so they are queued in script order at load,
        // wherever their line stands.
        answers->push_back(a);
    } else if (w == "clock") {
        LocalDateTime t = {};
        int got = std::sscanf(rest, "%d-%d-%d %d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute);
        // Three fields give a date at 00:00, five a date and time; the day is only checked against
        // 31.
        if (got != 3 && got != 5) return false;
        if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 ||
            t.minute < 0 || t.minute > 59)
            return false;
        t.weekday = Weekday(t.year, t.month, t.day);
        Item it = {kItemClock, {}, 0, "", t};
        out->push_back(it);
    } else if (w == "timezone") {
        if (std::sscanf(rest, "%255s", arg) != 1) return false;
        out->push_back({kItemZone, {}, 0, arg, {}});
    } else if (w == "snapshot") {
        if (std::sscanf(rest, "%255s", arg) != 1) return false;
        out->push_back({kItemSnapshot, {}, 0, arg, {}});
    } else if (w != "press" && w != "release" && w != "move") {
        // Any other first word is unknown.
        return false;
    }
    return true;
}

}  // namespace

const Backend* HeadlessBackend() {
    return &kHeadless;
}

// Non-positive sizes fall back to 240 x 320; the presented copy is destroyed, and the real clock
// and zone come back only if a script had faked them.
void ResetHeadless(int32_t width, int32_t height) {
    H.width = width > 0 ? width : 240;
    H.height = height > 0 ? height : 320;
    H.scale = kScaleOne;
    H.now = 0;
    H.items.clear();
    H.record = {};
    DestroyCanvas(H.screen);
    H.screen = nullptr;
    ClearMessageBoxAnswers();
    if (H.fakedTime) {
        SetFakeClock(nullptr);
        SetFakeTimeZone(nullptr);
        H.fakedTime = false;
    }
}

// Reads the whole script into local lists first, so a bad line appends nothing to the queue or the
// message box answers and its 1-based number is returned; a null script returns 0.
int HeadlessLoadScript(const char* script) {
    if (!script) return 0;
    std::vector<Item> items;
    std::vector<int> answers;
    ScriptState st;
    int lineNo = 0;
    const char* p = script;
    while (*p) {
        const char* end = std::strchr(p, '\n');
        std::string line(p, end ? size_t(end - p) : std::strlen(p));
        lineNo++;
        // Lines ending in CRLF are read like LF lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!ParseLine(line, &st, &items, &answers)) return lineNo;
        if (!end) break;
        p = end + 1;
    }
    for (Item& it : items) H.items.push_back(it);
    for (int a : answers) QueueMessageBoxAnswer(a);
    return 0;
}

void HeadlessQueueEvent(const BackendEvent& ev) {
    H.items.push_back({kItemEvent, ev, 0, "", {}});
}

int HeadlessPendingItems() {
    return int(H.items.size());
}

// Alternates PumpMessages with a GetMessage that draws the next script item through WaitEvent,
// until the queue is empty after a pump. GetMessage returning 0 means WM_QUIT, which is posted
// again so the caller's own loop still sees it; a negative PumpMessages result is passed on as -1.
int HeadlessRun() {
    int count = 0;
    for (;;) {
        int n = PumpMessages();
        if (n < 0) return -1;
        count += n;
        if (H.items.empty()) return count;
        Message m;
        int r = GetMessage(&m);
        if (r == 0) {
            PostQuitMessage(int(m.wParam));
            return -1;
        }
        if (r < 0) return count;
        TranslateMessage(&m);
        DispatchMessage(&m);
        count++;
    }
}

int HeadlessSnapshot(const char* name) {
    int before = H.record.snapshotsWritten;
    // WriteSnapshot returns nothing, so success is judged by the counter rising.
    WriteSnapshot(name ? name : "");
    return H.record.snapshotsWritten > before ? 0 : -1;
}

void HeadlessSetSnapshotFolder(const char* folder) {
    H.folder = folder ? folder : "";
}
void HeadlessSetScale(int32_t scale) {
    // Non-positive scales fall back to kScaleOne.
    H.scale = scale > 0 ? scale : kScaleOne;
}

void HeadlessAdvanceClock(uint32_t ms) {
    // Only the clock moves; no wait item is queued, so the layer notices at its next WaitEvent or
    // event time.
    H.now += ms;
}
const HeadlessRecord& HeadlessState() {
    return H.record;
}
