// Copy and Append to ClipBoard: the current lesson as one UTF-16 text with line breaks, indents and
// rules drawn with hyphens, put on the clipboard as Unicode text, or handed to the rich-text export
// (export/rtf.h) when the font keeps its letters at Unicode codes. Also the clipboard reader that
// both exports use, and the pieces of the command that need no clipboard (for the tool and tests).
#pragma once

#include <cstddef>
#include <cstdint>

struct ArticleView;

// Pass as a lesson's length when only its end marker bounds it (a lesson held by the view).
constexpr uint32_t kLessonUntilEndMarker = 0xFFFFFFFFu;
// The box shown when the text does not fit the buffer it was given.
constexpr char16_t kTextOverflowMessage[] = u"(obuf > (start + size))";

// The whole command: Copy with append 0, Append to ClipBoard with append 1. Does nothing without a
// view or without lesson text; leaves the clipboard alone when the text cannot be built.
void ExportLesson(ArticleView* view, int append);

// Bytes of a buffer that always holds the text BuildLessonText makes of `lesson` (whose first
// `length` bytes may be read), with its zero unit.
size_t EstimateTextSize(const uint8_t* lesson, uint32_t length);

// Writes the lesson's text into `buffer` of `size` bytes: 0 when it fitted; 1 when it did not (the
// "(obuf > (start + size))" box has been shown, nothing is written past the buffer); -2 when a
// paragraph could not be converted for want of memory. Converts Hebrew paragraphs for
// App.FontAsciiBase through ConvBuffer and reverses them when App.Flags has the Reverse bit.
int BuildLessonText(const uint8_t* lesson, uint32_t length, char16_t* buffer, size_t size);

// Steps 2 to 4 of the command without the clipboard: the text for the current letter code (with
// the Reverse bit inverted for a Unicode font), malloc'ed; nullptr when it could not be built.
char16_t* BuildExportText(const uint8_t* lesson, uint32_t length);

// The text as this desktop's programs take plain text: each CR LF (or lone CR) becomes LF and the
// spaces that end a line go. In place; the text only shrinks.
void MakeDesktopLines(char16_t* text);

// A copy of the clipboard's data of `format` (from CheckedAlloc, no terminator; the caller frees it)
// and its size in bytes in *size: 2 x its length in units for CF_UNICODETEXT, its bytes up to the
// first zero byte for any other format. nullptr (and *size 0) when the clipboard cannot be opened,
// holds no such data, or no memory could be had.
uint8_t* ReadClipboard(uint32_t format, size_t* size);

// The Unicode text block for the clipboard: oldBytes bytes of old text (none when 0), then `text`
// with its zero unit, no separator. malloc'ed; its size in bytes in *bytes. nullptr without memory.
char16_t* JoinPlainText(const uint8_t* old, size_t oldBytes, const char16_t* text, size_t* bytes);

// Puts `text` on the clipboard as Unicode text, replacing every format; when appending, after the
// Unicode text already there (none counts as empty). Returns 0, -1 when the clipboard could not be
// opened, -2 when no block could be had (the clipboard has then been emptied).
int PutPlainText(const char16_t* text, int append);
