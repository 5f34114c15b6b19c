// Dialogs built from templates: the template record and its compiled byte form, the dialog manager
// (creation from a template, dialog units, centring, full-screen dialogs, modal dialogs with their own
// loop inside the program's, EndDialog, keyboard navigation between controls) and the helpers that
// address a dialog's controls by id. The controls themselves (classes, styles, messages,
// notifications) are in controls.h; windows and the message loop in window.h.
#pragma once

#include <cstdint>

#include "platform/services/system.h"  // IDOK, IDCANCEL
#include "platform/window/window.h"

struct PlatformFont;

// ---- Messages ----------------------------------------------------------------------------------
// WM_INITDIALOG (window.h): wParam the control that will get the focus, lParam the creation
// parameter. Returning non-zero lets the dialog give the focus to wParam; 0 means the procedure set
// the focus itself.
// WM_COMMAND (window.h): from a control, wParam low word = its id, high word = the notification code,
// lParam = the control's window. Id 1 (IDOK) and 2 (IDCANCEL) come from Enter, Escape and the
// caption's OK button with lParam 0.
constexpr uint32_t WM_NEXTDLGCTL = 0x28;  // wParam: 0 next tab stop, 1 previous (lParam 0)
constexpr uint32_t WM_DRAWITEM = 43;      // wParam: control id, lParam: const DrawItemStruct*
constexpr uint32_t WM_SETFONT = 0x30;     // wParam: PlatformFont* (nullptr: the dialog font), lParam: redraw
constexpr uint32_t WM_GETFONT = 0x31;     // returns the PlatformFont* in use (nullptr: the default)
// A control's DLGC_* wishes for keys the dialog would take; wParam the key, lParam the const
// Message* (or 0).
constexpr uint32_t WM_GETDLGCODE = 0x87;
constexpr uint32_t WM_GETTEXTLENGTH = 0x0E;
// WM_CTLCOLORSTATIC (window.h): wParam DeviceContext*, lParam the static control; a dialog procedure
// may set colours on the DC and return a PlatformBrush* to fill the control's background (0: the
// dialog's face colour).
constexpr uint32_t DM_GETDEFID = WM_USER + 0;  // returns DC_HASDEFID in the high word, the id below
constexpr uint32_t DM_SETDEFID = WM_USER + 1;  // wParam: id of the default push button
constexpr uint32_t DC_HASDEFID = 0x534B;

constexpr uint32_t DLGC_WANTARROWS = 0x1;
constexpr uint32_t DLGC_WANTTAB = 0x2;
constexpr uint32_t DLGC_WANTALLKEYS = 0x4;
constexpr uint32_t DLGC_HASSETSEL = 0x8;
constexpr uint32_t DLGC_DEFPUSHBUTTON = 0x10;
constexpr uint32_t DLGC_UNDEFPUSHBUTTON = 0x20;
constexpr uint32_t DLGC_RADIOBUTTON = 0x40;
constexpr uint32_t DLGC_WANTCHARS = 0x80;
constexpr uint32_t DLGC_STATIC = 0x100;
constexpr uint32_t DLGC_BUTTON = 0x2000;

// ---- Styles ------------------------------------------------------------------------------------
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t WS_GROUP = 0x00020000;  // the first control of a group (radio buttons)
constexpr uint32_t DS_SETFONT = 0x40;
constexpr uint32_t DS_MODALFRAME = 0x80;
constexpr uint32_t DS_CENTER = 0x800;
// WS_EX_CAPTIONOKBTN (window.h) puts an OK button in the dialog's caption that sends IDOK.

// ---- Templates ---------------------------------------------------------------------------------
// One control of a template. Positions are dialog units of the dialog's font. className is one of
// the classes of controls.h or a class the program registered; text is the control's text, or for a
// static picture (SS_BITMAP) empty with imageId the bitmap resource.
struct DialogItemTemplate {
    uint32_t style;  // WS_* | the class's own style bits; WS_CHILD is implied
    uint32_t exStyle;
    int16_t x, y, cx, cy;
    int32_t id;  // -1 for a control the program never addresses
    const char16_t* className;
    const char16_t* text;
    uint16_t imageId;
};

