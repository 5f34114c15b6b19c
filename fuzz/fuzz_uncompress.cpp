// UnCompress and the resource framing around it on arbitrary bytes, checked against a plain
// byte-at-a-time reading of the format; then the compressor's round trip on the same bytes.
// Input: two bytes of U (big-endian), then the compressed data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "content/compress.h"
#include "content/content.h"
#include "platform/services/system.h"

namespace {

int Silent(PlatformWindow*, const char16_t*, const char16_t*, uint32_t) {
    return IDOK;
}

// The format read the slow, obvious way, with every access checked.
bool Reference(const uint8_t* in, size_t n, std::vector<uint8_t>* out, size_t u) {
    size_t i = 0;
    while (out->size() < u && i < n) {
        uint8_t b = in[i++];
        if (b == 0 || (b >= 9 && b < 0x80)) {
            out->push_back(b);
        } else if (b <= 8) {
            for (int k = 0; k < b && out->size() < u; k++) {
                if (i >= n) return false;
                out->push_back(in[i++]);
            }
        } else if (b < 0xC0) {
            if (i >= n) return false;
            unsigned v = unsigned(b) << 8 | in[i++];
            size_t distance = (v >> 3) & 0x7FF, length = (v & 7) + 3;
            if (distance == 0 || distance > out->size()) return false;
            for (size_t k = 0; k < length && out->size() < u; k++)
                out->push_back((*out)[out->size() - distance]);
        } else {
            out->push_back(' ');
            if (out->size() < u) out->push_back(b ^ 0x80);
        }
    }
    return out->size() == u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetMessageBoxHandler(Silent);
    if (size < 2) return 0;
    uint32_t u = uint32_t(data[0]) << 8 | data[1];
    CompressedBlock block = {data + 2, uint32_t(size - 2), u};
    int32_t error = 0;
    uint8_t* out = UnCompress(&block, &error);
    std::vector<uint8_t> expected;
    bool ok = u > 0 && Reference(data + 2, size - 2, &expected, u);
    if (ok != (out != nullptr)) std::abort();
    if (out && (std::memcmp(out, expected.data(), u) != 0 || out[u] != 0)) std::abort();
    if (!out && error != (u == 0 ? 4 : 5)) std::abort();
    std::free(out);

    // The same bytes as a whole stored resource, whose headers may claim anything.
    uint32_t length = 0;
    std::free(UnpackDataItem(data, uint32_t(size), &length, &error));

    uint32_t packedSize = 0;
    uint32_t n = uint32_t(size < 65535 ? size : 65535);
    uint8_t* packed = PalmDocCompress(data, n, &packedSize);
    if (!packed) std::abort();
    if (n > 0) {
        CompressedBlock again = {packed, packedSize, n};
        uint8_t* back = UnCompress(&again, &error);
        if (!back || std::memcmp(back, data, n) != 0) std::abort();
        std::free(back);
    }
    std::free(packed);
    return 0;
}
