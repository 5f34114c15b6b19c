// Fonts: fontconfig chooses the file, FreeType sizes it and makes the glyphs, and the per-font cache
// of font_cache.h keeps every advance and bitmap once made.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "platform/draw/font_cache.h"
#include "platform/services/alloc.h"
#include "platform/services/system.h"

struct FontFace {
    FT_Face ft;
    FT_Int32 loadFlags;
    bool symbolCmap;  // the face maps its characters at U+F000..U+F0FF, as symbol fonts do
};

namespace {

constexpr int32_t kDefaultCellHeight = 16;
// Beyond this a single glyph bitmap runs to megabytes; no screen needs more.
constexpr int32_t kMaxPixelSize = 1000;

FT_Library library;
bool libraryTried;
PlatformFont* defaultFont;
PlatformFont fallbackDefaultFont;  // used only when even the default font cannot be allocated
const GlyphImage kBlankGlyph = {nullptr, 0, 0, 0, 0};

// FcInit without its one step that matching never uses: fontconfig 2.13.91 and later also parse every
// file of the folder of configurations the system offers but has not enabled (conf.avail), only to
// list their descriptions, which doubles the XML read at every start. The configuration loaded is
// the one FcInit loads; anything unusual (no configuration file, no cache folder named, fontconfig's
// debugging asked for) goes to FcInit itself.
bool LoadFontconfig() {
    if (std::getenv("FC_DEBUG")) return FcInit();
    FcConfig* config = FcConfigCreate();
    if (!config) return FcInit();
    bool ok = FcConfigParseAndLoad(config, nullptr, FcTrue);
    FcStrList* cacheDirs = ok ? FcConfigGetCacheDirs(config) : nullptr;
    ok = cacheDirs && FcStrListNext(cacheDirs) != nullptr;
    if (cacheDirs) FcStrListDone(cacheDirs);
    ok = ok && FcConfigSetCurrent(config);  // builds the font list and keeps a reference of its own
    FcConfigDestroy(config);
    return ok || FcInit();
}

// fontconfig keeps part of its parsed configuration unreferenced until FcFini, which leak checkers
// report; releasing it at exit keeps sanitizer runs clean.
void UseFontconfig() {
    static bool started;
    if (started) return;
    started = true;
    if (LoadFontconfig()) std::atexit(FcFini);
}

FT_Library Library() {
    if (!libraryTried) {
        libraryTried = true;
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    return library;
}

// What fontconfig chose for a request.
struct FaceChoice {
    char path[4096];
    int index;
    char family[128];
    bool embolden;
};

bool CopyString(const FcChar8* s, char* out, size_t cap) {
    size_t n = std::strlen(reinterpret_cast<const char*>(s));
    if (n >= cap) return false;
    std::memcpy(out, s, n + 1);
    return true;
}

// fontconfig gives a font several family names (Miriam CLM is also listed under its Hebrew name);
// the requested one may be any of them.
bool HasFamily(FcPattern* font, const char* family) {
    FcChar8* name;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; i++)
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
    return false;
}

// A pattern asking for `family` (empty: any) in upright regular or bold, with Hebrew as the language
// when `hebrew` is set, substituted as fontconfig does before matching. Returns nullptr when memory
// is short; the caller destroys it.
FcPattern* CreateFacePattern(const char* family, bool bold, bool hebrew) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    if (*family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (FcLangSet* langs = hebrew ? FcLangSetCreate() : nullptr) {
        FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("he"));
        FcPatternAddLangSet(pattern, FC_LANG, langs);
        FcLangSetDestroy(langs);
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

// Asks fontconfig for `family` (empty: the best face for Hebrew). A named family that is not
// installed is a failure here, not a substitute, so that the caller falls back to a Hebrew face
// rather than to whatever Latin face fontconfig would alias the name to.
bool AskFontconfig(const char* family, bool bold, FaceChoice* choice) {
    UseFontconfig();
    FcPattern* pattern = CreateFacePattern(family, bold, !*family);
    if (!pattern) return false;
    FcResult result;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!font) return false;

    bool ok = !*family || HasFamily(font, family);
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    ok = ok && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch &&
         CopyString(file, choice->path, sizeof choice->path);
    if (ok) {
        if (FcPatternGetInteger(font, FC_INDEX, 0, &choice->index) != FcResultMatch) choice->index = 0;
        if (FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch ||
            !CopyString(name, choice->family, sizeof choice->family))
            choice->family[0] = 0;
        int weight = FC_WEIGHT_REGULAR;
        FcBool embolden = FcFalse;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetBool(font, FC_EMBOLDEN, 0, &embolden);
        choice->embolden = bold && (embolden || weight < FC_WEIGHT_DEMIBOLD);
    }
    FcPatternDestroy(font);
    return ok;
}

// fontconfig's answers, kept for the process: every style font, the default font and the interface
// font ask the same two or three questions, and each answer costs a substitution and a match over
// every installed font. The configuration is read once (UseFontconfig), so the answers stay valid.
struct KeptChoice {
    char family[128];
    bool bold;
    bool found;
    FaceChoice choice;
};
constexpr int kKeptChoices = 8;
KeptChoice keptChoices[kKeptChoices];
int keptCount;
int keptNext;  // the entry to replace once all are used

// AskFontconfig through the kept answers. A family name too long to keep is asked every time.
bool ChooseFace(const char* family, bool bold, FaceChoice* choice) {
    size_t n = std::strlen(family);
    for (int i = 0; i < keptCount; i++) {
        const KeptChoice& k = keptChoices[i];
        if (k.bold != bold || std::strcmp(k.family, family) != 0) continue;
        if (k.found) *choice = k.choice;
        return k.found;
    }
    bool found = AskFontconfig(family, bold, choice);
    if (n >= sizeof keptChoices[0].family) return found;
    KeptChoice& k = keptChoices[keptCount < kKeptChoices ? keptCount++ : keptNext++ % kKeptChoices];
    std::memcpy(k.family, family, n + 1);
    k.bold = bold;
    k.found = found;
    if (found) k.choice = *choice;
    return found;
}

FontFace* OpenFace(const FaceChoice& choice) {
    FT_Library lib = Library();
    if (!lib) return nullptr;
    FT_Face ft;
    if (FT_New_Face(lib, choice.path, choice.index, &ft) != 0) return nullptr;
    FontFace* face = static_cast<FontFace*>(AllocZeroed(1, sizeof(FontFace)));
    if (!face) {
        FT_Done_Face(ft);
        return nullptr;
    }
    face->ft = ft;
    if (FT_Select_Charmap(ft, FT_ENCODING_UNICODE) != 0 && FT_Select_Charmap(ft, FT_ENCODING_MS_SYMBOL) == 0)
        face->symbolCmap = true;
    face->loadFlags = FT_LOAD_DEFAULT | (FT_IS_SCALABLE(ft) ? FT_LOAD_NO_BITMAP : 0);
    return face;
}

void CloseFace(FontFace* face) {
    if (!face) return;
    FT_Done_Face(face->ft);
    std::free(face);
}

int32_t ScaleUnits(int64_t units, int32_t ppem, int64_t unitsPerEm) {
    if (units < 0) return -ScaleUnits(-units, ppem, unitsPerEm);
    return int32_t((units * ppem + unitsPerEm / 2) / unitsPerEm);
}

// Ascent and descent in font units: the Windows metrics of the OS/2 table when the face has them
// (they bound every glyph the face was made for), else the face's own ascender and descender.
void VerticalUnits(FT_Face ft, int64_t* ascent, int64_t* descent) {
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        *ascent = os2->usWinAscent;
        *descent = os2->usWinDescent;
    } else if (ft->ascender - ft->descender > 0) {
        *ascent = ft->ascender;
        *descent = -ft->descender;
    } else {
        *ascent = ft->bbox.yMax;
        *descent = -ft->bbox.yMin;
    }
}

