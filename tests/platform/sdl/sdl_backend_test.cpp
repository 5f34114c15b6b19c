// The SDL2 backend on SDL's dummy video driver (no display needed): SDL events become the layer's
// events, presenting uploads only the area asked for, wake works from another thread, SIGTERM,
// SIGINT and SIGHUP end the session and are named, the old signal handlers come back, and the
// default window size.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/window/window.h"

namespace {

// The window size the fixture asks for; finger positions are scaled against it, so a finger at x
// 0.5 lands on 120.
constexpr int32_t kWidth = 240;
constexpr int32_t kHeight = 320;

// Each test gets a fresh backend on SDL's dummy driver, the SDL window found after it starts, and
// an empty event queue.
class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver is chosen before the backend is created, since SDL reads this variable when
        // its video starts.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SdlOptions options = {"test", kWidth, kHeight};
        backend = CreateSdlBackend(options);
        ASSERT_NE(backend, nullptr) << SdlBackendError();
        // The window is found by trying SDL window IDs from 1 upward; the first ID with a window
        // is taken.
        for (uint32_t id = 1; id < 1000 && !window; id++) window = SDL_GetWindowFromID(id);
        ASSERT_NE(window, nullptr);
        BackendEvent ev;
        // Events from start-up are drained so each test sees only what its own pushed events make.
        while (backend->waitEvent(&ev, 0) == 1) {
        }
    }
    void TearDown() override {
        DestroySdlBackend();
        unsetenv("SDL_VIDEODRIVER");
    }

    // Every event the backend makes of the SDL events pushed, in order.
    std::vector<BackendEvent> Deliver(const std::vector<SDL_Event>& events) {
        // Events go in through SDL's own queue, then zero-timeout waits read until one returns
        // something other than 1, so the result holds everything the pushed events turned into,
        // possibly nothing.
        for (SDL_Event e : events) SDL_PushEvent(&e);
        std::vector<BackendEvent> out;
        BackendEvent ev;
        while (backend->waitEvent(&ev, 0) == 1) out.push_back(ev);
        return out;
    }

    // What the window shows at (x, y): its surface's pixel as 0xRRGGBB.
    uint32_t Shown(int x, int y) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        // 0xDEAD is returned for a missing surface or a point outside it, so such a read fails the
        // comparison instead of reading past the pixels.
        if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0xDEAD;
        uint32_t pixel = 0;
        // Rows are pitch bytes apart, which can be more than the width times the bytes per pixel.
        const uint8_t* at = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch +
                            x * surface->format->BytesPerPixel;
        // Converting to ARGB8888 gives one format whatever the surface uses; the mask then drops
        // alpha, so an opaque blue reads 0x0000FF.
        SDL_ConvertPixels(1, 1, surface->format->format, at, surface->pitch, SDL_PIXELFORMAT_ARGB8888, &pixel,
                          4);
        return pixel & 0xFFFFFF;
    }

    SDL_Event Key(uint32_t type, SDL_Keycode sym, SDL_Scancode sc, uint16_t mod, int repeat = 0) {
        SDL_Event e = {};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window);
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        // A nonzero repeat marks SDL's own auto-repeat; the check after the table expects it to
        // come through as repeat 1.
        e.key.repeat = uint8_t(repeat);
        return e;
    }
    SDL_Event WindowEvent(uint8_t event, int32_t a = 0, int32_t b = 0) {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window);
        e.window.event = event;
        e.window.data1 = a;
        e.window.data2 = b;
        return e;
    }
    // which defaults to 0, a plain mouse; passing SDL_TOUCH_MOUSEID makes SDL's mouse copy of a
    // touch.
    static SDL_Event Button(uint32_t type, int x, int y, uint8_t button, uint32_t which = 0) {
        SDL_Event e = {};
        e.type = type;
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
        return e;
    }
    // Finger positions are fractions of the window from 0 to 1, as SDL gives them.
    static SDL_Event Finger(uint32_t type, SDL_FingerID id, float x, float y) {
        SDL_Event e = {};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Text(const char* utf8) {
        SDL_Event e = {};
        e.type = SDL_TEXTINPUT;
        // The event is zeroed first and strncpy copies at most one byte less than the array, so
        // the last byte stays the terminator and a long string is cut short.
        strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
        return e;
    }
    static SDL_Event Simple(uint32_t type) {
        SDL_Event e = {};
        e.type = type;
        return e;
    }

    const Backend* backend = nullptr;
    SDL_Window* window = nullptr;
};

