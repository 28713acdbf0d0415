// The built-in player over 20 stages of the shipped game, headless at 60 frames per second of
// game time: frame time p50/p95/max per stage type, and the share of the frame spent in
// physics, the 2D layer and the (null) renderer, the rest being the game's rules. Probe systems
// placed just before and after each engine system time its hooks without touching it. The
// baseline is the same program idling at the title with a stage loaded.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Autoplay.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace tt {
namespace {

using Clock = std::chrono::steady_clock;

enum Part { PHYSICS, LAYER_2D, RENDERING, PART_COUNT };
enum Hook { BEGIN_FRAME = 1, FIXED_STEP = 2, LATE_FRAME = 4, RENDER = 8 };

struct PartTimes {
    std::array<double, PART_COUNT> ms{};
    std::array<Clock::time_point, PART_COUNT> started{};
};
PartTimes g_parts;

/// Marks the start (End false) or the end of part P in the hooks of HOOKS, at order O.
template <int O, Part P, int HOOKS, bool End>
class Probe : public SceneSystem {
public:
    static constexpr int ORDER = O;
    explicit Probe(Scene&) {}
    void BeginFrame() override { Mark(BEGIN_FRAME); }
    void FixedStep(float) override { Mark(FIXED_STEP); }
    void LateFrame() override { Mark(LATE_FRAME); }
    void Render() override { Mark(RENDER); }

private:
    static void Mark(int hook) {
        if (!(HOOKS & hook)) return;
        const Clock::time_point now = Clock::now();
        if (End)
            g_parts.ms[P] += std::chrono::duration<double, std::milli>(now - g_parts.started[P]).count();
        else
            g_parts.started[P] = now;
    }
};

double ThreadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void AddProbes(Scene& scene) {
    // Physics world at 100 (its contact reports to components included); event system at 310
    // and the 2D layer's layout and overlay at 320 and 350; render settings and renderer at
    // 490 and 500.
    scene.System<Probe<99, PHYSICS, FIXED_STEP, false>>();
    scene.System<Probe<101, PHYSICS, FIXED_STEP, true>>();
    scene.System<Probe<305, LAYER_2D, BEGIN_FRAME | LATE_FRAME, false>>();
    scene.System<Probe<360, LAYER_2D, BEGIN_FRAME | LATE_FRAME, true>>();
    scene.System<Probe<480, RENDERING, RENDER, false>>();
    scene.System<Probe<510, RENDERING, RENDER, true>>();
}

/// The player, with the probes put into every scene it sees and whole frames timed.
class MeasuringDriver : public app::FrameDriver {
public:
    MeasuringDriver(int stages, uint64_t seed) : player_(stages, seed, out_, err_) {}

    bool BeforeFrame(Scene& scene) override {
        // A new scene may sit where the last one was, so ask the scene, not its address.
        if (!scene.FindSystem<Probe<99, PHYSICS, FIXED_STEP, false>>()) AddProbes(scene);
        start_ = Clock::now();
        cpuStart_ = ThreadCpuMs();
        return player_.BeforeFrame(scene);
    }
    void AfterFrame(Scene& scene) override {
        const app::Autoplay::StageRecord* stage = player_.stageInPlay();
        const std::string type = stage ? stage->stageType : std::string();
        player_.AfterFrame(scene);
        frameMs_ += std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
        if (!type.empty()) cpuByType_[type].push_back(ThreadCpuMs() - cpuStart_);
    }
    /// Per stage type, the frames' time on this thread's CPU: unlike the wall clock, not
    /// lengthened when a busy machine takes the core away.
    const std::map<std::string, std::vector<double>>& cpuByType() const { return cpuByType_; }
    int ExitCode() const override { return player_.ExitCode(); }

