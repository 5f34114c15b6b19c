// The demo's dialog of every control: the template, built in code, and its procedure.
#include "platform/app/demo_dialog.h"

#include <iterator>

#include "platform/draw/gdi.h"
#include "platform/window/controls.h"

namespace {

// Ids the procedure addresses by name. The radio buttons (1004, 1005) and the check box (1006) are
// used by number only.
constexpr int32_t kLinkId = 1025;
constexpr int32_t kListId = 1001;
constexpr int32_t kEditId = 1013;
constexpr int32_t kPreviewId = 1002;
constexpr int32_t kBarId = 1030;

// Set by SetDemoDialogReport; while it is null, WM_COMMAND reports nothing.
void (*Report)(int, int) = nullptr;

// One entry per control in tab order; id -1 marks statics the procedure never addresses. WS_GROUP
// on the first radio button and again on the check box makes the two radio buttons one auto-radio
// group.
const DialogItemTemplate kItems[] = {
    {SS_LEFT | WS_VISIBLE, 0, 7, 7, 60, 8, -1, kStaticClass, u"&Left text", 0},
    {SS_RIGHT | SS_NOPREFIX | WS_VISIBLE, 0, 70, 7, 80, 8, -1, kStaticClass, u"Right && no prefix", 0},
    {SS_BITMAP | WS_VISIBLE, 0, 160, 5, 0, 0, -1, kStaticClass, u"", 114},
    {ES_RIGHT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 20, 140, 14, kEditId, kEditClass,
     u"", 0},
    {LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 40, 80, 60, kListId,
     kListBoxClass, u"", 0},
    {BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 95, 40, 50, 10, 1004, kButtonClass, u"224",
     0},
    {BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 95, 52, 50, 10, 1005, kButtonClass, u"5D0", 0},
    {BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 95, 66, 60, 10, 1006, kButtonClass, u"Reverse",
     0},
    {SBS_VERT | WS_VISIBLE, 0, 170, 40, 10, 60, kBarId, kScrollBarClass, u"", 0},
    {ES_MULTILINE | ES_RIGHT | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 104, 173, 30,
     kPreviewId, kEditClass, u"", 0},
    {BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, 7, 140, 100, 10, kLinkId, kButtonClass,
     u"www.kelvarin.example", 0},
    {BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 90, 156, 40, 14, IDOK, kButtonClass, u"OK", 0},
    {BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 140, 156, 40, 14, IDCANCEL, kButtonClass, u"Cancel", 0},
};

// The item count comes from std::size, so adding an entry to kItems needs no other change here.
const DialogTemplate kTemplate = {WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_CENTER | DS_SETFONT,
                                  WS_EX_CAPTIONOKBTN,
                                  0,
                                  0,
                                  188,
                                  176,
                                  8,
                                  u"Every control",
                                  u"System",
                                  uint16_t(std::size(kItems)),
                                  kItems};

// Run once at WM_INITDIALOG to give every addressed control its starting content.
void Init(PlatformWindow* d) {
    static const char16_t* kFaces[] = {u"Miriam",   u"David",  u"Frank Ruehl",     u"Arial",   u"Courier New",
                                       u"Narkisim", u"Tahoma", u"Times New Roman", u"Guttman", u"Levenim"};
    // The list box has LBS_SORT, so it orders the faces itself and the order written here does not
    // matter.
    for (const char16_t* f : kFaces) SendDlgItemMessage(d, kListId, LB_ADDSTRING, 0, intptr_t(f));
    // wParam -1 searches the whole list for an entry starting with the text, case aside, so "fr"
    // selects "Frank Ruehl".
    SendDlgItemMessage(d, kListId, LB_SELECTSTRING, uintptr_t(-1), intptr_t(u"fr"));
    // Caps the single-line edit box at 33 characters.
    SendDlgItemMessage(d, kEditId, EM_LIMITTEXT, 33, 0);
    SetDlgItemText(d, kEditId, u"\u05dd\u05d5\u05dc\u05e9");
    // The 27 letter codes from the last to alef, as the font dialog's preview shows them.
    char16_t letters[28];
    // i 0 gives 0x5D0 + 26 and i 26 gives 0x5D0, so the codes run downward; slot 27 holds the
    // terminator.
    for (int i = 0; i < 27; i++) letters[i] = char16_t(0x5D0 + 26 - i);
    letters[27] = 0;
    SetDlgItemText(d, kPreviewId, letters);
    // Checks 1005 and clears the other button in the range 1004..1005.
    CheckRadioButton(d, 1004, 1005, 1005);
    // Fields are mask, min, max, page, pos: range 0..100, page 10, position 30; wParam 1 asks for
    // a redraw.
    ScrollInfo si = {SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 30, 0};
    SendDlgItemMessage(d, kBarId, SBM_SETSCROLLINFO, 1, intptr_t(&si));
}

// Clears the item rectangle white, writes the button's own text in blue at x 1, y 0, and with
// focus draws a one-pixel blue line along the bottom row instead of a focus frame.
void DrawLink(const DrawItemStruct* di) {
    char16_t text[100];
    // n is the length GetWindowText returns, at most 99 characters for a 100-slot buffer.
    int n = GetWindowText(di->item, text, 100);
    SetTextColour(di->dc, Rgb(0, 0, 255));
    SetBackMode(di->dc, kTransparent);
    FillRectColour(di->dc, di->rcItem, Rgb(255, 255, 255));
    DrawTextAt(di->dc, 1, 0, text, n);
    if (di->itemState & ODS_FOCUS) {
        Rect r = di->rcItem;
        FillRectColour(di->dc, {r.left, r.bottom - 1, r.right, r.bottom}, Rgb(0, 0, 255));
    }
}

// Reads the current position, moves it by 1 for a line or 10 (the page set in Init) for a page, or
// takes the thumb position, then sets it with a redraw.
void Scroll(PlatformWindow* bar, uintptr_t wParam) {
    int32_t pos = int32_t(SendMessage(bar, SBM_GETPOS, 0, 0));
    int code = int(wParam & 0xFFFF);
    if (code == SB_LINEUP) pos--;
    if (code == SB_LINEDOWN) pos++;
    if (code == SB_PAGEUP) pos -= 10;
    if (code == SB_PAGEDOWN) pos += 10;
    // The high word goes through int16_t so it is read as signed.
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) pos = int16_t(wParam >> 16);
    SendMessage(bar, SBM_SETPOS, uintptr_t(pos), 1);
}

}  // namespace

const DialogTemplate* DemoDialogTemplate() {
    return &kTemplate;
}

void SetDemoDialogReport(void (*report)(int id, int code)) {
    Report = report;
}

// Returns 1 for the four messages it handles and 0 for the rest, so the dialog manager does its
// default.
intptr_t DemoDialogProc(PlatformWindow* d, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case WM_INITDIALOG:
            Init(d);
            return 1;
        case WM_DRAWITEM:
            DrawLink(reinterpret_cast<const DrawItemStruct*>(lParam));
            return 1;
        case WM_VSCROLL:
            // Only a scroll-bar control passes its window in lParam; without one nothing moves.
            if (lParam) Scroll(reinterpret_cast<PlatformWindow*>(lParam), wParam);
            return 1;
        case WM_COMMAND: {
            // Low word is the control id, high word the notification code. Every notification is
            // reported first. Only BN_CLICKED from OK, Cancel or the link ends the dialog, with
            // that id as the dialog's result.
            int id = int(wParam & 0xFFFF), code = int(wParam >> 16);
            if (Report) Report(id, code);
            if ((id == IDOK || id == IDCANCEL || id == kLinkId) && code == int(BN_CLICKED)) EndDialog(d, id);
            return 1;
        }
        default:
            return 0;
    }
}
