// The search dialog over the running program on the headless backend: the keyboard picture's taps,
// the edit box's limit, typed and pasted Hebrew put in visual order, OK and Cancel; and the whole
// road from Alt+F3 to the hit on the screen.
#include "search/search_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/lettercode.h"
#include "platform/services/clipboard.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "search/search.h"
#include "search/search_text.h"
#include "tests/shell/program_fixture.h"

namespace {

constexpr char16_t kOnlyInLesson2[] = u"\u05D0\u05DE\u05E6\u05D0";         // reading order, once in lesson 2
constexpr char16_t kOnlyInLesson2Visual[] = u"\u05D0\u05E6\u05DE\u05D0";   // as stored
constexpr char16_t kInLessons5And6[] = u"\u05D1\u05E0\u05D9\u05D9\u05DF";  // once in 5, 6, 22, 44

class SearchDialogTest : public ProgramTest {
protected:
    void Open() {
        Start();
        dialog = OpenModeless();
        ASSERT_NE(dialog, nullptr);
        edit = GetDlgItem(dialog, kSearchEditId);
        ASSERT_NE(edit, nullptr);
        int32_t units = GetDialogBaseUnits();
        originX = (7 * (units & 0xFFFF)) / 4;
        originY = (71 * ((units >> 16) & 0xFFFF)) / 8;
    }
    // Template 115 as a modeless dialog over the main window, so that the test can work it.
    PlatformWindow* OpenModeless() {
        DialogTemplate* tpl = LoadDialogTemplate(kSearchDialogId);
        PlatformWindow* d = tpl ? CreateDialogIndirectParam(tpl, App.MainWindow, SearchDialog, 0) : nullptr;
        FreeDialogTemplate(tpl);
        return d;
    }
    void TearDown() override {
        if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
        ProgramTest::TearDown();
    }
    // A tap at the middle of the keyboard cell (row, column), in the dialog's client pixels.
    void TapCell(int row, int column) {
        int32_t x = originX + column * kKeyWidth + kKeyWidth / 2;
        int32_t y = originY + row * kKeyHeight + (row < 3 ? kKeyHeight : 20) / 2;
        SendMessage(dialog, WM_LBUTTONDOWN, 0, intptr_t(uint32_t(x) | uint32_t(y) << 16));
    }
    // Key k's cell: rows of nine, numbered from the right.
    void TapKey(int k) { TapCell((k - 1) / 9, 8 - (k - 1) % 9); }
    std::u16string Text() {
        char16_t buffer[64] = {};
        GetDlgItemText(dialog, kSearchEditId, buffer, 64);
        return buffer;
    }
    void SetText(const std::u16string& text) { SetDlgItemText(dialog, kSearchEditId, text.c_str()); }
    void Selection(uint32_t* start, uint32_t* end) {
        SendMessage(edit, EM_GETSEL, uintptr_t(start), intptr_t(end));
    }
    void Type(const std::u16string& text) {
        SetFocus(edit);
        for (char16_t c : text) SendMessage(edit, WM_CHAR, c, 0);
    }
    void Ok() { SendMessage(dialog, WM_COMMAND, IDOK, 0); }
    std::string Stored() const { return reinterpret_cast<const char*>(App.SearchString); }

