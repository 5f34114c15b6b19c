// The controls in a dialog, driven by messages, keys and taps: the list box (sorting, prefix search
// and selection, notifications, scrolling), the edit box (limit, selection replacement, undo,
// clipboard, keys, wrapping and scrolling), the owner-drawn button, statics and the scroll bar.
#include "platform/window/controls.h"

#include "platform/services/clipboard.h"
#include "tests/platform/window/dialog_fixture.h"

namespace {

// Fixture for the control tests: each test gets the main window and wires its own `run` into gRun,
// so that StepDialogProc records into this fixture's `run`.
class ControlsTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        // The HeadlessRun after MainWindow lets the main window settle before any dialog opens.
        main = MainWindow();
        HeadlessRun();
        // StepDialogProc ignores every message while gRun is null, so this must be set before Open
        // creates a dialog.
        gRun = &run;
    }
    void TearDown() override {
        // Cleared first, because the dialog procedure reads the global and `run` is destroyed with
        // the fixture.
        gRun = nullptr;
        // Emptying the clipboard keeps text copied or pasted in one test out of the next. If the
        // clipboard cannot be opened, it is left as it is.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        LayerTest::TearDown();
    }
    // A modeless dialog over the main window, shown and painted.
    PlatformWindow* Open(TemplateBuilder& b) {
        // Modeless, so the test keeps control and drives the dialog with Run and SendMessage. The
        // init parameter 0 reaches WM_INITDIALOG.
        PlatformWindow* d = CreateDialogIndirectParam(b.Get(), main, StepDialogProc, 0);
        EXPECT_NE(d, nullptr);
        // Lets the dialog show, paint and answer WM_INITDIALOG. Clearing `heard` afterwards means
        // Codes only sees what the test itself causes.
        HeadlessRun();
        run.heard.clear();
        return d;
    }
    // The notification codes control `id` sent, in order.
    std::vector<uint32_t> Codes(int32_t id) const {
        // The low word of WM_COMMAND's wParam is the control id and the high word is the code. For
        // example, wParam 0x10065 is id 101 with code 1.
        std::vector<uint32_t> out;
        for (const LoggedMessage& m : run.heard)
            if (m.message == WM_COMMAND && LowWord(m.wParam) == id)
                out.push_back(uint32_t(HighWord(m.wParam)));
        return out;
    }
    static uint32_t Count(const std::vector<uint32_t>& codes, uint32_t code) {
        return uint32_t(std::count(codes.begin(), codes.end(), code));
    }
    // LB_GETTEXT returns the length, or a negative LB_ERR, which shows up as "<err>" in a failure
    // message. Each char16_t is narrowed to char, which works because the items here are ASCII.
    static std::string ListText(PlatformWindow* list, int i) {
        char16_t buf[64] = {};
        intptr_t n = SendMessage(list, LB_GETTEXT, uintptr_t(i), intptr_t(buf));
        return n < 0 ? "<err>" : std::string(buf, buf + n);
    }
    static std::pair<uint32_t, uint32_t> Sel(PlatformWindow* edit) {
        // The 99s show up in a failure if EM_GETSEL writes neither end.
        uint32_t a = 99, b = 99;
        SendMessage(edit, EM_GETSEL, uintptr_t(&a), intptr_t(&b));
        return {a, b};
    }
    static void Add(PlatformWindow* list, std::initializer_list<const char16_t*> items) {
        // The index each add returns is ignored here; the sorting test checks those indexes
        // itself.
        for (const char16_t* s : items) SendMessage(list, LB_ADDSTRING, 0, intptr_t(s));
    }

    PlatformWindow* main = nullptr;
    DialogRun run;
};

// ---- List box ------------------------------------------------------------------------------------

