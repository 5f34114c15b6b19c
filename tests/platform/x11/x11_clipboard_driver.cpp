// Drives the window layer's clipboard on the X11 backend for the Xvfb tests and the benchmark, with
// no window of its own (the clipboard keeps its own connection):
//   put text|rtf FILE [MS] [--hand-over]  puts FILE (UTF-8 text, or rich text) on the clipboard, prints
//                                         "ready", and serves it until another program takes the
//                                         clipboard or MS milliseconds (default 20000) pass; with
//                                         --hand-over, then gives it to a clipboard manager
//   get text|rtf OUT                      reads the clipboard into OUT (text as UTF-8) and prints
//                                         the milliseconds it took; exit 3 when there was nothing
//   get-both - OUT                        reads the rich text, then the text (as Append does); prints
//                                         the milliseconds both took; exit 3 when neither was there
//   has text|rtf -                        exit 0 when the clipboard offers the format, 1 when not
//   sdl                                   exit 0 when built with the SDL backend, 1 when not
// With ORVENDAL_SDL_TEXT_CLIPBOARD=1 the layer uses SDL's text clipboard (the backend for displays
// without X) on SDL's own X11 driver instead, in a build with the SDL backend.
//   bench-get text|rtf N                  reads N times; prints "<bytes> <median ms> <min ms>" (bytes
//                                         as the clipboard holds them: UTF-16 for text)
#ifdef ORV_SDL
#include <SDL.h>
#endif
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/x11/x11_clipboard.h"
#ifdef ORV_SDL
#include "platform/sdl/sdl_clipboard.h"
#endif
#include "platform/services/clipboard.h"
#include "platform/services/clipboard_text.h"

namespace {

bool UsesSdl = false;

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
    if (!ok || (!UsesSdl && !X11ClipboardOwned())) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    double end = NowMs() + serveMs;
    while ((UsesSdl || X11ClipboardOwned()) && NowMs() < end) {
        pollfd fd = {X11ClipboardFd(), POLLIN, 0};
        poll(&fd, UsesSdl ? 0 : 1, UsesSdl ? 10 : 50);
#ifdef ORV_SDL
        if (UsesSdl) SDL_PumpEvents();  // SDL answers other programs from its event pump
#endif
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
    if (data && format == CF_UNICODETEXT)
        *out = Utf16BytesToUtf8(static_cast<const char16_t*>(data), size / 2);
    else if (data)
        out->assign(static_cast<const char*>(data), size);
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
int GetBoth(const char* path) {
    std::string rich, text;
    double start = NowMs();
    bool got = Get(FormatOf("rtf"), &rich);
    got = Get(CF_UNICODETEXT, &text) || got;
    std::printf("%.1f\n", NowMs() - start);
    if (!got) return 3;
    std::ofstream(path, std::ios::binary)
        .write((rich + text).data(), std::streamsize(rich.size() + text.size()));
    return 0;
}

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
#ifdef ORV_SDL
    if (argc == 2 && !strcmp(argv[1], "sdl")) return 0;
#else
    if (argc == 2 && !strcmp(argv[1], "sdl")) return 1;
#endif
    uint32_t format = argc >= 4 ? (!strcmp(argv[1], "get-both") ? CF_UNICODETEXT : FormatOf(argv[2])) : 0;
    if (!format) return 2;
    const char* sdl = getenv("ORVENDAL_SDL_TEXT_CLIPBOARD");
    UsesSdl = sdl && !strcmp(sdl, "1");
#ifdef ORV_SDL
    if (UsesSdl && SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    if (UsesSdl) UseSdlTextClipboard(1);
#else
    if (UsesSdl) return 1;
#endif
    if (!UsesSdl) StartX11Clipboard(nullptr, nullptr);
    int rc = 2;
    if (!strcmp(argv[1], "put")) {
        double serveMs = argc >= 5 && argv[4][0] != '-' ? atof(argv[4]) : 20000;
        bool handOver = !strcmp(argv[argc - 1], "--hand-over");
        rc = Put(format, argv[3], serveMs, handOver);
    } else if (!strcmp(argv[1], "get")) {
        rc = GetToFile(format, argv[3]);
    } else if (!strcmp(argv[1], "get-both")) {
        rc = GetBoth(argv[3]);
    } else if (!strcmp(argv[1], "has")) {
        rc = IsClipboardFormatAvailable(format) ? 0 : 1;
    } else if (!strcmp(argv[1], "bench-get")) {
        rc = Bench(format, std::max(1, atoi(argv[3])));
    }
    StopX11Clipboard(0);
#ifdef ORV_SDL
    if (UsesSdl) {
        UseSdlTextClipboard(0);
        SDL_Quit();
    }
#endif
    // The clipboard's copies go before the process does, so that a leak check sees none.
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    return rc;
}
