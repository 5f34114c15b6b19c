// Copy and Append of the book's largest lesson: the text built, the rich text written and both
// handed to the clipboard (its in-memory store), for a Unicode font and for a code-page font; and
// Append onto a 2 MB rich text already on the clipboard.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "content/content.h"
#include "content/records.h"
#include "export/plain_text.h"
#include "export/rtf.h"
#include "platform/services/clipboard.h"
#include "shell/app_state.h"
#include "view/article_view.h"

namespace {

// The largest lesson of the book, held as the view would hold it.
struct LargestLesson {
    uint8_t* text = nullptr;
    LargestLesson() {
        uint32_t best = 0;
        for (int n = 1; n <= 53; n++) {
            uint8_t* t = LoadLesson(n, nullptr);
            uint32_t length = 0;
            LessonRecord r;
            if (t)
                while (NextLessonRecord(t, kLessonUntilEndMarker, length, &r) == kWalkRecord) length = r.next;
            if (length > best) {
                std::free(text);
                text = t, best = length;
            } else {
                std::free(t);
            }
        }
    }
};

ArticleView* ViewOfLargest() {
    static LargestLesson lesson;
    static ArticleView view = {};
    view.text = lesson.text;
    return &view;
}

void Copy(benchmark::State& state, int32_t letterCode) {
    ResetAppState();
    App.FontAsciiBase = letterCode;
    ArticleView* view = ViewOfLargest();
    for (auto _ : state) ExportLesson(view, 0);
    size_t size = 0;
    OpenClipboard(nullptr);
    GetClipboardData(letterCode > 256 ? RegisterClipboardFormat(kRichTextFormatName) : CF_UNICODETEXT, &size);
    CloseClipboard();
    state.counters["clipboard_bytes"] = double(size);
}

void BM_CopyLargestLessonRichText(benchmark::State& state) {
    Copy(state, 1488);
}
BENCHMARK(BM_CopyLargestLessonRichText)->Unit(benchmark::kMicrosecond);

void BM_CopyLargestLessonPlainText(benchmark::State& state) {
    Copy(state, 224);
}
BENCHMARK(BM_CopyLargestLessonPlainText)->Unit(benchmark::kMicrosecond);

// A 2 MB rich-text document on the clipboard before each Append.
void BM_AppendOnto2MBRichText(benchmark::State& state) {
    ResetAppState();
    App.FontAsciiBase = 1488;
    std::string big = kRtfHeader;
    while (big.size() < 2 * 1024 * 1024) big += "\\u1488\\u1489 \\u1490\\par\\par\r\n";
    big += "}\r\n";
    uint32_t format = RegisterClipboardFormat(kRichTextFormatName);
    ArticleView* view = ViewOfLargest();
    for (auto _ : state) {
        state.PauseTiming();
        OpenClipboard(nullptr);
        EmptyClipboard();
        SetClipboardData(format, big.data(), big.size());
        CloseClipboard();
        state.ResumeTiming();
        ExportLesson(view, 1);
    }
    size_t size = 0;
    OpenClipboard(nullptr);
    GetClipboardData(format, &size);
    CloseClipboard();
    state.counters["clipboard_bytes"] = double(size);
}
BENCHMARK(BM_AppendOnto2MBRichText)->Unit(benchmark::kMicrosecond);

}  // namespace
