// The dialog manager: making a dialog window and its controls from a template, dialog units, the
// dialog font, centring and full-screen dialogs, the modal loop, EndDialog, and the keyboard between
// controls (Tab, Shift+Tab, Enter, Escape, arrows within a group). Dialogs are top-level windows of
// the class kDialogClass whose procedure hands each message to the program's dialog procedure first.
#include "platform/window/dialog.h"

#include <algorithm>
#include <cstring>

#include "platform/services/alloc.h"
#include "platform/services/resources.h"
#include "platform/window/controls.h"
#include "platform/window/window_internal.h"

// Per-dialog record, created by BuildDialog and reached through the window's dialog field;
// DialogWindowProc frees it on WM_DESTROY. font points into the shared dialogFonts cache and is
// not owned here, param becomes WM_INITDIALOG's lParam, and result holds the EndDialog value once
// ended is set.
struct DialogState {
    DialogProc proc;
    intptr_t param;
    intptr_t result;
    int ended;
    PlatformFont* font;
    int32_t baseX, baseY;  // dialog base units of the dialog's font
    // Id of the default push button; 0 means none was set, and DefaultId then answers IDOK.
    int32_t defId;
    // Set from DS_CENTER; it decides whether kMsgDisplayChanged centres the dialog again.
    int centred;
};

