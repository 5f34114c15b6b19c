// The reader on the SDL2 backend (SDL's dummy video driver, no display needed) fed SDL's own finger
// events: a finger's tap pages the text once, held briefly or long, alone or with the pointer's copy
// of it that a touch screen under X also sends.
#include <SDL.h>

#include "platform/sdl/sdl_backend.h"
#include "tests/shell/program_fixture.h"

namespace {

constexpr int32_t kPhoneWidth = 360;
constexpr int32_t kPhoneHeight = 720;

class ReaderTouchTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SdlOptions options = {"Orvendal", kPhoneWidth, kPhoneHeight};
        backend = CreateSdlBackend(options);
        ASSERT_NE(backend, nullptr) << SdlBackendError();
    }
    void TearDown() override {
        if (started) EndOrvendal(&run);
        DestroySdlBackend();
        unsetenv("SDL_VIDEODRIVER");
        ProgramTest::TearDown();
    }
    void StartOnSdl() {
        WriteSettingText(u"FontName", u"DejaVu Sans");  // no first-run font dialog
        char name[] = "orvendal";
        char* argv[] = {name, nullptr};
        ASSERT_EQ(StartOrvendal(&run, 1, argv, backend), 0);
        started = true;
        PumpMessages();
        ASSERT_NE(App.View, nullptr);
    }
    // Pushes the events and lets the reader handle everything they cause.
    static void Deliver(const std::vector<SDL_Event>& events) {
        for (SDL_Event e : events) SDL_PushEvent(&e);
        PumpMessages();
    }
    static SDL_Event Finger(uint32_t type, int32_t x, int32_t y) {
        SDL_Event e = {};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 5;
        e.tfinger.x = float(x) / kPhoneWidth;
        e.tfinger.y = float(y) / kPhoneHeight;
        return e;
    }
    // The pointer's button as X moves it with the finger (no mark of a touch on it).
    static SDL_Event Button(uint32_t type, int32_t x, int32_t y) {
        SDL_Event e = {};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }

    const Backend* backend = nullptr;
    bool started = false;
};

TEST_F(ReaderTouchTest, AFingersTapPagesTheTextOnceHoweverLongItIsHeld) {
    Preset({{u"LastPosition", 0}});
    PresetFont();
    StartOnSdl();
    const ArticleView* view = View();
    ASSERT_EQ(view->width + GetSystemMetrics(SM_CXVSCROLL), kPhoneWidth);
    int32_t x = view->x + view->width / 2, y = view->y + view->height * 3 / 4;
    ASSERT_GT(view->pageLines, 10);
    struct Case {
        const char* what;
        std::vector<SDL_Event> press, lift;
        uint32_t holdMs;
    };
    const Case cases[] = {
        {"a tap", {Finger(SDL_FINGERDOWN, x, y)}, {Finger(SDL_FINGERUP, x, y)}, 0},
        {"a long press", {Finger(SDL_FINGERDOWN, x, y)}, {Finger(SDL_FINGERUP, x, y)}, 700},
        {"a tap with the pointer's copy first",
         {Button(SDL_MOUSEBUTTONDOWN, x, y), Finger(SDL_FINGERDOWN, x, y)},
         {Button(SDL_MOUSEBUTTONUP, x, y), Finger(SDL_FINGERUP, x, y)},
         0},
        {"a long press with the pointer's copy after the finger",
         {Finger(SDL_FINGERDOWN, x, y), Button(SDL_MOUSEBUTTONDOWN, x, y)},
         {Finger(SDL_FINGERUP, x, y), Button(SDL_MOUSEBUTTONUP, x, y)},
         700},
    };
    for (const Case& c : cases) {
        uint16_t before = FirstLine();
        int32_t step = view->pageLines - 1;  // the page on the screen now
        Deliver(c.press);
        EXPECT_EQ(FirstLine(), before) << c.what << ": the page turns when the finger lifts";
        if (c.holdMs) {
            SDL_Delay(c.holdMs);
            PumpMessages();
        }
        Deliver(c.lift);
        EXPECT_EQ(FirstLine(), before + step) << c.what;
    }
}

}  // namespace
