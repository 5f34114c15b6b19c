// Fonts on the installed faces: sizes and metrics read back from the font files themselves, the
// fit-and-extent arithmetic, face fallback and bold.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/draw/font_cache.h"
#include "platform/draw/gdi.h"
#include "platform/services/system.h"
#include "tests/platform/draw/draw_fixtures.h"

namespace {

// A run that mixes Hebrew-block characters, some of them combining marks, with Latin letters, a
// space, digits and punctuation, so extents and fits are checked over marks, letters and neutrals
// together.
const char16_t kMixedRun[] =
    u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD \u05E2\u05D5\u05DC\u05DD, Hello! 123 (\u05D0)";
// The array's size counts the terminating null, so subtracting one gives the number of UTF-16
// units in the run.
constexpr int32_t kMixedLength = int32_t(sizeof kMixedRun / sizeof kMixedRun[0]) - 1;

// What the font file says, in font units, read without our font code.
struct FaceUnits {
    // All values are in font units; ascent and descent come from the OS/2 usWinAscent and
    // usWinDescent fields, averageWidth from xAvgCharWidth, and unitsPerEm and maxAdvance from the
    // FreeType face.
    int64_t unitsPerEm, ascent, descent, maxAdvance, averageWidth;
};

// Asks fontconfig for the regular, upright face of the family, opens the matched file at its
// collection index with FreeType, and copies the head and OS/2 figures into *u. Returns false when
// there is no match, no file name, FreeType fails to start or open the file, or the face has no
// OS/2 table; *u is written only on success.
bool ReadFaceUnits(const char* family, FaceUnits* u) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // The configuration and default substitutions fill in the pattern before FcFontMatch, which is
    // the order fontconfig expects for a match.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    int index = 0;
    bool ok = font && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch;
    // A pattern without an index leaves index at 0, the first face in the file.
    if (font) FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FT_Library lib;
    FT_Face face;
    ok = ok && FT_Init_FreeType(&lib) == 0;
    if (ok && FT_New_Face(lib, reinterpret_cast<const char*>(file), index, &face) == 0) {
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        ok = os2 != nullptr;
        // The OS/2 fields are unsigned 16-bit values; they widen into the int64_t members without
        // loss.
        if (ok)
            *u = {face->units_per_EM, os2->usWinAscent, os2->usWinDescent, face->max_advance_width,
                  os2->xAvgCharWidth};
        FT_Done_Face(face);
    } else {
        ok = false;
    }
    FT_Done_FreeType(lib);
    if (font) FcPatternDestroy(font);
    return ok;
}

// Rounds to the nearest pixel, with halves going up, by adding half the divisor before dividing.
// For example, 1901 units at 16 ppem with 2048 units per em gives (30416 + 1024) / 2048 = 15.
int64_t Scaled(int64_t units, int64_t ppem, int64_t unitsPerEm) {
    return (units * ppem + unitsPerEm / 2) / unitsPerEm;
}

// Measures one character by calling GetTextExtentFit with a maximum of 0 and no fit pointer, so
// only the returned size is used.
int32_t Advance(DeviceContext* dc, char16_t c) {
    TextSize size;
    GetTextExtentFit(dc, &c, 1, 0, nullptr, &size);
    return size.cx;
}

// How dark a run of black text on white is: the sum of its pixels' darkness.
int64_t Ink(const Surface& s) {
    // Reads the low byte of each pixel as its brightness, which holds for black text on white, and
    // adds up 255 minus it over width times height pixels.
    int64_t ink = 0;
    for (int32_t i = 0; i < s.canvas->width * s.canvas->height; i++)
        ink += 255 - (s.canvas->pixels[i] & 0xFF);
    return ink;
}

// The UTF-8 name is compared with fontconfig and FontFamilyName results; the UTF-16 name is what
// MakeSpec takes.
struct Face {
    const char* name;
    const char16_t* name16;
};

// Lets gtest print a parameter by its family name instead of dumping its bytes.
void PrintTo(const Face& face, std::ostream* os) {
    *os << face.name;
}

class FaceTest : public testing::TestWithParam<Face> {};

