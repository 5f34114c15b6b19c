// The single-instance service: first and later starts, requests reaching the user-interface thread,
// a crashed first instance, malformed requests, another user, simultaneous starts, and the rule that
// picks the action. Later starts are real processes: this test program started again in child mode.
#include "platform/services/instance.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/window/window_fixture.h"

extern char** environ;

namespace {

std::vector<InstanceRequest> gRequests;
std::vector<std::string> gTokens;  // the activation token each request came with

void RecordRequest(const InstanceRequest& r) {
    gRequests.push_back(r);
    char token[kInstanceTokenMax + 1];
    gTokens.push_back(InstanceTakeToken(token, sizeof token) ? token : "");
}

uint32_t NowMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// Runs the layer's queue until done() or ms pass. Returns done().
bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
    uint32_t start = NowMs();
    while (!done() && int(NowMs() - start) < ms) {
        PumpMessages();
        usleep(2000);
    }
    return done();
}

// ---- Child mode ---------------------------------------------------------------------------------
// ORV_INSTANCE_CHILD selects what the child does; its exit code reports the outcome:
//   ask     InstanceAcquire with flags 5 (and the activation token ORV_INSTANCE_TOKEN; 40 when it is
//           refused): 10 when another instance took the request, 11 when this
//           one became the first, 20 + n for the error -n;
//   crash   becomes the first and ends without releasing anything: 11, else 20 + n;
//   race    waits for the go pipe (fd ORV_INSTANCE_GO_FD), then as ask; a first serves until it has
//           ORV_INSTANCE_EXPECT requests or 5 s pass and ends with 30 + the number it got.

int RunChild(const char* mode) {
    const char* name = getenv("ORV_INSTANCE_NAME");
    if (!strcmp(mode, "race")) {
        char c;
        int go = atoi(getenv("ORV_INSTANCE_GO_FD"));
        while (read(go, &c, 1) < 0 && errno == EINTR) {
        }
    }
    ResetHeadless(240, 320);
    StartWindowLayer(HeadlessBackend());
    if (InstanceSetToken(getenv("ORV_INSTANCE_TOKEN")) != 0) return 40;
    int r = InstanceAcquire(name, RecordRequest, 5);
    if (r < 0) return 20 - r;
    if (r == 0) return 10;
    if (!strcmp(mode, "crash")) _exit(11);
    if (!strcmp(mode, "race")) {
        size_t expect = size_t(atoi(getenv("ORV_INSTANCE_EXPECT")));
        PumpUntil([&] { return gRequests.size() >= expect; });
        InstanceRelease();
        return 30 + int(gRequests.size());
    }
    InstanceRelease();
    return 11;
}

TEST(InstanceChild, DISABLED_Run) {
    const char* mode = getenv("ORV_INSTANCE_CHILD");
    if (!mode) GTEST_SKIP() << "runs only as a child of the instance tests";
    fflush(stdout);
    _exit(RunChild(mode));
}

// Starts this test program in child mode. goFd >= 0 is passed on for "race".
pid_t SpawnChild(const char* mode, const std::string& name, int goFd = -1, int expect = 0,
                 const char* token = nullptr) {
    std::vector<std::string> env;
    for (char** e = environ; *e; e++)
        if (strncmp(*e, "ORV_INSTANCE_", 13) != 0) env.push_back(*e);
    env.push_back(std::string("ORV_INSTANCE_CHILD=") + mode);
    env.push_back("ORV_INSTANCE_NAME=" + name);
    env.push_back("ORV_INSTANCE_GO_FD=" + std::to_string(goFd));
    env.push_back("ORV_INSTANCE_EXPECT=" + std::to_string(expect));
    if (token) env.push_back(std::string("ORV_INSTANCE_TOKEN=") + token);
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=InstanceChild.DISABLED_Run";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int err = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return err == 0 ? pid : -1;
}

