/*
 * Plays through the fire type selection as a player would, from a tap on the title to choosing a
 * type, starting the game or going back, and then tests a separate scrolling chooser. Boot seeds
 * the store before the screens start, because saved progress decides which types are owned, chosen
 * or marked as new. Most tests then open the panel and wait for its slide to end before they tap.
 * The game manager, the icons and the ring of cannons must agree after each choice, so the tests
 * check them together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "ui/ChoiseFire.h"
#include "ui/ChoisedFireCannons.h"
#include "ui/ChoisedFireUI.h"
#include "ui/FireTypeIcon.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;
using S = GameManager::Scene;
using State = FireTypeIcon::State;
using Ev = AnalyticsEventKind;

class ChoisedFireUITest : public ScreenFixture {
public:
    // The privacy flag is set before the test's own seed runs, so a seed can still override it.
    // The extra frame lets the booted screens settle before the first tap.
    void Boot(const std::function<void(Store&)>& seed = {}) {
        Seed([&](Store& s) {
            s.SetInt("privacyPolicyFlg", 1);
            if (seed) seed(s);
        });
        BootScreens();
        Frames(1);
    }
    // Looked up through the game manager on each call, so the helpers stay valid after a test
    // boots a second time.
    ChoisedFireUI& selection() { return *gm->choisedFireUI; }
    ChoisedFireCannons& ring() { return *selection().choisedFireCannons; }
    FireTypeIcon& icon(int i) { return *selection().buttons[static_cast<size_t>(i)]; }
    GameObject& cannon(int i) { return *ring().cannonList[static_cast<size_t>(i)]; }
    bool BadgeShown(int i) { return selection().newImageTransList[static_cast<size_t>(i)]->gameObject()->activeSelf(); }
    /// A tap on the title's play field, as a player opens the selection.
    void OpenFromTitle() { TapAt({540, 1000}); }
    // The extra 0.05 s, three frames, puts the clock clearly past the end of the slide.
    void SlideEnds() { Seconds(ChoisedFireUI::SLIDE_SECONDS + 0.05f); }
    bool Up() { return selection().gameObject()->activeSelf(); }
};

TEST_F(ChoisedFireUITest, WithOnlyTheStandardTypeTheOthersAreLockedAndTheirCannonsUnseen) {
    Boot();
    OpenFromTitle();
    ASSERT_TRUE(Up());
    EXPECT_EQ(icon(0).state(), State::SELECTED);
    // With no completed cycle in the store only type 0 is owned, so icons 1 to 3 are locked.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(icon(i).state(), State::NOT_HAVE) << i;
        EXPECT_FALSE(icon(i).button->interactable) << i;
        EXPECT_EQ(cannon(i).layer, 0) << "the ring's camera does not see it";
        // The child has a layer of its own, so it must be changed along with its cannon or it
        // would stay visible alone.
        EXPECT_EQ(cannon(i).transform.Find("Muzzle")->gameObject().layer, 0);
    }
    EXPECT_EQ(cannon(0).layer, ProjectSettings::Get().NameToLayer("Cannon"));
    EXPECT_EQ(cannon(0).transform.Find("Muzzle")->gameObject().layer, cannon(0).layer);
    EXPECT_NEAR(glm::distance(cannon(0).transform.localPosition(), Vec3(0, 0, -3)), 0.0f, 1e-4f) << "in front";
    EXPECT_TRUE(ring().rotateTween.IsActive());
    const Quat start = cannon(0).transform.localRotation();
    Seconds(1.0f);
    // The dot product of two equal unit rotations is 1, so a clear distance from 1 means the
    // cannon has turned.
    EXPECT_GT(std::abs(glm::dot(start, cannon(0).transform.localRotation()) - 1.0f), 1e-4f) << "spinning";
    SlideEnds();
    TapOn(*icon(2).gameObject());
    EXPECT_EQ(gm->nowFireType, FireType::STANDARD) << "a locked icon takes no tap";
    EXPECT_TRUE(selection().cannonNames[0]->enabled());
    EXPECT_FALSE(selection().cannonNames[2]->enabled());
}

TEST_F(ChoisedFireUITest, ChoosingATypeTurnsTheRingToItAndLogsTheSwitch) {
    // Three completed cycles unlock the three types beyond the standard one, which makes icon 3
    // selectable.
    Boot([](Store& s) { s.SetInt("clearCount", 3); });
    OpenFromTitle();
    SlideEnds();
    // Starts after the panel has opened, so the counts below hold only what the tap logs.
    ScopedLogCapture capture;
    TapOn(*icon(3).gameObject());
    EXPECT_EQ(gm->nowFireType, FireType::PIERECE);
    // Read back from the disk, so the choice must be saved at once and not only held in memory.
    EXPECT_EQ(OnDisk().GetInt("ChoisedFireType", -1), 3);
    EXPECT_EQ(capture.Count(Level::Info, "Icon0Off"), 1);
    EXPECT_EQ(capture.Count(Level::Info, "Icon3On!"), 1);
    EXPECT_EQ(icon(0).state(), State::NON_SELECTED);
    EXPECT_EQ(icon(3).state(), State::SELECTED);
    EXPECT_TRUE(selection().cannonNames[3]->enabled());
    EXPECT_EQ(selection().bonusText->text, selection().piereceBonus);
    EXPECT_FALSE(ring().rotateTween.IsActive()) << "no spin while the ring turns";
    Seconds(ring().animDuration + 0.05f);
    EXPECT_NEAR(glm::distance(cannon(3).transform.localPosition(), Vec3(0, 0, -3)), 0.0f, 1e-4f);
    EXPECT_EQ(ring().nowFireTypeNo, 3);
    EXPECT_TRUE(ring().rotateTween.IsActive()) << "the new front cannon spins";

    // A copy of the handle; comparing it later tells whether the same spin is still running or was
    // replaced by a new one.
    const TweenHandle spin = ring().rotateTween;
    TapOn(*icon(3).gameObject());  // the front type again
    EXPECT_TRUE(ring().rotateTween == spin) << "no turn: the spin goes on";
    EXPECT_NEAR(glm::distance(cannon(3).transform.localPosition(), Vec3(0, 0, -3)), 0.0f, 1e-4f);
}

TEST_F(ChoisedFireUITest, TheRingTakesTheShortWayRoundATieForwards) {
    const struct {
        int from, to, m;
    } rows[] = {{0, 3, -1}, {0, 2, 2}, {3, 0, 1}, {1, 3, 2}, {3, 1, 2}, {1, 0, -1}, {2, 2, 0}};
    // From 0 to 3 is three steps forwards or one back in a ring of four, so -1. From 3 to 1 is two
    // either way, and the tie goes forwards as 2.
    for (const auto& r : rows) EXPECT_EQ(ChoisedFireCannons::TurnSteps(r.from, r.to, 4), r.m) << r.from << "→" << r.to;
}

TEST_F(ChoisedFireUITest, ABadgeMarksATypeGainedButNotYetUsedUntilItIsChosen) {
    Boot([](Store& s) {
        s.SetInt("clearCount", 1);
        s.SetInt("UnusedFireType", 2);  // packed: digit 2 is rapid fire
    });
    OpenFromTitle();
    EXPECT_FALSE(BadgeShown(1)) << "badges are placed a frame after Show";
    Frames(1);
    EXPECT_TRUE(BadgeShown(1));
    EXPECT_FALSE(BadgeShown(0));
    SlideEnds();
    // Measured after the slide, since the badge was placed while the panel was still moving.
    EXPECT_NEAR(glm::distance(selection().newImageTransList[1]->transform().position(), icon(1).transform().position()),
                0.0f, 0.01f)
        << "on its icon, after travelling with the panel";
    // Choosing the type clears both the badge and the game manager's list of unused types;
    // otherwise the badge would return at the next Show.
    TapOn(*icon(1).gameObject());
    EXPECT_FALSE(BadgeShown(1));
    EXPECT_TRUE(gm->unusedFiretypeList.empty());
    TapOn(*selection().backButton->gameObject());
    OpenFromTitle();
    Frames(1);
    EXPECT_FALSE(BadgeShown(1)) << "still hidden at the next Show";

    // Drops the running scene so that the second Boot acts as a restart and reads the unused type
    // from the store.
    scene.reset();
    Boot([](Store& s) { s.SetInt("UnusedFireType", 2); });  // a restart that finds rapid fire unused
    OpenFromTitle();
    Frames(1);
    EXPECT_TRUE(BadgeShown(1));
    EXPECT_FALSE(BadgeShown(2));
}

TEST_F(ChoisedFireUITest, StartEntersTheGameOnceAndBackReturnsToTheTitle) {
    Boot();
    OpenFromTitle();
    ASSERT_TRUE(Find("ChoisedFireUICamera")) << "the controller's show slot";
    SlideEnds();
    TapOn(*selection().backButton->gameObject());
    EXPECT_FALSE(Up());
    EXPECT_FALSE(Find("ChoisedFireUICamera")) << "the hide slot";
    EXPECT_EQ(gm->nowScene(), S::TITLE);
    EXPECT_TRUE(title().gameObject()->activeSelf());

    // Opens the panel a second time, so starting the game is tested after a round trip through the
    // title.
    OpenFromTitle();
    SlideEnds();
    ScopedLogCapture capture;
    TapOn(*selection().gameStartButton->gameObject());
    EXPECT_FALSE(Up());
    EXPECT_FALSE(Find("ChoisedFireUICamera"));
    EXPECT_EQ(gm->nowScene(), S::MAIN_GAME);
    EXPECT_EQ(capture.Count(Level::Info, "InitializeScene MAIN_GAME from TITLE"), 1);
}

TEST_F(ChoisedFireUITest, ASecondTapDuringTheSlideNeitherReopensNorMovesThePanel) {
    Boot();
    // Read before the panel has opened for the first time, so it is the true resting height and
    // not a point on the slide.
    const float resting = selection().bgImage->transform().localPosition().y;
    OpenFromTitle();
    Seconds(0.2f);
    // Makes sure that the second tap really falls within the slide; after it, the test would prove
    // nothing.
    ASSERT_TRUE(selection().sliding());
    OpenFromTitle();  // the title's panel is under the selection's blocker now
    SlideEnds();
    // A count of one shows that the second tap did not run the title's entry again.
    EXPECT_EQ(analytics.Count(Ev::GameStart), 1);
    EXPECT_EQ(analytics.Count(Ev::LevelStart, "stage"), 1);
    EXPECT_FLOAT_EQ(selection().defoulstPosY, resting);
    EXPECT_FLOAT_EQ(selection().bgImage->transform().localPosition().y, resting) << "at rest where it belongs";

    // If Show took the current height as the resting one, the second call, 0.1 s into the slide,
    // would leave the panel at the wrong height for good.
    selection().Show({});  // a Show from code mid-slide keeps the resting height too
    Seconds(0.1f);
    selection().Show({});
    SlideEnds();
    EXPECT_FLOAT_EQ(selection().bgImage->transform().localPosition().y, resting);
}

TEST_F(ChoisedFireUITest, ALockedChosenTypeFromADamagedStoreFallsBackToTheFirstOwned) {
    Boot([](Store& s) { s.SetInt("ChoisedFireType", 3); });  // pierce, with no cycle completed
    // Booting accepts the stored type as it is; the correction comes only when the selection
    // opens.
    ASSERT_EQ(gm->nowFireType, FireType::PIERECE);
    ScopedLogCapture capture;
    OpenFromTitle();
    EXPECT_EQ(gm->nowFireType, FireType::STANDARD);
    EXPECT_EQ(icon(0).state(), State::SELECTED);
    EXPECT_EQ(icon(3).state(), State::NOT_HAVE);
    EXPECT_EQ(capture.Count(Level::Error, "not an owned icon"), 1);
    EXPECT_EQ(capture.Count(Level::Info, "Icon0On!"), 1) << "through the ordinary selection";
}

// ---- The icon ----------------------------------------------------------------------------

TEST_F(ChoisedFireUITest, AnIconShowsTheFaceOfItsState) {
    Boot();
    OpenFromTitle();
    FireTypeIcon& i = icon(1);
    // Makes a tiny texture known by its name, so the checks below can tell the three faces apart
    // without looking at pixels.
    auto face = [](const char* n) {
        Asset<Texture> a;
        a.ptr = std::make_shared<Texture>(2, 2, n);
        return a;
    };
    i.selectIcon = face("selected");
    i.nonSelectIcon = face("plain");
    i.notHaveIcon = face("locked");
    const std::pair<State, const char*> rows[] = {
        {State::SELECTED, "selected"}, {State::NON_SELECTED, "plain"}, {State::NOT_HAVE, "locked"}};
    for (const auto& [state, name] : rows) {
        i.SetState(state);
        EXPECT_EQ(i.image->sprite->name, name);
    }
    // The two-way switch must reach the same faces as SetState does for selected and not selected.
    i.SwitchSelected(true);
    EXPECT_EQ(i.image->sprite->name, "selected");
    i.SwitchSelected(false);
    EXPECT_EQ(i.image->sprite->name, "plain");
}

// ---- The scrolling chooser ---------------------------------------------------------------

class ChoiseFireTest : public ChoisedFireUITest {
public:
    ChoiseFire* chooser = nullptr;
    GameObject* Make(GameObject* parent, const char* name, Vec2 size) {
        GameObject* go = scene->CreateObject(name, parent);
        go->layer = 5;
        go->AddComponent<RectTransform>()->sizeDelta = size;
        return go;
    }
    // The number of completed cycles sets how many types are owned, one more than clearCount in
    // these tests. The chosen index may lie beyond them.
    void Build(int clearCount, int chosen) {
        Boot([&](Store& s) { s.SetInt("clearCount", clearCount); });
        GameObject* root = Make(Find("UI"), "Chooser", {600, 200});
        GameObject* strip = Make(root, "Strip", {1200, 200});
        for (int i = 0; i < 4; ++i) Make(strip, "Slot", {300, 200});
        auto* scroll = root->AddComponent<ScrollRect>();
        scroll->content = RectTransform::Of(*strip);
        scroll->movementType = MovementType::Unrestricted;
        chooser = root->AddComponent<ChoiseFire>();
        chooser->contentsParent = RectTransform::Of(*strip);
        chooser->rightButton = Make(root, "Right", {132, 132})->AddComponent<Button>();
        chooser->leftButton = Make(root, "Left", {132, 132})->AddComponent<Button>();
        // Set before Initialize, which brings the index into the owned range and places the strip
        // and the two buttons accordingly.
        chooser->choiceFireTypeNumber = chosen;
        chooser->Initialize();
    }
    float Position() { return chooser->scrollRect->horizontalNormalizedPosition(); }
    bool Shown(const Ref<Button>& b) { return b->gameObject()->activeSelf(); }
};

TEST_F(ChoiseFireTest, TheMiddleOfThreeSitsInTheMiddleWithBothWaysOpen) {
    Build(2, 1);
    EXPECT_FLOAT_EQ(chooser->scrollRangeRatio, 1.5f);
    // The position follows ratio × ((index + 0.5) / owned - 0.5) + 0.5. For index 1 of 3 the
    // bracket is 1.5 / 3 - 0.5 = 0, so the ratio drops out and 0.5 remains.
    EXPECT_NEAR(Position(), 0.5f, 1e-5f);
    EXPECT_TRUE(Shown(chooser->rightButton));
    EXPECT_TRUE(Shown(chooser->leftButton));
    EXPECT_EQ(chooser->choiseFireType(), FireType::RAPID_FIRE);
    int slots = 0;
    // All four slots remain children of the strip; the one beyond the owned types is only switched
    // off, so active ones are counted.
    for (const auto& c : chooser->contentsParent->gameObject()->children()) slots += c->activeSelf();
    EXPECT_EQ(slots, 3);
}

TEST_F(ChoiseFireTest, AnIndexPastTheOwnedTypesComesBackToTheLast) {
    // One completed cycle gives two types, so index 5 is brought back to 1, the last, and there is
    // nothing further to the right.
    Build(1, 5);
    EXPECT_EQ(chooser->choiceFireTypeNumber, 1);
    EXPECT_FALSE(Shown(chooser->rightButton));
    EXPECT_TRUE(Shown(chooser->leftButton));
    chooser->leftButton->Press();
    EXPECT_EQ(chooser->choiceFireTypeNumber, 0);
    // The index changes at once but the strip scrolls over time, so the position is read only
    // after this wait.
    Seconds(1.1f);
    // Index 0 of 2 gives 1.5 × (0.25 - 0.5) + 0.5 = 0.125.
    EXPECT_NEAR(Position(), 1.5f * (0.5f / 2 - 0.5f) + 0.5f, 1e-4f) << "scrolled to the first";
    EXPECT_FALSE(Shown(chooser->leftButton));
}

}  // namespace
}  // namespace tt::test
