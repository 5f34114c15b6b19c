// orvendal-tool text and stats: a look at the compiled lessons.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "content/content.h"
#include "content/records.h"
#include "platform/services/resources.h"
#include "tools/book_compiler.h"
#include "tools/commands.h"

int CmdText(int argc, char** argv) {
    char* end = nullptr;
    long n = argc == 1 ? std::strtol(argv[0], &end, 10) : 0;
    // argc is tested before *end, because end is still null when argc is not 1.
    if (argc != 1 || *end || n < 1 || n > 53) {
        std::fprintf(stderr, "usage: orvendal-tool text N   (N = 1..53)\n");
        return 2;
    }
    int32_t error = 0;
    uint32_t size = 0;
    // Lesson n is item 1000 + n, as CompileBook writes it. Code 1 is reported when no item is
    // found.
    const uint8_t* item = FindResourceBytes(RT_RCDATA, uint16_t(1000 + n), &size);
    uint32_t length = 0;
    uint8_t* text = item ? UnpackDataItem(item, size, &length, &error) : nullptr;
    if (!text) {
        std::fprintf(stderr, "orvendal-tool: lesson %ld cannot be loaded (code %d)\n", n, item ? error : 1);
        return 1;
    }
    std::string out;
    int rc = LessonText(text, length, &out);
    // UnpackDataItem's buffer is released with std::free. Text decoded before any damage is
    // printed anyway.
    std::free(text);
    std::fputs(out.c_str(), stdout);
    if (rc) std::fprintf(stderr, "orvendal-tool: lesson %ld: damaged records\n", n);
    return rc ? 1 : 0;
}

int CmdStats(int, char**) {
    uint32_t total = 0, largestSize = 0, lessons = 0;
    int largest = 0, failed = 0;
    for (int n = 1; n <= 53; n++) {
        uint32_t size = 0, length = 0;
        int32_t error = 0;
        const uint8_t* item = FindResourceBytes(RT_RCDATA, uint16_t(1000 + n), &size);
        uint8_t* text = item ? UnpackDataItem(item, size, &length, &error) : nullptr;
        if (!text) {
            std::printf("lesson %2d: missing or damaged\n", n);
            failed = 1;
            continue;
        }
        std::map<int, int> counts;
        LessonRecord r;
        for (uint32_t off = 0; NextLessonRecord(text, length, off, &r) == kWalkRecord; off = r.next)
            counts[r.styleFlags]++;
        std::free(text);
        // "stored" is the packed item size, and "text" is the unpacked length.
        std::printf("lesson %2d: stored %6u bytes, text %6u bytes, records", n, size, length);
        for (auto& [style, count] : counts) std::printf(" %02X:%d", style, count);
        std::printf("\n");
        total += size;
        lessons++;
        // The comparison is strict, so on a tie the lower lesson number stays the largest.
        if (size > largestSize) largestSize = size, largest = n;
    }
    uint32_t indexSize = 0;
    FindResourceBytes(RT_RCDATA, kIndexResourceId, &indexSize);
    std::printf("book: %u lessons, %u bytes stored (%.1f KB) plus the index (%u bytes); largest lesson %d (%u bytes)\n",
                lessons, total, total / 1024.0, indexSize, largest, largestSize);
    return failed;
}
