// ConvertForDisplay, ReverseRun and EncodeSearchText: the three letter placements, the Reverse
// option, the ConvBuffer's storage and alefOverride, and typed search text.
#include "content/lettercode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/app_state.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Every test starts from reset global state with the Unicode placement, whose alef the cases below
// show as 1488, U+05D0.
class LetterCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppState();
        App.FontAsciiBase = kAlefUnicode;
    }
};

// Passing no ConvBuffer makes the result a new allocation, which is copied and then freed here.
std::u16string Convert(const Bytes& bytes, int32_t length) {
    char16_t* chars = ConvertForDisplay(bytes.data(), nullptr, length);
    EXPECT_NE(chars, nullptr);
    std::u16string s = chars ? chars : u"";
    std::free(chars);
    return s;
}

// With alef at 1488, byte 0x61 is the first letter, U+05D0, and 0x7B the 27th, 1488 + 26 = U+05EA;
// alef 224 gives U+00E0 and U+00FA instead. Under either placement 0x7E shows as '{'. Reversing
// turns the run around and swaps each bracket for its mirror, the middle one of an odd-length run
// too.
TEST_F(LetterCodeTest, ConvertsForEachPlacementAndTheReverseOption) {
    struct Case {
        const char* what;
        int32_t alef;
        bool reverse;
        Bytes bytes;
        int32_t length;
        std::u16string expected;
    } cases[] = {
        {"Unicode letters, space, the { byte, other bytes",
         1488,
         false,
         {0x61, 0x7B, 0x20, 0x7E, 0x2E},
         5,
         u"\u05D0\u05EA\u0020\u007B\u002E"},
        {"code page letters", 224, false, {0x61, 0x7B}, 2, u"\u00E0\u00FA"},
        {"Latin placement leaves every byte alone", 97, false, {0x61, 0x7E}, 2, u"\u0061\u007E"},
        {"Latin placement is never reversed", 97, true, {0x61, 0x7E, 0x28}, 3, u"\u0061\u007E\u0028"},
        {"reversed with brackets mirrored", 1488, true, {0x61, 0x28, 0x62}, 3, u"\u05D1\u0029\u05D0"},
        {"reversed, odd length, middle bracket mirrored",
         1488,
         true,
         {0x5B, 0x7E, 0x7D},
         3,
         u"\u007B\u007D\u005D"},
        {"high bytes are unsigned", 1488, false, {0x80, 0xFF, 0x60, 0x7C}, 4, u"\u0080\u00FF\u0060\u007C"},
        {"stops at a 0 byte", 1488, false, {0x61, 0x00, 0x62}, 5, u"\u05D0"},
        {"stops after length bytes", 1488, false, {0x61, 0x62, 0x63}, 2, u"\u05D0\u05D1"},
        {"length 0", 1488, true, {0x61}, 0, u""},
        {"negative length converts nothing", 1488, false, {0x61}, -3, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App.FontAsciiBase = c.alef;
        App.Flags = c.reverse ? kFlagReverse : 0;
        EXPECT_EQ(Convert(c.bytes, c.length), c.expected);
    }
}

// The buffer starts with no storage, capacity 0 and override 97; the call allocates four
// characters, records that capacity and returns buffer.chars.
TEST_F(LetterCodeTest, BufferFollowsTheAlefOverrideAndKeepsItsStorage) {
    ConvBufferRec buffer = {nullptr, 0, 97};
    Bytes letters = {0x61, 0x62, 0x63, 0x64};

    char16_t* first = ConvertForDisplay(letters.data(), &buffer, 4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::u16string(first), u"abcd") << "an override of 97 wins over FontAsciiBase";
    EXPECT_EQ(first, buffer.chars);
    EXPECT_EQ(buffer.capacity, 4);

    // The override now equals the Unicode alef, so the same bytes come out as Hebrew letters.
    buffer.alefOverride = App.FontAsciiBase;
    char16_t* shorter = ConvertForDisplay(letters.data(), &buffer, 2);
    EXPECT_EQ(shorter, first) << "a shorter run reuses the storage";
    EXPECT_EQ(std::u16string(shorter), u"\u05D0\u05D1");
    EXPECT_EQ(buffer.capacity, 4) << "the storage never shrinks";

    buffer.alefOverride = 0;  // 0: use FontAsciiBase
    App.FontAsciiBase = kAlefCodePage;
    Bytes longer(40, 0x62);
    // Forty characters exceed the capacity of 4, so the storage is grown to 40; 0x62 is the second
    // letter, 224 + 1 = U+00E1.
    char16_t* grown = ConvertForDisplay(longer.data(), &buffer, 40);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(buffer.capacity, 40);
    EXPECT_EQ(grown, buffer.chars);
    EXPECT_EQ(std::u16string(grown), std::u16string(40, u'\u00E1'));
    // The storage belongs to the caller, who frees it.
    std::free(buffer.chars);
}

// ReverseRun works in place and returns 0; "()" comes back unchanged because reversing and
// mirroring cancel out, while a lone "[" still mirrors.
TEST_F(LetterCodeTest, ReverseRunMirrorsBracketsInPlace) {
    std::u16string s = u"a(b]c{d";
    EXPECT_EQ(ReverseRun(s.data(), int32_t(s.size())), 0);
    EXPECT_EQ(s, u"d}c[b)a");
    std::u16string even = u"()";
    ReverseRun(even.data(), 2);
    EXPECT_EQ(even, u"()");
    std::u16string one = u"[";
    ReverseRun(one.data(), 1);
    EXPECT_EQ(one, u"]");
    std::u16string none = u"x";
    EXPECT_EQ(ReverseRun(none.data(), 0), 0);
    EXPECT_EQ(none, u"x");
}

// Encoding runs the placement backwards: U+05D0 becomes 0x61 and U+05EA 0x7B, a code just past the
// letters keeps only its low byte, and a run of spaces becomes one.
TEST_F(LetterCodeTest, EncodesTypedSearchText) {
    struct Case {
        const char* what;
        int32_t alef;
        std::u16string typed;
        std::string expected;
    } cases[] = {
        {"letters back into the coding, a run of spaces keeps its last", 1488,
         u"\u05D0\u0020\u0020\u0020\u05EA", "\x61\x20\x7B"},
        {"Latin letters stay themselves", 1488, u"ab", "ab"},
        {"just past the last letter: its low byte", 1488, u"\u05EB", "\xEB"},
        {"leading and trailing single spaces stay", 1488, u" \u05D1 ", " b "},
        {"code page placement", 224, u"\u00E0\u00FA*?", "a{*?"},
        {"typed { is the 27th letter's byte", 97, u"{a",
         "\x7B"
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App.FontAsciiBase = c.alef;
        // Filling the field with 0x55 first shows that the encoder writes its own terminating
        // zero.
        std::memset(App.SearchString, 0x55, sizeof App.SearchString);
        EncodeSearchText(c.typed.c_str());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(App.SearchString)), c.expected);
    }
}

TEST_F(LetterCodeTest, SearchTextNeverOverrunsItsField) {
    std::u16string typed(50, u'\u05D2');
    EncodeSearchText(typed.c_str());
    // Fifty copies of U+05D2, the third letter, encode as 'c', and only 33 are kept before the
    // terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(App.SearchString)), std::string(33, 'c'));
}

}  // namespace
