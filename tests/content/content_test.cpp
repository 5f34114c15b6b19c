// LoadLesson, UnpackRecord, UnCompress and CheckedAlloc: the decoder's examples, its error codes,
// damaged input, the resource lookup and the built-in book.
#include "content/content.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "content/compress.h"
#include "platform/services/resources.h"
#include "platform/services/system.h"
#include "shell/app_state.h"

// CheckedAlloc's failure path asks for more memory than exists; under AddressSanitizer that must
// come back as nullptr, as it does from the C library, instead of stopping the program.
extern "C" const char* __asan_default_options() {
    // The sanitizer reads these options when the program starts, so they hold for every test in
    // this binary, not only for the allocation test.
    return "allocator_may_return_null=1";
}

namespace {

using Bytes = std::vector<uint8_t>;

// One call to the message box as RecordMessage received it; a null caption and an empty one are
// both stored as an empty string, so hasCaption keeps them apart.
struct ShownMessage {
    std::u16string text;
    std::u16string caption;
    bool hasCaption;
    uint32_t flags;
};
// Shared by every test in the file: SetUp empties it, and tests that check several inputs empty it
// again before each one so every count starts at zero.
std::vector<ShownMessage> shown;

// Takes the place of the message box while a test runs: a null text or caption is stored as empty,
// and IDOK is returned as if the user had pressed OK, so the code that asked carries on.
int RecordMessage(PlatformWindow*, const char16_t* text, const char16_t* caption, uint32_t flags) {
    shown.push_back({text ? text : u"", caption ? caption : u"", caption != nullptr, flags});
    return IDOK;
}

// Each test runs with messages routed to RecordMessage; TearDown puts the earlier handler back and
// removes any resource table, because a test's table points at arrays that end with the test.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        shown.clear();
        previous = SetMessageBoxHandler(RecordMessage);
    }
    void TearDown() override {
        SetMessageBoxHandler(previous);
        SetResourceTable(nullptr, 0);
    }
    MessageBoxHandler previous = nullptr;
};

// Decompresses `input` (held in a vector of exactly its size, so that a read past it is caught by
// the sanitizers) into `size` bytes.
uint8_t* Expand(const Bytes& input, uint32_t size, int32_t* error) {
    CompressedBlock block = {input.data(), uint32_t(input.size()), size};
    return UnCompress(&block, error);
}

