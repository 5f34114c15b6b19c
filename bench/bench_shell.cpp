// The shell's speed on the headless backend: GoToLesson to the largest lesson (53), with its load,
// decompression, layout, immediate redraw and check-mark update, in a handheld window and a desktop
// one; and a whole start of the program up to its first painted frame and its end (without the
// display's own cost, which bench/startup_xvfb.sh measures on a real X server).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "index/navigation.h"
#include "platform/headless/headless.h"
#include "platform/services/registry.h"
#include "platform/window/window.h"
#include "shell/app_state.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "view/article_view.h"

namespace {

constexpr uint16_t kLargestLesson = 53;

// A settings file of the run's own, removed at the end.
struct TempSettings {
    std::string dir, file;
    TempSettings() {
        char tmpl[] = "/tmp/orv-bench-XXXXXX";
        dir = mkdtemp(tmpl) ? tmpl : "/tmp";
        file = dir + "/settings.reg";
        setenv("ORVENDAL_SETTINGS", file.c_str(), 1);
        RegReloadStore();
        WriteSettingText(u"FontName", u"DejaVu Sans");  // a font chosen before: no first-run dialog
    }
    ~TempSettings() {
        RegReloadStore();
        unlink(file.c_str());
        rmdir(dir.c_str());
    }
};

void BM_GoToLargestLesson(benchmark::State& state) {
    TempSettings settings;
    ResetHeadless(int32_t(state.range(0)), int32_t(state.range(1)));
    char name[] = "orvendal";
    char* argv[] = {name, nullptr};
    OrvendalRun run;
    if (StartOrvendal(&run, 1, argv, HeadlessBackend()) != 0) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state) {
        if (GoToLesson(App.MainWindow, kLargestLesson, 0, 0) != 0)
            state.SkipWithError("lesson 53 did not load");
        benchmark::DoNotOptimize(App.View->lineCount);
    }
    state.counters["lines"] = App.View->lineCount;
    EndOrvendal(&run);
}
BENCHMARK(BM_GoToLargestLesson)->Args({240, 320})->Args({480, 800})->Unit(benchmark::kMicrosecond);

void BM_StartToFirstFrameHeadless(benchmark::State& state) {
    TempSettings settings;
    char name[] = "orvendal";
    char* argv[] = {name, nullptr};
    for (auto _ : state) {
        ResetHeadless(480, 800);
        OrvendalRun run;
        if (StartOrvendal(&run, 1, argv, HeadlessBackend()) != 0)
            state.SkipWithError("the program did not start");
        PumpMessages();  // presents the first frame
        EndOrvendal(&run);
    }
}
BENCHMARK(BM_StartToFirstFrameHeadless)->Unit(benchmark::kMillisecond);

}  // namespace
