/*
 * Injects raw finger and mouse events and checks what Input then reports to its readers. Injected
 * events only wait until Input::Update takes them and builds the frame's touches, buttons and
 * pointer position, so the tests inject, update, then read. Most touch phases are covered by a
 * table of scenarios that one loop plays frame by frame; the later tests cover deltas, buttons,
 * fingers and mouse standing in for one another, bad values, and which scene runs the update.
 * Input is static, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/input/InputInjector.h"
#include "platform/input/InputSystem.h"

namespace tt::test {
namespace {

using Phase = TouchPhase;
using In = InputInjector;

// A touch as Input should report it. fingerId is the small id Input hands out, not the injected
// one: finger 7 is expected back as 0.
struct Seen {
    int fingerId;
    Phase phase;
    Vec2 position;
};

/// One frame of a scenario: the events that arrive before it, and the touches it reports.
struct Frame {
    std::function<void()> events;
    std::vector<Seen> touches;
};

// A named run of frames played from a fresh Input. Touches carry over from one frame to the next,
// so the order of the frames matters.
struct Scenario {
    const char* name;
    bool multiTouch;
    std::vector<Frame> frames;
};

// The enum value is the index, so NAMES must keep the order of the TouchPhase enumerators.
// Comparing names instead of values makes a failure readable.
const char* PhaseName(Phase p) {
    static const char* const NAMES[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    return NAMES[static_cast<int>(p)];
}

class InputTouchTest : public ::testing::Test {
protected:
    // The two switches are static members that tests change, so they are set here explicitly;
    // TearDown runs the same code to leave nothing behind for the next test.
    void SetUp() override {
        Input::Reset();
        Input::multiTouchEnabled = true;
        Input::mouseAsTouch = true;
    }
    void TearDown() override { SetUp(); }
};

TEST_F(InputTouchTest, InjectedSequencesGiveThePhasesAndPositionsOfEachFrame) {
    // The ids in the two-finger case: 50 gets 0 and 60 gets 1. Once 50 has ended, 70 takes the
    // free 0, yet it is listed after id 1 because the list follows the order of going down, not
    // the id. An index into the list is therefore not a finger id.
    const Scenario scenarios[] = {
        {"one finger: began, stationary, moved, ended, gone",
         true,
         {{[] { In::TouchDown(7, {100, 200}); }, {{0, Phase::Began, {100, 200}}}},
          {[] {}, {{0, Phase::Stationary, {100, 200}}}},
          {[] { In::TouchMove(7, {130, 260}); }, {{0, Phase::Moved, {130, 260}}}},
          {[] { In::TouchUp(7, {135, 262}); }, {{0, Phase::Ended, {135, 262}}}},
          {[] {}, {}}}},
        {"a tap within one frame is still seen going down, then up",
         true,
         {{[] { In::TouchDown(1, {10, 10}); In::TouchUp(1, {10, 10}); }, {{0, Phase::Began, {10, 10}}}},
          {[] {}, {{0, Phase::Ended, {10, 10}}}},
          {[] {}, {}}}},
        {"moves within a frame coalesce; the last position wins",
         true,
         {{[] { In::TouchDown(1, {0, 0}); }, {{0, Phase::Began, {0, 0}}}},
          {[] { In::TouchMove(1, {5, 5}); In::TouchMove(1, {9, 4}); }, {{0, Phase::Moved, {9, 4}}}}}},
        {"two fingers with multi-touch on: both, in the order they went down",
         true,
         {{[] { In::TouchDown(50, {100, 100}); }, {{0, Phase::Began, {100, 100}}}},
          {[] { In::TouchDown(60, {400, 500}); },
           {{0, Phase::Stationary, {100, 100}}, {1, Phase::Began, {400, 500}}}},
          {[] { In::TouchMove(60, {420, 480}); In::TouchUp(50, {100, 100}); },
           {{0, Phase::Ended, {100, 100}}, {1, Phase::Moved, {420, 480}}}},
          {[] { In::TouchDown(70, {9, 9}); },  // the freed id 0 is given again
           {{1, Phase::Stationary, {420, 480}}, {0, Phase::Began, {9, 9}}}}}},
        {"two fingers with multi-touch off: the second is ignored for its whole life",
         false,
         {{[] { In::TouchDown(50, {100, 100}); }, {{0, Phase::Began, {100, 100}}}},
          {[] { In::TouchDown(60, {400, 500}); }, {{0, Phase::Stationary, {100, 100}}}},
          {[] { In::TouchMove(60, {420, 480}); In::TouchUp(50, {100, 100}); }, {{0, Phase::Ended, {100, 100}}}},
          {[] { In::TouchMove(60, {430, 470}); }, {}},
          {[] { In::TouchUp(60, {430, 470}); In::TouchDown(80, {1, 2}); }, {{0, Phase::Began, {1, 2}}}}}},
        {"multi-touch off: a finger right after the tracked one lifted waits a frame",
         false,
         {{[] { In::TouchDown(1, {5, 5}); }, {{0, Phase::Began, {5, 5}}}},
          {[] { In::TouchUp(1, {5, 5}); In::TouchDown(2, {8, 8}); }, {{0, Phase::Ended, {5, 5}}}},
          {[] {}, {{0, Phase::Began, {8, 8}}}}}},
        {"a canceled touch reports Canceled, then is gone",
         true,
         {{[] { In::TouchDown(3, {1, 1}); }, {{0, Phase::Began, {1, 1}}}},
          {[] { In::TouchCancel(3); }, {{0, Phase::Canceled, {1, 1}}}},
          {[] {}, {}}}},
        {"the mouse without touches is touch 0",
         true,
         {{[] { In::MouseButtonAt(0, true, {300, 700}); }, {{0, Phase::Began, {300, 700}}}},
          {[] {}, {{0, Phase::Stationary, {300, 700}}}},
          {[] { In::MouseMove({320, 650}); }, {{0, Phase::Moved, {320, 650}}}},
          {[] { In::MouseButton(0, false); }, {{0, Phase::Ended, {320, 650}}}},
          {[] { In::MouseMove({1, 1}); }, {}}}},
        {"stray events of unknown fingers change nothing",
         true,
         {{[] { In::TouchMove(9, {1, 1}); In::TouchUp(9, {1, 1}); In::TouchCancel(9); }, {}}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // Some scenarios end with a finger still down; without the reset it would show up in the
        // first frame of the next one. The switch is set afterwards, before any event goes in.
        Input::Reset();
        Input::multiTouchEnabled = s.multiTouch;
        for (size_t f = 0; f < s.frames.size(); ++f) {
            s.frames[f].events();
            Input::Update();
            const auto& want = s.frames[f].touches;
            // An ASSERT, because the loop below indexes by the expected count, and asking for a
            // touch past the real one logs an error and gives a made-up touch.
            ASSERT_EQ(Input::touchCount(), static_cast<int>(want.size())) << "frame " << f;
            for (size_t i = 0; i < want.size(); ++i) {
                Touch t = Input::GetTouch(static_cast<int>(i));
                EXPECT_EQ(t.fingerId, want[i].fingerId) << "frame " << f << " touch " << i;
                EXPECT_STREQ(PhaseName(t.phase), PhaseName(want[i].phase)) << "frame " << f << " touch " << i;
                EXPECT_EQ(t.position, want[i].position) << "frame " << f << " touch " << i;
            }
        }
    }
}

// The delta spans the whole frame, not the last event: from (10, 10) through (14, 7) to (20, 30)
// it is (10, 20), where the last move alone would give (6, 23).
TEST_F(InputTouchTest, DeltaPositionIsTheMoveSinceTheLastFrame) {
    In::TouchDown(1, {10, 10});
    Input::Update();
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(0, 0));
    In::TouchMove(1, {14, 7});
    In::TouchMove(1, {20, 30});
    Input::Update();
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(10, 20));
    Input::Update();
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(0, 0)) << "a still finger has no delta";
}

TEST_F(InputTouchTest, MouseButtonsGoDownAndUpOncePerChange) {
    struct Step {
        std::function<void()> events;
        bool held, down, up;
    };
    // One Update takes at most one change of a button. In the fourth step the release and the
    // press arrive together: that frame reports only the release, and the press waits for the next
    // Update, so neither edge is lost.
    const Step steps[] = {
        {[] { In::MouseButtonAt(0, true, {5, 6}); }, true, true, false},
        {[] {}, true, false, false},
        {[] { In::MouseButton(0, true); }, true, false, false},  // a repeated press changes nothing
        {[] { In::MouseButton(0, false); In::MouseButton(0, true); }, false, false, true},
        {[] {}, true, true, false},  // the second change of that frame arrives now
        {[] { In::MouseButton(0, false); }, false, false, true},
        {[] {}, false, false, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].events();
        Input::Update();
        EXPECT_EQ(Input::GetMouseButton(0), steps[i].held) << "step " << i;
        EXPECT_EQ(Input::GetMouseButtonDown(0), steps[i].down) << "step " << i;
        EXPECT_EQ(Input::GetMouseButtonUp(0), steps[i].up) << "step " << i;
    }
    // MouseButton carries no position, so the pointer is still where the first step's
    // MouseButtonAt put it.
    EXPECT_EQ(Input::mousePosition(), Vec3(5, 6, 0));
}

TEST_F(InputTouchTest, FingersDriveThePointerLikeTheMouseOnAPhone) {
    // Gives the mouse a place of its own, so the last check can tell it from the fingers'
    // positions.
    In::MouseMove({1, 1});
    In::TouchDown(4, {250, 900});
    Input::Update();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec3(250, 900, 0));
    In::TouchDown(5, {600, 100});
    In::TouchMove(4, {260, 880});
    Input::Update();
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "a second finger is not a second press";
    EXPECT_EQ(Input::mousePosition(), Vec3(260, 880, 0)) << "the first finger is the pointer";
    // The first finger lifts while the second stays, so button 0 remains held. The up edge comes
    // only when the last finger goes.
    In::TouchUp(4, {260, 880});
    Input::Update();
    EXPECT_FALSE(Input::GetMouseButtonUp(0)) << "a finger is still down";
    In::TouchUp(5, {600, 100});
    Input::Update();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // A lifted finger is still reported as Ended in its last frame, so one more Update is needed
    // before the mouse position counts again.
    Input::Update();
    EXPECT_EQ(Input::mousePosition(), Vec3(1, 1, 0)) << "the mouse is the pointer again";
}

TEST_F(InputTouchTest, OnlyTheTouchMadeFromTheMouseIsMarkedAsTheMouse) {
    In::MouseButtonAt(0, true, {3, 4});
    Input::Update();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::GetTouch(0).isMouse);
    Input::Update();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, Phase::Stationary) << "held still, as a finger would report it";
    EXPECT_TRUE(Input::GetTouch(0).isMouse);
    In::MouseButton(0, false);
    In::TouchDown(9, {50, 60});
    Input::Update();
    // The first Update covers the frame in which the mouse is released; after the second, only the
    // finger is left in the list.
    Input::Update();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_FALSE(Input::GetTouch(0).isMouse) << "a finger is never the mouse";
}

TEST_F(InputTouchTest, MouseAsTouchOffLeavesOnlyTheButtons) {
    // Set before the press is injected and taken; the fixture switches it back on afterwards.
    Input::mouseAsTouch = false;
    In::MouseButtonAt(0, true, {3, 4});
    Input::Update();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
}

TEST_F(InputTouchTest, RightAndMiddleButtonsAreTheirOwn) {
    In::MouseButtonAt(1, true, {3, 4});
    Input::Update();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 0) << "only the left button stands in for a finger";
}

TEST_F(InputTouchTest, BadQueriesAndEventsAreLoggedAndHarmless) {
    log::ScopedLogCapture capture;
    // One bad coordinate is enough to drop the whole event. NaN and infinity share the same
    // message, hence the count of 2 below.
    In::TouchDown(1, {NAN, 5});
    In::MouseMove({1, INFINITY});
    Input::Update();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(capture.Count(log::Level::Error, "not a number"), 2);
    // No touch exists here, so the index is out of range and a default touch comes back. Its
    // fingerId of 0 is also a valid id, so callers have to check touchCount first.
    Touch t = Input::GetTouch(3);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(capture.Count(log::Level::Error, "GetTouch(3)"), 1);
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_EQ(capture.Count(log::Level::Error, "no mouse button 7"), 1);
}

TEST_F(InputTouchTest, TheActiveScenesInputSystemTakesTheEventsOncePerFrame) {
    Scene active("A");
    Scene other("B");
    Scene::SetActive(&active);
    active.System<InputSystem>();
    other.System<InputSystem>();
    In::TouchDown(1, {1, 1});
    // The inactive scene's frame must not use up the queue either: the touch is still waiting when
    // the active scene runs next.
    other.Frame(1.0f / 60);
    EXPECT_EQ(Input::touchCount(), 0) << "a scene that is not active leaves input alone";
    active.Frame(1.0f / 60);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, Phase::Began);
    other.Frame(1.0f / 60);
    // Had the other scene's frame run another Update, the unmoved finger would now be Stationary.
    EXPECT_EQ(Input::GetTouch(0).phase, Phase::Began) << "still this frame's snapshot";
    Scene::SetActive(nullptr);
}

}  // namespace
}  // namespace tt::test
