// The built-in player over 20 stages of the shipped game, headless at 60 frames per second of
// game time: frame time p50/p95/max per stage type, and the share of the frame spent in
// physics, the 2D layer and the (null) renderer, the rest being the game's rules. Probe systems
// placed just before and after each engine system time its hooks without touching it. The
// baselines, measured in the same run: the same program idling at the title with a stage
// loaded, and each played stage replayed in plain Bullet with the game's rules taken out
// (every block a sleeping dynamic box, the same shells launched on the same frames).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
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
#include "city/BuildingBlock.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsTuning.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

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

struct Box {
    Vec3 centre;
    Vec3 half;
};

struct Shot {
    size_t frame = 0;  ///< index of the stage frame after which the shell was first seen
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float radius = 0.3f;
    float mass = 1.0f;
};

/// What a played stage needs to be replayed without the game's rules.
struct StageReplay {
    int number = 0;
    std::string stageType;
    std::vector<Box> blocks;
    std::vector<Shot> shots;
};

/// Plain Bullet with the physics layer's solver settings: the ground, the stage's blocks as
/// sleeping dynamic boxes, and bare spheres for the shells (no blasts, no breaking rules).
class PlainWorld {
public:
    explicit PlainWorld(const std::vector<Box>& boxes)
        : world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        const PhysicsTuning tuning;
        world_.setGravity(btVector3(0, -9.81f, 0));
        world_.getSolverInfo().m_numIterations = tuning.solverIterations;
        world_.getSolverInfo().m_splitImpulse = tuning.splitImpulse;
        world_.setLatencyMotionStateInterpolation(false);
        Add(Vec3(0.0f, -0.5f, 30.0f), Vec3(200.0f, 0.5f, 200.0f), 0.0f, 0.0f);
        for (const Box& b : boxes) {
            btRigidBody* body = Add(b.centre, b.half, 1.0f, 0.0f);
            body->setSleepingThresholds(tuning.linearSleepingThreshold, tuning.angularSleepingThreshold);
            body->setActivationState(ISLAND_SLEEPING);
        }
    }
    ~PlainWorld() {
        for (auto& b : bodies_) world_.removeRigidBody(b.get());
    }
    void Launch(const Shot& shot) {
        btRigidBody* body = Add(shot.position, Vec3(0.0f), shot.mass, shot.radius);
        body->setLinearVelocity(btVector3(shot.velocity.x, shot.velocity.y, shot.velocity.z));
        // The game sweeps fast shells too; without it they pass through the walls.
        body->setCcdMotionThreshold(shot.radius * 0.5f);
        body->setCcdSweptSphereRadius(shot.radius * 0.8f);
    }
    void Step(float frameSeconds) { world_.stepSimulation(frameSeconds, Time::MAX_FIXED_STEPS_PER_FRAME, Time::FIXED_DELTA_TIME); }

private:
    btRigidBody* Add(const Vec3& c, const Vec3& half, float mass, float radius) {
        btCollisionShape* shape = nullptr;
        if (radius > 0.0f) {
            shapes_.push_back(std::make_unique<btSphereShape>(radius));
            shape = shapes_.back().get();
        } else {
            // One shape per size, as the physics layer shares them.
            for (auto& s : boxShapes_)
                if (s.first == half) shape = s.second;
            if (!shape) {
                shapes_.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
                shape = shapes_.back().get();
                boxShapes_.push_back({half, shape});
            }
        }
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(btVector3(c.x, c.y, c.z));
        bodies_.push_back(std::make_unique<btRigidBody>(info));
        world_.addRigidBody(bodies_.back().get());
        return bodies_.back().get();
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::pair<Vec3, btCollisionShape*>> boxShapes_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

/// Each stage's step times in plain Bullet, one step call per game frame it was played for.
std::vector<double> ReplayPlain(const StageReplay& stage, size_t frames, float frameSeconds) {
    PlainWorld plain(stage.blocks);
    std::vector<double> ms;
    ms.reserve(frames);
    size_t next = 0;
    for (size_t f = 0; f < frames; ++f) {
        const Clock::time_point start = Clock::now();
        plain.Step(frameSeconds);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // A shell seen after frame f flies from the next step on, as in the game.
        for (; next < stage.shots.size() && stage.shots[next].frame <= f; ++next) plain.Launch(stage.shots[next]);
    }
    return ms;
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
        Record(scene);
    }
    /// Every stage played, in order, for the plain replay.
    const std::vector<StageReplay>& replays() const { return replays_; }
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
    /// Outside the timed frame: the blocks as the stage starts, and each shell when it first
    /// appears.
    void Record(Scene& scene) {
        const app::Autoplay::StageRecord* stage = player_.stageInPlay();
        if (!stage || stage->frameMilliseconds.empty()) return;
        if (replays_.empty() || replays_.back().number != stage->number) {
            replays_.push_back(StageReplay{stage->number, stage->stageType, {}, {}});
            seenShells_.clear();
        }
        StageReplay& replay = replays_.back();
        if (replay.blocks.empty())
            for (BuildingBlock* block : scene.FindObjectsOfType<BuildingBlock>())
                replay.blocks.push_back({GameManager::GetCenterPosition(*block->gameObject()), block->colliderSize * 0.5f});
        for (GameObject* shell : scene.FindGameObjectsWithTag("Shells")) {
            if (std::find(seenShells_.begin(), seenShells_.end(), Ref<GameObject>(shell)) != seenShells_.end()) continue;
            seenShells_.push_back(shell);
            Shot shot;
            shot.frame = stage->frameMilliseconds.size() - 1;
            shot.position = shell->transform.position();
            if (const RigidBody* rb = shell->GetComponent<RigidBody>()) {
                shot.velocity = rb->velocity();
                shot.mass = rb->mass();
            }
            if (const SphereCollider* sphere = shell->GetComponent<SphereCollider>()) {
                const Vec3 scale = shell->transform.lossyScale();
                shot.radius = sphere->radius() * std::max({scale.x, scale.y, scale.z});
            }
            replay.shots.push_back(shot);
        }
    }

    std::ostringstream out_;
    std::ostringstream err_;
    app::Autoplay player_;
    std::vector<StageReplay> replays_;
    std::vector<Ref<GameObject>> seenShells_;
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
        std::map<std::string, std::vector<double>> byType, plainByType;
        std::map<std::string, int> stagesByType;
        int cleared = 0;
        for (const app::Autoplay::StageRecord& r : driver.player().records()) {
            auto& all = byType[r.stageType];
            all.insert(all.end(), r.frameMilliseconds.begin(), r.frameMilliseconds.end());
            ++stagesByType[r.stageType];
            cleared += r.cleared;
            for (const StageReplay& replay : driver.replays()) {
                if (replay.number != r.number) continue;
                const std::vector<double> plain = ReplayPlain(replay, r.frameMilliseconds.size(), 1.0f / 60.0f);
                auto& plainAll = plainByType[r.stageType];
                plainAll.insert(plainAll.end(), plain.begin(), plain.end());
            }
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
            if (plainByType.count(type)) {
                const app::Autoplay::FrameStats plain = app::Autoplay::Stats(plainByType.at(type));
                state.counters[key + "_plain_p50_ms"] = plain.p50;
                state.counters[key + "_plain_p95_ms"] = plain.p95;
                state.counters[key + "_plain_max_ms"] = plain.max;
                state.counters[key + "_ratio_p95"] = plain.p95 > 0.0 ? s.p95 / plain.p95 : 0.0;
            }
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
