// Inside the window layer: the window record, the layer's state and the helpers its files share
// (geometry, painting order, the look of the layer's own widgets). Nothing outside platform/ may
// include this file; the portable API is platform/window/window.h.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/draw/gdi.h"
#include "platform/services/system.h"
#include "platform/window/window.h"

// Messages the layer sends to its own widgets; programs never see them.
constexpr uint32_t kMsgDisplayChanged = 0x7F00;  // the display was resized; popups re-centre
constexpr uint32_t kMsgBarOpenMenu = 0x7F01;     // F10 or the menu key: the bar opens its first menu;
                                                 // wParam a letter: the menu button it names
constexpr uint32_t kMsgStaticOwnImage = 0x7F02;  // lParam: a PlatformBitmap* the static now owns

constexpr const char16_t* kMessageBoxClass = u"#MessageBox";  // msgbox.cpp's window class

struct ClassRec {
    std::u16string name;
    uint32_t style;
    WindowProc proc;
    PlatformBrush* background;
};

struct ScrollState {
    ScrollInfo info;
    int tracking;  // the thumb is being dragged
    int32_t trackPos;
    int32_t grabOffset;  // pointer y less the thumb's top when the drag started
    int pressedPart;     // the part held down (kPart*), 0 none
};

struct DialogState;

struct PlatformWindow {
    uint32_t magic;
    ClassRec cls;
    PlatformWindow* parent;                 // children only
    PlatformWindow* owner;                  // top-level windows only
    std::vector<PlatformWindow*> children;  // bottom to top
    uint32_t style, exStyle;
    int32_t id;
    Rect rect;        // whole window: parent-client coordinates, canvas coordinates at the top
    int fillDisplay;  // a top-level window made with CW_USEDEFAULT follows the display's size
    std::u16string title;
    intptr_t userData;
    int hasUpdate;
    Rect update;  // client coordinates
    int erase;
    int frameDirty;   // the scroll bar needs drawing
    uint32_t paints;  // BeginPaint calls, to tell whether a WM_PAINT handler painted
    ScrollState scroll;
    PlatformWindow* lastFocus;  // top-level windows: the child that had the focus
    int destroying;
    DialogState* dialog;  // a dialog's manager state (dialog.cpp), else nullptr
    void* control;        // a control's own state (controls), else nullptr
    PlatformFont* font;   // WM_SETFONT's font (not owned), nullptr: the default
    int captionPressed;   // the caption's OK button is held down
    int barFillsWindow;   // a scroll-bar control: the bar is the whole window, with no client area
    // A top-level window the backend shows in a window of its own (window_apart.cpp): the backend's
    // id, the canvas it and its children draw into (the layer's size, so coordinates are the same),
    // and the pixels of its area last presented.
    int32_t apartId;
    Canvas* apartCanvas;
    Rect apartArea;             // where the backend's window lies over the display, canvas coordinates
    std::u16string apartTitle;  // the title the backend's window was given
    std::vector<uint32_t> apartShown;
};
constexpr int kBarControl = 2;  // SB_CTL of controls.h

struct TimerRec {
    PlatformWindow* window;
    uintptr_t id;
    uint32_t interval;
    uint32_t due;
};

struct KeptDc {
    DeviceContext* dc;
    PlatformWindow* window;
};

// Pointer state between events: touch taps, touch drags that scroll, hover.
struct PointerState {
    int down;
    int touch;
    int deferred;  // a touch press on a scrolling window, not yet known to be a tap or a drag
    int dragging;
    PlatformWindow* target;
    int32_t downX, downY;  // canvas coordinates
    int32_t lastY;
    int32_t dragRemainder;
    uint32_t downTime;
    uint32_t downMods;
    PlatformWindow* scrollBarWindow;  // a press that started on a scroll bar
    PlatformWindow* captionWindow;    // a press that started on a caption's OK button
    PlatformWindow* hover;
    int32_t x, y;
};

