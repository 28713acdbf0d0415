/*
 * Checks a button whose state tints its own image together with the graphics beneath it. The
 * fixture builds a face with two labels and adds the button once they exist. Tests bring it into a
 * state through the pointer, the interactable flag or a direct call, let the fade finish and read
 * the tints. The graphics are collected at the first transition and kept, so what is active at
 * that moment decides what is tinted later.
 */
#include <gtest/gtest.h>

#include "../platform/ui/UiTestScene.h"
#include "platform/core/Log.h"
#include "ui/MultiImageButton.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;

// An upgrade button's shape: a face with a price label and a level label under it.
struct MultiImageButtonTest : ::testing::Test {
    UiTestScene ui;
    MultiImageButton* button = nullptr;
    Image* face = nullptr;
    Text* price = nullptr;
    Text* level = nullptr;
    Vec2 centre{540, 960};

    MultiImageButtonTest() {
        face = ui.MakeImage(nullptr, "Upgrade", Centered({0, 0}, {240, 300}));
        price = ui.Element(face->gameObject(), "Price", Centered({0, -80}, {200, 60}))->AddComponent<Text>();
        level = ui.Element(face->gameObject(), "Level", Centered({0, 80}, {200, 60}))->AddComponent<Text>();
        price->text = "100";
        level->text = "Lvl 1";
        button = face->gameObject()->AddComponent<MultiImageButton>();
        // Faded() runs ten frames, about 0.167 s at 60 frames a second, so a fade longer than that
        // would be read before its end.
        button->colors.fadeDuration = 0.1f;
        ui.Frame();
    }
    /// Frames enough for a fade to end.
    void Faded() { ui.Frame(10); }
    // Red alone stands for the grey level, which holds only while a state colour has equal red,
    // green and blue.
    static float Grey(const Graphic& g) { return g.tint().r; }
};

TEST_F(MultiImageButtonTest, EveryGraphicTakesThePressedTint) {
    ui.Press(centre);
    Faded();
    // Without the casts the braced list would mix Image and Text pointers, and no common element
    // type could be deduced.
    for (const Graphic* g : {static_cast<const Graphic*>(face), static_cast<const Graphic*>(price),
                             static_cast<const Graphic*>(level)})
        EXPECT_NEAR(Grey(*g), 0.78f, 1e-4f);
    ui.Release(centre);
    // The pointer moves off so that the tint is not read in a hovered state.
    ui.MoveTo({10, 10});
    Faded();
    EXPECT_NEAR(Grey(*level), 1.0f, 1e-4f);
}

TEST_F(MultiImageButtonTest, TheSelectedStateLooksNormal) {
    button->colors.selectedColor = {1, 0, 0, 1};  // would show if the state were tinted as given
    ui.Tap(centre);
    ui.MoveTo({10, 10});
    ASSERT_EQ(button->currentSelectionState(), SelectionState::Selected);
    Faded();
    EXPECT_EQ(price->tint(), Color::White());
    EXPECT_EQ(face->tint(), Color::White());
}

TEST_F(MultiImageButtonTest, DisabledDimsTheWholeButtonWithItsAlpha) {
    button->interactable = false;
    Faded();
    EXPECT_NEAR(Grey(*price), 0.55f, 1e-4f);
    EXPECT_NEAR(price->tint().a, 0.8f, 1e-4f);
    EXPECT_NEAR(face->tint().a, 0.8f, 1e-4f);
}

TEST_F(MultiImageButtonTest, AnInactiveButtonIgnoresTransitions) {
    face->gameObject()->SetActive(false);
    // The transition is requested as instant, so an active button would show the pressed tint at
    // once; white means the call was ignored.
    button->DoStateTransition(SelectionState::Pressed, true);
    EXPECT_EQ(price->tint(), Color::White());
    EXPECT_EQ(face->tint(), Color::White());
}

TEST_F(MultiImageButtonTest, AGraphicActivatedAfterTheFirstTintStaysUntinted) {
    GameObject* badge = ui.Element(face->gameObject(), "Badge", Centered({0, 0}, {50, 50}));
    Image* badgeImage = badge->AddComponent<Image>();
    badge->SetActive(false);
    button->DoStateTransition(SelectionState::Normal, true);  // first use collects the graphics
    badge->SetActive(true);
    ui.Press(centre);
    Faded();
    EXPECT_NEAR(Grey(*price), 0.78f, 1e-4f);
    EXPECT_EQ(badgeImage->tint(), Color::White());
    // Face, price and level make three; the badge was inactive when they were collected and is not
    // added later.
    EXPECT_EQ(button->Graphics().size(), 3u);
}

TEST_F(MultiImageButtonTest, TheFadeRunsOnTheUnscaledClock) {
    ui.scene.time().timeScale = 0.0f;  // a paused game
    ui.Press(centre);
    Faded();
    EXPECT_NEAR(Grey(*price), 0.78f, 1e-4f) << "the fade completes";
    ui.scene.time().timeScale = 1.0f;
}

TEST_F(MultiImageButtonTest, AnotherTransitionIsReportedOnceAndTintsNothing) {
    ScopedLogCapture capture;
    button->transition = Transition::None;
    button->DoStateTransition(SelectionState::Pressed, false);
    // A second call with a different state shows that the error is reported once per button, not
    // per call or per state.
    button->DoStateTransition(SelectionState::Disabled, false);
    Faded();
    EXPECT_EQ(capture.Count(Level::Error, "MultiImageButton: transition not supported"), 1);
    EXPECT_EQ(price->tint(), Color::White());
}

}  // namespace
}  // namespace tt::test
