// What the SDL backend asks of the desktop's window manager, which SDL does not say: whether one runs
// that will act on a full-screen request. Internal to platform/sdl; the rest of the program sees none
// of it.
#pragma once

struct SDL_Window;

// 1 when a full-screen request for the window will be carried out by someone other than the program:
// a Wayland compositor or any display other than X, or an X window manager that follows the desktop
// conventions (_NET_SUPPORTING_WM_CHECK on the root window, naming a window that carries it too).
// 0 under X with no such manager, where nothing would act on it.
int WindowManagerTakesFullScreen(SDL_Window* window);
