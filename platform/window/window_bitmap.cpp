// Bitmap resources: uncompressed BMP files (file header, 40-byte information header, palette, rows
// from the bottom up, each padded to 4 bytes), turned into the top-down rows CreateBitmapFromBits
// takes. Every size and offset is checked against the resource's length.
#include <cstring>
#include <vector>

#include "platform/draw/gdi.h"
#include "platform/services/resources.h"
#include "platform/window/window.h"

namespace {

// Reads a little-endian 32-bit value from four bytes; the caller must already know all four lie
// inside the resource.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// The BMP file header takes 14 bytes and the information header at least 40, so a resource shorter
// than 54 bytes is rejected before any field is read.
constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;
// Each side is capped at 4096, so the largest output is 4096 × 4096 × 4 bytes (64 MiB), and row
// and size arithmetic stays far below overflow.
constexpr int32_t kMaxSide = 4096;

}  // namespace

PlatformBitmap* ParseBitmap(const uint8_t* bytes, uint32_t size) {
    if (!bytes || size < kFileHeader + kInfoHeader || bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
    uint32_t pixelsAt = Le32(bytes + 10);
    const uint8_t* info = bytes + kFileHeader;
    uint32_t infoSize = Le32(info);
    int32_t width = int32_t(Le32(info + 4));
    int32_t rawHeight = int32_t(Le32(info + 8));
    uint16_t bits = Le16(info + 14);
    uint32_t compression = Le32(info + 16);
    uint32_t used = Le32(info + 32);
    if (infoSize < kInfoHeader || compression != 0 || Le16(info + 12) != 1) return nullptr;
    if (bits != 1 && bits != 4 && bits != 24 && bits != 32) return nullptr;
    bool topDown = rawHeight < 0;
    // INT32_MIN has no positive counterpart in int32_t, so negating it for a top-down bitmap would
    // overflow.
    if (rawHeight == INT32_MIN) return nullptr;
    int32_t height = topDown ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;

    Colour palette[16] = {};
    if (bits <= 4) {
        // A used-colour count of 0 means the full palette: 2 entries at 1 bit, 16 at 4 bits. A
        // larger count is refused, so palette[16] is never overrun.
        uint32_t entries = used ? used : (1u << bits);
        if (entries > (1u << bits)) return nullptr;
        // The palette follows the information header at its declared size, which may exceed 40.
        // The sum is 64-bit, so a huge infoSize cannot wrap past the size check.
        uint64_t paletteAt = uint64_t(kFileHeader) + infoSize;
        if (paletteAt + uint64_t(entries) * 4 > size) return nullptr;
        for (uint32_t i = 0; i < entries; i++) {
            const uint8_t* q = bytes + paletteAt + 4 * i;
            palette[i] = Rgb(q[2], q[1], q[0]);
        }
    }
    // Source rows are padded to whole 32-bit words. For example, width 5 at 4 bits is 20 bits,
    // giving 1 word or 4 bytes; width 3 at 24 bits is 72 bits, giving 3 words or 12 bytes.
    uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    if (uint64_t(pixelsAt) + stride * uint64_t(height) > size) return nullptr;

    // Output rows carry no padding, only whole bytes, and 24-bit pixels are widened to 32 with a
    // zero fourth byte. Width 5 at 4 bits gives (20+7)/8 = 3 bytes.
    int outBits = bits == 24 ? 32 : bits;
    size_t outStride = (size_t(width) * outBits + 7) / 8;
    std::vector<uint8_t> out(outStride * size_t(height));
    for (int32_t y = 0; y < height; y++) {
        // Unless the height was negative, the file stores the bottom row first, so source row
        // height-1-y becomes output row y.
        const uint8_t* row = bytes + pixelsAt + stride * uint64_t(topDown ? y : height - 1 - y);
        uint8_t* dst = out.data() + outStride * size_t(y);
        if (bits == 24) {
            for (int32_t x = 0; x < width; x++) {
                dst[4 * x] = row[3 * x];
                dst[4 * x + 1] = row[3 * x + 1];
                dst[4 * x + 2] = row[3 * x + 2];
                dst[4 * x + 3] = 0;
            }
        } else {
            // outStride is never more than stride, so only the pixel bytes are copied and the row
            // padding is dropped.
            std::memcpy(dst, row, outStride);
        }
    }
    return CreateBitmapFromBits(width, height, outBits, out.data(), bits <= 4 ? palette : nullptr);
}

PlatformBitmap* LoadBitmapResource(uint16_t id) {
    uint32_t size = 0;
    const uint8_t* bytes = FindResourceBytes(RT_BITMAP, id, &size);
    return bytes ? ParseBitmap(bytes, size) : nullptr;
}
