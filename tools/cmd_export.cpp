// orvendal-tool export: the bytes Copy and Append would put on the clipboard for a lesson, written to
// standard output (the plain text as UTF-8), so scripts and tests can use the exports without a
// display.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/content.h"
#include "export/plain_text.h"
#include "export/rtf.h"
#include "platform/services/resources.h"
#include "platform/services/system.h"
#include "shell/app_state.h"
#include "tools/commands.h"

namespace {

// lesson 0 means no lesson was given yet. chosen records that --text or --rtf was seen. The letter
// code defaults to 1488 and must end up as 97, 224 or 1488.
struct ExportOptions {
    long lesson = 0;
    bool rtf = false;
    bool chosen = false;
    int32_t letterCode = 1488;
    bool reverse = false;
    bool crlf = false;
    const char* appendTo = nullptr;
};

int ExportUsage() {
    std::fprintf(
        stderr,
        "usage: orvendal-tool export LESSON --text|--rtf [--letter-code 97|224|1488] [--reverse]"
        " [--crlf] [--append-to FILE]\n"
        "  --text writes the plain text the clipboard gets: LF line ends, no spaces at line ends;\n"
        "  --crlf writes it with CR LF line ends and every indent space kept, as built for a file\n");
    return 2;
}

bool ParseExport(int argc, char** argv, ExportOptions* o) {
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        // Only one of --text and --rtf may appear. a[2] tells them apart: 'r' in "--rtf", 't' in
        // "--text".
        if (!std::strcmp(a, "--text") || !std::strcmp(a, "--rtf")) {
            if (o->chosen) return false;
            o->chosen = true;
            o->rtf = a[2] == 'r';
        } else if (!std::strcmp(a, "--crlf")) {
            o->crlf = true;
        } else if (!std::strcmp(a, "--reverse")) {
            o->reverse = true;
        } else if (!std::strcmp(a, "--letter-code") && i + 1 < argc) {
            // atoi gives 0 for a non-number, which the allowed-values test then rejects.
            o->letterCode = int32_t(std::atoi(argv[++i]));
            if (o->letterCode != 97 && o->letterCode != 224 && o->letterCode != 1488) return false;
        } else if (!std::strcmp(a, "--append-to") && i + 1 < argc) {
            o->appendTo = argv[++i];
        } else if (a[0] != '-' && !o->lesson) {
            char* end = nullptr;
            o->lesson = std::strtol(a, &end, 10);
            if (*end || o->lesson < 1 || o->lesson > 53) return false;
        } else {
            return false;
        }
    }
    // Both a format and a lesson are required.
    return o->chosen && o->lesson;
}

// The earlier clipboard contents from a file: rich text up to its first zero byte; plain text as
// UTF-16 (from the file's UTF-8) up to its first zero unit.
std::string ReadEarlier(const char* path, bool rtf, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = bool(in);
    std::stringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    // If there is no zero byte, find returns npos and substr keeps the whole file.
    bytes = bytes.substr(0, bytes.find('\0'));
    if (rtf) return bytes;
    // A UTF-8 string never needs more UTF-16 units than it has bytes, so bytes.size() units plus a
    // terminator are enough.
    std::vector<char16_t> units(bytes.size() + 1);
    int n = Utf8ToUtf16(bytes.c_str(), units.data(), int(units.size()));
    // The units go back as raw bytes, two per unit in the machine's byte order, n being the units
    // converted.
    return std::string(reinterpret_cast<const char*>(units.data()), size_t(n) * 2);
}

int WriteText(const std::string& earlier, const char16_t* text) {
    size_t bytes = 0;
    char16_t* joined =
        JoinPlainText(reinterpret_cast<const uint8_t*>(earlier.data()), earlier.size(), text, &bytes);
    if (!joined) return 1;
    // A 2-byte unit needs at most 3 UTF-8 bytes and a surrogate pair needs 4 for 4, so bytes * 3 /
    // 2 + 1 is enough. For example, 10 bytes get a 16-byte buffer.
    std::vector<char> utf8(bytes * 3 / 2 + 1);
    int n = Utf16ToUtf8(joined, utf8.data(), int(utf8.size()));
    std::free(joined);
    std::fwrite(utf8.data(), 1, size_t(n), stdout);
    return 0;
}

int WriteRtf(const std::string& earlier, const char16_t* text) {
    size_t length = 0;
    char* doc = RtfLessonDocument(earlier.data(), earlier.size(), text, &length);
    if (!doc) return 1;
    std::fwrite(doc, 1, length, stdout);
    std::free(doc);
    return 0;
}

}  // namespace

int CmdExport(int argc, char** argv) {
    ExportOptions o;
    if (!ParseExport(argc, argv, &o)) return ExportUsage();
    // Letter codes 97 and 224 are at or below 256, so only 1488 is allowed with --rtf.
    if (o.rtf && o.letterCode <= 256) {
        std::fprintf(stderr, "orvendal-tool: the reader puts rich text only for letter code 1488\n");
        return 2;
    }
    bool ok = true;
    // Without --append-to the earlier contents are empty.
    std::string earlier = o.appendTo ? ReadEarlier(o.appendTo, o.rtf, &ok) : "";
    if (!ok) {
        std::fprintf(stderr, "orvendal-tool: cannot read %s\n", o.appendTo);
        return 1;
    }
    int32_t error = 0;
    uint32_t size = 0, length = 0;
    const uint8_t* item = FindResourceBytes(RT_RCDATA, uint16_t(1000 + o.lesson), &size);
    uint8_t* lesson = item ? UnpackDataItem(item, size, &length, &error) : nullptr;
    if (!lesson) {
        std::fprintf(stderr, "orvendal-tool: lesson %ld cannot be loaded (code %d)\n", o.lesson,
                     item ? error : 1);
        return 1;
    }
    // The export reads these globals, so they must be set before BuildExportText is called.
    App.FontAsciiBase = o.letterCode;
    App.Flags = o.reverse ? kFlagReverse : 0;
    ConvBuffer.alefOverride = 97;
    char16_t* text = BuildExportText(lesson, length + 1);
    std::free(lesson);
    if (!text) return 1;
    // Only plain text without --crlf goes through MakeDesktopLines. That gives the LF,
    // no-trailing-space form the usage text describes.
    if (!o.rtf && !o.crlf) MakeDesktopLines(text);
    int rc = o.rtf ? WriteRtf(earlier, text) : WriteText(earlier, text);
    std::free(text);
    return rc;
}
