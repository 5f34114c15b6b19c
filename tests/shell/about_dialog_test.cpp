// The About dialog and the web links: the escaping of the update address, the address handed to
// the browser, the link font and the dialog on the headless backend.
#include "shell/about_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/window/window.h"

namespace {

std::u16string Escaped(const char16_t* text, int cap = 200) {
    std::u16string out(size_t(cap), u'?');
    int n = EscapeUrlText(text, out.data(), cap);
    return n < 0 ? u"(too long) " + std::u16string(out.c_str()) : out.substr(0, size_t(n));
}

TEST(WebLinks, TheQueryEscapesAllButLettersDigitsDotsAndSlashes) {
    struct Case {
        const char16_t* text;
        const char16_t* escaped;
    } const cases[] = {
        {u"Kelvarin/Orvendal", u"Kelvarin/Orvendal"},
        {u"a b-c&d", u"a+b%2Dc%26d"},
        {u"Az09./", u"Az09./"},
        {u"_~%+?=", u"%5F%7E%25%2B%3F%3D"},
        {u"\u00E9\u05D0", u"%E9%5D0"},  // two hex digits at least
        {u"", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(Escaped(c.text), c.escaped);
    // What does not fit is refused, never written past the end.
    EXPECT_EQ(Escaped(u"a&b", 4), u"(too long) a");
    EXPECT_EQ(Escaped(u"abc", 4), u"abc");
}

TEST(WebLinks, TheUpdateAddressNamesTheProductAndTheVersion) {
    char16_t address[kUpdateAddressSize];
    int n = BuildUpdateAddress(address, kUpdateAddressSize);
    EXPECT_EQ(std::u16string(address),
              u"https://orvendal.org/cgi-bin/upgrade?p=arm/Kelvarin/Orvendal&v=" ORV_VERSION);
    EXPECT_EQ(n, int(std::u16string(address).size()));
    EXPECT_EQ(std::u16string(kVersionSuffix), u"&v=1.84a");
    EXPECT_EQ(BuildUpdateAddress(address, 30), -1);
}

// A stand-in browser that writes the address it was given into a file.
class OpenerTest : public testing::Test {
protected:
    std::string dir, script, out;
    void SetUp() override {
        char tmpl[] = "/tmp/orv-opener-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        script = dir + "/browser";
        out = dir + "/opened";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >>'" << out << "'\n";
        chmod(script.c_str(), 0755);
        SetWebOpener(script.c_str());
    }
    void TearDown() override {
        SetWebOpener(nullptr);
        unlink(out.c_str());
        unlink(script.c_str());
        rmdir(dir.c_str());
    }
    // What the browser was given, once it has written it (the opener is not waited for).
    std::string Opened(size_t lines = 1) {
        for (int i = 0; i < 200; i++) {
            std::ifstream in(out);
            std::stringstream s;
            s << in.rdbuf();
            std::string text = s.str();
            size_t count = 0;
            for (char c : text) count += c == '\n';
            if (count >= lines) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "(nothing opened)";
    }
};

TEST_F(OpenerTest, TheHomeAndUpdatePagesGoToTheBrowser) {
    OpenHomePage(nullptr);
    EXPECT_EQ(Opened(1), "https://orvendal.org/\n");
    OpenUpdatePage(nullptr);
    EXPECT_EQ(Opened(2), "https://orvendal.org/\nhttps://orvendal.org/cgi-bin/upgrade?p=arm/Kelvarin/Orvendal&v=1.84a\n");
}

}  // namespace
