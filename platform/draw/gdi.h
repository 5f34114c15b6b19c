// Device contexts, fonts, brushes and pens over our canvas: the drawing calls the article view, the
// index view, the menus and the dialogs use. Text is drawn in the order given, left to right,
// with no reordering: the program decides the visual order of Hebrew. Fonts come from fontconfig and
// FreeType behind this interface; no FreeType or fontconfig type appears here.
// Every coordinate, size and measure here is in logical pixels; a device context maps them to the
// device pixels of its canvas through the canvas's scale, and text is rasterised at the device size.
#pragma once

#include <cstdint>

#include "platform/draw/canvas.h"

struct DeviceContext;
struct PlatformFont;
struct PlatformBrush;
struct PlatformPen;
struct PlatformBitmap;

// What a font is made from. height is the character-cell height in pixels (a negative height is the
// em size, as its absolute value; 0 is the default size, 16); weight 400 normal, 700 bold. An empty
// or uninstalled face gets the best installed Hebrew face, so text always draws. The em size is the
// one whose cell (the face's Windows ascent and descent, each scaled and rounded) comes closest to the
// height asked for; sizes are capped at 1000 pixels. Weights from 600 up are bold: the family's bold
// face when it has one, else its regular face thickened.
// underline 1 draws a line under every run drawn in the font. This is also the platform's
// logical-font record: what GetFontSpec reads back and what EnumFontFamilies reports for a family.
struct FontSpec {
    char16_t faceName[32];
    int32_t height;
    int32_t weight;
    int32_t underline;
};

// Character sets as families report them: the Hebrew one, and the one every other family gets.
constexpr uint8_t kAnsiCharSet = 0;
constexpr uint8_t kHebrewCharSet = 177;

struct TextMetrics {
    int32_t height;  // character-cell height: ascent + descent
    int32_t ascent;
    int32_t descent;
    int32_t maxCharWidth;  // the widest advance as the face declares it (hhea), scaled and rounded
    int32_t aveCharWidth;  // the face's average width (OS/2), scaled and rounded; else the advance of 'x'
    uint8_t charSet;       // kHebrewCharSet for a family that covers Hebrew (EnumFontFamilies only)
};

struct TextSize {
    int32_t cx, cy;
};

// Creates a font, never nullptr unless memory is short. Release with DeleteFont. Advances are whole
// pixels (hinted, rounded per glyph) with no kerning, so a run's extent is the sum of its characters'
// advances; a character the face lacks measures and draws as the face's missing glyph.
PlatformFont* CreatePlatformFont(const FontSpec& fontSpec);
// A device context that still has the font selected goes back to the default font. The default font
// (as SelectFont may return it) is shared and left alone.
void DeleteFont(PlatformFont* font);
// The family name the font was actually made from (UTF-8), for diagnostics and the font dialog.
const char* FontFamilyName(const PlatformFont* font);
// Whether the font's bold was made by thickening the outlines, because the family has no bold face.
bool FontIsEmboldened(const PlatformFont* font);
// Families of the installed fonts that cover Hebrew, sorted, UTF-8; valid for the whole run.
int ListHebrewFamilies(const char* const** names);
// The family an empty or uninstalled face name draws in, the best installed Hebrew face, as
// EnumFontFamilies names it (cut to cap - 1 characters). Returns its length, 0 when there is none.
int DefaultFaceName(char16_t* out, int cap);
// The face to offer first for reading Hebrew text: the installed Hebrew face with serifs that
// fontconfig prefers ("serif:lang=he"), else DefaultFaceName's. Returns its length as that does.
int HebrewTextFaceName(char16_t* out, int cap);
// The record the font was made from (the face name asked for, not the one found). Returns 1, or 0
// without a font (the record is then left as it was).
int GetFontSpec(const PlatformFont* font, FontSpec* fontSpec);

// Font types EnumFontFamilies reports.
constexpr uint32_t RASTER_FONTTYPE = 0x1;
constexpr uint32_t TRUETYPE_FONTTYPE = 0x4;
// Called once for each installed family: its name (cut to 31 characters) in the record with every
// other field 0, its character set in the metrics (kHebrewCharSet when fontconfig says one of the
// family's fonts covers Hebrew, else kAnsiCharSet; the other metrics are 0), its font type and the
// caller's value. Returns 1 to go on, 0 to stop.
using FontFamilyProc = int (*)(const FontSpec* logFont, const TextMetrics* metrics, uint32_t fontType,
                               intptr_t user);
// Enumerates the installed families, one call each, sorted by name without regard to case; a family
// is known by the first of the names fontconfig gives it. The device context is not used (every
// context sees the same fonts). Returns the last value `proc` returned, or 1 with no family at all.
int EnumFontFamilies(DeviceContext* dc, FontFamilyProc proc, intptr_t user);
// The device's resolution for GetDeviceCaps: pixels per logical inch.
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
// What the device context draws on: 96 pixels per inch both ways; 0 for anything else asked.
int32_t GetDeviceCaps(const DeviceContext* dc, int index);