// The em size in pixels whose cell (ascent and descent, each scaled and rounded) comes closest to
// `cell`; on a tie the one whose unrounded cell is closest.
int32_t PixelSizeForCell(int64_t ascent, int64_t descent, int64_t unitsPerEm, int32_t cell) {
    int64_t units = ascent + descent;
    if (units <= 0) return cell;
    int64_t last = (int64_t(cell) + 2) * unitsPerEm / units + 2;
    if (last > kMaxPixelSize) last = kMaxPixelSize;
    int32_t best = 1;
    int64_t bestDiff = INT64_MAX, bestExact = INT64_MAX;
    for (int32_t ppem = 1; ppem <= last; ppem++) {
        int64_t got = ScaleUnits(ascent, ppem, unitsPerEm) + ScaleUnits(descent, ppem, unitsPerEm);
        int64_t diff = got > cell ? got - cell : cell - got;
        int64_t exact = ppem * units - cell * unitsPerEm;
        if (exact < 0) exact = -exact;
        if (diff < bestDiff || (diff == bestDiff && exact < bestExact)) {
            best = ppem;
            bestDiff = diff;
            bestExact = exact;
        }
    }
    return best;
}

// Sizes a scalable face and fills the metrics. maxCharWidth is the face's largest advance
// (hhea advanceWidthMax) scaled and rounded, as the font reports it; aveCharWidth is the OS/2
// average width scaled and rounded, or the advance of 'x' when the face has none.
void SizeScalableFace(PlatformFont* font, int32_t pixels, bool emSize) {
    FT_Face ft = font->face->ft;
    int64_t ascentUnits, descentUnits;
    VerticalUnits(ft, &ascentUnits, &descentUnits);
    int32_t ppem = emSize ? pixels : PixelSizeForCell(ascentUnits, descentUnits, ft->units_per_EM, pixels);
    FT_Set_Pixel_Sizes(ft, 0, FT_UInt(ppem));
    TextMetrics& tm = font->metrics;
    tm.ascent = ScaleUnits(ascentUnits, ppem, ft->units_per_EM);
    tm.descent = ScaleUnits(descentUnits, ppem, ft->units_per_EM);
    tm.height = tm.ascent + tm.descent;
    // Synthetic bold widens every advance by the strength FT_GlyphSlot_Embolden uses, em / 24.
    int64_t boldExtra = font->emboldened ? FT_MulFix(ft->units_per_EM, ft->size->metrics.y_scale) / 24 : 0;
    int64_t em = ft->units_per_EM;
    tm.maxCharWidth =
        int32_t((int64_t(ft->max_advance_width) * ppem * 64 + boldExtra * em + 32 * em) / (64 * em));
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
        tm.aveCharWidth = ScaleUnits(os2->xAvgCharWidth, ppem, ft->units_per_EM);
    else
        tm.aveCharWidth = GlyphAdvance(font, u'x');
}

