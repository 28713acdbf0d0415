/*
 * Checks how a resized window is brought back to 9:16, with the side that changed more deciding
 * the other.
 */
#include <gtest/gtest.h>

#include "platform/render/Window.h"

namespace tt::test {
namespace {

TEST(WindowSizeTest, AResizedWindowKeepsPortraitProportions) {
    using Size = Window::Size;
    struct Case {
        const char* name;
        Size before, now, expected;
    };
    // From 540x960 to 600x1200 the height moved 240 against 60, so it leads: 1200 x 9 / 16 = 675.
    const Case cases[] = {
        {"wider: the height follows", {540, 960}, {720, 970}, {720, 1280}},
        {"taller: the width follows", {540, 960}, {545, 1280}, {720, 1280}},
        {"a corner drag: the side that moved more leads", {540, 960}, {600, 1200}, {675, 1200}},
        {"already 9:16", {540, 960}, {450, 800}, {450, 800}},
        {"landscape turns portrait", {540, 960}, {1600, 900}, {1600, 2844}},
        {"no size yet is left alone", {540, 960}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const Size got = Window::PortraitSize(c.before, c.now);
        EXPECT_EQ(got, c.expected) << c.name << ": " << got.w << "x" << got.h;
        if (got.w > 0) {
            // Rounding must not creep: 1600x2844 is not exactly 9:16, yet has to come back
            // unchanged.
            EXPECT_EQ(Window::PortraitSize(got, got), got) << c.name << ": the result is stable";
        }
    }
}

}  // namespace
}  // namespace tt::test
