#pragma once
// A main scene as the game ships it, built from JSON: the controller with its four managers,
// the cameras, the cannon with its barrel, a backdrop that catches aiming taps, the three
// screen layers, the selection screen, the loading panel, the clear effect and the sounds.
// The sequence is [breakage, target, boss] with two breakage templates and one of each other
// type; the store is a temporary file; random draws are scripted by the test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "game/GetCoinNumEffect.h"
#include "game/SaveStore.h"
#include "platform/analytics/ScopedRecordingAnalytics.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/core/Scene.h"
#include "platform/data/ProjectSettings.h"
#include "platform/data/Resources.h"
#include "platform/storage/Store.h"
#include "ui/BreakTargetNum.h"
#include "ui/BreakegeRatioGauge.h"
#include "ui/MainGameUI.h"
#include "ui/ResultUI.h"
#include "ui/TitleUI.h"

namespace tt::test {

inline constexpr float FRAME = 1.0f / 60.0f;

/// Every analytics event sent while it lives, with the controller's scene at each.
struct RecordingAnalytics : ScopedRecordingAnalytics {
    std::vector<GameManager::Scene> sentIn;
    void Write(const AnalyticsEvent& event) override {
        ScopedRecordingAnalytics::Write(event);
        GameManager* gm = GameManager::Instance();
        sentIn.push_back(gm ? gm->nowScene() : GameManager::Scene::NONE_OR_NUM);
    }
    int Count(AnalyticsEventKind kind, const std::string& name = {}) const {
        int n = 0;
        for (const auto& e : events()) n += e.kind == kind && (name.empty() || e.name.value_or("") == name);
        return n;
    }
};

/// A fresh folder per test, removed afterwards.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("tt_game_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string db() const { return (path / SaveStore::FILE_NAME).string(); }
};

inline std::string StageTemplate(const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "StageData"},
        {"type": "City", "ufo_Space": {"ref": "UFO_Space"}, "fixedPoint": {"ref": "FixedPoint"},
         "lookdownPoint": {"ref": "LookdownPoint"}}],
        "children": [{"name": "UFO_Space"}, {"name": "FixedPoint"}, {"name": "LookdownPoint"},
                     {"name": "Placeholder", "components": [{"type": "InstantBuilding"}]}]})";
}

inline void AddGameTemplates() {
    Resources::AddFromText("Prefabs/Stages/BreakA", StageTemplate("BreakA"));
    Resources::AddFromText("Prefabs/Stages/BreakB", StageTemplate("BreakB"));
    Resources::AddFromText("Prefabs/Stages/TargetA", StageTemplate("TargetA"));
    Resources::AddFromText("Prefabs/Stages/BossA", StageTemplate("BossA"));
    Resources::AddFromText("Prefabs/Buildings/Placeholder", R"({"name": "Placeholder", "components": [{"type": "Building"}]})");
    Resources::AddFromText("Prefabs/Effects/GetCoinNum", R"({"name": "GetCoinNum",
        "components": [{"type": "GetCoinNumEffect", "delayApearMaxFlame": 6, "iconTrans": {"ref": "Icon"},
                        "value": {"ref": "Value"}},
                       {"type": "AudioSource", "playOnAwake": false},
                       {"type": "RigidBody", "isKinematic": true, "useGravity": false}],
        "children": [{"name": "Icon"}, {"name": "Value", "components": [{"type": "TextMesh3D"}]}]})");
}

