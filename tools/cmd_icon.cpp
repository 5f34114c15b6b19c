// orvendal-tool icon: the program icon (resource 101) as the PNG and SVG files a desktop installs
// into its icon theme. The icon is pixel art; every size keeps its look by averaging the art's square
// pixels over each target pixel, and the SVG draws the same pixels as rectangles.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/draw/gdi.h"
#include "platform/services/resources.h"
#include "platform/window/window.h"
#include "tools/commands.h"

namespace {

// Resource id of the program icon, looked up as a group icon.
constexpr uint16_t kProgramIcon = 101;
// Key colour: icon pixels drawn in this magenta become fully transparent.
constexpr Colour kSeeThrough = Rgb(255, 0, 255);

struct IconArt {
    int32_t width = 0, height = 0;
    // Opaque pixels are stored as 0xFF000000 | rgb, so a top byte of 0 marks transparency
    // everywhere below.
    std::vector<uint32_t> argb;  // 0 where the art is see-through
};

// With no problem, the help goes to stdout with status 0. Otherwise the problem and usage go to
// stderr with status 2.
int IconUsage(const char* problem) {
    if (problem) std::fprintf(stderr, "orvendal-tool icon: %s\n", problem);
    std::fprintf(problem ? stderr : stdout,
                 "usage: orvendal-tool icon (--size N | --svg) -o FILE\n"
                 "  --size N   a square PNG of N pixels (1 to 1024), with transparency\n"
                 "  --svg      the icon as a scalable SVG drawing\n");
    return problem ? 2 : 0;
}

bool LoadIconArt(IconArt* art) {
    uint32_t size = 0;
    const uint8_t* bytes = FindResourceBytes(RT_GROUP_ICON, kProgramIcon, &size);
    PlatformBitmap* bitmap = bytes ? ParseBitmap(bytes, size) : nullptr;
    if (!bitmap) return false;
    BitmapSize(bitmap, &art->width, &art->height);
    // The bitmap is drawn onto a canvas of its own size and read back pixel by pixel, turning it
    // into plain ARGB.
    Canvas* canvas = CreateCanvas(art->width, art->height);
    DeviceContext* dc = canvas ? CreateDeviceContext(canvas, 0, 0, nullptr) : nullptr;
    bool ok = dc != nullptr;
    if (ok) {
        DrawBitmap(dc, bitmap, {0, 0, art->width, art->height}, {0, 0, art->width, art->height});
        art->argb.resize(size_t(art->width) * art->height);
        for (int32_t y = 0; y < art->height; y++)
            for (int32_t x = 0; x < art->width; x++) {
                Colour c = CanvasPixel(canvas, x, y);
                // Any pixel equal to the key colour becomes 0. Every other pixel becomes opaque.
                art->argb[size_t(y) * art->width + x] = c == kSeeThrough ? 0 : 0xFF000000u | c;
            }
    }
    DestroyDeviceContext(dc);
    DestroyCanvas(canvas);
    DeleteBitmap(bitmap);
    return ok;
}

// RGBA rows of an n x n picture: 8 x 8 samples per target pixel, averaged with premultiplied alpha.
std::vector<uint8_t> ScaleArt(const IconArt& art, int32_t n) {
    constexpr int kSamples = 8;
    std::vector<uint8_t> rgba(size_t(n) * n * 4);
    for (int32_t ty = 0; ty < n; ty++)
        for (int32_t tx = 0; tx < n; tx++) {
            uint32_t r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; sy++)
                for (int sx = 0; sx < kSamples; sx++) {
                    // Each of the 8 x 8 samples maps back to one art pixel. For 32-pixel art at n
                    // = 16, tx = 3 and sx = 5 give (24 + 5) * 32 / 128 = 7. The 64-bit arithmetic
                    // keeps n up to 1024 times 8 times the art width from overflowing.
                    int32_t x = int32_t((int64_t(tx) * kSamples + sx) * art.width / (int64_t(n) * kSamples));
                    int32_t y = int32_t((int64_t(ty) * kSamples + sy) * art.height / (int64_t(n) * kSamples));
                    uint32_t p = art.argb[size_t(y) * art.width + x];
                    // Transparent samples add nothing. The colour is averaged over opaque samples
                    // only, and a counts them.
                    if (!(p >> 24)) continue;
                    r += (p >> 16) & 0xFF, g += (p >> 8) & 0xFF, b += p & 0xFF, a += 1;
                }
            uint8_t* out = &rgba[(size_t(ty) * n + tx) * 4];
            // With no opaque sample the colour stays 0 from the zeroed vector.
            if (a) out[0] = uint8_t(r / a), out[1] = uint8_t(g / a), out[2] = uint8_t(b / a);
            // Alpha is the opaque share of the 64 samples. For example, 16 opaque samples give 16
            // * 255 / 64 = 63.
            out[3] = uint8_t(a * 255 / (kSamples * kSamples));
        }
    return rgba;
}

