/*
 * Feeds injected touches and mouse events through the platform input and checks the gestures that
 * the reader reports: start, drag, end, pinch and rotation. Events are queued first and take
 * effect when a frame runs, where the reader calls the actions that a Calls object records in
 * order. Frames last one physics step, so the per-frame and per-step paths can be compared one to
 * one. The pure direction and angle functions are checked on their own, without a scene. The last
 * fixture adds the booted game, where a selected control blocks gestures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/data/ProjectSettings.h"
#include "platform/input/Input.h"
#include "platform/input/InputInjector.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/game/GameFixture.h"
#include "weapons/TouchAndTap.h"

namespace tt::test {
namespace {

using Flick = TouchAndTap::FlickDirection;
using In = InputInjector;

/// A button on the "UI" layer over the screen's middle (pressing it selects it), under a new
/// canvas in `scene`. Returns the pixel of its centre.
Vec2 AddButton(Scene& scene) {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* go = scene.CreateObject("Button", canvas);
    go->layer = ProjectSettings::Get().NameToLayer("UI");
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0.5f);
    rt->sizeDelta = Vec2(300, 200);
    // The layout is computed immediately, so that the returned centre is already that of the final
    // 300 × 200 rectangle.
    rt->LayoutNow();
    go->AddComponent<Image>();
    go->AddComponent<Button>();
    return rt->screenRect().center();
}

// One physics step per frame, so the step path runs exactly once in each.
constexpr float STEP_FRAME = 0.02f;
// A width of 1000 makes the expected fractions easy to read: a drag of 250 pixels is 0.25.
constexpr float WIDTH = 1000.0f;

/// Every callback of a reader, in the order it came.
struct Calls {
    // Parallel to vectors: both grow together in Add, so index i in one belongs to index i in the
    // other. Pinches and rotations are kept apart and leave no name.
    std::vector<std::string> names;
    std::vector<Vec2> vectors;  // start (pixels), stay, fixed stay, end
    std::vector<float> pinches, rotations, fixedRotations;

    // The actions capture this object's address, so it has to stay in place and outlive the
    // reader's use of them.
    void Attach(TouchAndTap& t) {
        t.touchStartAction = [this](Vec2 v) { Add("start", v); };
        t.touchStayAction = [this](Vec2 v) { Add("stay", v); };
        t.touchFixedStayAction = [this](Vec2 v) { Add("fixedStay", v); };
        t.touchEndAction = [this](Vec2 v) { Add("end", v); };
        t.pinchAction = [this](float d) { pinches.push_back(d); };
        t.rotateAction = [this](float d) { rotations.push_back(d); };
        t.fixedRotateAction = [this](float d) { fixedRotations.push_back(d); };
    }
    void Add(const char* name, Vec2 v) {
        names.emplace_back(name);
        vectors.push_back(v);
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& s : names) n += s == name;
        return n;
    }
    Vec2 Last(const std::string& name) const {
        for (size_t i = names.size(); i-- > 0;)
            if (names[i] == name) return vectors[i];
        // NaN compares unequal to everything, so an expectation on a callback that never came
        // fails instead of matching a default.
        return Vec2(NAN);
    }
    // Only the recorded data is replaced; the object stays where it is, so the attached actions go
    // on writing into it.
    void Clear() { *this = Calls{}; }
};

/// A reader alone in a scene, on a 1000 × 2000 screen, fed through the platform input.
class TouchAndTapTest : public ::testing::Test {
protected:
    Scene scene{"Touch"};
    TouchAndTap* reader = nullptr;
    Calls calls;

    void SetUp() override {
        Scene::SetActive(&scene);
        // Input and screen settings are static and could carry over from another test, so they are
        // set here before the input system and the reader exist.
        Input::Reset();
        Input::multiTouchEnabled = true;
        Input::mouseAsTouch = true;
        Screen::SetSize(static_cast<int>(WIDTH), 2000);
        scene.System<InputSystem>();
        reader = scene.CreateObject("TouchAndTap")->AddComponent<TouchAndTap>();
        reader->flickDistance = 0.08f;
        calls.Attach(*reader);
    }
    void TearDown() override {
        Input::Reset();
        Input::mouseAsTouch = true;
        Screen::Reset();
        Scene::SetActive(nullptr);
    }
    void Frame() { scene.Frame(STEP_FRAME); }
};

TEST(FlickDirectionTest, TheLongerAxisDecidesAndEqualMagnitudesGiveNone) {
    TouchAndTap t;
    t.flickDistance = 1.0f;
    struct Case {
        Vec2 drag;
        Flick expected;
    };
    // The pair {3, -3} is long enough but has no longer axis, so it gives NONE. A drag of exactly
    // the flick distance, such as {1, 0}, already counts.
    const Case cases[] = {
        {{3, -3}, Flick::NONE},  {{3, -4}, Flick::DOWN}, {{0.6f, 0.6f}, Flick::NONE},
        {{0.9f, 0.1f}, Flick::NONE},  // below the distance
        {{1, 0}, Flick::RIGHT},  {{-1, 0}, Flick::LEFT}, {{0, 1}, Flick::UP},
        {{0, -1}, Flick::DOWN},  {{-2, 1.9f}, Flick::LEFT}, {{0.5f, 2}, Flick::UP},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.GetDirection(c.drag), c.expected) << c.drag.x << ", " << c.drag.y;
    TouchAndTap byDefault;
    EXPECT_EQ(byDefault.GetDirection({0.9f, 0.0f}), Flick::NONE) << "30 screen widths is no real drag";
}

TEST(FlickDirectionTest, AnglesAreWholeDegreesWithHalvesToEven) {
    EXPECT_EQ(TouchAndTap::GetAngle2Point({0, 0}, {-1, 0}), 180.0f);
    EXPECT_EQ(TouchAndTap::GetAngle2Point({10, 10}, {10, 0}), -90.0f);
    // Points whose angle is exactly 2.5° and 3.5° in single precision.
    const Vec2 at2_5{1000.0f, 0x1.5d499cp+5f};
    const Vec2 at3_5{1000.0f, 0x1.e94d0cp+5f};
    // Confirms that the constants really land on the halves. Then 2.5 → 2 rules out rounding
    // halves up, and 3.5 → 4 rules out cutting them off.
    ASSERT_EQ(std::atan2(at2_5.y, at2_5.x) * 57.29578f, 2.5f);
    ASSERT_EQ(std::atan2(at3_5.y, at3_5.x) * 57.29578f, 3.5f);
    EXPECT_EQ(TouchAndTap::GetAngle2Point({0, 0}, at2_5), 2.0f);
    EXPECT_EQ(TouchAndTap::GetAngle2Point({0, 0}, at3_5), 4.0f);
}

TEST(FlickDirectionTest, AngleDeltasWrapIntoHalfOpenRange) {
    struct Case {
        float delta, wrapped;
    };
    // The range excludes -180 and includes 180: 340 − 360 = −20, while −180 becomes 180. Full
    // turns collapse to 0, and NaN also gives 0.
    for (Case c : {Case{340, -20}, Case{-340, 20}, Case{180, 180}, Case{-180, 180}, Case{0, 0},
                   Case{179, 179}, Case{720, 0}, Case{NAN, 0}})
        EXPECT_EQ(TouchAndTap::WrapAngle(c.delta), c.wrapped) << c.delta;
}

TEST_F(TouchAndTapTest, OneFingerStartsDragsAndEndsInScreenWidths) {
    In::TouchDown(1, {100, 250});
    Frame();
    EXPECT_EQ(calls.names, (std::vector<std::string>{"start"}));
    EXPECT_EQ(calls.Last("start"), Vec2(100, 250)) << "the start reports pixels";
    EXPECT_TRUE(reader->isTouching);
    // The drag is measured from the start: (350 − 100) / 1000 = 0.25 across and nothing upwards.
    In::TouchMove(1, {350, 250});
    Frame();
    EXPECT_EQ(calls.Last("stay"), Vec2(0.25f, 0.0f));
    EXPECT_EQ(calls.Last("fixedStay"), Vec2(0.25f, 0.0f));
    Frame();  // stationary: no drag callbacks
    EXPECT_EQ(calls.Count("stay"), 1);
    EXPECT_EQ(calls.Count("fixedStay"), 1);
    In::TouchMove(1, {600, 500});
    Frame();
    EXPECT_EQ(calls.Last("stay"), Vec2(0.5f, 0.25f)) << "both axes are divided by the width";
    // The finger lifts at a different height from its last move. The end uses the lifting
    // position, so the vertical part returns from 0.25 to 0.
    In::TouchUp(1, {600, 250});
    Frame();
    EXPECT_EQ(calls.names.back(), "end");
    EXPECT_EQ(calls.Last("end"), Vec2(0.5f, 0.0f));
    EXPECT_EQ(reader->GetFlickDirection(), Vec2(0.5f, 0.0f));
    EXPECT_EQ(reader->GetDirection(reader->GetFlickDirection()), Flick::RIGHT);
    EXPECT_FALSE(reader->isTouching);
}

TEST_F(TouchAndTapTest, TheMouseDragsEveryFrameWhileHeld) {
    Input::mouseAsTouch = false;
    In::MouseButtonAt(0, true, {100, 300});
    Frame();
    EXPECT_EQ(calls.Count("start"), 1);
    EXPECT_EQ(calls.Count("stay"), 1) << "held in the frame it went down";
    Frame();
    EXPECT_EQ(calls.Count("stay"), 2) << "held without moving still drags";
    EXPECT_EQ(calls.Count("fixedStay"), 2);
    In::MouseMove({600, 300});
    // The move and the release arrive in the same frame, so the end must take the new position
    // even though no drag was reported there.
    In::MouseButton(0, false);
    Frame();
    EXPECT_EQ(calls.Last("end"), Vec2(0.5f, 0.0f));
    EXPECT_EQ(calls.Count("stay"), 2) << "not held in the frame it went up";
}

TEST_F(TouchAndTapTest, TheMouseReportedAsATouchGivesTheSameGestureAsThePlainMouse) {
    // Down, held still, moved, released: a held button drags on every frame, also the still one
    // that the input layer reports as a Stationary touch.
    auto play = [this](bool asTouch) {
        // The reset comes before the mode is chosen, so both runs start with no button held and
        // differ only in how the mouse is reported.
        Input::Reset();
        Input::mouseAsTouch = asTouch;
        calls.Clear();
        reader->touchStartPos = reader->touchEndPos = Vec3(0.0f);  // as a fresh reader
        In::MouseButtonAt(0, true, {100, 300});
        Frame();
        Frame();
        In::MouseMove({600, 300});
        Frame();
        In::MouseButton(0, false);
        Frame();
        // Returns a copy, so the first recording survives when the second run clears the shared
        // one.
        return calls;
    };
    const Calls plain = play(false);
    const Calls asTouch = play(true);
    EXPECT_EQ(asTouch.names, plain.names);
    EXPECT_EQ(asTouch.vectors, plain.vectors);
    // One drag each for the frame of the press, the still frame and the moved frame, and none for
    // the release.
    EXPECT_EQ(asTouch.Count("stay"), 3);
    EXPECT_EQ(asTouch.Count("fixedStay"), 3);
    EXPECT_EQ(asTouch.Last("end"), Vec2(0.5f, 0.0f));
}

TEST_F(TouchAndTapTest, WithoutAGameControllerASelectedControlDoesNotBlock) {
    const Vec2 button = AddButton(scene);
    In::TouchDown(1, button);
    Frame();
    // The selection is real, so the start counted below shows that selection alone does not
    // suppress a gesture when no game is running.
    ASSERT_NE(EventSystem::Current()->currentSelectedGameObject(), nullptr) << "the press selected it";
    EXPECT_EQ(calls.Count("start"), 1);
}

TEST_F(TouchAndTapTest, TwoFingersPinchAndRotateAcrossTheHalfTurnOnBothPaths) {
    In::TouchDown(1, {500, 500});
    Frame();
    calls.Clear();
    // The second finger at 170°: the line from A to B.
    auto at = [](float degrees, float length) {
        const float r = degrees / 57.29578f;
        return Vec2(500.0f + length * std::cos(r), 500.0f + length * std::sin(r));
    };
    In::TouchDown(2, at(170, 100));
    Frame();
    // The first frame with two fingers only records the distance and angle to compare with later;
    // the single pinch after the next move shows that none was reported here.
    EXPECT_NEAR(reader->distance2Point, 100.0f, 1e-3f);
    EXPECT_EQ(reader->angle2Point, 170.0f);
    In::TouchMove(2, at(190, 150));
    Frame();
    ASSERT_EQ(calls.pinches.size(), 1u);
    // The pinch is the old distance minus the new one, 100 − 150 = −50, so spreading the fingers
    // gives a negative value.
    EXPECT_NEAR(calls.pinches[0], -50.0f, 1e-3f);
    EXPECT_EQ(calls.rotations, (std::vector<float>{-20.0f})) << "170 − (−170) wraps to −20";
    EXPECT_EQ(calls.fixedRotations, (std::vector<float>{-20.0f})) << "the step path has its own angle";
    // The finger stands at 190°, which the angle function reports as −170.
    EXPECT_EQ(reader->angle2Point, -170.0f);
    EXPECT_EQ(calls.Count("stay") + calls.Count("start") + calls.Count("end"), 0)
        << "the first finger's gesture waits while two are down";

    In::TouchUp(2, at(190, 150));
    Frame();
    // Lifting a finger resets the distance to zero, which marks that no pinch is in progress.
    EXPECT_EQ(reader->distance2Point, 0.0f);
    Frame();
    In::TouchDown(3, at(0, 80));
    Frame();
    EXPECT_NEAR(reader->distance2Point, 80.0f, 1e-3f) << "the next pinch starts from the new finger";
    // Still one entry: had the old distance of 100 survived, the new finger at 80 would have
    // produced a jump of 20.
    EXPECT_EQ(calls.pinches.size(), 1u);
}

TEST_F(TouchAndTapTest, AScreenWithoutWidthSkipsTheFrame) {
    // Drags are divided by the screen width, so with a width of zero the reader must skip both the
    // start and the move.
    Screen::SetSize(0, 0);
    In::TouchDown(1, {100, 300});
    Frame();
    In::TouchMove(1, {200, 300});
    Frame();
    EXPECT_TRUE(calls.names.empty());
    EXPECT_FALSE(reader->isTouching);
}

class TouchAndTapInGame : public GameFixture {};

TEST_F(TouchAndTapInGame, APressOnAUIControlGivesNeitherStartNorEnd) {
    Boot();
    // Clears whatever input state is left after booting, before the first press is injected.
    Input::Reset();
    scene->System<InputSystem>();
    auto* reader = scene->CreateObject("TouchAndTap")->AddComponent<TouchAndTap>();
    Calls calls;
    calls.Attach(*reader);
    const Vec2 button = AddButton(*scene);

    In::TouchDown(1, button);
    Frames(1);
    ASSERT_NE(EventSystem::Current()->currentSelectedGameObject(), nullptr) << "the press selected it";
    // The control is still selected at the release, so the end is held back as well as the start.
    In::TouchUp(1, button);
    Frames(1);
    EXPECT_EQ(calls.Count("start"), 0);
    EXPECT_EQ(calls.Count("end"), 0);
    EXPECT_FALSE(reader->isTouching);

    // A point away from the button. Pressing it clears the selection before the reader looks, so
    // the gesture starts on this very press and not on the next one.
    const Vec2 field{100, 300};
    In::TouchDown(1, field);
    Frames(1);
    In::TouchUp(1, field);
    Frames(1);
    EXPECT_EQ(calls.Count("start"), 1) << "a press beside the control takes the selection away";
    EXPECT_EQ(calls.Count("end"), 1);
    // The input state is static, so it is cleared for whichever test runs next.
    Input::Reset();
}

}  // namespace
}  // namespace tt::test
