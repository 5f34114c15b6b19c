// The single-instance service: a flock on <folder>/<name>.lock picks the first start; the first
// listens on <folder>/<name>.sock (AF_UNIX, SOCK_SEQPACKET, so a request is one whole packet); a later
// start sends one InstanceRequest there and waits for the one-packet answer. The folder is private
// (0700) and every peer's credentials are checked, so only the same user can ask. A listener thread
// takes the requests and hands them to the user-interface thread through a hidden window.
#include "platform/services/instance.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/window.h"

namespace {

constexpr uint32_t kMsgInstanceRequest = WM_USER + 1;
constexpr const char16_t* kServiceClass = u"OrvendalInstance";
// How long a later start waits, in all, for the first one to listen and answer: long enough for a
// first reader that is still starting on a slow machine, short enough that a start behind one
// that is stopped does not hang. kConnectRetryMs paces the tries while nobody listens.
constexpr int kHandOverWaitMs = 10000;
constexpr int kConnectRetryMs = 20;
// How long the listener waits for a connected peer to send its request.
constexpr int kRequestWaitMs = 1000;
// Requests kept for the user-interface thread before it takes them; more starts than this while the
// first is busy add nothing.
constexpr size_t kMaxPending = 16;

struct Answer {  // the first instance's reply: one packet
    uint32_t magic;
    uint32_t accepted;
};

struct Service {
    std::mutex lock;  // guards pending and window (the listener thread reads them)
    int held = 0;
    int lockFd = -1;
    int listenFd = -1;
    int stopPipe[2] = {-1, -1};
    std::thread listener;
    std::string socketPath;
    std::string tokenPath;  // where a later start leaves its activation token
    std::string token;      // this start's token, left there when it asks
    InstanceRequestFn onRequest = nullptr;
    std::vector<InstanceRequest> pending;
    PlatformWindow* window = nullptr;
};

Service Svc;

uint32_t MonotonicMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

void SleepMs(int ms) {
    struct timespec ts = {ms / 1000, long(ms % 1000) * 1000000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

bool NameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

bool ValidName(const char* name) {
    if (!name || !name[0]) return false;
    size_t n = strlen(name);
    if (n > kInstanceNameMax || name[0] == '.') return false;
    for (size_t i = 0; i < n; i++)
        if (!NameChar(name[i])) return false;
    return true;
}

// A folder that is ours alone: a real directory (not a link), owned by us, closed to everyone else.
// A folder of ours with a looser mode is tightened; anything else is refused.
bool MakePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

// $XDG_RUNTIME_DIR/orvendal when the variable names a directory of ours, else /tmp/orvendal-<uid>.
bool ServiceFolder(std::string* folder) {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == geteuid()) {
        *folder = std::string(runtime) + "/orvendal";
        if (MakePrivateFolder(*folder)) return true;
    }
    *folder = "/tmp/orvendal-" + std::to_string(geteuid());
    return MakePrivateFolder(*folder);
}

bool PeerIsUs(int fd) {
    struct ucred cred;
    socklen_t len = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred)) return false;
    return cred.uid == geteuid();
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
    memset(addr, 0, sizeof(*addr));
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr->sun_path)) return false;
    memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Waits until fd can be read, up to ms. Returns true when it can.
bool WaitReadable(int fd, int ms) {
    uint32_t start = MonotonicMs();
    for (;;) {
        int left = ms - int(MonotonicMs() - start);
        if (left < 0) left = 0;
        struct pollfd p = {fd, POLLIN, 0};
        int r = poll(&p, 1, left);
        if (r > 0) return true;
        if (r == 0 || errno != EINTR) return false;
    }
}

bool RequestIsWellFormed(const InstanceRequest& r) {
    if (r.magic != kInstanceMagic || r.version != kInstanceVersion || r.kind != kInstanceActivate)
        return false;
    for (uint32_t word : r.reserved)
        if (word != 0) return false;
    return true;
}

