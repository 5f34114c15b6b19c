// The book's content store: finds a lesson's or the index's data resource, checks its headers and
// decompresses it into a fresh buffer; also CheckedAlloc, for memory the program cannot do without.
// What the decompressed bytes mean (lesson and index records) lives in content/records.h; the
// compressor our tools use lives in content/compress.h.
#pragma once

#include <cstddef>
#include <cstdint>

// The decompressor's input: the compressed bytes, read in place, and the two stored lengths.
struct CompressedBlock {
    const uint8_t* input;         // first byte of the compressed data
    uint32_t compressedLength;    // C: bytes of compressed data at input
    uint32_t uncompressedLength;  // U: bytes decompression must produce
};

// Codes stored through the error slot of LoadLesson, UnpackRecord and UnCompress.
constexpr int32_t kContentNoResource = 1;   // no data resource with that id
constexpr int32_t kContentNoBytes = 2;      // empty resource, unreadable bytes, or no memory for the output
constexpr int32_t kContentBadHeader = 3;    // record length below 5 or compressed length 0
constexpr int32_t kContentNothing = 4;      // uncompressed length 0, no block or no input
constexpr int32_t kContentBufferError = 5;  // the compressed data ran out (or was damaged) before U bytes

// Resource id of the index; callers ask for it as this lesson number.
constexpr uint16_t kIndexResourceId = 32767;
constexpr int32_t kIndexLesson = 31767;

// Zero bytes after the U decompressed bytes of every buffer below: enough for a walk that knows no
// length (records.h) to meet an end marker however the data ends, even inside a record.
constexpr uint32_t kLessonZeroTail = 3;

// Decompresses lesson `lesson` (resource (lesson + 1000) & 0xFFFF, type RT_RCDATA). Returns a
// malloc'ed buffer of U + 3 bytes holding the U decompressed bytes and zeros after them, which the
// caller frees; nullptr on failure with the code stored in *error when error is not nullptr. A
// lesson of 0 or below returns nullptr and stores nothing.
uint8_t* LoadLesson(int32_t lesson, int32_t* error);

// Decompresses a whole stored data resource of `size` bytes (6-byte header, then the record), as
// LoadLesson does once it has found it; stores U in *length when length is not nullptr. Never
// reads past `size` bytes, whatever the headers claim. Returns and fails as LoadLesson.
uint8_t* UnpackDataItem(const uint8_t* bytes, uint32_t size, uint32_t* length, int32_t* error);

// Decompresses one stored record (the resource bytes after their 6-byte header) of recordLength
// bytes: big-endian C and U, then the compressed data. Never reads past recordLength bytes.
// Returns and fails as LoadLesson.
uint8_t* UnpackRecord(const uint8_t* record, uint32_t recordLength, int32_t* error);

// Decompresses a block in one forward pass into one allocation of U + kLessonZeroTail bytes (U bytes
// of data, then zeros). Returns it (the caller frees it) or nullptr with the code in *error. Damaged
// input (running out, a back-reference before the start, a code cut off by the end) never makes
// it read or write outside its buffers: it shows "UnCompress() buffer error!" and fails with 5.
uint8_t* UnCompress(const CompressedBlock* block, int32_t* error);

// CheckedAlloc, for memory the program cannot go on without, is declared in shell/app_state.h
// beside the exit sequence it runs.
#include "shell/app_state.h"
