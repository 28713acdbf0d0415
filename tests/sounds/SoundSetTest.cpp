#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "AudioTestSupport.h"
#include "SoundSet.h"
#include "platform/core/Log.h"

namespace tt::test {
namespace {

namespace fs = std::filesystem;

const fs::path SOUNDS = fs::path(TT_ASSET_DIR) / "sounds";

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> WavNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".wav") names.insert(entry.path().stem().string());
    return names;
}

/// Runs the generator into `folder`; true when it exits cleanly.
bool Generate(const fs::path& folder) {
    const std::string command =
        std::string("\"") + TT_SOUNDGEN + "\" \"" + folder.string() + "\" > /dev/null";
    return std::system(command.c_str()) == 0;
}

std::shared_ptr<AudioClip> LoadSound(const std::string& name) {
    const std::string root = AudioClip::assetRoot();
    AudioClip::SetAssetRoot(TT_ASSET_DIR);
    auto clip = AudioClip::LoadAsset("sounds/" + name + ".wav");
    AudioClip::SetAssetRoot(root);
    return clip;
}

// The committed sounds are what the generator makes now: a recipe changed without
// regenerating, a sound no recipe makes any more, or one never committed all fail here.
TEST(SoundSetTest, GeneratorRemakesTheCommittedSoundsByteForByte) {
    TempFolder made;
    ASSERT_TRUE(Generate(made.path));
    const auto madeNames = WavNames(made.path);
    EXPECT_EQ(madeNames, WavNames(SOUNDS)) << "regenerate with: tt_soundgen assets/sounds";
    for (const std::string& name : madeNames) {
        SCOPED_TRACE(name);
        if (!fs::exists(SOUNDS / (name + ".wav"))) continue;
        EXPECT_TRUE(Bytes(made.path / (name + ".wav")) == Bytes(SOUNDS / (name + ".wav")))
            << "differs from the committed file; regenerate with: tt_soundgen assets/sounds";
    }
}

TEST(SoundSetTest, GeneratorRefusesAFolderItCannotMake) {
    TempFolder folder;
    const fs::path blocker = folder.path / "file";
    std::ofstream(blocker) << "not a folder";
    EXPECT_FALSE(Generate(blocker / "sounds"));
}

TEST(SoundSetTest, RecipesHaveUniqueNamesAndSayWhatTheyAreFor) {
    std::set<std::string> names;
    for (const auto& recipe : soundgen::SoundSet()) {
        EXPECT_TRUE(names.insert(recipe.name).second) << "two recipes named " << recipe.name;
        EXPECT_GT(std::string(recipe.use).size(), 5u) << recipe.name;
    }
}

// What a player hears from each file: the mixer's format, loud enough, never clipped, no
// offset that would thump at start and stop, and no click at either end.
TEST(SoundSetTest, EverySoundIsAudibleUnclippedAndClickFree) {
    log::ScopedLogCapture logs;
    for (const auto& recipe : soundgen::SoundSet()) {
        SCOPED_TRACE(recipe.name);
        const auto clip = LoadSound(recipe.name);
        ASSERT_TRUE(clip->loaded());
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->sampleRate(), soundgen::RATE);
        EXPECT_GT(clip->length(), 0.02f);
        EXPECT_LT(clip->length(), 3.0f) << "a sound effect, not music";

        const auto& s = clip->samples();
        int peak = 0;
        double sum = 0.0;
        for (int16_t v : s) {
            peak = std::max(peak, std::abs(static_cast<int>(v)));
            sum += v;
        }
        EXPECT_GT(peak, 32767 / 8) << "too quiet to hear over the rest";
        EXPECT_LT(peak, 32767) << "clipped";
        EXPECT_LT(std::fabs(sum / static_cast<double>(s.size())), 32767.0 * 0.01) << "offset";
        EXPECT_LT(std::abs(s.front()), 64) << "starts on a click";
        if (recipe.loops) {
            // The jump from the last sample back to the first must look like a step inside.
            int largestStep = 0;
            for (size_t i = 1; i < s.size(); ++i)
                largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
            EXPECT_LE(std::abs(s.front() - s.back()), largestStep) << "the loop's seam clicks";
        } else {
            EXPECT_LT(std::abs(s.back()), 64) << "ends on a click";
        }
    }
    EXPECT_TRUE(logs.lines().empty());
}

// Variants exist so repeats do not sound the same: none may be a copy (or a louder or
// longer copy) of another.
TEST(SoundSetTest, NoTwoSoundsAreTheSame) {
    std::vector<std::pair<std::string, std::shared_ptr<AudioClip>>> clips;
    for (const auto& recipe : soundgen::SoundSet())
        clips.emplace_back(recipe.name, LoadSound(recipe.name));
    for (size_t a = 0; a < clips.size(); ++a)
        for (size_t b = a + 1; b < clips.size(); ++b) {
            const auto& x = clips[a].second->samples();
            const auto& y = clips[b].second->samples();
            double dot = 0.0, xx = 0.0, yy = 0.0;
            for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
                dot += static_cast<double>(x[i]) * y[i];
                xx += static_cast<double>(x[i]) * x[i];
                yy += double(y[i]) * y[i];
            }
            EXPECT_LT(std::fabs(dot) / std::sqrt(xx * yy + 1.0), 0.9)
                << clips[a].first << " and " << clips[b].first << " are the same sound";
        }
}

/// Every "sounds/<file>" that a scene or template under `root` names.
std::set<std::string> SoundsNamedIn(const fs::path& root) {
    static const std::regex SOUND_PATH(R"re("(sounds/[^"]+)")re");
    std::set<std::string> named;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".json") continue;
        const std::string text = Bytes(entry.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), SOUND_PATH);
             it != std::sregex_iterator(); ++it)
            named.insert((*it)[1].str());
    }
    return named;
}

TEST(SoundSetTest, FinderSeesSoundsNamedInNestedData) {
    TempFolder data;
    fs::create_directories(data.path / "Resources/Prefabs/UI");
    std::ofstream(data.path / "Resources/Prefabs/UI/Panel.json")
        << R"({"components": [{"type": "AudioSource", "clip": {"asset": "sounds/fail.wav"}}]})";
    std::ofstream(data.path / "notes.txt") << R"("sounds/not_data.wav")";
    EXPECT_EQ(SoundsNamedIn(data.path), std::set<std::string>{"sounds/fail.wav"});
}

// A template naming a sound that does not exist plays silence with only a log line to show.
TEST(SoundSetTest, EverySoundTheDataNamesExists) {
    for (const std::string& path : SoundsNamedIn(TT_ASSET_DIR))
        EXPECT_TRUE(fs::exists(fs::path(TT_ASSET_DIR) / path)) << path << " is named but missing";
}

}  // namespace
}  // namespace tt::test
