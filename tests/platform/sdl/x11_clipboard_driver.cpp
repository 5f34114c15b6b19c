// Drives the window layer's clipboard on the X11 backend for the Xvfb tests and the benchmark, with
// no window of its own (the clipboard keeps its own connection):
//   put text|rtf FILE [MS] [--hand-over]  puts FILE (UTF-8 text, or rich text) on the clipboard, prints
//                                         "ready", and serves it until another program takes the
//                                         clipboard or MS milliseconds (default 20000) pass; with
//                                         --hand-over, then gives it to a clipboard manager
//   get text|rtf OUT                      reads the clipboard into OUT (text as UTF-8) and prints
//                                         the milliseconds it took; exit 3 when there was nothing
//   bench-get text|rtf N                  reads N times; prints "<bytes> <median ms> <min ms>" (bytes
//                                         as the clipboard holds them: UTF-16 for text)
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sdl/x11_clipboard.h"
#include "platform/services/clipboard.h"
#include "platform/services/clipboard_text.h"

namespace {

double NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

uint32_t FormatOf(const char* kind) {
    if (!strcmp(kind, "text")) return CF_UNICODETEXT;
    if (!strcmp(kind, "rtf")) return RegisterClipboardFormat(u"Rich Text Format");
    return 0;
}

int Put(uint32_t format, const char* path, double serveMs, bool handOver) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 1;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text = Utf8BytesToUtf16(bytes);
    text.push_back(0);
    if (!OpenClipboard(nullptr)) return 1;
    EmptyClipboard();
    int ok = format == CF_UNICODETEXT ? SetClipboardData(format, text.data(), text.size() * 2)
                                      : SetClipboardData(format, bytes.data(), bytes.size());
    CloseClipboard();
    PumpX11Clipboard();
    if (!ok || !X11ClipboardOwned()) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    double end = NowMs() + serveMs;
    while (X11ClipboardOwned() && NowMs() < end) {
        pollfd fd = {X11ClipboardFd(), POLLIN, 0};
        poll(&fd, 1, 50);
        PumpX11Clipboard();
    }
    StopX11Clipboard(handOver ? 1 : 0);
    return 0;
}

// One read through the layer, as the program makes it; the data in *out (text as UTF-8).
bool Get(uint32_t format, std::string* out) {
    if (!OpenClipboard(nullptr)) return false;
    size_t size = 0;
    const void* data = GetClipboardData(format, &size);
    if (data && format == CF_UNICODETEXT) *out = Utf16BytesToUtf8(static_cast<const char16_t*>(data), size / 2);
    else if (data) out->assign(static_cast<const char*>(data), size);
    CloseClipboard();
    return data != nullptr;
}

int GetToFile(uint32_t format, const char* path) {
    std::string bytes;
    double start = NowMs();
    bool got = Get(format, &bytes);
    std::printf("%.1f\n", NowMs() - start);
    if (!got) return 3;
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return 0;
}

// Times the layer's read alone: the data stays as the clipboard holds it.
int Bench(uint32_t format, int n) {
    std::vector<double> ms;
    size_t size = 0;
    for (int i = 0; i < n; i++) {
        double start = NowMs();
        if (!OpenClipboard(nullptr)) return 1;
        const void* data = GetClipboardData(format, &size);
        CloseClipboard();
        ms.push_back(NowMs() - start);
        if (!data) return 3;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%zu %.3f %.3f\n", size, ms[ms.size() / 2], ms[0]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t format = argc >= 4 ? FormatOf(argv[2]) : 0;
    if (!format) return 2;
    StartX11Clipboard(nullptr, nullptr);
    int rc = 2;
    if (!strcmp(argv[1], "put")) {
        double serveMs = argc >= 5 && argv[4][0] != '-' ? atof(argv[4]) : 20000;
        bool handOver = !strcmp(argv[argc - 1], "--hand-over");
        rc = Put(format, argv[3], serveMs, handOver);
    } else if (!strcmp(argv[1], "get")) {
        rc = GetToFile(format, argv[3]);
    } else if (!strcmp(argv[1], "bench-get")) {
        rc = Bench(format, std::max(1, atoi(argv[3])));
    }
    StopX11Clipboard(0);
    return rc;
}
