/*
 * Checks that a sequence plays its tweens, intervals and callbacks at the right times and in the
 * right order. Calls such as Append, Join and Insert lay the parts out on one timeline, which the
 * sequence then steps, loops, completes or kills as a whole. Many tests log callbacks in a journal
 * with their time and compare the list, which checks order and timing together. Others use frames
 * that cross the border between two parts, where the time left over has to pass to the next part.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TweenFixture.h"

namespace tt::test {
namespace {

class TweenSequenceTest : public TweenFixture {
protected:
    // Entries stand in the order in which the callbacks ran, so comparing the list also shows a
    // callback that ran twice or not at all.
    std::vector<std::string> journal;

    /// Writes "what@seconds" (to the tenth) into the journal.
    std::function<void()> Note(std::string what) {
        // The clock is read when the callback runs, not when Note is called. A callback at 0.8 s
        // is written as "mark@8".
        return [this, what] {
            journal.push_back(what + "@" + std::to_string(std::lround(scene.time().time * 10)));
        };
    }
};

TEST_F(TweenSequenceTest, AppendedTweenReadsItsStartWhenItsTurnComes) {
    // A push on a button: up to 1.2, then back to 1, in one sequence on one value.
    Sequence::Create(scene)
        .Append(Tween::Scale(target->transform, 1.2f, 0.1f).SetEase(Ease::Linear))
        .Append(Tween::Scale(target->transform, 1.0f, 0.9f).SetEase(Ease::Linear));
    scene.Frame(0.25f);  // over the hand-over in one step
    // The first tween ends at 0.1 s and leaves 0.15 s of this frame to the second, which reads its
    // start of 1.2 only then: 1.2 - 0.2 * (0.15 / 0.9) is about 1.167.
    EXPECT_NEAR(target->transform.localScale().x, 1.2f - 0.2f * (0.15f / 0.9f), NEAR);
    scene.Frame(0.25f);
    scene.Frame(0.25f);
    scene.Frame(0.25f);
    EXPECT_FLOAT_EQ(target->transform.localScale().x, 1.0f);
}

TEST_F(TweenSequenceTest, JoinedPartsStartTogetherAndTheSequenceEndsAfterTheLonger) {
    // A floating coin number: rises for 1 s while its icon makes two turns in 0.6 s.
    GameObject* icon = scene.CreateObject("Icon", target);
    double endedAt = -1;
    Sequence rise = Sequence::Create(scene)
                        .Append(Tween::Move(target->transform, {0, 2, 0}, 1.0f))
                        .Join(Tween::LocalRotate(icon->transform, {0, 720, 0}, 0.6f, RotateMode::FullTurn)
                                  .SetEase(Ease::Linear))
                        .OnComplete([&] { endedAt = scene.time().time; });
    // Joined parts overlap, so the length is the longer of 1.0 and 0.6 and not their sum.
    EXPECT_FLOAT_EQ(rise.Duration(), 1.0f);
    Run(0.3f);
    // The remainder folds whole turns away, so an angle close to 360 counts as close to 0,
    // whichever side of it rounding leaves the result.
    EXPECT_NEAR(std::remainder(Yaw(icon->transform.localRotation()), 360.0f), 0.0f, 1e-2f)
        << "one whole turn by half its time";
    EXPECT_GT(target->transform.position().y, 0.0f);
    Run(0.7f);
    EXPECT_NEAR(target->transform.position().y, 2.0f, NEAR);
    EXPECT_NEAR(endedAt, 1.0, FRAME / 2);
    EXPECT_FALSE(rise.IsActive());
}

TEST_F(TweenSequenceTest, TimelineRunsAppendJoinInsertIntervalAndCallbacksAtTheirTimes) {
    float a = 0, b = 0, c = 0;
    auto on = [this](float& v, float end, float duration) {
        // Capturing v by reference binds to the caller's float and not to the parameter, so the
        // getter and setter remain valid after this helper returns.
        return Tween::Float(nullptr, [&v] { return v; }, [&v](float x) { v = x; }, end, duration);
    };
    // A [0, 0.5]; interval to 0.8; callback and B [0.8, 1.2]; C inserted at [0.2, 0.4].
    Sequence s = Sequence::Create(scene);
    // Join places B at the start of the part appended last, here the callback at 0.8. Insert and
    // InsertCallback use times of their own and do not move the point where the next Append goes.
    s.Append(on(a, 1, 0.5f).OnComplete(Note("A")))
        .AppendInterval(0.3f)
        .AppendCallback(Note("mark"))
        .Join(on(b, 1, 0.4f).OnComplete(Note("B")))
        .Insert(0.2f, on(c, 1, 0.2f).OnComplete(Note("C")))
        .InsertCallback(0.1f, Note("early"))
        .AppendCallback(Note("last"))
        .OnComplete(Note("done"));
    // 0.5 for A, 0.3 for the interval and 0.4 for B. C lies inside A's time and adds nothing.
    EXPECT_FLOAT_EQ(s.Duration(), 1.2f);
    Run(0.1f);
    EXPECT_EQ(c, 0.0f) << "an inserted tween waits for its time";
    Run(0.7f);
    // 0.8 s is the moment B starts, so it has not moved yet.
    EXPECT_EQ(b, 0.0f);
    Run(0.6f);
    // Three things fall on 1.2 s, and their order is fixed: the tween's completion, then the
    // callback placed at its end, then the sequence's own completion.
    EXPECT_EQ(journal, (std::vector<std::string>{"early@1", "C@4", "A@5", "mark@8", "B@12", "last@12", "done@12"}));
}

TEST_F(TweenSequenceTest, KillWithCompletePlaysTheRestInTimeOrderAtOnce) {
    float a = 0, c = 0;
    Sequence s = Sequence::Create(scene);
    s.Append(Tween::Float(nullptr, [&] { return a; }, [&](float x) { a = x; }, 1, 0.5f).OnComplete(Note("A")))
        .Insert(0.2f, Tween::Float(nullptr, [&] { return c; }, [&](float x) { c = x; }, 1, 0.2f).OnComplete(Note("C")))
        .InsertCallback(0.1f, Note("early"))
        .AppendCallback(Note("last"))
        .OnComplete(Note("done"));
    // No frame has run yet, so the whole timeline is played inside this call.
    s.Kill(true);
    // All entries carry time 0, so only their order tells them apart. C was added after A but ends
    // at 0.4, before A's 0.5.
    EXPECT_EQ(journal, (std::vector<std::string>{"early@0", "C@0", "A@0", "last@0", "done@0"}));
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(c, 1.0f);
    // Shows that the callbacks played by Kill do not run again afterwards.
    Run(1.0f);
    EXPECT_EQ(journal.size(), 5u);
}

TEST_F(TweenSequenceTest, KillWithoutCompleteStopsItsTweensWhereTheyAre) {
    TweenHandle part = ValueTo(1, 1.0f).SetEase(Ease::Linear);
    Sequence s = Sequence::Create(scene).Append(part).AppendCallback(Note("never")).OnComplete(Note("never"));
    Run(0.5f);
    s.Kill();
    Run(1.0f);
    EXPECT_NEAR(value, 0.5f, NEAR);
    EXPECT_TRUE(journal.empty());
    // A tween inside a sequence is killed along with it.
    EXPECT_FALSE(part.IsActive());
}

TEST_F(TweenSequenceTest, ChildCompletionRunsBeforeTheNextChildReadsItsStart) {
    // A flip: turn edge-on, swap the face and jump to -90°, then turn face-on.
    Sequence::Create(scene)
        .Append(Tween::LocalRotate(target->transform, {0, 90, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
            // Runs at the hand-over, before the second tween reads where it starts. That tween
            // then turns from -90 to 0 and not back from 90.
            target->transform.SetLocalEulerAngles({0, -90, 0});
        }))
        .Append(Tween::LocalRotate(target->transform, {0, 0, 0}, 0.5f).SetEase(Ease::Linear));
    scene.Frame(0.2f);
    scene.Frame(0.2f);
    scene.Frame(0.2f);  // across 0.5 s
    // 0.6 s is 0.1 s into the second turn: -90 + 90 * (0.1 / 0.5) = -72. With the start read too
    // early the result would be +72.
    EXPECT_NEAR(Yaw(target->transform.localRotation()), -72.0f, 1e-2f);
}

TEST_F(TweenSequenceTest, RestartLoopRewindsEveryTweenAndRerunsCallbacks) {
    float x = 0, y = 0;
    int starts = 0;
    Sequence::Create(scene)
        .InsertCallback(0, [&] { ++starts; })
        .Append(Tween::Float(nullptr, [&] { return x; }, [&](float v) { x = v; }, 1, 0.5f).SetEase(Ease::Linear))
        .Append(Tween::Float(nullptr, [&] { return y; }, [&](float v) { y = v; }, 1, 0.5f).SetEase(Ease::Linear))
        .SetLoops(3)
        .OnComplete(Note("done"));
    Run(0.8f);
    // 0.3 s into the second tween's 0.5 s.
    EXPECT_NEAR(y, 0.6f, NEAR);
    Run(0.4f);  // 0.2 s into the second loop
    EXPECT_NEAR(x, 0.4f, NEAR);
    // Rewinding has to reset y as well, although its tween does not have its turn again until 1.5
    // s.
    EXPECT_EQ(y, 0.0f) << "back at its start value";
    // The callback at time 0 runs once for each loop, the first included, so it has run twice by
    // now and three times at the end.
    EXPECT_EQ(starts, 2);
    Run(2.0f);
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(journal, (std::vector<std::string>{"done@30"}));
}

TEST_F(TweenSequenceTest, EndlessBlinkFadesInAndOutOverAndOver) {
    Color image{1, 1, 1, 0};
    // Both fades share this getter and setter, so the second starts from the alpha at which the
    // first ended.
    auto get = [&] { return image; };
    auto set = [&](Color c) { image = c; };
    Sequence::Create(scene)
        .Append(Tween::Fade(target, get, set, 1, 0.5f).SetEase(Ease::Linear))
        .Append(Tween::Fade(target, get, set, 0, 0.5f).SetEase(Ease::Linear))
        .SetLoops(-1);
    const float expected[] = {0.4f, 0.6f, 0.4f, 0.6f, 0.4f};  // at 0.2, 0.7, 1.2, 1.7, 2.2 s
    Run(0.2f);
    // Each check is half a second after the one before, so it falls 0.2 s into a fade, by turns in
    // and out: 0.2 / 0.5 = 0.4, then 1 - 0.4 = 0.6.
    for (float alpha : expected) {
        EXPECT_NEAR(image.a, alpha, NEAR);
        Run(0.5f);
    }
}

TEST_F(TweenSequenceTest, YoyoLoopSwingsBetweenStartAndEnd) {
    // A target block pulsing from its mean colour towards red and back.
    Color block{1, 0.5f, 0.5f, 1};
    Sequence::Create(scene)
        .Append(Tween::ColorTo(target, [&] { return block; }, [&](Color c) { block = c; }, Color{1, 0, 0, 1}, 1.0f)
                    .SetEase(Ease::Linear))
        .SetLoops(-1, LoopType::Yoyo);
    const float green[] = {0.25f, 0.0f, 0.25f, 0.5f, 0.25f};  // at 0.5, 1.0, 1.5, 2.0, 2.5 s
    // Green runs from 0.5 to 0 and back, 1 s each way. Red is 1 at both ends and has to stay
    // exactly 1 throughout.
    for (float g : green) {
        Run(0.5f);
        EXPECT_NEAR(block.g, g, NEAR);
        EXPECT_EQ(block.r, 1.0f);
    }
}

TEST_F(TweenSequenceTest, SequenceWithOnlyADelayIsATimer) {
    Sequence timer = Sequence::Create(scene).SetDelay(0.5f).OnComplete(Note("fire"));
    // The delay is not part of the duration, yet the completion callback still waits for it.
    EXPECT_FLOAT_EQ(timer.Duration(), 0.0f);
    Run(1.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"fire@5"}));
}

TEST_F(TweenSequenceTest, ShakeOfShortMovesEndsAtItsLastPoint) {
    // A camera shake: five moves of 0.05 s to points picked when it is built.
    const Vec3 points[] = {{1, 0, 0}, {-1, 1, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0, 0}, {0, 0.2f, 0}};
    Sequence shake = Sequence::Create(scene);
    // Each move is appended without a start value, and picks it up from wherever the previous move
    // ended.
    for (const Vec3& p : points) shake.Append(Tween::Move(target->transform, p, 0.05f));
    EXPECT_FLOAT_EQ(shake.Duration(), 0.25f);
    for (int i = 0; i < 4; ++i) scene.Frame(0.025f);
    // Four frames of 0.025 s make 0.1 s, the end of the second move. The tolerance is wider here
    // because rounding may put the time slightly to either side of the hand-over.
    EXPECT_NEAR(glm::distance(target->transform.position(), points[1]), 0.0f, 1e-3f);
    for (int i = 0; i < 6; ++i) scene.Frame(0.025f);
    EXPECT_NEAR(glm::distance(target->transform.position(), points[4]), 0.0f, 1e-5f);
    EXPECT_FALSE(shake.IsActive());
}

TEST_F(TweenSequenceTest, CallbackKillingItsOwnSequenceStopsWhatFollows) {
    Sequence s = Sequence::Create(scene);
    // The callbacks hold s by reference, so it has to be a named variable that lives until the
    // last Run.
    s.Append(ValueTo(1, 1.0f))
        .InsertCallback(0.2f, [&] { s.Kill(); })
        .InsertCallback(0.2f, Note("after kill"))
        .OnComplete(Note("done"));
    Run(0.2f);
    // Taken after the frame with the kill, so that any later write shows as a difference.
    const int written = writes;
    Run(1.0f);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(writes, written);
}

TEST_F(TweenSequenceTest, CallbackCompletingItsOwnSequenceFinishesItThere) {
    Sequence s = Sequence::Create(scene);
    // The kill happens while the sequence is being stepped, so the rest of the timeline is played
    // from inside a callback.
    s.Append(ValueTo(1, 1.0f))
        .InsertCallback(0.2f, [&] { s.Kill(true); })
        .AppendCallback(Note("end"))
        .OnComplete(Note("done"));
    Run(0.2f);
    EXPECT_EQ(value, 1.0f);
    // The end callback belongs at 1.0 s but runs at 0.2 s, when the sequence is completed. Each
    // entry appears once, so the step that was under way does not repeat them.
    EXPECT_EQ(journal, (std::vector<std::string>{"end@2", "done@2"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequenceTest, TargetDestroyedMidSequenceStopsAllOfIt) {
    GameObject* other = scene.CreateObject("Other");
    Sequence::Create(scene)
        .Append(Tween::Move(target->transform, {1, 0, 0}, 1.0f))
        .Join(Tween::Move(other->transform, {1, 0, 0}, 1.0f).SetEase(Ease::Linear))
        .AppendCallback(Note("never"))
        .OnComplete(Note("never"));
    Run(0.5f);
    scene.Destroy(target);
    Run(1.0f);
    // The other object still exists, but its tween shares the sequence and stops with it at 0.5.
    EXPECT_NEAR(other->transform.position().x, 0.5f, NEAR);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(tweens().activeSequences(), 0);
    // The nested tweens have to be released together with their sequence.
    EXPECT_EQ(tweens().activeTweens(), 0);
}

TEST_F(TweenSequenceTest, UnscaledSequenceRunsItsTweensOnTheUnscaledClock) {
    // SetUnscaled is called on the sequence only, and the tween inside follows the sequence's
    // clock.
    Sequence::Create(scene).Append(ValueTo(1, 1.0f).SetEase(Ease::Linear)).SetUnscaled();
    // Stops scaled time altogether, so any movement has to come from the unscaled clock.
    scene.time().timeScale = 0;
    Run(0.5f);
    EXPECT_NEAR(value, 0.5f, NEAR);
}

}  // namespace
}  // namespace tt::test
