// Copy and Append on the clipboard (its in-memory store): what each leaves there in plain text and
// in rich text, appending to nothing, to another program's data, to an earlier Copy and twice in a
// row; and the commands of the running reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "export/plain_text.h"
#include "export/rtf.h"
#include "platform/services/clipboard.h"
#include "tests/shell/program_fixture.h"

namespace {

// Tests of what Copy and Append leave on the clipboard. Small helpers open, empty, fill and read
// the store directly, and each test compares the plain text and rich text held there with what
// RtfBody, kRtfHeader, RtfSeparator and MakeDesktopLines give for the same lesson. Mode 0 of
// PutPlainText and PutRtf replaces every format, while mode 1 adds to the data already there. The
// fixture resets the program's state and empties the clipboard before and after each test, so
// every test starts from an empty store.
uint32_t RichText() {
    return RegisterClipboardFormat(kRichTextFormatName);
}

// ASSERT_TRUE in a void helper returns only from the helper, so a failed open leaves the calling
// test running.
void Clear() {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
}

// Emptying first leaves the given format as the only one held; size is in bytes, so a char16_t
// string counts two per unit plus its terminator.
void Put(uint32_t format, const void* data, size_t size) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(format, data, size);
    CloseClipboard();
}

// The clipboard's data of a format as bytes (empty when there is none), and whether it is there.
std::string Held(uint32_t format, bool* there = nullptr) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
    // void.
    EXPECT_TRUE(OpenClipboard(nullptr));
    size_t size = 0;
    const void* data = GetClipboardData(format, &size);
    std::string s = data ? std::string(static_cast<const char*>(data), size) : "";
    if (there) *there = data != nullptr;
    CloseClipboard();
    return s;
}

// For "one\r\n" the store holds 12 bytes, which is six units; the check requires the last unit to
// be zero, and that unit is dropped, leaving five.
std::u16string HeldText() {
    std::string bytes = Held(CF_UNICODETEXT);
    EXPECT_EQ(bytes.size() % 2, 0u);
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string(2, '\0')) << "the zero unit is part of the text";
    std::u16string text(bytes.size() / 2, 0);
    std::memcpy(text.data(), bytes.data(), bytes.size());
    return text.substr(0, text.size() - 1);
}

// RtfBody returns heap memory that the caller must free; it is copied into the string first.
std::string RtfFor(const std::u16string& text) {
    char* body = RtfBody(text.c_str());
    std::string s = body;
    std::free(body);
    return s;
}

// The separator that opens an appended lesson's group, for the document's Hebrew font and red.
std::string Separator(unsigned font = 0, unsigned colour = 2, bool endParagraph = false) {
    char s[256];
    RtfSeparator(s, sizeof s, font, colour, endParagraph);
    return s;
}

// The plain text the clipboard gets beside the rich text: LF line ends, no spaces at line ends.
std::u16string DesktopLines(std::u16string text) {
    // MakeDesktopLines edits in place and can shorten the text, so c_str() cuts the result at its
    // new zero unit.
    MakeDesktopLines(text.data());
    return text.c_str();
}

class ClipboardPutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppState();
        Clear();
    }
    void TearDown() override { Clear(); }  // the store gives its entries back only when emptied
};

TEST_F(ClipboardPutTest, ReadClipboardCopiesTheDataWithoutItsTerminator) {
    // 12 bytes hold "ab", a zero unit, "cd" and the terminator; ReadClipboard stops at the first
    // zero, so it gives 4 bytes.
    Put(CF_UNICODETEXT, u"ab\0cd", 12);
    size_t size = 99;
    uint8_t* copy = ReadClipboard(CF_UNICODETEXT, &size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(size, 4u) << "up to the first zero unit";
    EXPECT_EQ(std::memcmp(copy, u"ab", 4), 0);
    std::free(copy);
    // Rich text follows the same rule: the 7 bytes before the embedded zero are kept and "junk" is
    // not.
    Put(RichText(), "{\\rtf1}\0junk", 12);
    copy = ReadClipboard(RichText(), &size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy), size), "{\\rtf1}");
    std::free(copy);
    // size was left at 4 by the previous read; a read that finds nothing sets it back to 0.
    EXPECT_EQ(ReadClipboard(CF_UNICODETEXT, &size), nullptr) << "the text went with the Put";
    EXPECT_EQ(size, 0u);
}

TEST_F(ClipboardPutTest, PlainTextCopyAndAppend) {
    Put(RichText(), "{\\rtf1 x}", 9);
    ASSERT_EQ(PutPlainText(u"one\r\n", 0), 0);
    bool there = true;
    Held(RichText(), &there);
    EXPECT_FALSE(there) << "Copy replaces every format";
    EXPECT_EQ(HeldText(), u"one\r\n");

    ASSERT_EQ(PutPlainText(u"two\r\n", 1), 0);
    ASSERT_EQ(PutPlainText(u"two\r\n", 1), 0);
    EXPECT_EQ(HeldText(), u"one\r\ntwo\r\ntwo\r\n") << "twice in a row, no separator";

    Clear();
    ASSERT_EQ(PutPlainText(u"one\r\n", 1), 0);
    EXPECT_EQ(HeldText(), u"one\r\n") << "Append to nothing is a Copy";

    Put(RichText(), "{\\rtf1 x}", 9);
    ASSERT_EQ(PutPlainText(u"one\r\n", 1), 0);
    EXPECT_EQ(HeldText(), u"one\r\n") << "rich text alone is no text to append to";

    // 30 bytes are 14 units and the zero unit; the append drops that zero before adding the new
    // text.
    Put(CF_UNICODETEXT, u"someone else's", 30);
    ASSERT_EQ(PutPlainText(u"one\r\n", 1), 0);
    EXPECT_EQ(HeldText(), u"someone else'sone\r\n");
}

