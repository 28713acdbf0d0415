/*
 * Checks when a tween first advances, what stops it and what its handle does afterwards. Tweens
 * are made from the test body, from a component's Update or from a completion callback, and are
 * then ended by running out, by Kill, or by the loss of their target, owner or scene. Slots are
 * reused, so several tests make sure that neither write order nor an old handle confuses a new
 * tween with the one before it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TweenFixture.h"

namespace tt::test {
namespace {

/// Runs a hook in its Update, to start or stop things in the middle of a frame.
class Hook : public Component {
    TT_COMPONENT(Hook)
public:
    // May stay empty. Update tests it first, because calling an empty std::function throws.
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

// --- When tweens advance ---

class TweenTimingTest : public TweenFixture {};

TEST_F(TweenTimingTest, TweenMadeInAnUpdateEndsItsDurationOfGameTimeLater) {
    double madeAt = -1, doneAt = -1;
    Hook* hook = scene.CreateObject("Hook")->AddComponent<Hook>();
    hook->onUpdate = [&] {
        // Update runs in each frame, so this lets only the first one make a tween.
        if (madeAt >= 0) return;
        madeAt = scene.time().time;
        ValueTo(1, 0.5f).OnComplete([&] { doneAt = scene.time().time; });
    };
    Run(FRAME);
    EXPECT_EQ(writes, 0) << "the frame it was made in does not count";
    Run(1.0f);
    EXPECT_NEAR(doneAt - madeAt, 0.5, 1e-6);
}

TEST_F(TweenTimingTest, LaterTweenOnTheSameValueWinsEvenFromAReusedSlot) {
    // Occupies a slot ahead of the second tween's, to be freed by the Kill below.
    TweenHandle first = ValueTo(100, 1.0f);
    ValueTo(10, 1.0f).SetEase(Ease::Linear);
    first.Kill();
    ValueTo(-10, 1.0f).SetEase(Ease::Linear);  // takes the freed slot, before the second's
    Run(0.5f);
    // The sign tells which tween wrote last. Halfway through, the second tween is near 5 and the
    // third is below 0, so updating in slot order would leave a positive value.
    EXPECT_LT(value, 0.0f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, -10.0f);
}

TEST_F(TweenTimingTest, CompletionMayStartTheNextLegAtOnce) {
    // A wanderer that picks its next point when a leg ends.
    const Vec3 points[] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    int legs = 0;
    // Held in a std::function so that the lambda can name itself as the completion callback. Each
    // new leg is therefore created while the tweens are being stepped.
    std::function<void()> next = [&] {
        Vec3 p = points[legs % 4];
        ++legs;
        Tween::Move(target->transform, p, 1.0f).SetEase(Ease::Linear).OnComplete(next);
    };
    next();
    Run(3.5f);
    // Counts legs started: three have ended by 3.0 s, and the fourth is halfway from (0, 1) to (0,
    // 0), hence y = 0.5 below.
    EXPECT_EQ(legs, 4) << "each leg takes its full second";
    const Vec3 at = target->transform.position();
    EXPECT_NEAR(at.x, 0.0f, NEAR);
    EXPECT_NEAR(at.y, 0.5f, NEAR);
    EXPECT_EQ(tweens().activeTweens(), 1);
}

// --- Kill ---

class TweenKillTest : public TweenFixture {};

TEST_F(TweenKillTest, KillWithoutCompletingStopsWhereItIsAndCallsNothing) {
    bool completed = false;
    TweenHandle h = ValueTo(1, 1.0f).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    Run(0.5f);
    h.Kill();
    // A full second more, past the point where the tween would have ended, to show that neither a
    // write nor a callback comes late.
    Run(1.0f);
    EXPECT_NEAR(value, 0.5f, NEAR);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenKillTest, KillWithCompleteJumpsToTheEndAndCallsBackOnce) {
    struct Case {
        const char* name;
        float runFor;  // before the kill; the tween waits 0.5 s, then runs 1 s
    };
    for (Case c : {Case{"running", 0.8f}, Case{"still in its delay", 0.2f}, Case{"never stepped", 0.0f}}) {
        SCOPED_TRACE(c.name);
        value = 2;
        int completed = 0;
        // SetRelative adds 3 to the start value, and that value is read when the delay is over,
        // not when the tween is made.
        TweenHandle h = ValueTo(3, 1.0f).SetRelative().SetDelay(0.5f).OnComplete([&] { ++completed; });
        Run(c.runFor);
        value = 4;  // read as the start value only if the tween has not started yet
        h.Kill(true);
        // After 0.8 s the tween has already read 2, so it ends at 2 + 3 = 5. In the other cases
        // the kill makes it start then, with the value at 4, and it ends at 4 + 3 = 7.
        EXPECT_FLOAT_EQ(value, c.runFor > 0.5f ? 5.0f : 7.0f);
        EXPECT_EQ(completed, 1);
        Run(1.0f);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenKillTest, CompletingAnEndlessYoyoEndsTheLoopItIsIn) {
    TweenHandle h = ValueTo(1, 1.0f).SetLoops(-1, LoopType::Yoyo);
    Run(1.3f);  // on the way back
    // An endless tween has no last loop, so completing it means finishing the current one. The
    // second yoyo loop runs back to the start value, 0.
    h.Kill(true);
    EXPECT_FLOAT_EQ(value, 0.0f);
}

TEST_F(TweenKillTest, KilledScaleTweenNoLongerFightsItsReplacement) {
    // The aim marker: the running pop is killed and a new one starts from the initial scale.
    TweenHandle marker = Tween::Scale(target->transform, 3.0f, 1.0f);
    Run(0.5f);
    // Has to come before the handle is assigned again, since this is the test's only handle to the
    // running tween.
    marker.Kill();
    target->transform.SetLocalScale(Vec3(1));
    marker = Tween::Scale(target->transform, 0.0f, 1.0f).SetEase(Ease::Linear);
    Run(0.5f);
    // Halfway from 1 to 0. The old tween would still be pulling the scale towards 3.
    EXPECT_NEAR(target->transform.localScale().x, 0.5f, NEAR);
}

TEST_F(TweenKillTest, StaleHandleDoesNotReachTheTweenNowInItsSlot) {
    TweenHandle old = ValueTo(1, 1.0f);
    old.Kill();
    bool completed = false;
    TweenHandle fresh = ValueTo(5, 1.0f).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    EXPECT_FALSE(old == fresh);
    // If the old handle reached the new tween, this would complete it at once, and the
    // SetLoops(-1) below would keep it from ever completing.
    old.Kill(true);
    old.SetEase(Ease::InExpo).SetLoops(-1);
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_FALSE(completed);
    Run(1.0f);
    EXPECT_FLOAT_EQ(value, 5.0f);
    EXPECT_TRUE(completed);
}

TEST_F(TweenKillTest, KillAllStopsEverythingAndCompletesOnRequest) {
    int completed = 0;
    ValueTo(1, 1.0f).OnComplete([&] { ++completed; });
    // The scale tween is completed through its sequence. Only the sequence has a callback here, so
    // the expected count is two.
    Sequence::Create(scene).Append(Tween::Scale(target->transform, 2.0f, 1.0f)).OnComplete([&] { ++completed; });
    Run(0.5f);
    tweens().KillAll(true);
    EXPECT_EQ(completed, 2);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_FLOAT_EQ(target->transform.localScale().x, 2.0f);
    EXPECT_EQ(tweens().activeTweens(), 0);
    EXPECT_EQ(tweens().activeSequences(), 0);
}

// --- Targets that go away ---

class TweenDestroyTest : public TweenFixture {};

TEST_F(TweenDestroyTest, TargetDestroyedMidTweenStopsWithoutCallingBack) {
    GameObject* other = scene.CreateObject("Other");
    bool completed = false;
    TweenHandle h = Tween::Move(target->transform, {10, 0, 0}, 1.0f).OnComplete([&] { completed = true; });
    TweenHandle unrelated = Tween::Move(other->transform, {10, 0, 0}, 1.0f);
    Run(0.5f);
    scene.Destroy(target);
    Run(1.0f);
    EXPECT_FALSE(h.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_FLOAT_EQ(other->transform.position().x, 10.0f);
    // Inactive because it finished its second, not because the other target was destroyed.
    EXPECT_FALSE(unrelated.IsActive());
}

TEST_F(TweenDestroyTest, TargetQueuedForDestructionInAnUpdateIsNotWrittenThatFrame) {
    bool completed = false;
    ValueTo(1, 1.0f, target).OnComplete([&] { completed = true; });
    Hook* hook = scene.CreateObject("Hook")->AddComponent<Hook>();
    hook->onUpdate = [&] {
        // The comparison holds in a single frame, so the target pointer is not used again once the
        // object has gone.
        if (scene.time().frameCount == 4) scene.Destroy(target);
    };
    Run(1.5f);
    // The tween wrote in the four earlier frames. In the fifth the target is queued for
    // destruction during Update, and the write that would follow is already left out.
    EXPECT_EQ(writes, 4);
    EXPECT_FALSE(completed);
}

TEST_F(TweenDestroyTest, OwnerComponentDestroyedStopsItsValueTween) {
    Hook* owner = target->AddComponent<Hook>();
    // The owner is the component, not its object, so destroying the component alone has to stop
    // the tween. The three writes are those of the first 0.3 s.
    ValueTo(1, 1.0f, Ref<Hook>(owner));
    Run(0.3f);
    scene.Destroy(owner);
    Run(1.0f);
    EXPECT_EQ(writes, 3);
    EXPECT_NE(scene.Find("Target"), nullptr) << "only the component went";
}

TEST_F(TweenDestroyTest, LinkedCallbacksNeverRunOnceTheirOwnerIsGone) {
    // A charge timer and a number's count, both calling back into a component.
    Hook* owner = target->AddComponent<Hook>();
    int calls = 0;
    // The sequence holds no tween and is still in its delay when the owner goes, so the link is
    // its only tie to the owner.
    Sequence::Create(scene).SetDelay(1.0f).SetLink(owner).OnComplete([&] { ++calls; });
    ValueTo(1, 1.0f).SetLink(owner).OnComplete([&] { ++calls; });
    Run(0.5f);
    // Destroys the whole object, which takes the linked component with it.
    scene.Destroy(target);
    Run(1.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(tweens().activeTweens(), 0);
    EXPECT_EQ(tweens().activeSequences(), 0);
}

TEST_F(TweenDestroyTest, HandlesOutliveTheirScene) {
    // Declared outside the block so that both handles are still there after the scene has been
    // destroyed.
    TweenHandle tween;
    Sequence sequence;
    {
        Scene other("Other");
        GameObject* go = other.CreateObject("Go");
        tween = Tween::Move(go->transform, {1, 0, 0}, 1.0f).OnComplete([] { FAIL() << "no callback at teardown"; });
        sequence = Sequence::Create(other).AppendInterval(5.0f).AppendCallback([] { FAIL(); });
        other.RunFrames(2);
        EXPECT_TRUE(tween.IsActive());
    }
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(sequence.IsActive());
    // Kill on a handle whose scene is gone has to do nothing. The FAIL callbacks above cover this
    // call as well as the teardown.
    tween.Kill(true);
    sequence.Kill(true);
}

}  // namespace
}  // namespace tt::test