// A dialog: caption, styles, size in dialog units, font and controls in tab order.
struct DialogTemplate {
    uint32_t style;  // WS_POPUP | WS_CAPTION | DS_CENTER | DS_SETFONT ...
    uint32_t exStyle;
    int16_t x, y, cx, cy;
    uint16_t pointSize;  // with DS_SETFONT; 0 or no DS_SETFONT: the layer's dialog font
    const char16_t* caption;
    const char16_t* fontFace;  // "System" is the layer's dialog face
    uint16_t itemCount;
    const DialogItemTemplate* items;
};

// The compiled byte form (as the resource compiler writes it under RT_DIALOG), little-endian:
//   u16 magic kDialogTemplateMagic, u16 version 1,
//   u32 style, u32 exStyle, i16 x, y, cx, cy, u16 pointSize, u16 itemCount,
//   str caption, str fontFace,
//   itemCount times: u32 style, u32 exStyle, i16 x, y, cx, cy, i32 id, str className, str text,
//                    u16 imageId
// where str is a u16 count of UTF-16 units followed by the units (no terminator).
constexpr uint16_t kDialogTemplateMagic = 0x4C44;  // "DL"
constexpr uint16_t kMaxDialogItems = 255;
constexpr uint16_t kMaxDialogString = 1024;

// Reads compiled template bytes. Returns a new template (one block: release with FreeDialogTemplate)
// or nullptr when the bytes are malformed (wrong magic or version, a count or string running past
// the end, more than kMaxDialogItems controls, a string longer than kMaxDialogString or holding a
// zero unit, bytes left over) or memory is short.
DialogTemplate* ParseDialogTemplate(const uint8_t* bytes, uint32_t size);
// The template of dialog resource `id` (RT_DIALOG), as ParseDialogTemplate; nullptr when missing.
DialogTemplate* LoadDialogTemplate(uint16_t id);
void FreeDialogTemplate(DialogTemplate* tpl);
// Writes the compiled form into out (cap bytes; out may be nullptr to measure). Returns the size the
// form needs, or 0 when the template breaks the limits above. Nothing is written when cap is short.
uint32_t EncodeDialogTemplate(const DialogTemplate* tpl, uint8_t* out, uint32_t cap);

