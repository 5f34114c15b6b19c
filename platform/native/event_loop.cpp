// The shared poll() loop. See event_loop.h. The signal handler only writes a byte to a pipe, which
// the wait reads: nothing else is safe inside a handler. The handler resets itself after one signal,
// so a second Ctrl+C ends a program that no longer responds.
#include "platform/native/event_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

namespace {

constexpr int kWatchedMax = 8;

int WakeFd = -1;
int SignalPipe[2] = {-1, -1};
volatile sig_atomic_t SignalWriteFd = -1;
volatile sig_atomic_t EndingSignal = 0;
struct sigaction OldTerm, OldInt, OldHup;

void OnQuitSignal(int sig) {
    int saved = errno;
    if (!EndingSignal) EndingSignal = sig;
    int fd = SignalWriteFd;
    if (fd >= 0) {
        char c = 'q';
        ssize_t ignored = write(fd, &c, 1);
        (void)ignored;
    }
    errno = saved;
}

void Drain(int fd) {
    char buffer[64];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
}

// A process that ends through exit() without stopping the loop (a library gives up) leaves the
// signals as they were before.
void StopAtExit() {
    StopNativeLoop();
}

}  // namespace

int StartNativeLoop() {
    StopNativeLoop();
    EndingSignal = 0;
    WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (WakeFd < 0 || pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        StopNativeLoop();
        return -1;
    }
    static bool stopAtExit = std::atexit(StopAtExit) == 0;
    (void)stopAtExit;
    SignalWriteFd = SignalPipe[1];
    struct sigaction sa = {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGTERM, &sa, &OldTerm);
    sigaction(SIGINT, &sa, &OldInt);
    sigaction(SIGHUP, &sa, &OldHup);
    return 0;
}

void StopNativeLoop() {
    if (SignalWriteFd >= 0) {
        sigaction(SIGTERM, &OldTerm, nullptr);
        sigaction(SIGINT, &OldInt, nullptr);
        sigaction(SIGHUP, &OldHup, nullptr);
        SignalWriteFd = -1;
    }
    for (int* fd : {&SignalPipe[0], &SignalPipe[1], &WakeFd}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

void WakeNativeLoop() {
    int fd = WakeFd;
    if (fd < 0) return;
    uint64_t one = 1;
    ssize_t ignored = write(fd, &one, sizeof one);
    (void)ignored;
}

int NativeEndingSignal() {
    return EndingSignal;
}

int WaitNativeLoop(const int* fds, int count, int32_t timeoutMs) {
    pollfd polled[kWatchedMax + 2];
    int n = 0;
    for (int i = 0; i < count && n < kWatchedMax; i++)
        if (fds[i] >= 0) polled[n++] = {fds[i], POLLIN, 0};
    int watched = n;
    if (WakeFd >= 0) polled[n++] = {WakeFd, POLLIN, 0};
    if (SignalPipe[0] >= 0) polled[n++] = {SignalPipe[0], POLLIN, 0};
    uint32_t start = NativeNowMs();
    for (;;) {
        int32_t left = timeoutMs;
        if (timeoutMs > 0) {
            left = timeoutMs - int32_t(NativeNowMs() - start);
            if (left < 0) left = 0;
        }
        int got = poll(polled, nfds_t(n), left);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return 0;
        int found = 0;
        for (int i = 0; i < watched; i++)
            if (polled[i].revents) found |= kLoopReadable;
        for (int i = watched; i < n; i++) {
            if (!polled[i].revents) continue;
            Drain(polled[i].fd);
            found |= polled[i].fd == WakeFd ? kLoopWoken : kLoopSignal;
        }
        return found;
    }
}

uint32_t NativeNowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}
