// orvendal-tool resource and verify: the book's data resources as the reader sees them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "content/content.h"
#include "content/records.h"
#include "platform/services/resources.h"
#include "tools/commands.h"

namespace {

// The verify pass checks lessons 1 to 53; lesson N lives in data resource 1000 + N, so 1 is 1001
// and 53 is 1053.
constexpr int kFirstLesson = 1;
constexpr int kLastLesson = 53;

// Base 0 lets strtol take decimal, 0x hex or leading-zero octal, so "0x3E9" and "1001" both give
// 1001. An empty string, trailing characters, a negative value or one above 65535 gives false and
// leaves *id untouched.
bool ParseId(const char* s, uint16_t* id) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 0);
    if (!*s || *end || v < 0 || v > 0xFFFF) return false;
    *id = uint16_t(v);
    return true;
}

// What one data resource holds, as far as the checks go.
struct ItemCheck {
    // Size of the resource as stored, before decompression. CmdVerify adds it to its total even
    // when the item then fails a check.
    uint32_t storedSize;
    // Count of records the walk accepted. It stays 0 from the caller's {} when the resource is
    // missing or does not decompress.
    uint32_t records;
};

// Finds data resource `id` and decompresses it, storing its size in check and U in *length.
// Returns the malloc'ed data, or nullptr after printing why, naming the item as `what`.
uint8_t* UnpackForCheck(const char* what, uint16_t id, ItemCheck* check, uint32_t* length) {
    // check->storedSize is written here, before decompression, so the stored size is known even
    // when unpacking fails.
    const uint8_t* bytes = FindResourceBytes(RT_RCDATA, id, &check->storedSize);
    if (!bytes) {
        std::fprintf(stderr, "verify: %s: no resource %u\n", what, id);
        return nullptr;
    }
    int32_t error = 0;
    // On success *length gets the decompressed length. The caller must free the buffer with free.
    uint8_t* data = UnpackDataItem(bytes, check->storedSize, length, &error);
    if (!data)
        std::fprintf(stderr, "verify: %s (resource %u): does not decompress (code %d)\n", what, id, error);
    return data;
}

// Decompresses the lesson's resource and walks its records. Prints the first fault and returns false.
bool CheckLesson(int lesson, ItemCheck* check) {
    char what[32];
    std::snprintf(what, sizeof what, "lesson %d", lesson);
    uint32_t length = 0;
    // Lesson 1 maps to resource 1001. The name "lesson N" is passed so every message names the
    // lesson.
    uint8_t* text = UnpackForCheck(what, uint16_t(lesson + 1000), check, &length);
    if (!text) return false;
    LessonRecord r;
    uint32_t offset = 0;
    int rc;
    bool ok = true;
    check->records = 0;
    // Each kWalkRecord result yields one record, and the walk moves on from its next offset. Any
    // other code ends the loop, and offset then holds where the walk stopped.
    while ((rc = NextLessonRecord(text, length, offset, &r)) == kWalkRecord) {
        // Only the first record must carry text. Later empty text records are allowed.
        if (check->records == 0 && r.kind == kRecordText && r.textLength == 0) {
            std::fprintf(stderr, "verify: lesson %d: the first record has no text\n", lesson);
            ok = false;
        }
        // A link must point at a lesson in 1..53 unless it is the back link, which is exempt.
        if (r.kind == kRecordLink && r.linkId != kBackLinkId &&
            (r.linkId < kFirstLesson || r.linkId > kLastLesson)) {
            std::fprintf(stderr, "verify: lesson %d: record at %u links to lesson %u\n", lesson, r.offset,
                         r.linkId);
            ok = false;
        }
        check->records++;
        offset = r.next;
    }
    // The checks are tried in order, so an overrun hides the other two. A lesson with no records
    // is reported before the end-marker position is checked.
    if (rc != kWalkEnd) {
        std::fprintf(stderr, "verify: lesson %d: record at %u runs past the end (%u bytes)\n", lesson, offset,
                     length);
        ok = false;
    } else if (check->records == 0) {
        std::fprintf(stderr, "verify: lesson %d: no records\n", lesson);
        ok = false;
    } else if (offset + 1 != length) {
        std::fprintf(stderr, "verify: lesson %d: end marker at %u, but %u bytes stated\n", lesson, offset,
                     length);
        ok = false;
    }
    // The buffer is freed on every path once decompression has succeeded.
    std::free(text);
    return ok;
}

