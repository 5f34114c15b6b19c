// The clipboard half of Copy and Append: reading what is there, and putting the plain text or the
// rich text (with its plain-text twin) there, replacing or extending it.
#include <cstdlib>
#include <cstring>
#include <string>

#include "export/plain_text.h"
#include "export/rtf.h"
#include "platform/services/alloc.h"
#include "platform/services/clipboard.h"
#include "shell/app_state.h"
#include "view/article_view.h"

void ExportLesson(ArticleView* view, int append) {
    if (!view || !view->text) return;
    char16_t* text = BuildExportText(view->text, kLessonUntilEndMarker);
    if (!text) return;
    if (App.FontAsciiBase > 256) {
        PutRtf(text, append);
    } else {
        MakeDesktopLines(text);
        PutPlainText(text, append);
    }
    std::free(text);
}

uint8_t* ReadClipboard(uint32_t format, size_t* size) {
    *size = 0;
    if (!OpenClipboard(nullptr)) return nullptr;
    size_t held = 0;
    const auto* data = static_cast<const uint8_t*>(GetClipboardData(format, &held));
    uint8_t* copy = nullptr;
    if (data) {
        // The clipboard keeps two zero bytes after its data, so both scans stop inside it.
        size_t n = 0;
        if (format == CF_UNICODETEXT) {
            while (n + 1 < held && (data[n] | data[n + 1])) n += 2;
        } else {
            const void* zero = std::memchr(data, 0, held);
            n = zero ? size_t(static_cast<const uint8_t*>(zero) - data) : held;
        }
        copy = static_cast<uint8_t*>(CheckedAlloc(n ? n : 1));
        if (copy) {
            std::memcpy(copy, data, n);
            *size = n;
        }
    }
    CloseClipboard();
    return copy;
}

int PutPlainText(const char16_t* text, int append) {
    size_t oldBytes = 0;
    uint8_t* old = append ? ReadClipboard(CF_UNICODETEXT, &oldBytes) : nullptr;
    size_t bytes = 0;
    char16_t* block = JoinPlainText(old, oldBytes, text, &bytes);
    std::free(old);
    if (!OpenClipboard(nullptr)) {
        std::free(block);
        return -1;
    }
    EmptyClipboard();
    if (block) SetClipboardData(CF_UNICODETEXT, block, bytes);
    CloseClipboard();
    std::free(block);
    return block ? 0 : -2;
}

namespace {

// The plain text beside the rich text: the lesson's text with this desktop's line ends, after the
// text there when appending. malloc'ed, its size in bytes in *bytes; nullptr without memory.
char16_t* BuildTextTwin(const uint8_t* oldText, size_t oldTextBytes, const char16_t* text, size_t* bytes) {
    size_t units = std::char_traits<char16_t>::length(text) + 1;
    auto* lines = static_cast<char16_t*>(AllocMemory(units * sizeof(char16_t)));
    if (!lines) return nullptr;
    std::memcpy(lines, text, units * sizeof(char16_t));
    MakeDesktopLines(lines);
    if (!oldTextBytes) {
        *bytes = 2 * (std::char_traits<char16_t>::length(lines) + 1);
        return lines;
    }
    char16_t* joined = JoinPlainText(oldText, oldTextBytes, lines, bytes);
    std::free(lines);
    return joined;
}

}  // namespace

int PutRtf(const char16_t* text, int append) {
    uint32_t format = RegisterClipboardFormat(kRichTextFormatName);
    size_t oldLength = 0, oldTextBytes = 0;
    uint8_t* old = append ? ReadClipboard(format, &oldLength) : nullptr;
    uint8_t* oldText = append ? ReadClipboard(CF_UNICODETEXT, &oldTextBytes) : nullptr;
    if (!OpenClipboard(nullptr)) {
        std::free(old);
        std::free(oldText);
        return -1;
    }
    EmptyClipboard();
    size_t length = 0, textBytes = 0;
    char* doc = RtfLessonDocument(reinterpret_cast<const char*>(old), oldLength, text, &length);
    char16_t* plain = doc ? BuildTextTwin(oldText, oldTextBytes, text, &textBytes) : nullptr;
    std::free(old);
    std::free(oldText);
    if (doc) SetClipboardBlock(format, doc, length);  // the clipboard keeps the document itself
    if (doc && plain) SetClipboardData(CF_UNICODETEXT, plain, textBytes);
    CloseClipboard();
    std::free(plain);
    return doc && plain ? 0 : -2;
}