/// The main scene; `controllerExtra` adds fields to the GameManager entry.
inline std::string MainSceneJson(const std::string& controllerExtra = {}) {
    return R"({"objects": [
  {"name": "GameManager", "components": [
    {"type": "GameManager",
     "stageTypes": ["BREAKEGE_RATIO_STAGE", "SNIPE_TARGET_STAGE", "BOSS_STAGE"],
     "clearQuota": [40, 3, 1], "clearRewardCoin": [100, 150, 1000],
     "maxHaveCoin": 999999,
     "mainCamera": {"ref": "MainCamera"}, "cannon": {"ref": "Cannon"},
     "targetPointCamera": {"ref": "TargetPointCamera"}, "uiManager": {"ref": "UI"},
     "clearEffectParticles": {"ref": "ClearEffect"}, "choisedFireUI": {"ref": "ChoisedFireUI"},
     "choisedFireUICamera": {"ref": "ChoisedFireUICamera"}, "loadingPanel": {"ref": "LoadingPanel"},
     "gameStartAudio": {"ref": "GameStartAudio"},
     "getCoinNumPrefab": {"template": "Prefabs/Effects/GetCoinNum"})" +
           controllerExtra + R"(},
    {"type": "StageDataLoader",
     "breakegeRatioStageDatas": [{"template": "Prefabs/Stages/BreakA"}, {"template": "Prefabs/Stages/BreakB"}],
     "snipeTargetStageDatas": [{"template": "Prefabs/Stages/TargetA"}],
     "bossStageDatas": [{"template": "Prefabs/Stages/BossA"}]},
    {"type": "FireTypeManager", "fireTypeList": ["STANDARD", "RAPID_FIRE", "RADIAL_FIRE", "PIERECE"],
     "nameList": ["Standard", "Rapid", "Radial", "Pierce"], "getedClearNumList": [0, 1, 2, 3],
     "speedRatioList": [1.0, 0.8, 0.9, 1.2]},
    {"type": "LevelUpManager", "getCoinOneLevelValue": 0.1, "additionalShellsOneLevelValue": 1},
    {"type": "SkyBoxManager", "brightness": [1, 1, 0.5], "reflectedPower": [1, 1, 0.5], "isNightSkyBox": [false, false, true]}
  ]},
  {"name": "MainCamera", "position": [0, 5, -10], "components": [{"type": "Camera"}, {"type": "FollowingCamera"}]},
  {"name": "Cannon", "components": [{"type": "Cannon", "initRemainingShells": 3,
     "followingCamera": {"ref": "MainCamera"}, "gunBarrel": {"ref": "Cannon/Barrel"},
     "fireInitPos": {"ref": "Cannon/Barrel/FireInitPos"}}],
   "children": [{"name": "Barrel", "children": [{"name": "FireInitPos", "position": [0, 0, 1]}]}]},
  {"name": "Backdrop", "layer": "ShellsDeleteSpaceAndBackTouchAria", "position": [0, 5, 40],
   "components": [{"type": "BoxCollider", "size": [200, 100, 1]}]},
  {"name": "TargetPointCamera"},
  {"name": "ChoisedFireUICamera"},
  {"name": "UI", "components": [{"type": "UIManager", "titleUI": {"ref": "UI/Title"},
     "maingameUI": {"ref": "UI/MainGame"}, "resultUI": {"ref": "UI/Result"}}],
   "children": [
    {"name": "Title", "components": [{"type": "TitleUI", "choisedFireUI": {"ref": "ChoisedFireUI"}}]},
    {"name": "MainGame", "components": [{"type": "MainGameUI", "gauge": {"ref": "UI/MainGame/Gauge"},
       "breakTargetNumUI": {"ref": "UI/MainGame/TargetNum"}, "getCoinText": "COINS 0"}],
     "children": [{"name": "Gauge", "components": [{"type": "BreakegeRatioGauge"}]},
                  {"name": "TargetNum", "components": [{"type": "BreakTargetNum"}]}]},
    {"name": "Result", "components": [{"type": "ResultUI", "clearUI": {"ref": "UI/Result/Clear"},
       "failledUI": {"ref": "UI/Result/Failled"}, "bossUI": {"ref": "UI/Result/Boss"},
       "breakegeRatioGauge": {"ref": "UI/Result/Gauge"}, "breakTargetNumUI": {"ref": "UI/Result/TargetNum"}}],
     "children": [{"name": "Clear"}, {"name": "Failled"}, {"name": "Boss"},
                  {"name": "Gauge", "components": [{"type": "BreakegeRatioGauge"}]},
                  {"name": "TargetNum", "components": [{"type": "BreakTargetNum"}]}]}
   ]},
  {"name": "ChoisedFireUI", "components": [{"type": "ChoisedFireUI"}]},
  {"name": "LoadingPanel", "active": false},
  {"name": "ClearEffect", "active": false, "components": [{"type": "AudioSource", "playOnAwake": false}]},
  {"name": "GameStartAudio", "components": [{"type": "AudioSource", "playOnAwake": false}]}
]})";
}

/// Draws the test decides: queued values first, then the fallback.
struct ScriptedRandom {
    std::deque<float> values;
    std::deque<int> ranges;
    float valueFallback = 1.0f;  // no UFO unless a test asks
    int valueDraws = 0;
    int rangeDraws = 0;