// A positive height asks for a cell height. The face's ascent and descent only allow certain
// whole-pixel cells, so the test searches every ppem for the smallest possible miss and requires
// the font to miss h by exactly that much. Either side of a tie passes.
TEST_P(FaceTest, CellHeightIsTheClosestTheFaceAllows) {
    FaceUnits u;
    ASSERT_TRUE(ReadFaceUnits(GetParam().name, &u));
    Surface s(10, 10);
    for (int32_t h : {6, 8, 10, 11, 12, 13, 14, 16, 17, 20, 24, 31, 40, 64}) {
        SCOPED_TRACE(h);
        int64_t closest = INT64_MAX;
        // Searches ppem from 1 up to four times the wanted height.
        for (int64_t ppem = 1; ppem <= 4 * h; ppem++) {
            int64_t cell = Scaled(u.ascent, ppem, u.unitsPerEm) + Scaled(u.descent, ppem, u.unitsPerEm);
            closest = std::min(closest, cell > h ? cell - h : h - cell);
        }
        ScopedFont f(MakeSpec(GetParam().name16, h));
        // Without this check, the metrics below could be compared against the numbers of a
        // different file than the one actually used.
        ASSERT_STREQ(FontFamilyName(f.font), GetParam().name);
        SelectFont(s.dc, f.font);
        TextMetrics tm;
        GetTextMetrics(s.dc, &tm);
        // The cell has no extra leading: its height is exactly ascent plus descent.
        EXPECT_EQ(tm.height, tm.ascent + tm.descent);
        EXPECT_EQ(std::abs(tm.height - h), closest);
        // Selects nothing, putting the DC back on its default font before f is destroyed at the
        // end of the iteration.
        SelectFont(s.dc, nullptr);
    }
}

// A negative height asks for an em size. Each metric must then equal the file's value scaled with
// Scaled's rounding at that em, with no hinting adjustment.
TEST_P(FaceTest, EmSizeScalesTheFaceMetrics) {
    FaceUnits u;
    ASSERT_TRUE(ReadFaceUnits(GetParam().name, &u));
    Surface s(10, 10);
    for (int32_t em : {9, 13, 16, 23, 50}) {
        SCOPED_TRACE(em);
        ScopedFont f(MakeSpec(GetParam().name16, -em));
        SelectFont(s.dc, f.font);
        TextMetrics tm;
        GetTextMetrics(s.dc, &tm);
        EXPECT_EQ(tm.ascent, Scaled(u.ascent, em, u.unitsPerEm));
        EXPECT_EQ(tm.descent, Scaled(u.descent, em, u.unitsPerEm));
        EXPECT_EQ(tm.height, tm.ascent + tm.descent);
        EXPECT_EQ(tm.maxCharWidth, Scaled(u.maxAdvance, em, u.unitsPerEm));
        EXPECT_EQ(tm.aveCharWidth, Scaled(u.averageWidth, em, u.unitsPerEm));
        SelectFont(s.dc, nullptr);
    }
}

TEST_P(FaceTest, HeightZeroIsTheDefaultSixteen) {
    Surface s(10, 10);
    // A height of 0 must give a font that is indistinguishable from one asked for at 16.
    ScopedFont zero(MakeSpec(GetParam().name16, 0)), sixteen(MakeSpec(GetParam().name16, 16));
    TextMetrics a, b;
    SelectFont(s.dc, zero.font);
    GetTextMetrics(s.dc, &a);
    int32_t alefA = Advance(s.dc, u'\u05D0');
    SelectFont(s.dc, sixteen.font);
    GetTextMetrics(s.dc, &b);
    int32_t alefB = Advance(s.dc, u'\u05D0');
    SelectFont(s.dc, nullptr);
    // The two metric records are compared byte for byte, and the alef advances are compared as
    // well.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_EQ(alefA, alefB);
}

