// The book compiler: stored bytes of each markup kind, visual order, refusals, and the round trip
// from a source through the stored records back to its text.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/book_compiler.h"

namespace {

// The title table has 54 slots so lesson numbers 1 to 53 index it directly. Only lessons 4 and 5
// get titles, which the @toc test relies on. The file name "test" is what each refusal must name
// on stderr. The bytes are returned even when the compiler fails; rc receives its status when
// asked.
std::vector<uint8_t> Compile(const std::string& source, int* rc = nullptr) {
    std::vector<uint8_t> out;
    std::vector<std::string> titles(54);
    titles[4] = "פרשת בראשית";
    titles[5] = "חוה";
    int r = CompileLessonSource(source, "test", titles, &out);
    if (rc) *rc = r;
    return out;
}

std::vector<uint8_t> Bytes(std::initializer_list<int> b) { return std::vector<uint8_t>(b.begin(), b.end()); }

TEST(BookCompiler, StoresEachMarkupKind) {
    struct Case {
        const char* line;
        std::vector<uint8_t> record;
    } cases[] = {
        {"@rule", Bytes({0xC7, 0xD2, 0})},
        {"@rule short", Bytes({0xC7, 0xAC, 0})},
        {"@back", Bytes({0xC7, 0xA0, 0xFF, 0xFF, '>', '>', '>', 0})},
        {"@link 5 אב", Bytes({0xD7, 0xA0, 5, 'b', 'a', 0})},
        {"@link 261 אב", Bytes({0xD7, 0xA0, 0x85, 0x82, 'b', 'a', 0})},
        {"אב", Bytes({0xB1, 0, 'b', 'a', 0})},
        {"@small אב", Bytes({0xB2, 12, 'b', 'a', 0})},
        {"@smaller אב", Bytes({0xB3, 24, 'b', 'a', 0})},
        {"@left אב", Bytes({0x92, 0, 'b', 'a', 0})},
        {"@subtitle אב", Bytes({0xD1, 0, 'b', 'a', 0})},
        {"@raw 0x41 0 Ab", Bytes({0x41, 0, 'A', 'b', 0})},
    };
    for (auto& c : cases) {
        // Each case is compiled as the only line after a one-letter title, so every expected
        // output shares the same title record in front.
        std::vector<uint8_t> out = Compile(std::string("@title א\n") + c.line + "\n");
        // The stored title record for "@title א", which the code puts before the case's own record
        // in every case.
        std::vector<uint8_t> expected = {0xDC, 0, 'a', 0};
        expected.insert(expected.end(), c.record.begin(), c.record.end());
        // A last zero byte follows the final record of the lesson.
        expected.push_back(0);
        EXPECT_EQ(out, expected) << c.line;
    }
}

// "@toc 4 5" gives one link record per lesson from 4 to 5 that has a title in Compile's table,
// each followed by that title's stored bytes.
TEST(BookCompiler, TableOfContentsLinksEveryTitledLesson) {
    std::vector<uint8_t> out = Compile("@title א\n@toc 4 5\n");
    // Titles are stored in visual order: "פרשת בראשית" begins with the last letter of its last word.
    std::vector<uint8_t> first;
    std::string why;
    // The longer title's expected bytes come from the encoder itself, so this test checks the link
    // records around it rather than spelling out the visual order.
    ASSERT_EQ(EncodeHebrewParagraph("פרשת בראשית", &first, &why), 0);
    std::vector<uint8_t> expected = {0xDC, 0, 'a', 0, 0xD7, 0xA0, 4};
    expected.insert(expected.end(), first.begin(), first.end());
    // The second link to lesson 5, then the lesson's closing zero.
    expected.insert(expected.end(), {0, 0xD7, 0xA0, 5, 'e', 'f', 'h', 0, 0});  // "חוה"
    EXPECT_EQ(out, expected);
}

TEST(BookCompiler, HebrewIsStoredInVisualOrderWithMirroredBrackets) {
    struct Case {
        const char* logical;
        const char* visual;
    } cases[] = {
        {"אב 12", "12 ba"},
        {"א (ב)", "(b) a"},
        {"אב.", ".ba"},
        {"א   ב", "b a"},            // spaces folded
        {"א״ב ג׳", "'c b\"a"},     // gershayim and geresh in their plain forms
        {"א}ב", "b~a"},            // mirrored into "{", which has its own byte
    };
    for (auto& c : cases) {
        std::vector<uint8_t> out;
        std::string why;
        ASSERT_EQ(EncodeHebrewParagraph(c.logical, &out, &why), 0) << c.logical << ": " << why;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.visual) << c.logical;
        // Decoding must give back the logical text, except where encoding lost something: "א   ב"
        // returns with one space, and gershayim and geresh return as the ASCII quote and
        // apostrophe.
        EXPECT_EQ(DecodeHebrewParagraph(out.data(), uint32_t(out.size())),
                  std::string(c.logical).find("   ") != std::string::npos ? "א ב"
                  : std::string(c.logical) == "א״ב ג׳"                     ? "א\"ב ג'"
                                                                            : c.logical)
            << c.logical;
    }
}

