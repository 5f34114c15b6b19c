// The publisher's web pages: the home page, and the update page with the product and the version
// in its query, handed to the desktop's browser.
#include <cstdio>
#include <string>

#include "platform/window/window.h"
#include "shell/about_dialog.h"

namespace {

bool KeptAsIs(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'.' ||
           c == u'/';
}

// Appends the whole of `text` at out[*length] with a terminator, or nothing when it does not fit.
bool Append(char16_t* out, int cap, int* length, const char16_t* text) {
    int n = 0;
    while (text[n]) n++;
    if (*length + n + 1 > cap) return false;
    for (int i = 0; i < n; i++) out[(*length)++] = text[i];
    out[*length] = 0;
    return true;
}

}  // namespace

int EscapeUrlText(const char16_t* text, char16_t* out, int cap) {
    if (!out || cap <= 0) return -1;
    int length = 0;
    out[0] = 0;
    for (; text && *text; text++) {
        char16_t one[8] = {*text, 0};
        if (*text == u' ') {
            one[0] = u'+';
        } else if (!KeptAsIs(*text)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%%%.2X", unsigned(*text));
            for (int i = 0; hex[i]; i++) one[i] = char16_t(hex[i]);
            one[std::char_traits<char>::length(hex)] = 0;
        }
        if (!Append(out, cap, &length, one)) return -1;
    }
    return length;
}

int BuildUpdateAddress(char16_t* out, int cap) {
    if (!out || cap <= 0) return -1;
    int length = 0;
    out[0] = 0;
    if (!Append(out, cap, &length, kUpdatePageBase)) return -1;
    int escaped = EscapeUrlText(kProductPath, out + length, cap - length);
    if (escaped < 0) return -1;
    length += escaped;
    if (!Append(out, cap, &length, kVersionSuffix)) return -1;
    return length;
}

void OpenUrl(PlatformWindow*, const char16_t* address) {
    // The browser reports its own troubles; a reader without one simply sees nothing happen.
    OpenWebAddress(address);
}

void OpenHomePage(PlatformWindow* owner) {
    OpenUrl(owner, kHomePage);
}

void OpenUpdatePage(PlatformWindow* owner) {
    char16_t address[kUpdateAddressSize] = {};
    if (BuildUpdateAddress(address, kUpdateAddressSize) < 0) return;
    OpenUrl(owner, address);
}