// Builds a record: compressed length c, then uncompressed length u, each a big-endian 16-bit word,
// then the compressed bytes. Record(2, 3, {0x41}) gives 00 02 00 03 41.
Bytes Record(uint16_t c, uint16_t u, const Bytes& data) {
    Bytes r = {uint8_t(c >> 8), uint8_t(c), uint8_t(u >> 8), uint8_t(u)};
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

// Frames a record as a stored data item: a big-endian word for the record's length, two words of
// 7, then the record. Callers state the true length except in the overstated case; Record(2, 3,
// six bytes) is ten bytes, stated as 10.
Bytes Resource(const Bytes& record, uint16_t statedLength) {
    Bytes r = {uint8_t(statedLength >> 8), uint8_t(statedLength), 0, 7, 0, 7};
    r.insert(r.end(), record.begin(), record.end());
    return r;
}

// Traced: 0x80 0x1D, with the top bits dropped, is the word 0x001D; 0x1D >> 3 = 3 is the distance
// and (0x1D & 7) + 3 = 8 the length, so "abc" is copied eight bytes forward, overlapping itself
// into 11 bytes. 0xC1 is a space followed by 0xC1 with its top bit cleared, 0x41. 0x03 starts a
// literal run of three bytes. 0x80 0x17 asks for distance 2 and length 10 but stops after the five
// bytes requested.
TEST_F(ContentTest, WorkedExamplesAndEdgesDecompress) {
    struct Case {
        const char* what;
        Bytes input;
        uint32_t size;
        Bytes expected;
    } cases[] = {
        {"back-reference repeating its own output",
         {0x61, 0x62, 0x63, 0x80, 0x1D},
         11,
         {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b'}},
        {"space pair", {0x41, 0xC1}, 3, {0x41, 0x20, 0x41}},
        {"space pair at the last position writes only the space", {0x41, 0xC1}, 2, {0x41, 0x20}},
        {"literal run of bytes that need one", {0x03, 0x00, 0x01, 0x41}, 3, {0x00, 0x01, 0x41}},
        {"zero stored as itself", {0x00, 0x7F, 0x09}, 3, {0x00, 0x7F, 0x09}},
        {"literal run cut at the output end",
         {0x41, 0x05, 0x81, 0x82, 0x83, 0x84, 0x85},
         3,
         {0x41, 0x81, 0x82}},
        {"input left over is ignored", {0x41, 0x42, 0x43, 0x44}, 2, {0x41, 0x42}},
        {"copy cut at the output end", {0x61, 0x62, 0x80, 0x17}, 5, {'a', 'b', 'a', 'b', 'a'}},
        {"distance 2047, length 10", {}, 0, {}},
    };
    // The last case: 2047 literal bytes, then the longest reach back.
    Case& far = cases[8];
    // The 2047 literal bytes are letters, which the decoder takes as themselves, so exactly 2047
    // bytes of output lie before the back-reference.
    for (uint32_t i = 0; i < 2047; i++) {
        far.input.push_back(uint8_t('A' + i % 26));
        far.expected.push_back(uint8_t('A' + i % 26));
    }
    // The code for distance 2047 and length 10: 0x80 | 2047 >> 5 = 0xBF carries the top distance
    // bits, and (2047 << 3 | 7) & 0xFF = 0xFF carries the low five distance bits with length minus
    // 3 = 7.
    far.input.push_back(uint8_t(0x80 | 2047 >> 5));
    far.input.push_back(uint8_t((2047 << 3 | 7) & 0xFF));
    // From position 2047 a distance of 2047 reaches position 0, so the ten copied bytes are the
    // first ten letters.
    for (uint32_t i = 0; i < 10; i++) far.expected.push_back(far.expected[i]);
    far.size = uint32_t(far.expected.size());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t error = -1;
        uint8_t* out = Expand(c.input, c.size, &error);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(Bytes(out, out + c.size), c.expected);
        // The output holds a zero one byte past the requested size.
        EXPECT_EQ(out[c.size], 0);
        EXPECT_EQ(error, -1) << "success leaves the slot alone";
        std::free(out);
    }
    // None of these inputs is damaged, so no message box is shown.
    EXPECT_TRUE(shown.empty());
}

// Traced: 0x80 0x10 asks for distance 2 and length 3 when only one byte has been written, 0x80
// 0x00 asks for distance 0, and {0x41, 0x42} for size 3 leaves the third byte with no input to
// come from.
TEST_F(ContentTest, DamagedInputIsABufferErrorWithItsMessage) {
    struct Case {
        const char* what;
        Bytes input;
        uint32_t size;
    } cases[] = {
        {"input ends one byte before the output is full", {0x41, 0x42}, 3},
        {"back-reference before the start of the output", {0x41, 0x80, 0x10}, 5},
        {"back-reference of distance 0", {0x41, 0x80, 0x00}, 4},
        {"two-byte code cut by the input end", {0x41, 0x80}, 5},
        {"literal run cut by the input end", {0x41, 0x04, 0x81, 0x82}, 5},
        {"space pair cannot stand in for missing input", {0xC1}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        int32_t error = 0;
        EXPECT_EQ(Expand(c.input, c.size, &error), nullptr);
        EXPECT_EQ(error, kContentBufferError);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, u"UnCompress() buffer error!");
        EXPECT_FALSE(shown[0].hasCaption);
    }
}

// A null block, or a block without an input pointer, fails and stores kContentNothing; unlike
// damaged input, none of the failures in this test show a message.
TEST_F(ContentTest, HeaderAndBlockErrorsStoreTheirCodesSilently) {
    int32_t error = 0;
    EXPECT_EQ(UnCompress(nullptr, &error), nullptr);
    EXPECT_EQ(error, kContentNothing);
    CompressedBlock noInput = {nullptr, 4, 4};
    error = 0;
    EXPECT_EQ(UnCompress(&noInput, &error), nullptr);
    EXPECT_EQ(error, kContentNothing);

    // UnpackRecord reads the two big-endian words that Record writes. A record needs at least 5
    // bytes, the four header bytes and one compressed byte, and a non-zero compressed length, or
    // it is a bad header; an uncompressed length of 0 is reported as nothing to expand.
    struct Case {
        const char* what;
        Bytes record;
        uint32_t length;
        int32_t code;
    } cases[] = {
        {"record length below 5", Record(1, 1, {0x41}), 4, kContentBadHeader},
        {"compressed length 0", Record(0, 1, {0x41}), 5, kContentBadHeader},
        {"uncompressed length 0", Record(1, 0, {0x41}), 5, kContentNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        error = 12345;  // the code is stored whatever the slot held
        EXPECT_EQ(UnpackRecord(c.record.data(), c.length, &error), nullptr);
        EXPECT_EQ(error, c.code);
    }
    // With no error slot the failure is still reported by the null return alone.
    EXPECT_EQ(UnpackRecord(Record(0, 1, {0x41}).data(), 5, nullptr), nullptr) << "no slot is fine";
    EXPECT_TRUE(shown.empty());
}

TEST_F(ContentTest, CompressedLengthNeverReachesPastTheRecord) {
    // C claims 200 bytes, the record holds 2: the decoder sees only those and runs out.
    Bytes record = Record(200, 3, {0x41, 0x42});
    int32_t error = 0;
    EXPECT_EQ(UnpackRecord(record.data(), uint32_t(record.size()), &error), nullptr);
    // A buffer error, not a bad header: the claimed 200 is not refused but cut to the 2 bytes the
    // record holds, which then fall one short of the 3 asked for.
    EXPECT_EQ(error, kContentBufferError);
    // Extra input the record does hold is still fine to ignore.
    Bytes enough = Record(200, 2, {0x41, 0x42});
    uint8_t* out = UnpackRecord(enough.data(), uint32_t(enough.size()), &error);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0], 0x41);
    std::free(out);
}

// LoadLesson looks up the RT_RCDATA resource numbered 1000 plus the lesson, so 31767 reaches the
// index at 32767, and 65537 gives 66537, which as a 16-bit id is 1001. Lesson 6 finds nothing
// because the entry under 1006 is a bitmap.
TEST_F(ContentTest, LoadLessonFindsResourcesAndReportsCodes) {
    static const Bytes good = Resource(Record(2, 3, {0x41, 0xC2, 0, 0, 0, 0}), 10);
    static const Bytes index = Resource(Record(1, 1, {0x2A, 0, 0, 0, 0}), 9);
    static const Bytes tiny = {0x00, 0x05, 0x00};
    static const Bytes shortRecord = Resource(Record(1, 1, {}), 4);
    static const Bytes overstated = Resource(Record(5, 4, {0x41, 0x42}), 0xFFFF);
    static const uint8_t anything = 0;
    // Lessons 2 to 5 each hit one failure: an empty resource, one shorter than the six-byte frame,
    // a record too short for its header, and a record stating four uncompressed bytes from two
    // compressed ones it cannot decode.
    const ResourceEntry table[] = {
        {RT_RCDATA, 1001, uint32_t(good.size()), good.data()},
        {RT_RCDATA, 1002, 0, &anything},
        {RT_RCDATA, 1003, uint32_t(tiny.size()), tiny.data()},
        {RT_RCDATA, 1004, uint32_t(shortRecord.size()), shortRecord.data()},
        {RT_RCDATA, 1005, uint32_t(overstated.size()), overstated.data()},
        {RT_RCDATA, 32767, uint32_t(index.size()), index.data()},
        {RT_BITMAP, 1006, uint32_t(good.size()), good.data()},
    };
    SetResourceTable(table, sizeof table / sizeof table[0]);

    struct Case {
        int32_t lesson;
        int32_t code;  // 0: a buffer comes back
    } cases[] = {
        {1, 0},
        {31767, 0},      // the index
        {65536 + 1, 0},  // the id is 16 bits: resource 1001 again
        {54, kContentNoResource},
        {6, kContentNoResource},  // a bitmap is not a data item
        {2, kContentNoBytes},
        {3, kContentBadHeader},  // too short to hold its own header
        {4, kContentBadHeader},
        {5, kContentBufferError},  // the stated record length is cut to the resource's size
    };
    // The slot starts at 0 for every lesson, so a success must leave 0 there and each failure must
    // store its own code.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lesson);
        int32_t error = 0;
        uint8_t* out = LoadLesson(c.lesson, &error);
        EXPECT_EQ(out != nullptr, c.code == 0);
        EXPECT_EQ(error, c.code);
        std::free(out);
    }
    // A null error slot is accepted when the lesson loads.
    uint8_t* first = LoadLesson(1, nullptr);
    ASSERT_NE(first, nullptr);
    // 0x41 is stored as itself, 0xC2 is a space pair giving 0x20 and 0x42, and the decoder's zero
    // follows the three bytes.
    EXPECT_EQ(Bytes(first, first + 4), (Bytes{0x41, 0x20, 0x42, 0x00}));
    std::free(first);

    // Lesson numbers 0 and below return null without writing the slot, so it keeps 77.
    for (int32_t lesson : {0, -5}) {
        int32_t error = 77;
        EXPECT_EQ(LoadLesson(lesson, &error), nullptr);
        EXPECT_EQ(error, 77) << "lesson " << lesson << " stores no code";
    }
}