// The extent of a run is the sum of its characters' advances (no kerning), and the fit is the longest
// prefix whose extent is within the maximum, for every maximum from below 0 to beyond the run.
TEST_P(FaceTest, ExtentAddsUpAndFitStopsAtTheLastWholeCharacter) {
    Surface s(10, 10);
    for (int32_t h : {11, 16, 27}) {
        SCOPED_TRACE(h);
        ScopedFont f(MakeSpec(GetParam().name16, h));
        SelectFont(s.dc, f.font);
        TextMetrics tm;
        GetTextMetrics(s.dc, &tm);
        // prefix[i] holds the summed advance of the first i characters, so the vector has
        // kMixedLength + 1 entries and prefix.back() is the whole run's extent.
        std::vector<int32_t> prefix = {0};
        for (int32_t i = 0; i < kMixedLength; i++)
            prefix.push_back(prefix.back() + Advance(s.dc, kMixedRun[i]));
        TextSize size;
        int32_t fit = -1;
        // A maximum equal to the full extent must let every character fit.
        GetTextExtentFit(s.dc, kMixedRun, kMixedLength, prefix.back(), &fit, &size);
        EXPECT_EQ(size.cx, prefix.back());
        EXPECT_EQ(size.cy, tm.height);
        EXPECT_EQ(fit, kMixedLength);
        // The expected fit is the largest k with prefix[k] <= e. For example, with advances 8 and
        // 9 the prefixes are 0, 8, 17, so e = 7 fits 0, e = 8 through 16 fit 1, and e = 17 fits 2.
        // A maximum of -1 fits nothing.
        for (int32_t e = -1; e <= prefix.back() + 1; e++) {
            int32_t expect = 0;
            while (expect < kMixedLength && prefix[expect + 1] <= e) expect++;
            GetTextExtentFit(s.dc, kMixedRun, kMixedLength, e, &fit, &size);
            ASSERT_EQ(fit, expect) << "max extent " << e;
            // Whatever the maximum, the returned size is the width of the whole run, not of the
            // part that fits.
            ASSERT_EQ(size.cx, prefix.back());
        }
        // An empty run fits nothing and has zero width, but it still reports the cell height.
        GetTextExtentFit(s.dc, kMixedRun, 0, 100, &fit, &size);
        EXPECT_EQ(fit, 0);
        EXPECT_EQ(size.cx, 0);
        EXPECT_EQ(size.cy, tm.height);
        SelectFont(s.dc, nullptr);
    }
}

// gtest test names must be alphanumeric, so the name generator tells the two faces apart by their
// second letter ('e' in DejaVu, 'a' in David) and returns a name without spaces.
INSTANTIATE_TEST_SUITE_P(Installed, FaceTest,
                         testing::Values(Face{"DejaVu Sans", u"DejaVu Sans"},
                                         Face{"David CLM", u"David CLM"}),
                         [](const testing::TestParamInfo<Face>& info) {
                             return std::string(info.param.name[1] == 'e' ? "DejaVuSans" : "DavidCLM");
                         });

// Returns the family fontconfig picks for a pattern that asks only for Hebrew language support,
// matched with the same substitution steps the other lookups use. Returns an empty string when
// there is no match or the match has no family.
std::string HebrewMatch() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=he"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcChar8* family = nullptr;
    std::string name;
    if (font && FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch)
        name = reinterpret_cast<const char*>(family);
    if (font) FcPatternDestroy(font);
    FcPatternDestroy(pattern);
    return name;
}

// The empty name, an unknown name, and a name that is not installed must all resolve to that
// Hebrew match. The match must also appear in ListHebrewFamilies, and drawing with it must mark
// the surface.
TEST(Fonts, UnknownAndEmptyFacesGetTheHebrewFace) {
    const char* const* families;
    int count = ListHebrewFamilies(&families);
    std::string hebrew = HebrewMatch();
    ASSERT_FALSE(hebrew.empty());
    Surface s(200, 40);
    for (const char16_t* face : {u"", u"No Such Face At All", u"sans-serif-nowhere"}) {
        ScopedFont f(MakeSpec(face, 20));
        ASSERT_NE(f.font, nullptr);
        EXPECT_EQ(FontFamilyName(f.font), hebrew);
        // families points to count names; the lambda compares each name as a std::string against
        // the expected family.
        EXPECT_TRUE(std::find_if(families, families + count, [&](const char* n) { return hebrew == n; }) !=
                    families + count);
        SelectFont(s.dc, f.font);
        const char16_t alef = u'\u05D0';
        DrawTextAt(s.dc, 0, 0, &alef, 1);
        EXPECT_GT(Ink(s), 0);
        SelectFont(s.dc, nullptr);
    }
}

