// The shell set-up of a full-screen dialog.
#include "shell/full_screen_dialog.h"

#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "shell/app_state.h"

void InitFullScreenDialog(PlatformWindow* dialog, uint32_t flags) {
    // The caption's OK is the way out a finger has: full screen keeps it too.
    ShInitDlgInfo info = {SHIDIM_FLAGS, dialog, flags | SHIDIF_DONEBUTTON};
    SHInitDialog(&info);
    if (!FullScreen) return;
    Rect r;
    GetWindowRect(dialog, &r);
    MoveWindow(dialog, r.left, 0, r.right, r.bottom, 0);
}
