// The window layer: windows with a procedure, the message queue and loop, painting into the shared
// canvas, input mapping, the vertical scroll bar, system metrics and the stand-ins for the handheld
// shell (full screen, input panel, version query, opening a web address). Menus, the command bar and
// message boxes are in menu.h, commandbar.h and msgbox.h; backends implement platform/window/backend.h.
// Everything runs on one user-interface thread; only PostMessage may be called from another.
#pragma once

#include <cstdint>

#include "platform/window/backend.h"
#include "platform/draw/canvas.h"

struct PlatformWindow;
struct DeviceContext;
struct PlatformBrush;

// ---- Messages ----------------------------------------------------------------------------------
constexpr uint32_t WM_NULL = 0;
constexpr uint32_t WM_CREATE = 1;  // lParam: const CreateParams*; -1 from the procedure fails creation
constexpr uint32_t WM_DESTROY = 2;
constexpr uint32_t WM_MOVE = 3;      // lParam: client origin, x low word, y high word
constexpr uint32_t WM_SIZE = 5;      // lParam: client width low word, height high word
constexpr uint32_t WM_ACTIVATE = 6;  // wParam low word: WA_*
constexpr uint32_t WM_SETFOCUS = 7;
constexpr uint32_t WM_KILLFOCUS = 8;
constexpr uint32_t WM_ENABLE = 10;
constexpr uint32_t WM_SETTEXT = 12;
constexpr uint32_t WM_GETTEXT = 13;
constexpr uint32_t WM_PAINT = 15;  // wParam: a DeviceContext* to draw with, or 0
constexpr uint32_t WM_CLOSE = 16;
constexpr uint32_t WM_CANCELMODE = 31;  // the display lost the focus: end a menu or a drag
constexpr uint32_t WM_QUIT = 18;        // wParam: the exit code
constexpr uint32_t WM_ERASEBKGND = 20;  // wParam: DeviceContext*
constexpr uint32_t WM_SHOWWINDOW = 24;
constexpr uint32_t WM_SETTINGCHANGE = 26;
constexpr uint32_t WM_WINDOWPOSCHANGED = 71;  // lParam: const WindowPos*
constexpr uint32_t WM_NOTIFY = 78;
constexpr uint32_t WM_HELP = 83;
constexpr uint32_t WM_KEYDOWN = 256;  // wParam: VK_ code
constexpr uint32_t WM_KEYUP = 257;
constexpr uint32_t WM_CHAR = 258;  // wParam: the character (UTF-16 unit)
constexpr uint32_t WM_INITDIALOG = 272;
constexpr uint32_t WM_COMMAND = 273;  // wParam: id low word, code high word (1 = accelerator)
constexpr uint32_t WM_TIMER = 275;    // wParam: timer id
constexpr uint32_t WM_VSCROLL = 277;  // wParam: SB_ code low word, thumb position high word
constexpr uint32_t WM_CTLCOLORSTATIC = 312;
constexpr uint32_t WM_MOUSEMOVE = 512;  // lParam: client x low word, y high word (as int16)
                                        // wParam of pointer messages: MK_LBUTTON while held
constexpr uint32_t WM_LBUTTONDOWN = 513;
constexpr uint32_t WM_LBUTTONUP = 514;
constexpr uint32_t WM_MOUSELEAVE = 0x2A3;  // the pointer left the window it last moved over
constexpr uint32_t WM_HIBERNATE = 1023;    // the low-memory notice
constexpr uint32_t WM_USER = 1024;

constexpr uintptr_t MK_LBUTTON = 0x1;

constexpr uint32_t WA_INACTIVE = 0;
constexpr uint32_t WA_ACTIVE = 1;
constexpr uint32_t WA_CLICKACTIVE = 2;

// Scroll-bar codes of WM_VSCROLL.
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_ENDSCROLL = 8;

// Virtual keys.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;  // Alt
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;  // PgUp
constexpr int VK_NEXT = 0x22;   // PgDn
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr int VK_APPS = 0x5D;  // the context-menu key
constexpr int VK_F1 = 0x70;    // VK_F1 + n - 1 is Fn, up to F12
constexpr int VK_F3 = 0x72;
constexpr int VK_F10 = 0x79;
constexpr int VK_F12 = 0x7B;