// A face chosen without Hebrew letters (DejaVu Serif, a monospaced or a symbol face) draws them from
// a face that has them, not as its missing-glyph box; what the face has stays its own.
TEST(Fonts, LettersTheFaceLacksComeFromAFallbackFace) {
    // Two glyph images are the same when their size and placement match and, unless they are
    // empty, so are their width * height coverage bytes.
    auto same = [](const GlyphImage* a, const GlyphImage* b) {
        return a->width == b->width && a->height == b->height && a->left == b->left && a->top == b->top &&
               (a->width * a->height == 0 ||
                std::memcmp(a->coverage, b->coverage, size_t(a->width) * a->height) == 0);
    };
    for (const char16_t* face : {u"DejaVu Serif", u"DejaVu Sans Mono"}) {
        ScopedFont f(MakeSpec(face, 20));
        ASSERT_NE(f.font, nullptr);
        // If the face had fallen back to the Hebrew match, the test would not be exercising
        // per-letter fallback at all.
        ASSERT_STRNE(FontFamilyName(f.font), HebrewMatch().c_str()) << "the face itself is used";
        const GlyphImage* missing = GlyphBitmap(f.font, u'\u0EFF');  // in no face: the missing-glyph box
        for (char16_t c : {u'\u05D0', u'\u05E9', u'\u05DD'}) {
            const GlyphImage* letter = GlyphBitmap(f.font, c);
            // Each of these letters must have an actual bitmap and must not be the missing-glyph
            // box of the chosen face.
            EXPECT_NE(letter->coverage, nullptr);
            EXPECT_FALSE(same(letter, missing)) << std::hex << int(c);
        }
        // The empty name gives the Hebrew face, as an earlier test shows. The Latin 'a' must
        // differ from that face's 'a', so letters the chosen face has are not borrowed from the
        // fallback.
        ScopedFont hebrew(MakeSpec(u"", 20));
        EXPECT_FALSE(same(GlyphBitmap(f.font, u'a'), GlyphBitmap(hebrew.font, u'a')))
            << "Latin stays the face's";
    }
}

TEST(Fonts, FacesAreFoundByAnyOfTheirNamesInAnyCase) {
    struct Case {
        const char16_t* asked;
        const char* family;
    } const cases[] = {
        {u"david clm", "David CLM"},
        {u"Frank Ruehl CLM", "Frank Ruehl CLM"},
        {u"\u05DE\u05E8\u05D9\u05DD", "Miriam CLM"},  // the family's Hebrew name
        {u"DEJAVU SANS", "DejaVu Sans"},
    };
    // Each request must report the canonical family name, whatever case or alternate name was used
    // to ask for it.
    for (const Case& c : cases) {
        ScopedFont f(MakeSpec(c.asked, 16));
        EXPECT_STREQ(FontFamilyName(f.font), c.family);
    }
}

// The fonts' configuration is the system's: what fontconfig answers the program is what a
// configuration loaded the standard way answers, down to the rendering settings.
TEST(Fonts, TheConfigurationIsTheSystemsOwn) {
    ScopedFont any(MakeSpec(u"", 16));  // the program's configuration is loaded and current
    // A second configuration is loaded from the system files the standard way, to serve as the
    // reference.
    FcConfig* standard = FcInitLoadConfigAndFonts();
    ASSERT_NE(standard, nullptr);
    for (const char* asked : {":lang=he", ":lang=he:weight=200", "David CLM", "Miriam CLM:bold", "serif",
                              "monospace", "Tahoma", "Stam Ashkenaz CLM:bold"}) {
        // Matches the request against the given configuration, where nullptr means the current
        // one. The charset and language properties are dropped, and the rest of the matched
        // pattern, rendering settings included, is turned into text for comparison.
        auto answer = [&](FcConfig* config) {
            FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(asked));
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result;
            FcPattern* font = FcFontMatch(config, pattern, &result);
            std::string text;
            if (font) {
                FcPatternDel(font, FC_CHARSET);
                FcPatternDel(font, FC_LANG);
                FcChar8* unparsed = FcNameUnparse(font);
                if (unparsed) text = reinterpret_cast<const char*>(unparsed);
                FcStrFree(unparsed);
                FcPatternDestroy(font);
            }
            FcPatternDestroy(pattern);
            return text;
        };
        // Requiring a non-empty answer stops two failed matches from passing as equal.
        std::string mine = answer(nullptr);
        EXPECT_FALSE(mine.empty()) << asked;
        EXPECT_EQ(mine, answer(standard)) << asked;
    }
    FcConfigDestroy(standard);
}

