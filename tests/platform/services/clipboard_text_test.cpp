// Other programs' clipboard text: UTF-8 of any validity into the clipboard's UTF-16 and back.
#include "platform/services/clipboard_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct InCase {
    const char* what;
    // Built with an explicit length where needed, so a zero byte inside the input stays part of
    // it.
    std::string utf8;
    std::u16string utf16;
};

TEST(ClipboardText, Utf8InBecomesUtf16WithOneReplacementPerIllFormedPart) {
    // Each ill-formed part gives one U+FFFD. In the overlong three-byte form, E0 cannot take 80
    // next, so E0, 80 and AF each become a replacement, three in all, while a sequence cut short,
    // as E2 82, gives only one.
    const InCase cases[] = {
        {"ASCII and a kept zero byte", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"Hebrew with points", "\xD7\xA9\xD7\x81 x", u"\u05E9\u05C1 x"},
        {"three-byte form", "\xEF\xAC\xAC", u"\uFB2C"},
        {"four bytes make a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut off at the end", "ab\xE2\x82", u"ab\uFFFD"},
        {"cut off before a letter", "\xE2\x82x", u"\uFFFDx"},
        {"lead byte F5 and above", "\xF5\xFF", u"\uFFFD\uFFFD"},
    };
    for (const InCase& c : cases) {
        EXPECT_EQ(Utf8BytesToUtf16(c.utf8), c.utf16) << c.what;
    }
}

TEST(ClipboardText, Utf16OutStopsAtTheZeroUnitAndReplacesLoneSurrogates) {
    // sizeof text / 2 counts every char16_t unit, including the inner zero and the final one, so
    // the length alone does not end the output before "after".
    const char16_t text[] = u"\u05E9 \U0001F600 end\0after";
    EXPECT_EQ(Utf16BytesToUtf8(text, sizeof text / 2), "\xD7\xA9 \xF0\x9F\x98\x80 end");
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00};
    // The literal is split so that the escape \xBD does not swallow the following b as another hex
    // digit.
    EXPECT_EQ(Utf16BytesToUtf8(lone, 4), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    // A high surrogate as the last unit has no pair to take.
    const char16_t last[] = {u'x', 0xD83D};
    EXPECT_EQ(Utf16BytesToUtf8(last, 2), "x\xEF\xBF\xBD");
}

}  // namespace
