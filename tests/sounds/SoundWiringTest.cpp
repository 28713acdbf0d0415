// The shipped scene and templates against the sound set: every sound source names one of the
// game's sounds, looping and waking the way that sound was made for, and each game event's
// source holds the sound made for that event.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SoundSet.h"
#include "city/Building.h"
#include "city/UFO.h"
#include "game/GameManager.h"
#include "game/SaveStore.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Scene.h"
#include "platform/data/ProjectSettings.h"
#include "platform/data/Resources.h"
#include "ui/ChoisedFireUI.h"
#include "ui/MainGameUI.h"
#include "ui/NewFireTypeUI.h"
#include "ui/PowerUpButton.h"
#include "ui/ResultUI.h"
#include "ui/RewardCoin.h"
#include "ui/TitleUI.h"
#include "weapons/Cannon.h"
#include "weapons/RapidFireShells.h"
#include "weapons/Shells.h"
#include "weapons/ShotGunShells.h"

namespace tt::test {
namespace {

namespace fs = std::filesystem;

/// Game sounds no shipped part can play yet: the scrolling fire-type strip that has one is on no
/// shipped screen.
const std::set<std::string> WITHOUT_HOOK = {"select_scroll"};

const soundgen::SoundRecipe* Recipe(const std::string& name) {
    for (const auto& recipe : soundgen::SoundSet())
        if (name == recipe.name) return &recipe;
    return nullptr;
}

/// "fire" for a source playing sounds/fire.wav; "" without a clip, "?<path>" for a clip that
/// is not one of the game's sounds.
std::string SoundName(const AudioSource* source) {
    if (!source || !source->clip()) return {};
    const fs::path path = source->clip()->path();
    const std::string name = path.stem().string();
    if (path.parent_path().filename() != "sounds" || path.extension() != ".wav" || !Recipe(name))
        return "?" + source->clip()->path();
    return name;
}

std::string Where(const GameObject* go) {
    std::string path;
    for (; go; go = go->parent()) path = "/" + go->name + path;
    return path;
}

class SoundWiringTest : public ::testing::Test {
public:
    fs::path store = fs::temp_directory_path() / ("tt_sound_wiring_" + std::to_string(::getpid()) + ".db");
    std::unique_ptr<Scene> scene;
    GameManager* gm = nullptr;

    SoundWiringTest() {
        Resources::UnloadAll();
        Resources::SetRoot(TT_ASSET_DIR);
        AudioClip::SetAssetRoot(TT_ASSET_DIR);
        ProjectSettings::Get().Load(std::string(TT_ASSET_DIR) + "/ProjectSettings.json");
        SaveStore::OpenFile(store.string());
        AudioSystem::SetBackendFactory(NullAudioBackend::Make);
        AudioListener::SetVolume(1.0f);
    }
    ~SoundWiringTest() override {
        scene.reset();
        Resources::UnloadAll();
        ProjectSettings::Get().Reset();
        SaveStore::Close();
        AudioSystem::SetBackendFactory({});
        std::error_code ec;
        fs::remove(store, ec);
    }

    /// The main scene after its first frame, when every part has found its sound sources.
    void Boot() {
        scene = std::make_unique<Scene>("MainGame");
        Scene::SetActive(scene.get());
        ASSERT_TRUE(LoadScene(*scene, "MainGame"));
        gm = GameManager::Instance();
        ASSERT_NE(gm, nullptr);
        scene->RunFrames(1, 1.0f / 60.0f);
    }