namespace {

constexpr char16_t kDialogClass[] = u"#Dialog";
constexpr int32_t kDefaultPointSize = 8;

// A window counts as live only when it is non-null and IsWindow still knows it, so a pointer kept
// after destruction is rejected.
bool Live(const PlatformWindow* w) {
    return w && IsWindow(w);
}

// Returns nullptr both for a dead window and for a live window that is not a dialog, so every
// public entry point can use it as its one guard.
DialogState* StateOf(const PlatformWindow* w) {
    return Live(w) ? w->dialog : nullptr;
}

// Dialog fonts live as long as the layer, one per face and size, with their base units: opening a
// dialog again finds its glyphs already made.
struct DialogFontRec {
    FontSpec spec;
    PlatformFont* font;
    int32_t baseX, baseY;
};
// The cache is keyed on height and face only, since the weight is always 400; entries stay until
// ReleaseDialogFonts.
std::vector<DialogFontRec> dialogFonts;

// Defaults of 6 and 13 pixels stay in place when there is no canvas or no device context.
void MeasureBaseUnits(PlatformFont* font, int32_t* cx, int32_t* cy) {
    static const char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    *cx = 6;
    *cy = 13;
    if (!Layer.canvas) return;
    DeviceContext* dc = CreateDeviceContext(Layer.canvas, 0, 0, nullptr);
    if (!dc) return;
    SelectFont(dc, font);
    TextMetrics tm;
    GetTextMetrics(dc, &tm);
    // The width of the 52 letters gives the average character width rounded to the nearest pixel:
    // width 330 gives (330 / 26 + 1) / 2 = 6, close to 330 / 52 = 6.35.
    int32_t width = TextWidth(dc, kAlphabet, 52);
    DestroyDeviceContext(dc);
    *cx = std::max<int32_t>(1, (width / 26 + 1) / 2);
    *cy = std::max<int32_t>(1, tm.height);
}

const DialogFontRec* DialogFontFor(const DialogTemplate* tpl) {
    FontSpec spec = {};
    // A pointSize of 0 counts as unset even with DS_SETFONT, so the default of 8 points applies.
    int32_t points = (tpl->style & DS_SETFONT) && tpl->pointSize ? tpl->pointSize : kDefaultPointSize;
    // Points to pixels at 96 pixels per inch; a negative height asks for the em size.
    spec.height = -(points * 96 + 36) / 72;
    spec.weight = 400;
    const char16_t* face = (tpl->style & DS_SETFONT) && tpl->fontFace ? tpl->fontFace : u"";
    // "System" is the layer's own face: the best installed Hebrew face.
    if (std::u16string(face) == u"System") face = u"";
    // At most 31 units are copied and the rest stay zero from spec = {}, which lets the memcmp
    // below compare the whole array.
    for (int i = 0; i < 31 && face[i]; i++) spec.faceName[i] = face[i];
    for (const DialogFontRec& r : dialogFonts)
        if (r.spec.height == spec.height &&
            std::memcmp(r.spec.faceName, spec.faceName, sizeof spec.faceName) == 0)
            return &r;
    // A font that cannot be made returns nullptr and is not cached, so the next request tries
    // again.
    PlatformFont* font = CreatePlatformFont(spec);
    if (!font) return nullptr;
    DialogFontRec rec = {spec, font, 6, 13};
    MeasureBaseUnits(font, &rec.baseX, &rec.baseY);
    dialogFonts.push_back(rec);
    return &dialogFonts.back();
}

// Horizontal units are quarters of baseX and vertical units eighths of baseY: with bases 6 and 13,
// x 10 maps to 15 pixels and y 8 to 13 pixels. cx and cy are sizes added to the mapped origin.
Rect MapUnits(const DialogState* s, int32_t x, int32_t y, int32_t cx, int32_t cy) {
    int32_t left = x * s->baseX / 4, top = y * s->baseY / 8;
    return {left, top, left + cx * s->baseX / 4, top + cy * s->baseY / 8};
}

// The frame around a client area of the given size.
void FrameSize(uint32_t style, int32_t* width, int32_t* height) {
    // The border adds 2 pixels to each dimension in total; a caption needs both bits of WS_CAPTION
    // before kCaptionHeight is added.
    int32_t b = (style & WS_BORDER) ? 2 : 0;
    *width += b;
    *height += b + ((style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0);
}

// Centres over a visible live owner, otherwise over the whole display, then clamps into the
// display. Example: display width 240, dialog 200 wide, owner spanning 0..100 gives x = -50, which
// is clamped to 0.
void CentreOver(PlatformWindow* dialog, PlatformWindow* owner) {
    Rect r, area = {0, 0, Layer.width, Layer.height};
    GetWindowRect(dialog, &r);
    if (Live(owner) && IsWindowVisible(owner)) GetWindowRect(owner, &area);
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    int32_t x = area.left + (area.right - area.left - w) / 2, y = area.top + (area.bottom - area.top - h) / 2;
    x = std::max(0, std::min(x, Layer.width - w));
    y = std::max(0, std::min(y, Layer.height - h));
    MoveWindow(dialog, x, y, w, h, 1);
}

bool IsButtonOfType(const PlatformWindow* w, uint32_t type) {
    return Live(w) && w->cls.name == kButtonClass && (w->style & BS_TYPEMASK) == type;
}

bool IsPushButton(const PlatformWindow* w) {
    return IsButtonOfType(w, BS_PUSHBUTTON) || IsButtonOfType(w, BS_DEFPUSHBUTTON) ||
           IsButtonOfType(w, BS_OWNERDRAW);
}

// Windows without a parent answer 0 without being asked; lParam carries the queued message so the
// control can judge the key.
uint32_t DialogCode(PlatformWindow* control, const Message* msg) {
    if (!Live(control) || !control->parent) return 0;
    return uint32_t(SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0, intptr_t(msg)));
}

void SendCommand(PlatformWindow* dialog, int32_t id, uint32_t code, PlatformWindow* control) {
    // The id is cut to its low 16 bits and the code goes in the high word, so an id of -1 arrives
    // as 0xFFFF.
    SendMessage(dialog, WM_COMMAND, uintptr_t(uint16_t(id)) | (uintptr_t(code) << 16), intptr_t(control));
}

// Moves the focus to a control: an edit box gets its whole text selected, as on arrival by Tab.
void FocusControl(PlatformWindow* dialog, PlatformWindow* control, bool selectAll) {
    if (!Live(control)) return;
    SetFocus(control);
    // Only controls reporting DLGC_HASSETSEL get EM_SETSEL 0, -1, which selects the whole text.
    if (selectAll && (DialogCode(control, nullptr) & DLGC_HASSETSEL)) SendMessage(control, EM_SETSEL, 0, -1);
    (void)dialog;
}

int32_t DefaultId(PlatformWindow* dialog) {
    DialogState* s = StateOf(dialog);
    return s && s->defId ? s->defId : IDOK;
}

// Always returns true, so Enter never reaches the focused control through this path. A focused
// push button of this dialog is clicked when enabled; otherwise the default id is sent as
// BN_CLICKED.
bool HandleEnter(PlatformWindow* dialog, PlatformWindow* focus) {
    if (IsPushButton(focus) && focus->parent == dialog) {
        if (IsWindowEnabled(focus)) SendMessage(focus, BM_CLICK, 0, 0);
        return true;
    }
    int32_t id = DefaultId(dialog);
    PlatformWindow* button = GetDlgItem(dialog, id);
    // A disabled default button swallows Enter. When no control has the id, the command still goes
    // out with a null control, and DefDlgProc then ends the dialog for IDOK.
    if (button && !IsWindowEnabled(button)) return true;
    SendCommand(dialog, id, BN_CLICKED, button);
    return true;
}

bool HandleArrow(PlatformWindow* dialog, PlatformWindow* focus, int vk) {
    if (!Live(focus) || focus->parent != dialog) return false;
    uint32_t code = DialogCode(focus, nullptr);
    // Arrows move between controls only for buttons and radio buttons; other controls keep them.
    if (!(code & (DLGC_BUTTON | DLGC_RADIOBUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) return false;
    bool previous = vk == VK_LEFT || vk == VK_UP;
    PlatformWindow* next = GetNextDlgGroupItem(dialog, focus, previous);
    // The arrow is consumed even when the group has no other eligible member.
    if (!next || next == focus) return true;
    SetFocus(next);
    // An automatic radio button is clicked on arrival, so moving through the group also moves the
    // check.
    if (IsButtonOfType(next, BS_AUTORADIOBUTTON)) SendMessage(next, BM_CLICK, 0, 0);
    return true;
}

bool HandleKey(PlatformWindow* dialog, const Message* msg) {
    PlatformWindow* focus = GetFocus();
    // A focus outside this dialog yields code 0, so all of the dialog's keys apply.
    uint32_t code = (focus && IsDescendant(focus, dialog)) ? DialogCode(focus, msg) : 0;
    // A dialog without controls keeps the focus itself; its procedure says which keys it wants.
    if (focus == dialog) code = uint32_t(SendMessage(dialog, WM_GETDLGCODE, msg->wParam, intptr_t(msg)));
    if (code & DLGC_WANTALLKEYS) return false;
    switch (int(msg->wParam)) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) return false;
            // Ctrl+Tab is left for the control.
            if (msg->mods & kModCtrl) return false;
            // wParam 1 asks WM_NEXTDLGCTL for the previous tab stop.
            SendMessage(dialog, WM_NEXTDLGCTL, (msg->mods & kModShift) ? 1 : 0, 0);
            return true;
        case VK_RETURN:
            return HandleEnter(dialog, focus);
        case VK_ESCAPE:
            // Escape sends IDCANCEL even when no Cancel button exists, in which case the control
            // argument is null.
            SendCommand(dialog, IDCANCEL, BN_CLICKED, GetDlgItem(dialog, IDCANCEL));
            return true;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS) return false;
            return HandleArrow(dialog, focus, int(msg->wParam));
        default:
            return false;
    }
}

