// The font dialog: its list of families in blocks of 25, and the dialog itself on the headless
// backend with the installed fonts.
#include "shell/font_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