    PlatformWindow* dialog = nullptr;
    PlatformWindow* edit = nullptr;
    int32_t originX = 0, originY = 0;
};

TEST_F(SearchDialogTest, KeysOneTwoThreeComeOutInVisualOrderWithTheCaretAtTheLeft) {
    Open();
    EXPECT_EQ(Text(), u"");
    TapKey(1);
    TapKey(2);
    TapKey(3);
    EXPECT_EQ(Text(), u"\u05D2\u05D1\u05D0") << "key 3's letter first, key 1's last";
    uint32_t start = 9, end = 9;
    Selection(&start, &end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
    TapKey(27);
    TapKey(12);
    TapKey(10);
    EXPECT_EQ(Text().substr(0, 3), u"\u05D9\u05DA\u05EA") << "key 12 is final kaf, key 27 tav";
}

TEST_F(SearchDialogTest, TheBottomRowAndTheCellsOutsideTheKeys) {
    Open();
    struct Case {
        int32_t x, y;
        int key;
    };
    const Case kCases[] = {
        {0, 0, 9},
        {152, 0, 1},
        {16, 24, 9},
        {17, 25, 17},
        {152, 74, 19},
        {0, 74, 27},
        {34, 75, 0},
        {118, 94, 0},
        {0, 75, kKeyErase},
        {33, 94, kKeyErase},
        {119, 80, kKeyQuestion},
        {135, 94, kKeyQuestion},
        {136, 80, kKeyStar},
        {152, 90, kKeyStar},
        {154, 10, kNoKey},
        {10, 95, kNoKey},
        {-1, 10, kNoKey},
        {10, -1, kNoKey},
        // The picture's last pixel column is its right edge, not a tenth column of keys.
        {153, 0, kNoKey},
        {153, 30, kNoKey},
        {153, 74, kNoKey},
        {153, 80, kNoKey},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(KeyAtPoint(dialog, originX + c.x, originY + c.y), c.key) << c.x << "," << c.y;
    TapCell(3, 4);
    TapKey(5);
    TapCell(3, 2);
    SendMessage(dialog, WM_LBUTTONDOWN, 0, intptr_t(uint32_t(originX) | uint32_t(originY - 3) << 16));
    EXPECT_EQ(Text(), u" \u05D4 ");
    InsertKey(dialog, kKeyErase + 1);
    InsertKey(dialog, -1);
    EXPECT_EQ(Text(), u" \u05D4 ");
}

// Taps alone type a word, take back a wrong letter and add the search signs; the erase key takes
// the letter typed last (right of the caret), a selection, or at the end the letter before it.
TEST_F(SearchDialogTest, TapsTypeEraseAndTypeTheSearchSigns) {
    Open();
    TapKey(1);
    TapKey(2);
    EXPECT_EQ(Text(), u"\u05D1\u05D0");
    TapCell(3, 0);
    EXPECT_EQ(Text(), u"\u05D0") << "the second letter, typed by mistake, is gone";
    TapKey(3);
    TapCell(3, 7);
    TapCell(3, 8);
    EXPECT_EQ(Text(), u"*?\u05D2\u05D0");
    TapCell(3, 1);
    EXPECT_EQ(Text(), u"?\u05D2\u05D0");
    uint32_t start = 9, end = 9;
    Selection(&start, &end);
    EXPECT_EQ(end, 0u) << "the caret stays at the left, where the next key goes";

    SetText(u"\u05D0\u05D1\u05D2");  // taken as pasted: turned into visual order
    std::u16string three = Text();
    ASSERT_EQ(three.size(), 3u);
    SendMessage(edit, EM_SETSEL, 3, 3);
    TapCell(3, 0);
    EXPECT_EQ(Text(), three.substr(0, 2)) << "at the end, the letter before the caret";
    SendMessage(edit, EM_SETSEL, 0, -1);
    TapCell(3, 0);
    EXPECT_EQ(Text(), u"");
    TapCell(3, 0);
    EXPECT_EQ(Text(), u"") << "nothing to erase";
}

TEST_F(SearchDialogTest, ThePictureLiesWhereTheTapsAreRead) {
    Open();
    Feed("wait 10\n");
    // The keyboard's frame: black at its top-left corner and along the top, white inside a key.
    int32_t x = originX, y = originY;
    ClientToScreen(dialog, &x, &y);
    Canvas* canvas = LayerCanvas();
    EXPECT_EQ(CanvasPixel(canvas, x, y), Rgb(0, 0, 0));
    EXPECT_EQ(CanvasPixel(canvas, x + 153, y + 30), Rgb(0, 0, 0)) << "the right edge";
    EXPECT_EQ(CanvasPixel(canvas, x + 1, y + 1), Rgb(255, 255, 255));
    EXPECT_EQ(CanvasPixel(canvas, x + 17, y + 10), Rgb(0, 0, 0)) << "the line between keys 9 and 8";
    Feed("snapshot search_dialog.png\n");
}

TEST_F(SearchDialogTest, ATapReplacesTheSelectionAndTheThirtyFourthCharacterIsRefused) {
    Open();
    Type(u"\u05D0\u05D1\u05D2");
    SendMessage(edit, EM_SETSEL, 1, 2);
    TapKey(4);
    EXPECT_EQ(Text(), u"\u05D2\u05D3\u05D0");
    std::u16string full(kSearchTextLimit, u'\u05D0');
    SetText(full);
    SendMessage(edit, EM_SETSEL, 5, 5);
    TapKey(2);
    EXPECT_EQ(Text(), full);
    uint32_t start = 0, end = 0;
    Selection(&start, &end);
    EXPECT_EQ(start, 5u) << "nothing typed, the caret stays";
    Type(u"\u05D1");
    EXPECT_EQ(Text(), full) << "nor from the keyboard";
    SendMessage(edit, EM_SETSEL, 5, 6);
    TapKey(2);
    EXPECT_EQ(Text(), full.substr(0, 5) + u"\u05D1" + full.substr(6))
        << "a full box's selection can be replaced";
    Selection(&start, &end);
    EXPECT_EQ(end, 5u) << "the caret before the key typed";
}

TEST_F(SearchDialogTest, OpeningShowsTheStoredStringForTheFont) {
    Start();
    std::memcpy(App.SearchString, "abc d", 6);
    struct Case {
        int32_t alef;
        uint32_t reverse;
        const char16_t* shown;
    };
    const Case kCases[] = {
        {1488, 0, u"\u05D0\u05D1\u05D2 \u05D3"},
        {1488, kFlagReverse, u"\u05D3 \u05D2\u05D1\u05D0"},
        {224, 0, u"\u00E0\u00E1\u00E2 \u00E3"},
        {97, kFlagReverse, u"abc d"},
    };
    uint32_t flags = App.Flags;
    for (const Case& c : kCases) {
        App.FontAsciiBase = c.alef;
        App.Flags = (flags & ~kFlagReverse) | c.reverse;
        dialog = OpenModeless();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Text(), c.shown) << c.alef << " " << c.reverse;
        DestroyWindow(dialog);
        dialog = nullptr;
    }
    App.FontAsciiBase = 1488;
    App.Flags = flags;
}

TEST_F(SearchDialogTest, OkWithAnEmptyBoxEmptiesTheStringAndClosesWithoutSearching) {
    Open();
    std::memcpy(App.SearchString, "abc", 4);
    SetText(u"");
    Ok();
    EXPECT_EQ(Stored(), "");
    EXPECT_FALSE(IsWindowVisible(dialog)) << "ended";
    EXPECT_EQ(MessageBoxCount(), 0);
    EXPECT_EQ(App.Lesson, kThisWeekLesson);
}

TEST_F(SearchDialogTest, OkWithNoHitKeepsTheDialogOpenWithAllItsTextSelected) {
    Open();
    // Text set into the box (not pasted from the clipboard) is taken as it stands, in the box's order.
    SetText(u"\u05E9\u05DC\u05D5\u05DD\u05E9\u05DC\u05D5\u05DD");
    SendMessage(edit, EM_SETSEL, 2, 2);
    QueueMessageBoxAnswer(IDOK);
    Ok();
    ASSERT_EQ(MessageBoxCount(), 1);
    EXPECT_STREQ(MessageBoxAt(0)->text, "Not Found!");
    EXPECT_TRUE(IsWindowVisible(dialog));
    uint32_t start = 9, end = 9;
    Selection(&start, &end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 8u);
    EXPECT_EQ(Stored(), "zmfnzmfn") << "stored even without a hit";
    SipShowIM(SIPF_ON);
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(HeadlessState().textInput, 0) << "the input panel is down after the dialog";
    EXPECT_EQ(Stored(), "zmfnzmfn") << "Cancel leaves it";
}

TEST_F(SearchDialogTest, AWordTypedInReadingOrderIsFound) {
    Open();
    Type(kOnlyInLesson2);
    EXPECT_EQ(Text(), kOnlyInLesson2Visual);
    Ok();
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(App.Lesson, 2);
    EXPECT_EQ(MessageBoxCount(), 0);
}

TEST_F(SearchDialogTest, TypedSpacesWildcardsAndNumbersKeepTheirPlaces) {
    Open();
    Type(u"\u05D0 12 \u05D1*?");
    EXPECT_EQ(Text(), u"?*\u05D1 12 \u05D0");
    Type(u"\u05B0");  // a vowel point cannot be stored
    EXPECT_EQ(Text(), u"?*\u05D1 12 \u05D0");
}

TEST_F(SearchDialogTest, AWordPastedInReadingOrderIsFound) {
    Open();
    // With points and surrounding white space, as it might come from another program.
    const char16_t pasted[] = u" \u05D0\u05B6\u05DE\u05B0\u05E6\u05B8\u05D0\n";
    ASSERT_NE(OpenClipboard(App.MainWindow), 0);
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, pasted, sizeof pasted);
    CloseClipboard();
    SetFocus(edit);
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(), kOnlyInLesson2Visual);
    Ok();
    EXPECT_EQ(App.Lesson, 2);
    ASSERT_NE(OpenClipboard(App.MainWindow), 0);
    EmptyClipboard();
    CloseClipboard();
}

