// orvendal-tool search, run as a program: a pattern longer than the search string holds is refused
// with a word and status 2, as the search dialog's box takes no more; one that fits is searched.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

int RunSearch(const std::string& pattern, std::string* errors) {
    std::string command =
        std::string(ORV_BINARY_DIR) + "/tools/orvendal-tool search '" + pattern + "' 2>&1 >/dev/null";
    FILE* out = popen(command.c_str(), "r");
    char buffer[512];
    size_t n;
    while (out && (n = std::fread(buffer, 1, sizeof buffer, out)) > 0) errors->append(buffer, n);
    int status = out ? pclose(out) : -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SearchCommand, APatternLongerThanTheSearchStringIsRefused) {
    // Runs of spaces are stored as one: 33 letters with doubled spaces still fit.
    std::string fits = "אבגדהוזחט  אבגדהוזחט  אבגדהוזחט  אבג";
    std::string errors;
    EXPECT_NE(RunSearch(fits, &errors), 2) << errors;
    EXPECT_EQ(errors.find("too long"), std::string::npos);

    errors.clear();
    EXPECT_EQ(RunSearch(fits + "ה", &errors), 2);
    EXPECT_NE(errors.find("too long: 34 characters, at most 33"), std::string::npos) << errors;

    errors.clear();
    std::string pointed;
    for (int i = 0; i < 33; i++) pointed += "בְּ";  // points take no place in the search string
    EXPECT_NE(RunSearch(pointed, &errors), 2) << errors;
}

}  // namespace