struct LayerState {
    const Backend* backend;
    Canvas* canvas;  // device pixels; every window, rectangle and pointer position of the layer is logical
    int32_t width, height;        // the display's size in logical pixels
    int32_t scale;                // device pixels per logical pixel, in 120ths (the canvas's scale)
    std::vector<uint32_t> shown;  // the pixels last presented
    int32_t shownWidth, shownHeight;
    std::vector<ClassRec> classes;
    std::vector<PlatformWindow*> all;
    std::vector<PlatformWindow*> topLevels;  // bottom to top
    std::deque<Message> queue;
    std::mutex queueLock;  // guards queue, quitPosted and quitCode (PostMessage from any thread)
    int quitPosted;
    int quitCode;
    int sessionEnding;  // the backend said the session is ending (a signal, a log-out)
    PlatformWindow* active;
    PlatformWindow* focus;
    PlatformWindow* capture;
    int displayFocused;
    uint32_t mods;       // modifiers of the message last taken from the queue (GetKeyState)
    uint32_t inputMods;  // modifiers of the latest input event (stamped on posted messages)
    // The letter of the Alt+letter that opened a bar's menu: the text input may type it as well, and
    // it is not for the menu. Forgotten at the next key.
    char16_t menuLetter;
    std::vector<TimerRec> timers;
    std::vector<KeptDc> dcs;
    PointerState pointer;
    int fullScreen;
    int textInput;    // what the backend was last told
    int panelWanted;  // the program asked for the input panel (SipShowIM)
    MessageBoxHandler previousHandler;
    uint32_t lastTime;
    std::thread::id uiThread;  // the thread that started the layer
    std::u16string title;      // the display's title as last set
    int titleSet;
    int32_t pointerSource;  // the backend window of the pointer event being handled (BackendEvent::window)
};

extern LayerState Layer;
constexpr uint32_t kWindowMagic = 0x574E4457;

// A point in a message's lParam: x in the low word, y in the high word, each a signed 16-bit value.
inline intptr_t PackPoint(int32_t x, int32_t y) {
    return intptr_t((uint32_t(uint16_t(y)) << 16) | uint16_t(x));
}
inline int32_t PointX(intptr_t lParam) {
    return int16_t(lParam & 0xFFFF);
}
inline int32_t PointY(intptr_t lParam) {
    return int16_t((lParam >> 16) & 0xFFFF);
}

// Geometry, in canvas coordinates unless named otherwise (rectangle arithmetic is in canvas.h).
Rect WindowCanvasRect(const PlatformWindow* w);
Rect ClientCanvasRect(const PlatformWindow* w);
// The part of the client area that can show on the canvas: inside every ancestor, empty when hidden.
Rect VisibleClientRect(const PlatformWindow* w);
Rect ScrollBarCanvasRect(const PlatformWindow* w);  // empty without WS_VSCROLL
PlatformWindow* TopLevelOf(PlatformWindow* w);
bool IsDescendant(const PlatformWindow* w, const PlatformWindow* ancestor);
// The deepest visible window at the point, or nullptr.
PlatformWindow* WindowFromPoint(int32_t x, int32_t y);
// Every window in painting order: top-level windows bottom to top, each before its children.
void WindowsInPaintOrder(std::vector<PlatformWindow*>* out);

// Windows of their own (window_apart.cpp). Dialogs and message boxes are shown by a backend that
// can in desktop windows of their own, each drawing into its own canvas; everything else draws
// into the layer's canvas, shown in the display's window.
// The canvas `w` and its children draw into.
Canvas* CanvasOf(const PlatformWindow* w);
// Opens, moves, retitles or closes the backend window of top-level `w` to match its state: called
// after it is shown, hidden, moved or renamed. Does nothing for children.
void SyncApartWindow(PlatformWindow* w);
void CloseApartWindow(PlatformWindow* w);
// The top-level window the backend shows as `id`, or nullptr.
PlatformWindow* ApartWindowOfId(int32_t id);
// Presents what changed in every window of its own since the last call.
void PresentApartWindows();
// After the display was resized: each canvas of its own follows the layer's.
void ResizeApartCanvases();

