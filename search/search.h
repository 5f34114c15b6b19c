// The search through the book for App.SearchString, with the wildcards * and ?: the byte matcher,
// the walk through one lesson's records, the order of lessons with wrap-around, showing a hit in
// App.View with its title banner, and "Not Found!". The search dialog that sets the string is in
// search/search_dialog.h; how the view lays out, scrolls and draws is the view's (view/).
#pragma once

#include <cstdint>

struct ArticleView;
struct PlatformWindow;

// The searchable bytes of one lesson record: from its third byte up to the 0 that ends it (a link's
// link bytes included; a rule and an empty special record have none, first == end).
struct ParagraphSpan {
    uint32_t first;  // offset of the record's third byte
    uint32_t end;    // offset of the 0 that ends the record
};

// Reads the span of the record at `offset` of a decompressed lesson (ended by its end marker) and
// stores where the next record starts in *next. Returns 1, or 0 at the end marker.
int NextParagraphSpan(const uint8_t* text, uint32_t offset, ParagraphSpan* span, uint32_t* next);

// Finds the pattern's `count` bytes in [first, last], trying the positions from last down to first;
// the pattern's last byte must match literally, * and ? before it are wildcards (a text byte equal to
// them matches literally first). Returns the position of the hit's last byte and stores the hit's
// length in *length when length is not nullptr; nullptr for no hit, and always for an empty pattern
// or one whose first byte is * (the empty part before it is never found).
const uint8_t* WildcardMatch(const uint8_t* first, const uint8_t* pattern, int32_t count, const uint8_t* last,
                             int32_t* length);

// Whether App.SearchString may have a hit in the first `length` bytes of a lesson: 0 only when it
// cannot (its part after the last * matches nowhere, or a literal byte before it occurs nowhere),
// so that SearchLesson need not walk the records. Reads the bytes sixteen at a time.
int LessonMayMatch(const uint8_t* text, uint32_t length);

// Searches a decompressed lesson for App.SearchString: the record holding offset `start` from
// `start` down to its third byte, then every later record from its end down to its start; records
// wholly before `start` are skipped. Returns the offset of the hit's last byte with its length in
// *length, or 0 for no hit (no record's bytes start before offset 2).
uint16_t SearchLesson(const uint8_t* text, uint16_t start, uint16_t* length);

// Where Search Again starts in App.View's lesson: just below the selection (StartBelow), after the
// line below the top line when the selection starts the top line, or at the top line's last byte
// when the reader has scrolled the selection out of the top line. 65535 (nothing in this lesson)
// when nothing is selected and the view cannot scroll further, or when the selection starts the
// last line.
uint16_t SearchStartOffset();

// Where the search goes on in `text` after a hit whose first byte is at hitStart: hitStart - 1, or
// the next record when the hit starts at its record's first searchable byte.
uint16_t StartBelow(const uint8_t* text, uint16_t hitStart);

// A hit found by SearchBook. text is the lesson it lies in: App.View's own text when lesson is the
// current one, else a fresh LoadLesson buffer that the caller takes over.
struct SearchHit {
    uint16_t lesson;
    uint8_t* text;
    uint16_t offset;  // of the hit's last byte
    uint16_t length;
};

// Steps 2 to 4 of Search Again, changing nothing: `current`'s text (may be nullptr) from `start`,
// then lessons current + 1, ... with wrap-around from 53 to 1 (each loaded, searched and released;
// one that cannot be loaded is skipped), then all of `current`'s text. Returns 1 with *hit filled,
// or 0 when nothing matched (or the string is empty).
int SearchBook(uint16_t current, const uint8_t* text, uint16_t start, SearchHit* hit);

// Search Again: finds the next hit of App.SearchString (SearchBook from App.Lesson at
// SearchStartOffset), shows it in App.View selected at the top of the view with the title banner of
// its lesson, making a hit in another lesson the current one (SetLesson(lesson, true)). Returns 1
// when a hit is shown; 0 for an empty string (nothing happens) or no hit ("Not Found!" over `owner`,
// and nothing changes). The back link is left as it was.
int SearchAgain(PlatformWindow* owner);

// Draws the title banner of the view's lesson at the bottom of the view: its title and subtitle
// records in red on yellow inside red, white and blue frames. Nothing without title records. The
// banner is not part of the view's state: the next draw of the view covers it.
void HitBanner(ArticleView* view);
