// The game as a player starts it: the built executable, headless, on a data folder of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "platform/render/Texture.h"
#include "platform/storage/Store.h"

namespace tt::app {
namespace {

namespace fs = std::filesystem;

// Both fields keep their defaults when the command could not be started, so exitCode -1 with an
// empty output means that nothing ran.
struct GameRun {
    int exitCode = -1;
    std::string output;
};

/// Runs the built game with `args`; `prefixed`: `args` is the whole command (an environment
/// first), not only the game's options.
GameRun RunGame(const std::string& args, bool prefixed = false) {
    GameRun run;
    // The command goes through the shell, which splits it at spaces and applies the redirection,
    // so stderr lands in the same pipe as stdout and the tests can search the log in either.
    std::string cmd = (prefixed ? args : std::string(TT_GAME_EXE) + " " + args) + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    // pclose waits for the process and returns a wait status, not an exit code. A status that is
    // not a normal exit becomes -1, which no test here accepts.
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

/// The index in the title's stage-load line, or -1 when there is none.
int LoadedBreakageIndex(const std::string& log) {
    // The brackets are escaped because they are part of the log line; the group takes only the
    // digits, so "BREAKEGE_RATIO_STAGE[7]" gives 7. The first such line in the log decides.
    static const std::regex line("ステージ読み込み：stageType：BREAKEGE_RATIO_STAGE\\[(\\d+)\\]");
    std::smatch m;
    return std::regex_search(log, m, line) ? std::stoi(m[1]) : -1;
}

class AppTest : public ::testing::Test {
protected:
    // The process id and the test's name keep test processes that run at the same time out of each
    // other's folders.
    fs::path dir = fs::temp_directory_path() /
                   ("tt_app_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed removal there instead of throwing out of
        // the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // SetUp makes only `dir`, so the "data" folder inside it does not exist until a run has
    // started. Calls within one test name the same folder, which lets a second run find the first
    // one's store.
    std::string Headless(const std::string& extra = {}) const {
        return "--headless --frames 600 --no-analytics --data-dir " + (dir / "data").string() + " " + extra;
    }
};

TEST_F(AppTest, AnEmptyFolderPassesTheSplashAndReachesTheTitleWithAStage) {
    GameRun run = RunGame(Headless("--seed 3"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t start = run.output.find("scene Start active");
    const size_t main = run.output.find("scene MainGame active");
    // npos is the largest size_t, so a missing line would distort the order checks below; each
    // position is asserted first.
    ASSERT_NE(start, std::string::npos) << run.output;
    ASSERT_NE(main, std::string::npos) << run.output;
    EXPECT_LT(start, main) << "the start scene comes first and loads the main scene";
    const size_t title = run.output.find("InitializeScene TITLE from NONE_OR_NUM");
    ASSERT_NE(title, std::string::npos) << run.output;
    EXPECT_LT(main, title);
    const int index = LoadedBreakageIndex(run.output);
    EXPECT_GE(index, 0) << "a breakage stage stands under the title:\n" << run.output;

    Store store;
    ASSERT_TRUE(store.Open((dir / "data" / "settings.db").string()));
    const char* keys[] = {"privacyPolicyFlg", "HaveCoin", "progressCondition", "clearCount", "LoginTime",
                          "ChoisedFireType", "LastPlayStage", "ChoisedSeOn", "UnusedFireType", "FirstUFO",
                          "ExplosionPowerLevel", "ExplosionRadiusLevel", "GetCoinLevel", "AdditionalShellsNum",
                          "RapidFireNum", "ShotgunShellsNum", "PierecePower"};
    for (const char* key : keys) EXPECT_TRUE(store.HasKey(key)) << key;
    // The fallback of -1 keeps a missing entry apart from a stored 0.
    EXPECT_EQ(store.GetInt("LastPlayStage", -1), index) << "the stage under the title is recorded";
    EXPECT_EQ(store.GetInt("progressCondition", -1), 0);
    EXPECT_EQ(store.GetInt("ExplosionPowerLevel", -1), 1);
    EXPECT_FALSE(store.GetString("LoginTime", "").empty()) << "the login time is text";
}

TEST_F(AppTest, ASecondStartOnTheSameFolderShowsTheSameStage) {
    GameRun first = RunGame(Headless("--seed 5"));
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // The seed differs from the first run's, so an equal index points to the kept store rather
    // than to a repeated random choice.
    GameRun second = RunGame(Headless("--seed 6"));
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const int index = LoadedBreakageIndex(first.output);
    // Without this check two runs that both lack the line would compare -1 with -1 and pass.
    ASSERT_GE(index, 0) << first.output;
    EXPECT_EQ(LoadedBreakageIndex(second.output), index) << second.output;
}

/// An asset folder with the shipped start scene and project settings, and `mainGame` (if
/// any) as the main scene's file.
void WriteAssets(const fs::path& assets, const char* mainGame) {
    const fs::path shipped = fs::path(TT_TEST_DATA_DIR) / ".." / ".." / "assets";
    fs::create_directories(assets / "scenes");
    fs::copy_file(shipped / "ProjectSettings.json", assets / "ProjectSettings.json");
    fs::copy_file(shipped / "scenes" / "Start.json", assets / "scenes" / "Start.json");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the game reads it.
    if (mainGame) std::ofstream(assets / "scenes" / "MainGame.json") << mainGame;
}

TEST_F(AppTest, AMainSceneThatCannotBeLoadedEndsTheRunWithExitCode1) {
    struct Case {
        const char* name;  // also the asset folder's name
        const char* mainGame;  // null: no file
        const char* needle;
    };
    // The cases fail at successive steps: finding the file, parsing it (the text is cut off inside
    // the array), and checking the type of a field in valid JSON.
    const Case cases[] = {
        {"missing", nullptr, "MainGame.json not found"},
        {"not-json", "{\"objects\": [", "MainGame.json: not a JSON object"},
        {"no-object-list", "{\"objects\": 3}", "MainGame.json: /objects: expected an array"},
    };
    for (const Case& c : cases) {
        const fs::path assets = dir / c.name;
        WriteAssets(assets, c.mainGame);
        GameRun run = RunGame(Headless("--assets " + assets.string()));
        EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find(c.needle), std::string::npos) << c.name << "\n" << run.output;
        // The run must stop before any scene state is initialised, not merely exit with 1 later.
        EXPECT_EQ(run.output.find("InitializeScene"), std::string::npos) << c.name;
    }
}

TEST_F(AppTest, AMissingStartSceneEndsTheRunWithExitCode1) {
    const fs::path assets = dir / "assets";
    // The main scene is given a well-formed, empty object list, so the missing start scene is the
    // fault under test.
    WriteAssets(assets, "{\"objects\": []}");
    fs::remove(assets / "scenes" / "Start.json");
    GameRun run = RunGame(Headless("--assets " + assets.string()));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Start.json not found"), std::string::npos) << run.output;
}

/// Share of a picture's pixels along a line high in the window that are the splash's sky.
float SplashSkyShare(const Texture& shot) {
    int sky = 0;
    const int y = shot.height * 85 / 100;  // above the logo, below the top edge
    // Every eighth pixel is sampled. A channel may differ by less than 0.03, about 7 steps of 255,
    // so a red of 136 to 150 passes for 0x8F (143).
    for (int x = 0; x < shot.width; x += 8) {
        const Color c = shot.GetPixel(x, y);
        sky += std::abs(c.r - 0x8F / 255.0f) < 0.03f && std::abs(c.g - 0xD3 / 255.0f) < 0.03f &&
               std::abs(c.b - 0xF4 / 255.0f) < 0.03f;
    }
    // The divisor is the number of samples, rounded up: a width of 540 gives x = 0 to 536, which
    // is 68 samples, and (540 + 7) / 8 is 68.
    return static_cast<float>(sky) / static_cast<float>((shot.width + 7) / 8);
}

TEST_F(AppTest, AWindowShowsTheSplashForASecondThenTheTitle) {
    struct Case {
        int frames;
        bool splash;
    };
    // 60 fixed frames are the splash's second; the title follows once the main scene is in.
    for (const Case c : {Case{30, true}, Case{100, false}}) {
        // The frame count in the name keeps the second case from reading the first one's picture;
        // the data folder is shared, so the second run starts on an existing store.
        const fs::path png = dir / ("shot" + std::to_string(c.frames) + ".png");
        // This run leaves out --headless because it needs a rendered picture. DISPLAY is removed
        // and SDL's offscreen driver is named, so no real screen is used, and leak detection is
        // off so that a sanitizer build's leak report cannot change the exit code.
        GameRun run = RunGame("env -u DISPLAY SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " +
                              std::string(TT_GAME_EXE) + " --screenshot " + png.string() + " --frames " +
                              std::to_string(c.frames) + " --seed 1 --no-analytics --data-dir " + (dir / "data").string(),
                              /*prefixed=*/true);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        auto shot = Texture::LoadFile(png.string());
        ASSERT_TRUE(shot) << run.output;
        // Cross-multiplying keeps the ratio in whole numbers: 540 by 960 gives 8640 on both sides.
        EXPECT_EQ(shot->width * 16, shot->height * 9) << "portrait 9:16";
        // The limits leave a wide gap between the two outcomes. With 68 samples, 65 of sky (0.956)
        // pass as the splash and 64 (0.941) do not.
        if (c.splash)
            EXPECT_GT(SplashSkyShare(*shot), 0.95f) << "frame " << c.frames << ": the splash fills the window";
        else
            EXPECT_LT(SplashSkyShare(*shot), 0.2f) << "frame " << c.frames << ": the city under the title";
    }
}

}  // namespace
}  // namespace tt::app
