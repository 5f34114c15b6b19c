// PalmDocCompress and BuildDataItem: whatever goes in comes back out of UnCompress byte for byte,
// text compresses well, and the stored frame has the fields and limits of a data resource.
#include "content/compress.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "content/content.h"
#include "tests/content/lesson_like_text.h"
#include "platform/services/system.h"

namespace {

using Bytes = std::vector<uint8_t>;

int Silent(PlatformWindow*, const char16_t*, const char16_t*, uint32_t) {
    return IDOK;
}

// Compresses, checks the result decodes to the input, and returns the compressed size.
uint32_t RoundTrip(const Bytes& in) {
    uint32_t packedSize = 0;
    uint8_t* packed = PalmDocCompress(in.data(), uint32_t(in.size()), &packedSize);
    EXPECT_NE(packed, nullptr);
    if (!packed) return 0;
    if (in.empty()) {
        EXPECT_EQ(packedSize, 0u);
        std::free(packed);
        return 0;
    }
    // Exactly the compressed bytes, so that a decoder reading past them is caught.
    Bytes exact(packed, packed + packedSize);
    std::free(packed);
    CompressedBlock block = {exact.data(), packedSize, uint32_t(in.size())};
    int32_t error = 0;
    uint8_t* out = UnCompress(&block, &error);
    EXPECT_NE(out, nullptr) << "code " << error;
    if (out) {
        EXPECT_EQ(std::memcmp(out, in.data(), in.size()), 0);
        std::free(out);
    }
    // Every compressed byte is needed: one fewer and the decoder runs short.
    if (packedSize > 0) {
        block.compressedLength = packedSize - 1;
        MessageBoxHandler previous = SetMessageBoxHandler(Silent);
        out = UnCompress(&block, &error);
        SetMessageBoxHandler(previous);
        EXPECT_EQ(out, nullptr) << "the last compressed byte was not needed";
        std::free(out);
    }
    return packedSize;
}

TEST(CompressTest, RandomDataRoundTrips) {
    std::mt19937 rng(20240601);
    struct Source {
        const char* what;
        int alphabet;  // bytes are drawn from the first `alphabet` of `base`
        uint8_t base;
    } sources[] = {
        {"all bytes", 256, 0},           {"bytes that need literal runs", 8, 0x01},
        {"high bytes", 128, 0x80},       {"three letters: many overlapping matches", 3, 0x61},
        {"spaces and letters", 2, 0x20},
    };
    const uint32_t sizes[] = {0, 1, 2, 3, 8, 9, 10, 11, 17, 2047, 2048, 2049, 5000, 65535};
    for (const Source& s : sources) {
        for (uint32_t n : sizes) {
            SCOPED_TRACE(testing::Message() << s.what << ", " << n << " bytes");
            Bytes in(n);
            for (uint8_t& c : in) c = uint8_t(s.base + rng() % s.alphabet);
            if (s.base == 0x20)
                for (uint8_t& c : in) c = c == 0x21 ? uint8_t(0x41 + rng() % 63) : c;
            RoundTrip(in);
        }
    }
}

TEST(CompressTest, StructuredDataRoundTrips) {
    Bytes zeros(70000, 0);
    RoundTrip(zeros);
    // A random block repeated with a period of 2047 (the longest reach) and of 2048 (just beyond).
    std::mt19937 rng(7);
    for (size_t period : {2047, 2048}) {
        Bytes block(period), repeated;
        for (uint8_t& c : block) c = uint8_t(0x09 + rng() % 0x77);
        for (int k = 0; k < 4; k++) repeated.insert(repeated.end(), block.begin(), block.end());
        uint32_t packed = RoundTrip(repeated);
        if (period == 2047) {
            EXPECT_LT(packed, repeated.size() / 2);
        }
    }
    Bytes mixed;
    for (int i = 0; i < 3000; i++)
        mixed.insert(mixed.end(), {' ', uint8_t(0x40 + i % 64), uint8_t(0x80 + i % 3), 0x05});
    RoundTrip(mixed);
}

TEST(CompressTest, LessonTextCompressesWell) {
    for (uint32_t seed = 1; seed <= 4; seed++) {
        Bytes text = LessonLikeText(seed, 30000);
        uint32_t packed = RoundTrip(text);
        EXPECT_LT(packed, text.size() * 60 / 100) << "seed " << seed;
    }
    // A repeated phrase costs two bytes per ten.
    Bytes repeated;
    for (int i = 0; i < 1000; i++) repeated.insert(repeated.end(), {'a', 'b', 'c', 'd', ' ', 'e', 'f', 'g'});
    EXPECT_LT(RoundTrip(repeated), repeated.size() / 4);
}

TEST(CompressTest, DataItemHasTheStoredFrame) {
    Bytes text = LessonLikeText(9, 3000);
    uint32_t size = 0;
    uint8_t* item = BuildDataItem(text.data(), uint32_t(text.size()), 0x1234, 0x00FF, &size);
    ASSERT_NE(item, nullptr);
    Bytes b(item, item + size);
    std::free(item);
    auto big16 = [&](size_t at) { return uint32_t(b[at]) << 8 | b[at + 1]; };
    uint32_t compressed = big16(6);
    EXPECT_EQ(big16(0), size - 6);
    EXPECT_EQ(big16(2), 0x1234u);
    EXPECT_EQ(big16(4), 0x00FFu);
    EXPECT_EQ(big16(8), text.size());
    EXPECT_EQ(size, 6 + 4 + compressed + 4);
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), Bytes(4, 0));

    uint32_t length = 0;
    int32_t error = 0;
    uint8_t* back = UnpackDataItem(b.data(), size, &length, &error);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(length, text.size());
    EXPECT_EQ(std::memcmp(back, text.data(), length), 0);
    std::free(back);
}

TEST(CompressTest, DataItemRefusesWhatCannotBeStored) {
    uint32_t size = 99;
    Bytes one(1, 'a');
    EXPECT_EQ(BuildDataItem(one.data(), 0, 1, 1, &size), nullptr);
    Bytes tooLong(65536, 'a');
    EXPECT_EQ(BuildDataItem(tooLong.data(), 65536, 1, 1, &size), nullptr);
    Bytes longest(65535, 'a');
    uint8_t* item = BuildDataItem(longest.data(), 65535, 1, 1, &size);
    EXPECT_NE(item, nullptr);
    std::free(item);
    // Random bytes grow when compressed: the record would overflow its 16-bit length.
    std::mt19937 rng(5);
    Bytes noise(65535);
    for (uint8_t& c : noise) c = uint8_t(rng());
    EXPECT_EQ(BuildDataItem(noise.data(), 65535, 1, 1, &size), nullptr);
}

}  // namespace
