// orvendal-tool index, run as a program: the entries of the fully opened list, indented by level,
// with the Bookmarks section in front when asked.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Stderr is discarded and each output line loses its newline. status holds pclose's raw wait
// status, so callers use WEXITSTATUS on it.
std::vector<std::string> RunIndex(const std::string& args, int* status) {
    std::string command = std::string(ORV_BINARY_DIR) + "/tools/orvendal-tool index " + args + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    std::vector<std::string> lines;
    char buffer[512];
    while (out && std::fgets(buffer, sizeof buffer, out)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    *status = out ? pclose(out) : -1;
    return lines;
}

// The indent and number in front of the first tab; a section heading shows "-" there.
std::string Head(const std::string& line) {
    return line.substr(0, line.find('\t'));
}

TEST(IndexCommand, PrintsTheFullyOpenedIndexWithTheBookmarksFirst) {
    int status = 0;
    std::vector<std::string> plain = RunIndex("", &status);
    ASSERT_EQ(status, 0);
    // One line per lesson, plus the section heading at row 39, which pushes lessons 40 to 53 down
    // one row, each indented four spaces.
    ASSERT_EQ(plain.size(), 54u);
    EXPECT_EQ(Head(plain[0]), "1");
    EXPECT_EQ(plain[3], "4\tפרשת בראשית");
    EXPECT_EQ(Head(plain[39]), "-") << "the section heading";
    EXPECT_EQ(Head(plain[40]), "    40") << "a level-2 lesson";
    EXPECT_EQ(Head(plain[53]), "    53");

    std::vector<std::string> marked = RunIndex("--bookmarks 12,99,3", &status);
    ASSERT_EQ(status, 0);
    // The bookmarked lessons follow their heading in the order given, each four spaces deeper than
    // in the plain list. After them the whole plain list follows, so 54 + 3 = 57 lines.
    ASSERT_EQ(marked.size(), 57u) << "the heading and two lessons: 99 is not in the index";
    EXPECT_EQ(Head(marked[0]), "-");
    EXPECT_EQ(marked[1], "    " + plain[11]);
    EXPECT_EQ(marked[2], "    " + plain[2]);
    EXPECT_EQ(marked[3], plain[0]);

    // Lesson 0 as a bookmark makes the tool exit with status 2.
    RunIndex("--bookmarks 0", &status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