// A face of bitmaps only: the strike whose height is closest.
void SizeBitmapFace(PlatformFont* font, int32_t pixels) {
    FT_Face ft = font->face->ft;
    int best = 0;
    for (int i = 1; i < ft->num_fixed_sizes; i++)
        if (std::abs(ft->available_sizes[i].height - pixels) <
            std::abs(ft->available_sizes[best].height - pixels))
            best = i;
    TextMetrics& tm = font->metrics;
    if (ft->num_fixed_sizes > 0 && FT_Select_Size(ft, best) == 0) {
        tm.ascent = int32_t((ft->size->metrics.ascender + 63) >> 6);
        tm.descent = int32_t((-ft->size->metrics.descender + 63) >> 6);
        tm.height = tm.ascent + tm.descent;
        tm.maxCharWidth = int32_t((ft->size->metrics.max_advance + 63) >> 6);
    }
    tm.aveCharWidth = GlyphAdvance(font, u'x');
}

// Metrics for a font with no face at all (no font file could be opened): text measures at the
// average width and draws nothing, so layouts still work.
void SizeWithoutFace(PlatformFont* font, int32_t pixels) {
    TextMetrics& tm = font->metrics;
    tm.height = pixels;
    tm.descent = pixels / 5;
    tm.ascent = pixels - tm.descent;
    tm.aveCharWidth = pixels / 2 > 0 ? pixels / 2 : 1;
    tm.maxCharWidth = pixels;
}

