// The compressor behind the book's data items: PalmDOC compression, the inverse of UnCompress, and
// the framing of a whole stored data resource. Used by the book compiler and the tools, never by
// the reader itself. Decompression and resource lookup live in content/content.h.
#pragma once

#include <cstdint>

// Compresses n bytes so that UnCompress with U = n gives them back byte for byte. Returns a
// malloc'ed buffer the caller frees, with its length in *outLength; nullptr when no memory could
// be had. n = 0 gives an empty (but non-null) result.
uint8_t* PalmDocCompress(const uint8_t* in, uint32_t n, uint32_t* outLength);

// Builds the whole stored data resource for n bytes of lesson or index data: a 6-byte header
// (record length L = size - 6, tag1, tag2), then C and U, the C compressed bytes and four zero
// bytes, all numbers big-endian. Returns a malloc'ed buffer the caller frees, its length in *size;
// nullptr when n is 0 or above 65535, when the record would not fit its 16-bit length, or when no
// memory could be had.
uint8_t* BuildDataItem(const uint8_t* data, uint32_t n, uint16_t tag1, uint16_t tag2, uint32_t* size);
