// A fixture for whole-program tests: the reader started on the headless backend with a settings
// file of its own, a fixed date (Wednesday 23 October 2024, whose This Week is lesson 4) and a time
// zone outside Israel; helpers to feed scripted input, end the run and read what it saved.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/commandbar.h"
#include "platform/headless/headless.h"
#include "platform/services/instance.h"
#include "platform/window/menu.h"
#include "platform/window/msgbox.h"
#include "platform/services/registry.h"
#include "platform/services/resources.h"
#include "platform/services/system.h"
#include "platform/window/window.h"
#include "shell/app_state.h"
#include "shell/main_window.h"
#include "shell/menubar.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "tests/platform/services/settings_fixture.h"
#include "view/article_view.h"

constexpr uint16_t kThisWeekLesson = 4;  // of 23 October 2024
constexpr int32_t kDisplayWidth = 480;
constexpr int32_t kDisplayHeight = 640;

class ProgramTest : public SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        ResetHeadless(kDisplayWidth, kDisplayHeight);
        const char* out = std::getenv("ORVENDAL_TEST_OUT");
        if (out && *out) mkdir(out, 0777);
        HeadlessSetSnapshotFolder(out && *out ? out : "/tmp");
        LocalDateTime day = {2024, 10, 23, 12, 0, 0, 3};
        SetFakeClock(&day);
        SetFakeTimeZone("Berlin");
        ClearMessageBoxRecords();
    }
    void TearDown() override {
        if (running) Finish("");
        if (InstanceHeld()) InstanceRelease();
        SetResourceTable(nullptr, 0);
        SetFakeClock(nullptr);
        SetFakeTimeZone(nullptr);
        SettingsFileTest::TearDown();
    }

    // Settings a previous run left behind (written to the file, then read again from it).
    void Preset(std::initializer_list<std::pair<const char16_t*, uint32_t>> numbers) {
        for (const auto& [name, value] : numbers) WriteSettingNumber(name, int32_t(value));
        SaveAndReread();
    }
    // A reading font chosen on an earlier run: the start does not ask for one.
    void PresetFont(const char16_t* face = u"DejaVu Sans") {
        WriteSettingText(u"FontName", face);
        SaveAndReread();
        fontPreset = true;
    }
    // Starts the reader. Unless the test sets firstRun or stored a font itself, it is a reader who
    // chose a font before (the first run's font dialog would take the script's first keys); that
    // font goes into the store the program reads, not into the file, which some tests prepare.
    void Start(std::vector<std::string> args = {}) {
        if (!firstRun && !fontPreset) WriteSettingText(u"FontName", u"DejaVu Sans");
        args.insert(args.begin(), "orvendal");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(StartOrvendal(&run, int(args.size()), argv.data(), HeadlessBackend()), 0);
        running = true;
        ASSERT_NE(App.View, nullptr);
    }
    // Queues the script's events and runs the program's message loop until it has handled them all
    // (the loop returns when the script has nothing more to deliver).
    void Feed(const char* script) {
        ASSERT_EQ(HeadlessLoadScript(script), 0) << script;
        RunMessageLoop(&run);
    }
    // Ends the run with the script (by default the window is closed) and forgets the store, so that
    // what follows reads the settings file. Returns the exit code.
    int Finish(const char* script = "close") {
        EXPECT_EQ(HeadlessLoadScript(script), 0);
        int code = RunMessageLoop(&run);
        EndOrvendal(&run);
        running = false;
        RegReloadStore();
        return code;
    }
    int32_t Stored(const char16_t* name) { return ReadSettingNumber(name, -12345); }

    ArticleView* View() const { return App.View; }
    uint16_t FirstLine() const { return App.View ? App.View->firstLine : 0xFFFF; }
    bool BackLinkShown() const { return App.View && (App.View->viewFlags & kViewShowBackLink); }
    bool Marked(uint16_t command) const {
        int state = GetMenuState(GoMenu(), command, MF_BYCOMMAND);
        return state != -1 && (state & MF_CHECKED);
    }
    // A tap at the middle of the first link line on the screen to `target` (0: any lesson link).
    std::string TapOnLink(uint16_t target, uint16_t* id = nullptr) {
        for (const LinkEntry* e = View() ? View()->links : nullptr; e && e->line; e++) {
            uint16_t link = e->line->linkId;
            if (target ? link != target : link == 0x3FFF) continue;
            if (id) *id = link;
            return "tap " + std::to_string(e->line->x + e->line->width / 2) + " " +
                   std::to_string(e->top + e->line->height / 2) + "\n";
        }
        ADD_FAILURE() << "no link to " << target << " on the screen";
        return "";
    }
    std::string Tap(int32_t x, int32_t y) {
        return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
    }

    OrvendalRun run = {};
    bool running = false;
    bool firstRun = false;    // start without a reading font stored: the font dialog opens
    bool fontPreset = false;  // a reading font was stored (PresetFont)
};
