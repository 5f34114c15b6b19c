// The exported text, and orvendal-tool export run as a program: the plain text of every lesson keeps the
// numbers, dates and Latin words of `orvendal-tool text` in their order, and the text's line ends follow this
// desktop unless --crlf asks for CR LF.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/lettercode.h"
#include "export/plain_text.h"
#include "platform/services/resources.h"
#include "platform/services/system.h"
#include "shell/app_state.h"
#include "tools/book_compiler.h"

namespace {

std::string RunTool(const std::string& args, int* status) {
    std::string command = std::string(ORV_BINARY_DIR) + "/tools/orvendal-tool " + args + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    std::string s;
    char buffer[4096];
    size_t n;
    while (out && (n = std::fread(buffer, 1, sizeof buffer, out)) > 0) s.append(buffer, n);
    *status = out ? pclose(out) : -1;
    return s;
}

// The runs of ASCII letters and digits, in order: what the bidirectional order must not turn round.
std::vector<std::string> LatinTokens(const std::string& s) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : s) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            token.push_back(c);
        } else if (!token.empty()) {
            tokens.push_back(token);
            token.clear();
        }
    }
    if (!token.empty()) tokens.push_back(token);
    return tokens;
}

// The export's text of every lesson beside the reading text `orvendal-tool text` prints.
TEST(ExportCommand, EveryLessonKeepsItsNumbersAndLatinWordsInOrder) {
    ResetAppState();
    App.FontAsciiBase = kAlefUnicode;
    size_t tokens = 0;
    for (int n = 1; n <= 53; n++) {
        int32_t error = 0;
        uint32_t size = 0, length = 0;
        const uint8_t* item = FindResourceBytes(RT_RCDATA, uint16_t(1000 + n), &size);
        ASSERT_NE(item, nullptr) << n;
        uint8_t* lesson = UnpackDataItem(item, size, &length, &error);
        ASSERT_NE(lesson, nullptr) << n;
        std::string text;
        ASSERT_EQ(LessonText(lesson, length + 1, &text), 0) << n;
        char16_t* exported = BuildExportText(lesson, length + 1);
        std::free(lesson);
        ASSERT_NE(exported, nullptr) << n;
        size_t units = std::char_traits<char16_t>::length(exported);
        std::vector<char> utf8(units * 3 + 1);
        Utf16ToUtf8(exported, utf8.data(), int(utf8.size()));
        std::free(exported);
        std::vector<std::string> expected = LatinTokens(text);
        EXPECT_EQ(LatinTokens(utf8.data()), expected) << "lesson " << n;
        tokens += expected.size();
    }
    EXPECT_GT(tokens, 1000u) << "the book has dates, years and key names to compare";
}

TEST(ExportCommand, TextHasLfLinesWithoutTrailingSpacesUnlessCrLfIsAsked) {
    int status = 0;
    std::string text = RunTool("export 53 --text", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find(" \n"), std::string::npos) << "no line ends in a space";
    EXPECT_NE(text.find("5.10.2024"), std::string::npos);

    std::string crlf = RunTool("export 53 --text --crlf", &status);
    ASSERT_EQ(status, 0);
    size_t lf = 0, crlfs = 0;
    for (size_t i = 0; i < crlf.size(); i++) {
        if (crlf[i] != '\n') continue;
        lf++;
        if (i > 0 && crlf[i - 1] == '\r') crlfs++;
    }
    EXPECT_GT(lf, 100u);
    EXPECT_EQ(crlfs, lf) << "every line ends in CR LF";
    EXPECT_NE(crlf.find("            \r\n"), std::string::npos)
        << "a Hebrew paragraph's indent is kept at its end";
}

}  // namespace
