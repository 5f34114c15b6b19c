// The shell's speed on the headless backend: GoToLesson to the largest lesson (53), with its load,
// decompression, layout, immediate redraw and check-mark update, in a handheld window and a desktop
// one; and a whole start of the program up to its first painted frame and its end (without the
// display's own cost, which bench/startup_xvfb.sh measures on a real X server).
#include <benchmark/benchmark.h>

#include "bench/bench_program.h"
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

void BM_GoToLargestLesson(benchmark::State& state) {
    TempSettings settings(u"DejaVu Sans");  // a font chosen before: no first-run dialog
    OrvendalRun run;
    if (!StartHeadlessProgram(&run, int32_t(state.range(0)), int32_t(state.range(1)))) {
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
    TempSettings settings(u"DejaVu Sans");  // a font chosen before: no first-run dialog
    for (auto _ : state) {
        OrvendalRun run;
        if (!StartHeadlessProgram(&run, 480, 800)) state.SkipWithError("the program did not start");
        PumpMessages();  // presents the first frame
        EndOrvendal(&run);
    }
}
BENCHMARK(BM_StartToFirstFrameHeadless)->Unit(benchmark::kMillisecond);

}  // namespace
