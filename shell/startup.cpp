#include "shell/startup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "calendar/this_week.h"
#include "platform/draw/gdi.h"
#include "platform/services/instance.h"
#include "platform/services/registry.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/window.h"
#include "shell/app_state.h"
#include "shell/font_dialog.h"
#include "shell/main_window.h"
#include "shell/menubar.h"
#include "shell/settings.h"
#include "shell/settings_io.h"
#include "view/article_view.h"

namespace {

constexpr uint32_t kMainExStyle = WS_EX_CAPTIONOKBTN;
constexpr char16_t kTaskBarClass[] = u"HHTaskBar";

// Whether the key is the Exit item's shortcut (Ctrl+Q), taken from the Go menu as the main loop's.
bool IsExitKey(const Message* msg) {
    Accelerator keys[kMaxAccelerators];
    int count = std::min(BuildMenuAccelerators(GoMenu(), keys, kMaxAccelerators), kMaxAccelerators);
    uint32_t mods = msg->mods & (kModCtrl | kModAlt | kModShift);
    for (int i = 0; i < count; i++)
        if (keys[i].command == kCmdExit && keys[i].vk == int32_t(msg->wParam) && keys[i].mods == mods)
            return true;
    return false;
}

// Ctrl+Q inside a dialog's or the menu's own loop, which the main loop's shortcut keys do not reach:
// the dialog ends as by Cancel (the menu closes), and Exit waits in the main loop, so the exit
// sequence runs once, after the dialog's caller is done. A message box is left to be answered.
int QuitFromModalLoop(const Message* msg, int code) {
    if (msg->message != WM_KEYDOWN || code == MSGF_MESSAGEBOX || !App.MainWindow || !IsExitKey(msg)) return 0;
    if (code == MSGF_MENU) {
        SendMessage(msg->window, WM_CANCELMODE, 0, 0);
    } else {
        PlatformWindow* dialog = msg->window;
        while (dialog && !IsDialog(dialog)) dialog = GetParent(dialog);
        if (!dialog) return 0;
        SendMessage(dialog, WM_COMMAND, uintptr_t(IDCANCEL) | (uintptr_t(BN_CLICKED) << 16), 0);
    }
    PostMessage(App.MainWindow, WM_COMMAND, kCmdExit, 0);
    return 1;
}

bool ExitAfterFirstFrame() {
    const char* v = std::getenv("ORVENDAL_EXIT_AFTER_FIRST_FRAME");
    return v && std::strcmp(v, "1") == 0;
}

// The command line is "/today" when it is exactly that one argument, in any mix of case.
bool IsTodaySwitch(int argc, char** argv) {
    if (argc != 2 || !argv[1]) return false;
    static const char kToday[] = "/today";
    const char* s = argv[1];
    for (int i = 0; kToday[i]; i++) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != kToday[i]) return false;
    }
    return s[sizeof kToday - 1] == 0;
}

void ReadMakerSwitches() {
    IgnoreActivate = ReadNumber(kMakerKey, u"IgnoreActivate", 0);
    FullScreen = ReadNumber(kMakerKey, u"FullScreen", 0);
    AllowSipInHebrewSearch = ReadNumber(kMakerKey, u"AllowSipInHebrewSearch", 1);
}

void EnterFullScreen(PlatformWindow* window) {
    Rect r;
    GetWindowRect(window, &r);
    SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    MoveWindow(window, r.left, 0, r.right, r.bottom, 0);
}

// Dispatches what is pending until the first frame has been presented (the layer presents once
// nothing is left to do), then ends the run without the exit sequence and without writing the
// settings file.
void PresentFirstFrameAndStop(OrvendalRun* run) {
    DiscardSettingsAtExit();
    Message msg;
    while (PeekMessage(&msg, PM_REMOVE) && msg.message != WM_QUIT) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    EndOrvendal(run);
}

// A start that ends before its window is up releases what the settings loaded and writes nothing:
// nothing has changed that the reader would want kept. Returns nullptr, for StartMainWindow.
PlatformWindow* AbandonStart() {
    DiscardSettingsAtExit();
    RunExitSequence();
    return nullptr;
}

}  // namespace

void RegisterMainClass(void*, const char16_t* className) {
    WindowClass wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.proc = MainWindowProc;
    wc.className = className;
    wc.background = GetStockBrush(kWhiteBrush);
    RegisterClass(wc);
}