// Key codes follow the key's position where the layout gives non-Latin symbols: the Hebrew case
// sends a non-Latin sym with the F scancode and still expects 'F'. Left and right Ctrl both give
// kModCtrl.
TEST_F(SdlBackendTest, KeysBecomeVirtualKeysWithModifiers) {
    struct Case {
        const char* what;
        SDL_Event event;
        BackendEventType type;  // kEventNone: no event at all
        int vk;
        uint32_t mods;
    };
    const Case cases[] = {
        {"ctrl+f", Key(SDL_KEYDOWN, SDLK_f, SDL_SCANCODE_F, KMOD_LCTRL), kEventKeyDown, 'F', kModCtrl},
        {"F on a Hebrew layout", Key(SDL_KEYDOWN, 0x5DB, SDL_SCANCODE_F, KMOD_RCTRL), kEventKeyDown, 'F',
         kModCtrl},
        {"digit", Key(SDL_KEYDOWN, SDLK_7, SDL_SCANCODE_7, KMOD_NONE), kEventKeyDown, '7', 0},
        {"alt+F3", Key(SDL_KEYDOWN, SDLK_F3, SDL_SCANCODE_F3, KMOD_LALT), kEventKeyDown, VK_F3, kModAlt},
        {"shift+tab", Key(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT), kEventKeyDown, VK_TAB,
         kModShift},
        {"keypad enter", Key(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0), kEventKeyDown, VK_RETURN,
         0},
        {"keypad 8 without num lock", Key(SDL_KEYDOWN, SDLK_KP_8, SDL_SCANCODE_KP_8, 0), kEventKeyDown, VK_UP,
         0},
        {"keypad 8 with num lock", Key(SDL_KEYDOWN, SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM), kEventKeyDown,
         '8', 0},
        {"page down", Key(SDL_KEYDOWN, SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0), kEventKeyDown, VK_NEXT, 0},
        {"right released", Key(SDL_KEYUP, SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0), kEventKeyUp, VK_RIGHT, 0},
        {"menu key", Key(SDL_KEYDOWN, SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0), kEventKeyDown, VK_APPS,
         0},
        {"punctuation has no key code", Key(SDL_KEYDOWN, SDLK_COMMA, SDL_SCANCODE_COMMA, 0), kEventNone, 0,
         0},
    };
    for (const Case& c : cases) {
        std::vector<BackendEvent> got = Deliver({c.event});
        // Punctuation must make no event at all, so the field checks are skipped for it.
        if (c.type == kEventNone) {
            EXPECT_TRUE(got.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(got[0].type, c.type) << c.what;
        EXPECT_EQ(got[0].vk, c.vk) << c.what;
        EXPECT_EQ(got[0].mods, c.mods) << c.what;
    }
    // A key down with SDL's repeat flag set gives one event with repeat 1.
    std::vector<BackendEvent> repeat = Deliver({Key(SDL_KEYDOWN, SDLK_DOWN, SDL_SCANCODE_DOWN, 0, 1)});
    ASSERT_EQ(repeat.size(), 1u);
    EXPECT_EQ(repeat[0].repeat, 1);
}

TEST_F(SdlBackendTest, TypedTextBecomesOneEventPerCharacter) {
    // One event per character, not per byte: seven bytes of UTF-8 give three text events.
    std::vector<BackendEvent> got = Deliver({Text("a\xd7\xa9\xf0\x9f\x98\x80")});  // a, shin, an emoji
    ASSERT_EQ(got.size(), 3u);
    for (const BackendEvent& ev : got) EXPECT_EQ(ev.type, kEventText);
    EXPECT_EQ(got[0].ch, U'a');
    EXPECT_EQ(got[1].ch, U'\u05E9');
    EXPECT_EQ(got[2].ch, U'\U0001F600');
}

TEST_F(SdlBackendTest, MouseAndTheFirstFingerPoint) {
    std::vector<BackendEvent> mouse =
        Deliver({Button(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT),
                 Button(SDL_MOUSEBUTTONUP, 11, 21, SDL_BUTTON_RIGHT),
                 // SDL's mouse copy of a finger, and the X buttons, are not pointer events of ours.
                 Button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                 Button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_X1),
                 Button(SDL_MOUSEBUTTONUP, 12, 22, SDL_BUTTON_LEFT)});
    // Of the five mouse events three come through, since the touch copy and the X1 button are
    // dropped; the right button is button 3, as SDL numbers it.
    ASSERT_EQ(mouse.size(), 3u);
    EXPECT_EQ(mouse[0].type, kEventPointerDown);
    EXPECT_EQ(mouse[0].x, 10);
    EXPECT_EQ(mouse[0].y, 20);
    EXPECT_EQ(mouse[0].button, 1);
    EXPECT_EQ(mouse[0].touch, 0);
    EXPECT_EQ(mouse[1].type, kEventPointerUp);
    EXPECT_EQ(mouse[1].button, 3);
    EXPECT_EQ(mouse[2].type, kEventPointerUp);
    EXPECT_EQ(mouse[2].button, 1);

    // Only the first finger (7) is a pointer; every event of finger 8, which lands while 7 is
    // down, is dropped, leaving a down, a move and an up.
    std::vector<BackendEvent> touch = Deliver(
        {Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f),  // a second finger
         Finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f), Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f),
         Finger(SDL_FINGERUP, 8, 0.8f, 0.8f), Finger(SDL_FINGERUP, 7, 1.0f, 1.0f)});
    ASSERT_EQ(touch.size(), 3u);
    EXPECT_EQ(touch[0].type, kEventPointerDown);
    // 0.5 of 240 is 120 and 0.25 of 320 is 80.
    EXPECT_EQ(touch[0].x, kWidth / 2);
    EXPECT_EQ(touch[0].y, kHeight / 4);
    EXPECT_EQ(touch[0].touch, 1);
    EXPECT_EQ(touch[1].type, kEventPointerMove);
    EXPECT_EQ(touch[1].y, kHeight / 2);
    // A finger's move carries button 1, as a drag with the left button would.
    EXPECT_EQ(touch[1].button, 1);
    EXPECT_EQ(touch[2].type, kEventPointerUp);
    // The far edge stays inside the window.
    EXPECT_EQ(touch[2].x, kWidth - 1);
    // 1.0 would be 240 and 320, one past the last pixel, so the position is clamped to 239 and
    // 319.
    EXPECT_EQ(touch[2].y, kHeight - 1);
}