    /// Every template path under Resources/, folders included; material files are not trees.
    static std::vector<std::string> TemplatePaths() {
        std::vector<std::string> paths;
        const fs::path root = fs::path(TT_ASSET_DIR) / "Resources";
        for (const auto& e : fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink)) {
            if (!e.is_regular_file() || e.path().extension() != ".json") continue;
            const fs::path rel = e.path().lexically_relative(root).replace_extension();
            if (rel.parent_path().filename() == "Materials") continue;
            paths.push_back(rel.generic_string());
        }
        return paths;
    }
};

/// Checks one source against the sound set; adds the sound it plays to `used`.
void CheckSource(const std::string& where, const AudioSource& source, std::set<std::string>& used) {
    const std::string name = SoundName(&source);
    if (name.empty() || name[0] == '?') {
        ADD_FAILURE() << where << ": " << (name.empty() ? "no clip, so it plays nothing" : name.substr(1) + " is not one of assets/sounds");
        return;
    }
    EXPECT_TRUE(source.clip()->loaded()) << where << ": " << name << " does not load";
    const bool loops = Recipe(name)->loops;
    EXPECT_EQ(source.loop(), loops) << where << ": " << name
                                    << (loops ? " is made to loop and would fall silent" : " is a one-shot and would never end");
    // A one-shot that also plays on waking sounds twice when its screen opens and plays it.
    EXPECT_EQ(source.playOnAwake(), loops) << where << ": " << name;
    EXPECT_GT(source.volume(), 0.0f) << where;
    used.insert(name);
}

TEST_F(SoundWiringTest, EveryShippedSourcePlaysAGameSoundTheWayItWasMade) {
    std::set<std::string> used;
    int checked = 0;
    // Each template is checked as soon as it loads: loading the next may replace what it shares.
    for (const std::string& path : TemplatePaths()) {
        GameObject* root = Resources::Load(path);
        if (!root) continue;
        for (AudioSource* source : root->GetComponentsInChildren<AudioSource>(true)) {
            CheckSource(path + ": " + Where(source->gameObject()), *source, used);
            ++checked;
        }
    }
    ASSERT_NO_FATAL_FAILURE(Boot());
    for (AudioSource* source : scene->FindObjectsOfType<AudioSource>(true)) {
        CheckSource("scene MainGame: " + Where(source->gameObject()), *source, used);
        ++checked;
    }
    ASSERT_GT(checked, 0);

    for (const auto& recipe : soundgen::SoundSet()) {
        if (WITHOUT_HOOK.count(recipe.name))
            EXPECT_FALSE(used.count(recipe.name)) << recipe.name << " is played now: drop it from WITHOUT_HOOK";
        else
            EXPECT_TRUE(used.count(recipe.name)) << recipe.name << " (" << recipe.use << ") is played by no source";
    }
}

/// The blast a shell template's explosions make.
AudioSource* BlastOf(const Ref<GameObject>& shells) {
    if (!shells) return nullptr;
    const Shells* shell = shells->GetComponent<Shells>();
    if (!shell) {
        const Ref<GameObject>* inner = nullptr;
        if (const auto* rapid = shells->GetComponent<RapidFireShells>()) inner = &rapid->shellsPrefab;
        if (const auto* shotgun = shells->GetComponent<ShotGunShells>()) inner = &shotgun->shellsPrefab;
        shell = inner && *inner ? (*inner)->GetComponent<Shells>() : nullptr;
    }
    return shell && shell->explosionPrefab ? shell->explosionPrefab->GetComponent<AudioSource>() : nullptr;
}

template <class T>
T* Only(Scene& scene) {
    auto all = scene.FindObjectsOfType<T>(true);
    return all.empty() ? nullptr : all.front();
}

/// The source on the object `ref` names (an object or one of its components).
template <class T>
AudioSource* SourceOn(const Ref<T>& ref) {
    return ref ? ref->template GetComponent<AudioSource>() : nullptr;
}

TEST_F(SoundWiringTest, EachEventsSourceHoldsTheSoundMadeForIt) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    Cannon* cannon = gm->cannon.get();
    ASSERT_NE(cannon, nullptr);
    auto* hud = Only<MainGameUI>(*scene);
    auto* title = Only<TitleUI>(*scene);
    auto* result = Only<ResultUI>(*scene);
    auto* selection = Only<ChoisedFireUI>(*scene);
    auto* newFireType = Only<NewFireTypeUI>(*scene);
    ASSERT_TRUE(hud && title && result && selection && newFireType);
    RewardCoin* titleCoins = title->GetComponent<RewardCoin>();
    ASSERT_NE(titleCoins, nullptr);
    const UFO* ufo = Resources::Load<UFO>("Prefabs/UFO/UFO");
    ASSERT_NE(ufo, nullptr);