// CountExit takes the place of the exit sequence, so the failure path returns to the test instead
// of ending the program; exitRuns counts how often it ran.
int exitRuns;
void CountExit() {
    exitRuns++;
}

TEST_F(ContentTest, CheckedAllocFailureShowsTheMessageAndExitsOnce) {
    void* p = CheckedAlloc(64);
    ASSERT_NE(p, nullptr);
    std::free(p);
    EXPECT_TRUE(shown.empty());

    // The sequence is rearmed so this test's count does not depend on earlier runs; after the two
    // failures below it must have run once.
    exitRuns = 0;
    SetExitSequence(CountExit);
    RearmExitSequence();
    // About half the address space cannot be allocated; volatile keeps the compiler from treating
    // the size as a constant it can reason about.
    volatile size_t huge = ~size_t(0) / 2;
    EXPECT_EQ(CheckedAlloc(huge), nullptr);
    EXPECT_EQ(CheckedAlloc(huge), nullptr);
    EXPECT_EQ(exitRuns, 1);
    // Callers that unwind after the first failure may fail again: the message is shown once.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"There is not enough memory, aborting");
    EXPECT_EQ(shown[0].caption, u"Error");
    EXPECT_EQ(shown[0].flags, 0x10u);
    SetExitSequence(nullptr);
    RearmExitSequence();
}

