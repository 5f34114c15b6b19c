// The lesson and index record walks, the style helpers and the rule-width arithmetic.
#include "content/records.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "content/compress.h"
#include "content/content.h"
#include "platform/services/resources.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Walks a whole lesson; the last element is the end (or the damage) the walk stopped at.
std::vector<LessonRecord> WalkLesson(const Bytes& text, int* finalCode) {
    std::vector<LessonRecord> records;
    LessonRecord r;
    uint32_t offset = 0;
    int rc;
    while ((rc = NextLessonRecord(text.data(), uint32_t(text.size()), offset, &r)) == kWalkRecord) {
        records.push_back(r);
        offset = r.next;
    }
    // After the loop r holds what stopped the walk, the end marker or the damaged record, and it
    // is kept as the last element.
    records.push_back(r);
    *finalCode = rc;
    return records;
}

// C7 D2 00 is a special record: style 0xC7, second byte 0xD2, and an empty text span at offset 2.
// A link's id follows its second byte: FF FF is a back link, reported as 0x3FFF; a single byte
// 0x05 is id 5 with the text right after; a next byte with its top bit set widens the id, to 0x105
// here. A link whose id is 0 is reported as skipped with its text span, and the walk goes on after
// its zero.
TEST(RecordsTest, ClassifiesEveryKindOfLessonRecord) {
    struct Expect {
        LessonRecordKind kind;
        uint32_t offset;
        uint8_t second;
        uint16_t linkId;
        uint32_t textOffset;
        uint32_t textLength;
    };
    struct Case {
        const char* what;
        Bytes text;
        std::vector<Expect> records;  // without the end marker
    } cases[] = {
        {"a lone full-width rule", {0xC7, 0xD2, 0x00, 0x00}, {{kRecordRule, 0, 0xD2, 0, 2, 0}}},
        {"C7 00 00 is skipped, the next record at its fourth byte",
         {0xC7, 0x00, 0x00, 0xB1, 0x00, 'a', 0x00, 0x00},
         {{kRecordSkipped, 0, 0, 0, 2, 0}, {kRecordText, 3, 0, 0, 5, 1}}},
        {"back link",
         {0xC7, 0xA0, 0xFF, 0xFF, '<', '<', '<', 0x00, 0x00},
         {{kRecordLink, 0, 0xA0, 0x3FFF, 4, 3}}},
        {"one-byte link id", {0xD7, 0xA0, 0x05, 'a', 'b', 0x00, 0x00}, {{kRecordLink, 0, 0xA0, 5, 3, 2}}},
        {"two-byte link id",
         {0xD7, 0xA0, 0x05, 0x82, 'a', 0x00, 0x00},
         {{kRecordLink, 0, 0xA0, 0x105, 4, 1}}},
        {"link id 0 is skipped whole",
         {0xC7, 0xA0, 0x80, 0x01, 'x', 0x00, 0xB1, 0x0C, 'y', 0x00, 0x00},
         {{kRecordSkipped, 0, 0xA0, 0, 3, 2}, {kRecordText, 6, 0x0C, 0, 8, 1}}},
        {"empty text record",
         {0xB1, 0x00, 0x00, 0x92, 0xFF, 'q', 'r', 0x00, 0x00},
         {{kRecordText, 0, 0, 0, 2, 0}, {kRecordText, 3, 0xFF, 0, 5, 2}}},
        {"nothing but the end marker", {0x00}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int rc = 0;
        std::vector<LessonRecord> walked = WalkLesson(c.text, &rc);
        EXPECT_EQ(rc, kWalkEnd);
        ASSERT_EQ(walked.size(), c.records.size() + 1);
        for (size_t i = 0; i < c.records.size(); i++) {
            const Expect& e = c.records[i];
            const LessonRecord& r = walked[i];
            EXPECT_EQ(r.kind, e.kind) << "record " << i;
            EXPECT_EQ(r.offset, e.offset) << "record " << i;
            // styleFlags is the record's first byte in every case.
            EXPECT_EQ(r.styleFlags, c.text[e.offset]);
            EXPECT_EQ(r.second, e.second) << "record " << i;
            EXPECT_EQ(r.linkId, e.linkId) << "record " << i;
            EXPECT_EQ(r.textOffset, e.textOffset) << "record " << i;
            EXPECT_EQ(r.textLength, e.textLength) << "record " << i;
        }
        // Each case ends with one zero after its records, so the end marker sits on the last byte.
        EXPECT_EQ(walked.back().kind, kRecordEnd);
        EXPECT_EQ(walked.back().offset, c.text.size() - 1);
    }
}

// Each case lacks a byte the walk needs; damage is reported at the record being read, or at the
// buffer's size when the records are whole but no end marker follows.
TEST(RecordsTest, LessonWalkStopsAtTheBufferEnd) {
    struct Case {
        const char* what;
        Bytes text;
        uint32_t damagedAt;
    } cases[] = {
        {"text without its 0", {0xB1, 0x00, 'a', 'b'}, 0},
        {"link text without its 0", {0xC7, 0xA0, 0xFF, 0xFF, 'a'}, 0},
        {"one-byte link at the very end", {0xD7, 0xA0, 0x05}, 0},
        {"record cut after its first byte", {0xB1, 0x00, 'a', 0x00, 0xB1}, 4},
        {"special record cut short", {0xC7, 0x00}, 0},
        {"no end marker", {0xC7, 0xD2, 0x00}, 3},
        {"empty buffer", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int rc = 0;
        std::vector<LessonRecord> walked = WalkLesson(c.text, &rc);
        EXPECT_EQ(rc, kWalkDamaged);
        EXPECT_EQ(walked.back().offset, c.damagedAt);
    }
}

// Damaged lessons whose last byte starts a record, walked as the view and the export walk them (no
// length, only the zeros after a decompressed lesson): the walk must end at an end marker inside
// the buffer. A special record there (0xC7) takes three bytes, the last two from the zeros.
TEST(RecordsTest, WalkWithoutLengthEndsInsideADecompressedBuffer) {
    // The bytes are compressed and decoded rather than walked directly, because only the decoder's
    // output carries the zero tail these walks stop on.
    const Bytes lessons[] = {
        {0xC1, 0x00, 'a', 0x00, 0xC7},        // an empty special record's first byte
        {0xC1, 0x00, 'a', 0x00, 0x41},        // a text record's style byte
        {0xC1, 0x00, 'a', 0x00, 0xC7, 0x28},  // a rule without its third byte
        {0xC7},
    };
    for (const Bytes& lesson : lessons) {
        uint32_t packedSize = 0;
        uint8_t* packed = PalmDocCompress(lesson.data(), uint32_t(lesson.size()), &packedSize);
        ASSERT_NE(packed, nullptr);
        CompressedBlock block = {packed, packedSize, uint32_t(lesson.size())};
        int32_t error = 0;
        uint8_t* text = UnCompress(&block, &error);
        std::free(packed);
        ASSERT_NE(text, nullptr);
        // The walk may read into the zero tail but must stop before its end.
        const uint32_t bufferEnd = uint32_t(lesson.size()) + kLessonZeroTail;
        LessonRecord r;
        uint32_t offset = 0;
        int records = 0;
        // A length of 0xFFFFFFFF sets the walk no limit, so only the zeros can stop it; the offset
        // test keeps this loop from going on past the buffer if they do not.
        while (offset < bufferEnd && NextLessonRecord(text, 0xFFFFFFFFu, offset, &r) == kWalkRecord) {
            offset = r.next;
            records++;
        }
        EXPECT_LT(offset, bufferEnd) << "record " << records << " of a lesson of " << lesson.size();
        if (offset < bufferEnd) {
            // A walk that stopped inside the buffer must be standing on a zero, the end marker.
            EXPECT_EQ(text[offset], 0);
        }
        std::free(text);
    }
}

// Above 0xA0 a code is a percentage of the view, twice its distance from 0xA0: 0xAC is 2 × 12 = 24
// %, and 300 × 24 / 100 = 72. 0xA0 gives 160 pixels. Widths beyond the view are cut to it. With a
// view of 65535 the product 65535 × 24 comes out without overflow, and the division rounds down to
// 15728.
TEST(RecordsTest, RuleWidths) {
    struct Case {
        uint8_t code;
        uint16_t viewWidth;
        int width;
    } cases[] = {
        {0xD2, 300, 300},  // 100 %
        {0xAC, 300, 72},   // 24 %
        {0xA1, 300, 6},    // 2 %
        {0xA0, 300, 160},  // pixels
        {0xA0, 100, 100},  // cut to the view
        {0xFF, 300, 300},  // 190 %, cut
        {0x01, 0, 0},     {0xD2, 65535, 65535}, {0xAC, 65535, 15728},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RuleWidth(c.code, c.viewWidth), c.width)
            << "code " << int(c.code) << ", width " << c.viewWidth;
}

TEST(RecordsTest, StyleHelpers) {
    EXPECT_EQ(StyleAlign(0x20), kAlignRight);
    EXPECT_EQ(StyleAlign(0xC7), kAlignCentre);
    EXPECT_EQ(StyleAlign(0x92), kAlignLeft);
    EXPECT_EQ(StyleAlign(0x61), kAlignLeft);
    EXPECT_EQ(StyleValue(0xDC), 0x1C);
    EXPECT_TRUE(IsHebrewStyle(0xB1));
    EXPECT_FALSE(IsHebrewStyle(0xC7));
    EXPECT_TRUE(IsSpecialStyle(0xD7));
    EXPECT_FALSE(IsSpecialStyle(0xB6));
    EXPECT_TRUE(IsTitleStyle(0xDC) && IsTitleStyle(0xCC) && !IsTitleStyle(0xD1));
    EXPECT_TRUE(IsSubtitleStyle(0xD1) && IsSubtitleStyle(0xC1) && !IsSubtitleStyle(0xDC));
    EXPECT_EQ(IndentPixels(0xCC), 12);
    EXPECT_EQ(LabelLevel(0xCC), 3);
}

// One index record: id word (little-endian), style, level, text, 0.
void AddIndexRecord(Bytes* b, uint16_t id, uint8_t style, uint8_t level, const char* text) {
    // The id is little-endian, unlike the big-endian words of a compressed record; with style and
    // level the fixed part is four bytes, so the text starts at offset 4.
    b->insert(b->end(), {uint8_t(id), uint8_t(id >> 8), style, level});
    for (const char* p = text; *p; p++) b->push_back(uint8_t(*p));
    b->push_back(0);
}

// Collects index records the same way WalkLesson collects lesson records, keeping the end marker
// or the damaged record last.
std::vector<IndexRecord> WalkIndex(const Bytes& data, int* finalCode) {
    std::vector<IndexRecord> records;
    IndexRecord r;
    uint32_t offset = 0;
    int rc;
    while ((rc = NextIndexRecord(data.data(), uint32_t(data.size()), offset, &r)) == kWalkRecord) {
        records.push_back(r);
        offset = r.next;
    }
    records.push_back(r);
    *finalCode = rc;
    return records;
}

// Offsets follow from four fixed bytes, the text and its zero: the first record ends at 4 + 3 + 1
// = 8, and an empty text makes a five-byte record. For these ids the number is the id without its
// top two bits, 0xBFD7 giving 0x3FD7; 0x4000 alone marks a leaf and 0x8000 a section.
TEST(RecordsTest, WalksIndexRecords) {
    Bytes data;
    AddIndexRecord(&data, 0x4001, 0x8C, 1, "abc");
    AddIndexRecord(&data, 0xBFD7, 0x8C, 1, "kmnop");
    AddIndexRecord(&data, 0x4028, 0x01, 2, "x");                   // hidden and plain: not the end
    AddIndexRecord(&data, 0x4029, 0x01, 2, "");                    // empty text is a record too
    data.insert(data.end(), {0x34, 0x12, 0x00, 0x07, 'z', 0x00});  // style 0 ends it, whatever else
    int rc = 0;
    std::vector<IndexRecord> walked = WalkIndex(data, &rc);
    EXPECT_EQ(rc, kWalkEnd);
    ASSERT_EQ(walked.size(), 5u);

    EXPECT_EQ(walked[0].offset, 0u);
    EXPECT_EQ(walked[0].id, 0x4001);
    EXPECT_EQ(walked[0].style, 0x8C);
    EXPECT_EQ(walked[0].level, 1);
    EXPECT_EQ(walked[0].textOffset, 4u);
    EXPECT_EQ(walked[0].textLength, 3u);
    EXPECT_TRUE(IsIndexLeaf(walked[0].id));
    EXPECT_EQ(IndexNumber(walked[0].id), 1);

    EXPECT_EQ(walked[1].offset, 8u);
    EXPECT_TRUE(IsIndexSection(walked[1].id));
    EXPECT_FALSE(IsIndexLeaf(walked[1].id));
    EXPECT_EQ(IndexNumber(walked[1].id), 0x3FD7);

    EXPECT_EQ(walked[2].level, 2);
    EXPECT_EQ(walked[3].textLength, 0u);
    EXPECT_EQ(walked[3].next, walked[3].offset + 5);
    EXPECT_EQ(walked[4].offset, walked[3].next) << "the end marker's offset is the list's size";

    EXPECT_FALSE(IsIndexLeaf(0xC005)) << "both bits: a section, not a leaf";
    EXPECT_FALSE(IsIndexLeaf(0x0005));
    EXPECT_FALSE(IsIndexSection(0x0005));
}

TEST(RecordsTest, BookmarksHeadingAloneIsAList) {
    // The id bytes 77 88 make 0x8877, a section numbered 0x0877. The heading's text ends with the
    // zero at offset 8, and the zeros from offset 9 form an end marker because its style byte, at
    // 9 + 2 = 11, is 0.
    Bytes data = {0x77, 0x88, 0xC1, 0x01, 0x6A, 0x69, 0x79, 0x75, 0x00, 0, 0, 0, 0, 0};
    int rc = 0;
    std::vector<IndexRecord> walked = WalkIndex(data, &rc);
    EXPECT_EQ(rc, kWalkEnd);
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_EQ(IndexNumber(walked[0].id), 0x0877);
    EXPECT_TRUE(IsIndexSection(walked[0].id));
    EXPECT_EQ(walked[0].textLength, 4u);
    EXPECT_EQ(walked[1].offset, 9u);
}

// The end marker is told by the style byte two past its start, so in the last case, with a record
// ending at 6, the buffer would need 9 bytes; the two trailing zeros do not reach it.
TEST(RecordsTest, IndexWalkStopsAtTheBufferEnd) {
    struct Case {
        const char* what;
        Bytes data;
    } cases[] = {
        {"text without its 0", {0x01, 0x40, 0x8C, 0x01, 'a', 'b'}},
        {"record shorter than its fixed part", {0x01, 0x40, 0x8C, 0x01}},
        {"no end marker", {0x01, 0x40, 0x8C, 0x01, 'a', 0x00}},
        {"end marker cut before its style byte", {0x01, 0x40, 0x8C, 0x01, 'a', 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int rc = 0;
        WalkIndex(c.data, &rc);
        EXPECT_EQ(rc, kWalkDamaged);
    }
}

// The built-in book: every lesson walks to its end marker, the index to its own.
TEST(RecordsTest, BuiltInBookWalksToItsEndMarkers) {
    int items = 0;
    uint32_t length = 0, size = 0;
    if (const uint8_t* item = FindResourceBytes(RT_RCDATA, kIndexResourceId, &size)) {
        items++;
        uint8_t* index = UnpackDataItem(item, size, &length, nullptr);
        ASSERT_NE(index, nullptr);
        IndexRecord r;
        uint32_t offset = 0, records = 0;
        while (NextIndexRecord(index, length, offset, &r) == kWalkRecord) {
            EXPECT_TRUE(IsIndexLeaf(r.id) || IsIndexSection(r.id)) << "record at " << r.offset;
            records++;
            offset = r.next;
        }
        EXPECT_EQ(NextIndexRecord(index, length, offset, &r), kWalkEnd);
        // The index's end marker takes its last five bytes.
        EXPECT_EQ(offset + 5, length);
        EXPECT_GT(records, 0u);
        std::free(index);
    }
    for (int lesson = 1; lesson <= 53; lesson++) {
        // Lesson n is stored under id 1000 + n; a lesson the build does not hold is skipped.
        const uint8_t* item = FindResourceBytes(RT_RCDATA, uint16_t(1000 + lesson), &size);
        if (!item) continue;
        SCOPED_TRACE(lesson);
        items++;
        uint8_t* text = UnpackDataItem(item, size, &length, nullptr);
        ASSERT_NE(text, nullptr);
        LessonRecord r;
        uint32_t offset = 0;
        while (NextLessonRecord(text, length, offset, &r) == kWalkRecord) offset = r.next;
        EXPECT_EQ(NextLessonRecord(text, length, offset, &r), kWalkEnd);
        // A lesson's end marker is a single zero on the last byte of its length.
        EXPECT_EQ(offset + 1, length);
        std::free(text);
    }
    // With none of these resources present nothing has been checked, so the test is skipped
    // instead of passing.
    if (items == 0) GTEST_SKIP() << "the build holds no book data items";
}

}  // namespace