TEST_F(ClipboardPutTest, RichTextCopyAndAppend) {
    std::u16string first = u"\u05D0 b\r\n\r\n", second = u"\u05D1\r\n";
    Put(CF_UNICODETEXT, u"old", 8);
    ASSERT_EQ(PutRtf(first.c_str(), 0), 0);
    std::string copy = Held(RichText());
    EXPECT_EQ(copy, kRtfHeader + RtfFor(first) + "}\r\n");
    EXPECT_EQ(HeldText(), u"\u05D0 b\n\n") << "the same lesson as text; the old text is gone";

    ASSERT_EQ(PutRtf(second.c_str(), 1), 0);
    // The append cuts "}\r\n" off the end, opens a group with the separator, adds the body, closes
    // the group and the document with "}}\r\n".
    std::string once = copy.substr(0, copy.size() - 3) + Separator() + RtfFor(second) + "}}\r\n";
    EXPECT_EQ(Held(RichText()), once);
    EXPECT_EQ(HeldText(), u"\u05D0 b\n\n\u05D1\n");

    ASSERT_EQ(PutRtf(second.c_str(), 1), 0);
    EXPECT_EQ(Held(RichText()), once.substr(0, once.size() - 3) + Separator() + RtfFor(second) + "}}\r\n")
        << "each appended lesson is a group of its own";

    Clear();
    ASSERT_EQ(PutRtf(second.c_str(), 1), 0);
    EXPECT_EQ(Held(RichText()), kRtfHeader + RtfFor(second) + "}\r\n") << "Append to nothing is a Copy";

    Put(RichText(), "{\\rtf1 theirs\r\n", 15);
    ASSERT_EQ(PutRtf(second.c_str(), 1), 0);
    // The foreign document has no tables, so a font table and a red are inserted after "{\rtf1";
    // red is colour 1 there, and the separator also ends the open paragraph.
    EXPECT_EQ(Held(RichText()),
              "{\\rtf1{\\fonttbl{\\f0\\fcharset177\\cpg1255 David;}}{\\colortbl;\\red255\\green0\\blue0;}"
              " theirs" +
                  Separator(0, 1, true) + RtfFor(second) + "}}\r\n")
        << "a document not ending in a brace keeps all of itself; a font and a red are added to it";
    EXPECT_EQ(HeldText(), u"\u05D1\n");
}

TEST_F(ClipboardPutTest, ExportLessonChoosesByTheLetterCode) {
    // Style 0x92, indent 0, text "ab" with its terminator, then the end marker and the trailing
    // zero.
    uint8_t lesson[] = {0x92, 0, 'a', 'b', 0, 0, 0};
    ArticleView view = {};
    ExportLesson(nullptr, 0);
    ExportLesson(&view, 0);
    bool there = true;
    Held(CF_UNICODETEXT, &there);
    EXPECT_FALSE(there) << "no view or no text: nothing happens";

    view.text = lesson;
    // With letter code 224, 'a' and 'b' become U+00E0 and U+00E1, and no rich text is put.
    App.FontAsciiBase = 224;
    ExportLesson(&view, 0);
    EXPECT_EQ(HeldText(), u"\u00E0\u00E1\n\n") << "LF line ends on the clipboard";
    Held(RichText(), &there);
    EXPECT_FALSE(there);

    // 1488 is a Unicode font, so the stored visual order "ab" is reversed into reading order.
    App.FontAsciiBase = 1488;
    ExportLesson(&view, 0);
    EXPECT_EQ(HeldText(), u"\u05D1\u05D0\n\n") << "reading order for a Unicode font";
    EXPECT_EQ(Held(RichText()),
              kRtfHeader + std::string("\\u1489\\u1488") + "\\par\\par\r\n\\par\\par\r\n}\r\n");
}

TEST_F(ProgramTest, CtrlCAndCtrlECopyAndAppendTheLessonShown) {
    Start();
    Clear();
    ASSERT_NE(App.View->text, nullptr);
    // The expected data is built from the same lesson text the program exports for the view shown
    // after Start.
    char16_t* text = BuildExportText(App.View->text, kLessonUntilEndMarker);
    ASSERT_NE(text, nullptr);
    std::u16string lesson = text;
    std::string document = kRtfHeader + RtfFor(lesson) + "}\r\n";
    std::free(text);

    Feed("key ctrl+C\n");
    EXPECT_EQ(Held(RichText()), document);
    EXPECT_EQ(HeldText(), DesktopLines(lesson));
    Feed("key ctrl+E\n");
    EXPECT_EQ(Held(RichText()),
              document.substr(0, document.size() - 3) + Separator() + RtfFor(lesson) + "}}\r\n");
    EXPECT_EQ(HeldText(), DesktopLines(lesson) + DesktopLines(lesson));
    Clear();
}

}  // namespace