// Answers are kept, a few at a time: asking again, in another order and after more than fit, gives
// the face the first asking gave.
TEST(Fonts, AskingAgainGivesTheSameFace) {
    const char16_t* const faces[] = {u"David CLM",
                                     u"Frank Ruehl CLM",
                                     u"\u05DE\u05E8\u05D9\u05DD",
                                     u"DejaVu Sans",
                                     u"DEJAVU SANS",
                                     u"No Such Face At All",
                                     u"",
                                     u"Stam Ashkenaz CLM",
                                     u"david clm"};
    struct Answer {
        std::string family;
        bool emboldened;
    };
    // There are 9 faces at weights 400 and 700, giving 18 specs. Spec 2*f holds face f at regular
    // weight and spec 2*f + 1 holds it at bold.
    std::vector<FontSpec> fontSpecs;
    for (const char16_t* face : faces)
        for (int32_t weight : {400, 700}) fontSpecs.push_back(MakeSpec(face, 16, weight));
    // The answers are recorded in request order; every later request must reproduce them.
    std::vector<Answer> first;
    for (const FontSpec& fontSpec : fontSpecs) {
        ScopedFont f(fontSpec);
        first.push_back({FontFamilyName(f.font), FontIsEmboldened(f.font)});
    }
    for (int pass = 0; pass < 2; pass++) {
        for (size_t k = 0; k < fontSpecs.size(); k++) {
            // Pass 0 goes in reverse order. Pass 1 steps by 7 modulo 18; since 7 and 18 share no
            // factor, it visits each index once: 0, 7, 14, 3, 10, 17, 6, and so on.
            size_t i = pass == 0 ? fontSpecs.size() - 1 - k : (k * 7) % fontSpecs.size();
            ScopedFont f(fontSpecs[i]);
            EXPECT_EQ(FontFamilyName(f.font), first[i].family) << i;
            EXPECT_EQ(FontIsEmboldened(f.font), first[i].emboldened) << i;
        }
    }
    // Index 0 is David CLM at 400, index 8 is "DEJAVU SANS" at 400, and index 15 is Stam Ashkenaz
    // CLM at 700.
    EXPECT_EQ(first[0].family, "David CLM");
    EXPECT_EQ(first[8].family, "DejaVu Sans") << "the case of a name does not matter";
    EXPECT_TRUE(first[15].emboldened) << "Stam Ashkenaz CLM has no bold face";
}

TEST(Fonts, BoldTakesTheBoldFaceOrThickensTheRegularOne) {
    struct Case {
        const char16_t* face;
        bool synthetic;  // the family has no bold face of its own
    } const cases[] = {{u"DejaVu Sans", false}, {u"David CLM", false}, {u"Stam Ashkenaz CLM", true}};
    const char16_t run[] = u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";
    const int32_t n = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.synthetic);
        ScopedFont normal(MakeSpec(c.face, 24, 400)), bold(MakeSpec(c.face, 24, 700));
        // Bold keeps the family; only the flag tells apart a real bold face and a thickened
        // regular one.
        EXPECT_STREQ(FontFamilyName(bold.font), FontFamilyName(normal.font));
        EXPECT_FALSE(FontIsEmboldened(normal.font));
        EXPECT_EQ(FontIsEmboldened(bold.font), c.synthetic);
        Surface a(400, 40), b(400, 40);
        SelectFont(a.dc, normal.font);
        SelectFont(b.dc, bold.font);
        DrawTextAt(a.dc, 0, 0, run, n);
        DrawTextAt(b.dc, 0, 0, run, n);
        // Bold must add more than a tenth to the ink; the limit is computed in integers as Ink(a)
        // * 11 / 10.
        EXPECT_GT(Ink(b), Ink(a) * 11 / 10);
        if (c.synthetic) {
            // A real bold face has advances of its own; thickening widens each regular advance by a
            // fraction of a pixel, so by at most one pixel.
            for (int32_t i = 0; i < n; i++) {
                int32_t d = Advance(b.dc, run[i]) - Advance(a.dc, run[i]);
                EXPECT_TRUE(d == 0 || d == 1) << i;
            }
        }
        SelectFont(a.dc, nullptr);
        SelectFont(b.dc, nullptr);
    }
}

