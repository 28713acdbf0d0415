/*
 * Checks the router that decides which screen layer is up, and the debug overlays it owns. The
 * tests call its Show methods directly and look at the layers' active flags, at the continuations
 * handed to the result screen, and at the gauge that reports a met quota. The debug tests switch
 * the overlays on through the application event or a static start flag, then press the menu's
 * buttons and watch the cannon change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ScreenFixture.h"
#include "platform/input/AppEvents.h"
#include "ui/DebugMenu.h"

namespace tt::test {
namespace {

class UIManagerTest : public ScreenFixture {
public:
    UIManager& router() { return *gm->uiManager; }
    /// "title", "main" or "result" when exactly that layer is up, else a list of what is.
    std::string Up() {
        // Joining the names with a plus sign makes a wrong state readable in the failure text: two
        // layers up at once give "title+main", and none gives an empty string.
        std::string up;
        const std::pair<const char*, Component*> layers[] = {
            {"title", router().title()}, {"main", router().main()}, {"result", router().result()}};
        for (const auto& [name, layer] : layers)
            if (layer->gameObject()->activeSelf()) up += up.empty() ? name : std::string("+") + name;
        return up;
    }
};

TEST_F(UIManagerTest, EachCallLeavesExactlyOneLayerUp) {
    BootScreens();
    Frames(1);
    int next = 0, end = 0;
    // The rows run in sequence on one router, so each call also has to take down the layer left up
    // by the row before it.
    const struct {
        const char* name;
        std::function<void(UIManager&)> call;
        const char* up;
    } rows[] = {
        {"ShowRatioMainGame", [](UIManager& m) { m.ShowRatioMainGame(FireType::STANDARD, 0.4f, false, 1.0f, [] {}, {}); }, "main"},
        {"ShowRatioResult", [&](UIManager& m) { m.ShowRatioResult(0.4f, 0.3f, 100, [&] { ++next; }, [&](bool) { ++end; }); }, "result"},
        {"ShowTitle", [](UIManager& m) { m.ShowTitle(); }, "title"},
        {"ShowTargetMainGame", [](UIManager& m) { m.ShowTargetMainGame(FireType::STANDARD, {}, 3, false); }, "main"},
        {"ShowTargetResult", [&](UIManager& m) { m.ShowTargetResult(3, 1, 0, [&] { ++next; }, [&](bool) { ++end; }, false); }, "result"},
        {"ShowTitle again", [](UIManager& m) { m.ShowTitle(); }, "title"},
    };
    ASSERT_EQ(Up(), "title");
    for (const auto& r : rows) {
        r.call(router());
        EXPECT_EQ(Up(), r.up) << r.name;
        // A layer could still be switched by work that waits for a later frame, so the same check
        // is repeated after two of them.
        Frames(2);
        EXPECT_EQ(Up(), r.up) << r.name << ", two frames on";
    }
    EXPECT_EQ(next, 0) << "the result screen calls its continuations later, never in its Show";
    EXPECT_EQ(end, 0);
}

TEST_F(UIManagerTest, TheResultsContinuationsAreStoredForItsLaterExits) {
    BootScreens();
    Frames(1);
    int next = 0, end = 0;
    // Starts as true so that the false passed to onEnd below is seen to arrive.
    bool seenAd = true;
    router().ShowTargetResult(3, 3, 150, [&] { ++next; }, [&](bool ad) { ++end; seenAd = ad; }, false);
    ASSERT_TRUE(router().result()->onNext);
    ASSERT_TRUE(router().result()->onEnd);
    router().result()->onNext();
    router().result()->onEnd(false);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(end, 1);
    EXPECT_FALSE(seenAd);
}

TEST_F(UIManagerTest, TheHudsGaugeReportsTheQuotaToTheClearActionGiven) {
    BootScreens();
    Frames(1);
    int cleared = 0;
    router().ShowRatioMainGame(FireType::STANDARD, 0.4f, false, 1.0f, [] {}, [&] { ++cleared; });
    BreakegeRatioGauge* gauge = router().main()->breakegeRatioGauge();
    // The ratio falls towards the quota of 0.4: 0.5 is still above it, 0.4 meets it exactly and
    // runs the action, and 0.1 must not run it a second time.
    gauge->SetNowRatio(0.5f);
    EXPECT_EQ(cleared, 0);
    gauge->SetNowRatio(0.4f);
    gauge->SetNowRatio(0.1f);
    EXPECT_EQ(cleared, 1);
}

// ---- The debug overlays --------------------------------------------------------------------

TEST_F(UIManagerTest, TheDebugOverlaysAreHiddenUntilAskedForAndTheKeyTogglesThem) {
    BootScreens();
    EXPECT_FALSE(router().debugToolsShown()) << "hidden by default";
    AppEvents::DebugToggle();
    EXPECT_TRUE(router().debugToolsShown());
    AppEvents::DebugToggle();
    EXPECT_FALSE(router().debugToolsShown());
    scene.reset();
    AppEvents::DebugToggle();  // no listener left behind by the scene that went

    UIManager::showDebugToolsAtStart = true;
    BootScreens();
    // The flag is static and would outlast this test. It only has to be set while the screens
    // boot, so it is cleared at once, ahead of the check.
    UIManager::showDebugToolsAtStart = false;
    EXPECT_TRUE(router().debugToolsShown()) << "the command line's flag";
}

TEST_F(UIManagerTest, TheMenuButtonsStepTheCannonsTypeAndCameraWithoutStoringThem) {
    BootScreens();
    router().SetDebugToolsShown(true);
    Frames(1);
    DebugMenu* menu = router().debugMenu();
    ASSERT_NE(menu, nullptr);
    Cannon& cannon = *gm->cannon;
    ASSERT_EQ(cannon.bulletType(), FireType::STANDARD);
    // The order the button steps through, starting from STANDARD. The fourth press wraps round to
    // where it began.
    const FireType order[] = {FireType::RAPID_FIRE, FireType::RADIAL_FIRE, FireType::PIERECE, FireType::STANDARD};
    for (FireType expected : order) {
        menu->bulletTypeChangeButton->onClick.Invoke();
        EXPECT_EQ(cannon.bulletType(), expected) << "the catalogue's next type";
        EXPECT_EQ(menu->bulletTypeText->text, DebugMenu::BulletTypeName(static_cast<int>(expected)));
    }
    EXPECT_EQ(OnDisk().GetInt("ChoisedFireType", -1), 0) << "not stored";

    menu->bulletTypeChangeButton->onClick.Invoke();  // rapid fire: it has camera types
    const int cameras = Cannon::GetCameraTypeNum(FireType::RAPID_FIRE);
    ASSERT_GT(cameras, 1);
    // Steps count up from 0 and wrap at the number of camera types: with 3 of them the sequence
    // would be 1, 2, 0.
    for (int step = 1; step <= cameras; ++step) {
        menu->cameraTypeChangeButton->onClick.Invoke();
        EXPECT_EQ(cannon.cameraTypeNumber, step % cameras);
    }
    // Two presses lead from rapid fire over radial fire to pierce. The camera number stood at 0
    // after the full round above, and the press below must leave it there.
    menu->bulletTypeChangeButton->onClick.Invoke();
    menu->bulletTypeChangeButton->onClick.Invoke();  // pierce: no camera types
    menu->cameraTypeChangeButton->onClick.Invoke();
    EXPECT_EQ(cannon.cameraTypeNumber, 0) << "a type without cameras stays at 0";
}

}  // namespace
}  // namespace tt::test
