// The headless program the benchmarks start: a settings file of the run's own, removed at the end,
// and the program started on the headless backend's display. What is measured stays in each
// benchmark; this header only sets the stage.
#pragma once

#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/headless/headless.h"
#include "platform/services/registry.h"
#include "shell/settings.h"
#include "shell/startup.h"

// A settings file of the run's own, holding the reading font fontName when it is given.
struct TempSettings {
    std::string dir, file;
    explicit TempSettings(const char16_t* fontName = nullptr) {
        char tmpl[] = "/tmp/orv-bench-XXXXXX";
        dir = mkdtemp(tmpl) ? tmpl : "/tmp";
        file = dir + "/settings.reg";
        setenv("ORVENDAL_SETTINGS", file.c_str(), 1);
        RegReloadStore();
        if (!fontName) return;
        WriteSettingText(u"FontName", fontName);
        RegFlush();
        RegReloadStore();
    }
    ~TempSettings() {
        RegReloadStore();
        unlink(file.c_str());
        rmdir(dir.c_str());
    }
};

// Starts the program on a headless display of width x height; false when it does not start (then
// there is nothing to end).
inline bool StartHeadlessProgram(OrvendalRun* run, int32_t width, int32_t height) {
    ResetHeadless(width, height);
    char name[] = "orvendal";
    char* argv[] = {name, nullptr};
    return StartOrvendal(run, 1, argv, HeadlessBackend()) == 0;
}