// Same walk as CheckLesson, but over the index resource and with index rules. It prints each fault
// and returns false if any was found.
bool CheckIndex(ItemCheck* check) {
    uint32_t length = 0;
    uint8_t* data = UnpackForCheck("index", kIndexResourceId, check, &length);
    if (!data) return false;
    IndexRecord r;
    uint32_t offset = 0;
    int rc;
    bool ok = true;
    check->records = 0;
    while ((rc = NextIndexRecord(data, length, offset, &r)) == kWalkRecord) {
        // A record is valid if its id word marks a section, or marks a leaf whose number is a
        // lesson in 1..53. Anything else is printed in hex.
        uint16_t number = IndexNumber(r.id);
        if (!IsIndexSection(r.id) &&
            !(IsIndexLeaf(r.id) && number >= kFirstLesson && number <= kLastLesson)) {
            std::fprintf(stderr, "verify: index: record at %u has id word 0x%04X\n", r.offset, r.id);
            ok = false;
        }
        // As with lessons, only the first record must have text.
        if (check->records == 0 && r.textLength == 0) {
            std::fprintf(stderr, "verify: index: the first record has no text\n");
            ok = false;
        }
        check->records++;
        offset = r.next;
    }
    if (rc != kWalkEnd) {
        std::fprintf(stderr, "verify: index: record at %u runs past the end (%u bytes)\n", offset, length);
        ok = false;
    } else if (offset + kIndexRecordOverhead != length) {
        std::fprintf(stderr, "verify: index: end marker at %u, but %u bytes stated\n", offset, length);
        ok = false;
    }
    std::free(data);
    return ok;
}

}  // namespace

namespace {

// Label for the listing's type column. Any type not named here shows as "other".
const char* ResourceTypeName(uint16_t type) {
    switch (type) {
        case RT_BITMAP: return "bitmap";
        case RT_MENU: return "menu";
        case RT_DIALOG: return "dialog";
        case RT_STRING: return "string";
        case RT_RCDATA: return "data";
        case RT_GROUP_ICON: return "icon";
        case RT_MENUBAR: return "menu-bar";
        default: return "other";
    }
}

// Prints one tab-separated line per built-in resource under a header. Exit status 1 means stdout
// could not be flushed.
int ListResources() {
    uint32_t count = 0;
    const ResourceEntry* entries = BuiltinResources(&count);
    std::printf("type\tid\tbytes\n");
    for (uint32_t i = 0; i < count; i++)
        std::printf("%s\t%u\t%u\n", ResourceTypeName(entries[i].type), entries[i].id, entries[i].size);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

// Takes either --list alone or ID with an optional trailing --raw. With no arguments the first
// test fails, so argv[0] is never read.
int CmdResource(int argc, char** argv) {
    if (argc == 1 && !std::strcmp(argv[0], "--list")) return ListResources();
    uint16_t id = 0;
    bool raw = argc == 2 && !std::strcmp(argv[1], "--raw");
    if ((argc != 1 && !raw) || !ParseId(argv[0], &id)) {
        std::fprintf(stderr, "usage: orvendal-tool resource ID [--raw] | --list\n");
        return 2;
    }
    uint32_t size = 0;
    const uint8_t* bytes = FindResourceBytes(RT_RCDATA, id, &size);
    if (!bytes) {
        std::fprintf(stderr, "orvendal-tool: no data resource %u\n", id);
        return 1;
    }
    // --raw copies the stored, still-compressed bytes unchanged. A short write or a failed flush
    // gives status 1.
    if (raw) return std::fwrite(bytes, 1, size, stdout) == size && !std::fflush(stdout) ? 0 : 1;
    uint32_t length = 0;
    int32_t error = 0;
    uint8_t* data = UnpackDataItem(bytes, size, &length, &error);
    if (!data) {
        std::fprintf(stderr, "orvendal-tool: resource %u does not decompress (code %d)\n", id, error);
        return 1;
    }
    // Without --raw the decompressed bytes are written. The buffer is freed before the status is
    // returned.
    bool ok = std::fwrite(data, 1, length, stdout) == length && !std::fflush(stdout);
    std::free(data);
    return ok ? 0 : 1;
}

// Every lesson is checked even after a failure, so one run prints all the faults it finds.
int CmdVerify(int argc, char**) {
    if (argc != 0) {
        std::fprintf(stderr, "usage: orvendal-tool verify\n");
        return 2;
    }
    bool ok = true;
    uint32_t stored = 0;
    int goodLessons = 0;
    for (int lesson = kFirstLesson; lesson <= kLastLesson; lesson++) {
        ItemCheck check = {};
        if (CheckLesson(lesson, &check))
            goodLessons++;
        else
            ok = false;
        // A missing lesson adds 0 here, because its storedSize stays at the {} value.
        stored += check.storedSize;
    }
    ItemCheck index = {};
    // The index is checked before being combined with ok, so it is checked even when a lesson has
    // already failed.
    bool indexOk = CheckIndex(&index);
    ok = ok && indexOk;
    stored += index.storedSize;
    if (!ok) {
        std::printf("verify: %d of %d lessons good, index %s, %u bytes stored: FAILED\n", goodLessons,
                    kLastLesson - kFirstLesson + 1, indexOk ? "good" : "bad", stored);
        return 1;
    }
    std::printf("verify: %d lessons, index of %u records, %u bytes stored, all good\n", goodLessons,
                index.records, stored);
    return 0;
}
