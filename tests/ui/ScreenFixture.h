#pragma once
// The main scene with the game's screens as they ship: the controller and its managers from
// the controller's fixture, the shipped stage sequence, and the 2D layer built from the UI
// templates under assets/Resources/Prefabs/UI. Taps go through the input path (the window's
// way in) at a window size the test picks.
#include <string>

#include "../game/GameFixture.h"
#include "platform/input/Input.h"
#include "platform/input/InputInjector.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Screen.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/RectTransform.h"
#include "ui/MainGameUI.h"
#include "ui/ResultUI.h"
#include "ui/UIManager.h"
#include "ui/UiMotion.h"

namespace tt::test {

inline std::string AssetsDir() { return std::string(TT_TEST_DATA_DIR) + "/../../assets"; }

/// The main scene; `controllerExtra` adds fields to the GameManager entry, `hudExtra` to the
/// HUD's MainGameUI entry.
inline std::string ScreensSceneJson(const std::string& controllerExtra = {}) {
    return R"({"objects": [
  {"name": "GameManager", "components": [
    {"type": "GameManager", "maxHaveCoin": 9999999,
     "mainCamera": {"ref": "MainCamera"}, "cannon": {"ref": "Cannon"},
     "targetPointCamera": {"ref": "TargetPointCamera"}, "uiManager": {"ref": "UI"},
     "clearEffectParticles": {"ref": "ClearEffect"}, "choisedFireUI": {"ref": "UI/ChoisedFireUI"},
     "choisedFireUICamera": {"ref": "ChoisedFireUICamera"}, "loadingPanel": {"ref": "LoadingPanel"},
     "gameStartAudio": {"ref": "GameStartAudio"},
     "getCoinNumPrefab": {"template": "Prefabs/Effects/GetCoinNum"})" +
           controllerExtra + R"(},
    {"type": "StageDataLoader",
     "breakegeRatioStageDatas": [{"template": "Prefabs/Stages/BreakA"}, {"template": "Prefabs/Stages/BreakB"}],
     "snipeTargetStageDatas": [{"template": "Prefabs/Stages/TargetA"}],
     "bossStageDatas": [{"template": "Prefabs/Stages/BossA"}]},
    {"type": "FireTypeManager", "fireTypeList": ["STANDARD", "RAPID_FIRE", "RADIAL_FIRE", "PIERECE"],
     "nameList": ["Standard", "Rapid Fire", "Radial Fire", "Pierce"], "getedClearNumList": [0, 1, 2, 3],
     "speedRatioList": [1.0, 0.8, 0.9, 1.2]},
    {"type": "LevelUpManager", "getCoinOneLevelValue": 0.1, "additionalShellsOneLevelValue": 1,
     "powerCost": 100, "powerMaxLevel": 10, "blastCost": 120, "blastMaxLevel": 10,
     "coinGetCost": 150, "coinGetMaxLevel": 10},
    {"type": "SkyBoxManager", "brightness": [1, 1, 1, 1, 1, 0.5], "reflectedPower": [1, 1, 1, 1, 1, 0.5],
     "isNightSkyBox": [false, false, false, false, false, true]}
  ]},
  {"name": "MainCamera", "tag": "MainCamera", "position": [0, 5, -10],
   "components": [{"type": "Camera"}, {"type": "FollowingCamera"}]},
  {"name": "Cannon", "components": [{"type": "Cannon", "initRemainingShells": 3,
     "followingCamera": {"ref": "MainCamera"}, "gunBarrel": {"ref": "Cannon/Barrel"},
     "fireInitPos": {"ref": "Cannon/Barrel/FireInitPos"}}],
   "children": [{"name": "Barrel", "children": [{"name": "FireInitPos", "position": [0, 0, 1]}]}]},
  {"name": "Backdrop", "layer": "ShellsDeleteSpaceAndBackTouchAria", "position": [0, 5, 40],
   "components": [{"type": "BoxCollider", "size": [200, 100, 1]}]},
  {"name": "TargetPointCamera"},
  {"name": "ChoisedFireUICamera"},
  {"template": "Prefabs/UI/UIRoot", "name": "UI"},
  {"name": "CannonRing", "position": [0, -100, 0], "components": [{"type": "ChoisedFireCannons", "radius": 3,
     "animDuration": 0.4, "cannonList": [{"ref": "CannonRing/Cannon0"}, {"ref": "CannonRing/Cannon1"},
     {"ref": "CannonRing/Cannon2"}, {"ref": "CannonRing/Cannon3"}]}],
   "children": [{"name": "Cannon0", "rotation": [0, 30, 0], "children": [{"name": "Muzzle"}]},
                {"name": "Cannon1", "rotation": [0, 30, 0], "children": [{"name": "Muzzle"}]},
                {"name": "Cannon2", "rotation": [0, 30, 0], "children": [{"name": "Muzzle"}]},
                {"name": "Cannon3", "rotation": [0, 30, 0], "children": [{"name": "Muzzle"}]}]},
  {"name": "LoadingPanel", "active": false},
  {"name": "ClearEffect", "active": false, "components": [{"type": "AudioSource", "playOnAwake": false}]},
  {"name": "GameStartAudio", "components": [{"type": "AudioSource", "playOnAwake": false}]}
]})";
}

