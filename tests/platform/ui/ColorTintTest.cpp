/*
 * Drives one button through its selection states and compares the tint on its image with the
 * colour set for that state. A state change starts a fade that runs over the following frames, so
 * a check comes either after enough frames for it to end or at a counted point within it. The tint
 * is kept apart from the image's own colour, and the two are multiplied when the vertices are
 * built. A recording subclass checks the sequence of states itself.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/ui/CanvasGroup.h"

namespace tt::test {
namespace {

void ExpectColor(const Color& actual, const Color& expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-3f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-3f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-3f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-3f) << what;
}

class ColorTintTest : public ::testing::Test {
protected:
    // The state colours differ from one another, so a wrong state cannot pass for the right one.
    ColorTintTest() {
        button = ui.MakeButton(nullptr, "Button", Centered({0, 0}, {300, 120}));
        image = button->GetComponent<Image>();
        button->colors.normalColor = {1, 1, 1, 1};
        button->colors.highlightedColor = {0.9f, 0.9f, 1, 1};
        button->colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
        button->colors.selectedColor = {0.8f, 1, 0.8f, 1};
        button->colors.disabledColor = {0.4f, 0.4f, 0.4f, 0.5f};
        button->colors.fadeDuration = 0.1f;
        ui.Frame();
    }
    /// Frames enough for any fade to end.
    void Settle() { ui.Frame(10); }
    UiTestScene ui;
    Button* button = nullptr;
    Image* image = nullptr;
    const Vec2 centre{540, 960};
    const Vec2 elsewhere{540, 200};
};

TEST_F(ColorTintTest, NormalPressedSelectedDisabled) {
    ExpectColor(image->tint(), button->colors.normalColor, "at rest");
    ui.Press(centre);
    Settle();
    ExpectColor(image->tint(), button->colors.pressedColor, "held down");
    ui.Release(centre);
    Settle();
    // Letting go does not return to normal: the press selected the button, and it stays so until
    // something else is pressed.
    ExpectColor(image->tint(), button->colors.selectedColor, "released: it stays selected");
    ui.Tap(elsewhere);
    Settle();
    ExpectColor(image->tint(), button->colors.normalColor, "something else pressed");
    button->interactable = false;
    Settle();
    ExpectColor(image->tint(), button->colors.disabledColor, "made non-interactable");
    // Made interactable again first, so that the group alone causes the disabled colour below.
    button->interactable = true;
    button->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
    Settle();
    ExpectColor(image->tint(), button->colors.disabledColor, "locked by a group");
}

TEST_F(ColorTintTest, FadeTakesItsDurationOnTheUnscaledClock) {
    // Set before the press; a fade on the scaled clock would never leave the normal colour.
    ui.scene.time().timeScale = 0.0f;  // a paused game still animates its buttons
    button->colors.fadeDuration = 6 * FRAME;
    ui.Press(centre);
    // Three of six frames: from 1 towards 0.5 each of red, green and blue stands at 0.75.
    ui.Frame(3);
    ExpectColor(image->tint(),
                math::Lerp(button->colors.normalColor, button->colors.pressedColor, 0.5f),
                "half way");
    ui.Frame(3);
    ExpectColor(image->tint(), button->colors.pressedColor, "done");
}

TEST_F(ColorTintTest, MultiplierAndTheDrawnColour) {
    image->color = {1, 0.5f, 0.5f, 1};
    button->colors.colorMultiplier = 2.0f;
    button->colors.pressedColor = {0.25f, 0.25f, 0.25f, 0.5f};
    ui.Press(centre);
    Settle();
    // 0.25 * 2 = 0.5 for the colour channels and 0.5 * 2 = 1 for alpha.
    ExpectColor(image->tint(), {0.5f, 0.5f, 0.5f, 1.0f}, "tint times multiplier");
    ASSERT_FALSE(ui.list().vertices.empty());
    // The button is the only thing drawn, so vertex 0 is its own. Green is 0.5 from the image
    // times 0.5 from the tint = 0.25.
    ExpectColor(ui.list().vertices[0].color, {0.5f, 0.25f, 0.25f, 1.0f},
                "drawn: colour times tint");
}

TEST_F(ColorTintTest, EnablingShowsTheStateAtOnce) {
    button->interactable = false;
    button->gameObject()->SetActive(false);
    button->gameObject()->SetActive(true);
    // No frame has run since the object was activated, so a fade would still show a colour other
    // than the disabled one.
    ExpectColor(image->tint(), button->colors.disabledColor, "no fade when (re)enabled");
}

TEST_F(ColorTintTest, NoTransitionLeavesTheTintAlone) {
    button->transition = Transition::None;
    ui.Press(centre);
    Settle();
    // The pressed colour is a mid grey, so any tint applied here would show.
    ExpectColor(image->tint(), Color::White(), "pressed without a transition");
}

// A button that tints several graphics replaces the transition and sees every state.
class RecordingButton : public Button {
public:
    std::vector<SelectionState> states;
    // Passes the call on to the base after recording it, so the button still tints as usual.
    void DoStateTransition(SelectionState state, bool instant) override {
        states.push_back(state);
        Button::DoStateTransition(state, instant);
    }
};

TEST_F(ColorTintTest, OverriddenTransitionSeesEachStateChangeOnce) {
    auto* rec = button->gameObject()->AddComponent<RecordingButton>();
    // Two buttons now sit on one object. The fixture's is switched off so that only the recorder
    // answers, and the states it saw while being added are dropped.
    button->SetEnabled(false);
    rec->states.clear();
    ui.Press(centre);
    // Several frames per state, so a transition reported each frame would show up as repeats.
    ui.Frame(3);
    ui.Release(centre);
    ui.Frame(3);
    rec->interactable = false;
    ui.Frame(3);
    EXPECT_EQ(rec->states,
              (std::vector<SelectionState>{SelectionState::Pressed, SelectionState::Selected,
                                           SelectionState::Disabled}));
}

}  // namespace
}  // namespace tt::test
