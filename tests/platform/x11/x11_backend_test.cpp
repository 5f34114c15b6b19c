// The X11 backend against a real X server (run under Xvfb by xvfb_x11_backend_test.sh): events another
// client sends become the layer's events, presenting shows only the area asked, wake works from
// another thread, SIGTERM, SIGINT and SIGHUP end the session, the scale follows Xft.dpi and sizes the
// default window, startup notification is answered, and without a display it says why.
// clang-format off
// gtest first: Xlib's macros (None, Bool, Status) would break its templates.
#include <gtest/gtest.h>
// clang-format on

#include "platform/x11/x11_backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "platform/draw/canvas.h"
#include "platform/window/window.h"
#include "platform/x11/x11_internal.h"

namespace {

// The default window size; PresentShowsOnlyTheAreaAsked also makes its canvas this size, so the
// canvas covers the whole window.
constexpr int32_t kWidth = 240;
constexpr int32_t kHeight = 320;

// A second client of the server, as a user's input and a desktop's settings reach the program.
struct OtherClient {
    // The connection opens when the fixture is built, so it exists before the backend does. A null
    // d means no server could be reached, and the destructor then has nothing to close.
    Display* d = XOpenDisplay(nullptr);
    ~OtherClient() {
        if (d) XCloseDisplay(d);
    }
    void SetResources(const char* text) {
        // Replaces the root window's RESOURCE_MANAGER property, where desktops publish Xft.dpi.
        // XSync returns only after the server has applied the change, so the backend can see it on
        // its next read.
        XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "RESOURCE_MANAGER", False), XA_STRING, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(text), int(strlen(text)));
        XSync(d, False);
    }
    // With propagate False, only clients that selected `mask` on that window get the event. XSync
    // makes sure the server has delivered it before the test waits.
    void Send(Window to, XEvent e, long mask) {
        e.xany.window = to;
        XSendEvent(d, to, False, mask, &e);
        XSync(d, False);
    }
    // Sends a press with no release. Buttons 4 and 5 are X's wheel up and down, which the backend
    // turns into wheel steps of +1 and -1.
    void Button(Window to, unsigned button, int x, int y) {
        XEvent e = {};
        e.xbutton.type = ButtonPress;
        e.xbutton.button = button;
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.same_screen = True;
        Send(to, e, ButtonPressMask);
    }
    // Sends a press and then a release with the same keycode and modifier state. The keycode comes
    // from this client's keyboard map.
    void Key(Window to, KeySym sym, unsigned state) {
        XEvent e = {};
        e.xkey.type = KeyPress;
        e.xkey.keycode = XKeysymToKeycode(d, sym);
        e.xkey.state = state;
        e.xkey.same_screen = True;
        Send(to, e, KeyPressMask);
        e.xkey.type = KeyRelease;
        Send(to, e, KeyReleaseMask);
    }
};

class X11BackendTest : public ::testing::Test {
protected:
    // A width and height of 0 leave the size to the backend, as
    // TheScaleFollowsXftDpiAndSizesTheDefaultWindow checks.
    void Open(int32_t w = kWidth, int32_t h = kHeight) {
        X11Options options = {"test", w, h};
        backend = CreateX11Backend(options);
        ASSERT_NE(backend, nullptr) << X11BackendError();
        window = MainX11Window();
    }
    void TearDown() override { DestroyX11Backend(); }
    // The next event that `want` accepts, waiting up to a second; type kEventNone when none came.
    BackendEvent Next(const std::function<bool(const BackendEvent&)>& want) {
        BackendEvent ev = {};
        // Makes 40 rounds of waits of up to 25 ms each, about a second in all. Events the
        // predicate rejects are dropped.
        for (int i = 0; i < 40; i++)
            while (backend->waitEvent(&ev, 25) == 1)
                if (want(ev)) return ev;
        return BackendEvent{};
    }
    // NextOf(kEventNone) is used to let the backend run for about a second, throwing away whatever
    // arrives.
    BackendEvent NextOf(BackendEventType type) {
        return Next([type](const BackendEvent& ev) { return ev.type == type; });
    }
    const Backend* backend = nullptr;
    Window window = 0;
    OtherClient other;
};