// Hands a request to the user-interface thread: kept until the hidden window takes it.
void QueueRequest(const InstanceRequest& request) {
    std::lock_guard<std::mutex> guard(Svc.lock);
    if (Svc.pending.size() >= kMaxPending) return;
    Svc.pending.push_back(request);
    if (Svc.window) PostMessage(Svc.window, kMsgInstanceRequest, 0, 0);
}

// One connection: the peer must be this user and send exactly one well-formed request; it gets
// an answer only then. Anything else is closed without a word.
void ServeConnection(int fd) {
    if (!PeerIsUs(fd) || !WaitReadable(fd, kRequestWaitMs)) return;
    // Room for more than a request, so that a longer packet shows as too long instead of being cut.
    unsigned char packet[sizeof(InstanceRequest) * 2];
    ssize_t n;
    do {
        n = recv(fd, packet, sizeof(packet), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n != ssize_t(sizeof(InstanceRequest))) return;
    InstanceRequest request;
    memcpy(&request, packet, sizeof(request));
    if (!RequestIsWellFormed(request)) return;
    QueueRequest(request);
    Answer answer = {kInstanceMagic, 1};
    send(fd, &answer, sizeof(answer), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void ListenerMain(int listenFd, int stopFd) {
    // Signals are for the user-interface thread's handlers, never this one.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        struct pollfd p[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[1].revents) return;
        if (!(p[0].revents & POLLIN)) continue;
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ServeConnection(fd);
        close(fd);
    }
}

// Takes the lock without waiting. Returns 1 when it is ours, 0 when another process holds it, -1
// when the file cannot be used.
int TryLock(int fd) {
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 1;
        if (errno == EWOULDBLOCK) return 0;
        if (errno != EINTR) return -1;
    }
}

// With the lock held: replaces whatever socket a crashed holder left and listens; the listener
// thread comes with StartListener. Returns 0 or -1.
int StartListening() {
    sockaddr_un addr;
    if (!FillAddress(Svc.socketPath, &addr)) return -1;
    unlink(Svc.socketPath.c_str());
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        chmod(Svc.socketPath.c_str(), 0600) != 0 || listen(fd, 16) != 0) {
        close(fd);
        unlink(Svc.socketPath.c_str());
        return -1;
    }
    if (pipe2(Svc.stopPipe, O_CLOEXEC) != 0) {
        close(fd);
        unlink(Svc.socketPath.c_str());
        return -1;
    }
    Svc.listenFd = fd;
    return 0;
}

// A process that ends through exit() without InstanceRelease (a library gives up) stops the listener
// first: a joinable thread destroyed with Svc would end it in std::terminate.
void StopListenerAtExit() {
    if (!Svc.listener.joinable()) return;
    char stop = 1;
    while (write(Svc.stopPipe[1], &stop, 1) < 0 && errno == EINTR) {
    }
    Svc.listener.join();
}

void StartListener() {
    static bool stopAtExit = std::atexit(StopListenerAtExit) == 0;
    (void)stopAtExit;
    if (!Svc.listener.joinable()) Svc.listener = std::thread(ListenerMain, Svc.listenFd, Svc.stopPipe[0]);
}

// Sends the request to the first instance, waiting up to answerMs for its answer. Returns 0 when it
// answered, 1 when nobody listens (yet), -2 when it took the request badly or not at all.
int AskFirst(const InstanceRequest& request, int answerMs) {
    sockaddr_un addr;
    if (!FillAddress(Svc.socketPath, &addr)) return -2;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -2;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        close(fd);
        return 1;
    }
    int result = -2;
    Answer answer;
    if (PeerIsUs(fd) && send(fd, &request, sizeof(request), MSG_NOSIGNAL) == ssize_t(sizeof(request)) &&
        WaitReadable(fd, answerMs) && recv(fd, &answer, sizeof(answer), 0) == ssize_t(sizeof(answer)) &&
        answer.magic == kInstanceMagic && answer.accepted == 1) {
        result = 0;
    }
    close(fd);
    return result;
}

bool TokenIsWellFormed(const std::string& token) {
    if (token.empty() || token.size() > kInstanceTokenMax) return false;
    for (char c : token)
        if (c <= ' ' || c > '~') return false;
    return true;
}