int WriteRgbaPng(const char* path, const std::vector<uint8_t>& rgba, int32_t n) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return -1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    int result = -1;
    // libpng reports errors by longjmp back to this setjmp. Result then stays -1, and the cleanup
    // below still runs.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_set_IHDR(png, info, n, n, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = 0; y < n; y++) png_write_row(png, &rgba[size_t(y) * n * 4]);
        png_write_end(png, nullptr);
        result = 0;
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // A failing fclose also makes the write fail, since buffered data may not have reached the
    // file.
    if (std::fclose(f) != 0) result = -1;
    return result;
}

// One rectangle per horizontal run of one colour; crisp edges keep it pixel art at every size.
int WriteSvg(const char* path, const IconArt& art) {
    FILE* f = std::fopen(path, "w");
    if (!f) return -1;
    // The viewBox is in art pixels, while width and height show it at 8 screen pixels per art
    // pixel.
    std::fprintf(f,
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
                 "shape-rendering=\"crispEdges\">\n",
                 art.width * 8, art.height * 8, art.width, art.height);
    for (int32_t y = 0; y < art.height; y++)
        for (int32_t x = 0; x < art.width;) {
            uint32_t p = art.argb[size_t(y) * art.width + x];
            int32_t end = x + 1;
            while (end < art.width && art.argb[size_t(y) * art.width + end] == p) end++;
            // Transparent runs are not drawn at all.
            if (p >> 24)
                std::fprintf(f, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06X\"/>\n", x, y,
                             end - x, p & 0xFFFFFF);
            x = end;
        }
    std::fprintf(f, "</svg>\n");
    return std::fclose(f) == 0 ? 0 : -1;
}

}  // namespace

int CmdIcon(int argc, char** argv) {
    int32_t size = 0;
    bool svg = false;
    const char* out = nullptr;
    for (int i = 0; i < argc; i++) {
        if (!std::strcmp(argv[i], "--help")) return IconUsage(nullptr);
        if (!std::strcmp(argv[i], "--svg")) {
            svg = true;
        } else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (*end || n < 1 || n > 1024) return IconUsage("the size must be 1 to 1024");
            size = int32_t(n);
        } else if (!std::strcmp(argv[i], "-o") && i + 1 < argc) {
            out = argv[++i];
        } else {
            return IconUsage("unknown argument");
        }
    }
    // svg == (size != 0) holds when both --svg and --size were given, or neither, and both cases
    // are refused.
    if (!out || svg == (size != 0)) return IconUsage("give -o FILE and one of --size N or --svg");
    IconArt art;
    if (!LoadIconArt(&art)) {
        std::fprintf(stderr, "orvendal-tool icon: the program has no readable icon\n");
        return 1;
    }
    // Only the PNG path is scaled. The SVG keeps the art's own pixel grid.
    int result = svg ? WriteSvg(out, art) : WriteRgbaPng(out, ScaleArt(art, size), size);
    if (result != 0) {
        std::fprintf(stderr, "orvendal-tool icon: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