void FaceNameToUtf8(const FontSpec& fontSpec, char* out, int cap) {
    char16_t name[33];
    int n = 0;
    while (n < 32 && fontSpec.faceName[n]) {
        name[n] = fontSpec.faceName[n];
        n++;
    }
    name[n] = 0;
    Utf16ToUtf8(name, out, cap);
}

// Sizes the face (or the font without one) at `pixels` device pixels: the cell height, or the em
// size when emSize. Glyphs made at another size must have been freed.
void SizeFont(PlatformFont* font, int64_t pixels, bool emSize) {
    if (pixels > kMaxPixelSize) pixels = kMaxPixelSize;
    if (pixels < 1) pixels = 1;
    if (!font->face)
        SizeWithoutFace(font, int32_t(pixels));
    else if (FT_IS_SCALABLE(font->face->ft))
        SizeScalableFace(font, int32_t(pixels), emSize);
    else
        SizeBitmapFace(font, int32_t(pixels));
}

int64_t LogicalPixels(const FontSpec& fontSpec) {
    return fontSpec.height == 0 ? kDefaultCellHeight
                                : (fontSpec.height < 0 ? -int64_t(fontSpec.height) : fontSpec.height);
}

PlatformFont* MakeFont(const FontSpec& fontSpec, PlatformFont* font) {
    char name[128];
    FaceNameToUtf8(fontSpec, name, sizeof name);
    bool bold = fontSpec.weight >= 600;
    FaceChoice choice;
    if (*name && ChooseFace(name, bold, &choice)) font->face = OpenFace(choice);
    if (!font->face && ChooseFace("", bold, &choice)) font->face = OpenFace(choice);
    if (font->face) {
        std::memcpy(font->familyName, choice.family, sizeof font->familyName);
        font->emboldened = choice.embolden && FT_IS_SCALABLE(font->face->ft);
    }

    SizeFont(font, LogicalPixels(fontSpec), fontSpec.height < 0);
    font->scale = kScaleOne;
    font->logicalMetrics = font->metrics;
    return font;
}

GlyphBlock* EnsureBlock(PlatformFont* font, char16_t c) {
    GlyphBlock*& block = font->blocks[c >> 8];
    if (!block) {
        block = static_cast<GlyphBlock*>(AllocZeroed(1, sizeof(GlyphBlock)));
        if (block)
            for (int16_t& a : block->advance) a = -1;
    }
    return block;
}

FT_UInt GlyphIndex(const FontFace* face, char16_t c) {
    FT_UInt index = FT_Get_Char_Index(face->ft, c);
    if (!index && face->symbolCmap && c < 0x100) index = FT_Get_Char_Index(face->ft, 0xF000u + c);
    return index;  // 0 is the face's missing-glyph symbol
}

// ---- Characters the chosen face lacks ----

// The first font of fontconfig's fallback list for `family` with lang=he that has c.
bool AskFallback(const char* family, bool bold, char16_t c, FaceChoice* choice) {
    UseFontconfig();
    FcPattern* pattern = CreateFacePattern(family, bold, true);
    if (!pattern) return false;
    FcResult result;
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!fonts) return false;
    bool found = false;
    for (int i = 0; i < fonts->nfont && !found; i++) {
        FcCharSet* chars = nullptr;
        FcChar8* file = nullptr;
        FcPattern* font = fonts->fonts[i];
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, c))
            continue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
            !CopyString(file, choice->path, sizeof choice->path))
            continue;
        if (FcPatternGetInteger(font, FC_INDEX, 0, &choice->index) != FcResultMatch) choice->index = 0;
        choice->family[0] = 0;
        choice->embolden = false;
        found = true;
    }
    FcFontSetDestroy(fonts);
    return found;
}

