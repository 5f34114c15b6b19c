// orvendal-tool index: the index as the reader's list shows it with every section open, one entry a
// line: indented four spaces a level below the first, a lesson's number or "-" for a section heading,
// a tab, the title in reading order. With --bookmarks the Bookmarks section comes first, built from
// the given lessons as the index dialog builds it from the bookmark list.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "content/records.h"
#include "index/bookmark_section.h"
#include "shell/app_state.h"
#include "tools/book_compiler.h"
#include "tools/commands.h"

namespace {

int IndexUsage() {
    std::fprintf(stderr, "usage: orvendal-tool index [--bookmarks N,N,...]\n");
    return 2;
}

// "12,3,40" into lesson numbers ended by a 0 word; false for anything but numbers 1..65535.
bool ParseLessons(const char* text, std::vector<uint16_t>* out) {
    const char* p = text;
    while (*p) {
        char* end = nullptr;
        long n = std::strtol(p, &end, 10);
        if (end == p || n < 1 || n > 0xFFFF || (*end && *end != ',')) return false;
        out->push_back(uint16_t(n));
        p = *end ? end + 1 : end;
    }
    return !out->empty();
}

void PrintEntry(const IndexList& list, const IndexRecord& r) {
    std::string line(r.level > 1 ? size_t(r.level - 1) * 4 : 0, ' ');
    line += IsIndexLeaf(r.id) ? std::to_string(IndexNumber(r.id)) : std::string("-");
    line += '\t';
    line += DecodeHebrewParagraph(list.bytes + r.textOffset, r.textLength);
    std::printf("%s\n", line.c_str());
}

}  // namespace

int CmdIndex(int argc, char** argv) {
    std::vector<uint16_t> lessons;
    for (int i = 0; i < argc; i++) {
        if (!std::strcmp(argv[i], "--bookmarks") && i + 1 < argc && lessons.empty()) {
            if (!ParseLessons(argv[++i], &lessons)) return IndexUsage();
        } else {
            return IndexUsage();
        }
    }
    IndexList index = LoadIndexData();
    if (!index.bytes && lessons.empty()) {
        std::fprintf(stderr, "orvendal-tool: the index cannot be loaded\n");
        return 1;
    }
    lessons.push_back(0);
    App.BookmarkList = lessons.data();
    App.BookmarkCount = uint16_t(lessons.size() - 1);
    IndexList list = AddBookmarkSection(index);
    App.BookmarkList = nullptr;
    App.BookmarkCount = 0;
    IndexRecord r;
    uint32_t off = 0;
    int rc;
    while ((rc = NextIndexRecord(list.bytes, list.length, off, &r)) == kWalkRecord) {
        PrintEntry(list, r);
        off = r.next;
    }
    std::free(list.bytes);
    if (rc != kWalkEnd) std::fprintf(stderr, "orvendal-tool: the index is damaged at byte %u\n", off);
    return rc == kWalkEnd ? 0 : 1;
}