// ---- Dialogs -----------------------------------------------------------------------------------
// A dialog procedure returns non-zero when it handled the message (and for WM_INITDIALOG as above),
// 0 to let the dialog's default handling run.
using DialogProc = intptr_t (*)(PlatformWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Runs a modal dialog: creates it from the template over `owner` (nullptr: the active window),
// disables the owner's top-level window, sends WM_INITDIALOG with param, shows the dialog and runs a
// message loop until EndDialog; then re-enables and re-activates the owner and destroys the dialog.
// Timers, painting and posted messages of every window go on being served meanwhile. Returns the
// value given to EndDialog; -1 when the dialog could not be made (unknown template or control class,
// short memory), when WM_QUIT arrived (it is posted again for the outer loop) or the input ended.
intptr_t DialogBoxParam(uint16_t templateId, PlatformWindow* owner, DialogProc proc, intptr_t param);
intptr_t DialogBoxIndirectParam(const DialogTemplate* tpl, PlatformWindow* owner, DialogProc proc,
                                intptr_t param);
// A modeless dialog (demo and tests): made and initialised as above and shown when the template has
// WS_VISIBLE; the caller destroys it. Returns nullptr on the failures above.
PlatformWindow* CreateDialogIndirectParam(const DialogTemplate* tpl, PlatformWindow* owner, DialogProc proc,
                                          intptr_t param);
// Ends a modal dialog with `result` once the current message returns; hides it at once. Returns 0,
// -1 when the window is not a dialog.
int EndDialog(PlatformWindow* dialog, intptr_t result);
// The dialog's keyboard for a message taken from the queue: Tab, Shift+Tab, Enter, Escape and the
// arrows of a radio group, unless the focused control asks for them (WM_GETDLGCODE). Returns 1 when
// the message was used (do not translate or dispatch it), 0 for a message of another window or one
// the dialog leaves alone. The modal loop calls it; a program's loop calls it for modeless dialogs.
int IsDialogMessage(PlatformWindow* dialog, const Message* msg);
// 1 when the window is a dialog made by this file.
int IsDialog(const PlatformWindow* window);

// The dialog's own handling of a message its procedure left (Tab and Enter, painting the face,
// the caption's OK button, WM_CLOSE as IDCANCEL). Returns the message's result.
intptr_t DefDlgProc(PlatformWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Sends to the dialog's control `id`; 0 when there is none.
intptr_t SendDlgItemMessage(PlatformWindow* dialog, int32_t id, uint32_t message, uintptr_t wParam,
                            intptr_t lParam);
// A control's text. Set returns 0, -1 without the control; Get returns the length copied (at most
// cap - 1 units, always terminated when cap > 0), 0 without the control.
int SetDlgItemText(PlatformWindow* dialog, int32_t id, const char16_t* text);
int GetDlgItemText(PlatformWindow* dialog, int32_t id, char16_t* out, int cap);
// Checks radio button `check` and clears every other button with an id in first..last that exists.
// Returns 0, -1 when no control of the range exists.
int CheckRadioButton(PlatformWindow* dialog, int32_t first, int32_t last, int32_t check);
int CheckDlgButton(PlatformWindow* dialog, int32_t id, uint32_t state);  // BST_* (controls.h)
uint32_t IsDlgButtonChecked(PlatformWindow* dialog, int32_t id);         // BST_CHECKED or 0

// The next (previous) enabled, visible control with WS_TABSTOP after `control` in the dialog's
// order, wrapping around; the first such control for nullptr. Returns nullptr when there is none.
PlatformWindow* GetNextDlgTabItem(PlatformWindow* dialog, PlatformWindow* control, int previous);
// The next (previous) enabled, visible control of `control`'s group (from a WS_GROUP control up to
// the next one), wrapping within the group.
PlatformWindow* GetNextDlgGroupItem(PlatformWindow* dialog, PlatformWindow* control, int previous);

// Dialog base units of the layer's dialog font (8-point "System"): the average character width in
// the low 16 bits and the cell height in the high 16 bits, in pixels. x dialog units are
// x * cx / 4 pixels, y units y * cy / 8.
int32_t GetDialogBaseUnits();
// Maps a rectangle from the dialog's units to pixels (with the dialog's own font). Returns 0, -1 when
// the window is not a dialog.
int MapDialogRect(const PlatformWindow* dialog, Rect* r);
// The font the dialog's controls use (kept by the layer until it stops; nullptr when the window is
// not a dialog).
PlatformFont* GetDialogFont(const PlatformWindow* dialog);

// ---- The shell's dialog set-up ---------------------------------------------------------------
constexpr uint32_t SHIDIM_FLAGS = 0x1;
constexpr uint32_t SHIDIF_DONEBUTTON = 0x1;  // the caption's OK button
constexpr uint32_t SHIDIF_SIZEDLG = 0x2;
constexpr uint32_t SHIDIF_SIZEDLGFULLSCREEN = 0x4;  // fill the display below the top edge
constexpr uint32_t SHIDIF_SIPDOWN = 0x8;            // stop text input
constexpr uint32_t SHIDIF_FULLSCREENNOMENUBAR = 0x10;
struct ShInitDlgInfo {
    uint32_t mask;  // SHIDIM_FLAGS
    PlatformWindow* dialog;
    uint32_t flags;  // SHIDIF_*
};
// Sizes the dialog to the whole display (SHIDIF_SIZEDLG or SHIDIF_SIZEDLGFULLSCREEN), shows or hides
// the caption's OK button (SHIDIF_DONEBUTTON) and stops text input (SHIDIF_SIPDOWN). Returns 0, -1
// for a window that is not a dialog.
int SHInitDialog(const ShInitDlgInfo* info);

constexpr int SIP_UP = 0;
constexpr int SIP_DOWN = 1;
constexpr int SIP_FORCEDOWN = 2;
// The shell's wish for the input panel of the window: SIP_UP starts text input, SIP_DOWN and
// SIP_FORCEDOWN stop it. Returns 0.
int SHSipPreference(PlatformWindow* window, int state);
