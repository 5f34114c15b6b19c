// The font dialog (template 105, "Choose Font"): the installed families and the size table in two
// list boxes, the alef radio buttons and a preview box, editing a FontDesc in place. The list of
// families (font_list.cpp) is this dialog's own; the caller applies the description to the view
// afterwards (SetViewFont). The About dialog and the web links are in shell/about_dialog.h.
#pragma once

#include <cstdint>

#include "platform/draw/gdi.h"
#include "shell/app_state.h"

struct PlatformWindow;

constexpr uint16_t kFontDialogTemplate = 105;
constexpr int32_t kIdFaceList = 1001;
constexpr int32_t kIdPreview = 1002;
constexpr int32_t kIdAlef97 = 1003;  // not in the template: everything done with it finds nothing
constexpr int32_t kIdAlef224 = 1004;
constexpr int32_t kIdAlef1488 = 1005;
constexpr int32_t kIdSizeList = 1006;

// The sizes the size list offers, in this order.
constexpr int kFontSizeCount = 14;
constexpr int32_t kFontSizes[kFontSizeCount] = {10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 52, 72};

// ApplyFontChoice's modes: commit to the description, and apply the Hebrew character-set rule. Mode
// 0 only refreshes the preview.
constexpr uint32_t kApplyCommit = 1;
constexpr uint32_t kApplyHebrewRule = 2;

// One installed family. Nodes come 25 to a zero-filled block; blockStart marks the node through
// which its block is released.
constexpr int kFontListBlock = 25;
struct FontListNode {
    FontListNode* next;
    char16_t faceName[32];
    uint8_t charSet;  // kHebrewCharSet (177) for a family that covers Hebrew
    uint8_t blockStart;
};

// The one font dialog that can be open.
struct FontDialogState {
    FontListNode* head;
    FontListNode** tailLink;    // where the next node is linked in; &head when the list is empty
    FontListNode* nextFree;     // the next node of the current block not yet handed out
    PlatformFont* previewFont;  // set on the preview box; owned
    int32_t nodesLeft;
    FontSpec previewSpec;  // height = the chosen size, face = the chosen face, the rest 0
    FontDesc* desc;        // the description being edited
};

// The dialog's record (for the dialog procedure and tests).
FontDialogState* FontDialog();

// The enumeration callback (FontFamilyProc): links a node for the family at the tail of the list.
// Returns 1 to go on, 0 when no block of nodes could be had (the list keeps what it has).
int AddFontFamily(const FontSpec* logFont, const TextMetrics* metrics, uint32_t fontType, intptr_t user);
// Empties the list without releasing anything (the state is cleared).
void ResetFontList();
// Releases every block of the list, then clears the state.
void FreeFontList();

// Sets the preview box's text to the 27 letter codes alefCode + 26 down to alefCode.
void SetPreviewLetters(PlatformWindow* dialog, int32_t alefCode);
// WM_INITDIALOG: full-screen set-up, the alef default (0 becomes 1488 in `desc` at once), the radio
// button, the families and the sizes with the description's selected. With no face chosen yet the
// best installed Hebrew face is selected, so that OK alone gives a good result.
void InitFontDialog(PlatformWindow* dialog, FontDesc* desc);
// Reads the lists into the preview record and then, by mode, applies the Hebrew rule (a Hebrew face
// selects "5D0"), commits to the description, or makes and shows the preview font.
void ApplyFontChoice(PlatformWindow* dialog, uint32_t mode);
// WM_SIZE: places the controls for a client area of w x h pixels. The radio buttons are as high
// as the dialog font's cell and 4 pixels, 10 to 17 pixels.
void LayOutFontDialog(PlatformWindow* dialog, int32_t w, int32_t h);
intptr_t FontDialogProc(PlatformWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Runs the dialog modally over `owner` on `desc`. Returns 1 (OK), 2 (Cancel) or -1 when the dialog
// could not be shown or the input ended first; only OK changes the description (apart from the alef
// default).
intptr_t RunFontDialog(PlatformWindow* owner, FontDesc* desc);
