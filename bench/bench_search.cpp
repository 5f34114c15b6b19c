// The search's speed on a search that finds nothing, so that every byte of the book is looked at:
// a plain word, a word with ?, and a*b whose last byte is common and whose first is absent.
//   BM_SearchBook: what Search Again does when nothing matches: all 53 lessons loaded, decompressed
//     and searched (SearchBook from no current lesson).
//   BM_SearchDecompressed: the search alone over the 53 decompressed lessons, as SearchBook runs it
//     on each (LessonMayMatch, then SearchLesson when it may).
//   BM_WalkDecompressed: SearchLesson alone, the walk through every record.
//   BM_Pcre2Jit: the yardstick, PCRE2's JIT over the same decompressed bytes with the same pattern
//     (a record's 0 ends every wildcard).
//   BM_LoadBook: the loading and decompression alone.
//   BM_SearchDialogFirstFrame: the search dialog (template 115) made over the running reader on the
//     headless backend, initialised, painted and presented: what follows Alt+F3 up to its first frame.
//   BM_AltF3AndEscape: the whole round on the headless backend: Alt+F3 through the accelerator, the
//     dialog's modal loop and first frame, Escape, and the reader's repaint.
#include <benchmark/benchmark.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_program.h"
#include "content/content.h"
#include "platform/headless/headless.h"
#include "platform/services/registry.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "search/search_dialog.h"
#include "shell/startup.h"
#include "content/lettercode.h"
#include "search/search.h"
#include "search/search_text.h"
#include "shell/app_state.h"

namespace {

struct Pattern {
    std::string stored;  // App.SearchString's bytes
    std::string regex;   // the same search for PCRE2
};

// A word that is in no lesson, given in reading order as the user types it, in stored bytes.
std::string StoredWord(const char16_t* reading) {
    char16_t visual[kSearchStringSize];
    App.FontAsciiBase = kAlefUnicode;
    VisualSearchText(reading, kAlefUnicode, visual, kSearchStringSize);
    EncodeSearchText(visual);
    return reinterpret_cast<const char*>(App.SearchString);
}

// Every byte as \xHH; a wildcard before the last byte as a class that stops at a record's 0.
std::string RegexFor(const std::string& stored) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < stored.size(); i++) {
        uint8_t c = uint8_t(stored[i]);
        bool last = i + 1 == stored.size();
        if (!last && c == '?') {
            out += "[^\\x00]";
        } else if (!last && c == '*') {
            out += "[^\\x00]*";
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

const Pattern& PatternOf(int which) {
    static std::vector<Pattern> patterns;
    if (patterns.empty()) {
        std::string plain = StoredWord(u"\u05E9\u05DC\u05D5\u05DD\u05E9\u05DC\u05D5\u05DD\u05E9");
        std::string question = StoredWord(u"\u05E9\u05DC?\u05DD\u05E9\u05DC\u05D5\u05DD\u05E9");
        std::string star = "Q*e";  // 'e' (he) is everywhere, 'Q' nowhere
        for (const std::string& s : {plain, question, star}) patterns.push_back({s, RegexFor(s)});
    }
    return patterns[size_t(which)];
}

void SetPattern(const Pattern& p) {
    std::memset(App.SearchString, 0, sizeof App.SearchString);
    std::memcpy(App.SearchString, p.stored.data(), p.stored.size());
}

struct Lesson {
    uint8_t* text;
    uint32_t length;  // up to and including the end marker
};

const std::vector<Lesson>& Book() {
    static std::vector<Lesson> book;
    if (book.empty()) {
        for (int32_t n = 1; n <= 53; n++) {
            uint8_t* text = LoadLesson(n, nullptr);
            if (!text) continue;
            uint32_t length = 0;
            for (uint32_t off = 0; text[off];) {  // walk the records to the end marker
                off += 2;
                while (text[off]) off++;
                off++;
                length = off;
            }
            book.push_back({text, length + 1});
        }
    }
    return book;
}

int64_t BookBytes() {
    int64_t n = 0;
    for (const Lesson& l : Book()) n += l.length;
    return n;
}

const char* const kNames[] = {"plain", "question", "a*b"};

void BM_SearchBook(benchmark::State& state) {
    SetPattern(PatternOf(int(state.range(0))));
    for (auto _ : state) {
        SearchHit hit;
        if (SearchBook(0, nullptr, 0, &hit)) state.SkipWithError("the pattern was found");
    }
    state.SetLabel(kNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations()) * BookBytes());
}
BENCHMARK(BM_SearchBook)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_SearchDecompressed(benchmark::State& state) {
    SetPattern(PatternOf(int(state.range(0))));
    const std::vector<Lesson>& book = Book();
    for (auto _ : state) {
        uint16_t length = 0;
        for (const Lesson& l : book)
            if (LessonMayMatch(l.text, l.length) && SearchLesson(l.text, 0, &length))
                state.SkipWithError("the pattern was found");
    }
    state.SetLabel(kNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations()) * BookBytes());
}
BENCHMARK(BM_SearchDecompressed)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_WalkDecompressed(benchmark::State& state) {
    SetPattern(PatternOf(int(state.range(0))));
    const std::vector<Lesson>& book = Book();
    for (auto _ : state) {
        uint16_t length = 0;
        for (const Lesson& l : book)
            if (SearchLesson(l.text, 0, &length)) state.SkipWithError("the pattern was found");
    }
    state.SetLabel(kNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations()) * BookBytes());
}
BENCHMARK(BM_WalkDecompressed)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_Pcre2Jit(benchmark::State& state) {
    const Pattern& p = PatternOf(int(state.range(0)));
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.regex.c_str()), PCRE2_ZERO_TERMINATED, 0,
                                     &error, &offset, nullptr);
    if (!code || pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) {
        state.SkipWithError("PCRE2 could not compile the pattern");
        return;
    }
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
    const std::vector<Lesson>& book = Book();
    for (auto _ : state) {
        for (const Lesson& l : book) {
            int rc = pcre2_jit_match(code, l.text, l.length, 0, 0, match, nullptr);
            if (rc != PCRE2_ERROR_NOMATCH) state.SkipWithError(rc >= 0 ? "the pattern was found" : "PCRE2 failed");
        }
    }
    pcre2_match_data_free(match);
    pcre2_code_free(code);
    state.SetLabel(kNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations()) * BookBytes());
}
BENCHMARK(BM_Pcre2Jit)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_LoadBook(benchmark::State& state) {
    for (auto _ : state)
        for (int32_t n = 1; n <= 53; n++) std::free(LoadLesson(n, nullptr));
    state.SetBytesProcessed(int64_t(state.iterations()) * BookBytes());
}
BENCHMARK(BM_LoadBook)->Unit(benchmark::kMicrosecond);