// The child's exit code, or -1 when it did not end normally within 10 s (it is killed then).
int WaitChild(pid_t pid) {
    uint32_t start = NowMs();
    for (;;) {
        int status;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0) return -1;
        if (NowMs() - start > 10000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        // The parent's own service must keep answering while it waits.
        PumpMessages();
        usleep(2000);
    }
}

InstanceRequest ValidRequest(uint32_t flags) {
    InstanceRequest r = {};
    r.magic = kInstanceMagic;
    r.version = kInstanceVersion;
    r.kind = kInstanceActivate;
    r.flags = flags;
    r.pid = int32_t(getpid());
    return r;
}

class InstanceTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        gRequests.clear();
        gTokens.clear();
        char pattern[] = "/tmp/orv-instance-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime = pattern;
        const char* old = getenv("XDG_RUNTIME_DIR");
        hadRuntime = old != nullptr;
        if (old) oldRuntime = old;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        static int counter = 0;
        name = "test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        folder = runtime + "/orvendal";
        socketPath = folder + "/" + name + ".sock";
    }
    void TearDown() override {
        InstanceRelease();
        if (hadRuntime)
            setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
        LayerTest::TearDown();
    }

    // A raw connection to the first instance's socket, or -1.
    int Connect() const {
        int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        strncpy(addr.sun_path, socketPath.c_str(), sizeof(addr.sun_path) - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    std::string runtime, oldRuntime, name, folder, socketPath;
    bool hadRuntime = false;
};

TEST_F(InstanceTest, ASecondStartHandsItsRequestToTheFirstAndEnds) {
    ASSERT_EQ(InstanceAcquire(name.c_str(), RecordRequest), 1);
    EXPECT_EQ(InstanceHeld(), 1);
    pid_t child = SpawnChild("ask", name);
    ASSERT_GT(child, 0);
    EXPECT_EQ(WaitChild(child), 10);
    ASSERT_TRUE(PumpUntil([] { return !gRequests.empty(); }));
    EXPECT_EQ(gRequests.size(), 1u);
    EXPECT_EQ(gRequests[0].pid, child);
    EXPECT_EQ(gRequests[0].flags, 5u);

    // The lock and the socket live in a folder only we can enter; after release a new start is first.
    struct stat st;
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(lstat(socketPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    InstanceRelease();
    EXPECT_NE(lstat(socketPath.c_str(), &st), 0);
    EXPECT_EQ(WaitChild(SpawnChild("ask", name)), 11);
}

TEST_F(InstanceTest, ASecondStartsActivationTokenReachesTheFirstOnce) {
    ASSERT_EQ(InstanceAcquire(name.c_str(), RecordRequest), 1);
    const std::string token = "sway-1234_abcd:5/" + std::string(200, 'x');
    EXPECT_EQ(WaitChild(SpawnChild("ask", name, -1, 0, token.c_str())), 10);
    ASSERT_TRUE(PumpUntil([] { return gRequests.size() == 1; }));
    // A start without a token after it must not hand on the one before; a malformed token is refused
    // by the start itself.
    EXPECT_EQ(WaitChild(SpawnChild("ask", name)), 10);
    EXPECT_EQ(WaitChild(SpawnChild("ask", name, -1, 0, "two words")), 40);
    EXPECT_EQ(WaitChild(SpawnChild("ask", name, -1, 0, std::string(kInstanceTokenMax + 1, 't').c_str())), 40);
    ASSERT_TRUE(PumpUntil([] { return gRequests.size() == 2; }));
    EXPECT_EQ(gTokens, (std::vector<std::string>{token, ""}));
    struct stat st;
    EXPECT_NE(lstat((folder + "/" + name + ".token").c_str(), &st), 0) << "the token stays on disk";
}

TEST_F(InstanceTest, RequestsBeforeTheLayerRunsAreHandedOverOnAttach) {
    StopWindowLayer();
    ASSERT_EQ(InstanceAcquire(name.c_str(), RecordRequest), 1);
    EXPECT_EQ(InstanceAttach(), -1);
    EXPECT_EQ(WaitChild(SpawnChild("ask", name)), 10);
    ResetHeadless(240, 320);
    ASSERT_EQ(StartWindowLayer(HeadlessBackend()), 0);
    ASSERT_EQ(InstanceAttach(), 0);
    EXPECT_TRUE(PumpUntil([] { return gRequests.size() == 1; }));
    // The service's window is hidden and never takes the activation from the program's windows.
    PlatformWindow* main = MainWindow();
    PlatformWindow* service = FindWindow(u"OrvendalInstance", nullptr);
    ASSERT_NE(service, nullptr);
    EXPECT_FALSE(IsWindowVisible(service));
    EXPECT_EQ(GetActiveWindow(), main);
    // The session's end closes the program's windows, not the service's.
    SendMessage(service, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(service));
}

TEST_F(InstanceTest, ListeningOnAttachKeepsALaterStartWaitingUntilTheLayerRuns) {
    StopWindowLayer();
    ASSERT_EQ(InstanceAcquire(name.c_str(), RecordRequest, 0, kInstanceListenOnAttach), 1);
    pid_t child = SpawnChild("ask", name);
    ASSERT_GT(child, 0);
    // Nobody answers yet: the later start is still waiting, not refused and not first.
    usleep(300 * 1000);
    int status;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0);
    ResetHeadless(240, 320);
    ASSERT_EQ(StartWindowLayer(HeadlessBackend()), 0);
    ASSERT_EQ(InstanceAttach(), 0);
    EXPECT_EQ(WaitChild(child), 10);
    ASSERT_TRUE(PumpUntil([] { return gRequests.size() == 1; }));
    EXPECT_EQ(gRequests[0].pid, child);
}

TEST_F(InstanceTest, AFirstInstanceThatCrashedIsReplaced) {
    pid_t crashed = SpawnChild("crash", name);
    ASSERT_EQ(WaitChild(crashed), 11);
    struct stat st;
    ASSERT_EQ(lstat(socketPath.c_str(), &st), 0) << "the crashed instance leaves its socket behind";
    ASSERT_EQ(InstanceAcquire(name.c_str(), RecordRequest), 1);
    EXPECT_EQ(WaitChild(SpawnChild("ask", name)), 10);
    EXPECT_TRUE(PumpUntil([] { return gRequests.size() == 1; }));
}

TEST_F(InstanceTest, MalformedRequestsAreDroppedWithoutAnAnswer) {
    ASSERT_EQ(InstanceAcquire(name.c_str(), RecordRequest), 1);
    auto bytesOf = [](const InstanceRequest& r) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
        return std::vector<uint8_t>(p, p + sizeof(r));
    };
    InstanceRequest badMagic = ValidRequest(0), badVersion = ValidRequest(0), badKind = ValidRequest(0),
                    badReserved = ValidRequest(0);
    badMagic.magic ^= 1;
    badVersion.version = kInstanceVersion + 1;
    badKind.kind = 0;
    badReserved.reserved[3] = 1;
    std::vector<uint8_t> valid = bytesOf(ValidRequest(0));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"nothing", {}},
        {"one byte short", std::vector<uint8_t>(valid.begin(), valid.end() - 1)},
        {"one byte long",
         [&] {
             auto v = valid;
             v.push_back(0);
             return v;
         }()},
        {"far too long", std::vector<uint8_t>(4096, 0x4F)},
        {"bad magic", bytesOf(badMagic)},
        {"bad version", bytesOf(badVersion)},
        {"bad kind", bytesOf(badKind)},
        {"reserved not zero", bytesOf(badReserved)},
    };
    for (const Case& c : cases) {
        int fd = Connect();
        ASSERT_GE(fd, 0) << c.what;
        if (c.bytes.empty())
            shutdown(fd, SHUT_WR);
        else
            ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), ssize_t(c.bytes.size()))
                << c.what;
        char answer[16];
        EXPECT_LE(recv(fd, answer, sizeof(answer), 0), 0) << c.what << ": closed without an answer";
        close(fd);
    }
    // The service still answers a well-formed request, and only that one reached the program.
    int fd = Connect();
    ASSERT_GE(fd, 0);
    InstanceRequest good = ValidRequest(77);
    ASSERT_EQ(send(fd, &good, sizeof(good), MSG_NOSIGNAL), ssize_t(sizeof(good)));
    char answer[16];
    EXPECT_EQ(recv(fd, answer, sizeof(answer), 0), 8);
    close(fd);
    ASSERT_TRUE(PumpUntil([] { return !gRequests.empty(); }));
    PumpUntil([] { return false; }, 50);
    ASSERT_EQ(gRequests.size(), 1u);
    EXPECT_EQ(gRequests[0].flags, 77u);
}

