// SDL's text clipboard as the clipboard's backend, for displays without X (Wayland): the program's
// Unicode text goes out as UTF-8 and other programs' text comes in; rich text stays in the program.
// SDL gives no owner, so another program's text is whatever differs from what the program put there.
#include "platform/sdl/sdl_clipboard.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/services/clipboard.h"
#include "platform/services/clipboard_backend.h"
#include "platform/services/clipboard_text.h"
#include "platform/x11/x11_clipboard.h"

namespace {

std::string Published;  // the UTF-8 the program last put there

std::string SystemText() {
    char* text = SDL_HasClipboardText() ? SDL_GetClipboardText() : nullptr;
    std::string s = text ? text : "";
    SDL_free(text);
    return s;
}

void Publish() {
    size_t size = 0;
    const void* text = ClipboardOwnData(CF_UNICODETEXT, &size);
    Published = text ? Utf16BytesToUtf8(static_cast<const char16_t*>(text), size / 2) : std::string();
    SDL_SetClipboardText(Published.c_str());
}

int Foreign() {
    std::string now = SystemText();
    return !now.empty() && now != Published ? 1 : 0;
}

int Fetch(uint32_t format, void** data, size_t* size) {
    *data = nullptr;
    *size = 0;
    if (format != CF_UNICODETEXT) return -1;
    std::u16string text = Utf8BytesToUtf16(SystemText());
    text.push_back(0);
    size_t n = text.size() * sizeof(char16_t);
    *data = malloc(n);
    if (!*data) return -1;
    memcpy(*data, text.data(), n);
    *size = n;
    return 0;
}

int Offers(uint32_t format) {
    return format == CF_UNICODETEXT && SDL_HasClipboardText() ? 1 : 0;
}

const ClipboardBackend kSdlTextBackend = {"sdl-text", Publish, Foreign, Fetch, Offers};

}  // namespace

void UseSdlTextClipboard(int on) {
    if (on)
        SetClipboardBackend(&kSdlTextBackend);
    else if (GetClipboardBackend() == &kSdlTextBackend)
        SetClipboardBackend(nullptr);
}