// The fallback face of the font, opened and sized to the font's own pixel size on first use: the
// first face of the family's fallback list with Hebrew letters, which the book's text needs most.
FontFace* FallbackFace(PlatformFont* font) {
    constexpr char16_t kAlef = 0x05D0;
    if (font->fallbackTried) return font->fallback;
    font->fallbackTried = true;
    FaceChoice choice;
    if (!FT_IS_SCALABLE(font->face->ft) ||
        !AskFallback(font->familyName, font->request.weight >= 600, kAlef, &choice))
        return nullptr;
    FontFace* face = OpenFace(choice);
    if (face && (!FT_IS_SCALABLE(face->ft) || face->symbolCmap ||
                 FT_Set_Pixel_Sizes(face->ft, 0, font->face->ft->size->metrics.y_ppem) != 0)) {
        CloseFace(face);
        face = nullptr;
    }
    font->fallback = face;
    return face;
}

// The face that draws c: the font's own, or its fallback when only that has c.
const FontFace* FaceFor(PlatformFont* font, char16_t c) {
    if (c < 0x20 || GlyphIndex(font->face, c) != 0) return font->face;
    const FontFace* fallback = FallbackFace(font);
    return fallback && GlyphIndex(fallback, c) != 0 ? fallback : font->face;
}

// Loads c's glyph outline (or bitmap) into the slot of the face that has it, thickened for synthetic
// bold; returns that slot, or nullptr when the face cannot load it.
FT_GlyphSlot LoadGlyph(PlatformFont* font, char16_t c) {
    const FontFace* face = FaceFor(font, c);
    FT_Face ft = face->ft;
    if (FT_Load_Glyph(ft, GlyphIndex(face, c), face->loadFlags) != 0) return nullptr;
    if (font->emboldened) FT_GlyphSlot_Embolden(ft->glyph);
    return ft->glyph;
}

int16_t RoundedAdvance(FT_Pos advance26dot6) {
    FT_Pos a = (advance26dot6 + 32) >> 6;
    return int16_t(a < 0 ? 0 : (a > INT16_MAX ? INT16_MAX : a));
}

// Copies the rendered bitmap in the slot into img as 8-bit coverage.
void KeepBitmap(const FT_GlyphSlot slot, GlyphImage* img) {
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.width == 0 || bm.rows == 0 || bm.width > 4 * kMaxPixelSize || bm.rows > 4 * kMaxPixelSize) return;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return;
    uint8_t* coverage = static_cast<uint8_t*>(AllocMemory(size_t(bm.width) * bm.rows));
    if (!coverage) return;
    int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    for (unsigned y = 0; y < bm.rows; y++) {
        const uint8_t* src = bm.buffer + size_t(bm.pitch < 0 ? bm.rows - 1 - y : y) * pitch;
        uint8_t* dst = coverage + size_t(y) * bm.width;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
            for (unsigned x = 0; x < bm.width; x++) dst[x] = uint8_t(src[x] * 255 / levels);
        } else {
            for (unsigned x = 0; x < bm.width; x++) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    img->coverage = coverage;
    img->width = uint16_t(bm.width);
    img->height = uint16_t(bm.rows);
    img->left = int16_t(slot->bitmap_left);
    img->top = int16_t(slot->bitmap_top);
}

void FreeGlyphs(PlatformFont* font) {
    for (GlyphBlock*& block : font->blocks) {
        if (!block) continue;
        for (const GlyphImage& img : block->image) std::free(const_cast<uint8_t*>(img.coverage));
        std::free(block);
        block = nullptr;
    }
}

int CompareNames(const void* a, const void* b) {
    const char* x = *static_cast<const char* const*>(a);
    const char* y = *static_cast<const char* const*>(b);
    int c = strcasecmp(x, y);
    return c ? c : std::strcmp(x, y);
}