PlatformWindow* FirstTabStop(PlatformWindow* dialog) {
    return GetNextDlgTabItem(dialog, nullptr, 0);
}

bool Eligible(const PlatformWindow* c) {
    // Tests the control's own style bits only; the visibility of its parent is not considered.
    return (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED);
}

void DestroyDialogState(PlatformWindow* w) {
    DialogState* s = w->dialog;
    if (!s) return;
    DeleteRecord(s);
    w->dialog = nullptr;
}

intptr_t DialogWindowProc(PlatformWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_CREATE) {
        const CreateParams* cp = reinterpret_cast<const CreateParams*>(lParam);
        // The state arrives as the CreateWindow parameter, so it is attached before any other
        // message can reach the procedure.
        w->dialog = static_cast<DialogState*>(cp->param);
    }
    DialogState* s = w->dialog;
    if (message == WM_ACTIVATE) w->frameDirty = 1;  // the caption shows whether it is active
    intptr_t result = 0;
    // The program's procedure never sees WM_CREATE and runs before any default handling.
    if (s && s->proc && message != WM_CREATE) result = s->proc(w, message, wParam, lParam);
    // The procedure may have destroyed the window, and then nothing more may touch it.
    if (!Live(w)) return result;
    if (message == WM_DESTROY) {
        // State is freed after the procedure has seen WM_DESTROY, so it can still call the dialog
        // helpers there.
        DestroyDialogState(w);
        return result;
    }
    if (message == WM_CTLCOLORSTATIC || message == WM_INITDIALOG || message == DM_GETDEFID) {
        // WM_INITDIALOG never reaches DefDlgProc, because its result decides the first focus;
        // WM_CTLCOLORSTATIC and DM_GETDEFID fall through only when the procedure returned 0.
        if (result || message == WM_INITDIALOG) return result;
    } else if (result) {
        return result;
    }
    return DefDlgProc(w, message, wParam, lParam);
}