// What the box puts back itself is in its own (visual) order already: its undo, and a paste of what
// it cut or copied, are not taken for reading-order text from outside and turned round.
TEST_F(SearchDialogTest, UndoAndTheBoxsOwnCutAndPasteKeepItsOrder) {
    Open();
    Type(kOnlyInLesson2);
    ASSERT_EQ(Text(), kOnlyInLesson2Visual);
    struct Step {
        const char* what;
        std::vector<uint32_t> messages;  // each sent with the whole text selected first
    } steps[] = {
        {"delete, then undo", {WM_CLEAR, WM_UNDO}},
        {"cut, then undo", {WM_CUT, WM_UNDO}},
        {"cut, then paste", {WM_CUT, WM_PASTE}},
        {"copy, then paste over it", {WM_COPY, WM_PASTE}},
        {"undo, redo and undo a paste over it", {WM_COPY, WM_PASTE, WM_UNDO, WM_UNDO, WM_UNDO}},
    };
    for (const Step& step : steps) {
        for (uint32_t m : step.messages) {
            SendMessage(edit, EM_SETSEL, 0, -1);
            SendMessage(edit, m, 0, 0);
        }
        EXPECT_EQ(Text(), kOnlyInLesson2Visual) << step.what;
    }
    Ok();
    EXPECT_EQ(App.Lesson, 2) << "the stored string is the word as typed";
}