bool StartReader(OrvendalRun* run) {
    if (!StartHeadlessProgram(run, 480, 640)) return false;
    PumpMessages();
    return true;
}

void BM_SearchDialogFirstFrame(benchmark::State& state) {
    TempSettings settings;
    OrvendalRun run;
    if (!StartReader(&run)) {
        state.SkipWithError("the program did not start");
        return;
    }
    int presents = HeadlessState().presents;
    for (auto _ : state) {
        DialogTemplate* tpl = LoadDialogTemplate(kSearchDialogId);
        PlatformWindow* dialog = tpl ? CreateDialogIndirectParam(tpl, App.MainWindow, SearchDialog, 0) : nullptr;
        FreeDialogTemplate(tpl);
        if (!dialog) {
            state.SkipWithError("no dialog");
            break;
        }
        PumpMessages();  // paints and presents the dialog
        state.PauseTiming();
        DestroyWindow(dialog);
        PumpMessages();
        state.ResumeTiming();
    }
    if (HeadlessState().presents < presents + 2 * int(state.iterations())) state.SkipWithError("nothing presented");
    EndOrvendal(&run);
}
BENCHMARK(BM_SearchDialogFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_AltF3AndEscape(benchmark::State& state) {
    TempSettings settings;
    OrvendalRun run;
    if (!StartReader(&run)) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state) {
        HeadlessLoadScript("key alt+F3\nkey Escape\n");
        RunMessageLoop(&run);
    }
    EndOrvendal(&run);
}
BENCHMARK(BM_AltF3AndEscape)->Unit(benchmark::kMicrosecond);

}  // namespace
