/*
 * Compiles the book's UTF-8 sources into stored lesson and index records and writes each one as a
 * compressed data item. CompileBook first reads every lesson source and takes its @title, so that
 * @toc in any lesson can link to lessons that come later. It then passes each source to
 * CompileLessonSource, which hands each line to CompileLessonLine; the resulting paragraph, link
 * and rule records are appended to one byte vector. Text is stored either letter-coded in visual
 * order (EncodeHebrewParagraph, via FriBidi) or one byte per Latin-1 character (EncodePlainText),
 * as the style byte selects. A Compiler counts refusals instead of stopping, so one run reports
 * every bad line of a file, and any refusal keeps that item from being written.
 */
#include "tools/book_compiler.h"

#include <dirent.h>
#include <fribidi.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "content/compress.h"
#include "content/content.h"
#include "content/reading_order.h"
#include "content/records.h"

namespace {

// Lessons are numbered 1..53. The per-lesson vectors are sized kLessons + 1 so that lesson n sits
// at index n and index 0 stays unused.
constexpr int kLessons = 53;

// Style and indent bytes of the markup kinds.
struct ParagraphKind {
    const char* directive;
    uint8_t style;
    uint8_t indent;
};
// CompileLessonLine matches these by exact directive text. The style and indent become the first
// two bytes of the paragraph record, and the style alone decides through IsHebrewStyle whether the
// text is letter-coded.
const ParagraphKind kParagraphKinds[] = {
    {"@title", 0xDC, 0},  {"@subtitle", 0xD1, 0}, {"@center", 0xD1, 0},
    {"@small", 0xB2, 12}, {"@smaller", 0xB3, 24}, {"@left", 0x92, 0},
};
constexpr uint8_t kBodyStyle = 0xB1;
constexpr uint8_t kLinkStyle = 0xD7;     // link, Hebrew text, centred, blank line after
constexpr uint8_t kSpecialStyle = 0xC7;  // rule or back link, centred, blank line after
constexpr uint8_t kLinkSecondByte = 0xA0;
constexpr uint8_t kRuleFull = 0xD2;   // 100 % of the view
constexpr uint8_t kRuleShort = 0xAC;  // 24 %
// @back writes exactly three bytes from this array (kBackLinkText + 3), so changing the text also
// means changing that count.
const char kBackLinkText[] = ">>>";

// Punctuation the letter coding cannot hold, written in its plain form.
struct PlainForm {
    uint32_t from;
    char to;
};
// Normalise applies these before Refusal sees the text, so these characters are stored instead of
// refused. U+05BE lies inside the 0x0591..0x05C7 range that is refused as points, and the other
// sources except U+00A0 lie above U+00FF. U+00A0 becomes a space that is then folded with its
// neighbours.
const PlainForm kPlainForms[] = {
    {0x05F3, '\''}, {0x05F4, '"'},  {0x05BE, '-'}, {0x2013, '-'}, {0x2014, '-'},
    {0x2018, '\''}, {0x2019, '\''}, {0x201C, '"'}, {0x201D, '"'}, {0x00A0, ' '},
};

// Appends the code points of s to *out. It returns false on a byte 0x80..0xBF where a sequence
// should start, or on a sequence that is cut short or lacks a 10xxxxxx continuation byte. Example:
// D7 90 gives (0x17 << 6) | 0x10 = U+05D0.
bool DecodeUtf8(const std::string& s, std::vector<uint32_t>* out) {
    for (size_t i = 0; i < s.size();) {
        uint32_t c = (unsigned char)s[i++];
        int extra = 0;
        if (c >= 0xF0 && c < 0xF8) {
            c &= 7;
            extra = 3;
        } else if (c >= 0xE0) {
            c &= 0xF;
            extra = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            extra = 1;
        } else if (c >= 0x80)
            return false;
        for (int k = 0; k < extra; k++) {
            if (i >= s.size() || ((unsigned char)s[i] & 0xC0) != 0x80) return false;
            c = (c << 6) | ((unsigned char)s[i++] & 0x3F);
        }
        out->push_back(c);
    }
    return true;
}

// Writes one byte below 0x80, two below 0x800 and three otherwise; for example, U+05D0 becomes D7
// 90.
void AppendUtf8(uint32_t c, std::string* out) {
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

// Plain forms, folded spaces, no leading or trailing space.
std::vector<uint32_t> Normalise(const std::vector<uint32_t>& in) {
    std::vector<uint32_t> out;
    for (uint32_t c : in) {
        for (const PlainForm& p : kPlainForms)
            if (c == p.from) c = (unsigned char)p.to;
        // A space is dropped when nothing precedes it or when another space does, so "  a   b "
        // becomes "a b " here and loses its last space below. Only U+0020 folds, so a tab reaches
        // Refusal as a control character.
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Alef U+05D0 to tav U+05EA, final forms included, is 27 letters. They are stored as bytes
// 0x61..0x7B, so tav takes the byte of '{'.
bool IsHebrewLetter(uint32_t c) {
    return c >= 0x05D0 && c <= 0x05EA;
}

// Why a character cannot be stored in a paragraph, or nullptr when it can.
const char* Refusal(uint32_t c, bool hebrew) {
    // This test comes first, so in a Hebrew paragraph a letter is accepted before the U+00FF limit
    // below can refuse it. In plain text the same letter is refused by that limit.
    if (hebrew && IsHebrewLetter(c)) return nullptr;
    if (c >= 0x0591 && c <= 0x05C7) return "vowel points and cantillation cannot be stored";
    if (c < 0x20 || c == 0x7F) return "a control character cannot be stored";
    if (c > 0xFF) return "a character above U+00FF cannot be stored";
    // Bytes 0x61..0x7A hold Hebrew letters in the stored coding, so Latin lower case would read
    // back as Hebrew letters.
    if (hebrew && c >= 'a' && c <= 'z') return "Latin lower-case letters cannot stand in a Hebrew paragraph";
    if (hebrew && c == '~') return "'~' cannot stand in a Hebrew paragraph (its byte means '{')";
    return nullptr;
}

}  // namespace

// The steps are decode, normalise, refuse, reorder and code. Refusal runs before FriBidi, so every
// character FriBidi sees is a Hebrew letter or at most U+00FF. The result is appended to *out
// without clearing it. Example: "שלום" becomes ם ו ל ש in the right-to-left paragraph and is coded
// 6E 66 6D 7A.
int EncodeHebrewParagraph(const std::string& utf8, std::vector<uint8_t>* out, std::string* why) {
    std::vector<uint32_t> raw;
    if (!DecodeUtf8(utf8, &raw)) {
        *why = "the text is not valid UTF-8";
        return 1;
    }
    std::vector<uint32_t> text = Normalise(raw);
    for (uint32_t c : text) {
        if (const char* r = Refusal(c, true)) {
            *why = r;
            return 1;
        }
    }
    if (text.empty()) {
        *why = "the paragraph is empty";
        return 1;
    }
    std::vector<FriBidiChar> logical(text.begin(), text.end());
    std::vector<FriBidiChar> visual(text.size() + 1);
    // The base direction is fixed to right-to-left, so a paragraph that opens with Latin text or
    // digits still runs from the right.
    FriBidiParType dir = FRIBIDI_PAR_RTL;
    // fribidi_log2vis returns 0 on failure. It may also replace characters with their mirrored
    // forms, which the loop below must still code.
    if (!fribidi_log2vis(logical.data(), FriBidiStrIndex(logical.size()), &dir, visual.data(), nullptr,
                         nullptr, nullptr)) {
        *why = "the bidirectional algorithm failed on this text";
        return 1;
    }
    for (size_t i = 0; i < text.size(); i++) {
        uint32_t c = visual[i];
        // A letter is stored as its offset from alef plus 0x61. A literal '{' moves to 0x7E
        // because 0x7B belongs to tav, which is why Refusal keeps '~' out.
        if (IsHebrewLetter(c))
            out->push_back(uint8_t(c - 0x05D0 + 0x61));
        else if (c == '{')
            out->push_back(0x7E);
        else if (c <= 0xFF)
            out->push_back(uint8_t(c));
        else {
            *why = "a mirrored character falls outside the stored coding";
            return 1;
        }
    }
    return 0;
}

// Works in the opposite direction to EncodeHebrewParagraph. For each reading position,
// ReadingOrder gives a stored byte index (under kReadIndexMask) and a kReadMirrored flag. Each
// byte is mapped back with StoredHebrewChar and mirrored when flagged.
std::string DecodeHebrewParagraph(const uint8_t* bytes, uint32_t length) {
    std::vector<uint32_t> order(length);
    ReadingOrder(bytes, length, order.data());
    std::string out;
    for (uint32_t entry : order) {
        uint32_t c = StoredHebrewChar(bytes[entry & kReadIndexMask]);
        AppendUtf8(entry & kReadMirrored ? MirroredChar(c) : c, &out);
    }
    return out;
}

namespace {

// number is the 1-based line in the file. It is kept because blank and '#' lines are dropped, yet
// refusals must still name the right line.
struct SourceLine {
    int number;
    std::string text;
};

// Splits on '\n' and strips one trailing '\r', so CRLF sources read the same. The <= bound and the
// break let a last line without a newline through; a trailing newline yields a final empty line,
// which is dropped. A line of spaces is kept, and in a lesson it is later refused as an empty
// paragraph.
std::vector<SourceLine> SplitLines(const std::string& source) {
    std::vector<SourceLine> lines;
    size_t start = 0;
    int number = 0;
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) end = source.size();
        std::string line = source.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        number++;
        if (!line.empty() && line[0] != '#') lines.push_back({number, line});
        if (end == source.size()) break;
        start = end + 1;
    }
    return lines;
}

// Splits "@word rest" into the directive and the rest.
void SplitDirective(const std::string& line, std::string* directive, std::string* rest) {
    // With no space, the whole line is the directive and rest is empty. Callers also peel one word
    // off an argument list by prefixing '@' and dropping it with substr(1). Example: "@toc 3 9"
    // gives rest "3 9", and SplitDirective("@3 9") then gives "@3" and "9".
    size_t sp = line.find(' ');
    *directive = line.substr(0, sp);
    *rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    size_t first = rest->find_first_not_of(' ');
    *rest = first == std::string::npos ? "" : rest->substr(first);
}

// Plain (non-Hebrew) text: each character one byte, as read.
int EncodePlainText(const std::string& utf8, std::vector<uint8_t>* out, std::string* why) {
    std::vector<uint32_t> raw;
    if (!DecodeUtf8(utf8, &raw)) {
        *why = "the text is not valid UTF-8";
        return 1;
    }
    std::vector<uint32_t> text = Normalise(raw);
    if (text.empty()) {
        *why = "the paragraph is empty";
        return 1;
    }
    // Every character that passes Refusal is at most U+00FF and not a control character. So it
    // fits in one byte, and no 0 byte can reach the record, whose end is marked by 0.
    for (uint32_t c : text) {
        if (const char* r = Refusal(c, false)) {
            *why = r;
            return 1;
        }
        out->push_back(uint8_t(c));
    }
    return 0;
}

// strtol uses base 0, so "0x10" reads as 16 and a leading zero means octal ("010" is 8). The empty
// check is needed because strtol on "" consumes nothing yet leaves *end at the terminator.
bool ParseNumber(const std::string& s, long lo, long hi, long* value) {
    if (s.empty()) return false;
    char* end;
    long v = std::strtol(s.c_str(), &end, 0);
    if (*end || v < lo || v > hi) return false;
    *value = v;
    return true;
}

// name labels each refusal, and errors only counts them. Compiling therefore goes on after a
// refusal, and the caller decides failure from errors.
struct Compiler {
    const char* name;
    int errors = 0;

    // Returns void, so "return c->Refuse(...)" reports the refusal and leaves the caller in one
    // statement.
    void Refuse(int line, const std::string& why) {
        std::fprintf(stderr, "%s:%d: %s\n", name, line, why.c_str());
        errors++;
    }
};

// Appends a link record: style, second byte, one or two link bytes, the Hebrew text, 0.
void AppendLink(Compiler* c, int line, uint32_t id, const std::string& text, std::vector<uint8_t>* out) {
    std::vector<uint8_t> coded;
    std::string why;
    if (EncodeHebrewParagraph(text, &coded, &why)) return c->Refuse(line, why);
    out->push_back(kLinkStyle);
    out->push_back(kLinkSecondByte);
    // An id below 0x80 takes one byte. A larger id takes two bytes with the high bit set, low
    // seven bits first: 200 becomes C8 81.
    if (id < 0x80) {
        // After a one-byte id, a first text byte with the high bit set would look like the second
        // byte of a two-byte id. coded is never empty here, because EncodeHebrewParagraph refuses
        // an empty paragraph.
        if (coded[0] & 0x80) {
            return c->Refuse(line, "the link text's first byte would be read as a second link byte");
        }
        out->push_back(uint8_t(id));
    } else {
        out->push_back(uint8_t(0x80 | (id & 0x7F)));
        out->push_back(uint8_t(0x80 | (id >> 7)));
    }
    out->insert(out->end(), coded.begin(), coded.end());
    out->push_back(0);
}

// Appends a text record: style, indent, the text in its stored coding, 0.
void AppendParagraph(Compiler* c, int line, uint8_t style, uint8_t indent, const std::string& text,
                     std::vector<uint8_t>* out) {
    std::vector<uint8_t> coded;
    std::string why;
    int bad = IsHebrewStyle(style) ? EncodeHebrewParagraph(text, &coded, &why)
                                   : EncodePlainText(text, &coded, &why);
    if (bad) return c->Refuse(line, why);
    out->push_back(style);
    out->push_back(indent);
    out->insert(out->end(), coded.begin(), coded.end());
    // Text bytes are never 0 in either coding, so this 0 ends the record unambiguously.
    out->push_back(0);
}

// "@toc FIRST LAST": a link to each lesson of the range by its title.
void AppendToc(Compiler* c, int line, const std::string& range, const std::vector<std::string>& titles,
               std::vector<uint8_t>* out) {
    std::string a, b;
    SplitDirective("@" + range, &a, &b);
    long first, last;
    // first must be 1..53 and last must run from first to 53, so a reversed range such as "9 3" is
    // refused.
    if (!ParseNumber(a.substr(1), 1, kLessons, &first) || !ParseNumber(b, first, kLessons, &last))
        return c->Refuse(line, "@toc needs the first and last lesson numbers");
    for (long n = first; n <= last; n++) {
        // A lesson without a source has no title to link by; verify reports the missing lesson.
        if (size_t(n) >= titles.size() || titles[n].empty()) continue;
        AppendLink(c, line, uint32_t(n), titles[n], out);
    }
}

void CompileLessonLine(Compiler* c, const SourceLine& l, const std::vector<std::string>& titles,
                       std::vector<uint8_t>* out) {
    std::string directive, rest;
    // SplitLines never yields an empty line, so text[0] exists. A line that does not start with
    // '@' is a body paragraph with kBodyStyle and no indent.
    if (l.text[0] != '@') {
        directive = "";
        rest = l.text;
    } else {
        SplitDirective(l.text, &directive, &rest);
    }
    uint8_t style = kBodyStyle, indent = 0;
    bool paragraph = directive.empty();
    for (const ParagraphKind& k : kParagraphKinds) {
        if (directive == k.directive) {
            style = k.style;
            indent = k.indent;
            paragraph = true;
        }
    }
    // "@raw STYLE INDENT text" sets both bytes directly. The numbers go through ParseNumber, so
    // 0xB1 works, and a style that IsSpecialStyle accepts is refused.
    if (directive == "@raw") {
        std::string styleText, indentText;
        SplitDirective("@" + rest, &styleText, &rest);
        SplitDirective("@" + rest, &indentText, &rest);
        long s, i;
        if (!ParseNumber(styleText.substr(1), 1, 255, &s) || IsSpecialStyle(uint8_t(s)) ||
            !ParseNumber(indentText.substr(1), 0, 255, &i))
            return c->Refuse(
                l.number, "@raw needs a text style (1..255, low three bits not all set) and an indent byte");
        style = uint8_t(s);
        indent = uint8_t(i);
        paragraph = true;
    }
    if (paragraph) {
        AppendParagraph(c, l.number, style, indent, rest, out);
    } else if (directive == "@rule") {
        if (rest != "" && rest != "short") return c->Refuse(l.number, "@rule takes nothing or 'short'");
        // The record is three bytes: kSpecialStyle, the width byte and 0.
        out->insert(out->end(), {kSpecialStyle, rest.empty() ? kRuleFull : kRuleShort, 0});
    } else if (directive == "@back") {
        // Two link bytes with every id bit set: the back link, kBackLinkId.
        out->insert(out->end(), {kSpecialStyle, kLinkSecondByte, 0xFF, 0xFF});
        out->insert(out->end(), kBackLinkText, kBackLinkText + 3);
        out->push_back(0);
    } else if (directive == "@link") {
        std::string idText;
        SplitDirective("@" + rest, &idText, &rest);
        long id;
        // Two link bytes carry 14 bits, and 0x3FFF is coded FF FF, the value @back uses. The upper
        // limit 0x3FFE keeps an ordinary link off it.
        if (!ParseNumber(idText.substr(1), 1, 0x3FFE, &id))
            return c->Refuse(l.number, "@link needs a lesson number");
        AppendLink(c, l.number, uint32_t(id), rest, out);
    } else if (directive == "@toc") {
        AppendToc(c, l.number, rest, titles, out);
    } else {
        // Any other word starting with '@' lands here, including a lone '@'.
        c->Refuse(l.number, "unknown directive " + directive);
    }
}

// Appends to *out and returns false only when the file cannot be opened. An existing empty file
// returns true with nothing read, and CompileBook then counts it as missing.
bool ReadWholeFile(const std::string& path, std::string* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    std::fclose(f);
    return true;
}

// The text after "@title" in a lesson source, or "".
std::string TitleOf(const std::string& source) {
    for (const SourceLine& l : SplitLines(source)) {
        std::string d, rest;
        SplitDirective(l.text, &d, &rest);
        // The first @title line anywhere in the source counts, taken in UTF-8 logical order as
        // @toc needs. CompileLessonSource separately requires that it be the first line.
        if (d == "@title") return rest;
    }
    return "";
}

// Wraps the record bytes with BuildDataItem, which returns null when the record is too large, as
// the message states. It then writes OUT_DIR/<id>.res, releases the buffer with std::free and
// returns 0 or 1.
int WriteItem(const std::string& outDir, uint16_t id, const std::vector<uint8_t>& data, uint16_t tag1,
              uint16_t tag2) {
    uint32_t size = 0;
    uint8_t* item = BuildDataItem(data.data(), uint32_t(data.size()), tag1, tag2, &size);
    if (!item) {
        std::fprintf(stderr, "%u: the record cannot be stored (%zu bytes; at most 65535)\n", id, data.size());
        return 1;
    }
    std::string path = outDir + "/" + std::to_string(id) + ".res";
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(item, 1, size, f) == size;
    // fclose is checked too, because buffered bytes may only fail to write when they are flushed
    // at close.
    if (f && std::fclose(f) != 0) ok = false;
    std::free(item);
    if (!ok) std::fprintf(stderr, "%s: cannot write\n", path.c_str());
    return ok ? 0 : 1;
}

}  // namespace

int CompileLessonSource(const std::string& source, const char* name, const std::vector<std::string>& titles,
                        std::vector<uint8_t>* out) {
    Compiler c{name};
    std::vector<SourceLine> lines = SplitLines(source);
    if (lines.empty() || lines[0].text.rfind("@title ", 0) != 0)
        c.Refuse(lines.empty() ? 1 : lines[0].number, "a lesson begins with @title");
    for (const SourceLine& l : lines) CompileLessonLine(&c, l, titles, out);
    out->push_back(0);
    if (out->size() > 65535)
        c.Refuse(0, "the lesson is " + std::to_string(out->size()) + " bytes; at most 65535 can be stored");
    return c.errors ? 1 : 0;
}

// Each line becomes the id (low byte first), the style, the level, the Hebrew-coded text and 0;
// for example, "@entry 0x1234 1 2 text" starts 34 12 01 02. @leaf, @item and @section take a
// number 1..0x3FFF, combined with kIndexSectionBit or kIndexLeafBit. @item gets style 0x01 and
// level 2, the others 0x8C and level 1. Five 0 bytes close the index.
int CompileIndexSource(const std::string& source, const char* name, std::vector<uint8_t>* out) {
    Compiler c{name};
    for (const SourceLine& l : SplitLines(source)) {
        std::string d, rest, a, why;
        SplitDirective(l.text, &d, &rest);
        long id = 0, style = 0, level = 0;
        bool ok = true;
        if (d == "@leaf" || d == "@item" || d == "@section") {
            SplitDirective("@" + rest, &a, &rest);
            long n = 0;
            ok = ParseNumber(a.substr(1), 1, 0x3FFF, &n);
            id = (d == "@section" ? kIndexSectionBit : kIndexLeafBit) | n;
            style = d == "@item" ? 0x01 : 0x8C;
            level = d == "@item" ? 2 : 1;
        } else if (d == "@entry") {
            std::string s, v;
            SplitDirective("@" + rest, &a, &rest);
            SplitDirective("@" + rest, &s, &rest);
            SplitDirective("@" + rest, &v, &rest);
            ok = ParseNumber(a.substr(1), 0, 0xFFFF, &id) && ParseNumber(s.substr(1), 1, 255, &style) &&
                 ParseNumber(v.substr(1), 0, 255, &level);
        } else {
            c.Refuse(l.number, "unknown index line " + d);
            continue;
        }
        // A bad line is refused and skipped, but later lines are still compiled and checked.
        if (!ok) {
            c.Refuse(l.number, d + ": bad number");
            continue;
        }
        std::vector<uint8_t> coded;
        if (EncodeHebrewParagraph(rest, &coded, &why)) {
            c.Refuse(l.number, why);
            continue;
        }
        out->insert(out->end(), {uint8_t(id & 0xFF), uint8_t(id >> 8), uint8_t(style), uint8_t(level)});
        out->insert(out->end(), coded.begin(), coded.end());
        out->push_back(0);
    }
    out->insert(out->end(), 5, 0);
    return c.errors ? 1 : 0;
}

int CompileBook(const char* srcDir, const char* outDir) {
    std::string src = srcDir, out = outDir;
    // The result is ignored, so an existing OUT_DIR is fine. A directory that cannot be made shows
    // up later as a write failure.
    mkdir(out.c_str(), 0755);
    // This first pass reads every source and takes its title, so @toc in an early lesson can link
    // to lessons after it.
    std::vector<std::string> sources(kLessons + 1), titles(kLessons + 1);
    for (int n = 1; n <= kLessons; n++) {
        char file[64];
        std::snprintf(file, sizeof file, "/lessons/%02d.txt", n);
        if (ReadWholeFile(src + file, &sources[n])) titles[n] = TitleOf(sources[n]);
    }
    int failed = 0, missing = 0;
    for (int n = 1; n <= kLessons; n++) {
        char name[64];
        std::snprintf(name, sizeof name, "lessons/%02d.txt", n);
        std::string path = out + "/" + std::to_string(1000 + n) + ".res";
        // A missing or empty source removes any .res left from an earlier run and is counted, but
        // it does not make the run fail. Lesson n is item 1000 + n, so lesson 7 writes 1007.res.
        if (sources[n].empty()) {
            std::remove(path.c_str());
            missing++;
            continue;
        }
        std::vector<uint8_t> data;
        // A refused lesson is not written, and any older .res for it from a previous run is left
        // in place.
        if (CompileLessonSource(sources[n], name, titles, &data)) {
            failed = 1;
            continue;
        }
        // The tags carry a serial number that nothing reads; the lesson number serves.
        failed |= WriteItem(out, uint16_t(1000 + n), data, uint16_t(n), uint16_t(n));
    }
    std::string index;
    if (ReadWholeFile(src + "/index.txt", &index)) {
        std::vector<uint8_t> data;
        if (CompileIndexSource(index, "index.txt", &data))
            failed = 1;
        else
            failed |= WriteItem(out, kIndexResourceId, data, 1, 255);
    } else {
        std::remove((out + "/" + std::to_string(kIndexResourceId) + ".res").c_str());
        missing++;
    }
    // The count is out of 54 sources: the 53 lessons plus index.txt.
    if (missing) std::fprintf(stderr, "book: %d of %d sources are missing\n", missing, kLessons + 1);
    return failed;
}