// ---- Styles ------------------------------------------------------------------------------------
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t WS_EX_CAPTIONOKBTN = 0x80000000;  // a dialog: the caption's OK button (IDOK)
constexpr uint32_t WS_EX_NOACTIVATE = 0x08000000;  // a popup that never becomes the active window
constexpr uint32_t WS_EX_TRANSPARENT = 0x20;       // a popup the pointer passes through (tooltips)

// Our own extended style bits (the low 16 bits of the style are the class's own, so docking cannot
// live there): a child that the layer keeps docked to the top or bottom edge of its parent's client
// area at the parent's full client width.
constexpr uint32_t kExStyleDockTop = 0x00100000;
constexpr uint32_t kExStyleDockBottom = 0x00200000;

constexpr uint32_t CS_VREDRAW = 0x1;
constexpr uint32_t CS_HREDRAW = 0x2;

constexpr int32_t CW_USEDEFAULT = INT32_MIN;  // a top-level window with it fills the display

// ---- Records -------------------------------------------------------------------------------------
using WindowProc = intptr_t (*)(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct WindowClass {
    uint32_t style;  // CS_*
    WindowProc proc;
    const char16_t* className;  // copied at registration
    PlatformBrush* background;  // fills the client area when a paint asks for erasing; nullptr: none
};

struct CreateParams {  // WM_CREATE's lParam
    void* param;
    PlatformWindow* parent;
    int32_t x, y, width, height;
    uint32_t style;
    uint32_t exStyle;
    const char16_t* title;
    const char16_t* className;
};

constexpr uint32_t SWP_NOSIZE = 0x1;
constexpr uint32_t SWP_NOMOVE = 0x2;
constexpr uint32_t SWP_NOZORDER = 0x4;
constexpr uint32_t SWP_NOACTIVATE = 0x10;
constexpr uint32_t SWP_SHOWWINDOW = 0x40;
constexpr uint32_t SWP_HIDEWINDOW = 0x80;
struct WindowPos {  // WM_WINDOWPOSCHANGED's lParam
    PlatformWindow* window;
    int32_t x, y, cx, cy;
    uint32_t flags;  // SWP_*; the layer never sets bits from 0x10000 upward
};

struct Message {
    PlatformWindow* window;  // nullptr for messages to the thread (WM_QUIT)
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    uint32_t time;     // backend clock in ms
    int32_t ptX, ptY;  // pointer position in canvas coordinates when the message was made
    uint32_t mods;     // kMod* bits held when the message was made
};

struct PaintStruct {
    DeviceContext* dc;
    Rect paint;  // the area to repaint, client coordinates
    int erase;   // 1 when the background was not erased by WM_ERASEBKGND
};

// ---- The layer -----------------------------------------------------------------------------------
// Starts the layer on a backend (which must outlive the layer): creates the canvas at the backend's
// display size and installs the layer's message box as the MessageBox handler. Returns 0, -2 when
// memory is short, -4 when the layer is already running.
int StartWindowLayer(const Backend* backend);
// Destroys every window, empties the queue, releases the canvas and restores the MessageBox handler.
void StopWindowLayer();
int WindowLayerRunning();
// The canvas every window draws into (valid while the layer runs; its address never changes).
Canvas* LayerCanvas();
const Backend* LayerBackend();
// Current time of the backend clock in ms (0 when the layer does not run).
uint32_t LayerTime();

// ---- Windows -------------------------------------------------------------------------------------
// Registers (or re-registers) a class by name. Returns 0, -1 without a name or procedure.
int RegisterClass(const WindowClass& wc);
// Creates a window and sends WM_CREATE. x/y are parent-client coordinates for children and canvas
// coordinates for top-level windows. A top-level window with CW_USEDEFAULT fills the display and
// follows its size. Returns the window, or nullptr for an unknown class, a refused WM_CREATE (the
// window is destroyed again) or short memory. A visible top-level window becomes the active one.
PlatformWindow* CreateWindow(uint32_t exStyle, const char16_t* className, const char16_t* title,
                             uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                             PlatformWindow* parent, int32_t id, void* param);
// Destroys the window's owned windows and children first (each gets WM_DESTROY, children before
// their parent's own WM_DESTROY returns), then frees it. Returns 0, -1 for no window.
int DestroyWindow(PlatformWindow* window);
int IsWindow(const PlatformWindow* window);
int IsWindowVisible(const PlatformWindow* window);  // visible itself and every ancestor
int IsWindowEnabled(const PlatformWindow* window);
PlatformWindow* GetParent(const PlatformWindow* window);  // the parent of a child, the owner of a popup
PlatformWindow* GetOwner(const PlatformWindow* window);
PlatformWindow* GetDlgItem(const PlatformWindow* parent, int32_t id);
// Walks a window's children in the order they were made (a dialog's controls in tab order):
// GW_CHILD gives the window's first child, GW_HWNDNEXT the child made after `window` among its
// siblings. Returns nullptr at the end, for no window, and for a top-level window with GW_HWNDNEXT.
constexpr uint32_t GW_HWNDNEXT = 2;
constexpr uint32_t GW_CHILD = 5;
PlatformWindow* GetWindow(const PlatformWindow* window, uint32_t relation);
int32_t GetWindowId(const PlatformWindow* window);
uint32_t GetWindowStyle(const PlatformWindow* window);
void SetWindowStyle(PlatformWindow* window, uint32_t style);  // does not repaint or resize
// The class name the window was made with (owned by the layer), or nullptr.
const char16_t* GetClassName(const PlatformWindow* window);
// Finds a visible or hidden top-level window by class and title (either nullptr = any).
PlatformWindow* FindWindow(const char16_t* className, const char16_t* title);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNOACTIVATE = 4;
// Returns 1 when the window was visible before.
int ShowWindow(PlatformWindow* window, int command);
// Moves and sizes the window (rectangle of the whole window, including its scroll bar). Sends
// WM_WINDOWPOSCHANGED, WM_MOVE and WM_SIZE as they apply; repaint 1 invalidates what changed.
int MoveWindow(PlatformWindow* window, int32_t x, int32_t y, int32_t width, int32_t height, int repaint);
// Moves and/or sizes the window as MoveWindow (SWP_NOMOVE and SWP_NOSIZE keep those), then shows or
// hides it with SWP_SHOWWINDOW or SWP_HIDEWINDOW; SWP_NOACTIVATE shows it without activating.
// insertAfter is accepted and ignored (windows keep their order). Returns 0, -1 for no window.
int SetWindowPos(PlatformWindow* window, PlatformWindow* insertAfter, int32_t x, int32_t y, int32_t width,
                 int32_t height, uint32_t flags);
int EnableWindow(PlatformWindow* window, int enable);       // returns 1 when it was disabled before
void GetWindowRect(const PlatformWindow* window, Rect* r);  // canvas coordinates
void GetClientRect(const PlatformWindow* window, Rect* r);  // (0, 0, width, height)
void ClientToScreen(const PlatformWindow* window, int32_t* x, int32_t* y);
void ScreenToClient(const PlatformWindow* window, int32_t* x, int32_t* y);
// Window text (title, or a control's text). Returns the length copied (cap - 1 at most).
int GetWindowText(const PlatformWindow* window, char16_t* out, int cap);
int SetWindowText(PlatformWindow* window, const char16_t* text);
// A pointer-sized value for the window's owner (a dialog's state record).
intptr_t SetWindowUserData(PlatformWindow* window, intptr_t value);  // returns the previous value
intptr_t GetWindowUserData(const PlatformWindow* window);

// The active top-level window of this program, nullptr when none; the foreground window is the same
// while the display's window has the input focus, else nullptr.
PlatformWindow* GetActiveWindow();
PlatformWindow* GetForegroundWindow();
// Activates the top-level window (bringing it to the top of the others) and asks the backend to
// raise the display's window. Returns 0, -1 for no window.
int SetForegroundWindow(PlatformWindow* window);
// Keyboard focus: the window that receives WM_KEYDOWN and WM_CHAR (the active window or one of its
// children). Returns the previous focus.
PlatformWindow* SetFocus(PlatformWindow* window);
PlatformWindow* GetFocus();
// Sends every pointer message to `window` until released. Returns the previous capture.
PlatformWindow* SetCapture(PlatformWindow* window);
void ReleaseCapture();
PlatformWindow* GetCapture();
// 1 when the key (VK_SHIFT, VK_CONTROL, VK_MENU) was held when the last message was made.
int GetKeyState(int vk);

// ---- Messages and the loop -----------------------------------------------------------------------
intptr_t DefWindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Runs the window's procedure now and returns its result (0 for no window).
intptr_t SendMessage(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Queues a message (nullptr window: a message to the thread). Safe from any thread. Returns 0, -1
// for a window that no longer exists, -2 when memory is short.
int PostMessage(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void PostQuitMessage(int exitCode);
// 1 once the backend has said the session is ending (SIGTERM, SIGINT, SIGHUP, a log-out): nobody is
// there to answer a message box, so the program says what it must on standard error only.
int SessionEnding();
// Takes the next message, waiting for input when there is none: posted messages first, then input,
// then WM_PAINT for a window that needs painting, then due timers. Returns 1, 0 for WM_QUIT (its code
// in msg->wParam), -1 when the backend will deliver nothing more and nothing is left to do.
int GetMessage(Message* msg);
constexpr uint32_t PM_NOREMOVE = 0;
constexpr uint32_t PM_REMOVE = 1;
// As GetMessage without waiting: returns 1 with a message, 0 when there is none.
int PeekMessage(Message* msg, uint32_t removeFlags);
// Posts WM_CHAR for a WM_KEYDOWN of Backspace, Tab, Enter, Escape, and Ctrl with a letter (1..26).
// Typed characters arrive from the backend's text input as WM_CHAR of their own. Returns 1 when a
// character was posted.
int TranslateMessage(const Message* msg);
// Hands the message to its window's procedure; returns the result (0 for a window that is gone).
intptr_t DispatchMessage(const Message* msg);
// Dispatches everything pending (input included) without waiting; returns the count, or -1 when
// WM_QUIT was met (it is put back at the head of the queue).
int PumpMessages();
// A modal loop: pumps messages until *done becomes non-zero, the window is destroyed or WM_QUIT
// arrives (which is posted again for the outer loop). Each message goes to the message filter with
// `filterCode` first (MSGF_*; -1: not). Returns 0 when *done ended it, -1 otherwise.
int RunModalLoop(PlatformWindow* window, const int* done, int filterCode = -1);

// The program's look at the messages of the layer's own modal loops (a dialog's, a message box's, a
// menu's), which its main loop never sees: the filter gets each message with the loop's code before
// the loop handles it, and a non-zero answer drops the message.
constexpr int MSGF_DIALOGBOX = 0;
constexpr int MSGF_MESSAGEBOX = 1;
constexpr int MSGF_MENU = 2;
using MessageFilter = int (*)(const Message* msg, int code);
// Sets the filter (nullptr: none). It stays until set again, across starts of the layer.
void SetMessageFilter(MessageFilter filter);
// The filter's answer for a message of a loop with `code`; 0 without a filter.
int CallMsgFilter(const Message* msg, int code);

// Timers post WM_TIMER to the window every `ms` milliseconds until killed.
int SetTimer(PlatformWindow* window, uintptr_t id, uint32_t ms);
int KillTimer(PlatformWindow* window, uintptr_t id);

// ---- Painting ------------------------------------------------------------------------------------
// Adds the rectangle (client coordinates; nullptr: the whole client area) to the window's update
// region; erase asks BeginPaint to fill it with the class background. One WM_PAINT follows once the
// queue is otherwise empty. Returns 0, -1 for no window.
int InvalidateRect(PlatformWindow* window, const Rect* r, int erase);
int ValidateRect(PlatformWindow* window, const Rect* r);
int GetUpdateRect(const PlatformWindow* window, Rect* r);  // 1 when there is one
// Sends WM_PAINT now if the window (or a descendant) needs painting.
void UpdateWindow(PlatformWindow* window);
// Starts a paint: draws the window's scroll bar, erases when asked, validates the update region and
// returns a device context clipped to the area to paint. EndPaint releases it and shows the result.
DeviceContext* BeginPaint(PlatformWindow* window, PaintStruct* ps);
void EndPaint(PlatformWindow* window, const PaintStruct* ps);
// A device context of the window's client area (origin at the client's top-left corner, clipped to
// it). It follows the window through moves and resizes until ReleaseDC, however long it is kept.
// Returns nullptr for no window or short memory.
DeviceContext* GetDC(PlatformWindow* window);
int ReleaseDC(PlatformWindow* window, DeviceContext* dc);

// ---- The vertical scroll bar -----------------------------------------------------------------------
constexpr uint32_t SIF_RANGE = 0x1;
constexpr uint32_t SIF_PAGE = 0x2;
constexpr uint32_t SIF_POS = 0x4;
constexpr uint32_t SIF_TRACKPOS = 0x10;
constexpr uint32_t SIF_ALL = 0x17;
struct ScrollInfo {
    uint32_t mask;  // SIF_*
    int32_t min, max;
    uint32_t page;
    int32_t pos;
    int32_t trackPos;  // where the thumb is being dragged (GetScrollInfo only)
};
constexpr int SB_VERT = 1;
// For a window with WS_VSCROLL: sets the fields named by mask and redraws the bar when asked. The
// position is kept within min .. max - max(page - 1, 0). Returns the new position, or 0 for a window
// without the bar.
int32_t SetScrollInfo(PlatformWindow* window, int bar, const ScrollInfo* info, int redraw);
int GetScrollInfo(const PlatformWindow* window, int bar, ScrollInfo* info);  // 1 with the bar, else 0

// ---- Bitmap resources ------------------------------------------------------------------------------
struct PlatformBitmap;
// A bitmap from the program's resources: a BMP file, uncompressed, of 1, 4, 24 or 32 bits per pixel.
// Returns a new bitmap (release with DeleteBitmap), or nullptr when there is none or it is malformed.
PlatformBitmap* LoadBitmapResource(uint16_t id);
PlatformBitmap* ParseBitmap(const uint8_t* bytes, uint32_t size);

// ---- System metrics and stand-ins for the handheld shell -----------------------------------------
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
int32_t GetSystemMetrics(int which);

struct OsVersion {
    uint32_t major, minor, build;
};
// The platform version the program sees: always 4.20, so that the maker's switch picks the bar.
void GetVersionEx(OsVersion* v);

// The shell's full-screen request: SHFS_HIDETASKBAR puts the display in full screen through the
// backend, SHFS_SHOWTASKBAR leaves it; the other bits have nothing to act on. Returns 0.
constexpr uint32_t SHFS_SHOWTASKBAR = 0x1;
constexpr uint32_t SHFS_HIDETASKBAR = 0x2;
constexpr uint32_t SHFS_SHOWSIPBUTTON = 0x4;
constexpr uint32_t SHFS_HIDESIPBUTTON = 0x8;
constexpr uint32_t SHFS_SHOWSTARTICON = 0x10;
constexpr uint32_t SHFS_HIDESTARTICON = 0x20;
int SHFullScreen(PlatformWindow* window, uint32_t flags);
int IsFullScreen();
// The shell's setting-change helper: nothing to do here. Returns 0.
int SHHandleWMSettingChange(PlatformWindow* window, uintptr_t wParam, intptr_t lParam);
// The input panel: SIPF_ON starts text input (the on-screen keyboard where there is one), SIPF_OFF
// stops it unless the focus is in a control that takes typed characters (an edit box), which keeps
// text input on for as long as it has the focus. IsInputPanelOn says whether text input is on.
// Returns 0.
constexpr uint32_t SIPF_OFF = 0x0;
constexpr uint32_t SIPF_ON = 0x1;
int SipShowIM(uint32_t flags);
int IsInputPanelOn();

// Opens a web address in the user's browser (xdg-open, started without a shell and not waited for).
// Returns 0 when it was started, -1 for an empty address or when it could not be started.
int OpenWebAddress(const char16_t* url);
// The program that OpenWebAddress starts (default "xdg-open"); tests point it elsewhere.
void SetWebOpener(const char* program);