// The book's data items: each lesson and the index decompresses to its stated length, and the
// compressor reproduces every one of them byte for byte.
TEST_F(ContentTest, EveryBuiltInDataItemDecompressesAndRoundTrips) {
    uint32_t count = 0;
    const ResourceEntry* all = BuiltinResources(&count);
    int items = 0;
    for (uint32_t i = 0; i < count; i++) {
        const ResourceEntry& r = all[i];
        // Only the book's data items are checked, lesson ids 1001 to 1053 and the index; every
        // other entry in the table is skipped.
        if (r.type != RT_RCDATA || !((r.id >= 1001 && r.id <= 1053) || r.id == kIndexResourceId)) continue;
        SCOPED_TRACE(r.id);
        items++;
        ASSERT_GE(r.size, 10u);
        // Bytes 8 and 9 are the record's uncompressed length, big-endian, after the six-byte frame
        // and the compressed-length word.
        uint32_t stated = uint32_t(r.bytes[8]) << 8 | r.bytes[9];
        uint32_t length = 0;
        int32_t error = 0;
        uint8_t* data = UnpackDataItem(r.bytes, r.size, &length, &error);
        ASSERT_NE(data, nullptr) << "code " << error;
        EXPECT_EQ(length, stated);
        EXPECT_EQ(data[length], 0);
        // The index has no lesson number, so only lessons are compared with what LoadLesson
        // returns for the id minus 1000.
        if (r.id != kIndexResourceId) {
            uint8_t* viaLesson = LoadLesson(r.id - 1000, &error);
            ASSERT_NE(viaLesson, nullptr);
            EXPECT_EQ(std::memcmp(viaLesson, data, length), 0);
            std::free(viaLesson);
        }

        uint32_t size = 0;
        // The two ids given to the frame do not matter here; only the decompressed bytes are
        // compared.
        uint8_t* rebuilt = BuildDataItem(data, length, 1, 1, &size);
        ASSERT_NE(rebuilt, nullptr);
        uint32_t again = 0;
        uint8_t* back = UnpackDataItem(rebuilt, size, &again, &error);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(again, length);
        EXPECT_EQ(std::memcmp(back, data, length), 0);
        std::free(back);
        std::free(rebuilt);
        std::free(data);
    }
    // With no book data the loop checks nothing, so the test is reported as skipped instead of
    // passed.
    if (items == 0) GTEST_SKIP() << "the build holds no book data items";
    EXPECT_TRUE(shown.empty());
}

}  // namespace