    void Install() {
        GameRandom::Script(
            [this] {
                ++valueDraws;
                if (values.empty()) return valueFallback;
                float v = values.front();
                values.pop_front();
                return v;
            },
            [this](int min, int maxExclusive) {
                ++rangeDraws;
                if (maxExclusive <= min) return min;
                // Past the queue, walk the range so a redraw always finds another value.
                int v = ranges.empty() ? min + (rangeDraws % (maxExclusive - min)) : ranges.front();
                if (!ranges.empty()) ranges.pop_front();
                return v < maxExclusive ? v : min;
            });
    }
};

// Members are public so table rows (lambdas taking the fixture) can drive it.
class GameFixture : public ::testing::Test {
public:
    TempDir dir;
    ScriptedRandom random;
    RecordingAnalytics analytics;
    std::unique_ptr<Scene> scene;
    GameManager* gm = nullptr;

    GameFixture() {
        // The game's tags and layers: aiming casts against "Building" and the backdrop's layer.
        ProjectSettings::Get().Load(std::string(TT_TEST_DATA_DIR) + "/../../assets/ProjectSettings.json");
        SaveStore::OpenFile(dir.db());
        random.Install();
        GetCoinNumEffect::nowPlayAudioList.clear();
        Input::multiTouchEnabled = true;
        AudioSystem::SetBackendFactory(NullAudioBackend::Make);
        AudioListener::SetVolume(1.0f);
        AddGameTemplates();
        Resources::Load("Prefabs/Effects/GetCoinNum")->GetComponent<AudioSource>()->SetClip(Tone());
    }

    /// One second of sound, long enough to overlap.
    static std::shared_ptr<AudioClip> Tone() {
        return AudioClip::FromSamples("tone", std::vector<int16_t>(44100, 1000), 1, 44100);
    }

    ~GameFixture() override {
        scene.reset();
        ProjectSettings::Get().Reset();
        Resources::UnloadAll();
        SaveStore::Close();
        GameRandom::ClearScript();
        AudioSystem::SetBackendFactory({});
        GetCoinNumEffect::nowPlayAudioList.clear();
    }

    /// Loads the main scene without running a frame: the controller has had its creation call.
    void Load(const std::string& controllerExtra = {}) {
        scene = std::make_unique<Scene>("MainGame");
        ASSERT_TRUE(LoadSceneFromText(*scene, MainSceneJson(controllerExtra), "MainGame.json"));
        gm = GameManager::Instance();
        ASSERT_NE(gm, nullptr);
        for (AudioSource* source : scene->FindObjectsOfType<AudioSource>(true)) source->SetClip(Tone());
    }

    /// Loads and runs the first frame: start-up done, the title shown with a stage under it.
    void Boot(const std::string& controllerExtra = {}) {
        Load(controllerExtra);
        Frames(1);
    }

    void Frames(int n) { scene->RunFrames(n, FRAME); }
    /// Runs frames until `done` holds (true) or `maxFrames` have passed (false).
    template <class Pred>
    bool RunUntil(Pred done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    void Seconds(float s) { Frames(static_cast<int>(s / FRAME) + 2); }

    Store& store() { return SaveStore::Get(); }
    MainGameUI& hud() { return *gm->uiManager->main(); }
    ResultUI& result() { return *gm->uiManager->result(); }
    TitleUI& title() { return *gm->uiManager->title(); }
    GameObject* Find(const std::string& name) { return scene->Find(name); }

    /// Writes entries as an earlier run left them, then reopens the game's store on the file.
    void Seed(const std::function<void(Store&)>& write) {
        SaveStore::Close();
        Store earlier;
        ASSERT_TRUE(earlier.Open(dir.db()));
        write(earlier);
        ASSERT_TRUE(earlier.Flush());
        earlier.Close();
        SaveStore::OpenFile(dir.db());
    }

    /// The file as another program sees it.
    Store OnDisk() {
        Store s;
        EXPECT_TRUE(s.Open(dir.db()));
        return s;
    }

    /// Title → selection → main game, then the frame in which the stage starts.
    void StartGame() {
        gm->choisedFireUI->OnGameStartButton();
        Frames(1);
    }

    /// The cannon reports the end of a shot and the view time passes.
    void EndShotAndWatch() {
        hud().OnFireButton();
        gm->cannon->fireEndedAction();
        Seconds(gm->minTimeLookingCity);
    }

    /// A breakage city with `all` blocks of which `broken` count as broken.
    void SetBlocks(int all, int broken) {
        gm->city->allBlockNum = all;
        gm->city->breakedBlockNum = broken;
    }
};

}  // namespace tt::test
