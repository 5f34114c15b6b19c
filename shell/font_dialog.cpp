// The font dialog's procedure: filling the lists, the preview, the Hebrew rule, committing the
// choice and the layout at every size change.
#include "shell/font_dialog.h"

#include <algorithm>
#include <vector>

#include "platform/services/system.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "shell/full_screen_dialog.h"

namespace {

constexpr int32_t kAlefNone = 97;
constexpr int32_t kAlefHigh = 224;
constexpr int32_t kAlefUnicode = 1488;
constexpr int kPreviewLetters = 27;
constexpr int kSizeTextMax = 7;  // characters of a size entry that are read
constexpr uint32_t kFullScreenDialogFlags = 0x1E;

char16_t previewText[kPreviewLetters + 1];

uint16_t LowWord(uintptr_t v) {
    return uint16_t(v & 0xFFFF);
}
uint16_t HighWord(uintptr_t v) {
    return uint16_t((v >> 16) & 0xFFFF);
}

intptr_t ListMessage(PlatformWindow* dialog, int32_t id, uint32_t message, uintptr_t wParam,
                     const void* text) {
    return SendDlgItemMessage(dialog, id, message, wParam, reinterpret_cast<intptr_t>(text));
}

// Decimal text of n into out (at least 12 characters).
void FormatNumber(int32_t n, char16_t* out) {
    char16_t digits[12];
    int count = 0;
    uint32_t v = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
    do {
        digits[count++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    if (n < 0) *out++ = u'-';
    while (count) *out++ = digits[--count];
    *out = 0;
}

// The decimal value at the start of s (0 for none).
int32_t ParseNumber(const char16_t* s) {
    bool negative = *s == u'-';
    if (negative) s++;
    int64_t v = 0;
    for (; *s >= u'0' && *s <= u'9' && v < 0x7FFFFFFF; s++) v = v * 10 + (*s - u'0');
    if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    return int32_t(negative ? -v : v);
}

// Takes the preview font off the box before deleting it, so the box never draws with a font that
// is gone.
void ReleasePreviewFont(PlatformWindow* dialog) {
    FontDialogState* s = FontDialog();
    if (!s->previewFont) return;
    SendDlgItemMessage(dialog, kIdPreview, WM_SETFONT, 0, 0);
    DeleteFont(s->previewFont);
    s->previewFont = nullptr;
}

void SelectAlefRadio(PlatformWindow* dialog, int32_t alefCode) {
    int32_t id = alefCode == kAlefNone      ? kIdAlef97
                 : alefCode == kAlefHigh    ? kIdAlef224
                 : alefCode == kAlefUnicode ? kIdAlef1488
                                            : 0;
    if (id) CheckDlgButton(dialog, id, BST_CHECKED);
}

// Whether a face name sorts before another as the list box sorts (case ignored, ASCII names).
bool FaceNameBefore(const FontListNode* a, const FontListNode* b) {
    for (int i = 0;; i++) {
        char16_t x = a->faceName[i], y = b->faceName[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = char16_t(y - u'A' + u'a');
        if (x != y || !x) return x < y;
    }
}

// The families in list order: those with Hebrew letters first, sorted by the list box, then those
// without, sorted the same way after them, since a lesson in such a face is drawn from a fallback
// face. The description's face selected by prefix; with no face chosen yet, a Hebrew text face.
void FillFaceList(PlatformWindow* dialog, const FontDesc* desc) {
    SendDlgItemMessage(dialog, kIdFaceList, LB_RESETCONTENT, 0, 0);
    std::vector<const FontListNode*> withoutHebrew;
    for (const FontListNode* n = FontDialog()->head; n; n = n->next) {
        if (n->charSet == kHebrewCharSet)
            ListMessage(dialog, kIdFaceList, LB_ADDSTRING, 0, n->faceName);
        else
            withoutHebrew.push_back(n);
    }
    std::stable_sort(withoutHebrew.begin(), withoutHebrew.end(), FaceNameBefore);
    for (const FontListNode* n : withoutHebrew)
        ListMessage(dialog, kIdFaceList, LB_INSERTSTRING, uintptr_t(-1), n->faceName);
    char16_t best[32];
    if (desc->faceName[0] || HebrewTextFaceName(best, 32) == 0) {
        ListMessage(dialog, kIdFaceList, LB_SELECTSTRING, uintptr_t(-1), desc->faceName);
        return;
    }
    intptr_t index = ListMessage(dialog, kIdFaceList, LB_FINDSTRINGEXACT, uintptr_t(-1), best);
    if (index >= 0) SendDlgItemMessage(dialog, kIdFaceList, LB_SETCURSEL, uintptr_t(index), 0);
}

// The size table, after the description's size when it is below the table's first; the
// description's size selected by prefix (none for 0).
void FillSizeList(PlatformWindow* dialog, int32_t size) {
    char16_t text[16];
    SendDlgItemMessage(dialog, kIdSizeList, LB_RESETCONTENT, 0, 0);
    if (size != 0 && size < kFontSizes[0]) {
        FormatNumber(size, text);
        ListMessage(dialog, kIdSizeList, LB_ADDSTRING, 0, text);
    }
    for (int32_t s : kFontSizes) {
        FormatNumber(s, text);
        ListMessage(dialog, kIdSizeList, LB_ADDSTRING, 0, text);
    }
    if (size == 0) return;
    FormatNumber(size, text);
    ListMessage(dialog, kIdSizeList, LB_SELECTSTRING, uintptr_t(-1), text);
}

// Copies the selected entry of list `id` into out (cap characters) when there is one that fits.
bool SelectedText(PlatformWindow* dialog, int32_t id, char16_t* out, int cap) {
    intptr_t index = SendDlgItemMessage(dialog, id, LB_GETCURSEL, 0, 0);
    if (index < 0) return false;
    intptr_t length = SendDlgItemMessage(dialog, id, LB_GETTEXTLEN, uintptr_t(index), 0);
    if (length < 0 || length >= cap) return false;
    return ListMessage(dialog, id, LB_GETTEXT, uintptr_t(index), out) >= 0;
}

const FontListNode* FindFamily(const char16_t* faceName) {
    for (const FontListNode* n = FontDialog()->head; n; n = n->next) {
        int i = 0;
        while (i < 32 && n->faceName[i] == faceName[i] && faceName[i]) i++;
        if (i < 32 && n->faceName[i] == faceName[i]) return n;
    }
    return nullptr;
}

// A Hebrew face keeps its letters at 0x5D0: choosing one selects "5D0".
void ApplyHebrewRule(PlatformWindow* dialog, uint32_t mode) {
    const FontListNode* node = FindFamily(FontDialog()->previewSpec.faceName);
    if (!node || node->charSet != kHebrewCharSet) return;
    if (IsDlgButtonChecked(dialog, kIdAlef1488) == BST_CHECKED) return;
    CheckRadioButton(dialog, kIdAlef97, kIdAlef1488, kIdAlef1488);
    if (!(mode & kApplyCommit)) SetPreviewLetters(dialog, kAlefUnicode);
}

void CommitChoice(PlatformWindow* dialog) {
    FontDialogState* s = FontDialog();
    FontDesc* desc = s->desc;
    if (!desc) return;
    if (s->previewSpec.height != 0) desc->size = s->previewSpec.height;
    if (IsDlgButtonChecked(dialog, kIdAlef224) == BST_CHECKED)
        desc->alefCode = kAlefHigh;
    else if (IsDlgButtonChecked(dialog, kIdAlef97) == BST_CHECKED)
        desc->alefCode = kAlefNone;
    else if (IsDlgButtonChecked(dialog, kIdAlef1488) == BST_CHECKED)
        desc->alefCode = kAlefUnicode;
    if (s->previewSpec.faceName[0]) {
        for (int i = 0; i < 32; i++) desc->faceName[i] = s->previewSpec.faceName[i];
        desc->faceName[31] = 0;
    }
}

// Typed text in the preview box reads as the lesson does: the caret steps back over each character
// typed other than a Latin letter or digit, so the next one goes to its left ("שלום" typed shows
// שלום), as in the search box. A change of more than one character (new letters, a paste) is left
// as it is.
int32_t previewLength;
void KeepPreviewInReadingOrder(PlatformWindow* dialog) {
    char16_t text[256];
    int32_t n = int32_t(GetDlgItemText(dialog, kIdPreview, text, 256));
    uint32_t start = 0, end = 0;
    SendDlgItemMessage(dialog, kIdPreview, EM_GETSEL, uintptr_t(&start), intptr_t(&end));
    bool typedOne = n == previewLength + 1 && start == end && start > 0 && int32_t(start) <= n;
    previewLength = n;
    if (!typedOne) return;
    char16_t c = text[start - 1];
    bool leftToRight = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!leftToRight) SendDlgItemMessage(dialog, kIdPreview, EM_SETSEL, start - 1, intptr_t(start - 1));
}

intptr_t OnFontCommand(PlatformWindow* dialog, uint16_t id, uint16_t code) {
    switch (id) {
        case IDOK:
            ApplyFontChoice(dialog, kApplyCommit);
            FreeFontList();
            EndDialog(dialog, IDOK);
            return 1;
        case IDCANCEL:
            ReleasePreviewFont(dialog);
            FreeFontList();
            EndDialog(dialog, IDCANCEL);
            return 1;
        case kIdFaceList:
        case kIdSizeList:
            // A choice, not the focus arriving: the face list gets the focus as the dialog opens,
            // and that must not apply the Hebrew rule to a stored face before the reader chose.
            if (code == LBN_SELCHANGE || code == LBN_DBLCLK) ApplyFontChoice(dialog, kApplyHebrewRule);
            return 0;
        case kIdPreview:
            if (code == EN_CHANGE) KeepPreviewInReadingOrder(dialog);
            return 0;
        case kIdAlef97:
        case kIdAlef224:
        case kIdAlef1488:
            // Only a click: a button taking the focus must not change the letters shown.
            if (code != BN_CLICKED) return 0;
            SetPreviewLetters(dialog, id == kIdAlef97    ? kAlefNone
                                      : id == kIdAlef224 ? kAlefHigh
                                                         : kAlefUnicode);
            ApplyFontChoice(dialog, 0);
            return 0;
        default:
            return 0;
    }
}

// The radio buttons' rows are 10 pixels high on the handheld's small font; a taller dialog font
// needs its cell height and a little room around the button's mark, and 17 pixels stand between
// the rows.
int32_t RadioHeight(PlatformWindow* dialog) {
    constexpr int32_t kLeast = 10, kMost = 17;
    DeviceContext* dc = GetDC(dialog);
    if (!dc) return kLeast;
    PlatformFont* previous = SelectFont(dc, GetDialogFont(dialog));
    TextMetrics tm = {};
    GetTextMetrics(dc, &tm);
    SelectFont(dc, previous);
    ReleaseDC(dialog, dc);
    int32_t height = tm.height + 4;
    return height < kLeast ? kLeast : (height > kMost ? kMost : height);
}

void MoveControl(PlatformWindow* dialog, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    PlatformWindow* control = GetDlgItem(dialog, id);
    if (!control) return;
    // A client area too small for the layout gives empty controls, not negative ones.
    MoveWindow(control, x, y, width > 0 ? width : 0, height > 0 ? height : 0, 1);
}

}  // namespace

void SetPreviewLetters(PlatformWindow* dialog, int32_t alefCode) {
    for (int i = 0; i < kPreviewLetters; i++) previewText[i] = char16_t(alefCode + kPreviewLetters - 1 - i);
    previewText[kPreviewLetters] = 0;
    SetDlgItemText(dialog, kIdPreview, previewText);
}

void InitFontDialog(PlatformWindow* dialog, FontDesc* desc) {
    if (!desc) {
        EndDialog(dialog, -1);
        return;
    }
    PlatformWindow* parent = GetParent(dialog);
    DeviceContext* dc = GetDC(parent);
    InitFullScreenDialog(dialog, kFullScreenDialogFlags);
    ResetFontList();
    FontDialog()->desc = desc;
    // The default is written at once and stays even when the dialog is cancelled.
    if (desc->alefCode == 0) desc->alefCode = kAlefUnicode;
    SetPreviewLetters(dialog, desc->alefCode);
    SelectAlefRadio(dialog, desc->alefCode);
    EnumFontFamilies(dc, AddFontFamily, 0);
    if (dc) ReleaseDC(parent, dc);
    FillFaceList(dialog, desc);
    FillSizeList(dialog, desc->size);
    SetFocus(GetDlgItem(dialog, kIdFaceList));
}

void ApplyFontChoice(PlatformWindow* dialog, uint32_t mode) {
    FontDialogState* s = FontDialog();
    FontSpec& spec = s->previewSpec;
    SelectedText(dialog, kIdFaceList, spec.faceName, 32);
    char16_t size[kSizeTextMax + 1];
    if (SelectedText(dialog, kIdSizeList, size, kSizeTextMax + 1)) spec.height = ParseNumber(size);
    ReleasePreviewFont(dialog);
    if ((mode & kApplyHebrewRule) && spec.faceName[0]) ApplyHebrewRule(dialog, mode);
    if (mode & kApplyCommit) {
        CommitChoice(dialog);
        return;
    }
    s->previewFont = CreatePlatformFont(spec);
    if (s->previewFont) SendDlgItemMessage(dialog, kIdPreview, WM_SETFONT, uintptr_t(s->previewFont), 1);
}

void LayOutFontDialog(PlatformWindow* dialog, int32_t w, int32_t h) {
    int32_t W = 2 * (w - 14) / 3, H = 2 * (h - 14) / 3;
    int32_t rightWidth = (w - 14) - W;
    MoveControl(dialog, kIdFaceList, 7, 7, W - 7, H - 7);
    MoveControl(dialog, kIdSizeList, W + 7, 59, rightWidth, H - 59);
    MoveControl(dialog, kIdPreview, 7, H, w - 14, (h - 14) - H);
    int32_t radioHeight = RadioHeight(dialog);
    MoveControl(dialog, kIdAlef97, W + 7, 7, rightWidth, radioHeight);
    MoveControl(dialog, kIdAlef224, W + 7, 24, rightWidth, radioHeight);
    MoveControl(dialog, kIdAlef1488, W + 7, 41, rightWidth, radioHeight);
}

intptr_t FontDialogProc(PlatformWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitFontDialog(dialog, reinterpret_cast<FontDesc*>(lParam));
            return 0;
        case WM_COMMAND:
            return OnFontCommand(dialog, LowWord(wParam), HighWord(wParam));
        case WM_SIZE:
            LayOutFontDialog(dialog, LowWord(uintptr_t(lParam)), HighWord(uintptr_t(lParam)));
            return 0;
        case WM_ACTIVATE:
            if (LowWord(wParam) == WA_ACTIVE && TaskBarWindow) ShowWindow(TaskBarWindow, SW_HIDE);
            return 0;
        case WM_DESTROY:
            // A dialog ended other than by OK or Cancel (its owner destroyed, the input ended)
            // still releases its list.
            ReleasePreviewFont(dialog);
            FreeFontList();
            return 1;
        default:
            return 0;
    }
}

intptr_t RunFontDialog(PlatformWindow* owner, FontDesc* desc) {
    return DialogBoxParam(kFontDialogTemplate, owner, FontDialogProc, reinterpret_cast<intptr_t>(desc));
}
