// The rich-text document: the fixed pieces, the body's character classes, the decomposition of the
// Hebrew presentation forms, and the document a Copy makes or an Append extends.
#include "export/rtf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Body(const std::u16string& text) {
    char* body = RtfBody(text.c_str());
    EXPECT_NE(body, nullptr);
    std::string s = body ? body : "";
    std::free(body);
    return s;
}

// The document for `text` on `old`, made the two ways the program makes it: from a body string
// (RtfDocument) and with the body written straight into the document (RtfLessonDocument). Both must
// give the same bytes.
std::string Document(const std::string* old, const std::u16string& text) {
    const char* oldBytes = old ? old->data() : nullptr;
    size_t oldLength = old ? old->size() : 0;
    size_t length = 0, direct = 0;
    char* doc = RtfDocument(oldBytes, oldLength, Body(text).c_str(), &length);
    char* lesson = RtfLessonDocument(oldBytes, oldLength, text.c_str(), &direct);
    EXPECT_NE(doc, nullptr);
    EXPECT_NE(lesson, nullptr);
    std::string s = doc ? std::string(doc, length) : "";
    EXPECT_EQ(doc ? std::strlen(doc) : 0, length);
    EXPECT_EQ(lesson ? std::string(lesson, direct) : "", s) << "the body written in place differs";
    EXPECT_EQ(lesson ? std::strlen(lesson) : 0, direct);
    std::free(doc);
    std::free(lesson);
    return s;
}

const std::string kBreak = "\\par\\par\r\n";

TEST(RtfTest, FixedPiecesHaveTheirLengths) {
    EXPECT_EQ(std::strlen(kRtfHeader), 196u);
    EXPECT_EQ(std::string(kRtfClosing), "}\r\n");
    EXPECT_NE(std::strstr(kRtfHeader, "\\rtldoc\\pard\\rtlpar\\qr"), nullptr);
    // Right-to-left text takes the associated font and size: David at 10 points, as the rest.
    EXPECT_NE(std::strstr(kRtfHeader, "\\f0\\fs20\\rtlch\\af0\\afs20\\uc0\r\n"), nullptr);
}

TEST(RtfTest, DecompositionTableHoldsThePresentationFormsThatDecompose) {
    int entries = 0, threeUnits = 0;
    uint16_t previous = 0x05EA;
    for (const Decomposition* d = DecompositionTable; d->key; d++, entries++) {
        EXPECT_GT(d->key, previous) << "keys ascend within U+FB2A..U+FB4B";
        EXPECT_LE(d->key, 0xFB4B);
        EXPECT_NE(d->key, 0xFB2E);
        EXPECT_NE(d->key, 0xFB2F);
        EXPECT_GE(d->units[0], 0x05D0) << "a letter first";
        EXPECT_LE(d->units[0], 0x05EA);
        EXPECT_NE(d->units[1], 0);
        if (d->units[2]) threeUnits++;
        previous = d->key;
    }
    EXPECT_EQ(entries, 27);
    EXPECT_EQ(threeUnits, 2);
    EXPECT_EQ(FindDecomposition(0x05D0), nullptr);
    EXPECT_EQ(FindDecomposition(0xFB2E), nullptr);
    EXPECT_EQ(FindDecomposition(0xFB37), nullptr);
    ASSERT_NE(FindDecomposition(0xFB35), nullptr);
    EXPECT_EQ(FindDecomposition(0xFB35)->units[0], 0x05D5);
    EXPECT_EQ(FindDecomposition(0xFB35)->units[1], 0x05BC);
}

TEST(RtfTest, WritesEachCharacterClass) {
    struct Case {
        const char* what;
        std::u16string text;
        std::string body;
    } cases[] = {
        {"a lesson ends in two breaks", u"ab\r\n", "ab" + kBreak + kBreak},
        {"CR LF CR LF is one break", u"a\r\n\r\nb\r\n", "a" + kBreak + "b" + kBreak + kBreak},
        {"any run of CR and LF is one break", u"a\n\r\r\nb", "a" + kBreak + "b" + kBreak},
        {"Hebrew letters", u"\u05D0\u05EA", "\\u1488\\u1514" + kBreak},
        {"U+0080 to U+00FF and a tab", u"\u0080\u00FF\t", "\\u128\\u255\\u9" + kBreak},
        {"a space after an escape is doubled", u"\u05D0 \u05D1", "\\u1488  \\u1489" + kBreak},
        {"three spaces after an escape give four", u"\u05D0   b", "\\u1488    b" + kBreak},
        {"a space after a word or a comma stays one", u"word \u05D0, b", "word \\u1488, b" + kBreak},
        {"three spaces after a letter stay three", u"a   b", "a   b" + kBreak},
        {"backslash and braces", u"\\{}", "\\u92\\u123\\u125" + kBreak},
        {"U+FB2C decomposes into three", u"\uFB2C", "\\u1513\\u1468\\u1473" + kBreak},
        {"U+FB4B decomposes into two", u"\uFB4B", "\\u1493\\u1465" + kBreak},
        {"U+FB2E stays whole", u"\uFB2E", "\\u64302" + kBreak},
        {"DEL and five digits", u"\u007F\uFFFD", "\\u127\\u65533" + kBreak},
        {"empty text", u"", kBreak},
        {"a digit after an escape is kept apart by a space", u"\u05D01", "\\u1488 1" + kBreak},
        {"a digit after a brace", u"{5", "\\u123 5" + kBreak},
        {"a digit after a tab", u"\t7", "\\u9 7" + kBreak},
        {"a digit after a letter or a space needs nothing", u"a1 2", "a1 2" + kBreak},
    };
    for (const Case& c : cases) EXPECT_EQ(Body(c.text), c.body) << c.what;
}