void RegisterDialogClass() {
    WindowClass wc = {CS_HREDRAW | CS_VREDRAW, DialogWindowProc, kDialogClass, GetStockBrush(kWhiteBrush)};
    RegisterClass(wc);
}

bool CreateControls(PlatformWindow* dialog, const DialogTemplate* tpl, DialogState* s) {
    // Controls are created in template order, which becomes the tab and group order that
    // GetNextDlgTabItem and GetNextDlgGroupItem walk.
    for (uint32_t i = 0; i < tpl->itemCount; i++) {
        const DialogItemTemplate& it = tpl->items[i];
        Rect r = MapUnits(s, it.x, it.y, it.cx, it.cy);
        PlatformWindow* c =
            CreateWindow(it.exStyle, it.className, it.text ? it.text : u"", it.style | WS_CHILD, r.left,
                         r.top, r.right - r.left, r.bottom - r.top, dialog, it.id, nullptr);
        // One failing control fails the whole dialog; BuildDialog then destroys it, and WM_DESTROY
        // frees the state.
        if (!c) return false;
        SendMessage(c, WM_SETFONT, uintptr_t(s->font), 0);
        if (it.imageId && c->cls.name == kStaticClass) {
            if (PlatformBitmap* bmp = LoadBitmapResource(it.imageId))
                SendMessage(c, kMsgStaticOwnImage, 0, intptr_t(bmp));
        }
        // Only the first BS_DEFPUSHBUTTON becomes the default id.
        if (IsButtonOfType(c, BS_DEFPUSHBUTTON) && !s->defId) s->defId = it.id;
    }
    return true;
}

