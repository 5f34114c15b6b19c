// The About dialog (template 103): the program's name, picture (bitmap 113), version, publisher's
// notice and the publisher's web address as a blue, underlined link; and the web links themselves,
// the home page and the update page, handed to the desktop's browser. The font dialog is in
// shell/font_dialog.h.
#pragma once

#include <cstdint>

#include "platform/draw/gdi.h"

struct PlatformWindow;
struct DrawItemStruct;

constexpr uint16_t kAboutDialogTemplate = 103;
constexpr uint16_t kAboutBitmap = 113;
constexpr int32_t kIdLinkButton = 1025;

constexpr char16_t kHomePage[] = u"https://orvendal.org/";
// The update page: the base, the escaped product path, then the version.
constexpr char16_t kUpdatePageBase[] = u"https://orvendal.org/cgi-bin/upgrade?p=arm/";
constexpr char16_t kProductPath[] = u"Kelvarin/Orvendal";
constexpr char16_t kVersionSuffix[] = u"&v=" ORV_VERSION;
constexpr int kUpdateAddressSize = 200;  // characters, the terminator included

intptr_t AboutDialogProc(PlatformWindow* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Runs the About dialog modally over `owner`. Returns 1 (OK), 2 (Cancel) or -1 when it could not be
// shown.
intptr_t RunAboutDialog(PlatformWindow* owner);

// The link font for a button whose font is `buttonFont` on a device of `pixelsPerInch`: underlined,
// weight 800, "Tahoma" for an empty face, 10 points for a height of 0.
FontSpec LinkFontSpec(const FontSpec& buttonFont, int32_t pixelsPerInch);
// Makes the link font, sets it on button 1025 and fits the button to its text. Returns the font
// (the caller deletes it after taking it off the button), or nullptr when it could not be made; the
// button then keeps its font and size.
PlatformFont* PrepareLinkButton(PlatformWindow* dialog);
// WM_DRAWITEM for the link button: its text in blue on white, whatever the button's state.
void DrawLinkButton(PlatformWindow* dialog, int32_t id, const DrawItemStruct* item);

// Hands the address to the desktop's browser and returns at once; a failure is not reported.
void OpenUrl(PlatformWindow* owner, const char16_t* address);
void OpenHomePage(PlatformWindow* owner);
// Opens the update page: the base, the product path escaped, the version suffix.
void OpenUpdatePage(PlatformWindow* owner);
// Escapes `text` for a query into out (cap characters): a space becomes '+', the digits, the
// letters A-Z and a-z, '.' and '/' stay, anything else becomes '%' and its code in upper-case
// hexadecimal, two digits at least. Returns the length written (terminated), or -1 when it does not
// fit (out then holds the characters that fitted whole, escapes included, terminated).
int EscapeUrlText(const char16_t* text, char16_t* out, int cap);
// The update page's address into out (cap characters). Returns its length, or -1 when it does not
// fit.
int BuildUpdateAddress(char16_t* out, int cap);
