// The clipboard's portable semantics: open/close, emptying, formats replacing one another, copies
// that outlive the caller's buffer, registered names, and reads of another program's data through a
// backend (a fake one here) that stop being used once the program writes its own.
#include "platform/services/clipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/services/clipboard_backend.h"

namespace {

// Leaves the clipboard closed and empty, with no backend.
void ResetClipboard() {
    SetClipboardBackend(nullptr);
    CloseClipboard();
    ASSERT_NE(OpenClipboard(nullptr), 0);
    EmptyClipboard();
    CloseClipboard();
}

std::string Bytes(const void* p, size_t n) {
    return p ? std::string(static_cast<const char*>(p), n) : std::string("<none>");
}

TEST(Clipboard, CallsNeedItOpenAndOpenIsNotNested) {
    ResetClipboard();
    EXPECT_EQ(EmptyClipboard(), 0);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, u"a", 4), 0);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT, nullptr), nullptr);
    EXPECT_EQ(CloseClipboard(), 0);
    ASSERT_NE(OpenClipboard(nullptr), 0);
    EXPECT_EQ(OpenClipboard(nullptr), 0);
    EXPECT_NE(CloseClipboard(), 0);
}

TEST(Clipboard, KeepsACopyFollowedByZerosAndEmptyRemovesEveryFormat) {
    ResetClipboard();
    uint32_t rtf = RegisterClipboardFormat(u"Rich Text Format");
    char16_t* text = static_cast<char16_t*>(malloc(6));
    memcpy(text, u"ab", 6);
    const char rich[] = {'{', '\\', 'r', 't', 'f', '}'};  // no terminator of its own
    ASSERT_NE(OpenClipboard(nullptr), 0);
    ASSERT_NE(EmptyClipboard(), 0);
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, text, 6), 0);
    ASSERT_NE(SetClipboardData(rtf, rich, sizeof rich), 0);
    CloseClipboard();
    free(text);  // the clipboard took a copy

    EXPECT_NE(IsClipboardFormatAvailable(CF_UNICODETEXT), 0);
    EXPECT_NE(IsClipboardFormatAvailable(rtf), 0);
    ASSERT_NE(OpenClipboard(nullptr), 0);
    size_t n = 0;
    const char16_t* got = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT, &n));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(std::u16string(got), u"ab");
    const char* r = static_cast<const char*>(GetClipboardData(rtf, &n));
    EXPECT_EQ(n, sizeof rich);
    EXPECT_STREQ(r, "{\\rtf}");  // readable up to a terminator the writer did not give
    EXPECT_EQ(GetClipboardData(rtf + 1, &n), nullptr);
    EXPECT_EQ(n, 0u);

    // Setting a format again replaces only that one; emptying removes all.
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, u"xyz", 8), 0);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT, nullptr))), u"xyz");
    EXPECT_NE(GetClipboardData(rtf, nullptr), nullptr);
    ASSERT_NE(EmptyClipboard(), 0);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT, nullptr), nullptr);
    EXPECT_EQ(IsClipboardFormatAvailable(rtf), 0);
    // An empty entry is data of size 0, not missing data; a null pointer with a size is refused.
    EXPECT_NE(SetClipboardData(rtf, nullptr, 0), 0);
    EXPECT_NE(GetClipboardData(rtf, &n), nullptr);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr, 4), 0);
    EXPECT_EQ(SetClipboardData(0, "x", 1), 0);
    CloseClipboard();
}

// A block handed over is kept as it is, with the two zero bytes written after it, and freed by the
// clipboard in every case: when replaced, when emptied, and when refused (the sanitizer builds
// report a block lost or freed twice).
TEST(Clipboard, KeepsAHandedOverBlockAndFreesItInEveryCase) {
    ResetClipboard();
    uint32_t rtf = RegisterClipboardFormat(u"Rich Text Format");
    auto block = [](const char* s) {
        size_t n = strlen(s);
        char* b = static_cast<char*>(malloc(n + 2));
        memcpy(b, s, n);
        b[n] = b[n + 1] = 'x';  // not zero: the clipboard writes the zeros
        return b;
    };
    EXPECT_EQ(SetClipboardBlock(rtf, block("{\\rtf}"), 6), 0) << "refused while closed";
    ASSERT_NE(OpenClipboard(nullptr), 0);
    EXPECT_EQ(SetClipboardBlock(0, block("a"), 1), 0) << "refused for format 0";
    char* first = block("{\\rtf}");
    ASSERT_NE(SetClipboardBlock(rtf, first, 6), 0);
    size_t n = 0;
    EXPECT_EQ(GetClipboardData(rtf, &n), first) << "kept without a copy";
    EXPECT_EQ(n, 6u);
    EXPECT_STREQ(static_cast<const char*>(GetClipboardData(rtf, nullptr)), "{\\rtf}");
    ASSERT_NE(SetClipboardBlock(rtf, block("{\\rtf1}"), 7), 0);
    EXPECT_STREQ(static_cast<const char*>(GetClipboardData(rtf, nullptr)), "{\\rtf1}");
    ASSERT_NE(EmptyClipboard(), 0);
    EXPECT_EQ(GetClipboardData(rtf, nullptr), nullptr);
    CloseClipboard();
}

