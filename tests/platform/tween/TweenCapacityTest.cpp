/*
 * Fills the tween and sequence pools to their set size and beyond, and checks that staying within
 * the size is silent and that passing it loses no tween. Each tween drives a float of its own, so
 * a dropped one shows up as a value that did not reach 1. The remaining tests cover which size
 * requests are taken and which scene the static call reaches.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TweenFixture.h"
#include "platform/core/Log.h"

namespace tt::test {
namespace {

class TweenCapacityTest : public TweenFixture {
protected:
    // Sized once and not resized, because the tweens keep pointers to its elements and a
    // reallocation would leave them dangling. The largest test uses 800 of the 1000.
    std::vector<float> values = std::vector<float>(1000, 0.0f);
    size_t used = 0;

    /// A linear tween of the next free value to 1 over 1 s.
    TweenHandle Next() {
        // The pointer is captured by value, so each tween stays tied to its own element after this
        // call returns.
        float* v = &values[used++];
        return Tween::Float(nullptr, [v] { return *v; }, [v](float x) { *v = x; }, 1, 1.0f).SetEase(Ease::Linear);
    }
};

TEST_F(TweenCapacityTest, GameBudgetRunsQuietlyAndPastItThePoolsGrowWithOneInfoLine) {
    tweens().SetCapacity(250, 200);
    // Capturing starts after SetCapacity, so only lines logged while tweens are made and run are
    // counted.
    log::ScopedLogCapture capture;
    // The budget counts tweens inside sequences too.
    for (int i = 0; i < 150; ++i) Next();
    for (int i = 0; i < 200; ++i) {
        Sequence s = Sequence::Create(scene);
        if (i < 100) s.Append(Next());
        else s.AppendInterval(1.0f);
    }
    // 150 loose tweens and 100 inside sequences fill the tween pool exactly. The other 100
    // sequences hold just an interval and use no tween.
    EXPECT_EQ(tweens().activeTweens(), 250);
    EXPECT_EQ(tweens().activeSequences(), 200);
    EXPECT_TRUE(capture.lines().empty());

    // Brings the totals to 250 + 400 + 150 = 800 tweens and 200 + 150 = 350 sequences. Both pools
    // have to grow, yet a single line may be logged.
    for (int i = 0; i < 400; ++i) Next();
    for (int i = 0; i < 150; ++i) Sequence::Create(scene).Append(Next());
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.Count(log::Level::Info, "grow"), 1);
    EXPECT_GE(tweens().tweenCapacity(), 800);
    EXPECT_GE(tweens().sequenceCapacity(), 350);

    Run(1.0f);
    for (size_t i = 0; i < used; ++i) ASSERT_FLOAT_EQ(values[i], 1.0f) << "value " << i << " was dropped";
    EXPECT_EQ(tweens().activeTweens(), 0);
    EXPECT_EQ(tweens().activeSequences(), 0);
}

TEST_F(TweenCapacityTest, BadOrSmallerCapacityKeepsTheCurrentOne) {
    tweens().SetCapacity(250, 200);
    log::ScopedLogCapture capture;
    tweens().SetCapacity(0, 10);
    tweens().SetCapacity(10, -1);
    EXPECT_EQ(capture.Count(log::Level::Error, "capacity"), 2);
    // A valid size, but smaller than the current one: the pools do not shrink.
    tweens().SetCapacity(10, 10);
    EXPECT_EQ(tweens().tweenCapacity(), 250);
    EXPECT_EQ(tweens().sequenceCapacity(), 200);
}

TEST_F(TweenCapacityTest, StaticSetCapacityReachesTheActiveScene) {
    // The static call acts on the active scene, so the checks below mean something only if that is
    // the fixture's scene.
    ASSERT_EQ(Scene::Active(), &scene);
    Tween::SetCapacity(300, 220);
    EXPECT_EQ(tweens().tweenCapacity(), 300);
    EXPECT_EQ(tweens().sequenceCapacity(), 220);
}

}  // namespace
}  // namespace tt::test
