// The font dialog: its list of families in blocks of 25, and the dialog itself on the headless
// backend with the installed fonts.
#include "shell/font_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/services/system.h"
#include "tests/shell/dialog_fixture.h"

namespace {

FontSpec Family(const std::u16string& name) {
    FontSpec spec = {};
    for (size_t i = 0; i < name.size() && i < 31; i++) spec.faceName[i] = name[i];
    return spec;
}

// Adds `count` made-up families, every third one Hebrew.
void AddFamilies(int count) {
    for (int i = 0; i < count; i++) {
        FontSpec spec = Family(u"Face " + std::u16string(1, char16_t(u'A' + i % 26)) +
                               std::u16string(1, char16_t(u'0' + i / 26)));
        TextMetrics tm = {};
        tm.charSet = i % 3 == 0 ? kHebrewCharSet : kAnsiCharSet;
        ASSERT_EQ(AddFontFamily(&spec, &tm, TRUETYPE_FONTTYPE, 0), 1);
    }
}

TEST(FontList, NodesComeTwentyFiveToABlockInEnumerationOrder) {
    ResetFontList();
    const FontDialogState* s = FontDialog();
    EXPECT_EQ(s->head, nullptr);
    EXPECT_EQ(s->tailLink, &FontDialog()->head);
    AddFamilies(60);
    std::vector<const FontListNode*> nodes;
    for (const FontListNode* n = s->head; n; n = n->next) nodes.push_back(n);
    ASSERT_EQ(nodes.size(), 60u);
    for (size_t i = 0; i < nodes.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(nodes[i]->blockStart, i % kFontListBlock == 0 ? 1 : 0);
        EXPECT_EQ(nodes[i]->charSet, i % 3 == 0 ? kHebrewCharSet : kAnsiCharSet);
        EXPECT_EQ(nodes[i]->faceName[5], char16_t(u'A' + i % 26));
        // Nodes of one block lie side by side.
        if (i % kFontListBlock) {
            EXPECT_EQ(nodes[i], nodes[i - 1] + 1);
        }
    }
    EXPECT_EQ(s->tailLink, &nodes.back()->next);
    EXPECT_EQ(s->nodesLeft, 3 * kFontListBlock - 60);
    FreeFontList();  // the sanitizer build checks that all three blocks go, and only they
    EXPECT_EQ(s->head, nullptr);
    EXPECT_EQ(s->tailLink, &FontDialog()->head);
    EXPECT_EQ(s->nodesLeft, 0);
    // The list starts again from nothing.
    AddFamilies(1);
    EXPECT_EQ(s->head->blockStart, 1);
    EXPECT_EQ(s->head->next, nullptr);
    FreeFontList();
}

TEST(FontList, AFaceNameIsCutAtThirtyOneCharactersAndFreeingNothingIsFine) {
    FreeFontList();
    FontSpec spec = {};
    for (char16_t& c : spec.faceName) c = u'x';  // no terminator
    TextMetrics tm = {};
    ASSERT_EQ(AddFontFamily(&spec, &tm, RASTER_FONTTYPE, 0), 1);
    EXPECT_EQ(std::u16string(FontDialog()->head->faceName), std::u16string(31, u'x'));
    FreeFontList();
    FreeFontList();
    EXPECT_EQ(FontDialog()->head, nullptr);
}

// The 27 letters from alef + 26 down to alef.
std::u16string Letters(int32_t alef) {
    std::u16string s;
    for (int i = 26; i >= 0; i--) s += char16_t(alef + i);
    return s;
}

FontDesc Desc(const std::u16string& face, int32_t size, int32_t alef) {
    FontDesc d = {};
    for (size_t i = 0; i < face.size() && i < 31; i++) d.faceName[i] = face[i];
    d.size = size;
    d.alefCode = alef;
    return d;
}

class FontDialogTest : public DialogTest {
protected:
    FontDesc desc = {};
    void OpenOn(const FontDesc& d) {
        desc = d;
        ASSERT_NE(Open(kFontDialogTemplate, FontDialogProc, reinterpret_cast<intptr_t>(&desc)), nullptr);
    }
    bool Checked(int32_t id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    std::u16string Selected(int32_t list) {
        intptr_t i = Send(list, LB_GETCURSEL);
        if (i < 0) return u"(none)";
        char16_t text[64] = {};
        Send(list, LB_GETTEXT, uintptr_t(i), reinterpret_cast<intptr_t>(text));
        return text;
    }
    // The user picks the entry that is exactly `text` in list `id`.
    void Pick(int32_t id, const std::u16string& text) {
        intptr_t i = Send(id, LB_FINDSTRINGEXACT, uintptr_t(-1), reinterpret_cast<intptr_t>(text.c_str()));
        ASSERT_GE(i, 0) << std::string(text.begin(), text.end());
        Send(id, LB_SETCURSEL, uintptr_t(i));
        Notify(id, LBN_SELCHANGE);
    }
    void ClickRadio(int32_t id) {
        Send(id, BM_CLICK);
        PumpMessages();
    }
    void Close(int32_t id) {
        SendMessage(dialog, WM_COMMAND, uintptr_t(id), 0);
        PumpMessages();
    }
    PlatformFont* PreviewFont() { return reinterpret_cast<PlatformFont*>(Send(kIdPreview, WM_GETFONT)); }
    // Taps the right end of the caption, where the Done button is; returns whether that ended the
    // dialog.
    bool TapCaptionEnd() {
        Rect r;
        GetWindowRect(dialog, &r);
        std::string tap = "tap " + std::to_string(r.right - 12) + " " + std::to_string(r.top + 10) + "\n";
        EXPECT_EQ(HeadlessLoadScript(tap.c_str()), 0);
        HeadlessRun();
        return !IsWindowVisible(dialog);
    }
};

TEST_F(FontDialogTest, TheAlefCodePicksTheRadioButtonAndThePreviewLetters) {
    struct Case {
        int32_t alef;
        bool on224, on5D0;
        int32_t shown;  // the first letter code of the preview
    } const cases[] = {
        {97, false, false, 97},  // button 1003 does not exist: nothing is selected
        {224, true, false, 224},  {1488, false, true, 1488},
        {0, false, true, 1488},  // the default, written into the description at once
        {300, false, false, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alef);
        OpenOn(Desc(u"David CLM", 16, c.alef));
        EXPECT_EQ(GetDlgItem(dialog, kIdAlef97), nullptr);
        EXPECT_EQ(Checked(kIdAlef224), c.on224);
        EXPECT_EQ(Checked(kIdAlef1488), c.on5D0);
        EXPECT_EQ(Text(kIdPreview), Letters(c.shown));
        EXPECT_EQ(desc.alefCode, c.shown);
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kIdFaceList));
        Close(IDOK);
        EXPECT_EQ(desc.alefCode, c.shown) << "OK without a choice keeps the code";
        DestroyWindow(dialog);
    }
}