// Leaves this start's token for the first instance: written whole under another name and renamed, so
// that the first never reads half of it. Without a token, any left by an earlier start goes.
void LeaveToken() {
    if (Svc.token.empty()) {
        unlink(Svc.tokenPath.c_str());
        return;
    }
    std::string partial = Svc.tokenPath + "." + std::to_string(getpid());
    int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    bool whole = write(fd, Svc.token.data(), Svc.token.size()) == ssize_t(Svc.token.size());
    close(fd);
    if (!whole || rename(partial.c_str(), Svc.tokenPath.c_str()) != 0) unlink(partial.c_str());
}

// The lock is held by another process: ask it, retrying while it is still starting. Returns 0 when
// it answered, 1 when the holder went away and the lock is now ours, negative on failure.
int AskOrTakeOver(uint32_t flags) {
    InstanceRequest request = {};
    request.magic = kInstanceMagic;
    request.version = kInstanceVersion;
    request.kind = kInstanceActivate;
    request.flags = flags;
    request.pid = int32_t(getpid());
    LeaveToken();
    uint32_t start = MonotonicMs();
    for (;;) {
        int left = kHandOverWaitMs - int(MonotonicMs() - start);
        int asked = AskFirst(request, left > 0 ? left : 0);
        if (asked <= 0) return asked;
        int locked = TryLock(Svc.lockFd);
        if (locked != 0) return locked;
        if (int(MonotonicMs() - start) >= kHandOverWaitMs) return -2;
        SleepMs(kConnectRetryMs);
    }
}

void CloseLock() {
    if (Svc.lockFd >= 0) close(Svc.lockFd);
    Svc.lockFd = -1;
}

void DeliverPending() {
    std::vector<InstanceRequest> taken;
    {
        std::lock_guard<std::mutex> guard(Svc.lock);
        taken.swap(Svc.pending);
    }
    // The callback may run a modal loop that lets further requests in; they were not taken here.
    for (const InstanceRequest& r : taken)
        if (Svc.onRequest) Svc.onRequest(r);
}

intptr_t ServiceWindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case kMsgInstanceRequest:
            DeliverPending();
            return 0;
        case WM_CLOSE:
            // The session's end closes the main window; this one lives until the layer stops.
            return 0;
        case WM_DESTROY: {
            std::lock_guard<std::mutex> guard(Svc.lock);
            if (Svc.window == window) Svc.window = nullptr;
            return 0;
        }
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}

// An X display name without its screen number, and with "unix" (the local socket) written as no
// host: ":0", ":0.0" and "unix:0.1" are the same display.
std::string XDisplayWithoutScreen(const std::string& display) {
    size_t colon = display.rfind(':');
    if (colon == std::string::npos) return display;
    std::string host = display.substr(0, colon), number = display.substr(colon + 1);
    size_t dot = number.find('.');
    if (dot != std::string::npos) number.resize(dot);
    if (host == "unix") host.clear();
    return host + ":" + number;
}

}  // namespace

int InstanceNameForDisplay(const char* base, int wayland, const char* display, char* out, size_t size) {
    if (!base || !display || !display[0] || !out || size == 0) return -1;
    std::string id = wayland ? std::string(display) : XDisplayWithoutScreen(display);
    std::string name = std::string(base) + (wayland ? "-wl-" : "-x");
    for (char c : id) name.push_back(NameChar(c) ? c : '_');
    if (name.size() > kInstanceNameMax) {
        // A display name too long to spell out (a socket path) is told apart by its hash.
        uint32_t hash = 2166136261u;
        for (char c : id) hash = (hash ^ uint8_t(c)) * 16777619u;
        char tail[12];
        std::snprintf(tail, sizeof tail, "-%08x", unsigned(hash));
        name.resize(kInstanceNameMax - std::strlen(tail));
        name += tail;
    }
    if (!ValidName(name.c_str()) || name.size() >= size) return -1;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return 0;
}

