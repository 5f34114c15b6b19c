// Reading the display's scale from desktop settings and the environment (platform/window/scale.h).
#include "platform/window/scale.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Holds a scale to kScaleMin..kScaleMax.
int32_t ClampScale(long scale) {
    if (scale < kScaleMin) return kScaleMin;
    if (scale > kScaleMax) return kScaleMax;
    return int32_t(scale);
}

// A plain decimal number ("192", "1.5", " 2.0 "), read the same way whatever the locale; -1 when the
// text is anything else.
double ParseDecimal(const char* p, const char** end) {
    while (*p == ' ' || *p == '\t') p++;
    // Accepts no sign and no exponent; the whole part stops after nine digits, and whatever
    // follows is left for the caller to see through end. end is set only when a number was read.
    double value = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9' && digits < 9; p++, digits++) value = value * 10 + (*p - '0');
    if (*p == '.') {
        double place = 0.1;
        for (p++; *p >= '0' && *p <= '9'; p++, digits++, place /= 10) value += (*p - '0') * place;
    }
    // With no digit at all, as in "" or ".", the result is -1 and end is not set.
    if (digits == 0) return -1;
    while (*p == ' ' || *p == '\t') p++;
    *end = p;
    return value;
}

}  // namespace

int32_t ScaleFromXftDpi(double dpi) {
    // The negated test also turns away NaN.
    if (!(dpi > 0)) return 0;
    // To the nearest eighth of 96: 144 dpi gives 12 eighths and 12 * 120 / 8 = 180, which is 1.5.
    long eighths = std::lround(dpi / 96.0 * 8.0);
    return ClampScale(eighths * kScaleOne / 8);
}

int32_t ScaleFromPhysicalDpi(double dpi) {
    if (!(dpi > 0)) return 0;
    // Quarter steps rounded down: 100 dpi gives 4.17 and so 4 quarters, which is 1, and 200 dpi
    // gives 8, which is 2. The small addition keeps a ratio that lands on a step, such as 144 dpi
    // giving 6, from falling to the step below.
    long quarters = long(std::floor(dpi / 96.0 * 4.0 + 1e-9));
    if (quarters < 4) quarters = 4;
    return ClampScale(quarters * kScaleOne / 4);
}

double XftDpiFromResources(const char* resources) {
    if (!resources) return 0;
    static const char kName[] = "Xft.dpi:";
    for (const char* line = resources; *line;) {
        const char* next = std::strchr(line, '\n');
        // Matches only at the start of a line, and the first line that matches decides.
        if (std::strncmp(line, kName, sizeof kName - 1) == 0) {
            const char* end = nullptr;
            double dpi = ParseDecimal(line + sizeof kName - 1, &end);
            // Anything other than spaces and tabs after the number, a carriage return included,
            // makes the answer 0 even if a later line would match.
            if (dpi > 0 && (*end == '\n' || *end == '\0')) return dpi;
            return 0;
        }
        if (!next) break;
        line = next + 1;
    }
    return 0;
}

int32_t ParseScaleText(const char* text) {
    if (!text) return 0;
    const char* end = nullptr;
    double value = ParseDecimal(text, &end);
    // The whole text must be the number, apart from spaces and tabs.
    if (value < 0 || *end != '\0') return 0;
    // In 120ths: "1.5" gives 180; "0.25" gives 30, below kScaleMin, and so 0.
    long scale = std::lround(value * kScaleOne);
    return scale >= kScaleMin && scale <= kScaleMax ? int32_t(scale) : 0;
}

int32_t ScaleOverride() {
    // The first of these that holds a valid scale wins; the others are then not read.
    static const char* const kNames[] = {"ORVENDAL_SCALE", "GDK_SCALE", "QT_SCALE_FACTOR"};
    for (const char* name : kNames) {
        int32_t scale = ParseScaleText(std::getenv(name));
        if (scale) return scale;
    }
    return 0;
}

int32_t EffectiveScale(int32_t backendScale) {
    int32_t scale = ScaleOverride();
    if (scale) return scale;
    // A backend scale of 0 or below means 1; any other is held to the range.
    return backendScale > 0 ? ClampScale(backendScale) : kScaleOne;
}