TEST_F(FontDialogTest, ARadioButtonChangesThePreviewAndOkCommitsIt) {
    OpenOn(Desc(u"David CLM", 16, 97));
    ClickRadio(kIdAlef224);
    EXPECT_TRUE(Checked(kIdAlef224));
    EXPECT_EQ(Text(kIdPreview), Letters(224));
    EXPECT_NE(PreviewFont(), nullptr) << "the preview now has a font of its own";
    ClickRadio(kIdAlef1488);
    EXPECT_FALSE(Checked(kIdAlef224));
    EXPECT_EQ(Text(kIdPreview), Letters(1488));
    ClickRadio(kIdAlef224);
    Close(IDOK);
    EXPECT_EQ(desc.alefCode, 224);
    EXPECT_EQ(FontDialog()->head, nullptr) << "the list is released";
}

TEST_F(FontDialogTest, AHebrewFaceSelects5D0AndItsLetters) {
    OpenOn(Desc(u"DejaVu Sans Mono", 16, 224));
    EXPECT_EQ(Selected(kIdFaceList), u"DejaVu Sans Mono");
    Pick(kIdFaceList, u"DejaVu Sans Mono");  // no Hebrew letters: the code stays
    EXPECT_TRUE(Checked(kIdAlef224));
    EXPECT_EQ(Text(kIdPreview), Letters(224));
    Pick(kIdFaceList, u"David CLM");
    EXPECT_TRUE(Checked(kIdAlef1488));
    EXPECT_FALSE(Checked(kIdAlef224));
    EXPECT_EQ(Text(kIdPreview), Letters(1488));
    FontSpec spec = {};
    ASSERT_TRUE(GetFontSpec(PreviewFont(), &spec));
    EXPECT_EQ(std::u16string(spec.faceName), u"David CLM");
    EXPECT_EQ(spec.height, 16);
    // With "5D0" already selected a Hebrew face changes nothing.
    SetDlgItemText(dialog, kIdPreview, u"unchanged");
    Pick(kIdFaceList, u"Frank Ruehl CLM");
    EXPECT_EQ(Text(kIdPreview), u"unchanged");
    Pick(kIdSizeList, u"28");
    ASSERT_TRUE(GetFontSpec(PreviewFont(), &spec));
    EXPECT_EQ(std::u16string(spec.faceName), u"Frank Ruehl CLM");
    EXPECT_EQ(spec.height, 28);
    Close(IDOK);
    EXPECT_EQ(std::u16string(desc.faceName), u"Frank Ruehl CLM");
    EXPECT_EQ(desc.size, 28);
    EXPECT_EQ(desc.alefCode, 1488);
    EXPECT_EQ(PreviewFont(), nullptr) << "the committed preview font is gone from the box";
}

