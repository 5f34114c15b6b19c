// Inside the platform layer only: the record behind a PlatformFont and its per-font glyph cache, shared
// by fonts.cpp (which fills the cache from FreeType) and gdi.cpp (which measures and draws from it).
// The FreeType face hides behind FontFace; nothing outside platform/ includes this file.
#pragma once

#include <cstdint>

#include "platform/draw/gdi.h"

struct FontFace;  // the FreeType face and what came with it; fonts.cpp only

// A rendered glyph: 8-bit coverage, `width` bytes a row, placed relative to the pen position on the
// baseline (left: columns right of the pen, top: rows above the baseline).
struct GlyphImage {
    const uint8_t* coverage;  // nullptr for a blank glyph
    int16_t left, top;
    uint16_t width, height;
};

// The glyphs of 256 consecutive characters. An advance of -1 means not yet loaded; `rendered` says
// whether image[i] holds the glyph's bitmap yet.
struct GlyphBlock {
    int16_t advance[256];
    uint8_t rendered[256];
    GlyphImage image[256];
};

struct PlatformFont {
    FontFace* face;    // nullptr when no font file could be opened: text then measures but draws nothing
    FontSpec request;  // what the font was made from
    // The glyphs, advances and `metrics` are rasterised at `scale` (device pixels per logical pixel,
    // in 120ths): the logical size times the scale. logicalMetrics are the font's at scale 1, what
    // GetTextMetrics reports at every scale.
    int32_t scale;
    TextMetrics metrics;
    TextMetrics logicalMetrics;
    char familyName[128];     // UTF-8
    bool emboldened;          // bold made by thickening the outlines of a face without a bold style
    bool stock;               // the program-wide default font, which DeleteFont leaves alone
    GlyphBlock* blocks[256];  // by character >> 8, each created when the font first meets that block
    // A face that has the characters `face` lacks (fontconfig's fallback for the family, lang=he),
    // opened the first time one is met; nullptr when none was found.
    FontFace* fallback;
    bool fallbackTried;
};

// Sizes the font's face for drawing at `scale` (in 120ths), dropping the glyphs made at another;
// logicalMetrics stay as they are.
void UseFontScale(PlatformFont* font, int32_t scale);
// Loads the advance of c into its block (creating the block) and returns it; the slow path of
// GlyphAdvance. A character the font lacks gets the missing glyph's advance.
int32_t LoadGlyphAdvance(PlatformFont* font, char16_t c);
// The rendered glyph of c, rendering it on first use; never nullptr (a blank image when the font has
// nothing to draw or memory is short).
const GlyphImage* RenderGlyph(PlatformFont* font, char16_t c);
// The font every new device context starts with and that replaces a deleted font still selected.
PlatformFont* DefaultFont();

inline int32_t GlyphAdvance(PlatformFont* font, char16_t c) {
    const GlyphBlock* block = font->blocks[c >> 8];
    int32_t a = block ? block->advance[c & 0xFF] : -1;
    return a >= 0 ? a : LoadGlyphAdvance(font, c);
}

inline const GlyphImage* GlyphBitmap(PlatformFont* font, char16_t c) {
    const GlyphBlock* block = font->blocks[c >> 8];
    if (block && block->rendered[c & 0xFF]) return &block->image[c & 0xFF];
    return RenderGlyph(font, c);
}

// Frees the font's glyphs, face and record; DeleteFont (gdi.cpp) calls it once no device context
// has the font selected any more.
void DestroyPlatformFont(PlatformFont* font);