TEST_F(InstanceTest, AnotherUsersRequestIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    ASSERT_EQ(InstanceAcquire(name.c_str(), RecordRequest), 1);
    // The private folder already keeps other users out; open it so that the peer check is what refuses.
    chmod(runtime.c_str(), 0755);
    chmod(folder.c_str(), 0755);
    chmod(socketPath.c_str(), 0777);
    InstanceRequest request = ValidRequest(9);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        int fd = Connect();
        if (fd < 0) _exit(2);
        send(fd, &request, sizeof(request), MSG_NOSIGNAL);
        char answer[16];
        // Refused: closed (or reset, the request unread) without an answer.
        _exit(recv(fd, answer, sizeof(answer), 0) > 0 ? 1 : 0);
    }
    EXPECT_EQ(WaitChild(child), 0) << "2: could not connect, 1: got an answer, 3: could not change user";
    PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(gRequests.empty());
}

TEST_F(InstanceTest, SimultaneousStartsGiveExactlyOneFirst) {
    constexpr int kStarts = 4;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    fcntl(go[1], F_SETFD, FD_CLOEXEC);
    std::vector<pid_t> children;
    for (int i = 0; i < kStarts; i++) children.push_back(SpawnChild("race", name, go[0], kStarts - 1));
    close(go[0]);
    close(go[1]);  // every child starts now
    int firsts = 0, handedOver = 0;
    for (pid_t c : children) {
        ASSERT_GT(c, 0);
        int code = WaitChild(c);
        if (code == 30 + kStarts - 1)
            firsts++;
        else if (code == 10)
            handedOver++;
        else
            ADD_FAILURE() << "child ended with " << code;
    }
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(handedOver, kStarts - 1);
}