// The preview box shows typed Hebrew as it reads: each letter goes to the left of the one before,
// while a Latin word keeps the order it was typed in.
TEST_F(FontDialogTest, ThePreviewTakesTypedTextInReadingOrder) {
    OpenOn(Desc(u"David CLM", 16, 1488));
    SetDlgItemText(dialog, kIdPreview, u"");
    SetFocus(GetDlgItem(dialog, kIdPreview));
    ASSERT_EQ(HeadlessLoadScript("char ש\nchar ל\nchar ו\nchar ם\nchar U+0020\nchar a\nchar b\n"), 0);
    HeadlessRun();
    EXPECT_EQ(Text(kIdPreview), u"ab םולש");
    Close(IDCANCEL);
}

TEST_F(FontDialogTest, TheSizeListAndItsSelection) {
    struct Case {
        int32_t size;
        const char16_t* first;
        const char16_t* selected;
        int32_t count;
    } const cases[] = {
        {7, u"7", u"7", 15},        {0, u"10", u"(none)", 14},
        {15, u"10", u"(none)", 14},  // not in the table: shown unselected
        {52, u"10", u"52", 14},     {1, u"1", u"1", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        OpenOn(Desc(u"David CLM", c.size, 1488));
        char16_t first[16] = {};
        Send(kIdSizeList, LB_GETTEXT, 0, reinterpret_cast<intptr_t>(first));
        EXPECT_EQ(std::u16string(first), c.first);
        EXPECT_EQ(Send(kIdSizeList, LB_GETCOUNT), c.count);
        EXPECT_EQ(Selected(kIdSizeList), c.selected);
        Close(IDOK);
        EXPECT_EQ(desc.size, c.size) << "OK without choosing a size keeps the size";
        DestroyWindow(dialog);
    }
    char16_t last[16] = {};
    OpenOn(Desc(u"David CLM", 0, 1488));
    Send(kIdSizeList, LB_GETTEXT, 13, reinterpret_cast<intptr_t>(last));
    EXPECT_EQ(std::u16string(last), u"72") << "the table's order, not sorted";
}

// The face list holds every family once: those with Hebrew letters first, then those without, each
// group sorted without regard to case; a stored face is found by prefix, the first match in that order.
TEST_F(FontDialogTest, AFaceNameThatBeginsSeveralFacesSelectsTheFirst) {
    OpenOn(Desc(u"dejavu sans", 16, 1488));
    std::vector<std::u16string> items;
    for (intptr_t i = 0; i < Send(kIdFaceList, LB_GETCOUNT); i++) {
        char16_t text[64] = {};
        Send(kIdFaceList, LB_GETTEXT, uintptr_t(i), reinterpret_cast<intptr_t>(text));
        items.push_back(text);
    }
    ASSERT_GT(items.size(), 3u);
    auto lower = [](std::u16string s) {
        for (char16_t& c : s)
            if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        return s;
    };
    size_t first = items.size();
    for (size_t i = 0; i < items.size() && first == items.size(); i++)
        if (lower(items[i]).rfind(u"dejavu sans", 0) == 0) first = i;
    ASSERT_LT(first, items.size());
    EXPECT_EQ(Send(kIdFaceList, LB_GETCURSEL), intptr_t(first));
    EXPECT_EQ(Selected(kIdFaceList), u"DejaVu Sans");
    auto hasHebrew = [](const std::u16string& face) {
        for (const FontListNode* n = FontDialog()->head; n; n = n->next)
            if (face == n->faceName) return n->charSet == kHebrewCharSet;
        ADD_FAILURE() << "a face the dialog's family list does not hold";
        return false;
    };
    ASSERT_TRUE(hasHebrew(u"DejaVu Sans"));
    ASSERT_FALSE(hasHebrew(u"DejaVu Sans Mono"));
    for (size_t i = 1; i < items.size(); i++) {
        bool before = hasHebrew(items[i - 1]), here = hasHebrew(items[i]);
        EXPECT_FALSE(here && !before) << "a Hebrew face after one without Hebrew, at " << i;
        if (before == here) EXPECT_LT(lower(items[i - 1]), lower(items[i])) << i;
    }
}

TEST_F(FontDialogTest, CancelLeavesTheDescriptionButTheAlefDefault) {
    OpenOn(Desc(u"David CLM", 20, 0));
    Pick(kIdFaceList, u"DejaVu Sans Mono");
    Pick(kIdSizeList, u"32");
    ClickRadio(kIdAlef224);
    ASSERT_NE(PreviewFont(), nullptr);
    Close(IDCANCEL);
    EXPECT_EQ(std::u16string(desc.faceName), u"David CLM");
    EXPECT_EQ(desc.size, 20);
    EXPECT_EQ(desc.alefCode, 1488);
    EXPECT_EQ(FontDialog()->previewFont, nullptr);
    EXPECT_EQ(PreviewFont(), nullptr) << "the preview font was taken off the box before it went";
    EXPECT_EQ(FontDialog()->head, nullptr);
}

TEST_F(FontDialogTest, ADialogDestroyedWithoutOkOrCancelReleasesItsListAndPreview) {
    OpenOn(Desc(u"David CLM", 16, 1488));
    Pick(kIdFaceList, u"DejaVu Sans");
    ASSERT_NE(FontDialog()->head, nullptr);
    ASSERT_NE(FontDialog()->previewFont, nullptr);
    DestroyWindow(dialog);
    EXPECT_EQ(FontDialog()->head, nullptr);
    EXPECT_EQ(FontDialog()->previewFont, nullptr);
    EXPECT_EQ(std::u16string(desc.faceName), u"David CLM");
}

// A book face rather than the sans face that merely draws Hebrew: with culmus (the build's packages)
// fontconfig's Hebrew serif face is Frank Ruehl CLM.
TEST_F(FontDialogTest, WithNoFaceChosenAHebrewTextFaceIsPreselected) {
    OpenOn(Desc(u"", 0, 1488));
    char16_t best[32];
    ASSERT_GT(HebrewTextFaceName(best, 32), 0);
    const char* const* hebrew = nullptr;
    int count = ListHebrewFamilies(&hebrew);
    if (std::find_if(hebrew, hebrew + count,
                     [](const char* f) { return std::string(f) == "Frank Ruehl CLM"; }) != hebrew + count)
        EXPECT_EQ(std::u16string(best), u"Frank Ruehl CLM");
    EXPECT_EQ(Selected(kIdFaceList), std::u16string(best));
    Close(IDOK);
    EXPECT_EQ(std::u16string(desc.faceName), std::u16string(best));
    EXPECT_EQ(desc.size, 0);
    EXPECT_EQ(desc.alefCode, 1488);
}

TEST_F(FontDialogTest, TheLayoutFollowsTheClientSize) {
    OpenOn(Desc(u"David CLM", 16, 1488));
    SendMessage(dialog, WM_SIZE, 0, intptr_t(226 | (254 << 16)));
    struct Case {
        int32_t id;
        Rect r;
    } const cases[] = {
        {kIdFaceList, {7, 7, 7 + 134, 7 + 153}},     {kIdSizeList, {148, 59, 148 + 71, 59 + 101}},
        {kIdPreview, {7, 160, 7 + 212, 160 + 80}},   {kIdAlef224, {148, 24, 148 + 71, 24 + 10}},
        {kIdAlef1488, {148, 41, 148 + 71, 41 + 10}},
    };
    // The radio buttons take the dialog font's cell height and 4, 10 to 17 pixels, so their rows
    // (17 pixels apart) never overlap and their marks are not cut.
    Canvas* canvas = CreateCanvas(1, 1);
    DeviceContext* dc = CreateDeviceContext(canvas, 0, 0, nullptr);
    SelectFont(dc, GetDialogFont(dialog));
    TextMetrics tm = {};
    GetTextMetrics(dc, &tm);
    SelectFont(dc, nullptr);
    DestroyDeviceContext(dc);
    DestroyCanvas(canvas);
    int32_t radioHeight = std::clamp(tm.height + 4, 10, 17);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Rect r = Place(c.id);
        bool radio = c.id == kIdAlef224 || c.id == kIdAlef1488;
        EXPECT_EQ(r.left, c.r.left);
        EXPECT_EQ(r.top, c.r.top);
        EXPECT_EQ(r.right, c.r.right);
        EXPECT_EQ(r.bottom, radio ? c.r.top + radioHeight : c.r.bottom);
    }
    // The dialog itself fills the display, below nothing, with the Done button in its caption.
    Rect client;
    GetClientRect(dialog, &client);
    EXPECT_GT(client.right, 400);
    EXPECT_TRUE(TapCaptionEnd()) << "the caption's Done button ends the dialog";
    // Too small a client area gives empty controls rather than negative ones.
    SendMessage(dialog, WM_SIZE, 0, intptr_t(20 | (20 << 16)));
    Rect tiny = Place(kIdSizeList);
    EXPECT_EQ(tiny.bottom - tiny.top, 0);
}

// Full screen is a phone's way: the caption's OK stays, since a finger has no Enter or Escape.
TEST_F(FontDialogTest, InFullScreenTheCaptionsOkStillEndsTheDialog) {
    FullScreen = 1;
    OpenOn(Desc(u"David CLM", 16, 1488));
    Rect r;
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.top, 0);
    EXPECT_TRUE(TapCaptionEnd());
}

}  // namespace