// A touch screen under X sends each finger's press and release twice: as finger events and as the
// system pointer's button, which SDL does not mark. Whatever the order, one touch is one press and
// one release, and they are the finger's.
TEST_F(SdlBackendTest, ATouchScreensPointerCopyOfAFingerIsDropped) {
    // The pointer copy is put where the finger at (0.5, 0.25) maps to: (120, 80).
    SDL_Event down = Button(SDL_MOUSEBUTTONDOWN, 120, 80, SDL_BUTTON_LEFT);
    SDL_Event up = Button(SDL_MOUSEBUTTONUP, 120, 80, SDL_BUTTON_LEFT);
    SDL_Event motion = Simple(SDL_MOUSEMOTION);
    motion.motion.x = 121;
    motion.motion.y = 81;
    // The copy's motion has the left button held, as SDL reports a drag.
    motion.motion.state = SDL_BUTTON_LMASK;
    SDL_Event fingerDown = Finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f);
    SDL_Event fingerMove = Finger(SDL_FINGERMOTION, 3, 0.5f, 0.26f);
    SDL_Event fingerUp = Finger(SDL_FINGERUP, 3, 0.5f, 0.26f);
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
    };
    const Case cases[] = {
        {"the copy first", {down, fingerDown, up, fingerUp}},
        {"the finger first", {fingerDown, down, motion, fingerMove, fingerUp, up}},
        {"the copy released after the finger", {down, fingerDown, fingerMove, fingerUp, up}},
    };
    // Whatever the order, the first event must be the press and the last the release, all marked
    // touch, and any events between them are neither presses nor releases.
    for (const Case& c : cases) {
        std::vector<BackendEvent> got = Deliver(c.events);
        ASSERT_GE(got.size(), 2u) << c.what;
        EXPECT_EQ(got.front().type, kEventPointerDown) << c.what;
        EXPECT_EQ(got.back().type, kEventPointerUp) << c.what;
        int presses = 0, releases = 0;
        for (const BackendEvent& ev : got) {
            EXPECT_EQ(ev.touch, 1) << c.what;
            presses += ev.type == kEventPointerDown;
            releases += ev.type == kEventPointerUp;
        }
        EXPECT_EQ(presses, 1) << c.what;
        EXPECT_EQ(releases, 1) << c.what;
    }
    // A copy handed out before its finger came (a separate read of the display) stays the only
    // press: the finger that lands while it is held is ignored until it lifts.
    std::vector<BackendEvent> first = Deliver({down});
    // The copy is read in its own Deliver, so it has already gone out as a mouse press (touch 0)
    // before the finger comes; the finger's events and the copy's up then give the single release.
    std::vector<BackendEvent> rest = Deliver({fingerDown, fingerMove, fingerUp, up});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].type, kEventPointerDown);
    EXPECT_EQ(first[0].touch, 0);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].type, kEventPointerUp);
    // A mouse click after all that is a click.
    std::vector<BackendEvent> click = Deliver({down, up});
    ASSERT_EQ(click.size(), 2u);
    EXPECT_EQ(click[0].type, kEventPointerDown);
    EXPECT_EQ(click[1].type, kEventPointerUp);
}

