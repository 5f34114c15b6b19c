/*
 * Runs ReadCommandLine over a table of argument lists, each with the program name put first. Every
 * case writes its output and errors to two temporary files, then checks the returned action and
 * whether each file holds its expected text or stays empty.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Case {
    std::vector<const char*> args;
    CommandLineAction action;
    const char* outHas;  // text expected on standard output, or nullptr for none
    const char* errHas;  // text expected on standard error, or nullptr for none
};

// Rewinds first because ReadCommandLine's writes leave the position at the end. Reading then stops
// at EOF, so an untouched file gives an empty string.
std::string ReadAll(FILE* f) {
    std::rewind(f);
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;) s += char(c);
    return s;
}

TEST(CommandLine, ActionsAndTexts) {
    const Case cases[] = {
        {{}, kRunReader, nullptr, nullptr},
        {{"/today"}, kRunReader, nullptr, nullptr},
        {{"/ToDay"}, kRunReader, nullptr, nullptr},
        {{"--help"}, kShowHelp, "Usage: orvendal [/today]", nullptr},
        {{"/today", "--help"}, kShowHelp, "--version", nullptr},
        {{"--version"}, kShowVersion, "orvendal (Orvendal) " ORV_VERSION, nullptr},
        {{"--bogus"}, kBadUsage, nullptr, "unrecognized option '--bogus'"},
        {{"-x", "--version"}, kShowVersion, "orvendal (Orvendal)", nullptr},
        {{"lesson.txt"}, kBadUsage, nullptr, "Try 'orvendal --help'"},
    };
    for (const Case& c : cases) {
        // argv[0] is the program name, so an empty case still gives argc 1. The const_cast only
        // fits the char** parameter.
        std::vector<char*> argv = {const_cast<char*>("orvendal")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        FILE* out = std::tmpfile();
        FILE* err = std::tmpfile();
        ASSERT_TRUE(out && err);
        EXPECT_EQ(ReadCommandLine(int(argv.size()), argv.data(), out, err), c.action) << c.args.size();
        std::string o = ReadAll(out), e = ReadAll(err);
        // Expected texts match as substrings, and a null expectation requires the stream to stay
        // empty.
        if (c.outHas) EXPECT_NE(o.find(c.outHas), std::string::npos) << o;
        else EXPECT_EQ(o, "");
        if (c.errHas) EXPECT_NE(e.find(c.errHas), std::string::npos) << e;
        else EXPECT_EQ(e, "");
        std::fclose(out);
        std::fclose(err);
    }
}

}  // namespace
