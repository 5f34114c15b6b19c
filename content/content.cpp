#include "content/content.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/services/alloc.h"
#include "platform/services/resources.h"
#include "platform/services/system.h"

namespace {

constexpr uint32_t kResourceHeaderSize = 6;
constexpr uint32_t kMinRecordLength = 5;

void SetError(int32_t* error, int32_t code) {
    if (error) *error = code;
}

uint32_t ReadBig16(const uint8_t* p) {
    return (uint32_t(p[0]) << 8) | p[1];
}

// Eight bytes at a time where both ends have room; the callers guarantee it.
inline void Copy8(uint8_t* dst, const uint8_t* src) {
    uint64_t v;
    std::memcpy(&v, src, 8);
    std::memcpy(dst, &v, 8);
}

// How many of the eight bytes in v, in memory order, come before the first one that is not stored
// as itself (0x01..0x08 and 0x80..0xFF are codes; 0x00 and 0x09..0x7F are literal bytes).
inline uint32_t LeadingPlainBytes(uint64_t v) {
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    if constexpr (std::endian::native != std::endian::little) return 0;
    uint64_t low = v & ~kHigh;
    uint64_t nonZero = (low + 0x7F7F7F7F7F7F7F7Full) & kHigh;   // per byte: low 7 bits not 0
    uint64_t atLeast9 = (low + 0x7777777777777777ull) & kHigh;  // per byte: low 7 bits >= 9
    uint64_t codes = (v & kHigh) | (nonZero & ~atLeast9);
    return codes ? uint32_t(std::countr_zero(codes)) >> 3 : 8;
}

// The PalmDOC expansion loop. Fills [start, outEnd) from [in, inEnd) and returns true, or returns
// false when the input runs out first or asks for something it cannot have (a back-reference
// before the start or of distance 0, a literal run or a two-byte code cut off by the input's
// end). Nothing outside [in, inEnd) is read and nothing outside [start, outEnd) is written.
bool Expand(const uint8_t* in, const uint8_t* inEnd, uint8_t* start, uint8_t* outEnd) {
    uint8_t* out = start;
    for (;;) {
        // Text is mostly bytes that stand for themselves: move up to eight of them at once.
        if (inEnd - in >= 8 && outEnd - out >= 8) {
            uint64_t v;
            std::memcpy(&v, in, 8);
            uint32_t k = LeadingPlainBytes(v);
            std::memcpy(out, &v, 8);
            out += k;
            in += k;
            if (k == 8) continue;
        }
        if (out >= outEnd || in >= inEnd) break;
        uint32_t b = *in++;
        if (b >= 0x09 && b < 0x80) {
            *out++ = uint8_t(b);
        } else if (b >= 0xC0) {
            *out++ = ' ';
            if (out == outEnd) break;
            *out++ = uint8_t(b ^ 0x80);
        } else if (b >= 0x80) {
            if (in == inEnd) return false;
            uint32_t b2 = *in++;
            uint32_t distance = ((b << 8 | b2) >> 3) & 0x7FF;
            uint32_t length = (b2 & 7) + 3;
            if (distance == 0 || distance > uint32_t(out - start)) return false;
            const uint8_t* from = out - distance;
            if (distance >= 8 && outEnd - out >= 16) {
                // Non-overlapping within each word: a word never reads bytes this copy has yet
                // to write. The bytes past `length` are overwritten by what follows.
                Copy8(out, from);
                Copy8(out + 8, from + 8);
                out += length;
            } else {
                uint32_t n = length < uint32_t(outEnd - out) ? length : uint32_t(outEnd - out);
                for (uint32_t i = 0; i < n; i++) out[i] = from[i];
                out += n;
            }
        } else if (b == 0) {
            *out++ = 0;
        } else {
            uint32_t n = b < uint32_t(outEnd - out) ? b : uint32_t(outEnd - out);
            if (n > uint32_t(inEnd - in)) return false;
            std::memcpy(out, in, n);
            out += n;
            in += n;
        }
    }
    return out == outEnd;
}

}  // namespace

uint8_t* UnCompress(const CompressedBlock* block, int32_t* error) {
    if (!block || !block->input || block->uncompressedLength == 0) {
        SetError(error, kContentNothing);
        return nullptr;
    }
    size_t size = block->uncompressedLength;
    uint8_t* buffer = static_cast<uint8_t*>(AllocMemory(size + kLessonZeroTail));
    if (!buffer) {
        SetError(error, kContentNoBytes);
        return nullptr;
    }
    if (!Expand(block->input, block->input + block->compressedLength, buffer, buffer + size)) {
        std::free(buffer);
        MessageBox(nullptr, u"UnCompress() buffer error!", nullptr, MB_OK);
        SetError(error, kContentBufferError);
        return nullptr;
    }
    // Byte U ends the data for readers that walk it. Damaged data can end inside a record: the
    // longest one that starts at its last byte (three bytes, the last two here) sends the walk on
    // to U + 2, which must read as the end marker too.
    std::memset(buffer + size, 0, kLessonZeroTail);
    return buffer;
}

uint8_t* UnpackRecord(const uint8_t* record, uint32_t recordLength, int32_t* error) {
    if (!record || recordLength < kMinRecordLength) {
        SetError(error, kContentBadHeader);
        return nullptr;
    }
    uint32_t compressed = ReadBig16(record);
    if (compressed == 0) {
        SetError(error, kContentBadHeader);
        return nullptr;
    }
    // A stored C never reaches past the record; a damaged one is cut to what the record holds,
    // so that the decompressor reports the shortfall instead of reading beyond the resource.
    if (compressed > recordLength - 4) compressed = recordLength - 4;
    CompressedBlock block = {record + 4, compressed, ReadBig16(record + 2)};
    return UnCompress(&block, error);
}

uint8_t* UnpackDataItem(const uint8_t* bytes, uint32_t size, uint32_t* length, int32_t* error) {
    if (!bytes || size == 0) {
        SetError(error, kContentNoBytes);
        return nullptr;
    }
    if (size < kResourceHeaderSize) {
        SetError(error, kContentBadHeader);
        return nullptr;
    }
    // The stated record length may not claim more than the resource holds.
    uint32_t recordLength = ReadBig16(bytes);
    if (recordLength > size - kResourceHeaderSize) recordLength = size - kResourceHeaderSize;
    uint8_t* data = UnpackRecord(bytes + kResourceHeaderSize, recordLength, error);
    if (data && length) *length = ReadBig16(bytes + kResourceHeaderSize + 2);
    return data;
}

uint8_t* LoadLesson(int32_t lesson, int32_t* error) {
    if (lesson <= 0) return nullptr;
    uint16_t id = uint16_t(uint32_t(lesson) + 1000);
    uint32_t size = 0;
    const uint8_t* bytes = FindResourceBytes(RT_RCDATA, id, &size);
    if (!bytes) {
        SetError(error, kContentNoResource);
        return nullptr;
    }
    return UnpackDataItem(bytes, size, nullptr, error);
}

