// Another program's clipboard text on arbitrary bytes: the UTF-8 reader must stay inside its input
// and its output room, and what it makes must go back to UTF-8 and come in again unchanged (every
// ill-formed part has become U+FFFD, which is well-formed).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/services/clipboard_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::u16string text = Utf8BytesToUtf16(bytes);
    if (text.size() > size) std::abort();
    // A zero unit ends the text on the way out; compare the part before the first one.
    std::u16string head = text.substr(0, text.find(u'\0'));
    std::string out = Utf16BytesToUtf8(text.data(), text.size());
    if (Utf8BytesToUtf16(out) != head) std::abort();
    return 0;
}