// One installed family, as EnumFontFamilies reports it.
struct FamilyEntry {
    char name[128];  // UTF-8: the first family name of the family's fonts
    bool hebrew;     // one of its fonts covers Hebrew
    bool scalable;   // one of its fonts is scalable
};

int CompareFamilies(const void* a, const void* b) {
    const char* x = static_cast<const FamilyEntry*>(a)->name;
    const char* y = static_cast<const FamilyEntry*>(b)->name;
    int c = strcasecmp(x, y);
    return c ? c : std::strcmp(x, y);
}

bool ReadFamilyEntry(FcPattern* font, FamilyEntry* entry) {
    FcChar8* family;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) return false;
    if (!CopyString(family, entry->name, sizeof entry->name)) return false;
    FcLangSet* langs;
    entry->hebrew = FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
                    FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("he")) != FcLangDifferentLang;
    FcBool scalable = FcFalse;
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    entry->scalable = scalable;
    return true;
}

// Every installed family once, sorted as EnumFontFamilies reports them; a family lists once for
// each of its styles, so equal names are merged. Returns an array to release with free (nullptr
// with *count 0 when there is none or memory is short).
FamilyEntry* ListFamilies(int* count) {
    *count = 0;
    UseFontconfig();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_LANG, FC_SCALABLE, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    FamilyEntry* families = nullptr;
    if (set && set->nfont > 0)
        families = static_cast<FamilyEntry*>(AllocZeroed(size_t(set->nfont), sizeof(FamilyEntry)));
    int n = 0;
    for (int i = 0; families && i < set->nfont; i++)
        if (ReadFamilyEntry(set->fonts[i], &families[n])) n++;
    if (n > 1) std::qsort(families, size_t(n), sizeof(FamilyEntry), CompareFamilies);
    int unique = 0;
    for (int i = 0; i < n; i++) {
        FamilyEntry* last = unique > 0 ? &families[unique - 1] : nullptr;
        if (last && std::strcmp(last->name, families[i].name) == 0) {
            last->hebrew = last->hebrew || families[i].hebrew;
            last->scalable = last->scalable || families[i].scalable;
        } else {
            families[unique++] = families[i];
        }
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    *count = unique;
    return families;
}

}  // namespace

int32_t LoadGlyphAdvance(PlatformFont* font, char16_t c) {
    int32_t advance = font->metrics.aveCharWidth;
    if (font->face) {
        FT_GlyphSlot slot = LoadGlyph(font, c);
        advance = slot ? RoundedAdvance(slot->advance.x) : 0;
    }
    GlyphBlock* block = EnsureBlock(font, c);
    if (block) block->advance[c & 0xFF] = int16_t(advance);
    return advance;
}

const GlyphImage* RenderGlyph(PlatformFont* font, char16_t c) {
    GlyphBlock* block = EnsureBlock(font, c);
    if (!block) return &kBlankGlyph;
    int i = c & 0xFF;
    GlyphImage* img = &block->image[i];
    block->rendered[i] = 1;  // a glyph that fails to render stays blank rather than being retried
    FT_GlyphSlot slot = font->face ? LoadGlyph(font, c) : nullptr;
    if (!slot) return img;
    if (block->advance[i] < 0) block->advance[i] = RoundedAdvance(slot->advance.x);
    if (slot->format == FT_GLYPH_FORMAT_BITMAP || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0)
        KeepBitmap(slot, img);
    return img;
}

void UseFontScale(PlatformFont* font, int32_t scale) {
    if (!font || scale <= 0 || font->scale == scale) return;
    FreeGlyphs(font);
    font->scale = scale;
    int64_t pixels = (LogicalPixels(font->request) * scale + kScaleOne / 2) / kScaleOne;
    SizeFont(font, pixels, font->request.height < 0);
}

