/*
 * Checks the developer menu and the frame-rate readout on the real DebugTools prefab rather than
 * on hand-built objects. The fixture loads the prefab, activates it on a plain canvas and runs one
 * frame, so each test starts with that frame already counted. Menu tests set a type or fill a slot
 * and then read labels or tap buttons. Readout tests advance frames at a chosen step and time
 * scale and watch the FPS text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/ui/UiTestScene.h"
#include "platform/data/Resources.h"
#include "platform/ui/Utf8.h"
#include "ui/DebugInformation.h"
#include "ui/DebugMenu.h"

namespace tt::test {
namespace {

// The developer overlays of the shipped template, shown on a plain canvas.
struct DebugToolsTest : ::testing::Test {
    UiTestScene ui;
    GameObject* tools = nullptr;
    DebugMenu* menu = nullptr;
    DebugInformation* info = nullptr;

    DebugToolsTest() {
        Resources::SetRoot(std::string(TT_TEST_DATA_DIR) + "/../../assets");
        tools = ui.scene.Instantiate(*Resources::Load("Prefabs/UI/DebugTools"), ui.root);
        tools->SetActive(true);
        menu = tools->GetComponentInChildren<DebugMenu>();
        info = tools->GetComponentInChildren<DebugInformation>();
        ui.Frame();
    }
    ~DebugToolsTest() override { Resources::UnloadAll(); }
    bool CameraControlsShown() const {
        return menu->cameraTypeText->gameObject()->activeInHierarchy() &&
               menu->cameraTypeChangeButton->gameObject()->activeInHierarchy();
    }
};

TEST_F(DebugToolsTest, TheShellTypeNamesItsFireTypeAndOnlyTwoOfferCameras) {
    const struct {
        int type;
        const char* text;
        // Types 3, 4 and -1 follow a row with text and cameras, so they also prove that an unknown
        // type clears what the row before left.
        bool cameras;
    } rows[] = {{0, "通常弾", false}, {1, "連射", true}, {2, "散弾銃", true}, {3, "", false}, {4, "", false}, {-1, "", false}};
    for (const auto& r : rows) {
        menu->SetBulletTypeText(r.type);
        EXPECT_EQ(menu->bulletTypeText->text, r.text) << r.type;
        EXPECT_EQ(CameraControlsShown(), r.cameras) << r.type;
        // The string comparison passes even if the font lacks a character, so each glyph is looked
        // up as well.
        for (char32_t c : DecodeUtf8(r.text))
            EXPECT_TRUE(menu->bulletTypeText->resolvedFont().HasCharacter(c)) << "drawn, not a box: " << r.type;
    }
    menu->SetCameraType(2);
    EXPECT_EQ(menu->cameraTypeText->text, "タイプ2");
}

TEST_F(DebugToolsTest, EachButtonRunsItsSlotOncePerPress) {
    int bullets = 0, cameras = 0;
    menu->bulletChangeButtonAction = [&] { ++bullets; };
    menu->cameraChangeButtonAction = [&] { ++cameras; };
    // Type 1 is one of the two that show the camera button; without it the second tap would have
    // nothing to hit.
    menu->SetBulletTypeText(1);
    ui.Frame();
    ui.Tap(UiTestScene::CentreOf(*menu->bulletTypeChangeButton->gameObject()));
    ui.Tap(UiTestScene::CentreOf(*menu->cameraTypeChangeButton->gameObject()));
    EXPECT_EQ(bullets, 1);
    EXPECT_EQ(cameras, 1);
    menu->bulletChangeButtonAction = nullptr;
    ui.Tap(UiTestScene::CentreOf(*menu->bulletTypeChangeButton->gameObject()));  // an empty slot is skipped
    EXPECT_EQ(bullets, 1);
}

TEST_F(DebugToolsTest, TheReadoutShowsTheRateOfTheFrameAtWhichTheSpanRunsOut) {
    // An emptied label makes the next non-empty text proof of a refresh, even when the rate has
    // not changed.
    info->FPS->text = "";
    std::vector<int> refreshed;
    for (int frame = 2; frame <= 91; ++frame) {  // the fixture ran the overlay's first frame
        ui.Frame();
        if (info->FPS->text.empty()) continue;
        refreshed.push_back(frame);
        EXPECT_EQ(info->FPS->text, "FPS:60");
        info->FPS->text = "";
    }
    // Every 30 frames of 1/60 s: the single-precision sum reaches 0.5 in 30 steps, not 31.
    EXPECT_EQ(refreshed, (std::vector<int>{30, 60, 90}));
    // Frame 91 already counts towards this span, so it runs out at the fifteenth step: 1/60 +
    // 15/30 = 0.517 s. The rate is that of the single frame, 1 / (1/30) = 30.
    ui.scene.RunFrames(16, 1.0f / 30.0f);
    EXPECT_EQ(info->FPS->text, "FPS:30");
}

TEST_F(DebugToolsTest, NoTimeOrNoSpanShowsNoRate) {
    // No rate produces this text, so its survival shows that nothing was written.
    info->FPS->text = "FPS:?";
    ui.scene.time().timeScale = 0.0f;
    ui.Frame(60);
    EXPECT_EQ(info->FPS->text, "FPS:?") << "a paused frame has no rate";
    ui.scene.time().timeScale = 1.0f;
    info->fpsUpdateSpanS = 0.0f;
    ui.Frame(10);
    EXPECT_EQ(info->FPS->text, "FPS:?");
}

}  // namespace
}  // namespace tt::test