    struct Event {
        const char* what;
        const char* sound;
        std::function<AudioSource*()> source;
    };
    const Event events[] = {
        {"main-game entry", "game_start", [&] { return gm->gameStartAudio.get(); }},
        {"stage cleared", "clear_jingle", [&] { return gm->gameClearAudio.get(); }},
        {"cannon fires", "fire", [&] { return cannon->fireAudio.get(); }},
        {"standard and pierce shells", "blast_medium", [&] { return BlastOf(cannon->shellsPrefab); }},
        {"rapid-fire shells", "blast_small", [&] { return BlastOf(cannon->rapidShellsPrefab); }},
        {"radial pellets", "blast_small", [&] { return BlastOf(cannon->shotgunShellsPrefab); }},
        {"default explosion", "blast_medium", [&] { return SourceOn(gm->defaultExplosion); }},
        {"UFO debris", "blast_small", [&] { return SourceOn(ufo->explosionPrefab); }},
        {"UFO flying", "ufo_hum", [&] { return ufo->gameObject()->GetComponent<AudioSource>(); }},
        {"UFO shot down", "ufo_down", [&] { return ufo->downAudio.get(); }},
        {"floating coin number", "coin", [&] { return SourceOn(gm->getCoinNumPrefab); }},
        // The HUD takes these two when the main game sets it up, from the objects it plays on.
        {"tap to aim", "aim_tap", [&] { return SourceOn(hud->snipeTouchAria); }},
        {"HUD title button", "button_click", [&] { return SourceOn(hud->titleButton); }},
        {"title tap to start", "button_click", [&] { return title->toChoisedMenuSE.get(); }},
        {"title reward count", "coin_tick", [&] { return titleCoins->coinGetAudio.get(); }},
        {"title reward", "reward", [&] { return titleCoins->coinGetInitAudio.get(); }},
        {"fire type chosen", "button_click", [&] { return selection->gameObject()->GetComponent<AudioSource>(); }},
        {"new fire type", "new_fire_type", [&] { return newFireType->gameObject()->GetComponent<AudioSource>(); }},
        {"clear panel", "result_clear", [&] { return SourceOn(result->clearUI); }},
        {"failure panel", "fail", [&] { return SourceOn(result->failledUI); }},
        {"boss panel", "boss_clear", [&] { return SourceOn(result->bossUI); }},
    };
    for (const Event& event : events) EXPECT_EQ(SoundName(event.source()), event.sound) << event.what;

    // Every upgrade button (each takes its own source when the main game sets it up), and both
    // reward counts of the result screen.
    const auto buttons = scene->FindObjectsOfType<PowerUpButton>(true);
    EXPECT_FALSE(buttons.empty());
    for (const PowerUpButton* button : buttons)
        EXPECT_EQ(SoundName(button->gameObject()->GetComponent<AudioSource>()), "power_up") << Where(button->gameObject());
    int resultCounts = 0;
    for (const RewardCoin* coins : result->gameObject()->GetComponentsInChildren<RewardCoin>(true)) {
        ++resultCounts;
        EXPECT_EQ(SoundName(coins->coinGetAudio.get()), "coin_tick") << Where(coins->gameObject());
        EXPECT_EQ(SoundName(coins->coinGetInitAudio.get()), "coin_burst") << Where(coins->gameObject());
    }
    EXPECT_EQ(resultCounts, 2) << "the normal and the boss panel count their reward";

    // The boss core's charged blast is the one the buildings carry.
    for (const std::string& path : Resources::List("Prefabs/Buildings")) {
        const Building* building = Resources::Load<Building>(path);
        ASSERT_NE(building, nullptr) << path;
        EXPECT_EQ(SoundName(SourceOn(building->explosionPrefab)), "blast_large") << path;
    }

    // A block's hit weighs what the blast it absorbs says, the same by day and by night.
    struct Weight {
        float belowPower;
        const char* sound;
    };
    const Weight weights[] = {{100.0f, "block_hit_light"}, {200.0f, "block_hit"}, {INFINITY, "block_hit_heavy"}};
    std::set<std::string> hitSounds;
    for (const char* folder : {"Prefabs/Buildings", "Prefabs/Buildings/NightBuildings"})
        for (const std::string& path : Resources::List(folder)) {
            const Building* building = Resources::Load<Building>(path);
            ASSERT_NE(building, nullptr) << path;
            const Weight* w = weights;
            while (building->explosionBlockPower >= w->belowPower) ++w;
            const std::string sound = SoundName(building->hitAudio.get());
            EXPECT_EQ(sound, w->sound) << path << " absorbs " << building->explosionBlockPower;
            hitSounds.insert(sound);
        }
    EXPECT_EQ(hitSounds.size(), 3u) << "the shipped buildings use every weight";
}

}  // namespace
}  // namespace tt::test
