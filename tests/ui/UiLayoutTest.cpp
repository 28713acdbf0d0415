// The screens' templates as a designer leaves them: they load cleanly, every 2D object is on
// the "UI" layer, touch targets are big enough and on screen at the phone shapes the game
// meets, labels are readable and their texts fit, and things stack in the intended order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../platform/ui/UiTestScene.h"
#include "game/GameManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/data/ProjectSettings.h"
#include "platform/data/Resources.h"
#include "platform/ui/Utf8.h"
#include "ui/ProgressCondtionUI.h"

namespace tt::test {
namespace {

using log::ScopedLogCapture;

const std::string ASSETS = std::string(TT_TEST_DATA_DIR) + "/../../assets";

/// Shapes of the windows the screens must work in: 9:16, 9:19.5 and 3:4.
const Vec2 WINDOWS[] = {{1080, 1920}, {1080, 2340}, {1440, 1920}};

/// Full-screen blockers and panel backgrounds: the images that swallow touches on purpose.
const char* const BLOCKERS[] = {"Footer", "Header", "Dim", "TouchSuppress", "Panel", "NormalStagePanel", "Boss",
                                "CheckDialog", "RestartCheck", "RewardUI", "ChoisedFireUI", "NewFireTypeUI"};

// Sets up the shipped assets for pictures, sounds and project settings, and undoes it afterwards
// so that other tests in the same process find the sound root and settings they expect.
struct UiLayoutTest : ::testing::Test {
    UiLayoutTest() {
        Resources::SetRoot(ASSETS);
        AudioClip::SetAssetRoot(ASSETS);
        ProjectSettings::Get().Load(ASSETS + "/ProjectSettings.json");
    }
    ~UiLayoutTest() override {
        Resources::UnloadAll();
        ProjectSettings::Get().Reset();
        AudioClip::SetAssetRoot(previousSoundRoot);
    }
    // Member initialisers run before the constructor's body, so this holds the root as it was
    // before SetAssetRoot replaces it there.
    std::string previousSoundRoot = AudioClip::assetRoot();
    // Read from the folder and not from a fixed list, so a template that is added later falls
    // under the rules below by itself.
    static std::vector<std::string> Templates() { return Resources::List("Prefabs/UI"); }

