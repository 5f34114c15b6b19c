// The lesson as a right-to-left Rich Text document in a Hebrew font, for fonts that keep their
// letters at Unicode codes: the body writer, the document around it (header, or the separator
// after an earlier document when appending, and the closing), and putting it on the clipboard
// under "Rich Text Format" beside the same lesson as Unicode text for programs that take only text.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr char16_t kRichTextFormatName[] = u"Rich Text Format";

// The fixed pieces of the document (their lengths are 196 and 3 bytes).
extern const char kRtfHeader[];
extern const char kRtfClosing[];

// The separator that opens an appended lesson's group (the group ends after the lesson's body,
// before the document's closing): a centred line of red asterisks in the document's font `font`
// and colour `colour`, then the lesson's own settings; "\\par" first when endParagraph (the old
// document's last paragraph is still open). Written to out (of `size` bytes, 0-terminated);
// returns its length.
size_t RtfSeparator(char* out, size_t size, unsigned font, unsigned colour, bool endParagraph);

// A Hebrew presentation form and its canonical decomposition (unused units 0).
struct Decomposition {
    uint16_t key;
    uint16_t units[3];
};
// 27 entries, then one with key 0.
extern const Decomposition DecompositionTable[];

// The table's entry for `c`, or nullptr. Characters up to U+05EA are never in it and not looked up.
const Decomposition* FindDecomposition(char16_t c);

// The document body for a 0-terminated UTF-16 text whose paragraphs end in CR LF: a new
// 0-terminated string from CheckedAlloc (the caller frees it), nullptr without memory.
char* RtfBody(const char16_t* text);

// The clipboard's rich text after a Copy (old nullptr or oldLength 0) or an Append onto the
// `oldLength` bytes of `old`: the header and `body`; or the old document, with a Hebrew font and a
// red colour added to its tables when it has none, its closing replaced by the separator's group
// holding `body`. Then the closing. malloc'ed and 0-terminated, with one byte more after the 0 (a
// block SetClipboardBlock takes); its length without the 0 in *length. nullptr without memory.
char* RtfDocument(const char* old, size_t oldLength, const char* body, size_t* length);

// The same document with the body written straight from `text` (RtfBody's text) into it: no body
// string between them, for the lesson-sized documents of Copy and Append.
char* RtfLessonDocument(const char* old, size_t oldLength, const char16_t* text, size_t* length);

// Puts `text` on the clipboard as the rich-text document (appended to the rich text there when
// appending) and as Unicode text (after the Unicode text there when appending), replacing every
// other format. Returns 0; -1 when the clipboard could not be opened (nothing changed); -2 when
// memory ran out (the clipboard has been emptied).
int PutRtf(const char16_t* text, int append);