// Every 16-bit value measures and draws, lone surrogates and non-characters included; values the
// face lacks all take its missing glyph, which has an advance and ink.
TEST(Fonts, EveryCharacterValueMeasuresAndDraws) {
    // The outer loop takes each high byte and the inner loop each low byte, so together they cover
    // all 65536 UTF-16 values.
    ScopedFont f(MakeSpec(u"DejaVu Sans", 14));
    Surface s(300, 20);
    SelectFont(s.dc, f.font);
    char16_t block[256];
    for (int32_t hi = 0; hi < 256; hi++) {
        int64_t sum = 0;
        for (int32_t lo = 0; lo < 256; lo++) {
            block[lo] = char16_t(hi << 8 | lo);
            sum += Advance(s.dc, block[lo]);
        }
        TextSize size;
        // With an unlimited maximum and no fit pointer, the block's extent must equal the sum of
        // the per-unit advances. Surrogate pairs that form inside a block are therefore measured
        // as two separate units.
        GetTextExtentFit(s.dc, block, 256, INT32_MAX, nullptr, &size);
        ASSERT_EQ(size.cx, sum) << "block " << hi;
        // The block is drawn starting 20 pixels left of the canvas and mostly off it; here drawing
        // only has to complete, and no pixels are checked.
        DrawTextAt(s.dc, -20, 0, block, 256);
    }
    // U+FFFF serves as the reference missing glyph; both ends of the surrogate range must measure
    // the same as it.
    int32_t missing = Advance(s.dc, u'\uFFFF');
    EXPECT_GT(missing, 0);
    EXPECT_EQ(Advance(s.dc, u'\xD800'), missing);
    EXPECT_EQ(Advance(s.dc, u'\xDFFF'), missing);
    Surface t(40, 20);
    SelectFont(t.dc, f.font);
    // A lone high surrogate is drawn alone on a fresh surface, so any ink there comes from its
    // missing glyph.
    const char16_t lone = u'\xDBFF';
    DrawTextAt(t.dc, 2, 2, &lone, 1);
    EXPECT_GT(Ink(t), 0);
    SelectFont(s.dc, nullptr);
    SelectFont(t.dc, nullptr);
}

TEST(Fonts, HebrewFamiliesAreSortedOnceEach) {
    const char* const* names;
    int count = ListHebrewFamilies(&names);
    ASSERT_GT(count, 1);
    std::vector<std::string> list(names, names + count);
    for (const char* want : {"David CLM", "DejaVu Sans", "Frank Ruehl CLM", "Miriam Mono CLM"})
        EXPECT_NE(std::find(list.begin(), list.end(), want), list.end()) << want;
    // A strictly increasing case-insensitive order also rules out duplicates, including names that
    // differ only in case.
    for (size_t i = 1; i < list.size(); i++) EXPECT_LT(strcasecmp(list[i - 1].c_str(), list[i].c_str()), 0);
    const char* const* again;
    EXPECT_EQ(ListHebrewFamilies(&again), count);
    // A second call returns the same array pointer, so the list is built once and kept.
    EXPECT_EQ(again, names);
}

struct Family {
    std::string name;
    uint8_t charSet;
    uint32_t type;
};

// Converts into a 128-byte stack buffer and copies the result into the returned string.
std::string Utf8(const char16_t* s) {
    char out[128];
    Utf16ToUtf8(s, out, sizeof out);
    return out;
}