// Painting (window_paint.cpp).
void RetargetKeptDcs(PlatformWindow* w);  // and every descendant's
void AfterDraw(PlatformWindow* w, const Rect& canvasArea);
void InvalidateCanvasArea(const Rect& canvasArea, const PlatformWindow* except);
PlatformWindow* NextWindowToPaint();
void PresentChanges();
void ForgetWindowPaint(PlatformWindow* w);

// The frame of a window (window_frame.cpp): the border of WS_BORDER and, on a top-level window with
// WS_CAPTION, the caption strip with its title and the OK button of WS_EX_CAPTIONOKBTN.
constexpr int32_t kCaptionHeight = 20;
constexpr uint32_t WS_CAPTION_BITS = 0x00C00000;  // WS_CAPTION of dialog.h: the border and the title
bool HasCaption(const PlatformWindow* w);
Rect CaptionCanvasRect(const PlatformWindow* w);    // empty without a caption
Rect CaptionOkCanvasRect(const PlatformWindow* w);  // empty without the OK button
void DrawWindowFrame(PlatformWindow* w);
// A press on the caption's OK button: held until the release, which sends IDOK when it is over it.
void CaptionOkPress(PlatformWindow* w);
void CaptionOkRelease(PlatformWindow* w, int32_t x, int32_t y);

// The scroll bar (window_scroll.cpp).
void DrawScrollBar(PlatformWindow* w);
// A press at a canvas point inside the bar; moves and the release while it is held.
void ScrollBarPress(PlatformWindow* w, int32_t x, int32_t y);
void ScrollBarDrag(PlatformWindow* w, int32_t x, int32_t y);
void ScrollBarRelease(PlatformWindow* w);

// Input (window_input.cpp).
void HandleBackendEvent(const BackendEvent& ev);
// Draws at `scale` from now on (in 120ths): the canvases' scale and the display's logical size.
void SetLayerScale(int32_t scale);
void PostInput(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam, int32_t x, int32_t y);
void ForgetWindowInput(PlatformWindow* w);

// The queue (window.cpp).
void SetActive(PlatformWindow* w);
// Turns the backend's text input on or off after the focus or the input-panel request changed.
void SyncTextInput();

// The look of the layer's widgets (window_theme.cpp).
constexpr Colour kFaceColour = Rgb(192, 192, 192);
constexpr Colour kShadowColour = Rgb(128, 128, 128);
constexpr Colour kHighlightColour = Rgb(255, 255, 255);
constexpr Colour kDarkColour = Rgb(0, 0, 0);
constexpr Colour kSelectionColour = Rgb(0, 0, 128);
constexpr Colour kSelectionTextColour = Rgb(255, 255, 255);
constexpr Colour kTooltipColour = Rgb(255, 255, 225);
PlatformFont* UiFont();
void DrawEdge3d(DeviceContext* dc, const Rect& r, int raised);
void DrawFrame(DeviceContext* dc, const Rect& r, Colour c);
// Draws text with its '&' mnemonic underlined (a doubled "&&" draws one '&').
void DrawMnemonicText(DeviceContext* dc, int32_t x, int32_t y, const char16_t* s, int32_t count);
int32_t MnemonicTextWidth(DeviceContext* dc, const char16_t* s, int32_t count);
char16_t MnemonicOf(const char16_t* s, int32_t count);  // upper-cased, 0 when none
// The bar's menu button that Alt with `letter` (upper case) opens: the one whose text underlines
// the letter, else the first whose text starts with it; -1 when none (or `bar` is not a bar).
int BarMenuButtonForLetter(const PlatformWindow* bar, char16_t letter);
int32_t TextWidth(DeviceContext* dc, const char16_t* s, int32_t count);
int32_t Utf16Length(const char16_t* s);
void ReleaseUiFont();
// The fonts dialogs were made with (dialog.cpp), kept for the layer's run.
void ReleaseDialogFonts();