// A device context drawing into `canvas`, with its origin at (originX, originY) of the canvas and
// clipped to `clip` in canvas coordinates (nullptr: the whole canvas), both logical: at a scale other
// than 1 they are multiplied by it, as every coordinate drawn is (DeviceCoord of canvas.h). Lines and
// outlines one pixel wide are one logical pixel wide, at least one device pixel. The DC starts with the
// default font (size 16), black text on a white background, opaque background mode, the white brush
// and the black pen. Release with DestroyDeviceContext; it does not own the canvas.
DeviceContext* CreateDeviceContext(Canvas* canvas, int32_t originX, int32_t originY, const Rect* clip);
void DestroyDeviceContext(DeviceContext* dc);
// Moves the DC to another canvas or origin (a window that was resized or moved); the DC's
// selections stay.
void RetargetDeviceContext(DeviceContext* dc, Canvas* canvas, int32_t originX, int32_t originY,
                           const Rect* clip);

PlatformFont* SelectFont(DeviceContext* dc, PlatformFont* font);  // previous font; nullptr: the default
Colour SetTextColour(DeviceContext* dc, Colour c);                // returns the previous colour
Colour GetTextColour(const DeviceContext* dc);
Colour SetBackColour(DeviceContext* dc, Colour c);  // returns the previous colour
constexpr int kTransparent = 1;
constexpr int kOpaque = 2;
int SetBackMode(DeviceContext* dc, int mode);  // returns the previous mode

enum StockObject { kWhiteBrush, kBlackBrush, kHollowBrush, kBlackPen, kWhitePen, kNullPen };
PlatformBrush* GetStockBrush(StockObject which);
PlatformPen* GetStockPen(StockObject which);
PlatformBrush* CreateSolidBrush(Colour c);
void DeleteBrush(PlatformBrush* brush);  // stock brushes are left alone; a DC using it gets the white one
PlatformBrush* SelectBrush(DeviceContext* dc, PlatformBrush* brush);  // returns the previous brush
PlatformPen* SelectPen(DeviceContext* dc, PlatformPen* pen);

void FillRect(DeviceContext* dc, const Rect& r, PlatformBrush* brush);
// The same in colour c, for widgets that paint many small areas and would otherwise make and delete
// a brush for each.
void FillRectColour(DeviceContext* dc, const Rect& r, Colour c);
// Outline with the current pen, inside filled with the current brush (right and bottom exclusive).
// With the null pen the brush fills the whole rectangle. Corners given the other way round are swapped.
void DrawRectangle(DeviceContext* dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// The same with corners cut by an ellipse of the given size; the outline is one pixel thick and closed.
void DrawRoundRect(DeviceContext* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t ellipseWidth, int32_t ellipseHeight);
void MoveTo(DeviceContext* dc, int32_t x, int32_t y);
void LineTo(DeviceContext* dc, int32_t x, int32_t y);  // one-pixel line, the end point excluded

void GetTextMetrics(DeviceContext* dc, TextMetrics* tm);
// Measures `count` characters: how many fit from the start within maxExtent logical pixels (*fit, when fit is
// not nullptr) and the extent of the whole run (*size). A glyph advance costs an array read once the
// font has met the character.
void GetTextExtentFit(DeviceContext* dc, const char16_t* s, int32_t count, int32_t maxExtent, int32_t* fit,
                      TextSize* size);
// Draws the run on one line centred horizontally and vertically in r (at r.left + (width - extent) / 2,
// r.top + (height - cell height) / 2) and clipped to r; in opaque mode the text's cell box (extent x
// cell height) is filled with the background colour first. Glyphs are blended with their antialiasing
// coverage in the text colour.
void DrawTextCentred(DeviceContext* dc, const char16_t* s, int32_t count, const Rect& r);
// Draws the run with its cell's top-left corner at (x, y), with the opaque cell box as above.
void DrawTextAt(DeviceContext* dc, int32_t x, int32_t y, const char16_t* s, int32_t count);

// Bitmaps of 1 or 4 bits per pixel (resources) and 32-bit colour. A 1-bit pixel draws as the text
// colour when 0 and the background colour when 1; a 4-bit pixel indexes the 16-colour palette (nullptr:
// the standard 16 colours). `bits` holds rows top to bottom, each starting on a byte, leftmost pixel in
// the high bits; 32-bit pixels are 4 bytes blue, green, red, unused. Returns nullptr for another depth,
// a size not above 0 or short memory; the bits are copied.
PlatformBitmap* CreateBitmapFromBits(int32_t width, int32_t height, int bitsPerPixel, const uint8_t* bits,
                                     const Colour* palette);
void DeleteBitmap(PlatformBitmap* bitmap);
void BitmapSize(const PlatformBitmap* bitmap, int32_t* width, int32_t* height);
// Copies the source rectangle of the bitmap (its own pixels) into the destination rectangle (logical),
// stretching or shrinking by the nearest source pixel to each device pixel's centre.
void DrawBitmap(DeviceContext* dc, const PlatformBitmap* bitmap, const Rect& dst, const Rect& src);
