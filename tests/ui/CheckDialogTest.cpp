/*
 * Taps the two buttons of a hand-built dialog and checks which answer runs, how often, and whether
 * the dialog is still up at that moment. Show installs the answers, a frame passes, and a tap at a
 * button's centre runs its answer before the dialog closes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/ui/UiTestScene.h"
#include "ui/CheckDialog.h"

namespace tt::test {
namespace {

struct CheckDialogTest : ::testing::Test {
    UiTestScene ui;
    CheckDialog* dialog = nullptr;
    Button* yes = nullptr;
    Button* no = nullptr;

    // The buttons are handed over before the first Hide, so every test starts with a wired but
    // hidden dialog.
    CheckDialogTest() {
        GameObject* go = ui.Element(nullptr, "Dialog", Centered({0, 0}, {800, 500}));
        yes = ui.MakeButton(go, "Yes", Centered({-200, -100}, {300, 150}));
        no = ui.MakeButton(go, "No", Centered({200, -100}, {300, 150}));
        dialog = go->AddComponent<CheckDialog>();
        dialog->yesButton = yes;
        dialog->noButton = no;
        dialog->Hide();
        ui.Frame();
    }
};

TEST_F(CheckDialogTest, EachAnswerRunsWhileTheDialogIsUpThenClosesIt) {
    for (bool answerYes : {true, false}) {
        std::vector<std::string> calls;
        // Builds an answer that notes whether the dialog was up when it ran. The name is captured
        // by value because the answer outlives this call; the list is captured by reference.
        auto record = [&](const char* what) {
            return [&, what] {
                calls.push_back(std::string(what) + (dialog->gameObject()->activeSelf() ? " while up" : " after"));
            };
        };
        dialog->Show(record("yes"), record("no"));
        ASSERT_TRUE(dialog->gameObject()->activeSelf());
        ui.Frame();
        ui.Tap(UiTestScene::CentreOf(*(answerYes ? yes : no)->gameObject()));
        // Comparing the whole list also proves that the other answer did not run.
        EXPECT_EQ(calls, std::vector<std::string>{answerYes ? "yes while up" : "no while up"});
        EXPECT_FALSE(dialog->gameObject()->activeSelf());
    }
}

TEST_F(CheckDialogTest, ShowingTwiceLeavesOneCallPerPress) {
    int first = 0, second = 0;
    dialog->Show([&] { ++first; }, {});
    dialog->Show([&] { ++second; }, {});
    ui.Frame();
    ui.Tap(UiTestScene::CentreOf(*yes->gameObject()));
    EXPECT_EQ(first, 0) << "the earlier answer was replaced";
    EXPECT_EQ(second, 1);
    // Replaces both answers with empty ones, so the tap on No has nothing to call.
    dialog->Show({}, {});
    ui.Frame();
    ui.Tap(UiTestScene::CentreOf(*no->gameObject()));
    EXPECT_FALSE(dialog->gameObject()->activeSelf()) << "an empty answer still closes";
}

}  // namespace
}  // namespace tt::test