// Steps 1-3 of making a dialog: the window at its mapped size, centred, then its controls.
PlatformWindow* BuildDialog(const DialogTemplate* tpl, PlatformWindow* owner, DialogProc proc,
                            intptr_t param) {
    if (!tpl || !Layer.backend) return nullptr;
    RegisterDialogClass();
    DialogState* s = NewRecord<DialogState>();
    if (!s) return nullptr;
    // Without a font the state keeps a null font and the default base units 6 and 13.
    const DialogFontRec* font = DialogFontFor(tpl);
    *s = {proc,
          param,
          0,
          0,
          font ? font->font : nullptr,
          font ? font->baseX : 6,
          font ? font->baseY : 13,
          0,
          (tpl->style & DS_CENTER) != 0};
    Rect r = MapUnits(s, tpl->x, tpl->y, tpl->cx, tpl->cy);
    // WS_VISIBLE and WS_CHILD are removed, so the dialog stays hidden until InitAndShow decides to
    // show it.
    uint32_t style = (tpl->style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
    int32_t width = r.right - r.left, height = r.bottom - r.top;
    FrameSize(style, &width, &height);
    int32_t x = r.left, y = r.top;
    // Template coordinates are relative to the owner's client area and are turned into screen
    // coordinates here.
    if (Live(owner)) ClientToScreen(owner, &x, &y);
    PlatformWindow* d = CreateWindow(tpl->exStyle, kDialogClass, tpl->caption ? tpl->caption : u"", style, x,
                                     y, width, height, owner, 0, s);
    if (!d) {
        // No window holds the state yet, so it is freed here; once the window exists, its
        // WM_DESTROY frees it.
        DeleteRecord(s);
        return nullptr;
    }
    // A dialog without a live owner is always centred, over the display.
    if (s->centred || !Live(owner)) CentreOver(d, owner);
    if (!CreateControls(d, tpl, s)) {
        DestroyWindow(d);
        return nullptr;
    }
    return d;
}

// Step 4: WM_INITDIALOG, the first focus, and showing.
void InitAndShow(PlatformWindow* d, bool show) {
    DialogState* s = d->dialog;
    PlatformWindow* first = FirstTabStop(d);
    // The procedure may end or destroy the dialog inside WM_INITDIALOG, which is why both are
    // checked afterwards.
    intptr_t setFocus = SendMessage(d, WM_INITDIALOG, uintptr_t(first), s->param);
    if (!Live(d)) return;
    // A non-zero result picks the first tab stop; 0 keeps whatever focus the procedure set.
    PlatformWindow* chosen = setFocus ? first : GetFocus();
    if (Live(chosen) && IsDescendant(chosen, d)) d->lastFocus = chosen;
    // A dialog already ended in WM_INITDIALOG is never shown.
    if (show && !d->dialog->ended) ShowWindow(d, SW_SHOW);
    // Focus is applied only while the dialog is the active window; text is selected only when the
    // first tab stop was chosen by default.
    if (Live(d) && d->lastFocus && Layer.active == d)
        FocusControl(d, d->lastFocus, setFocus && chosen == first);
}

int RunDialogLoop(PlatformWindow* d) {
    Message m;
    while (Live(d) && d->dialog && !d->dialog->ended) {
        int r = GetMessage(&m);
        if (r == 0) {
            // The quit message is posted again so the outer loop also stops.
            PostQuitMessage(int(m.wParam));
            return -1;
        }
        if (r < 0) return -1;
        // Hooks see each message first, and the dialog's keyboard handling comes before
        // translation and dispatch.
        if (CallMsgFilter(&m, MSGF_DIALOGBOX)) continue;
        if (IsDialogMessage(d, &m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // Returns 0 only for a dialog that is still alive and was ended; a destroyed one gives -1.
    return Live(d) && d->dialog ? 0 : -1;
}

}  // namespace

// ---- Templates from resources -------------------------------------------------------------------

DialogTemplate* LoadDialogTemplate(uint16_t id) {
    uint32_t size = 0;
    const uint8_t* bytes = FindResourceBytes(RT_DIALOG, id, &size);
    return bytes ? ParseDialogTemplate(bytes, size) : nullptr;
}

// ---- Dialogs -----------------------------------------------------------------------------------

intptr_t DialogBoxParam(uint16_t templateId, PlatformWindow* owner, DialogProc proc, intptr_t param) {
    DialogTemplate* tpl = LoadDialogTemplate(templateId);
    if (!tpl) return -1;
    intptr_t result = DialogBoxIndirectParam(tpl, owner, proc, param);
    FreeDialogTemplate(tpl);
    return result;
}

intptr_t DialogBoxIndirectParam(const DialogTemplate* tpl, PlatformWindow* owner, DialogProc proc,
                                intptr_t param) {
    // The owner is replaced by its top-level window, so disabling it blocks input to all its
    // children.
    PlatformWindow* top = Live(owner) ? TopLevelOf(owner) : GetActiveWindow();
    PlatformWindow* d = BuildDialog(tpl, top, proc, param);
    if (!d) return -1;
    // Without an owner the value is 1, so nothing is re-enabled later; with one, re-enabling
    // happens only when EnableWindow returned 0.
    int ownerWasDisabled = top ? EnableWindow(top, 0) : 1;
    InitAndShow(d, true);
    int ran = Live(d) && d->dialog ? RunDialogLoop(d) : -1;
    // The result is read only after a normal end; d may be destroyed otherwise.
    intptr_t result = ran == 0 ? d->dialog->result : -1;
    if (top && !ownerWasDisabled) EnableWindow(top, 1);
    // The owner comes back before the dialog goes, so that it, not another window, is activated.
    if (Live(d)) {
        if (Live(top) && Layer.active == d) SetActive(top);
        DestroyWindow(d);
    }
    return result;
}

PlatformWindow* CreateDialogIndirectParam(const DialogTemplate* tpl, PlatformWindow* owner, DialogProc proc,
                                          intptr_t param) {
    PlatformWindow* d = BuildDialog(tpl, owner, proc, param);
    if (!d) return nullptr;
    InitAndShow(d, (tpl->style & WS_VISIBLE) != 0);
    return Live(d) ? d : nullptr;
}

// Only sets the flag and hides the window; the modal loop sees the flag after the current message
// returns, and destruction is left to DialogBoxIndirectParam or the caller.
int EndDialog(PlatformWindow* dialog, intptr_t result) {
    DialogState* s = StateOf(dialog);
    if (!s) return -1;
    s->result = result;
    s->ended = 1;
    ShowWindow(dialog, SW_HIDE);
    return 0;
}

int IsDialog(const PlatformWindow* window) {
    return StateOf(window) ? 1 : 0;
}

int IsDialogMessage(PlatformWindow* dialog, const Message* msg) {
    if (!StateOf(dialog) || !msg || !Live(msg->window)) return 0;
    if (msg->window != dialog && !IsDescendant(msg->window, dialog)) return 0;
    // Only WM_KEYDOWN is examined; characters and key-ups go on to the control.
    if (msg->message == WM_KEYDOWN && HandleKey(dialog, msg)) return 1;
    return 0;
}

intptr_t DefDlgProc(PlatformWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    DialogState* s = StateOf(dialog);
    switch (message) {
        case WM_CLOSE:
            // Posted rather than sent, so closing happens after the current message; DefDlgProc's
            // WM_COMMAND case then ends the dialog unless the procedure takes IDCANCEL.
            PostMessage(dialog, WM_COMMAND, uintptr_t(IDCANCEL), 0);
            return 0;
        case WM_COMMAND:
            // A dialog whose procedure leaves OK or Cancel alone still closes on them.
            if ((wParam & 0xFFFF) == uintptr_t(IDOK) || (wParam & 0xFFFF) == uintptr_t(IDCANCEL))
                if (s && !s->ended && (wParam >> 16) == BN_CLICKED)
                    EndDialog(dialog, intptr_t(wParam & 0xFFFF));
            return 0;
        case WM_NEXTDLGCTL: {
            // With the focus on the dialog itself (no control has it yet), Tab starts at the first.
            PlatformWindow* focus = GetFocus();
            // A focus outside the dialog is treated as none, so Tab starts at the first tab stop.
            if (focus && !IsDescendant(focus, dialog)) focus = nullptr;
            PlatformWindow* next = GetNextDlgTabItem(dialog, focus, wParam ? 1 : 0);
            FocusControl(dialog, next, true);
            return 0;
        }
        case WM_SETFOCUS:
            // Returning focus to the dialog restores the control that last had it, if it still
            // belongs to the dialog.
            if (dialog->lastFocus && IsDescendant(dialog->lastFocus, dialog))
                SetFocus(dialog->lastFocus);
            else if (PlatformWindow* first = FirstTabStop(dialog))
                SetFocus(first);
            return 0;
        case DM_GETDEFID:
            // With default id 1 the answer is 0x534B0001.
            return s ? intptr_t((DC_HASDEFID << 16) | uint32_t(DefaultId(dialog) & 0xFFFF)) : 0;
        case DM_SETDEFID:
            // The id is stored as given, so 0 restores the IDOK fallback.
            if (s) s->defId = int32_t(wParam);
            return 1;
        case kMsgDisplayChanged:
            // Full-screen dialogs keep their place when the display changes.
            if (s && s->centred && !dialog->fillDisplay) CentreOver(dialog, dialog->owner);
            return 0;
        default:
            return DefWindowProc(dialog, message, wParam, lParam);
    }
}

intptr_t SendDlgItemMessage(PlatformWindow* dialog, int32_t id, uint32_t message, uintptr_t wParam,
                            intptr_t lParam) {
    PlatformWindow* c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, message, wParam, lParam) : 0;
}

int SetDlgItemText(PlatformWindow* dialog, int32_t id, const char16_t* text) {
    PlatformWindow* c = GetDlgItem(dialog, id);
    return c ? SetWindowText(c, text) : -1;
}

int GetDlgItemText(PlatformWindow* dialog, int32_t id, char16_t* out, int cap) {
    // The buffer is terminated first, so it reads as empty on every failure.
    if (out && cap > 0) out[0] = 0;
    PlatformWindow* c = GetDlgItem(dialog, id);
    if (!c || !out || cap <= 0) return 0;
    return int(SendMessage(c, WM_GETTEXT, uintptr_t(cap), intptr_t(out)));
}

int CheckRadioButton(PlatformWindow* dialog, int32_t first, int32_t last, int32_t check) {
    if (!Live(dialog)) return -1;
    int found = 0;
    // Iterates a copy of the child list, so changes made by a BM_SETCHECK handler cannot disturb
    // the loop. Any control in the range counts as found, whatever its class.
    for (PlatformWindow* c : std::vector<PlatformWindow*>(dialog->children)) {
        if (c->id < first || c->id > last) continue;
        found = 1;
        SendMessage(c, BM_SETCHECK, c->id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return found ? 0 : -1;
}

int CheckDlgButton(PlatformWindow* dialog, int32_t id, uint32_t state) {
    PlatformWindow* c = GetDlgItem(dialog, id);
    if (!c) return -1;
    SendMessage(c, BM_SETCHECK, state, 0);
    return 0;
}

uint32_t IsDlgButtonChecked(PlatformWindow* dialog, int32_t id) {
    PlatformWindow* c = GetDlgItem(dialog, id);
    return c ? uint32_t(SendMessage(c, BM_GETCHECK, 0, 0)) & BST_CHECKED : 0;
}

PlatformWindow* GetNextDlgTabItem(PlatformWindow* dialog, PlatformWindow* control, int previous) {
    if (!Live(dialog)) return nullptr;
    const std::vector<PlatformWindow*>& kids = dialog->children;
    int n = int(kids.size());
    if (n == 0) return nullptr;
    int at = -1;
    for (int i = 0; i < n; i++)
        if (kids[size_t(i)] == control) at = i;
    int step = previous ? -1 : 1;
    // With no current control, the start sits so that the first step lands on index 0 going
    // forward or on n - 1 going back: for n = 4 going back, ((0 - 1) % 4 + 4) % 4 = 3.
    int start = at >= 0 ? at : (previous ? 0 : n - 1);
    for (int k = 1; k <= n; k++) {
        // Adding n before the second modulo keeps the index non-negative when stepping backwards.
        PlatformWindow* c = kids[size_t(((start + step * k) % n + n) % n)];
        if ((c->style & WS_TABSTOP) && Eligible(c)) {
            // In a group of radio buttons the tab stop is the checked one.
            if (IsButtonOfType(c, BS_AUTORADIOBUTTON) || IsButtonOfType(c, BS_RADIOBUTTON)) {
                PlatformWindow* g = c;
                // Walks the rest of the group and keeps the checked member; with none checked the
                // group's tab stop stays c.
                for (PlatformWindow* m = GetNextDlgGroupItem(dialog, c, 0); m && m != c;
                     m = GetNextDlgGroupItem(dialog, m, 0))
                    if (SendMessage(m, BM_GETCHECK, 0, 0) & BST_CHECKED) g = m;
                return g;
            }
            return c;
        }
    }
    return nullptr;
}

PlatformWindow* GetNextDlgGroupItem(PlatformWindow* dialog, PlatformWindow* control, int previous) {
    if (!Live(dialog) || !Live(control) || control->parent != dialog) return nullptr;
    const std::vector<PlatformWindow*>& kids = dialog->children;
    int at = int(std::find(kids.begin(), kids.end(), control) - kids.begin());
    int first = at, last = at;
    while (first > 0 && !(kids[size_t(first)]->style & WS_GROUP)) first--;
    while (last + 1 < int(kids.size()) && !(kids[size_t(last + 1)]->style & WS_GROUP)) last++;
    int n = last - first + 1;
    for (int k = 1; k <= n; k++) {
        int i = first + (((at - first) + (previous ? -k : k)) % n + n) % n;
        if (Eligible(kids[size_t(i)])) return kids[size_t(i)];
    }
    // When no other member is eligible the control itself comes back, which HandleArrow treats as
    // no move.
    return control;
}

int32_t GetDialogBaseUnits() {
    DialogTemplate none = {};
    // An empty template selects the default size and the layer face, creating and caching that
    // font if needed.
    const DialogFontRec* r = Layer.canvas ? DialogFontFor(&none) : nullptr;
    // Bases 6 and 13 pack to 0x000D0006; without a canvas the answer is 0.
    return r ? int32_t(uint32_t(r->baseX & 0xFFFF) | (uint32_t(r->baseY & 0xFFFF) << 16)) : 0;
}

void ReleaseDialogFonts() {
    // Fonts that the state of any open dialog still points to are deleted as well.
    for (DialogFontRec& r : dialogFonts) DeleteFont(r.font);
    dialogFonts.clear();
}

int MapDialogRect(const PlatformWindow* dialog, Rect* r) {
    DialogState* s = StateOf(dialog);
    if (!s || !r) return -1;
    *r = {r->left * s->baseX / 4, r->top * s->baseY / 8, r->right * s->baseX / 4, r->bottom * s->baseY / 8};
    return 0;
}

PlatformFont* GetDialogFont(const PlatformWindow* dialog) {
    DialogState* s = StateOf(dialog);
    return s ? s->font : nullptr;
}

// ---- The shell's dialog set-up ------------------------------------------------------------------

int SHInitDialog(const ShInitDlgInfo* info) {
    if (!info || !(info->mask & SHIDIM_FLAGS) || !StateOf(info->dialog)) return -1;
    PlatformWindow* d = info->dialog;
    if (info->flags & SHIDIF_DONEBUTTON)
        d->exStyle |= WS_EX_CAPTIONOKBTN;
    else
        d->exStyle &= ~WS_EX_CAPTIONOKBTN;
    // Marks the frame for redrawing so the caption shows the OK button change.
    d->frameDirty = 1;
    if (info->flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN)) {
        // fillDisplay stops kMsgDisplayChanged from centring the dialog again.
        d->fillDisplay = 1;
        MoveWindow(d, 0, 0, Layer.width, Layer.height, 1);
    }
    if (info->flags & SHIDIF_SIPDOWN) SipShowIM(SIPF_OFF);
    return 0;
}

int SHSipPreference(PlatformWindow* window, int state) {
    (void)window;
    // Only SIP_UP turns input on; every other value, including SIP_DOWN and SIP_FORCEDOWN, turns
    // it off.
    SipShowIM(state == SIP_UP ? SIPF_ON : SIPF_OFF);
    return 0;
}