int InstanceAcquire(const char* name, InstanceRequestFn onRequest, uint32_t flags, InstanceListen listen) {
    if (Svc.held) return -3;
    if (!ValidName(name) || !onRequest) return -4;
    std::string folder;
    if (!ServiceFolder(&folder)) return -1;
    std::string lockPath = folder + "/" + name + ".lock";
    Svc.socketPath = folder + "/" + name + ".sock";
    Svc.tokenPath = folder + "/" + name + ".token";
    // Close-on-exec: a browser started from the reader must not inherit the lock and keep it.
    Svc.lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (Svc.lockFd < 0) return -1;
    int locked = TryLock(Svc.lockFd);
    if (locked == 0) locked = AskOrTakeOver(flags);
    if (locked != 1) {
        CloseLock();
        return locked < 0 ? locked : 0;
    }
    if (StartListening() != 0) {
        CloseLock();
        return -1;
    }
    Svc.onRequest = onRequest;
    Svc.held = 1;
    if (listen == kInstanceListenNow) StartListener();
    if (WindowLayerRunning()) InstanceAttach();
    return 1;
}

int InstanceAttach() {
    if (!Svc.held || !WindowLayerRunning()) return -1;
    StartListener();
    {
        std::lock_guard<std::mutex> guard(Svc.lock);
        if (Svc.window && IsWindow(Svc.window)) return 0;
    }
    WindowClass wc = {0, ServiceWindowProc, kServiceClass, nullptr};
    RegisterClass(wc);
    PlatformWindow* window =
        CreateWindow(WS_EX_NOACTIVATE, kServiceClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, 0, nullptr);
    if (!window) return -2;
    std::lock_guard<std::mutex> guard(Svc.lock);
    Svc.window = window;
    if (!Svc.pending.empty()) PostMessage(window, kMsgInstanceRequest, 0, 0);
    return 0;
}

void InstanceRelease() {
    if (!Svc.held) return;
    PlatformWindow* window;
    {
        std::lock_guard<std::mutex> guard(Svc.lock);
        window = Svc.window;
        Svc.window = nullptr;
        Svc.pending.clear();
    }
    if (window && WindowLayerRunning() && IsWindow(window)) DestroyWindow(window);
    char stop = 1;
    while (write(Svc.stopPipe[1], &stop, 1) < 0 && errno == EINTR) {
    }
    if (Svc.listener.joinable()) Svc.listener.join();
    close(Svc.stopPipe[0]);
    close(Svc.stopPipe[1]);
    Svc.stopPipe[0] = Svc.stopPipe[1] = -1;
    close(Svc.listenFd);
    Svc.listenFd = -1;
    // The socket goes before the lock, so a start that finds the lock free never meets our socket.
    unlink(Svc.socketPath.c_str());
    CloseLock();
    Svc.onRequest = nullptr;
    Svc.held = 0;
}

int InstanceSetToken(const char* token) {
    Svc.token = token ? token : "";
    if (Svc.token.empty() || TokenIsWellFormed(Svc.token)) return 0;
    Svc.token.clear();
    return -1;
}

size_t InstanceTakeToken(char* out, size_t size) {
    if (size) out[0] = 0;
    if (!Svc.held || size == 0) return 0;
    int fd = open(Svc.tokenPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 0;
    char text[kInstanceTokenMax + 2];
    ssize_t n = read(fd, text, sizeof text);
    close(fd);
    unlink(Svc.tokenPath.c_str());
    if (n <= 0) return 0;
    std::string token(text, size_t(n));
    if (!TokenIsWellFormed(token) || token.size() >= size) return 0;
    memcpy(out, token.data(), token.size() + 1);
    return token.size();
}

int InstanceHeld() {
    return Svc.held;
}

InstanceAction ChooseInstanceAction(PlatformWindow* mainWindow) {
    if (!mainWindow || !IsWindow(mainWindow)) return kInstanceNothing;
    PlatformWindow* foreground = GetForegroundWindow();
    if (foreground == mainWindow) return kInstanceShowThisWeek;
    PlatformWindow* top = foreground;
    while (top && GetParent(top)) top = GetParent(top);
    if (top && top == mainWindow) return kInstanceNothing;
    return kInstanceBringForward;
}