PlatformFont* DefaultFont() {
    if (!defaultFont) {
        FontSpec fontSpec = {{0}, kDefaultCellHeight, 400, 0};
        defaultFont = CreatePlatformFont(fontSpec);
        if (!defaultFont) {
            SizeWithoutFace(&fallbackDefaultFont, kDefaultCellHeight);
            fallbackDefaultFont.scale = kScaleOne;
            fallbackDefaultFont.logicalMetrics = fallbackDefaultFont.metrics;
            defaultFont = &fallbackDefaultFont;
        }
        defaultFont->stock = true;
    }
    return defaultFont;
}

PlatformFont* CreatePlatformFont(const FontSpec& fontSpec) {
    PlatformFont* font = static_cast<PlatformFont*>(AllocZeroed(1, sizeof(PlatformFont)));
    if (!font) return nullptr;
    font->request = fontSpec;
    return MakeFont(fontSpec, font);
}

int GetFontSpec(const PlatformFont* font, FontSpec* fontSpec) {
    if (!font || !fontSpec) return 0;
    *fontSpec = font->request;
    return 1;
}

int DefaultFaceName(char16_t* out, int cap) {
    if (!out || cap <= 0) return 0;
    FaceChoice choice;
    if (!ChooseFace("", false, &choice)) choice.family[0] = 0;
    return Utf8ToUtf16(choice.family, out, cap);
}

int HebrewTextFaceName(char16_t* out, int cap) {
    if (!out || cap <= 0) return 0;
    UseFontconfig();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("serif:lang=he"));
    FcPattern* font = nullptr;
    if (pattern) {
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        font = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
    }
    // fontconfig answers with some face whatever is installed: it counts only when it has Hebrew.
    FcLangSet* langs;
    FcChar8* family;
    int n = 0;
    if (font && FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("he")) != FcLangDifferentLang &&
        FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch)
        n = Utf8ToUtf16(reinterpret_cast<const char*>(family), out, cap);
    if (font) FcPatternDestroy(font);
    return n > 0 ? n : DefaultFaceName(out, cap);
}

int EnumFontFamilies(DeviceContext*, FontFamilyProc proc, intptr_t user) {
    int count = 0;
    FamilyEntry* families = ListFamilies(&count);
    int go = 1;
    for (int i = 0; i < count && go; i++) {
        FontSpec logFont = {};
        Utf8ToUtf16(families[i].name, logFont.faceName, 32);
        TextMetrics metrics = {};
        metrics.charSet = families[i].hebrew ? kHebrewCharSet : kAnsiCharSet;
        go = proc(&logFont, &metrics, families[i].scalable ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE, user);
    }
    std::free(families);
    return go;
}

void DestroyPlatformFont(PlatformFont* font) {
    FreeGlyphs(font);
    CloseFace(font->fallback);
    CloseFace(font->face);
    std::free(font);
}

const char* FontFamilyName(const PlatformFont* font) {
    return font ? font->familyName : "";
}

bool FontIsEmboldened(const PlatformFont* font) {
    return font && font->emboldened;
}

int ListHebrewFamilies(const char* const** names) {
    static const char** families;
    static int count = -1;
    if (count < 0) {
        count = 0;
        UseFontconfig();
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=he"));
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
        if (set && set->nfont > 0)
            families = static_cast<const char**>(AllocZeroed(size_t(set->nfont), sizeof(char*)));
        for (int i = 0; families && i < set->nfont; i++) {
            FcChar8* family;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
            char* copy = strdup(reinterpret_cast<const char*>(family));
            if (copy) families[count++] = copy;
        }
        if (count > 1) std::qsort(families, size_t(count), sizeof(char*), CompareNames);
        int unique = 0;  // a family comes once for each of its styles
        for (int i = 0; i < count; i++) {
            if (unique > 0 && std::strcmp(families[unique - 1], families[i]) == 0)
                std::free(const_cast<char*>(families[i]));
            else
                families[unique++] = families[i];
        }
        count = unique;
        if (set) FcFontSetDestroy(set);
        if (objects) FcObjectSetDestroy(objects);
        if (pattern) FcPatternDestroy(pattern);
    }
    if (names) *names = families;
    return count;
}
