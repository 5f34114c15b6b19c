// The SDL backend's window icon under a private X server: the window carries icon resource 101 pixel
// for pixel, its fuchsia pixels see-through. Skipped where Xvfb is not installed.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/draw/gdi.h"
#include "platform/services/resources.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window/window.h"
#include "tests/platform/draw/draw_fixtures.h"

// Xlib's macros (None, Bool, Status) break GoogleTest's own headers, so Xlib comes after them.
// clang-format off
#include <SDL_syswm.h>
#include <X11/Xatom.h>
// clang-format on

namespace {

// An Xvfb server of our own for the length of a test. `display` stays empty when it cannot start.
struct PrivateXServer {
    pid_t pid = -1;
    std::string display;

    PrivateXServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                   (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number once it accepts connections; a failed start closes the pipe.
        char buf[16] = {};
        size_t got = 0;
        pollfd p = {fds[0], POLLIN, 0};
        while (pid > 0 && got < sizeof buf - 1 && !std::memchr(buf, '\n', got) && poll(&p, 1, 10000) == 1) {
            ssize_t n = read(fds[0], buf + got, sizeof buf - 1 - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        close(fds[0]);
        if (got && buf[0] >= '0' && buf[0] <= '9') display = ":" + std::string(buf, std::strcspn(buf, "\n"));
    }
    ~PrivateXServer() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

// Sets an environment variable (nullptr: removes it) and puts the old value back at the end of the scope.
struct ScopedEnv {
    std::string name, old;
    bool had;
    ScopedEnv(const char* n, const char* value) : name(n), had(getenv(n) != nullptr) {
        if (had) old = getenv(n);
        if (value)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~ScopedEnv() {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

// The window's _NET_WM_ICON property: width, height, then ARGB pixels row by row.
std::vector<unsigned long> WindowIconProperty(SDL_Window* window) {
    std::vector<unsigned long> out;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return out;
    Display* display = info.info.x11.display;
    Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, info.info.x11.window, property, 0, 1 << 16, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const unsigned long* values = reinterpret_cast<const unsigned long*>(data);  // Xlib's longs
        out.assign(values, values + count);
    }
    if (data) XFree(data);
    return out;
}

TEST(SdlIcon, TheWindowCarriesTheProgramIconWithItsGroundSeeThrough) {
    PrivateXServer server;
    if (server.display.empty()) GTEST_SKIP() << "Xvfb is not available";
    std::vector<unsigned long> icon;
    {
        ScopedEnv display("DISPLAY", server.display.c_str());
        ScopedEnv driver("SDL_VIDEODRIVER", "x11");
        ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        SdlOptions options = {"icon", 200, 240};
        ASSERT_NE(CreateSdlBackend(options), nullptr) << SdlBackendError();
        SDL_Window* window = nullptr;
        for (uint32_t id = 1; id < 1000 && !window; id++) window = SDL_GetWindowFromID(id);
        if (window) icon = WindowIconProperty(window);
        DestroySdlBackend();
        ASSERT_NE(window, nullptr);
    }
    ASSERT_EQ(icon.size(), 2u + 32 * 32);
    EXPECT_EQ(icon[0], 32u);
    EXPECT_EQ(icon[1], 32u);

    // Every pixel as the resource draws it: opaque in its colour, or fully transparent for fuchsia.
    uint32_t size = 0;
    const uint8_t* bytes = FindResourceBytes(RT_GROUP_ICON, 101, &size);
    PlatformBitmap* bm = ParseBitmap(bytes, size);
    ASSERT_NE(bm, nullptr);
    Surface s(32, 32);
    DrawBitmap(s.dc, bm, {0, 0, 32, 32}, {0, 0, 32, 32});
    DeleteBitmap(bm);
    int transparent = 0, wrong = 0;
    for (int32_t y = 0; y < 32; y++) {
        for (int32_t x = 0; x < 32; x++) {
            Colour c = s.At(x, y);
            unsigned long want = c == Rgb(255, 0, 255) ? 0 : 0xFF000000u | c;
            unsigned long got = icon[2 + size_t(y) * 32 + size_t(x)] & 0xFFFFFFFFu;
            transparent += got >> 24 == 0;
            if (got != want && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(transparent, 0);
}

}  // namespace
