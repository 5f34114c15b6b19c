// SDL's text clipboard, the system clipboard of the SDL backend on a display without X: fills
// platform/services/clipboard_backend.h with CF_UNICODETEXT only; rich text stays inside the program.
#pragma once

// Installs SDL's text clipboard as the clipboard's backend (SDL's video must be running), or removes
// it (on 0).
void UseSdlTextClipboard(int on);
