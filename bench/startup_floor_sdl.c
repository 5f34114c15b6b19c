/* The floor of the reader's start-up on the distribution's SDL2: SDL's video subsystem on X11, one
 * window of the reader's default size, the software renderer, one streaming texture uploaded and
 * presented once, then SDL_Quit; what the reader's SDL backend does before and around its first
 * frame, without the reader. Timed like the reader:
 *   cc -O2 bench/startup_floor_sdl.c $(pkg-config --cflags --libs sdl2) -o /tmp/sdl_floor
 *   bash bench/startup_xvfb.sh /tmp/sdl_floor 30 */
#include <SDL.h>

enum { kWidth = 480, kHeight = 800 };
static Uint32 pixels[kWidth * kHeight];

int main(void) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                                          kHeight, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : NULL;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                    : NULL;
    if (!texture) return 1;
    for (int i = 0; i < kWidth * kHeight; i++) pixels[i] = 0xFFFFFFFF;
    SDL_UpdateTexture(texture, NULL, pixels, kWidth * 4);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_RenderCopy(renderer, texture, NULL, NULL);
    SDL_RenderPresent(renderer);
    SDL_Quit();
    return 0;
}