TEST_F(X11BackendTest, EventsFromTheServerBecomeTheLayersEvents) {
    Open();
    NextOf(kEventNone);  // the first waits set up the keyboard
    other.Button(window, Button1, 10, 20);
    BackendEvent ev = NextOf(kEventPointerDown);
    EXPECT_EQ(ev.x, 10);
    EXPECT_EQ(ev.y, 20);
    EXPECT_EQ(ev.button, 1);
    EXPECT_EQ(ev.touch, 0);
    other.Button(window, Button4, 5, 5);
    EXPECT_EQ(NextOf(kEventWheel).steps, 1);
    other.Button(window, Button5, 5, 5);
    EXPECT_EQ(NextOf(kEventWheel).steps, -1);

    other.Key(window, XK_f, ControlMask);
    // The predicate also accepts text events. If Ctrl+F produced text, that event would come first
    // and fail the type check.
    ev = Next([](const BackendEvent& e) { return e.type == kEventKeyDown || e.type == kEventText; });
    EXPECT_EQ(ev.type, kEventKeyDown);
    EXPECT_EQ(ev.vk, 'F');
    EXPECT_EQ(ev.mods, kModCtrl);
    ev = Next([](const BackendEvent& e) { return e.type == kEventKeyUp || e.type == kEventText; });
    EXPECT_EQ(ev.type, kEventKeyUp) << "Ctrl+F typed text";
    other.Key(window, XK_f, ShiftMask);
    ev = NextOf(kEventText);
    EXPECT_EQ(ev.ch, U'F');

    // The window manager's close request. It is sent with no event mask because client messages
    // are always delivered.
    XEvent close = {};
    close.xclient.type = ClientMessage;
    close.xclient.message_type = XInternAtom(other.d, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(other.d, "WM_DELETE_WINDOW", False));
    other.Send(window, close, NoEventMask);
    EXPECT_EQ(NextOf(kEventClose).window, 0);

    // The resize comes from the other client, and the event reports the new width in x and the new
    // height in y.
    XResizeWindow(other.d, window, 300, 200);
    XSync(other.d, False);
    ev = NextOf(kEventResize);
    EXPECT_EQ(ev.x, 300);
    EXPECT_EQ(ev.y, 200);
}

