// The game as it ships, played headless by the built-in player, heard through a backend that
// writes down every clip started and the loudest it reached the ear (listener volume times the
// voice's own): play sounds, and sound off (the stored switch) plays the same clips unheard.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "game/GameManager.h"
#include "game/SaveStore.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/WallClock.h"

namespace tt::test {
namespace {

namespace fs = std::filesystem;

struct Played {
    std::string sound;  ///< "fire" for sounds/fire.wav
    float loudest = 0.0f;  ///< listener volume × voice volume, highest while it played
};

/// The null backend's timing, with every start written down.
class RecordingBackend final : public AudioBackend {
public:
    explicit RecordingBackend(std::shared_ptr<std::vector<Played>> log) : log_(std::move(log)) {}

    const char* Name() const override { return "recording"; }
    VoiceId CreateVoice() override { return inner_->CreateVoice(); }
    void DestroyVoice(VoiceId voice) override {
        playing_.erase(voice);
        params_.erase(voice);
        inner_->DestroyVoice(voice);
    }
    void Play(VoiceId voice, const std::shared_ptr<AudioClip>& clip) override {
        inner_->Play(voice, clip);
        log_->push_back({clip ? fs::path(clip->path()).stem().string() : std::string(), 0.0f});
        playing_[voice] = log_->size() - 1;
        Hear(voice);
    }
    void Stop(VoiceId voice) override {
        inner_->Stop(voice);
        playing_.erase(voice);
    }
    void Pause(VoiceId voice) override { inner_->Pause(voice); }
    void UnPause(VoiceId voice) override { inner_->UnPause(voice); }
    void SetParams(VoiceId voice, const VoiceParams& params) override {
        params_[voice] = params;
        inner_->SetParams(voice, params);
        Hear(voice);
    }
    bool IsPlaying(VoiceId voice) const override { return inner_->IsPlaying(voice); }
    float Time(VoiceId voice) const override { return inner_->Time(voice); }
    void PauseAll() override { inner_->PauseAll(); }
    void ResumeAll() override { inner_->ResumeAll(); }
    void Advance(float gameDelta) override {
        // Heard before the clock moves: a voice ending in this step was heard up to its end.
        for (const auto& [voice, index] : playing_) Hear(voice);
        inner_->Advance(gameDelta);
        std::erase_if(playing_, [this](const auto& entry) { return !inner_->IsPlaying(entry.first); });
    }

private:
    void Hear(VoiceId voice) {
        auto at = playing_.find(voice);
        if (at == playing_.end() || !inner_->IsPlaying(voice)) return;
        const float heard = AudioListener::volume() * params_[voice].volume;
        Played& played = (*log_)[at->second];
        played.loudest = std::max(played.loudest, heard);
    }

    std::unique_ptr<AudioBackend> inner_ = NullAudioBackend::Make();
    std::shared_ptr<std::vector<Played>> log_;
    std::map<VoiceId, size_t> playing_;  // voice → its entry in the log
    std::map<VoiceId, VoiceParams> params_;
};

/// The built-in player, with the recording backend under every scene made once the run is up
/// (the app installs the plain null backend for headless runs first).
class RecordedPlayer final : public app::FrameDriver {
public:
    RecordedPlayer(int stages, uint64_t seed) : player(stages, seed, out, err) {}

    bool BeforeFrame(Scene& scene) override {
        if (!installed_) {
            auto log = plays;
            AudioSystem::SetBackendFactory([log] { return std::make_unique<RecordingBackend>(log); });
            installed_ = true;
        }
        return player.BeforeFrame(scene);
    }
    void AfterFrame(Scene& scene) override {
        player.AfterFrame(scene);
        if (GameManager* gm = GameManager::Instance()) {
            listenerAtEnd = AudioListener::volume();
            soundSwitch = gm->isSoundPlay();
        }
    }
    int ExitCode() const override { return player.ExitCode(); }

