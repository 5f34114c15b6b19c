// The SDL backend's windows of their own (backend.h's openWindow to closeWindow): each dialog or
// message box is a desktop window of its own, titled with its caption (WM_NAME and _NET_WM_NAME),
// typed as a dialog and transient for the display's window (WM_TRANSIENT_FOR), placed over the
// display's window where the layer put it on the canvas. Internal to platform/sdl.
#pragma once

#include <cstdint>

#include "platform/draw/canvas.h"

struct SDL_Window;

// The display's window, which the others are placed over and kept above; nullptr forgets it.
void SetSdlMainWindow(SDL_Window* main);
// The desktop's text resolution (the X resource Xft.dpi) on the window's X display; 0 when the
// window is not on X or the resource is not set.
double SdlXftDpi(SDL_Window* window);
// Gives an X window the class "orvendal"/"Orvendal" (WM_CLASS); nothing elsewhere.
void SetSdlWindowClass(SDL_Window* window);

// The backend's operations (backend.h). OpenSdlWindow returns 0 when SDL cannot make the window.
int32_t OpenSdlWindow(const char16_t* title, const Rect& area);
void PlaceSdlWindow(int32_t id, const Rect& area);
void SetSdlWindowTitle(int32_t id, const char16_t* title);
void PresentSdlWindow(int32_t id, const Canvas* canvas, const Rect& changed);
void CloseSdlWindow(int32_t id);
// Closes every window of its own (the backend is closing).
void CloseAllSdlWindows();

// The id of the window of its own that SDL knows as `sdlId`, with its place on the canvas in *area;
// 0 when it is none of them (the display's window).
int32_t SdlWindowOfEvent(uint32_t sdlId, Rect* area);
// Shows a window of its own whole again from the canvas it last presented (it was exposed).
void RedrawSdlWindow(int32_t id);