class ScreenFixture : public GameFixture {
public:
    ScreenFixture() {
        Resources::SetRoot(AssetsDir());
        // The UI templates name the shipped sounds.
        AudioClip::SetAssetRoot(AssetsDir());
        Input::Reset();
    }
    ~ScreenFixture() override {
        Input::Reset();
        Screen::Reset();
        AudioClip::SetAssetRoot(previousSoundRoot_);
    }
    /// The scene goes while the test's own members live: hiding widgets on the way out calls
    /// back into them (a gauge delivers its animation's end).
    void TearDown() override { scene.reset(); }

    /// Loads the screens' main scene at a window of `width` x `height` and runs its first frame.
    void BootScreens(const std::string& controllerExtra = {}, int width = 1080, int height = 1920) {
        Screen::SetSize(width, height);
        scene = std::make_unique<Scene>("MainGame");
        ASSERT_TRUE(LoadSceneFromText(*scene, ScreensSceneJson(controllerExtra), "MainGame.json"));
        scene->System<InputSystem>();
        gm = GameManager::Instance();
        ASSERT_NE(gm, nullptr);
        for (AudioSource* source : scene->FindObjectsOfType<AudioSource>(true)) source->SetClip(Tone());
        Frames(1);
    }

    /// A tap through the input path at a window pixel: down in one frame, up in the next.
    void TapAt(Vec2 pixels) {
        InputInjector::TouchDown(7, pixels);
        Frames(1);
        InputInjector::TouchUp(7, pixels);
        Frames(1);
    }
    /// A tap on the centre of an element.
    void TapOn(const GameObject& go) { TapAt(RectTransform::Of(go)->screenRect().center()); }

    /// The element at `path` under the HUD ("Footer/ToPowerUpButton"), or null.
    GameObject* HudPart(const std::string& path) {
        Transform* t = hud().transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    template <class T>
    T* HudPart(const std::string& path) {
        GameObject* go = HudPart(path);
        return go ? go->GetComponent<T>() : nullptr;
    }

    TweenSystem& tweens() { return scene->System<TweenSystem>(); }

    /// The element at `path` under the result screen, or null.
    template <class T = GameObject>
    T* ResultPart(const std::string& path) {
        Transform* t = result().transform().Find(path);
        if constexpr (std::is_same_v<T, GameObject>)
            return t ? &t->gameObject() : nullptr;
        else
            return t ? t->gameObject().GetComponent<T>() : nullptr;
    }

private:
    std::string previousSoundRoot_ = AudioClip::assetRoot();
};

}  // namespace tt::test