TEST_F(SdlBackendTest, WheelWindowAndSystemEvents) {
    // Wheel steps follow SDL's y and are negated when SDL marks the direction flipped, giving 2
    // and -2.
    SDL_Event wheel = Simple(SDL_MOUSEWHEEL);
    wheel.wheel.y = 2;
    SDL_Event flipped = wheel;
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    std::vector<BackendEvent> got =
        Deliver({wheel, flipped, WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 500),
                 WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
                 WindowEvent(SDL_WINDOWEVENT_LEAVE), WindowEvent(SDL_WINDOWEVENT_CLOSE),
                 Simple(SDL_APP_LOWMEMORY), Simple(SDL_QUIT)});
    std::vector<BackendEventType> types;
    for (const BackendEvent& ev : got) types.push_back(ev.type);
    std::vector<BackendEventType> expected = {kEventWheel, kEventWheel,     kEventResize,
                                              kEventFocus, kEventFocus,     kEventPointerLeave,
                                              kEventClose, kEventLowMemory, kEventQuit};
    // Each SDL event here makes exactly one layer event, in order; the size change carries the new
    // size in x and y, and focus carries active 0 on loss and 1 on gain.
    ASSERT_EQ(types, expected);
    EXPECT_EQ(got[0].steps, 2);
    EXPECT_EQ(got[1].steps, -2);
    EXPECT_EQ(got[2].x, 300);
    EXPECT_EQ(got[2].y, 500);
    EXPECT_EQ(got[3].active, 0);
    EXPECT_EQ(got[4].active, 1);
}

TEST_F(SdlBackendTest, WakeFromAnotherThreadEndsAWaitWithoutAnEvent) {
    // The wake comes 30 ms later from another thread while this thread waits with no time limit
    // (-1); a return of 0 means the wait ended with no event.
    std::thread waker([this] {
        SDL_Delay(30);
        backend->wake();
    });
    BackendEvent ev;
    EXPECT_EQ(backend->waitEvent(&ev, -1), 0);
    waker.join();
    // Wakes that pile up before a wait end one wait, not every one after it.
    backend->wake();
    backend->wake();
    // Both the immediate wait and the 20 ms one must return 0, with no event.
    EXPECT_EQ(backend->waitEvent(&ev, 0), 0);
    EXPECT_EQ(backend->waitEvent(&ev, 20), 0);
}

