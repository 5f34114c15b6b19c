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

#include "platform/draw/canvas.h"
#include "platform/services/system.h"
#include "platform/window/window.h"
#include "shell/app_state.h"
#include "tests/shell/dialog_fixture.h"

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
    EXPECT_EQ(
        Opened(2),
        "https://orvendal.org/\nhttps://orvendal.org/cgi-bin/upgrade?p=arm/Kelvarin/Orvendal&v=1.84a\n");
}

TEST(LinkFont, UnderlinedHeavyTenPointsInTahomaWhenTheButtonSaysNothing) {
    FontSpec none = {};
    FontSpec link = LinkFontSpec(none, 96);
    EXPECT_EQ(link.height, -13);
    EXPECT_EQ(std::u16string(link.faceName), u"Tahoma");
    EXPECT_EQ(link.weight, 800);
    EXPECT_EQ(link.underline, 1);
    EXPECT_EQ(LinkFontSpec(none, 120).height, -16);
    FontSpec own = {u"David CLM", 15, 400, 0};
    link = LinkFontSpec(own, 96);
    EXPECT_EQ(link.height, 15);
    EXPECT_EQ(std::u16string(link.faceName), u"David CLM");
    EXPECT_EQ(link.weight, 800);
    EXPECT_EQ(link.underline, 1);
}

class AboutDialogTest : public DialogTest {
protected:
    PlatformFont* ButtonFont() { return reinterpret_cast<PlatformFont*>(Send(kIdLinkButton, WM_GETFONT)); }
};

TEST_F(AboutDialogTest, TheLinkButtonGetsItsFontAndFitsItsText) {
    ASSERT_NE(Open(kAboutDialogTemplate, AboutDialogProc, 0), nullptr);
    ASSERT_NE(AboutLinkFont, nullptr);
    EXPECT_EQ(ButtonFont(), AboutLinkFont);
    FontSpec spec = {};
    ASSERT_TRUE(GetFontSpec(AboutLinkFont, &spec));
    EXPECT_EQ(spec.underline, 1);
    EXPECT_EQ(spec.weight, 800);
    // The button is as large as its text in that font, and one edge more on each side.
    char16_t text[128];
    int length = GetDlgItemText(dialog, kIdLinkButton, text, 128);
    ASSERT_GT(length, 0);
    Canvas* canvas = CreateCanvas(1, 1);
    DeviceContext* dc = CreateDeviceContext(canvas, 0, 0, nullptr);
    SelectFont(dc, AboutLinkFont);
    TextSize size;
    GetTextExtentFit(dc, text, length, 0, nullptr, &size);
    SelectFont(dc, nullptr);
    DestroyDeviceContext(dc);
    DestroyCanvas(canvas);
    Rect r = Place(kIdLinkButton);
    EXPECT_EQ(r.right - r.left, size.cx + 2 * GetSystemMetrics(SM_CXEDGE));
    EXPECT_EQ(r.bottom - r.top, size.cy + 2 * GetSystemMetrics(SM_CYEDGE));

    // Drawn blue on white, focused or not.
    HeadlessSnapshot("about_dialog.png");  // for a person to look at
    Rect canvasRect;
    GetWindowRect(GetDlgItem(dialog, kIdLinkButton), &canvasRect);
    int blue = 0, other = 0;
    for (int32_t y = canvasRect.top; y < canvasRect.bottom; y++)
        for (int32_t x = canvasRect.left; x < canvasRect.right; x++) {
            Colour c = CanvasPixel(LayerCanvas(), x, y);
            if (c == Rgb(0, 0, 255))
                blue++;
            else if (RedOf(c) != GreenOf(c) || BlueOf(c) != 255)
                other++;  // neither white, blue nor a blend of the two
        }
    EXPECT_GT(blue, 10);
    EXPECT_EQ(other, 0);
}

// The link shows the keyboard's focus as a dark frame, once Tab has brought the focus there; until
// then the box keeps the focus itself, so that Enter is OK.
TEST_F(AboutDialogTest, TheLinkTakesTheFocusWithAFrameOnlyFromTab) {
    ASSERT_NE(Open(kAboutDialogTemplate, AboutDialogProc, 0), nullptr);
    PlatformWindow* link = GetDlgItem(dialog, kIdLinkButton);
    auto framePixels = [&] {
        Rect r;
        GetWindowRect(link, &r);
        int dark = 0;
        for (int32_t x = r.left + 1; x < r.right - 1; x++)
            dark += CanvasPixel(LayerCanvas(), x, r.top) == Rgb(0, 0, 0);
        return dark;
    };
    EXPECT_NE(GetFocus(), link);
    EXPECT_EQ(framePixels(), 0);
    SendMessage(dialog, WM_NEXTDLGCTL, 0, 0);  // Tab
    PumpMessages();
    EXPECT_EQ(GetFocus(), link);
    EXPECT_GT(framePixels(), 10);
}

TEST_F(AboutDialogTest, ADialogDestroyedWithoutOkOrCancelDeletesTheLinkFont) {
    ASSERT_NE(Open(kAboutDialogTemplate, AboutDialogProc, 0), nullptr);
    ASSERT_NE(AboutLinkFont, nullptr);
    DestroyWindow(dialog);
    EXPECT_EQ(AboutLinkFont, nullptr);
}

TEST_F(AboutDialogTest, OkAndCancelEndTheDialogAndDeleteTheLinkFont) {
    for (int id : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(id);
        ASSERT_NE(Open(kAboutDialogTemplate, AboutDialogProc, 0), nullptr);
        ASSERT_NE(AboutLinkFont, nullptr);
        SendMessage(dialog, WM_COMMAND, uintptr_t(id), 0);
        EXPECT_EQ(AboutLinkFont, nullptr);
        EXPECT_EQ(ButtonFont(), nullptr)
            << "the button went back to the dialog font before the link font went";
        EXPECT_FALSE(IsWindowVisible(dialog));
        PumpMessages();  // a repaint now must not touch the deleted font
        DestroyWindow(dialog);
        dialog = nullptr;
    }
}

TEST_F(OpenerTest, TheLinkButtonOpensTheHomePageOnlyWhenClicked) {
    ResetAppState();
    ResetHeadless(480, 640);
    ASSERT_EQ(StartWindowLayer(HeadlessBackend()), 0);
    DialogTemplate* tpl = LoadDialogTemplate(kAboutDialogTemplate);
    ASSERT_NE(tpl, nullptr);
    PlatformWindow* dialog = CreateDialogIndirectParam(tpl, nullptr, AboutDialogProc, 0);
    FreeDialogTemplate(tpl);
    ASSERT_NE(dialog, nullptr);
    PlatformWindow* link = GetDlgItem(dialog, kIdLinkButton);
    SendMessage(dialog, WM_COMMAND, uintptr_t(kIdLinkButton) | (uintptr_t(BN_SETFOCUS) << 16),
                intptr_t(link));
    SendDlgItemMessage(dialog, kIdLinkButton, BM_CLICK, 0, 0);
    PumpMessages();
    EXPECT_EQ(Opened(1), "https://orvendal.org/\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Opened(1), "https://orvendal.org/\n") << "the focus notification opened nothing";
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    DestroyWindow(dialog);
    StopWindowLayer();
}

}  // namespace