TEST_F(X11BackendTest, PresentShowsOnlyTheAreaAsked) {
    Open();
    Canvas* canvas = CreateCanvas(kWidth, kHeight);
    ASSERT_NE(canvas, nullptr);
    constexpr Colour kRed = Rgb(255, 0, 0), kBlue = Rgb(0, 0, 255);
    // 0xFF000000 sets the alpha byte, so every pixel is opaque.
    for (int32_t i = 0; i < kWidth * kHeight; i++) canvas->pixels[i] = 0xFF000000u | kRed;
    backend->present(canvas, {0, 0, kWidth, kHeight});
    for (int32_t i = 0; i < kWidth * kHeight; i++) canvas->pixels[i] = 0xFF000000u | kBlue;
    // The rectangle reads as left, top, right, bottom. If it were x, y, width, height, the blue
    // area would span 10 to 30, and the point at x 25 would turn blue.
    backend->present(canvas, {10, 10, 20, 20});
    // Reads the window's contents back through the server. The 0xFFFFFF mask keeps only the colour
    // bits.
    XImage* shot = XGetImage(other.d, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(XGetPixel(shot, 15, 15) & 0xFFFFFF, kBlue);
    EXPECT_EQ(XGetPixel(shot, 5, 5) & 0xFFFFFF, kRed);
    EXPECT_EQ(XGetPixel(shot, 25, 15) & 0xFFFFFF, kRed);
    EXPECT_EQ(XGetPixel(shot, kWidth - 1, kHeight - 1) & 0xFFFFFF, kRed);
    XDestroyImage(shot);
    DestroyCanvas(canvas);
}

TEST_F(X11BackendTest, WakeFromAnotherThreadEndsAWaitWithoutAnEvent) {
    Open();
    NextOf(kEventNone);
    // The wake arrives about 50 ms into a wait allowed up to 5 s.
    std::thread waker([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        backend->wake();
    });
    BackendEvent ev;
    EXPECT_EQ(backend->waitEvent(&ev, 5000), 0);
    waker.join();
}

TEST_F(X11BackendTest, TheScaleFollowsXftDpiAndSizesTheDefaultWindow) {
    // The resources are set before Open, so the backend reads 192 dpi at startup. Scale is dpi ×
    // 120 / 96: 192 gives 240, and 144 gives 180.
    other.SetResources("Xft.dpi:\t192\n");
    Open(0, 0);
    EXPECT_EQ(backend->getScale(), 240);
    int32_t w = 0, h = 0;
    backend->getDisplaySize(&w, &h);
    // 960 x 1600 does not fit nine tenths of the 1280 x 1024 screen.
    EXPECT_EQ(h, 922);
    // 1024 × 9/10 = 921.6 gives a height of 922. The width keeps the 960:1600 shape: 922 × 0.6 =
    // 553.2, so 553.
    EXPECT_EQ(w, 553);
    // The backend is left to settle, so the next resource change arrives as a running scale
    // change.
    NextOf(kEventNone);
    other.SetResources("Xft.dpi:\t144\n");
    EXPECT_EQ(NextOf(kEventScale).scale, 180);
    // Clears the resources so later tests on the same server do not start at 144 dpi.
    other.SetResources("");
}

TEST_F(X11BackendTest, StartupNotificationIsAnsweredAndNotPassedOn) {
    Window root = DefaultRootWindow(other.d);
    // Startup notification messages go to the root window with PropertyChangeMask, so this client
    // must select that mask before Open.
    XSelectInput(other.d, root, PropertyChangeMask);
    XSync(other.d, False);
    // The space and quotes in the ID test escaping: the reply quotes the value and puts a
    // backslash before each inner quote.
    setenv("DESKTOP_STARTUP_ID", "launcher \"7\"", 1);
    Open();
    // The backend removes the variable so that programs it starts do not reuse the ID.
    EXPECT_EQ(getenv("DESKTOP_STARTUP_ID"), nullptr);
    NextOf(kEventNone);
    std::string message;
    Atom begin = XInternAtom(other.d, "_NET_STARTUP_INFO_BEGIN", False);
    Atom more = XInternAtom(other.d, "_NET_STARTUP_INFO", False);
    XSync(other.d, False);
    while (XPending(other.d)) {
        XEvent e;
        XNextEvent(other.d, &e);
        if (e.type != ClientMessage) continue;
        if (e.xclient.message_type == begin) message.clear();
        // The message arrives in 20-byte pieces, the first marked BEGIN. Only the last piece can
        // end early with a NUL, so strnlen caps each piece at 20.
        if (e.xclient.message_type == begin || e.xclient.message_type == more)
            message.append(e.xclient.data.b, strnlen(e.xclient.data.b, 20));
    }
    EXPECT_EQ(message, "remove: ID=\"launcher \\\"7\\\"\"");
}

TEST(X11BackendSignals, TermIntAndHupEndTheSessionAndTheOldHandlersComeBack) {
    // Each signal is first set to SIG_IGN and the previous handler is kept. That makes it possible
    // to check the backend restores what it found, and then put the test runner's handler back.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        struct sigaction ignore = {}, before = {}, after = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(sig, &ignore, &before);
        X11Options options = {"test", kWidth, kHeight};
        const Backend* backend = CreateX11Backend(options);
        ASSERT_NE(backend, nullptr) << X11BackendError();
        EXPECT_EQ(X11EndingSignal(), 0);
        raise(sig);
        BackendEvent ev = {};
        bool quit = false;
        // The signal must become a quit event within 100 waits of 20 ms, about 2 s.
        for (int i = 0; i < 100 && !quit; i++)
            if (backend->waitEvent(&ev, 20) == 1 && ev.type == kEventQuit) quit = true;
        EXPECT_TRUE(quit);
        EXPECT_EQ(X11EndingSignal(), sig);
        DestroyX11Backend();
        sigaction(sig, nullptr, &after);
        EXPECT_EQ(after.sa_handler, SIG_IGN);
        sigaction(sig, &before, nullptr);
    }
}

TEST(X11BackendDisplay, WithoutADisplayItSaysSoInOneLine) {
    const char* display = getenv("DISPLAY");
    std::string saved = display ? display : "";
    // Without DISPLAY the error must name DISPLAY on one line. A socket path that does not exist
    // must give "cannot open" instead.
    unsetenv("DISPLAY");
    EXPECT_EQ(CreateX11Backend({"test", 0, 0}), nullptr);
    std::string error = X11BackendError();
    EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    setenv("DISPLAY", "unix:/nonexistent-display-socket", 1);
    EXPECT_EQ(CreateX11Backend({"test", 0, 0}), nullptr);
    EXPECT_NE(std::string(X11BackendError()).find("cannot open"), std::string::npos);
    setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
