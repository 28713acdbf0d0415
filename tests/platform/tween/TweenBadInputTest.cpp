/*
 * Hands the tween builders unusable arguments and checks both what is logged and what the scene
 * does afterwards. Two outcomes are told apart. A refused tween logs an error and returns an
 * inactive handle that still accepts calls but writes nothing, while a repaired one logs an error
 * and plays with a substitute value. The log capture belongs to the fixture, so error counts add
 * up over a whole test unless the test clears them.
 */
#include <gtest/gtest.h>

#include <limits>

#include "TweenFixture.h"
#include "platform/core/Log.h"

namespace tt::test {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

class TweenBadInputTest : public TweenFixture {
protected:
    // Starts capturing before the test body runs, so tests that loop over cases call Clear to
    // count each case by itself.
    log::ScopedLogCapture capture;
    int errors() const { return capture.Count(log::Level::Error); }
};

TEST_F(TweenBadInputTest, DurationsThatAreNotPositiveEndAtTheFirstStep) {
    struct Case {
        const char* name;
        float duration;
        int errors;
    };
    // Zero is an accepted duration and logs nothing; the other three log one error each. All four
    // then behave alike and land on 5 in the first frame.
    for (Case c : {Case{"zero", 0.0f, 0}, Case{"negative", -1.0f, 1}, Case{"NaN", NaN, 1}, Case{"infinite", INF, 1}}) {
        SCOPED_TRACE(c.name);
        capture.Clear();
        value = 0;
        int completed = 0;
        // Endless loops of no length would never finish, so a completion count of exactly one
        // shows that the loop request is dropped here.
        ValueTo(5, c.duration).SetLoops(-1).OnComplete([&] { ++completed; });
        // Counted before the first frame, so the error has to come from the building calls and not
        // from stepping.
        EXPECT_EQ(errors(), c.errors);
        Run(FRAME);
        EXPECT_EQ(value, 5.0f);
        EXPECT_EQ(completed, 1) << "even when asked to loop without end";
    }
}

TEST_F(TweenBadInputTest, NonFiniteEndValuesAreRefusedWithOneErrorEach) {
    Transform& tr = target->transform;
    Color colour;
    // One maker for each way a bad number can get in: a plain end value, a single component of a
    // vector, quaternion or colour, a jump height and a shake argument.
    const std::function<TweenHandle()> makers[] = {
        [&] { return ValueTo(NaN, 1.0f); },
        [&] { return Tween::Move(tr, {0, NaN, 0}, 1.0f); },
        [&] { return Tween::LocalMoveX(tr, INF, 1.0f); },
        [&] { return Tween::Scale(tr, NaN, 1.0f); },
        [&] { return Tween::LocalRotate(tr, {NaN, 0, 0}, 1.0f, RotateMode::FullTurn); },
        [&] { return Tween::Rotate(tr, Quat(NaN, 0, 0, 0), 1.0f); },
        [&] { return Tween::Jump(tr, {1, 0, 0}, NaN, 1, 1.0f); },
        [&] { return Tween::ShakeRotation(tr, 1.0f, INF); },
        [&] {
            return Tween::ColorTo(target, [&] { return colour; }, [&](Color c) { colour = c; }, Color{NaN, 0, 0, 1}, 1.0f);
        },
    };
    for (const auto& make : makers) {
        capture.Clear();
        TweenHandle h = make();
        EXPECT_EQ(capture.Count(log::Level::Error, "not finite"), 1);
        EXPECT_FALSE(h.IsActive());
        // Chaining on a refused handle has to be harmless, because callers chain without looking
        // at IsActive. Kill(true) would run the completion callback of a live tween, so the FAIL
        // inside it proves that nothing was stored.
        h.SetEase(Ease::Linear).SetLoops(2).OnComplete([] { FAIL() << "refused tweens never call back"; });
        h.Kill(true);
    }
    Run(1.0f);
    // The write counter covers only the ValueTo maker, so the transform and the colour are
    // compared with their initial values too.
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(tr.position(), Vec3(0));
    EXPECT_EQ(tr.localScale(), Vec3(1));
    EXPECT_EQ(colour, Color{});
}

TEST_F(TweenBadInputTest, OwnerAlreadyGoneOrLeavingIsRefused) {
    GameObject* gone = scene.CreateObject("Gone");
    // The Ref is taken while the object still exists. It reads as empty once the object is gone,
    // whereas the raw pointer would dangle.
    Ref<GameObject> goneRef = gone;
    scene.Destroy(gone);
    Run(FRAME);
    ASSERT_FALSE(goneRef);
    GameObject* leaving = scene.CreateObject("Leaving");
    // No frame runs after this Destroy, so the object is only queued to go and its pointer can
    // still be used below.
    scene.Destroy(leaving);

    // An owner whose Ref has become empty differs from no owner at all: ValueTo with its default
    // nullptr runs, but this call is refused.
    EXPECT_FALSE(ValueTo(1, 1.0f, goneRef).IsActive());
    EXPECT_FALSE(ValueTo(1, 1.0f, leaving).IsActive());
    EXPECT_FALSE(Tween::Move(leaving->transform, {1, 0, 0}, 1.0f).IsActive());
    EXPECT_EQ(capture.Count(log::Level::Error, "gone"), 3);
    Run(1.0f);
    EXPECT_EQ(writes, 0);
}

TEST_F(TweenBadInputTest, MissingGetterOrSetterIsRefused) {
    // A null owner is allowed, so each refusal here comes from the empty function given as getter,
    // setter or both.
    EXPECT_FALSE(Tween::Float(nullptr, {}, [](float) {}, 1, 1.0f).IsActive());
    EXPECT_FALSE(Tween::Alpha(nullptr, [] { return 0.0f; }, {}, 1, 1.0f).IsActive());
    EXPECT_FALSE(Tween::Fade(nullptr, {}, {}, 1, 1.0f).IsActive());
    EXPECT_EQ(capture.Count(log::Level::Error, "getter and a setter"), 3);
}

TEST_F(TweenBadInputTest, OddDelaysJumpsAndInsertTimesFallBackToSoundValues) {
    ValueTo(1, 1.0f).SetDelay(-2.0f).SetEase(Ease::Linear);
    // The jump ends where it starts, so any height comes from the arc. One jump of height 1 peaks
    // at 0.5 s, while two jumps would be back on the ground then.
    Tween::LocalJump(target->transform, {0, 0, 0}, 1.0f, 0, 1.0f).SetEase(Ease::Linear);
    float inserted = 0;
    Sequence::Create(scene).Insert(
        NaN, Tween::Float(nullptr, [&] { return inserted; }, [&](float v) { inserted = v; }, 1, 1.0f).SetEase(Ease::Linear));
    // One error for each odd input: the negative delay, the zero jump count and the NaN insert
    // time.
    EXPECT_EQ(errors(), 3);
    Run(0.5f);
    EXPECT_NEAR(value, 0.5f, NEAR) << "no delay";
    EXPECT_NEAR(target->transform.localPosition().y, 1.0f, NEAR) << "one jump, at its top";
    EXPECT_NEAR(inserted, 0.5f, NEAR) << "inserted at 0";
}

TEST_F(TweenBadInputTest, EndlessLoopsThatCouldNeverEndPlayOnce) {
    int completed = 0;
    // An empty sequence has no length, so looping it without end would never get anywhere. It
    // completes in the first frame instead.
    Sequence::Create(scene).SetLoops(-1).OnComplete([&] { ++completed; });
    // An endless child would keep its sequence from ever reaching its end. The child plays once,
    // so the sequence completes after 0.5 s.
    Sequence::Create(scene).Append(ValueTo(1, 0.5f).SetLoops(-1)).OnComplete([&] { ++completed; });
    Run(FRAME);
    EXPECT_EQ(completed, 1) << "the empty one ends at once";
    Run(0.5f);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(errors(), 2);
}

TEST_F(TweenBadInputTest, SequenceMisuseIsRefusedWithAnErrorAndNothingIsLost) {
    Scene other("Other");
    GameObject* elsewhere = other.CreateObject("Elsewhere");
    TweenHandle foreign = Tween::Move(elsewhere->transform, {1, 0, 0}, 0.5f);

    Sequence playing = Sequence::Create(scene).AppendInterval(2.0f);
    // One frame is enough to start the sequence, which closes it to further additions.
    Run(FRAME);
    TweenHandle late = ValueTo(1, 0.5f);
    playing.Append(late);  // too late: plays on its own
    playing.AppendCallback([] { FAIL(); });
    TweenHandle part = Tween::Scale(target->transform, 2.0f, 0.5f);
    // The second Append is refused because that tween belongs to another scene.
    Sequence fresh = Sequence::Create(scene).Append(part).Append(foreign);
    fresh.Join(part);  // already in a sequence
    part.Kill();       // killed with its sequence only
    part.SetLoops(3).SetDelay(1.0f);
    // Two errors from adding to the playing sequence, one from the foreign tween, one from the
    // second Join, and one each from Kill, SetLoops and SetDelay on the part.
    EXPECT_EQ(errors(), 7);
    // Only the part's own 0.5 s counts. The foreign tween was not added, and the refused loops and
    // delay did not lengthen the part.
    EXPECT_FLOAT_EQ(fresh.Duration(), 0.5f);

    Run(0.5f);
    // The foreign tween still advances with its own scene, so that scene has to be stepped
    // separately.
    other.RunFrames(30);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_FLOAT_EQ(target->transform.localScale().x, 2.0f);
    EXPECT_FLOAT_EQ(elsewhere->transform.position().x, 1.0f);
}

}  // namespace
}  // namespace tt::test
