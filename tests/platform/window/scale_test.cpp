// Turning desktop resolutions and the environment into the display's scale.
#include "platform/window/scale.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Scale, XftDpiGoesToTheNearestEighth) {
    struct Case {
        double dpi;
        int32_t scale;
    } cases[] = {{96, 120},       {120, 150}, {144, 180}, {168, 210}, {192, 240},
                 {288, 360},      {100, 120}, {110, 135}, {72, 90},   {1000, kScaleMax},
                 {20, kScaleMin}, {0, 0},     {-5, 0}};
    // Scales are in units where 120 is one, so 96 dpi gives 120, rounded to the nearest eighth of
    // 15 units: 110 dpi gives 137.5, so 135, and 100 dpi gives 125, so 120. Extremes clamp, and
    // zero or negative gives 0.
    for (const Case& c : cases) EXPECT_EQ(ScaleFromXftDpi(c.dpi), c.scale) << c.dpi;
}

TEST(Scale, PhysicalSizeScalesOnlyDenseScreens) {
    struct Case {
        double dpi;
        int32_t scale;
    } cases[] = {{96, 120}, {110, 120}, {60, 120}, {120, 150}, {143.9, 150}, {144, 180}, {192, 240}, {0, 0}};
    // The cases step by quarters, rounded down and never below one: 143.9 dpi gives 179.9, which
    // becomes 150, and 60 dpi still gives 120.
    for (const Case& c : cases) EXPECT_EQ(ScaleFromPhysicalDpi(c.dpi), c.scale) << c.dpi;
}

TEST(Scale, XftDpiIsReadFromTheResourceString) {
    // Lines read "name:\ttext", and only the exact name Xft.dpi counts; a value with trailing
    // characters or with no number gives 0.
    EXPECT_EQ(XftDpiFromResources("Xft.dpi:\t192\n"), 192);
    EXPECT_EQ(XftDpiFromResources("Xcursor.size:\t24\nXft.dpi:\t144.5\nXft.hinting:\t1\n"), 144.5);
    EXPECT_EQ(XftDpiFromResources("Xft.antialias:\t1\n"), 0);
    EXPECT_EQ(XftDpiFromResources("MyXft.dpi:\t192\n"), 0);  // another resource's name ends the same way
    EXPECT_EQ(XftDpiFromResources("Xft.dpi:\tlarge\n"), 0);
    EXPECT_EQ(XftDpiFromResources("Xft.dpi:\t192x\n"), 0);
    EXPECT_EQ(XftDpiFromResources(""), 0);
    EXPECT_EQ(XftDpiFromResources(nullptr), 0);
}

TEST(Scale, ScaleTextIsADecimalNumberInRange) {
    struct Case {
        const char* text;
        int32_t scale;
    } cases[] = {{"1", 120},  {"2", 240}, {"1.5", 180}, {"1.25", 150}, {" 1.75 ", 210},
                 {"0.5", 60}, {"4", 480}, {"5", 0},     {"0", 0},      {"0.2", 0},
                 {"1,5", 0},  {"-1", 0},  {"", 0},      {"x", 0}};
    // The text is a decimal factor with a dot, and spaces around it are allowed: 1.25 times 120 is
    // 150. Factors outside 0.5 to 4, a comma, or no number give 0.
    for (const Case& c : cases) EXPECT_EQ(ParseScaleText(c.text), c.scale) << c.text;
    EXPECT_EQ(ParseScaleText(nullptr), 0);
}

TEST(Scale, OverridesComeInOrderAndBadOnesAreSkipped) {
    unsetenv("ORVENDAL_SCALE");
    unsetenv("GDK_SCALE");
    unsetenv("QT_SCALE_FACTOR");
    // With no variable set, the argument is returned, or kScaleOne when it is 0.
    EXPECT_EQ(ScaleOverride(), 0);
    EXPECT_EQ(EffectiveScale(180), 180);
    EXPECT_EQ(EffectiveScale(0), kScaleOne);
    setenv("QT_SCALE_FACTOR", "1.25", 1);
    EXPECT_EQ(EffectiveScale(240), 150);
    setenv("GDK_SCALE", "2", 1);
    // The program's own variable is read first, then GDK_SCALE, then QT_SCALE_FACTOR, and the
    // first valid one replaces the desktop's scale.
    EXPECT_EQ(EffectiveScale(120), 240);
    setenv("ORVENDAL_SCALE", "huge", 1);  // not a scale: the next one counts
    EXPECT_EQ(EffectiveScale(120), 240);
    setenv("ORVENDAL_SCALE", "1.5", 1);
    EXPECT_EQ(EffectiveScale(240), 180);
    // Clearing all three keeps the overrides from reaching later tests in the same process.
    unsetenv("ORVENDAL_SCALE");
    unsetenv("GDK_SCALE");
    unsetenv("QT_SCALE_FACTOR");
}

}  // namespace
