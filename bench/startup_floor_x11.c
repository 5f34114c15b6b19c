/* What a window backend written on Xlib alone would start with: open the display, create and map a
 * window of the reader's default size, wait for it to be exposed, put one frame of white pixels in
 * it and wait for the server to take it. No input method, no extensions, no renderer. Timed like
 * the reader:
 *   cc -O2 bench/startup_floor_x11.c -lX11 -o /tmp/x11_floor
 *   bash bench/startup_xvfb.sh /tmp/x11_floor 30 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdlib.h>
#include <string.h>

enum { kWidth = 480, kHeight = 800 };

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) return 1;
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0, 0,
                                        WhitePixel(display, screen));
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    XEvent e;
    do XNextEvent(display, &e);
    while (e.type != Expose);
    char* pixels = malloc((size_t)kWidth * kHeight * 4);
    if (!pixels) return 1;
    memset(pixels, 0xFF, (size_t)kWidth * kHeight * 4);
    XImage* image = XCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap, 0,
                                 pixels, kWidth, kHeight, 32, 0);
    if (!image) return 1;
    XPutImage(display, window, DefaultGC(display, screen), image, 0, 0, 0, 0, kWidth, kHeight);
    XSync(display, False);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