TEST_F(SdlBackendTest, PresentUploadsOnlyTheAreaAsked) {
    Canvas* canvas = CreateCanvas(kWidth, kHeight);
    ASSERT_NE(canvas, nullptr);
    auto shown = [&](int x, int y) { return Shown(x, y); };
    // Canvas pixels are 0xAARRGGBB as Shown reads them back, so 0xFF0000FF shows as blue 0x0000FF.
    for (int32_t i = 0; i < kWidth * kHeight; i++) canvas->pixels[i] = 0xFF0000FF;
    backend->present(canvas, {0, 0, kWidth, kHeight});
    EXPECT_EQ(shown(5, 5), 0x0000FFu);
    EXPECT_EQ(shown(200, 300), 0x0000FFu);

    // Two pixels change but only the area from (190, 290) to (210, 310) is presented, which holds
    // (200, 300) and not (5, 5).
    canvas->pixels[5 * kWidth + 5] = 0xFFFF0000;
    canvas->pixels[300 * kWidth + 200] = 0xFF00FF00;
    backend->present(canvas, {190, 290, 210, 310});
    EXPECT_EQ(shown(200, 300), 0x00FF00u);
    EXPECT_EQ(shown(5, 5), 0x0000FFu) << "outside the area the old pixels stay";

    // A canvas of another size is uploaded whole.
    ASSERT_EQ(ResizeCanvas(canvas, 100, 100), 0);
    // Though the area is one pixel, the canvas size differs from the last upload, so all 100 by
    // 100 pixels are sent and the rest of the 240 by 320 window turns white.
    backend->present(canvas, {0, 0, 1, 1});
    EXPECT_EQ(shown(5, 5), 0xFF0000u);
    EXPECT_EQ(shown(150, 150), 0xFFFFFFu) << "beyond the canvas the window is white";

    // A window of a new size has a new surface, which the next frame fills whole.
    SDL_SetWindowSize(window, 150, 120);
    ASSERT_NE(SDL_GetWindowSurface(window), nullptr);
    // With the window at 150 by 120 and the canvas still 100 by 100, (50, 50) comes from the
    // canvas and (120, 110) lies beyond it.
    backend->present(canvas, {0, 0, 1, 1});
    EXPECT_EQ(shown(50, 50), 0x0000FFu);
    EXPECT_EQ(shown(120, 110), 0xFFFFFFu);
    // The window is put back to its first size before the display size is read.
    SDL_SetWindowSize(window, kWidth, kHeight);
    DestroyCanvas(canvas);

    int32_t w = 0, h = 0;
    // On the dummy driver the display size reported equals the fixture's window, 240 by 320.
    backend->getDisplaySize(&w, &h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
}

TEST_F(SdlBackendTest, ALostWindowIsShownAgainByTheNextWaitOrFrame) {
    Canvas* canvas = CreateCanvas(kWidth, kHeight);
    ASSERT_NE(canvas, nullptr);
    auto shown = [&] { return Shown(5, 5); };
    // The window's contents are lost (painted over behind the backend's back) and SDL says so.
    auto lose = [&] {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        ASSERT_NE(surface, nullptr);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 0));
        // SHOWN and EXPOSED are the events SDL sends when the window's contents are gone; Deliver
        // only queues and reads them.
        Deliver({WindowEvent(SDL_WINDOWEVENT_SHOWN), WindowEvent(SDL_WINDOWEVENT_EXPOSED)});
    };
    for (int32_t i = 0; i < kWidth * kHeight; i++) canvas->pixels[i] = 0xFF0000FF;
    backend->present(canvas, {0, 0, kWidth, kHeight});
    ASSERT_EQ(shown(), 0x0000FFu);

    lose();
    EXPECT_EQ(shown(), 0xFF0000u) << "looking for events does not redraw yet";
    BackendEvent ev;
    while (backend->waitEvent(&ev, 10) == 1) {
    }
    EXPECT_EQ(shown(), 0x0000FFu) << "a wait shows the canvas again first";

    lose();
    canvas->pixels[0] = 0xFF00FF00;
    backend->present(canvas, {0, 0, 1, 1});
    EXPECT_EQ(shown(), 0x0000FFu) << "a frame repaints the whole window, not only its own area";
    DestroyCanvas(canvas);
}

// Counts calls of the handler installed before the backend, to show it is back once the backend is
// destroyed.
int gOldHandlerCalls = 0;
void OldHandler(int) {
    gOldHandlerCalls++;
}

