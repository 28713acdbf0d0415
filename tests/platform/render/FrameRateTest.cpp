/*
 * Feeds frame times to a counter and checks its rates over a sliding window, which drops an old
 * frame only when the newer ones still cover a second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/FrameRateCounter.h"

namespace tt::test {
namespace {

TEST(FrameRateTest, CountsTheFramesOfTheLastSecond) {
    FrameRateCounter c;
    EXPECT_EQ(c.framesPerSecond(), 0.0f) << "nothing measured yet";
    for (int i = 0; i < 120; ++i) c.AddFrame(1.0f / 60);
    EXPECT_NEAR(c.framesPerSecond(), 60.0f, 0.5f);
    EXPECT_NEAR(c.averageMilliseconds(), 16.67f, 0.05f);
    // The game slows to 20 frames a second: after one second only the slow frames count.
    for (int i = 0; i < 10; ++i) c.AddFrame(0.05f);
    // Ten slow frames fill 0.5 s and about thirty fast ones the other half, so the rate is near
    // 40.
    EXPECT_GT(c.framesPerSecond(), 20.5f) << "half a second in, fast frames still count";
    for (int i = 0; i < 15; ++i) c.AddFrame(0.05f);
    EXPECT_NEAR(c.framesPerSecond(), 20.0f, 0.01f);
    EXPECT_NEAR(c.worstMilliseconds(), 50.0f, 0.01f);
}

TEST(FrameRateTest, ALongStallIsOneFrameAndBadTimesAreSkipped) {
    FrameRateCounter c;
    c.AddFrame(3.0f);
    EXPECT_NEAR(c.framesPerSecond(), 1.0f / 3.0f, 1e-4f) << "the stall alone, not nothing";
    // A zero, negative or non-finite time must change neither the frame count nor the total.
    c.AddFrame(0.0f);
    c.AddFrame(-1.0f);
    c.AddFrame(NAN);
    c.AddFrame(INFINITY);
    EXPECT_NEAR(c.framesPerSecond(), 1.0f / 3.0f, 1e-4f);
    c.AddFrame(0.5f);
    EXPECT_NEAR(c.framesPerSecond(), 2.0f / 3.5f, 1e-4f) << "the stall ended within the last second";
    c.AddFrame(0.6f);
    // 0.5 + 0.6 = 1.1 s covers the second without the stall.
    EXPECT_NEAR(c.framesPerSecond(), 2.0f / 1.1f, 1e-4f) << "now it has left the window";
}

}  // namespace
}  // namespace tt::test
