/*
 * Times the stage track's two showings, a step forward and a walk back to the first stage, by
 * running frames on a small UI scene and watching which icon is lit and when the end callback
 * fires. The fixture builds the track with five icons, SecondsUntil drives the frames, and Lit
 * reads the state between them. Expected times come from the track's own duration fields, with a
 * few frames of tolerance, so retuning a duration does not by itself break a test. Other cases
 * cover taps around the hold, stages outside the track and sprite lists of unequal length.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/ui/UiTestScene.h"
#include "platform/core/Log.h"
#include "ui/ProgressCondtionUI.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;

// A five-stage track as the screens lay it out: under a centred full-screen parent, its
// background the button that cuts the hold short.
struct ProgressCondtionUITest : ::testing::Test {
    UiTestScene ui;
    ProgressCondtionUI* track = nullptr;
    int ended = 0;
    bool activeAtEnd = false;

    ProgressCondtionUITest() {
        GameObject* holder = ui.Element(nullptr, "Holder", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        GameObject* go = ui.Element(holder, "Track", Centered({0, 0}, {1000, 220}));
        go->SetActive(false);  // its fields are set before its creation call, as a loader does
        go->AddComponent<Image>();
        track = go->AddComponent<ProgressCondtionUI>();
        track->bgPanel = go->AddComponent<Button>();
        // The icons sit 200 apart around the track's centre: index 0 at x = -400, index 2 at 0,
        // index 4 at 400.
        for (int i = 0; i < 5; ++i)
            track->stageIcon.push_back(ui.MakeImage(go, "Icon" + std::to_string(i), Centered({-400.0f + 200.0f * static_cast<float>(i), 0}, {130, 130})));
    }
    // The active state is sampled inside the callback because a forward step hides the track
    // before it ends, while a reset ends before it hides. Reading it some frames later would show
    // a hidden track in both cases.
    std::function<void()> End() {
        return [this] {
            ++ended;
            activeAtEnd = track->gameObject()->activeSelf();
        };
    }
    // Returns the whole set of lit indices, so comparing it with one expected index also catches
    // two icons lit at once, or none.
    std::vector<int> Lit() const {
        std::vector<int> lit;
        for (int i = 0; i < track->iconCount(); ++i)
            if (track->IsLit(i)) lit.push_back(i);
        return lit;
    }
    /// Runs frames until `done`; the seconds that took, or -1 after `limit` seconds.
    template <class Pred>
    float SecondsUntil(Pred done, float limit = 10.0f) {
        // The condition is tested before each frame, so one that already holds takes 0 seconds.
        // Each call counts from its own start, which is why the tests add successive results to
        // get the time since the showing began.
        for (int f = 0; static_cast<float>(f) * FRAME < limit; ++f) {
            if (done()) return static_cast<float>(f) * FRAME;
            ui.Frame();
        }
        return -1.0f;
    }
    float Y() const { return track->transform().localPosition().y; }
    // Aims at the track object itself, since that is where the fixture put the button held in
    // bgPanel.
    void Tap() { ui.Tap(UiTestScene::CentreOf(*track->gameObject())); }
};

TEST_F(ProgressCondtionUITest, ResetFromTheFirstStageShowsNothing) {
    track->ShowReset(0, End());
    EXPECT_EQ(ended, 1) << "at once";
    EXPECT_FALSE(track->gameObject()->activeSelf());
    track->ShowReset(-3, End());
    EXPECT_EQ(ended, 2);
}

TEST_F(ProgressCondtionUITest, AStepForwardDropsInFlipsTwoIconsThenHolds) {
    track->ShowProgress(2, End());
    EXPECT_EQ(Lit(), (std::vector<int>{1}));
    EXPECT_GT(Y(), 960.0f) << "the first showing starts above the screen";
    const float flip = SecondsUntil([&] { return track->IsLit(2); });
    EXPECT_NEAR(flip, track->showHideDuration + 0.5f * track->oneProgressDuration, 2.0f * FRAME)
        << "the faces change edge-on, half way through the flip";
    EXPECT_EQ(Lit(), (std::vector<int>{2}));
    EXPECT_FLOAT_EQ(Y(), track->defaultHeight);
    const float end = flip + SecondsUntil([&] { return ended > 0; });
    EXPECT_NEAR(end, track->showHideDuration + track->oneProgressDuration + track->showingTime, 3.0f * FRAME);
    EXPECT_FALSE(activeAtEnd) << "a step forward hides the track, then ends";
    // The loop's extra variable only shortens the icon list. Icons 1 and 2 both take part in this
    // flip, so both must be back at zero rotation.
    for (ProgressCondtionUI* t = track; Image* icon : {t->stageIcon[1].get(), t->stageIcon[2].get()})
        EXPECT_NEAR(glm::length(icon->transform().localEulerAngles()), 0.0f, 0.01f) << "face-on again";
    ui.Frame(200);
    EXPECT_EQ(ended, 1);
}

TEST_F(ProgressCondtionUITest, TheGoalIsAStepOntoTheLastIcon) {
    // A step to stage n lights n - 1 and then n, so with five icons the goal shows 3 and then 4.
    track->ShowGoal(End());
    EXPECT_EQ(Lit(), (std::vector<int>{3}));
    SecondsUntil([&] { return ended > 0; });
    EXPECT_EQ(Lit(), (std::vector<int>{4}));
}

TEST_F(ProgressCondtionUITest, TheResetWalksBackOneStepPerDurationThenEndsBeforeHiding) {
    const struct {
        int from;
        std::vector<int> litOrder;
    } rows[] = {{1, {0}}, {3, {2, 1, 0}}};
    for (const auto& r : rows) {
        ended = 0;
        track->ShowReset(r.from, End());
        EXPECT_EQ(Lit(), (std::vector<int>{r.from}));
        std::vector<float> at;
        float t = 0;
        for (int lit : r.litOrder) {
            // The size check waits out any frame in which the previous icon is still lit beside
            // the new one.
            t += SecondsUntil([&] { return track->IsLit(lit) && Lit().size() == 1; });
            at.push_back(t);
        }
        // From stage 3 there are three times and so two gaps to compare; from stage 1 there is a
        // single time and the body does not run.
        for (size_t i = 1; i < at.size(); ++i)
            EXPECT_NEAR(at[i] - at[i - 1], track->oneProgressDuration, 2.0f * FRAME) << r.from;
        t += SecondsUntil([&] { return ended > 0; });
        // The walk takes from × d; the light reaches 0 half a flip before it ends.
        EXPECT_NEAR(t, track->showHideDuration + static_cast<float>(r.from) * track->oneProgressDuration +
                           track->showingTime,
                    3.0f * FRAME)
            << r.from;
        EXPECT_TRUE(activeAtEnd) << "a reset ends first, then hides";
        ui.Frame();
        EXPECT_FALSE(track->gameObject()->activeSelf());
        EXPECT_EQ(ended, 1);
    }
}

TEST_F(ProgressCondtionUITest, ATapInTheHoldEndsItTheNextFrame) {
    track->ShowProgress(1, End());
    SecondsUntil([&] { return track->IsLit(1); });
    ui.Frame(20);  // the flip ends, the hold runs
    // Confirms that the hold is already counting down; a tap during the flip would not exercise
    // the early end.
    ASSERT_GT(track->showingCountdown, 0.0f);
    Tap();
    EXPECT_EQ(ended, 0);
    ui.Frame();
    EXPECT_EQ(ended, 1);
}

TEST_F(ProgressCondtionUITest, ATapLeftOverFromTheLastHoldDoesNotShortenTheNext) {
    track->ShowProgress(1, End());
    SecondsUntil([&] { return ended > 0; });
    const float dropY = Y();
    track->ShowProgress(2, End());
    ui.Frame(5);
    EXPECT_FLOAT_EQ(Y(), dropY) << "the second showing drops no more";
    Tap();  // during the drop: the last hold's handler
    const float flip = SecondsUntil([&] { return track->IsLit(2); });
    // The flip was timed from after the five frames run above, so they are added back to get the
    // time since the showing began.
    EXPECT_NEAR(flip + 5.0f * FRAME, track->showHideDuration + 0.5f * track->oneProgressDuration, 2.0f * FRAME)
        << "the drop's time still passes";
    // The count still holds 1 from the first showing, so the second end is the one that takes it
    // past 1.
    const float rest = SecondsUntil([&] { return ended > 1; });
    EXPECT_NEAR(flip + 5.0f * FRAME + rest, track->showHideDuration + track->oneProgressDuration + track->showingTime,
                3.0f * FRAME)
        << "a full hold";
}

TEST_F(ProgressCondtionUITest, ProgressOutsideTheTrackShowsNothingAndEndsAtOnce) {
    // On five icons a forward step has to land on 1 to 4: stage 0 has no icon before it to leave,
    // and stage 5 has no icon to land on. A reset rejects starts of 5 and above in the same way.
    const struct {
        bool reset;
        int progress;
    } rows[] = {{false, 0}, {false, 5}, {false, -1}, {true, 5}, {true, 40}};
    for (const auto& r : rows) {
        ended = 0;
        ScopedLogCapture capture;
        if (r.reset)
            track->ShowReset(r.progress, End());
        else
            track->ShowProgress(r.progress, End());
        EXPECT_EQ(ended, 1) << r.progress;
        EXPECT_FALSE(track->gameObject()->activeSelf());
        EXPECT_EQ(capture.Count(Level::Error, "outside the track of 5 icons"), 1);
    }
}

TEST_F(ProgressCondtionUITest, ListsOfUnequalLengthAreReportedAndTheShortestCounts) {
    auto face = [] {
        Asset<Texture> a;
        a.ptr = std::make_shared<Texture>(2, 2);
        return a;
    };
    // Five icons and five dimmer faces against three active faces give a track of 3. The fixture
    // leaves both sprite lists unset, and the track then counts 5, so an unset list does not
    // shorten it.
    track->dimmerSpriteList = {face(), face(), face(), face(), face()};
    track->activeSpriteList = {face(), face(), face()};
    ScopedLogCapture capture;
    track->ShowProgress(1, End());
    EXPECT_EQ(track->iconCount(), 3);
    EXPECT_EQ(capture.Count(Level::Error, "activeSpriteList 3"), 1);
}

}  // namespace
}  // namespace tt::test