TEST_F(ControlsTest, ASortedListKeepsItsOrderIgnoringCaseAndFindsByPrefix) {
    TemplateBuilder b;
    // Two lists: 101 sorts its items and 102 keeps them in the order they were added.
    b.Add(101, kListBoxClass, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 5, 5, 80, 60)
        .Add(102, kListBoxClass, LBS_NOTIFY | WS_BORDER, 90, 5, 25, 60);
    PlatformWindow* d = Open(b);
    PlatformWindow* sorted = GetDlgItem(d, 101);
    const char16_t* names[] = {u"delta", u"Alpha", u"charlie", u"bravo", u"alpha"};
    // Traced: delta goes to 0; Alpha goes before it at 0; charlie goes between Alpha and delta at
    // 1; bravo goes after Alpha at 1; alpha ties with Alpha ignoring case and lands after it at 1.
    const intptr_t places[] = {0, 0, 1, 1, 1};  // where each lands among those added before it
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(SendMessage(sorted, LB_ADDSTRING, 0, intptr_t(names[i])), places[i]);
    const char* order[] = {"Alpha", "alpha", "bravo", "charlie", "delta"};
    ASSERT_EQ(SendMessage(sorted, LB_GETCOUNT, 0, 0), 5);
    for (int i = 0; i < 5; i++) EXPECT_EQ(ListText(sorted, i), order[i]);
    // Item 3 is "charlie", which is 7 units long.
    EXPECT_EQ(SendMessage(sorted, LB_GETTEXTLEN, 3, 0), 7);
    // Index 9 is past the five items.
    EXPECT_EQ(SendMessage(sorted, LB_GETTEXT, 9, 0), LB_ERR);
    // An unsorted list keeps the order of adding.
    Add(GetDlgItem(d, 102), {u"72", u"10", u"7"});
    EXPECT_EQ(ListText(GetDlgItem(d, 102), 0), "72");
    // LB_SELECTSTRING matches by prefix, so "7" finds "72" at 0 before it reaches the exact "7" at
    // 2.
    EXPECT_EQ(SendDlgItemMessage(d, 102, LB_SELECTSTRING, uintptr_t(-1), intptr_t(u"7")), 0);

    struct Case {
        uint32_t message;
        intptr_t from;
        const char16_t* text;
        intptr_t found;
    };
    // The search starts after `from` and wraps around. From 0, "al" skips Alpha and finds alpha at
    // 1; from 1 it wraps back to 0. An empty prefix matches the first item. The exact search
    // ignores case but needs the whole string.
    const Case cases[] = {
        {LB_FINDSTRING, -1, u"AL", 0},        {LB_FINDSTRING, 0, u"al", 1},
        {LB_FINDSTRING, 1, u"al", 0},         {LB_FINDSTRING, -1, u"", 0},
        {LB_FINDSTRING, -1, u"e", LB_ERR},    {LB_FINDSTRINGEXACT, -1, u"ALPHA", 0},
        {LB_FINDSTRINGEXACT, 0, u"ALPHA", 1}, {LB_FINDSTRINGEXACT, -1, u"alp", LB_ERR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(sorted, c.message, uintptr_t(c.from), intptr_t(c.text)), c.found)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) << " from " << c.from;

    // "Ch" is a prefix of only charlie, at 3, and selecting by string also moves the selection
    // there.
    EXPECT_EQ(SendMessage(sorted, LB_SELECTSTRING, uintptr_t(-1), intptr_t(u"Ch")), 3);
    EXPECT_EQ(SendMessage(sorted, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(SendMessage(sorted, LB_SELECTSTRING, uintptr_t(-1), intptr_t(u"zz")), LB_ERR);
    EXPECT_EQ(SendMessage(sorted, LB_GETCURSEL, 0, 0), 3);  // kept
    // Adding and deleting above the selection keeps it on the same item.
    SendMessage(sorted, LB_ADDSTRING, 0, intptr_t(u"aaa"));
    EXPECT_EQ(SendMessage(sorted, LB_GETCURSEL, 0, 0), 4);
    // LB_DELETESTRING returns the count left, 6 - 1 = 5, and the selection slides back onto
    // charlie.
    EXPECT_EQ(SendMessage(sorted, LB_DELETESTRING, 0, 0), 5);
    EXPECT_EQ(ListText(sorted, int(SendMessage(sorted, LB_GETCURSEL, 0, 0))), "charlie");
    // Index 7 is out of range. Index -1 clears the selection and also returns LB_ERR, after which
    // GETCURSEL reports no selection.
    EXPECT_EQ(SendMessage(sorted, LB_SETCURSEL, 7, 0), LB_ERR);
    EXPECT_EQ(SendMessage(sorted, LB_SETCURSEL, uintptr_t(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessage(sorted, LB_GETCURSEL, 0, 0), LB_ERR);
    // None of that was the user's doing: no notifications.
    EXPECT_EQ(Count(Codes(101), LBN_SELCHANGE), 0u);
    SendMessage(sorted, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(sorted, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ControlsTest, TapsKeysAndTypedLettersSelectAndNotify) {
    TemplateBuilder b;
    // List 102 has no LBS_NOTIFY; it is checked at the end for silence.
    b.Add(101, kListBoxClass, LBS_SORT | LBS_NOTIFY | WS_BORDER | WS_TABSTOP, 5, 5, 80, 60)
        .Add(102, kListBoxClass, LBS_SORT | WS_BORDER | WS_TABSTOP, 90, 5, 25, 60);
    PlatformWindow* d = Open(b);
    PlatformWindow* list = GetDlgItem(d, 101);
    // Sorted, the items are Arial, Cambria, Courier, David, Frank, Miriam, so row 2 is Courier.
    Add(list, {u"Arial", u"Courier", u"Cambria", u"David", u"Frank", u"Miriam"});
    int32_t h = int32_t(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    // A tap on the third row, the same row again quickly (a double tap), then keys and letters.
    Run((TapOn(list, 10, 1 + 2 * h + h / 2) + "wait 100\n" + TapOn(list, 10, 1 + 2 * h + h / 2)).c_str());
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(GetFocus(), list);
    std::vector<uint32_t> codes = Codes(101);
    // The second tap lands on the row that is already selected, so there is one selection change
    // and one double tap.
    EXPECT_EQ(Count(codes, LBN_SELCHANGE), 1u);
    EXPECT_EQ(Count(codes, LBN_DBLCLK), 1u);
    struct Step {
        const char* script;
        const char* selected;
    };
    // The steps start from Courier. The 2000 ms waits end the typing run, so a letter starts a new
    // search from the current item. Typing "c" then "o" without a wait builds the prefix "co".
    const Step steps[] = {
        {"key Down", "David"},
        {"key End", "Miriam"},
        {"key Home", "Arial"},
        {"wait 2000\nchar c", "Cambria"},  // the next item beginning with c
        {"char c", "Courier"},             // the same letter again moves on
        {"wait 2000\nchar f", "Frank"},
        {"wait 2000\nchar c\nchar o", "Courier"},  // a longer prefix typed in a row
        {"key Up", "Cambria"},
    };
    for (const Step& s : steps) {
        // Cleared for each step so that every step counts only its own notifications.
        run.heard.clear();
        Run(s.script);
        EXPECT_EQ(ListText(list, int(SendMessage(list, LB_GETCURSEL, 0, 0))), s.selected) << s.script;
        // At least one, since a step with two keys or letters may notify more than once.
        EXPECT_GE(Count(Codes(101), LBN_SELCHANGE), 1u) << s.script;
    }
    // Without LBS_NOTIFY the list stays silent.
    Add(GetDlgItem(d, 102), {u"10", u"12"});
    run.heard.clear();
    // 5,3 from the top-left corner is inside the first row, so the tap selects index 0 without
    // sending a WM_COMMAND.
    Run(TapOn(GetDlgItem(d, 102), 5, 3).c_str());
    EXPECT_EQ(SendDlgItemMessage(d, 102, LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(Codes(102).empty());
}

TEST_F(ControlsTest, ALongListScrollsByKeysWheelAndItsOwnScrollBar) {
    TemplateBuilder b;
    b.Add(101, kListBoxClass, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 5, 5, 80, 40);
    PlatformWindow* d = Open(b);
    PlatformWindow* list = GetDlgItem(d, 101);
    // The names run from "item A0" to "item C9". For example, i = 17 gives 'A' + 1 and '0' + 7,
    // which is "item B7".
    for (int i = 0; i < 30; i++) {
        std::u16string s = u"item " + std::u16string(1, char16_t(u'A' + i / 10)) + char16_t(u'0' + i % 10);
        SendMessage(list, LB_ADDSTRING, 0, intptr_t(s.c_str()));
    }
    Rect client;
    GetClientRect(list, &client);
    // Counts only rows that are fully visible. The test needs at least two so that scrolling is
    // visible.
    int32_t rows = client.bottom / int32_t(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GE(rows, 2);
    ScrollInfo si = {SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_EQ(GetScrollInfo(list, SB_VERT, &si), 1);
    // The range is 0 to 29, one step per item, and the page is the number of visible rows.
    EXPECT_EQ(si.max, 29);
    EXPECT_EQ(si.page, uint32_t(rows));
    // The tap gives the list the keyboard focus first. End then brings the last item to the bottom
    // row, so with 5 rows the top index is 25.
    Run((TapOn(list, 10, 3) + "key End").c_str());
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 30 - rows);
    Run("key Home");
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
    Rect r;
    GetWindowRect(list, &r);
    // A wheel step of -1 scrolls down three rows, from 0 to 3.
    Run(("wheel " + std::to_string(r.left + 10) + " " + std::to_string(r.top + 10) + " -1").c_str());
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 3);
    // The scroll bar's down arrow, at the bottom right.
    Run(("tap " + std::to_string(r.right - 3) + " " + std::to_string(r.bottom - 4)).c_str());
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 4);
    GetScrollInfo(list, SB_VERT, &si);
    EXPECT_EQ(si.pos, 4);
    // The tap and End changed the selection and Home set it back to 0. The wheel and the arrow did
    // not move it.
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);  // scrolling leaves the selection alone
}

// ---- Edit box ------------------------------------------------------------------------------------

class EditTest : public ControlsTest {
protected:
    // The box always gets id 7. Focus is set directly and flushed by HeadlessRun, and `heard` is
    // cleared afterwards, so notification counts start from zero.
    PlatformWindow* OpenEdit(uint32_t style, int16_t cx = 100, int16_t cy = 14) {
        TemplateBuilder b;
        b.Add(7, kEditClass, style | WS_BORDER | WS_TABSTOP, 5, 5, cx, cy);
        dialog = Open(b);
        edit = GetDlgItem(dialog, 7);
        SetFocus(edit);
        HeadlessRun();
        run.heard.clear();
        return edit;
    }
    std::string Text() const { return ItemText(dialog, 7); }
    PlatformWindow* dialog = nullptr;
    PlatformWindow* edit = nullptr;
};

TEST_F(EditTest, TheLimitHoldsForTypingPastingAndReplacingASelection) {
    OpenEdit(ES_AUTOHSCROLL);
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    EXPECT_EQ(SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 5);
    // With a limit of 5, "abcde" goes in and the typed f and g are each refused with EN_MAXTEXT.
    // There is one EN_CHANGE per accepted character.
    Run("text abcdefg");
    EXPECT_EQ(Text(), "abcde");
    EXPECT_EQ(Count(Codes(7), EN_MAXTEXT), 2u);  // f and g
    EXPECT_EQ(Count(Codes(7), EN_CHANGE), 5u);
    // A selection of two replaced by one character leaves room for one more.
    SendMessage(edit, EM_SETSEL, 1, 3);
    Run("text XYZ");
    EXPECT_EQ(Text(), "aXYde");
    EXPECT_EQ(Sel(edit), std::make_pair(3u, 3u));
    // EM_REPLACESEL is held to it too; WM_SETTEXT is not.
    SendMessage(edit, EM_REPLACESEL, 1, intptr_t(u"123"));
    EXPECT_EQ(Text(), "aXYde");
    SetWindowText(edit, u"longer than five");
    EXPECT_EQ(Text(), "longer than five");
    // Setting the text puts the caret back at 0.
    EXPECT_EQ(Sel(edit), std::make_pair(0u, 0u));
    // The clipboard's text is cut to the room left.
    SendMessage(edit, EM_LIMITTEXT, 20, 0);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const char16_t clip[] = u"0123456789";
    SetClipboardData(CF_UNICODETEXT, clip, sizeof clip);
    CloseClipboard();
    SendMessage(edit, EM_SETSEL, 16, 16);
    Run("key ctrl+V");
    EXPECT_EQ(Text(), "longer than five0123");
}

TEST_F(EditTest, UndoTakesBackTheLastChangeAndRedoesWhenRepeated) {
    OpenEdit(ES_AUTOHSCROLL);
    // A new box has nothing to undo.
    EXPECT_EQ(SendMessage(edit, EM_CANUNDO, 0, 0), 0);
    Run("text hello");
    EXPECT_EQ(SendMessage(edit, EM_CANUNDO, 0, 0), 1);
    // The five typed characters are undone as one step.
    Run("key ctrl+Z");
    EXPECT_EQ(Text(), "");  // the typing was one change
    // A second undo restores the typing and leaves the caret at its end, 5.
    Run("key ctrl+Z");
    EXPECT_EQ(Text(), "hello");
    EXPECT_EQ(Sel(edit), std::make_pair(5u, 5u));
    // Both backspaces are undone together by a single EM_UNDO.
    Run("key Backspace\nkey Backspace");
    EXPECT_EQ(Text(), "hel");
    SendMessage(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(), "hello");
    // A paste with a line break keeps the first line only, and is undone whole.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // In this single-line box only " world" is inserted; the line break and "second" are dropped.
    const char16_t clip[] = u" world\r\nsecond";
    SetClipboardData(CF_UNICODETEXT, clip, sizeof clip);
    CloseClipboard();
    Run("key End\nkey ctrl+V");
    EXPECT_EQ(Text(), "hello world");
    Run("key ctrl+Z");
    EXPECT_EQ(Text(), "hello");
    // EM_REPLACESEL with undo asked for; without it, nothing to undo.
    SendMessage(edit, EM_SETSEL, 0, 1);
    // A wParam of 1 asks for the replacement to be undoable. The undo then restores "h" and
    // selects it again, 0..1.
    SendMessage(edit, EM_REPLACESEL, 1, intptr_t(u"J"));
    EXPECT_EQ(Text(), "Jello");
    SendMessage(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(), "hello");
    EXPECT_EQ(Sel(edit), std::make_pair(0u, 1u));
    // Once the buffer is emptied, EM_UNDO changes nothing.
    SendMessage(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    SendMessage(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(), "hello");
}

TEST_F(EditTest, KeysMoveTheCaretSelectDeleteAndUseTheClipboard) {
    OpenEdit(ES_AUTOHSCROLL);
    SetWindowText(edit, u"abcdef");
    struct Step {
        const char* script;
        uint32_t start, end;
        const char* text;
    };
    // Traced from "abcdef": two Lefts from 6 reach 4. Shift+Left twice moves the caret to 2 with
    // the anchor at 4, reported as 2..4. Delete at 0 removes 'a'. Backspace at the end removes
    // 'f'. The cut and the copy both take "bcde", and two pastes double it, with the caret at 8.
    // Shift+Home then selects 0..8, which the typed Z replaces.
    const Step steps[] = {
        {"key End", 6, 6, "abcdef"},
        {"key Left\nkey Left", 4, 4, "abcdef"},
        {"key shift+Left\nkey shift+Left", 2, 4, "abcdef"},
        {"key Right", 4, 4, "abcdef"},  // a selection collapses to its end
        {"key Home\nkey shift+End", 0, 6, "abcdef"},
        {"key Home\nkey Delete", 0, 0, "bcdef"},
        {"key End\nkey Backspace", 4, 4, "bcde"},
        {"key ctrl+A\nkey ctrl+C\nkey ctrl+X", 0, 0, ""},
        {"key ctrl+V\nkey ctrl+V", 8, 8, "bcdebcde"},
        {"key shift+Home\ntext Z", 1, 1, "Z"},  // typing replaces the selection
    };
    for (const Step& s : steps) {
        Run(s.script);
        EXPECT_EQ(Sel(edit), std::make_pair(s.start, s.end)) << s.script;
        EXPECT_EQ(Text(), s.text) << s.script;
    }
    // The clipboard still holds "bcde" from the cut in the steps above.
    ASSERT_TRUE(OpenClipboard(nullptr));
    size_t size = 0;
    const char16_t* clip = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT, &size));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(std::u16string(clip), u"bcde");
    CloseClipboard();
    // Tab into an edit box selects its text.
    SendMessage(edit, EM_SETSEL, 1, 1);
    SendMessage(dialog, WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(Sel(edit), std::make_pair(0u, 1u));
}

TEST_F(EditTest, ASingleLineScrollsSidewaysToKeepTheCaretInView) {
    // The box is narrow, 40 units wide, so the sentence typed next cannot fit.
    OpenEdit(ES_AUTOHSCROLL, 40, 14);
    Rect r;
    GetWindowRect(edit, &r);
    Run("text the quick brown fox jumps over the lazy dog");
    // 11-pixel bands just inside the border at each edge.
    Rect left = {r.left + 1, r.top + 1, r.left + 12, r.bottom - 1};
    Rect right = {r.right - 12, r.top + 1, r.right - 1, r.bottom - 1};
    // The end of the text shows at the right edge; the start is scrolled out on the left, so the
    // picture changes when the caret goes home.
    EXPECT_GT(CountDark(right), 0);
    std::vector<Colour> atEnd;
    // A row of pixels across the middle of the box, taken to compare the view before and after
    // Home.
    for (int32_t x = r.left; x < r.right; x++) atEnd.push_back(Pixel(x, (r.top + r.bottom) / 2));
    Run("key Home");
    EXPECT_GT(CountDark(left), 0);
    std::vector<Colour> atHome;
    for (int32_t x = r.left; x < r.right; x++) atHome.push_back(Pixel(x, (r.top + r.bottom) / 2));
    // Different rows of pixels show that the text moved sideways when the caret went home.
    EXPECT_NE(atEnd, atHome);
    Snapshot("edit_scrolled_home.png");
    EXPECT_EQ(Sel(edit), std::make_pair(0u, 0u));
}

TEST_F(EditTest, AMultiLineRightAlignedBoxWrapsAndScrollsToTheCaret) {
    // A small box, 60 by 20, so the long text wraps and overflows vertically.
    OpenEdit(ES_MULTILINE | ES_RIGHT | ES_AUTOVSCROLL, 60, 20);
    Rect r;
    GetWindowRect(edit, &r);
    SetWindowText(edit, u"one two three four five six seven eight nine ten eleven twelve");
    HeadlessRun();
    intptr_t lines = SendMessage(edit, EM_GETLINECOUNT, 0, 0);
    // The words wrap onto more than two lines.
    EXPECT_GT(lines, 2);
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // Right-aligned: the first line ends at the right edge, and its left part is empty for a short line.
    int32_t width = r.right - r.left;
    // The right third of the box, where right-aligned text is expected to appear.
    Rect rightBand = {r.right - width / 3, r.top + 1, r.right - 1, r.bottom - 1};
    EXPECT_GT(CountDark(rightBand), 0);
    // Moving the caret to the end scrolls the first visible line off the top; ctrl+Home scrolls
    // back to 0.
    Run("key ctrl+End");
    EXPECT_GT(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    Run("key ctrl+Home");
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // A typed Enter is a line break in a multi-line box outside a dialog's keyboard.
    SendMessage(edit, WM_CHAR, u'\r', 0);
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), lines + 1);
    Snapshot("edit_multiline_right.png");
}

TEST_F(EditTest, ATapPlacesTheCaretAndADragSelects) {
    OpenEdit(ES_AUTOHSCROLL, 100, 14);
    SetWindowText(edit, u"abcdefghij");
    HeadlessRun();
    Rect r;
    GetWindowRect(edit, &r);
    int32_t y = (r.top + r.bottom) / 2;
    // Three pixels in from the left edge is before the middle of 'a', so the caret goes to 0.
    Run(("tap " + std::to_string(r.left + 3) + " " + std::to_string(y)).c_str());
    EXPECT_EQ(Sel(edit), std::make_pair(0u, 0u));
    // "abcdefghij" is shorter than the box, so dragging to the right edge runs past the last
    // character and selects all 10.
    Run(("press " + std::to_string(r.left + 3) + " " + std::to_string(y) + "\nmove " +
         std::to_string(r.right - 3) + " " + std::to_string(y) + "\nrelease " + std::to_string(r.right - 3) +
         " " + std::to_string(y))
            .c_str());
    EXPECT_EQ(Sel(edit), std::make_pair(0u, 10u));
}

// ---- Buttons, statics, scroll bar ----------------------------------------------------------------

TEST_F(ControlsTest, AnOwnerDrawnButtonAsksItsDialogToDrawItAndReportsItsState) {
    TemplateBuilder b;
    // An owner-drawn button with id 1025 and the text "link".
    b.Add(1025, kButtonClass, BS_OWNERDRAW | WS_TABSTOP, 10, 10, 60, 12, u"link");
    PlatformWindow* d = Open(b);
    PlatformWindow* button = GetDlgItem(d, 1025);
    // The first WM_DRAWITEM may not have arrived yet. The comma expression runs HeadlessRun only
    // when `drawn` is empty, then checks it again.
    ASSERT_FALSE(run.drawn.empty() && (HeadlessRun(), run.drawn.empty()));
    Rect r;
    GetWindowRect(button, &r);
    Rect client;
    GetClientRect(button, &client);
    // StepDialogProc fills rcItem with blue. A fully blue window rect shows that the dialog's
    // drawing covers the whole button.
    EXPECT_EQ(CountColour(r, Rgb(0, 0, 255)), (r.right - r.left) * (r.bottom - r.top));
    run.drawn.clear();
    // -1,-1 means the centre of the button, and "press" holds the pointer down there.
    Run(TapOn(button, -1, -1, "press").c_str());
    ASSERT_FALSE(run.drawn.empty());
    const DrawItemStruct& pressed = run.drawn.back();
    EXPECT_EQ(pressed.ctlType, ODT_BUTTON);
    EXPECT_EQ(pressed.ctlId, 1025u);
    EXPECT_EQ(pressed.item, button);
    EXPECT_EQ(pressed.itemAction, ODA_DRAWENTIRE);
    // Pressed and focused at once, and rcItem spans the whole client area.
    EXPECT_EQ(pressed.itemState & (ODS_SELECTED | ODS_FOCUS), ODS_SELECTED | ODS_FOCUS);
    EXPECT_EQ(pressed.rcItem.right, client.right);
    EXPECT_EQ(pressed.rcItem.bottom, client.bottom);
    // Releasing redraws the button unselected and sends exactly one BN_CLICKED.
    Run(TapOn(button, -1, -1, "release").c_str());
    EXPECT_EQ(run.drawn.back().itemState & ODS_SELECTED, 0u);
    EXPECT_EQ(Codes(1025), std::vector<uint32_t>{BN_CLICKED});
    // Sized to its text as the About dialog does it (flags 0x46: keep the place and the order, show).
    SetWindowPos(button, nullptr, 0, 0, 50, 12, 0x46);
    Rect after;
    GetWindowRect(button, &after);
    // The position is kept. The new size is in pixels, 50 by 12, not dialog units.
    EXPECT_EQ(after.left, r.left);
    EXPECT_EQ(after.top, r.top);
    EXPECT_EQ(after.right - after.left, 50);
    EXPECT_EQ(after.bottom - after.top, 12);
}

TEST_F(ControlsTest, StaticsAskForColoursShowPicturesAndLetTapsThroughToTheDialog) {
    TemplateBuilder b;
    b.Add(5, kStaticClass, SS_CENTER, 5, 5, 100, 8, u"Search");
    // The raw item is pushed so that it can carry an image id (114); Add cannot set one. The
    // fields are style, exStyle, x, y, cx, cy, id, class, text, image. It is placed at 5,20 with
    // no size.
    b.items.push_back({SS_BITMAP | WS_VISIBLE, 0, 5, 20, 0, 0, 6, kStaticClass, u"", 114});
    PlatformWindow* d = Open(b);
    PlatformWindow* picture = GetDlgItem(d, 6);
    Rect r;
    GetWindowRect(picture, &r);
    // The template's zero size is replaced by the picture's size.
    EXPECT_EQ(r.right - r.left, 112);  // the toolbar bitmap's own size
    EXPECT_EQ(r.bottom - r.top, 16);
    ASSERT_NE(SendMessage(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    gLog.clear();
    auto proc = [](PlatformWindow*, uint32_t message, uintptr_t, intptr_t lParam) -> intptr_t {
        // A captureless lambda, so it converts to a dialog procedure. It returns the black stock
        // brush only when lParam is non-zero, because multiplying by the bool gives 0 otherwise.
        // It logs taps that reach the dialog.
        if (message == WM_CTLCOLORSTATIC) return intptr_t(GetStockBrush(kBlackBrush)) * (lParam != 0);
        if (message == WM_LBUTTONDOWN) gLog.push_back({nullptr, message, 0, lParam, 0});
        return 0;
    };
    TemplateBuilder b2;
    b2.Add(5, kStaticClass, SS_CENTER, 5, 5, 100, 8, u"Search");
    // This second dialog uses `proc`, not StepDialogProc, so `run` records nothing for it.
    PlatformWindow* d2 = CreateDialogIndirectParam(b2.Get(), main, proc, 0);
    HeadlessRun();
    Rect s;
    GetWindowRect(GetDlgItem(d2, 5), &s);
    // The dialog's brush filled it.
    EXPECT_GT(CountColour(s, Rgb(0, 0, 0)), (s.right - s.left) * (s.bottom - s.top) / 2);
    // A tap on a static without SS_NOTIFY reaches the dialog at the dialog's client coordinates.
    Run(TapOn(GetDlgItem(d2, 5), 4, 3).c_str());
    ASSERT_EQ(gLog.size(), 1u);
    int32_t x = 0, y = 0;
    // x,y become the screen position of the dialog's client origin. For example, a static at
    // screen x 20 with the client at 15 gives 20 + 4 - 15 = 9.
    ClientToScreen(d2, &x, &y);
    // The casts to int16_t read each coordinate as signed.
    EXPECT_EQ(int16_t(LowWord(gLog[0].lParam)), s.left + 4 - x);
    EXPECT_EQ(int16_t(HighWord(gLog[0].lParam)), s.top + 3 - y);
    // Both dialogs are modeless, so the test destroys them itself.
    DestroyWindow(d2);
    DestroyWindow(d);
}

TEST_F(ControlsTest, AScrollBarControlTellsItsParentWithItself) {
    TemplateBuilder b;
    b.Add(9, kScrollBarClass, SBS_VERT, 100, 5, 10, 80);
    PlatformWindow* d = Open(b);
    PlatformWindow* bar = GetDlgItem(d, 9);
    // Range 0 to 50.
    SendMessage(bar, SBM_SETRANGE, 0, 50);
    // SBM_SETPOS returns the previous position, 0. The 1 asks for a redraw.
    EXPECT_EQ(SendMessage(bar, SBM_SETPOS, 20, 1), 0);
    EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 20);
    ScrollInfo si = {SIF_ALL, 0, 0, 0, 0, 0};
    // SB_CTL reads the control's own bar, not a window's bar.
    EXPECT_EQ(GetScrollInfo(bar, SB_CTL, &si), 1);
    EXPECT_EQ(si.max, 50);
    // A second dialog whose procedure records WM_VSCROLL.
    gLog.clear();
    auto proc = [](PlatformWindow*, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
        if (message == WM_VSCROLL) gLog.push_back({nullptr, message, wParam, lParam, 0});
        return 0;
    };
    // Reuses template `b` for a second dialog whose procedure logs WM_VSCROLL.
    PlatformWindow* d2 = CreateDialogIndirectParam(b.Get(), main, proc, 0);
    HeadlessRun();
    PlatformWindow* bar2 = GetDlgItem(d2, 9);
    Rect r;
    GetWindowRect(bar2, &r);
    // Three pixels up from the bottom lands on the down arrow.
    Run(("tap " + std::to_string(r.left + 4) + " " + std::to_string(r.bottom - 3)).c_str());
    ASSERT_FALSE(gLog.empty());
    EXPECT_EQ(LowWord(intptr_t(gLog[0].wParam)), SB_LINEDOWN);
    // The lParam is the bar itself, which is how the parent tells this bar apart from its own
    // scroll bars.
    EXPECT_EQ(gLog[0].lParam, intptr_t(bar2));
    DestroyWindow(d2);
    DestroyWindow(d);
}

}  // namespace
