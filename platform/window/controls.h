// The layer's controls, the children dialogs are made of: static text and pictures, push, owner-drawn
// and radio buttons, the list box, the edit box and the scroll bar. This file owns their class names,
// styles, messages, notifications and the owner-draw record; dialogs are in dialog.h. Controls send
// their notifications to their parent as WM_COMMAND (id low word, code high word, lParam the control)
// or, for the scroll bar, WM_VSCROLL with lParam the control.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

struct DeviceContext;

// ---- Classes -----------------------------------------------------------------------------------
// Registered by StartWindowLayer (RegisterControlClasses); names compare exactly.
constexpr char16_t kStaticClass[] = u"STATIC";
constexpr char16_t kButtonClass[] = u"BUTTON";
constexpr char16_t kListBoxClass[] = u"LISTBOX";
constexpr char16_t kEditClass[] = u"EDIT";
constexpr char16_t kScrollBarClass[] = u"SCROLLBAR";
// Registers the classes above. Returns 0, -1 when the layer does not run.
int RegisterControlClasses();

// ---- Static controls ---------------------------------------------------------------------------
constexpr uint32_t SS_LEFT = 0x0;
constexpr uint32_t SS_CENTER = 0x1;
constexpr uint32_t SS_RIGHT = 0x2;
constexpr uint32_t SS_BITMAP = 0xE;  // a picture: the template's image id, or STM_SETIMAGE
constexpr uint32_t SS_TYPEMASK = 0x1F;
constexpr uint32_t SS_NOPREFIX = 0x80;  // '&' is drawn as it is, not as a mnemonic mark
constexpr uint32_t SS_NOTIFY = 0x100;   // a tap sends STN_CLICKED
constexpr uint32_t STN_CLICKED = 0;
constexpr uint32_t STM_SETIMAGE = 0x172;  // wParam IMAGE_BITMAP, lParam PlatformBitmap* (not owned)
constexpr uint32_t STM_GETIMAGE = 0x173;
constexpr uint32_t IMAGE_BITMAP = 0;

// ---- Buttons -----------------------------------------------------------------------------------
constexpr uint32_t BS_PUSHBUTTON = 0x0;
constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
constexpr uint32_t BS_CHECKBOX = 0x2;
constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
constexpr uint32_t BS_RADIOBUTTON = 0x4;
constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;  // checks itself and clears the others of its group
constexpr uint32_t BS_OWNERDRAW = 0xB;        // the parent draws it on WM_DRAWITEM
constexpr uint32_t BS_TYPEMASK = 0xF;

constexpr uint32_t BN_CLICKED = 0;
constexpr uint32_t BN_SETFOCUS = 6;
constexpr uint32_t BN_KILLFOCUS = 7;

constexpr uint32_t BM_GETCHECK = 0xF0;
constexpr uint32_t BM_SETCHECK = 0xF1;  // wParam BST_CHECKED or BST_UNCHECKED
constexpr uint32_t BM_GETSTATE = 0xF2;  // BST_* bits including pushed and focus
constexpr uint32_t BM_SETSTATE = 0xF3;  // wParam 1 shows the button pushed
constexpr uint32_t BM_SETSTYLE = 0xF4;  // wParam the new BS_ type, lParam redraw
constexpr uint32_t BM_CLICK = 0xF5;     // as a tap: checks an auto radio and sends BN_CLICKED
constexpr uint32_t BST_UNCHECKED = 0x0;
constexpr uint32_t BST_CHECKED = 0x1;
constexpr uint32_t BST_PUSHED = 0x4;
constexpr uint32_t BST_FOCUS = 0x8;

// ---- Owner drawing -----------------------------------------------------------------------------
constexpr uint32_t ODT_BUTTON = 4;
constexpr uint32_t ODA_DRAWENTIRE = 0x1;
constexpr uint32_t ODA_SELECT = 0x2;
constexpr uint32_t ODA_FOCUS = 0x4;
constexpr uint32_t ODS_SELECTED = 0x1;
constexpr uint32_t ODS_DISABLED = 0x4;
constexpr uint32_t ODS_FOCUS = 0x10;
// WM_DRAWITEM's lParam. The device context draws on the control, origin at its top-left corner,
// clipped to it, with the control's font selected; it is valid only during the message.
struct DrawItemStruct {
    uint32_t ctlType;  // ODT_BUTTON
    uint32_t ctlId;
    uint32_t itemId;
    uint32_t itemAction;   // ODA_*
    uint32_t itemState;    // ODS_*
    PlatformWindow* item;  // the control
    DeviceContext* dc;
    Rect rcItem;  // the control's client rectangle
    uintptr_t itemData;
};

// ---- List box ----------------------------------------------------------------------------------
constexpr uint32_t LBS_NOTIFY = 0x1;  // selection changes and double taps are reported
constexpr uint32_t LBS_SORT = 0x2;    // strings are kept sorted, case ignored
constexpr uint32_t LBS_NOINTEGRALHEIGHT = 0x100;
constexpr uint32_t LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

