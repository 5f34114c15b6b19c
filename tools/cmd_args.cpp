// Numbers on the command line, read the same way by every subcommand that takes them.
#include <cerrno>
#include <cstdlib>

#include "tools/commands.h"

bool ParseLong(const char* text, long low, long high, long* value, char stop, const char** rest) {
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || errno || *end != stop || v < low || v > high) return false;
    if (rest) *rest = end + 1;
    *value = v;
    return true;
}

bool ParsePair(const char* text, char separator, long low, long high, long* a, long* b) {
    const char* rest = nullptr;
    return ParseLong(text, low, high, a, separator, &rest) && ParseLong(rest, low, high, b);
}