    /// A live copy of `path` on a canvas of the window `ui` stands for, every part shown and
    /// every track at its resting height.
    static GameObject* Everything(UiTestScene& ui, const std::string& path) {
        const GameObject& original = *Resources::Load(path);
        // A template with a canvas of its own (the root of every screen) is a root canvas.
        GameObject* copy = ui.scene.Instantiate(original, original.GetComponent<Canvas>() ? nullptr : ui.root);
        // Hidden panels are switched on too, since their buttons and labels have to meet the same
        // rules once they appear.
        copy->ForEachInTree([](GameObject& go) { go.SetActive(true); });
        for (ProgressCondtionUI* track : copy->GetComponentsInChildren<ProgressCondtionUI>(true))
            track->transform().SetLocalPosition({0, track->defaultHeight, 0});
        // Rectangles are read straight after this call, without a frame in between, so the layout
        // is forced here, after the parts have been activated and moved.
        ui.ui().LayoutNow();
        return copy;
    }
    static bool IsBlocker(const GameObject& go) {
        return std::any_of(std::begin(BLOCKERS), std::end(BLOCKERS), [&](const char* n) { return go.name == n; });
    }
};

TEST_F(UiLayoutTest, EveryTemplateLoadsAndTheComposedScreensComeUpWithoutAnErrorLine) {
    const std::vector<std::string> all = Templates();
    // The loop further down covers whatever the folder holds and would not notice a screen that
    // had gone from it. These names are therefore asked for one by one.
    for (const char* screen : {"UIRoot", "MainGameUI", "PowerUpButton", "BreakegeRatioGauge", "BreakTargetNum",
                               "ProgressCondtionUI", "ResultUI", "NewFireTypeUI", "TitleUI", "RewardUI", "ChoisedFireUI",
                               "CheckDialog", "SoundButton", "DebugTools"})
        EXPECT_NE(std::find(all.begin(), all.end(), std::string("Prefabs/UI/") + screen), all.end()) << screen;
    for (const std::string& path : all) {
        // A fresh capture for each template ties an error line to the path that caused it.
        ScopedLogCapture capture;
        EXPECT_NE(Resources::Load(path), nullptr) << path;
        EXPECT_TRUE(capture.errors().empty()) << path << ": " << capture.errors().front();
    }
    // Screens refer to one another (the title to the selection): they are checked together, as
    // the main scene holds them.
    ScopedLogCapture capture;
    UiTestScene ui;
    GameObject* root = ui.scene.Instantiate(*Resources::Load("Prefabs/UI/UIRoot"));
    // These two are switched on by hand so that they come up as well, and the frame that follows
    // gives the whole tree a chance to report errors.
    for (const char* screen : {"ChoisedFireUI", "DebugTools"}) root->transform.Find(screen)->gameObject().SetActive(true);
    ui.Frame();
    EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();
}

TEST_F(UiLayoutTest, EveryTwoDimensionalObjectIsOnTheUiLayer) {
    const int uiLayer = ProjectSettings::Get().NameToLayer("UI");
    for (const std::string& path : Templates())
        Resources::Load(path)->ForEachInTree([&](GameObject& go) { EXPECT_EQ(go.layer, uiLayer) << path << ": " << go.name; });
}

TEST_F(UiLayoutTest, TouchTargetsAreBigEnoughAndOnScreenAtEveryShape) {
    for (Vec2 window : WINDOWS) {
        for (const std::string& path : Templates()) {
            // A new scene for each pair of window and template keeps one layout from influencing
            // the next.
            UiTestScene ui(static_cast<int>(window.x), static_cast<int>(window.y));
            GameObject* copy = Everything(ui, path);
            // Screen rectangles are in pixels, while the minimum size is meant in canvas units, so
            // sizes are divided by this factor. At a factor of 1.5, a button 198 pixels wide
            // counts as 132 units.
            const float k = ui.canvas->scaleFactor();
            for (Button* b : copy->GetComponentsInChildren<Button>(true)) {
                const Rect r = RectTransform::Of(*b->gameObject())->screenRect();
                const std::string where = path + ": " + b->gameObject()->name + " at " + std::to_string(window.x) + "x" +
                                          std::to_string(window.y);
                // A button that covers the window, give or take a pixel, is excused from the size
                // rule, but it still has to stay inside the window like the others.
                const bool fullScreen = r.width >= window.x - 1 && r.height >= window.y - 1;
                if (!fullScreen) {
                    EXPECT_GE(r.width / k, 132.0f - 0.01f) << where;
                    EXPECT_GE(r.height / k, 132.0f - 0.01f) << where;
                }
                // The edges are compared in pixels, with half a pixel of slack for rounding in the
                // layout.
                EXPECT_GE(r.x, -0.5f) << where;
                EXPECT_GE(r.y, -0.5f) << where;
                EXPECT_LE(r.x + r.width, window.x + 0.5f) << where;
                EXPECT_LE(r.y + r.height, window.y + 0.5f) << where;
            }
        }
    }
}

TEST_F(UiLayoutTest, LabelsAreReadableAndTheirTextsFit) {
    for (const std::string& path : Templates()) {
        UiTestScene ui;
        GameObject* copy = Everything(ui, path);
        for (Text* label : copy->GetComponentsInChildren<Text>(true)) {
            const std::string where = path + ": " + label->gameObject()->name;
            EXPECT_GE(label->fontSize, 40) << where;
            EXPECT_FALSE(label->raycastTarget) << where << ": a label never takes a touch";
            // The longest texts the game writes into its labels.
            const GameObject* parent = label->gameObject()->parent();
            // A label at the top of its template has no parent, and an empty name then matches
            // none of the owner rules.
            const std::string owner = parent ? parent->name : "";
            if (owner.find("Coin") != std::string::npos || owner.find("Balance") != std::string::npos)
                label->text = "9999999";  // the balance's cap
            if (owner == "Shells") label->text = "99";
            // rfind with position 0 looks for the prefix at the start only. The replacements run
            // in sequence, so where a label fits several of them the last one stands.
            if (label->text.rfind("Lvl", 0) == 0 || label->gameObject()->name == "Level") label->text = "Lvl 99";
            if (label->gameObject()->name == "Cost") label->text = "9900";
            if (owner == "LeftBar") label->text = "Radial Fire";
            const Rect box = RectTransform::Of(*label->gameObject())->rect();
            // Text that may overflow isn't wrapped to its box, so its natural width is what has to
            // fit, with one unit of tolerance.
            if (label->horizontalOverflow == HorizontalWrapMode::Overflow) {
                EXPECT_LE(label->preferredWidth(), box.width + 1.0f) << where << " \"" << label->text << "\"";
            } else {
                const TextLayoutResult& laid = label->GetLayout(1.0f);
                size_t letters = 0;
                // Letters are counted as code points, not bytes, so a Japanese character counts
                // once. Spaces are left out and need no glyph: "Radial Fire" has 11 characters and
                // asks for at least 10 glyphs.
                for (char32_t c : DecodeUtf8(label->text)) letters += c != U' ';
                EXPECT_GE(laid.glyphs.size(), letters) << where << ": nothing cut off";
                EXPECT_LE(laid.size.x, box.width + 1.0f) << where;
            }
        }
    }
}

TEST_F(UiLayoutTest, DecorationTakesNoTouchesAndBlockersDo) {
    for (const std::string& path : Templates()) {
        Resources::Load(path)->ForEachInTree([&](GameObject& go) {
            const Image* image = go.GetComponent<Image>();
            // Images that ignore touches are of no interest here. One that takes them must either
            // belong to a control or be a known blocker, otherwise it would swallow taps meant for
            // what lies beneath.
            if (!image || !image->raycastTarget) return;
            EXPECT_TRUE(go.GetComponent<Selectable>() || IsBlocker(go)) << path << ": " << go.name << " takes touches";
        });
    }
}

TEST_F(UiLayoutTest, ScreensStackInTheirDrawingOrder) {
    // Siblings are drawn in index order, later ones on top, so the indexes must rise strictly
    // along the list. Other children may stand in between. A name that isn't found ends the check
    // of that one template, because a fatal assertion returns from the lambda, and the next call
    // still runs.
    auto order = [](const char* path, std::vector<const char*> names) {
        const GameObject* root = Resources::Load(path);
        // Starts below the first valid index, so a child at 0 is accepted.
        int last = -1;
        for (const char* n : names) {
            const Transform* t = root->transform.Find(n);
            ASSERT_NE(t, nullptr) << path << ": " << n;
            EXPECT_GT(t->gameObject().siblingIndex(), last) << path << ": " << n << " is drawn too early";
            last = t->gameObject().siblingIndex();
        }
    };
    order("Prefabs/UI/MainGameUI", {"TouchAria", "Footer", "PowerUpButtons", "LeftBar", "RightBar", "FireButton",
                                    "Shells", "Gauge", "TargetNum", "Header", "TitleButton", "CoinPill", "TapToNext",
                                    "RestartCheck", "TouchSuppress", "ProgressHolder"});
    order("Prefabs/UI/ResultUI", {"NormalStagePanel", "Boss", "TouchSuppress", "ProgressHolder", "NewFireTypeUI"});
}

TEST_F(UiLayoutTest, TheTracksHaveOneIconPerStageOfTheShippedSequence) {
    // A default-constructed controller carries the shipped stage list, so a stage added there
    // without an icon in both templates fails here.
    GameManager defaults;
    const size_t stages = defaults.stageTypes.size();
    for (const char* path : {"Prefabs/UI/MainGameUI", "Prefabs/UI/ResultUI"}) {
        ProgressCondtionUI* track = Resources::Load(path)->GetComponentInChildren<ProgressCondtionUI>(true);
        ASSERT_NE(track, nullptr) << path;
        EXPECT_EQ(track->stageIcon.size(), stages) << path;
    }
}

TEST_F(UiLayoutTest, TheShippedSequenceEndsOnItsOnlyBossWithQuotasTheRowCanShow) {
    GameManager defaults;
    const auto& types = defaults.stageTypes;
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.back(), City::StageType::BOSS_STAGE);
    // Together with the check of the last entry, a count of one rules out a boss anywhere earlier
    // in the sequence.
    EXPECT_EQ(std::count(types.begin(), types.end(), City::StageType::BOSS_STAGE), 1);
    // A fatal check, because the loop below uses one index for both lists.
    ASSERT_EQ(defaults.clearQuota.size(), types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        // Ratio stages state their quota as a share and not as a number of targets, so the limit
        // of 10 applies to the other stages.
        if (types[i] != City::StageType::BREAKEGE_RATIO_STAGE) {
            EXPECT_LE(defaults.clearQuota[i], 10) << i;
        }
    }
}

}  // namespace
}  // namespace tt::test