constexpr int32_t LB_OKAY = 0;
constexpr int32_t LB_ERR = -1;
constexpr int32_t LB_ERRSPACE = -2;
// String arguments are UTF-16 in lParam. "Find" and "select" look from the item after wParam (-1:
// from the top), wrap around, and compare the string as a prefix of each item with case ignored;
// LB_FINDSTRINGEXACT compares whole items with case ignored.
constexpr uint32_t LB_ADDSTRING = 0x180;     // returns the new index (sorted place), LB_ERRSPACE
constexpr uint32_t LB_INSERTSTRING = 0x181;  // wParam index (-1: end); no sorting
constexpr uint32_t LB_DELETESTRING = 0x182;  // returns the count left
constexpr uint32_t LB_RESETCONTENT = 0x184;
constexpr uint32_t LB_SETCURSEL = 0x186;  // wParam index (-1: none); LB_ERR for -1 or out of range
constexpr uint32_t LB_GETCURSEL = 0x188;  // LB_ERR when none
constexpr uint32_t LB_GETTEXT = 0x189;    // wParam index, lParam char16_t* (LB_GETTEXTLEN + 1)
constexpr uint32_t LB_GETTEXTLEN = 0x18A;
constexpr uint32_t LB_GETCOUNT = 0x18B;
constexpr uint32_t LB_SELECTSTRING = 0x18C;  // returns the index selected, LB_ERR (selection kept)
constexpr uint32_t LB_GETTOPINDEX = 0x18E;
constexpr uint32_t LB_FINDSTRING = 0x18F;
constexpr uint32_t LB_SETTOPINDEX = 0x197;
constexpr uint32_t LB_GETITEMDATA = 0x199;
constexpr uint32_t LB_SETITEMDATA = 0x19A;
constexpr uint32_t LB_GETITEMHEIGHT = 0x1A1;
constexpr uint32_t LB_FINDSTRINGEXACT = 0x1A2;

constexpr uint32_t LBN_ERRSPACE = uint32_t(-2) & 0xFFFF;
constexpr uint32_t LBN_SELCHANGE = 1;  // by the user only, never by LB_SETCURSEL or LB_SELECTSTRING
constexpr uint32_t LBN_DBLCLK = 2;
constexpr uint32_t LBN_SELCANCEL = 3;
constexpr uint32_t LBN_SETFOCUS = 4;
constexpr uint32_t LBN_KILLFOCUS = 5;

// ---- Edit box ----------------------------------------------------------------------------------
constexpr uint32_t ES_LEFT = 0x0;
constexpr uint32_t ES_CENTER = 0x1;
constexpr uint32_t ES_RIGHT = 0x2;
constexpr uint32_t ES_MULTILINE = 0x4;  // wraps at word ends and takes Enter as a line break
constexpr uint32_t ES_AUTOVSCROLL = 0x40;
constexpr uint32_t ES_AUTOHSCROLL = 0x80;  // single line: scrolls sideways as the text grows
constexpr uint32_t ES_NOHIDESEL = 0x100;
constexpr uint32_t ES_READONLY = 0x800;
constexpr uint32_t ES_WANTRETURN = 0x1000;

constexpr uint32_t EN_SETFOCUS = 0x100;
constexpr uint32_t EN_KILLFOCUS = 0x200;
constexpr uint32_t EN_CHANGE = 0x300;  // after the text changed by the user or EM_REPLACESEL
constexpr uint32_t EN_UPDATE = 0x400;
constexpr uint32_t EN_ERRSPACE = 0x500;
constexpr uint32_t EN_MAXTEXT = 0x501;  // typing or pasting met the limit (the rest was dropped)
constexpr uint32_t EN_HSCROLL = 0x601;
constexpr uint32_t EN_VSCROLL = 0x602;

// Positions are UTF-16 unit indices into the text, in stored order.
constexpr uint32_t EM_GETSEL =
    0xB0;  // wParam, lParam: uint32_t* start, end (or 0); returns start | end << 16
constexpr uint32_t EM_SETSEL = 0xB1;  // wParam start, lParam end; start -1 removes the selection,
                                      // end -1 means the end of the text; the caret goes to end
constexpr uint32_t EM_SCROLLCARET = 0xB7;
constexpr uint32_t EM_GETMODIFY = 0xB8;
constexpr uint32_t EM_SETMODIFY = 0xB9;
constexpr uint32_t EM_GETLINECOUNT = 0xBA;
constexpr uint32_t EM_REPLACESEL = 0xC2;  // wParam 1: can be undone, lParam const char16_t*
constexpr uint32_t EM_LIMITTEXT = 0xC5;   // wParam the most units the user may enter (0: 0x7FFFFFFE)
constexpr uint32_t EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr uint32_t EM_CANUNDO = 0xC6;
constexpr uint32_t EM_UNDO = 0xC7;  // swaps the text with the one before the last change (redo)
constexpr uint32_t EM_EMPTYUNDOBUFFER = 0xCD;
constexpr uint32_t EM_GETFIRSTVISIBLELINE = 0xCE;
constexpr uint32_t EM_GETLIMITTEXT = 0xD5;
constexpr uint32_t WM_CUT = 0x300;  // the selection to the clipboard (CF_UNICODETEXT), then removed
constexpr uint32_t WM_COPY = 0x301;
constexpr uint32_t WM_PASTE = 0x302;  // replaces the selection, cut at the limit and, single-line,
                                      // at the first line break
constexpr uint32_t WM_CLEAR = 0x303;
constexpr uint32_t WM_UNDO = 0x304;

// ---- Scroll bar --------------------------------------------------------------------------------
constexpr uint32_t SBS_HORZ = 0x0;  // not supported: drawn as a vertical bar
constexpr uint32_t SBS_VERT = 0x1;
constexpr int SB_CTL = 2;              // SetScrollInfo/GetScrollInfo on a scroll-bar control
constexpr uint32_t SBM_SETPOS = 0xE0;  // wParam position, lParam redraw; returns the old position
constexpr uint32_t SBM_GETPOS = 0xE1;
constexpr uint32_t SBM_SETRANGE = 0xE2;       // wParam min, lParam max
constexpr uint32_t SBM_GETRANGE = 0xE3;       // wParam, lParam: int32_t* min, max
constexpr uint32_t SBM_SETSCROLLINFO = 0xE9;  // wParam redraw, lParam const ScrollInfo*
constexpr uint32_t SBM_GETSCROLLINFO = 0xEA;  // lParam ScrollInfo*