// For each signal: install OldHandler, create a backend, raise that signal and a second one, read
// events until a quit, check that the ending named is the first signal, then that after
// DestroySdlBackend the signal reaches OldHandler again.
TEST(SdlBackendSignals, TermIntAndHupEndTheSessionAndTheOldHandlersComeBack) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction mine = {}, before = {};
        mine.sa_handler = OldHandler;
        sigemptyset(&mine.sa_mask);
        // before keeps the process's earlier handler, restored at the end of each round.
        sigaction(sig, &mine, &before);
        SdlOptions options = {"test", kWidth, kHeight};
        const Backend* backend = CreateSdlBackend(options);
        ASSERT_NE(backend, nullptr) << SdlBackendError();
        EXPECT_EQ(SdlEndingSignal(), 0);
        raise(sig);
        raise(SIGTERM == sig ? SIGINT : SIGTERM);  // a second signal does not rename the ending
        BackendEvent ev = {};
        int got;
        // Waits of up to 2 s are read until a quit or a wait without an event; got then tells
        // which ended the loop.
        while ((got = backend->waitEvent(&ev, 2000)) == 1 && ev.type != kEventQuit) {
        }
        EXPECT_EQ(got, 1) << "signal " << sig;
        EXPECT_EQ(ev.type, kEventQuit) << "signal " << sig;
        EXPECT_EQ(SdlEndingSignal(), sig);
        DestroySdlBackend();
        EXPECT_EQ(SdlEndingSignal(), sig) << "the ending is still known after the backend closed";
        gOldHandlerCalls = 0;
        // Raised after destruction, the signal must reach OldHandler once.
        raise(sig);
        EXPECT_EQ(gOldHandlerCalls, 1) << "signal " << sig;
        sigaction(sig, &before, nullptr);
    }
    unsetenv("SDL_VIDEODRIVER");
}

// Opening the display may name a session bus for SDL's own start, where none can be reached; the
// programs the reader starts later must see the session as it was.
TEST(SdlBackendStart, TheEnvironmentIsLeftAsItWas) {
    const char* kBus = "DBUS_SESSION_BUS_ADDRESS";
    // Both the value and whether the variable was set are kept, since an unset variable and an
    // empty one differ.
    std::string saved = getenv(kBus) ? getenv(kBus) : "";
    bool hadBus = getenv(kBus) != nullptr;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // An unset bus and one set to an address that cannot be reached must each come back exactly as
    // they were after the backend starts.
    for (const char* bus : {static_cast<const char*>(nullptr), "unix:path=/nonexistent/orvendal-bus"}) {
        if (bus)
            setenv(kBus, bus, 1);
        else
            unsetenv(kBus);
        SdlOptions options = {"test", kWidth, kHeight};
        const Backend* backend = CreateSdlBackend(options);
        ASSERT_NE(backend, nullptr) << SdlBackendError();
        const char* after = getenv(kBus);
        if (bus) {
            ASSERT_NE(after, nullptr);
            EXPECT_STREQ(after, bus);
        } else {
            EXPECT_EQ(after, nullptr) << after;
        }
        DestroySdlBackend();
    }
    // The test's own value of the bus variable is put back, or the variable removed if it had
    // none.
    if (hadBus)
        setenv(kBus, saved.c_str(), 1);
    else
        unsetenv(kBus);
    unsetenv("SDL_VIDEODRIVER");
}

TEST(SdlBackendDisplay, WithoutADisplayItSaysSoInOneLine) {
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    std::string wayland = getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "";
    // With no display variables and no forced driver, creating the backend is expected to fail.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    SdlOptions options = {"test", 0, 0};
    const Backend* backend = CreateSdlBackend(options);
    // The variables are put back before any check, so a failing assertion cannot leave them unset
    // for later tests.
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    // Success means SDL found some other way to show a window, so the test is skipped rather than
    // failed.
    if (backend) {
        DestroySdlBackend();
        GTEST_SKIP() << "a console display (KMS) is available here";
    }
    std::string error = SdlBackendError();
    // The error must name the cause and hold no newline.
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// The 400 by 2000 case shows the width rule: nine tenths of 400 is 360, and 360 keeps the 480 by
// 800 shape at 600 high.
TEST(SdlBackendSize, TheDefaultIsPortraitAndFitsTheScreen) {
    struct Case {
        int32_t usableW, usableH, width, height;
    };
    const Case cases[] = {
        {0, 0, 480, 800},        // unknown screen
        {1920, 1040, 480, 800},  // a desktop: the full size
        {1024, 738, 399, 664},   // shrunk by height to nine tenths, keeping the shape
        {400, 2000, 360, 600},   // shrunk by width
        {200, 150, 200, 240},    // never below the smallest useful window
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        DefaultSdlWindowSize(c.usableW, c.usableH, &w, &h);
        EXPECT_EQ(w, c.width) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(h, c.height) << c.usableW << "x" << c.usableH;
    }
}

}  // namespace