PlatformWindow* StartMainWindow(OrvendalRun* run, const Backend* backend, int showCommand) {
    // The window layer stands in for the common controls (the command bar); a running instance in
    // another process has already been asked to come forward by the single-instance service.
    // A layer without memory for its canvas is said like any other want of memory.
    if (int rc = StartWindowLayer(backend); rc != 0) {
        if (rc == -2) ReportOutOfMemory();
        return nullptr;
    }
    run->layerStarted = 1;
    if (TaskBarWindow) ShowWindow(TaskBarWindow, SW_HIDE);
    LoadSettings();
    // Settings read only in part must not be written back as if they were the reader's: the run
    // ends here, releasing what was loaded and writing nothing.
    if (RanOutOfMemory()) return AbandonStart();
    SetLesson(0, App.TodaySwitch != 0);
    RegisterMainClass(App.Instance, kMainClassName);
    uint32_t style = WS_VISIBLE | ((App.Flags & kFlagScrollBarMask) ? WS_VSCROLL : 0);
    PlatformWindow* window = CreateWindow(kMainExStyle, kMainClassName, kMainTitle, style, CW_USEDEFAULT,
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, 0, nullptr);
    if (!window || RanOutOfMemory()) {
        // A window the layer could not make, or memory that ran out while it was made (its bar),
        // ends the start, said once. Memory that ran out there has run the exit sequence already,
        // saving the settings read whole.
        if (!RanOutOfMemory()) DiscardSettingsAtExit();
        ReportOutOfMemory();
        return AbandonStart();
    }
    if (FullScreen) EnterFullScreen(window);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    // Requests from later starts are handled in the message loop in any case; attaching once the
    // first frame is drawn keeps its lesson layout and painting free of the service's thread.
    if (InstanceHeld()) InstanceAttach();
    // Said before anything else is asked, so that a reader back on a first run's font dialog knows why.
    if (!run->firstFrameOnly) ReportDamagedSettings();
    // A first run (no face name yet) asks for the reading font over the shown window; the view
    // draws in the best installed Hebrew face until then. Cancelling leaves the name empty, so the
    // question comes again at the next start. A start timed to its first frame does not ask.
    if (!App.FontName[0] && !run->firstFrameOnly) {
        RunFontDialog(window, &App.Font);
        ApplyReadingFont(window);
    }
    return window;
}

int StartOrvendal(OrvendalRun* run, int argc, char** argv, const Backend* backend) {
    *run = {};
    run->firstFrameOnly = ExitAfterFirstFrame();
    ResetAppState();
    RearmExitSequence();
    SetExitSequence(nullptr);
    ReadMakerSwitches();
    SetMessageFilter(QuitFromModalLoop);
    if (FullScreen) TaskBarWindow = FindWindow(kTaskBarClass, u"");
    if (TaskBarWindow) run->taskBarWasVisible = IsWindowVisible(TaskBarWindow);
    App.MenuBarOnBottom = ReadNumber(kMakerKey, u"MenuBarOnBottom", 0);
    App.SurroundingGutter = ReadNumber(kMakerKey, u"SurroundingGutter", 0);
    if (IsTodaySwitch(argc, argv)) App.TodaySwitch = 1;
    if (RanOutOfMemory()) {
        RegReloadStore();
        return -1;
    }
    if (!StartMainWindow(run, backend, SW_SHOW)) return -1;
    run->acceleratorCount = BuildMenuAccelerators(GoMenu(), run->accelerators, kMaxAccelerators);
    if (run->acceleratorCount > kMaxAccelerators) run->acceleratorCount = kMaxAccelerators;
    return 0;
}

int RunMessageLoop(OrvendalRun* run) {
    Message msg;
    int got;
    while ((got = GetMessage(&msg)) > 0) {
        if (TranslateAccelerator(nullptr, run->accelerators, run->acceleratorCount, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return got == 0 ? int(msg.wParam) : 0;
}

void EndOrvendal(OrvendalRun* run) {
    // A loop that ended without the window's destruction (the backend stopped, or memory ran out)
    // still saves, once.
    if (App.MainWindow && IsWindow(App.MainWindow)) DestroyWindow(App.MainWindow);
    App.MainWindow = nullptr;
    if (TaskBarWindow && run->taskBarWasVisible) ShowWindow(TaskBarWindow, SW_SHOW);
    if (run->layerStarted) StopWindowLayer();
    run->layerStarted = 0;
    SetMessageFilter(nullptr);
}

int RunOrvendal(int argc, char** argv, const Backend* backend) {
    OrvendalRun run;
    if (StartOrvendal(&run, argc, argv, backend) != 0) {
        EndOrvendal(&run);
        return 1;  // the reader never came up: not a success
    }
    if (run.firstFrameOnly) {
        PresentFirstFrameAndStop(&run);
        return 0;
    }
    int code = RunMessageLoop(&run);
    EndOrvendal(&run);
    return code;
}

void OnInstanceRequest(const InstanceRequest&) {
    switch (ChooseInstanceAction(App.MainWindow)) {
        case kInstanceShowThisWeek:
            SendMessage(App.MainWindow, WM_COMMAND, kCmdThisWeek, 0);
            break;
        case kInstanceBringForward:
            SetForegroundWindow(App.MainWindow);
            break;
        case kInstanceNothing:
            break;
    }
}