TEST(Clipboard, RegisteredFormatsAreStablePerExactName) {
    uint32_t a = RegisterClipboardFormat(u"Rich Text Format");
    uint32_t b = RegisterClipboardFormat(u"Some Other Format");
    EXPECT_GE(a, kFirstRegisteredClipboardFormat);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegisterClipboardFormat(u"Rich Text Format"), a);
    EXPECT_NE(RegisterClipboardFormat(u"rich text format"), a);
    EXPECT_EQ(RegisterClipboardFormat(u""), 0u);
    EXPECT_EQ(RegisterClipboardFormat(nullptr), 0u);
    char16_t name[8];
    EXPECT_EQ(GetClipboardFormatName(a, name, 8), 7);
    EXPECT_EQ(std::u16string(name), u"Rich Te");
    EXPECT_EQ(GetClipboardFormatName(CF_UNICODETEXT, name, 8), 0);
}

// A backend standing for the system clipboard with another program's text on it.
struct FakeSystem {
    int foreign = 1;
    int fetches = 0;
    int publishes = 0;
    std::string text;  // what the other program offers as CF_UNICODETEXT bytes
};
FakeSystem Fake;

const ClipboardBackend kFake = {
    "fake",
    [] {
        Fake.publishes++;
        Fake.foreign = 0;
    },
    [] { return Fake.foreign; },
    [](uint32_t format, void** data, size_t* size) {
        Fake.fetches++;
        if (format != CF_UNICODETEXT) return -1;
        *data = malloc(Fake.text.size());
        memcpy(*data, Fake.text.data(), Fake.text.size());
        *size = Fake.text.size();
        return 0;
    },
    [](uint32_t format) { return format == CF_UNICODETEXT ? 1 : 0; },
};

TEST(Clipboard, ReadsAnotherProgramsDataOncePerOpenAndPublishesOwnOnClose) {
    ResetClipboard();
    Fake = {};
    Fake.text = std::string("h\0i\0\0\0", 6);
    SetClipboardBackend(&kFake);
    EXPECT_NE(IsClipboardFormatAvailable(CF_UNICODETEXT), 0);
    EXPECT_EQ(IsClipboardFormatAvailable(RegisterClipboardFormat(u"Rich Text Format")), 0);
    ASSERT_NE(OpenClipboard(nullptr), 0);
    size_t n = 0;
    const void* a = GetClipboardData(CF_UNICODETEXT, &n);
    EXPECT_EQ(Bytes(a, n), Fake.text);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT, nullptr), a);  // the same buffer while open
    EXPECT_EQ(Fake.fetches, 1);
    EXPECT_EQ(GetClipboardData(RegisterClipboardFormat(u"Rich Text Format"), nullptr), nullptr);
    CloseClipboard();
    EXPECT_EQ(Fake.publishes, 0);  // reading changes nothing

    // Writing: reads see the program's own contents at once, and closing publishes them.
    ASSERT_NE(OpenClipboard(nullptr), 0);
    EmptyClipboard();
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT, nullptr), nullptr);
    SetClipboardData(CF_UNICODETEXT, u"mine", 10);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT, nullptr))), u"mine");
    CloseClipboard();
    EXPECT_EQ(Fake.publishes, 1);
    size_t own = 0;
    EXPECT_NE(ClipboardOwnData(CF_UNICODETEXT, &own), nullptr);
    EXPECT_EQ(own, 10u);
    uint32_t formats[4];
    EXPECT_EQ(ClipboardOwnFormats(formats, 4), 1);
    EXPECT_EQ(formats[0], CF_UNICODETEXT);

    // Another program takes the clipboard back: its data is read again.
    Fake.foreign = 1;
    ASSERT_NE(OpenClipboard(nullptr), 0);
    EXPECT_EQ(Bytes(GetClipboardData(CF_UNICODETEXT, &n), n), Fake.text);
    CloseClipboard();
    SetClipboardBackend(nullptr);
}

}  // namespace
