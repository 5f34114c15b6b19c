/*
 * Builds the records the index dialog shows: the book's stored index, a Bookmarks section whose
 * entries copy the titles of bookmarked leaves, and the two joined with the section first. Every
 * list here is malloc'ed and ends in a five-byte zero end marker. BuildBookmarkSection sizes the
 * section with one SectionEntries pass and fills it with a second; MergeIndexLists then takes over
 * both lists.
 */
#include "index/bookmark_section.h"

#include <cstdlib>
#include <cstring>

#include "content/content.h"
#include "content/records.h"
#include "platform/services/resources.h"
#include "shell/app_state.h"

namespace {

constexpr uint32_t kEndMarkerSize = 5;
// Line offsets in the index view are 16-bit.
constexpr uint32_t kLargestList = 0xFFFF;

// The leaf of `lesson` in the index, or nullptr.
bool FindLeaf(IndexList index, uint16_t lesson, IndexRecord* leaf) {
    // A lesson past kIndexNumberMask has no leaf. The walk ends at the end marker or at the first
    // damaged record, so a leaf after damage is not found.
    if (!index.bytes || lesson > kIndexNumberMask) return false;
    uint16_t id = uint16_t(kIndexLeafBit | lesson);
    for (uint32_t off = 0; NextIndexRecord(index.bytes, index.length, off, leaf) == kWalkRecord; off = leaf->next)
        if (leaf->id == id) return true;
    return false;
}

// Bytes of the list's records before its end marker (or before damage).
uint32_t RecordBytes(IndexList list) {
    IndexRecord r;
    uint32_t off = 0;
    while (NextIndexRecord(list.bytes, list.length, off, &r) == kWalkRecord) off = r.next;
    return off;
}

// Runs over the bookmarked lessons that go into the section; with `out`, writes their entries there.
// Returns the section's size without its end marker.
uint32_t SectionEntries(IndexList index, uint8_t* out) {
    uint32_t size = sizeof kBookmarkHeading;
    uint32_t taken = kEndMarkerSize + (index.bytes ? index.length : 0);
    // For a 1000-byte index, taken is 1005 and room 64530, counted with the 9-byte heading already
    // in size.
    uint32_t room = taken < kLargestList ? kLargestList - taken : 0;
    for (uint32_t k = 0; k < App.BookmarkCount; k++) {
        uint16_t lesson = App.BookmarkList[k];
        IndexRecord leaf;
        if (!FindLeaf(index, lesson, &leaf)) continue;
        uint32_t entry = kIndexRecordOverhead + leaf.textLength;
        // An entry that does not fit is skipped, but a later, shorter title may still fit. Both
        // passes read the same App state, so they size and write alike.
        if (size + entry > room) continue;
        if (out) {
            uint8_t* p = out + size;
            uint16_t id = uint16_t(kIndexLeafBit | lesson);
            p[0] = uint8_t(id & 0xFF);
            p[1] = uint8_t(id >> 8);
            p[2] = kBookmarkEntryStyle;
            p[3] = kBookmarkEntryLevel;
            std::memcpy(p + 4, index.bytes + leaf.textOffset, leaf.textLength);
            p[4 + leaf.textLength] = 0;
        }
        size += entry;
    }
    return size;
}

}  // namespace

IndexList LoadIndexData() {
    uint32_t size = 0, length = 0;
    const uint8_t* item = FindResourceBytes(RT_RCDATA, kIndexResourceId, &size);
    uint8_t* bytes = item ? UnpackDataItem(item, size, &length, nullptr) : nullptr;
    return bytes ? IndexList{bytes, length} : IndexList{};
}

IndexList BuildBookmarkSection(IndexList index) {
    uint32_t size = SectionEntries(index, nullptr);
    // With no index bytes no leaf is found, so the section is the heading and end marker alone: 14
    // bytes.
    uint8_t* out = static_cast<uint8_t*>(std::malloc(size + kEndMarkerSize));
    if (!out) return IndexList{};
    std::memcpy(out, kBookmarkHeading, sizeof kBookmarkHeading);
    SectionEntries(index, out);
    std::memset(out + size, 0, kEndMarkerSize);
    return IndexList{out, size + kEndMarkerSize};
}

IndexList MergeIndexLists(IndexList first, IndexList second) {
    if (!second.bytes) return first;
    if (!first.bytes) return second;
    uint32_t a = RecordBytes(first), b = RecordBytes(second);
    uint8_t* out = nullptr;
    // Past 0xFFFF bytes out stays null and the join falls to the branch below.
    if (a + b + kEndMarkerSize <= kLargestList) out = static_cast<uint8_t*>(std::malloc(a + b + kEndMarkerSize));
    if (!out) {
        std::free(first.bytes);
        return second;
    }
    std::memcpy(out, first.bytes, a);
    std::memcpy(out + a, second.bytes, b);
    std::memset(out + a + b, 0, kEndMarkerSize);
    std::free(first.bytes);
    std::free(second.bytes);
    return IndexList{out, a + b + kEndMarkerSize};
}

IndexList AddBookmarkSection(IndexList index) {
    if (!App.BookmarkList || !App.BookmarkCount) return index;
    IndexList section = BuildBookmarkSection(index);
    if (!section.bytes) return index;
    // If the join fails, the section is freed and the index comes back alone.
    return MergeIndexLists(section, index);
}