// Collects the families; stops after `limit` of them (0: never).
struct FamilyCollector {
    std::vector<Family> families;
    size_t limit = 0;
    // This is the enumeration callback; user carries the collector's address. Every reported spec
    // and metric must leave height and weight at 0. A nonzero return continues the enumeration.
    // With a limit of 3, the third push makes the size 3, which is not below 3, so the callback
    // returns 0 and stops it.
    static int Add(const FontSpec* logFont, const TextMetrics* metrics, uint32_t type, intptr_t user) {
        FamilyCollector* c = reinterpret_cast<FamilyCollector*>(user);
        EXPECT_EQ(logFont->height, 0);
        EXPECT_EQ(logFont->weight, 0);
        EXPECT_EQ(metrics->height, 0);
        c->families.push_back({Utf8(logFont->faceName), metrics->charSet, type});
        return c->limit == 0 || c->families.size() < c->limit;
    }
};

TEST(Fonts, FamiliesAreEnumeratedOnceEachSortedAndHebrewOnesMarked) {
    FamilyCollector all;
    EXPECT_EQ(EnumFontFamilies(nullptr, FamilyCollector::Add, intptr_t(&all)), 1);
    ASSERT_GT(all.families.size(), 3u);
    std::vector<std::string> hebrew;
    for (size_t i = 0; i < all.families.size(); i++) {
        const Family& f = all.families[i];
        if (i > 0) {
            // Names must be strictly increasing case-insensitively, so each family appears only
            // once.
            EXPECT_LT(strcasecmp(all.families[i - 1].name.c_str(), f.name.c_str()), 0) << f.name;
        }
        // Every family is marked either Hebrew or ANSI; no other character set may appear.
        ASSERT_TRUE(f.charSet == kHebrewCharSet || f.charSet == kAnsiCharSet) << f.name;
        if (f.charSet == kHebrewCharSet) hebrew.push_back(f.name);
    }
    // The same families fontconfig names for Hebrew, by the first of their names only.
    const char* const* names;
    int count = ListHebrewFamilies(&names);
    // The Hebrew-marked families must equal ListHebrewFamilies exactly, in the same order.
    EXPECT_EQ(hebrew, std::vector<std::string>(names, names + count));
    // Returns a pointer into all.families, or null when no family has exactly that name.
    auto find = [&](const char* name) {
        for (const Family& f : all.families)
            if (f.name == name) return &f;
        return static_cast<const Family*>(nullptr);
    };
    ASSERT_NE(find("David CLM"), nullptr);
    EXPECT_EQ(find("David CLM")->type, TRUETYPE_FONTTYPE);
    ASSERT_NE(find("DejaVu Sans Mono"), nullptr);
    EXPECT_EQ(find("DejaVu Sans Mono")->charSet, kAnsiCharSet) << "it has no Hebrew letters";
    EXPECT_EQ(find("DejaVu Sans")->charSet, kHebrewCharSet);
    EXPECT_EQ(find("\u05DE\u05E8\u05D9\u05DD"), nullptr)
        << "Miriam CLM's second name is not a family of its own";

    FamilyCollector three;
    three.limit = 3;
    EXPECT_EQ(EnumFontFamilies(nullptr, FamilyCollector::Add, intptr_t(&three)), 0);
    EXPECT_EQ(three.families.size(), 3u);
}

TEST(Fonts, AFontKeepsTheRecordItWasMadeFromAndTheDefaultFaceIsNamed) {
    // The spec asks for an unknown face, an em size of 13, weight 800 and underlining; it must
    // come back byte for byte, even though the face used is a different one.
    FontSpec spec = MakeSpec(u"No Such Face", -13, 800);
    spec.underline = 1;
    ScopedFont f(spec);
    FontSpec back = {};
    ASSERT_EQ(GetFontSpec(f.font, &back), 1);
    EXPECT_EQ(std::memcmp(&back, &spec, sizeof spec), 0);
    // A null font yields 0 and no record.
    EXPECT_EQ(GetFontSpec(nullptr, &back), 0);

    char16_t name[32];
    // A positive return means a name was written into the 32-unit buffer.
    ASSERT_GT(DefaultFaceName(name, 32), 0);
    EXPECT_EQ(Utf8(name), FontFamilyName(f.font)) << "an unknown face draws in the default face";
    const char* const* hebrew;
    int count = ListHebrewFamilies(&hebrew);
    // The default face must itself be one of the Hebrew families.
    EXPECT_NE(std::find(hebrew, hebrew + count, Utf8(name)), hebrew + count);
}

}  // namespace
