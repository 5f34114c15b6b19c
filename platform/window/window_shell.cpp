// Stand-ins for the handheld shell: system metrics, the version query, full screen, the input panel
// and opening a web address. The task bar, the input-panel button and the Start icon have no
// counterpart; requests about them are accepted and do nothing.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "platform/window/dialog.h"
#include "platform/window/window_internal.h"

extern char** environ;

namespace {

constexpr int32_t kScrollBarWidth = 16;
std::string webOpener = "xdg-open";

}  // namespace

int32_t GetSystemMetrics(int which) {
    switch (which) {
        case SM_CXSCREEN:
            return Layer.width;
        case SM_CYSCREEN:
            return Layer.height;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CYVTHUMB:
            return kScrollBarWidth;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        default:
            return 0;
    }
}

void GetVersionEx(OsVersion* v) {
    if (!v) return;
    v->major = 4;
    v->minor = 20;
    v->build = 0;
}

int SHFullScreen(PlatformWindow* window, uint32_t flags) {
    (void)window;
    int want = Layer.fullScreen;
    if (flags & SHFS_HIDETASKBAR) want = 1;
    if (flags & SHFS_SHOWTASKBAR) want = 0;
    if (want != Layer.fullScreen && Layer.backend) {
        Layer.fullScreen = want;
        Layer.backend->setFullScreen(want);
    }
    return 0;
}

int IsFullScreen() {
    return Layer.fullScreen;
}

int SHHandleWMSettingChange(PlatformWindow* window, uintptr_t wParam, intptr_t lParam) {
    (void)window;
    (void)wParam;
    (void)lParam;
    return 0;
}

// Text input is on while the program asks for the input panel, and while the focus is in a control
// that takes typed characters (an edit box): where typing brings up an on-screen keyboard (a phone),
// it comes up when there is somewhere to type and goes away with it, as the handheld's panel did.
void SyncTextInput() {
    PlatformWindow* f = Layer.focus;
    int typing = f && IsWindow(f) && !f->destroying && (SendMessage(f, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS);
    int want = Layer.panelWanted || typing ? 1 : 0;
    if (want != Layer.textInput && Layer.backend) {
        Layer.textInput = want;
        Layer.backend->setTextInput(want);
    }
}

int SipShowIM(uint32_t flags) {
    Layer.panelWanted = (flags & SIPF_ON) ? 1 : 0;
    SyncTextInput();
    return 0;
}

int IsInputPanelOn() {
    return Layer.textInput;
}

void SetWebOpener(const char* program) {
    webOpener = program && program[0] ? program : "xdg-open";
}

int OpenWebAddress(const char16_t* url) {
    if (!url || !url[0]) return -1;
    std::string address(size_t(Utf16Length(url)) * 3 + 1, '\0');
    int n = Utf16ToUtf8(url, address.data(), int(address.size()));
    address.resize(size_t(n));
    // An address that starts with '-' would be read as an option by the opener.
    if (address.empty() || address[0] == '-') return -1;
    char* argv[] = {webOpener.data(), address.data(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, webOpener.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    // The opener hands the address to the browser and ends; a detached thread reaps it so that it
    // leaves no zombie and the user-interface thread never waits for it.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}