TEST(BookCompiler, RefusesWhatTheFormatCannotHold) {
    const char* bad[] = {
        "@title א\nשלום world\n",      // Latin lower case in a Hebrew paragraph
        "@title א\nשָׁלוֹם\n",           // vowel points
        "@title א\nשלום €\n",          // above U+00FF
        "@title א\nשלום ~\n",          // '~' is the byte of '{'
        "@title א\n@link 5 שלום é\n",  // the link text would begin with a byte read as a link byte
        "@title א\n@frobnicate א\n",   // unknown directive
        "שלום\n",                      // no title
        "@title א\n@link 0 א\n",       // no lesson 0
        "@title א\n@rule long\n",
    };
    for (const char* source : bad) {
        int rc = 0;
        // Stderr is captured around each compile so the message can be checked for the file name
        // "test" that Compile passes.
        testing::internal::CaptureStderr();
        Compile(source, &rc);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, 1) << source;
        EXPECT_NE(err.find("test:"), std::string::npos) << "the refusal names the file: " << err;
    }
    // 700 lines of 50 + 1 + 45 = 96 characters come to 67,200 characters of text alone. That is
    // more than 65535, so the refusal must name that limit.
    std::string huge = "@title א\n";
    for (int i = 0; i < 700; i++) huge += std::string(50, 'A') + " " + std::string(45, 'B') + "\n";
    int rc = 0;
    testing::internal::CaptureStderr();
    Compile(huge, &rc);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("65535"), std::string::npos);
    EXPECT_EQ(rc, 1);
}

TEST(BookCompiler, IndexRecords) {
    std::vector<uint8_t> out;
    // Three directives, one of them with a hexadecimal lesson field, compiled under the name
    // "index". The expected bytes end in the run of zeros the compiler appends.
    ASSERT_EQ(CompileIndexSource("@leaf 1 א\n@section 0x3FD7 אב\n@item 40 ב\n", "index", &out), 0);
    std::vector<uint8_t> expected = {0x01, 0x40, 0x8C, 1, 'a', 0,    0xD7, 0xBF, 0x8C, 1, 'b', 'a', 0,
                                     0x28, 0x40, 0x01, 2, 'b', 0,    0,    0,    0,    0, 0};
    EXPECT_EQ(out, expected);
}

// Every real lesson, compiled and printed, gives its source's text back.
std::string ExpectedText(const std::string& source, const std::vector<std::string>& titles) {
    std::istringstream in(source);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // d is the directive word or empty. For "@link 5 אב", d is "@link" and rest is "5 אב"; the
        // @link branch then keeps only "אב".
        std::string d = line[0] == '@' ? line.substr(0, line.find(' ')) : "";
        // A bare directive such as "@rule" has no text after it, so rest is empty rather than a
        // substr past the end.
        std::string rest = d.empty() ? line : line.size() > d.size() ? line.substr(d.size() + 1) : "";
        // Any @rule, "@rule short" included, prints as the same ten dashes.
        if (d == "@rule") out += "----------\n";
        else if (d == "@back") out += ">>>\n";
        else if (d == "@link") out += rest.substr(rest.find(' ') + 1) + "\n";
        else if (d == "@toc") {
            int a, b;
            std::sscanf(rest.c_str(), "%d %d", &a, &b);
            // Only lessons that have a title print a line, so a range with untitled lessons gives
            // fewer lines than numbers.
            for (int n = a; n <= b; n++)
                if (!titles[n].empty()) out += titles[n] + "\n";
        } else out += rest + "\n";
    }
    return out;
}

// The compiler stores geresh, gershayim, maqaf and typographic dashes and quotes in plain ASCII
// forms and folds runs of spaces. The source text is brought to the same forms before it is
// compared.
std::string Plain(std::string s) {
    const std::pair<const char*, const char*> forms[] = {{"׳", "'"}, {"״", "\""}, {"־", "-"}, {"–", "-"},
                                                         {"—", "-"}, {"‘", "'"}, {"’", "'"}, {"“", "\""},
                                                         {"”", "\""}};
    for (auto& [from, to] : forms)
        for (size_t p; (p = s.find(from)) != std::string::npos;) s.replace(p, std::strlen(from), to);
    // Each pass deletes one space of a pair, so three spaces become one after two passes.
    for (size_t p; (p = s.find("  ")) != std::string::npos;) s.erase(p, 1);
    return s;
}

TEST(BookCompiler, RealLessonsRoundTrip) {
    std::string dir = std::string(ORV_SOURCE_DIR) + "/book/lessons/";
    std::vector<std::string> sources(54), titles(54);
    int found = 0;
    // Lessons 01.txt to 53.txt are read from the source tree. Missing files are skipped, but at
    // least four must exist.
    for (int n = 1; n <= 53; n++) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.txt", n);
        std::ifstream f(dir + name);
        if (!f) continue;
        std::stringstream ss;
        ss << f.rdbuf();
        sources[n] = ss.str();
        std::string first = sources[n].substr(0, sources[n].find('\n'));
        // A lesson's title is its first line minus the 7-character "@title " prefix. The same
        // table feeds both the compiler and ExpectedText for @toc.
        titles[n] = first.rfind("@title ", 0) == 0 ? first.substr(7) : "";
        found++;
    }
    ASSERT_GT(found, 3);
    for (int n = 1; n <= 53; n++) {
        if (sources[n].empty()) continue;
        std::vector<uint8_t> data;
        ASSERT_EQ(CompileLessonSource(sources[n], "lesson", titles, &data), 0) << n;
        std::string text;
        ASSERT_EQ(LessonText(data.data(), uint32_t(data.size()), &text), 0) << n;
        EXPECT_EQ(text, Plain(ExpectedText(sources[n], titles))) << "lesson " << n;
    }
}

}  // namespace