    const app::Autoplay& player() const { return player_; }
    double frameMs() const { return frameMs_; }
    std::string out() const { return out_.str(); }
    std::string errTail() const {
        const std::string e = err_.str();
        return e.substr(e.size() > 600 ? e.size() - 600 : 0);
    }

private:
    std::ostringstream out_;
    std::ostringstream err_;
    app::Autoplay player_;
    Clock::time_point start_{};
    double cpuStart_ = 0.0;
    double frameMs_ = 0.0;
    std::map<std::string, std::vector<double>> cpuByType_;
};

/// The shipped assets with quotas an aimed shot meets (1% broken, one target), so the 20 stages
/// reach every stage type whatever the balance: links to every folder but the scenes, and a
/// main scene whose quota list is rewritten from its stage sequence. Empty when it cannot.
std::string EasyAssets(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(TT_ASSET_DIR);
    const fs::path easy = root / "assets";
    fs::create_directories(easy / "scenes");
    for (const fs::directory_entry& e : fs::directory_iterator(shipped))
        if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), easy / e.path().filename());
    for (const fs::directory_entry& e : fs::directory_iterator(shipped / "scenes"))
        if (e.path().filename() != "MainGame.json") fs::create_symlink(e.path(), easy / "scenes" / e.path().filename());
    std::ifstream in(shipped / "scenes" / "MainGame.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string scene = text.str();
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

void BM_AutoplayTwentyStages(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tt_game_bench_" + std::to_string(::getpid()));
    log::SetStderr(false);
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        const std::string assets = EasyAssets(dir);
        g_parts = PartTimes{};
        app::Options options;
        options.headless = true;
        options.autoplay = 20;
        options.seed = 1;
        options.seedGiven = true;
        options.dataDir = (dir / "data").string();
        options.assetDir = assets;
        options.noAnalytics = true;
        MeasuringDriver driver(options.autoplay, options.seed);
        const int code = app::Run(options, &driver);
        if (code != 0) {
            state.SkipWithError(("the run ended with " + std::to_string(code) + ": " + driver.errTail()).c_str());
            break;
        }
        std::map<std::string, std::vector<double>> byType;
        std::map<std::string, int> stagesByType;
        int cleared = 0;
        for (const app::Autoplay::StageRecord& r : driver.player().records()) {
            auto& all = byType[r.stageType];
            all.insert(all.end(), r.frameMilliseconds.begin(), r.frameMilliseconds.end());
            ++stagesByType[r.stageType];
            cleared += r.cleared;
        }
        for (const auto& [type, ms] : byType) {
            const app::Autoplay::FrameStats s = app::Autoplay::Stats(ms);
            const std::string key = type.substr(0, type.find('_'));
            state.counters[key + "_stages"] = stagesByType[type];
            state.counters[key + "_p50_ms"] = s.p50;
            state.counters[key + "_p95_ms"] = s.p95;
            state.counters[key + "_max_ms"] = s.max;
            const app::Autoplay::FrameStats cpu = app::Autoplay::Stats(driver.cpuByType().at(type));
            state.counters[key + "_cpu_p95_ms"] = cpu.p95;
            state.counters[key + "_cpu_max_ms"] = cpu.max;
        }
        const double total = driver.frameMs();
        const double physics = g_parts.ms[PHYSICS], layer = g_parts.ms[LAYER_2D], render = g_parts.ms[RENDERING];
        state.counters["share_physics"] = physics / total;
        state.counters["share_2d_layer"] = layer / total;
        state.counters["share_rendering"] = render / total;
        state.counters["share_rules_and_rest"] = (total - physics - layer - render) / total;
        state.counters["cleared"] = cleared;
        state.counters["frames"] = static_cast<double>(driver.player().frames());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AutoplayTwentyStages)->Iterations(1)->Unit(benchmark::kSecond);

/// The baseline: the same program standing at the title with a stage loaded under it and no
/// one playing, 1200 frames once the main scene runs.
class IdleDriver : public app::FrameDriver {
public:
    bool BeforeFrame(Scene& scene) override {
        if (!scene.FindSystem<Probe<99, PHYSICS, FIXED_STEP, false>>()) AddProbes(scene);
        start_ = Clock::now();
        return frames_.size() < IDLE_FRAMES;
    }
    void AfterFrame(Scene& scene) override {
        // Counted from the main scene on: its name is the one the start scene loads.
        if (scene.name() == "MainGame")
            frames_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start_).count());
    }
    static constexpr size_t IDLE_FRAMES = 1200;
    std::vector<double> frames_;
    Clock::time_point start_{};
};

void BM_TitleIdleBaseline(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tt_game_bench_idle_" + std::to_string(::getpid()));
    log::SetStderr(false);
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        g_parts = PartTimes{};
        app::Options options;
        options.headless = true;
        options.seed = 1;
        options.seedGiven = true;
        options.dataDir = dir.string();
        options.noAnalytics = true;
        IdleDriver driver;
        app::Run(options, &driver);
        const app::Autoplay::FrameStats s = app::Autoplay::Stats(driver.frames_);
        state.counters["idle_frames"] = static_cast<double>(driver.frames_.size());
        state.counters["idle_p50_ms"] = s.p50;
        state.counters["idle_p95_ms"] = s.p95;
        state.counters["idle_max_ms"] = s.max;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TitleIdleBaseline)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tt

BENCHMARK_MAIN();