// A verse pasted with its points keeps as many letters as the box holds once the points are gone,
// from its reading start: the first five words of Genesis are 43 units with points, 25 without.
TEST_F(SearchDialogTest, APastedVerseLosesItsPointsBeforeTheLimitIsApplied) {
    const std::u16string pointed =
        u"\u05D1\u05B0\u05BC\u05E8\u05B5\u05D0\u05E9\u05B4\u05C1\u05D9\u05EA "
        u"\u05D1\u05B8\u05BC\u05E8\u05B8\u05D0 "
        u"\u05D0\u05B1\u05DC\u05B9\u05D4\u05B4\u05D9\u05DD \u05D0\u05B5\u05EA "
        u"\u05D4\u05B7\u05E9\u05B8\u05BC\u05C1\u05DE\u05B7\u05D9\u05B4\u05DD";
    const std::u16string letters =
        u"\u05D1\u05E8\u05D0\u05E9\u05D9\u05EA \u05D1\u05E8\u05D0 \u05D0\u05DC\u05D4\u05D9\u05DD "
        u"\u05D0\u05EA "
        u"\u05D4\u05E9\u05DE\u05D9\u05DD";
    ASSERT_EQ(pointed.size(), 43u);
    ASSERT_EQ(letters.size(), 25u);
    Open();
    ASSERT_NE(OpenClipboard(App.MainWindow), 0);
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, pointed.c_str(), (pointed.size() + 1) * sizeof(char16_t));
    CloseClipboard();
    SetFocus(edit);
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(), std::u16string(letters.rbegin(), letters.rend())) << "all 25, in visual order";

    // Where only a few fit, they are the verse's first letters.
    SetText(
        u"\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0"
        u"\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0");
    SendMessage(edit, EM_SETSEL, 0, 0);
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text().substr(0, 3), u"\u05D0\u05E8\u05D1") << "the first three letters, in visual order";
    EXPECT_EQ(Text().size(), 33u);
    ASSERT_NE(OpenClipboard(App.MainWindow), 0);
    EmptyClipboard();
    CloseClipboard();
}

TEST_F(SearchDialogTest, AltF3ATypedWordAndEnterShowTheHitAndF3GoesOn) {
    Start();
    std::string script = "key alt+F3\ntext ";
    char utf8[64];
    Utf16ToUtf8(kInLessons5And6, utf8, sizeof utf8);
    script += utf8;
    script += "\nkey Enter\n";
    Feed(script.c_str());
    EXPECT_EQ(App.Lesson, 5);
    const ArticleView* v = View();
    ASSERT_NE(v->selEnd, 0);
    char16_t visual[8];
    VisualSearchText(kInLessons5And6, 1488, visual, 8);
    EncodeSearchText(visual);
    std::string word = Stored();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v->text) + v->selStart, v->selEnd - v->selStart),
              word);
    // The banner is back on the screen after the dialog's closing repainted the view.
    EXPECT_EQ(CanvasPixel(LayerCanvas(), v->x + v->width / 2, v->y + v->height - 3), Rgb(255, 0, 0));
    Feed("snapshot search_dialog_hit.png\nkey F3\n");
    EXPECT_EQ(App.Lesson, 6);
}

}  // namespace

namespace {

TEST_F(SearchDialogTest, CtrlVInTheDialogPastesAWordInReadingOrder) {
    Start();
    const char16_t pasted[] = u"\u05D0\u05DE\u05E6\u05D0";
    ASSERT_NE(OpenClipboard(App.MainWindow), 0);
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, pasted, sizeof pasted);
    CloseClipboard();
    Feed("key alt+F3\nkey ctrl+v\nkey Enter\n");
    EXPECT_EQ(App.Lesson, 2);
    ASSERT_NE(OpenClipboard(App.MainWindow), 0);
    EmptyClipboard();
    CloseClipboard();
}

}  // namespace