    std::ostringstream out;
    std::ostringstream err;
    app::Autoplay player;
    std::shared_ptr<std::vector<Played>> plays = std::make_shared<std::vector<Played>>();
    float listenerAtEnd = -1.0f;
    bool soundSwitch = true;

private:
    bool installed_ = false;
};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class SoundPlayTest : public ::testing::Test {
public:
    fs::path folder = fs::temp_directory_path() /
                      ("tt_sound_play_" + std::to_string(::getpid()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());

    SoundPlayTest() {
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
    }
    ~SoundPlayTest() override {
        AudioListener::SetVolume(1.0f);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    /// The shipped assets with quotas any aimed shot meets, so a stage is cleared: links to
    /// every folder but the scenes, and a main scene whose quota list is rewritten.
    std::string EasyAssets() const {
        const fs::path shipped = TT_ASSET_DIR;
        const fs::path easy = folder / "assets";
        fs::create_directories(easy / "scenes");
        for (const fs::directory_entry& e : fs::directory_iterator(shipped))
            if (e.path().filename() != "scenes") fs::create_directory_symlink(fs::absolute(e.path()), easy / e.path().filename());
        for (const fs::directory_entry& e : fs::directory_iterator(shipped / "scenes"))
            if (e.path().filename() != "MainGame.json") fs::create_symlink(fs::absolute(e.path()), easy / "scenes" / e.path().filename());
        std::string scene = ReadAll(shipped / "scenes" / "MainGame.json");
        std::smatch types;
        if (!std::regex_search(scene, types, std::regex(R"("stageTypes"\s*:\s*\[([^\]]*)\])"))) return {};
        std::string quotas;
        const std::string list = types[1];
        const std::regex name(R"re("(\w+)")re");
        for (auto it = std::sregex_iterator(list.begin(), list.end(), name); it != std::sregex_iterator(); ++it)
            quotas += std::string(quotas.empty() ? "" : ", ") + ((*it)[1] == "BREAKEGE_RATIO_STAGE" ? "99" : "1");
        scene = std::regex_replace(scene, std::regex(R"("clearQuota"\s*:\s*\[[^\]]*\])"), "\"clearQuota\": [" + quotas + "]",
                                   std::regex_constants::format_first_only);
        std::ofstream(easy / "scenes" / "MainGame.json") << scene;
        return easy.string();
    }

    /// The sound switch as a player left it in an earlier run.
    void StoreSoundSwitch(bool on) const {
        ASSERT_TRUE(SaveStore::Open((folder / "data").string()));
        SaveStore::Get().SetInt(GameManager::SAVE_DATA_CHOISED_SE_ON, on ? 1 : 0);
        SaveStore::Get().Flush();
        SaveStore::Close();
    }

    /// Plays the player's stage of the game at `assets` with `seed`, as `tumbletown --headless
    /// --autoplay` does.
    void Play(RecordedPlayer& recorded, const std::string& assets, uint64_t seed) const {
        app::Options options;
        options.headless = true;
        options.dataDir = (folder / "data").string();
        options.assetDir = assets;
        options.seed = seed;
        options.seedGiven = true;
        options.noAnalytics = true;
        options.autoplay = 1;
        // The title's reward reads the date: fixed, so the run does not depend on the day.
        WallClock::StartFrom({2026, 1, 1, 9, 0, 0}, [&recorded] { return static_cast<double>(recorded.player.frames()) / 60.0; });
        const int code = app::Run(options, &recorded);
        WallClock::Reset();
        ASSERT_EQ(code, 0) << recorded.out.str() << recorded.err.str();
        ASSERT_TRUE(recorded.player.finished()) << recorded.out.str();
        ASSERT_FALSE(recorded.player.records().empty());
    }

    static std::multiset<std::string> Heard(const RecordedPlayer& recorded) {
        std::multiset<std::string> heard;
        for (const Played& p : *recorded.plays)
            if (p.loudest > 0.0f) heard.insert(p.sound);
        return heard;
    }
    static std::vector<std::string> Started(const RecordedPlayer& recorded) {
        std::vector<std::string> started;
        for (const Played& p : *recorded.plays) started.push_back(p.sound);
        return started;
    }
};

const std::set<std::string> BLASTS = {"blast_small", "blast_medium", "blast_large"};
const std::set<std::string> BLOCK_HITS = {"block_hit_light", "block_hit", "block_hit_heavy"};
const std::set<std::string> RESULTS = {"result_clear", "fail", "boss_clear"};

int CountOf(const std::multiset<std::string>& heard, const std::set<std::string>& names) {
    int n = 0;
    for (const std::string& name : names) n += static_cast<int>(heard.count(name));
    return n;
}

TEST_F(SoundPlayTest, AShippedStageIsHeardFromTheStartToItsResult) {
    RecordedPlayer recorded(1, 11);
    ASSERT_NO_FATAL_FAILURE(Play(recorded, TT_ASSET_DIR, 11));
    const auto heard = Heard(recorded);
    const auto& stage = recorded.player.records().front();
    ASSERT_GT(stage.shots, 0);

    for (const char* sound : {"game_start", "fire", "coin", "button_click", "aim_tap"})
        EXPECT_GT(heard.count(sound), 0u) << sound;
    EXPECT_GE(heard.count("fire"), static_cast<size_t>(stage.shots)) << "every shot is heard";
    EXPECT_GT(CountOf(heard, BLASTS), 0) << "no blast heard";
    EXPECT_GT(CountOf(heard, BLOCK_HITS), 0) << "no shell was heard knocking a block loose";
    EXPECT_EQ(CountOf(heard, RESULTS), 1) << "one result panel, one sound";
    EXPECT_EQ(heard.count(stage.cleared ? "result_clear" : "fail"), 1u) << (stage.cleared ? "cleared" : "failed");
    EXPECT_EQ(recorded.listenerAtEnd, 1.0f);
}

TEST_F(SoundPlayTest, AClearedStageSoundsItsJingleAndCountsItsReward) {
    const std::string assets = EasyAssets();
    ASSERT_FALSE(assets.empty()) << "the main scene lists its stage sequence";
    RecordedPlayer recorded(1, 5);
    ASSERT_NO_FATAL_FAILURE(Play(recorded, assets, 5));
    ASSERT_TRUE(recorded.player.records().front().cleared) << recorded.out.str();
    const auto heard = Heard(recorded);
    for (const char* sound : {"clear_jingle", "result_clear", "coin_burst", "coin_tick"})
        EXPECT_GT(heard.count(sound), 0u) << sound;
    EXPECT_EQ(heard.count("fail"), 0u);
}

TEST_F(SoundPlayTest, SoundSwitchedOffPlaysTheSameClipsAndNoneIsHeard) {
    RecordedPlayer on(1, 11);
    ASSERT_NO_FATAL_FAILURE(Play(on, TT_ASSET_DIR, 11));
    fs::remove_all(folder / "data");
    fs::create_directories(folder / "data");
    ASSERT_NO_FATAL_FAILURE(StoreSoundSwitch(false));

    RecordedPlayer off(1, 11);
    ASSERT_NO_FATAL_FAILURE(Play(off, TT_ASSET_DIR, 11));
    EXPECT_FALSE(off.soundSwitch);
    EXPECT_EQ(off.listenerAtEnd, 0.0f);
    ASSERT_FALSE(off.plays->empty()) << "the sources still play, and keep their time";
    // The switch changes only what reaches the ear, never the game: the same run, clip by clip.
    EXPECT_EQ(Started(off), Started(on));
    for (const Played& p : *off.plays) EXPECT_EQ(p.loudest, 0.0f) << p.sound << " was heard with the sound off";
}

}  // namespace
}  // namespace tt::test
