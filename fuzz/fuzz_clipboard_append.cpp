// Append to ClipBoard on whatever another program left there: the fuzz bytes are put on the
// clipboard as Unicode text (any length, odd ones too) and as "Rich Text Format" (any bytes), and
// a lesson's text is appended, as rich text and as plain text in turn. The result must hold the
// old data's readable part, then the new text, and the rich text must end with its closing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "export/plain_text.h"
#include "export/rtf.h"
#include "platform/services/clipboard.h"

namespace {

const char16_t kText[] = u"\u05d0\u05d1\u05d2 abc\r\n\u05e9\u05dc\u05d5\u05dd\r\n";
// The same text as the rich text's plain twin holds it: this desktop's line ends.
const char16_t kTwin[] = u"\u05d0\u05d1\u05d2 abc\n\u05e9\u05dc\u05d5\u05dd\n";

std::string Held(uint32_t format) {
    size_t size = 0;
    const void* data = GetClipboardData(format, &size);
    return data ? std::string(static_cast<const char*>(data), size) : std::string();
}

void Put(const uint8_t* data, size_t size, uint32_t richText) {
    if (!OpenClipboard(nullptr)) std::abort();
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, data, size);
    SetClipboardData(richText, data, size);
    CloseClipboard();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t richText = RegisterClipboardFormat(kRichTextFormatName);
    for (int rich = 0; rich <= 1; rich++) {
        Put(data, size, richText);
        int r = rich ? PutRtf(kText, 1) : PutPlainText(kText, 1);
        if (r != 0) std::abort();
        if (!OpenClipboard(nullptr)) std::abort();
        std::string text = Held(CF_UNICODETEXT);
        std::string mine = rich ? std::string(reinterpret_cast<const char*>(kTwin), sizeof kTwin)
                                : std::string(reinterpret_cast<const char*>(kText), sizeof kText);
        // The old text's whole units come first (up to its zero unit), then the new text with its zero.
        if (text.size() < mine.size() || text.compare(text.size() - mine.size(), mine.size(), mine) != 0)
            std::abort();
        if (rich) {
            std::string doc = Held(richText);
            size_t closing = std::strlen(kRtfClosing);
            if (doc.size() < closing || doc.compare(doc.size() - closing, closing, kRtfClosing) != 0)
                std::abort();
        }
        // Nothing stays on the clipboard between inputs (or at the end of the run).
        EmptyClipboard();
        CloseClipboard();
    }
    return 0;
}