TEST_F(InstanceTest, ARuntimeFolderThatIsNotOursFallsBackToTmp) {
    std::string fallback = "/tmp/orvendal-" + std::to_string(geteuid());
    for (const char* runtimeValue : {"relative/path", "/nonexistent-orv-folder"}) {
        setenv("XDG_RUNTIME_DIR", runtimeValue, 1);
        ASSERT_EQ(InstanceAcquire(name.c_str(), RecordRequest), 1) << runtimeValue;
        struct stat st;
        EXPECT_EQ(lstat((fallback + "/" + name + ".sock").c_str(), &st), 0) << runtimeValue;
        ASSERT_EQ(lstat(fallback.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        InstanceRelease();
        unlink((fallback + "/" + name + ".lock").c_str());
    }
}

TEST_F(InstanceTest, BadArgumentsAndASecondAcquireAreRefused) {
    EXPECT_EQ(InstanceAcquire("", RecordRequest), -4);
    EXPECT_EQ(InstanceAcquire("../escape", RecordRequest), -4);
    EXPECT_EQ(InstanceAcquire(".hidden", RecordRequest), -4);
    EXPECT_EQ(InstanceAcquire(std::string(65, 'a').c_str(), RecordRequest), -4);
    EXPECT_EQ(InstanceAcquire(name.c_str(), nullptr), -4);
    EXPECT_EQ(InstanceHeld(), 0);
    ASSERT_EQ(InstanceAcquire(name.c_str(), RecordRequest), 1);
    EXPECT_EQ(InstanceAcquire(name.c_str(), RecordRequest), -3);
    EXPECT_EQ(InstanceHeld(), 1);
}

TEST(InstanceName, OneNamePerDisplay) {
    struct Case {
        int wayland;
        const char* display;
        const char* name;  // nullptr: refused
    } cases[] = {
        {0, ":0", "orvendal-x_0"},
        {0, ":0.0", "orvendal-x_0"},
        {0, "unix:0.1", "orvendal-x_0"},
        {0, ":1", "orvendal-x_1"},
        {0, "localhost:10.0", "orvendal-xlocalhost_10"},
        {0, "/tmp/launch/org.x:0", "orvendal-x_tmp_launch_org.x_0"},
        {1, "wayland-0", "orvendal-wl-wayland-0"},
        {0, "", nullptr},
        {1, "", nullptr},
    };
    for (const Case& c : cases) {
        char name[kInstanceNameMax + 1] = "unchanged";
        int r = InstanceNameForDisplay("orvendal", c.wayland, c.display, name, sizeof name);
        if (!c.name) {
            EXPECT_EQ(r, -1) << c.display;
            continue;
        }
        EXPECT_EQ(r, 0) << c.display;
        EXPECT_STREQ(name, c.name) << c.display;
    }
    EXPECT_EQ(InstanceNameForDisplay("orvendal", 0, nullptr, nullptr, 0), -1);
    // A display name too long to spell out is cut and told apart by its hash, still a valid name.
    std::string longA = "/" + std::string(200, 'a') + ":0", longB = "/" + std::string(200, 'a') + ":1";
    char a[kInstanceNameMax + 1], b[kInstanceNameMax + 1];
    ASSERT_EQ(InstanceNameForDisplay("orvendal", 0, longA.c_str(), a, sizeof a), 0);
    ASSERT_EQ(InstanceNameForDisplay("orvendal", 0, longB.c_str(), b, sizeof b), 0);
    EXPECT_EQ(strlen(a), kInstanceNameMax);
    EXPECT_STRNE(a, b);
    char small[8];
    EXPECT_EQ(InstanceNameForDisplay("orvendal", 0, ":0", small, sizeof small), -1);
}

// ---- The rule -------------------------------------------------------------------------------------

using InstanceRuleTest = LayerTest;

TEST_F(InstanceRuleTest, TheActionFollowsWhatIsInFront) {
    PlatformWindow* main = MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(ChooseInstanceAction(main), kInstanceShowThisWeek);
    EXPECT_EQ(ChooseInstanceAction(nullptr), kInstanceNothing);

    // One of its dialogs, and a dialog of that dialog, in front: nothing happens.
    PlatformWindow* dialog =
        CreateWindow(0, kTestClass, u"Dialog", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, main, 0, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetForegroundWindow(), dialog);
    EXPECT_EQ(ChooseInstanceAction(main), kInstanceNothing);
    PlatformWindow* inner =
        CreateWindow(0, kTestClass, u"Inner", WS_POPUP | WS_VISIBLE, 20, 20, 50, 50, dialog, 0, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(ChooseInstanceAction(main), kInstanceNothing);

    // Another program in front: the display's window has lost the focus.
    Run("activate 0");
    EXPECT_EQ(ChooseInstanceAction(main), kInstanceBringForward);
    Run("activate 1");
    DestroyWindow(dialog);
    EXPECT_EQ(ChooseInstanceAction(main), kInstanceShowThisWeek);

    // Another top-level window of ours that the main window does not own.
    PlatformWindow* other =
        CreateWindow(0, kTestClass, u"Other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0, nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    EXPECT_EQ(ChooseInstanceAction(main), kInstanceBringForward);
}

}  // namespace
