// orvendal-tool fonts: the families the font dialog lists, in its order, with the character set each
// reports; 177 marks the families that cover Hebrew (choosing one selects "5D0"), and "default" the
// face a first run preselects. Shows why a face is, or is not, offered as a Hebrew face.
#include <cstdio>
#include <cstring>

#include "platform/services/system.h"
#include "shell/font_dialog.h"
#include "tools/commands.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: orvendal-tool fonts [--hebrew]\n");
    return 2;
}

}  // namespace

int CmdFonts(int argc, char** argv) {
    bool hebrewOnly = false;
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--hebrew") == 0)
            hebrewOnly = true;
        else
            return Usage();
    }
    ResetFontList();
    EnumFontFamilies(nullptr, AddFontFamily, 0);
    char16_t best16[32];
    char best[128] = "";
    if (HebrewTextFaceName(best16, 32) > 0) Utf16ToUtf8(best16, best, sizeof best);
    int listed = 0, hebrew = 0;
    for (const FontListNode* n = FontDialog()->head; n; n = n->next) {
        bool isHebrew = n->charSet == kHebrewCharSet;
        listed++;
        hebrew += isHebrew;
        if (hebrewOnly && !isHebrew) continue;
        char name[128];
        Utf16ToUtf8(n->faceName, name, sizeof name);
        std::printf("%u\t%s\t%s%s\n", unsigned(n->charSet), isHebrew ? "hebrew" : "-", name,
                    std::strcmp(name, best) == 0 ? "\tdefault" : "");
    }
    FreeFontList();
    std::fprintf(stderr, "%d families, %d of them Hebrew (charset 177); a first run preselects %s\n", listed,
                 hebrew, best[0] ? best : "nothing (no Hebrew face installed)");
    return listed > 0 ? 0 : 1;
}
