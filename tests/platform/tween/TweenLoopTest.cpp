/*
 * Checks how repeated tweens move, end and report completion. A table runs the two loop types with
 * different counts, and the other tests look at one matter each: the ease on the way back, loops
 * without end, and a delay combined with loops. Times are counted from the making of the tween,
 * and the 0.1 s frames land on the moments that are checked.
 */
#include <gtest/gtest.h>

#include "TweenFixture.h"

namespace tt::test {
namespace {

class TweenLoopTest : public TweenFixture {};

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    float at1_3, at1_5;  // value 0 -> 1 over 1 s, linear
    // The value after the last loop. Yoyo ends at the start value after an even number of loops
    // and at the end value after an odd number.
    float end;
    float completesAt;
};

const LoopCase LOOPS[] = {
    {"restart twice", 2, LoopType::Restart, 0.3f, 0.5f, 1.0f, 2.0f},
    {"yoyo twice ends back at the start", 2, LoopType::Yoyo, 0.7f, 0.5f, 0.0f, 2.0f},
    {"yoyo three times ends at the end", 3, LoopType::Yoyo, 0.7f, 0.5f, 1.0f, 3.0f},
    {"zero loops count as one", 0, LoopType::Yoyo, 1.0f, 1.0f, 1.0f, 1.0f},
};

TEST_F(TweenLoopTest, RestartAndYoyoTable) {
    for (const LoopCase& c : LOOPS) {
        SCOPED_TRACE(c.name);
        value = 0;
        int completions = 0;
        double completedAt = -1;
        TweenHandle h = ValueTo(1, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
            ++completions;
            completedAt = scene.time().time;
        });
        Run(1.2f);
        // The scene clock runs on from case to case, so the time of making is worked back from the
        // present.
        const double madeAt = scene.time().time - 1.2;
        Run(0.1f);
        // A single loop is over by 1.0 s, so that case has no second loop to look at.
        if (c.completesAt > 1.0f) {
            EXPECT_NEAR(value, c.at1_3, NEAR);
        }
        Run(0.2f);
        if (c.completesAt > 1.0f) {
            EXPECT_NEAR(value, c.at1_5, NEAR);
        }
        // Runs past the expected end, so that a second completion or a late write would be
        // noticed.
        Run(c.completesAt + 0.5f);
        EXPECT_FLOAT_EQ(value, c.end);
        EXPECT_EQ(completions, 1) << "once, after the last loop";
        // Half a frame of tolerance pins the completion to one particular frame.
        EXPECT_NEAR(completedAt - madeAt, c.completesAt, FRAME / 2);
        EXPECT_FALSE(h.IsActive());
    }
}

// InQuad is not symmetric, so it tells the two ways back apart. Easing the return afresh would
// give 1 - 0.3^2 = 0.91 for the yoyo instead of 0.49.
TEST_F(TweenLoopTest, RestartLoopsTakeTheirEaseEachLoopWhileYoyoRetracesIt) {
    float restart = 0, yoyo = 0;
    Tween::Float(nullptr, [&] { return restart; }, [&](float v) { restart = v; }, 1, 1.0f)
        .SetLoops(2, LoopType::Restart)
        .SetEase(Ease::InQuad);
    Tween::Float(nullptr, [&] { return yoyo; }, [&](float v) { yoyo = v; }, 1, 1.0f)
        .SetLoops(2, LoopType::Yoyo)
        .SetEase(Ease::InQuad);
    Run(1.3f);
    EXPECT_NEAR(restart, 0.09f, NEAR);  // 0.3^2
    EXPECT_NEAR(yoyo, 0.49f, NEAR);     // back at the point 0.7 of the way: 0.7^2
}

TEST_F(TweenLoopTest, EndlessLoopNeverCompletes) {
    bool completed = false;
    TweenHandle h = ValueTo(1, 0.5f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { completed = true; });
    // 300 frames, so a timing error carried from loop to loop would add up and show in the value
    // below.
    Run(30.0f);
    EXPECT_TRUE(h.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_NEAR(value, 0.0f, NEAR) << "60 half-second loops: an even count, back at the start";
}

TEST_F(TweenLoopTest, DelayWaitsOnceBeforeTheFirstLoopOnly) {
    value = 3;
    double completedAt = -1;
    ValueTo(4, 1.0f).SetDelay(0.5f).SetLoops(2).SetEase(Ease::Linear).OnComplete([&] { completedAt = scene.time().time; });
    Run(0.4f);
    EXPECT_EQ(writes, 0) << "nothing written during the delay";
    Run(0.6f);
    EXPECT_NEAR(value, 3.5f, NEAR);
    Run(1.0f);
    // 2.0 s is the 0.5 s delay, one whole loop and half of the second. Had the delay been
    // repeated, the second loop would only be starting now.
    EXPECT_NEAR(value, 3.5f, NEAR) << "second loop restarts from the start value";
    Run(1.0f);
    // 0.5 s of delay plus two loops of 1 s. The scene is new in this test, so the clock can be
    // compared directly.
    EXPECT_NEAR(completedAt, 2.5, FRAME / 2);
}

}  // namespace
}  // namespace tt::test