// Text made of the classes whose output is longest for their input; run under the sanitizers, a
// bound pass that falls short would write past the body's buffer.
TEST(RtfTest, BoundHoldsForTheWidestClasses) {
    std::u16string text;
    for (int i = 0; i < 500; i++) text += u"{\uFB2C\uFFFD\u03E8 \r\\}\u0001\uFB4B";
    std::string body = Body(text);
    EXPECT_EQ(body.size(), 500 * (5 + 18 + 7 + 6 + 2 + 10 + 4 + 5 + 3 + 12) + 10);
    EXPECT_EQ(Document(nullptr, text), std::string(kRtfHeader) + body + "}\r\n");
}

TEST(RtfTest, CopyMakesOneDocument) {
    std::u16string text = u"\u05D0\r\n";
    EXPECT_EQ(Document(nullptr, text), std::string(kRtfHeader) + Body(text) + "}\r\n");
    std::string empty;
    EXPECT_EQ(Document(&empty, text), Document(nullptr, text)) << "an empty rich text is no document";
    std::string blank = " \r\n\t";
    EXPECT_EQ(Document(&blank, text), Document(nullptr, text)) << "nor is white space alone";
}

// The separator that opens an appended lesson's group, for the document's Hebrew font and red.
std::string Separator(unsigned font = 0, unsigned colour = 2, bool endParagraph = false) {
    char s[256];
    RtfSeparator(s, sizeof s, font, colour, endParagraph);
    return s;
}

TEST(RtfTest, AppendContinuesTheDocumentThere) {
    std::string first = Document(nullptr, u"\u05D0\r\n");
    std::u16string secondText = u"\u05D1\r\n";
    std::string second = Body(secondText);
    std::string head = first.substr(0, first.size() - 3);  // without "}\r\n"
    struct Case {
        const char* what;
        std::string old;
        std::string result;
    } cases[] = {
        {"onto an earlier Copy", first, head + Separator() + second + "}}\r\n"},
        {"onto trailing white space", first + " \t\r\n\r\n", head + Separator() + second + "}}\r\n"},
        {"onto a document not ending in a brace", "{\\rtf1 abc \r\n",
         "{\\rtf1{\\fonttbl{\\f0\\fcharset177\\cpg1255 David;}}{\\colortbl;\\red255\\green0\\blue0;} abc" +
             Separator(0, 1, true) + second + "}}\r\n"},
        {"onto another program's document", "{\\rtf1\\ansi Hello\\par}",
         "{\\rtf1{\\fonttbl{\\f0\\fcharset177\\cpg1255 David;}}{\\colortbl;\\red255\\green0\\blue0;}\\ansi "
         "Hello\\par" +
             Separator(0, 1) + second + "}}\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Document(&c.old, secondText), c.result) << c.what;

    // Twice in a row: one header, two groups, one closing, braces balanced.
    std::string twice = Document(&cases[0].result, secondText);
    EXPECT_EQ(twice, head + Separator() + second + "}" + Separator() + second + "}}\r\n");
    int depth = 0;
    for (size_t i = 0; i < twice.size(); i++) {
        if (twice[i] == '{') depth++;
        if (twice[i] == '}') depth--;
        EXPECT_TRUE(depth > 0 || i >= twice.size() - 3) << "the document closes only at its end";
    }
    EXPECT_EQ(depth, 0);
}

// A word processor's document has its own tables: the appended lesson uses a Hebrew font and a red
// found there, or adds its own after the last entries, and never takes another entry's number.
TEST(RtfTest, AppendFindsOrAddsItsFontAndColour) {
    std::u16string text = u"\u05D1\r\n";
    std::string body = Body(text);
    const std::string fonts = "{\\fonttbl{\\f0\\froman Times;}{\\f4\\fbidi \\fnil\\fcharset177 Frank;}}";
    const std::string fontsWithout = "{\\fonttbl{\\f0\\froman Times;}{\\f7{\\*\\panose 0}\\fswiss Arial;}}";
    const std::string colours = "{\\colortbl;\\red0\\green0\\blue255;\\red255\\green0\\blue0;}";
    struct Case {
        const char* what;
        std::string old;
        std::string result;
    } cases[] = {
        {"both found", "{\\rtf1" + fonts + colours + "\\pard x\\par}",
         "{\\rtf1" + fonts + colours + "\\pard x\\par" + Separator(4, 2) + body + "}}\r\n"},
        {"both added after the last entries",
         "{\\rtf1" + fontsWithout + "{\\colortbl;\\red0\\green0\\blue255;}x}",
         "{\\rtf1{\\fonttbl{\\f0\\froman Times;}{\\f7{\\*\\panose 0}\\fswiss "
         "Arial;}{\\f8\\fcharset177\\cpg1255 David;}}"
         "{\\colortbl;\\red0\\green0\\blue255;\\red255\\green0\\blue0;}x" +
             Separator(8, 2, true) + body + "}}\r\n"},
        {"a colour table added after the fonts", "{\\rtf1" + fonts + "x\\par }",
         "{\\rtf1" + fonts + "{\\colortbl;\\red255\\green0\\blue0;}x\\par " + Separator(4, 1) + body +
             "}}\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Document(&c.old, text), c.result) << c.what;
}

}  // namespace
