// The city's frame costs beside plain Bullet stepping the same boxes in the same run: a
// standing 2,000-block city, and the collapse after the reference shell hits the front
// building, and the boss variant that frees the whole city at once. Stages are built at start (not timed) from the descriptions in data/ by the
// authoring tool's library. Times are per frame (game) and per step call (plain), in ms; each
// case reports its ratio to the plain figure and the counts that show the result is real.
//   taskset -c 0 city_bench --benchmark_filter=City
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "city/Building.h"
#include "city/BuildingBlock.h"
#include "city/City.h"
#include "city/ReferenceShell.h"
#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/data/ProjectSettings.h"
#include "platform/data/Resources.h"
#include "platform/physics/PhysicsTuning.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "tools/cityauthor/AuthorDescriptions.h"
#include "tools/cityauthor/ContentBuilder.h"
#include "tools/cityauthor/StageLayout.h"
#include "tools/cityauthor/StageRun.h"
#include "platform/physics/SphereCollider.h"
#include "weapons/Shells.h"

namespace tt::bench {
namespace {

// Length of each timed window, in frames, for the game and for the plain world alike.
constexpr int FRAMES = 600;
// Taken from StageRun so that both sides advance by the same frame time.
constexpr float FRAME = StageRun::FRAME;
/// Frames before the shell meets the front building are not part of the collapse window.
constexpr int MAX_FLIGHT_FRAMES = 240;

// Summary of one window's samples, in milliseconds; all zero when there were no samples.
struct Stats {
    double p50 = 0, p95 = 0, max = 0, mean = 0;
};

// Takes its own copy, because sorting would otherwise lose the caller's frame order.
Stats Summarise(std::vector<double> ms) {
    Stats s;
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    // Nearest-rank percentile without interpolation: q is scaled to the last index and rounded.
    // For 600 samples, 0.5 gives 299.5 + 0.5, index 300, and 0.95 gives 569.05 + 0.5, index 569.
    // The min keeps the index inside the vector.
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * double(ms.size() - 1) + 0.5))]; };
    s.p50 = at(0.5);
    s.p95 = at(0.95);
    s.max = ms.back();
    for (double v : ms) s.mean += v;
    s.mean /= double(ms.size());
    return s;
}

// Runs f once and returns how long it took. The steady clock is used because it does not jump when
// the system time is adjusted.
template <class F>
double TimeMs(F&& f) {
    const auto a = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

/// Builds the bench stages once and keeps their templates registered.
AuthorDescriptions& Content() {
    static AuthorDescriptions descriptions;
    static bool built = false;
    if (!built) {
        // Set before the work, so a build that reports errors is not tried again by the next case;
        // the errors are printed and the cases go on to fail at their own load.
        built = true;
        log::SetStderr(false);
        Resources::SetRoot(TT_DEFAULT_ASSET_DIR);
        AudioClip::SetAssetRoot(TT_DEFAULT_ASSET_DIR);
        ProjectSettings::Get().Reset();
        ProjectSettings::Get().Load(std::string(TT_DEFAULT_ASSET_DIR) + "/ProjectSettings.json");
        std::vector<std::string> errors;
        descriptions.Load(TT_BENCH_DATA_DIR, errors);
        // The process id keeps two runs at the same time from writing into, or removing, each
        // other's folder.
        const auto out = std::filesystem::temp_directory_path() / ("tt_city_bench_" + std::to_string(::getpid()));
        ContentBuilder builder(descriptions, out.string());
        builder.Build(errors);
        // The built files are only needed during Build; the cases load the registered templates by
        // name.
        std::filesystem::remove_all(out);
        for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    }
    return descriptions;
}

/// Where the reference shell must leave the muzzle to reach `target` on the low arc.
Vec3 AimVelocity(const Vec3& from, const Vec3& target, float speed, float g) {
    // The problem is solved in the vertical plane through both points: x is the ground distance,
    // d.y the height difference. x divides below, so the target must not be straight above or
    // below the muzzle.
    const Vec3 d = target - from;
    const float x = glm::length(Vec2(d.x, d.z));
    const float v2 = speed * speed;
    // The term under the root of the projectile equation; the minus sign before the root picks the
    // lower of the two angles. With speed 20, g 10, x 20 and level ground: 160000 - 40000 =
    // 120000, root 346.4, (400 - 346.4) / 200 = 0.268, about 15 degrees. A negative value means
    // the target is out of reach; it is clamped to zero, which still gives a finite angle but not
    // a hit.
    const float root = v2 * v2 - g * (g * x * x + 2.0f * d.y * v2);
    const float angle = std::atan((v2 - std::sqrt(std::max(root, 0.0f))) / (g * x));
    const Vec2 flat = Vec2(d.x, d.z) / x;
    return Vec3(flat.x * std::cos(angle), std::sin(angle), flat.y * std::cos(angle)) * speed;
}

// An axis-aligned box given by its centre and half extents, the form btBoxShape takes. Rotation is
// not carried.
struct Box {
    Vec3 centre;
    Vec3 half;
};

/// The blocks of a started city, as plain boxes.
std::vector<Box> BoxesOf(City& city) {
    std::vector<Box> boxes;
    for (const Ref<Building>& b : city.buildingList)
        for (const Ref<BuildingBlock>& block : b->blocks())
            if (block) boxes.push_back({GameManager::GetCenterPosition(*block->gameObject()), block->colliderSize * 0.5f});
    return boxes;
}

/// Plain Bullet with the physics layer's solver settings: the ground and the city's boxes.
class PlainWorld {
public:
    // With `dynamic` false the boxes get mass 0, which Bullet treats as static; with true they can
    // move but start asleep.
    PlainWorld(const std::vector<Box>& boxes, bool dynamic) : world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        const PhysicsTuning tuning;
        world_.setGravity(btVector3(0, -9.81f, 0));
        world_.getSolverInfo().m_numIterations = tuning.solverIterations;
        world_.getSolverInfo().m_splitImpulse = tuning.splitImpulse;
        world_.setLatencyMotionStateInterpolation(false);
        // The ground: half a unit thick each way around y = -0.5, so its top face lies at y = 0.
        Add(Vec3(0.0f, -0.5f, 30.0f), Vec3(200.0f, 0.5f, 200.0f), 0.0f);
        for (const Box& b : boxes) {
            btRigidBody* body = Add(b.centre, b.half, dynamic ? 1.0f : 0.0f);
            if (dynamic) {
                body->setSleepingThresholds(tuning.linearSleepingThreshold, tuning.angularSleepingThreshold);
                // Asleep from the start, so a standing city costs little and boxes wake only when
                // something active touches them or BlastAll activates them.
                body->setActivationState(ISLAND_SLEEPING);
            }
        }
    }
    // Bodies are declared after the world and so are destroyed before it. They are taken out here,
    // while both still exist, or the world would be left holding dangling pointers.
    ~PlainWorld() {
        for (auto& b : bodies_) world_.removeRigidBody(b.get());
    }
    // Adds a sphere when `radius` is positive, ignoring `half`, else a box. The returned body
    // stays owned by this world and is valid as long as it is.
    btRigidBody* Add(const Vec3& c, const Vec3& half, float mass, float radius = 0.0f) {
        btCollisionShape* shape = nullptr;
        if (radius > 0.0f) {
            shapes_.push_back(std::make_unique<btSphereShape>(radius));
        } else {
            // One shape per size, as the physics layer shares them.
            for (auto& s : boxShapes_)
                if (s.first == half) shape = s.second;
            if (!shape) {
                shapes_.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
                // The raw pointer stays good when shapes_ grows, since only the unique_ptrs move,
                // not the shapes. Sizes match on exact equality, so two sizes that differ by a
                // rounding error get a shape each.
                boxShapes_.push_back({half, shapes_.back().get()});
            }
        }
        if (!shape) shape = shapes_.back().get();
        btVector3 inertia(0, 0, 0);
        // Static bodies keep zero inertia; only a body with mass needs it computed from its shape.
        if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(btVector3(c.x, c.y, c.z));
        bodies_.push_back(std::make_unique<btRigidBody>(info));
        world_.addRigidBody(bodies_.back().get());
        return bodies_.back().get();
    }
    /// Every box dynamic and awake at once, pushed away from `centre` with a linear falloff
    /// to zero at `radius`, as one step of the blast force.
    void BlastAll(const Vec3& centre, float force, float radius) {
        for (auto& b : bodies_) {
            // Zero inverse mass marks a static body: this skips the ground.
            if (b->getInvMass() <= 0.0f) continue;
            // Done before the distance test, so boxes beyond the radius wake too and the whole
            // city is simulated.
            b->activate(true);
            const btVector3 p = b->getWorldTransform().getOrigin();
            const Vec3 d = Vec3(p.x(), p.y(), p.z()) - centre;
            const float distance = glm::length(d);
            // Outside the radius the falloff would turn negative and pull; at distance zero there
            // is no direction to push in and the division would fail.
            if (distance >= radius || distance <= 0.0f) continue;
            // Force times the fixed step gives the impulse. With force 1000, radius 20 and
            // distance 5, the falloff is 0.75, so the impulse is 750 times the step length.
            const Vec3 impulse = d / distance * force * (1.0f - distance / radius) * Time::FIXED_DELTA_TIME;
            b->applyCentralImpulse(btVector3(impulse.x, impulse.y, impulse.z));
        }
    }
    // One frame's worth of time. Bullet cuts it into fixed steps, carries the remainder into the
    // next call and stops at the given maximum, so calls need not all do the same number of steps.
    double Step() { return TimeMs([&] { world_.stepSimulation(FRAME, Time::MAX_FIXED_STEPS_PER_FRAME, Time::FIXED_DELTA_TIME); }); }
    // The ground is left out by its zero inverse mass, as Bullet may report a static body as
    // active.
    int Awake() const {
        int n = 0;
        for (const auto& b : bodies_) n += b->isActive() && b->getInvMass() > 0.0f;
        return n;
    }

private:
    // Declaration order matters: the dispatcher takes the configuration, and the world takes all
    // four objects above it, so they must be built first and destroyed last.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::pair<Vec3, btCollisionShape*>> boxShapes_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

void Report(benchmark::State& state, const Stats& game, const Stats& plain) {
    state.counters["game_p50_ms"] = game.p50;
    state.counters["game_p95_ms"] = game.p95;
    state.counters["game_max_ms"] = game.max;
    state.counters["game_mean_ms"] = game.mean;
    state.counters["plain_p50_ms"] = plain.p50;
    state.counters["plain_p95_ms"] = plain.p95;
    state.counters["plain_max_ms"] = plain.max;
    // Above 1 the game is slower than plain Bullet: 6 ms against 4 ms gives 1.5. Zero stands for
    // no usable plain figure.
    state.counters["ratio_p95"] = plain.p95 > 0 ? game.p95 / plain.p95 : 0;
}

/// Counts of a city's blocks by state.
struct Census {
    // The first four are exclusive and add up to the number of blocks. `moved` and `nonFinite` are
    // counted on top, among blocks that are still present.
    int frozen = 0, loose = 0, breaking = 0, removed = 0, moved = 0, nonFinite = 0;
};

// `start` must come from Positions on the same vector, because entry i of one is compared with
// entry i of the other.
Census Count(const std::vector<Ref<BuildingBlock>>& blocks, const std::vector<Vec3>& start) {
    Census c;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const BuildingBlock* b = blocks[i].get();
        // A block that is gone or switched off counts as removed and nothing else, so its position
        // is never compared.
        if (!b || !b->gameObject()->activeInHierarchy()) {
            ++c.removed;
            continue;
        }
        const Vec3 p = b->transform().position();
        // Needed beside the distance test: a NaN distance compares false with 1.0 and would pass
        // as a block that never moved.
        if (!math::IsFinite(p)) ++c.nonFinite;
        if (glm::length(p - start[i]) >= 1.0f) ++c.moved;
        // Kinematic is tested first, so a block that is both kinematic and in delete mode counts
        // as frozen.
        if (b->isKinematic()) ++c.frozen;
        else if (b->isDeleteMode) ++c.breaking;
        else ++c.loose;
    }
    return c;
}

// Empty slots are kept, so the vector's size is the number of slots and indices stay stable for
// Count.
std::vector<Ref<BuildingBlock>> BlocksOf(City& city) {
    std::vector<Ref<BuildingBlock>> blocks;
    for (const Ref<Building>& b : city.buildingList) blocks.insert(blocks.end(), b->blocks().begin(), b->blocks().end());
    return blocks;
}

std::vector<Vec3> Positions(const std::vector<Ref<BuildingBlock>>& blocks) {
    std::vector<Vec3> p;
    // A missing block still gets an entry, which keeps the indices in step with the block list.
    for (const Ref<BuildingBlock>& b : blocks) p.push_back(b ? b->transform().position() : Vec3(0.0f));
    return p;
}

// Times a city nobody touches. It is compared with the same boxes as static bodies, which is the
// reported ratio, and with dynamic boxes that sleep, reported as a separate p95.
void BM_CityFrozen2000(benchmark::State& state) {
    const AuthorDescriptions& content = Content();
    for (auto _ : state) {
        // A fixed seed, so repeated runs draw the same random numbers.
        Random::Seed(1);
        StageRun run;
        std::string error;
        if (!run.Load("City2000", City::StageType::BREAKEGE_RATIO_STAGE, false, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        run.Start();
        std::vector<Ref<BuildingBlock>> blocks = BlocksOf(run.city());
        const std::vector<Vec3> start = Positions(blocks);
        std::vector<double> game, plainStatic, plainSleeping;
        for (int f = 0; f < FRAMES; ++f) game.push_back(TimeMs([&] { run.scene().Frame(FRAME); }));
        const Census c = Count(blocks, start);
        {
            // Each plain world has its own scope, so the first is destroyed before the second is
            // built and timed.
            PlainWorld plain(BoxesOf(run.city()), false);
            for (int f = 0; f < FRAMES; ++f) plainStatic.push_back(plain.Step());
        }
        {
            PlainWorld plain(BoxesOf(run.city()), true);
            for (int f = 0; f < FRAMES; ++f) plainSleeping.push_back(plain.Step());
        }
        Report(state, Summarise(game), Summarise(plainStatic));
        state.counters["plain_sleeping_p95_ms"] = Summarise(plainSleeping).p95;
        state.counters["blocks"] = double(blocks.size());
        state.counters["moved"] = c.moved;
        // The timing counts only if the city really stood still. A removed block also fails here,
        // because it lowers the frozen count below the total.
        if (c.moved || c.frozen != static_cast<int>(blocks.size()) || c.nonFinite)
            state.SkipWithError("a block moved or left the frozen state in a standing city");
    }
    (void)content;
}

// Fires one shell at the nearest building and times the frames after it hits. The same shot is
// then repeated in plain Bullet, and the closing checks reject a run in which too little fell or
// the city's counters disagree with the blocks.
void Collapse(benchmark::State& state, const char* stage) {
    Content();
    for (auto _ : state) {
        Random::Seed(1);
        GameRandom::ClearScript();
        StageRun run;
        std::string error;
        if (!run.Load(stage, City::StageType::BREAKEGE_RATIO_STAGE, false, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        run.controller().maxHaveCoin = 1 << 30;
        run.Start();
        City& city = run.city();
        int actions = 0;
        // Counted beside the city's own count: each break reaches the city once.
        std::vector<Ref<BuildingBlock>> blocks = BlocksOf(city);
        for (const Ref<BuildingBlock>& b : blocks) {
            // The callback already installed is moved into the wrapper and still called after the
            // count, so the city keeps its own bookkeeping; it may be empty.
            auto own = std::move(b->kinematicedAction);
            b->kinematicedAction = [own, &actions] {
                ++actions;
                if (own) own();
            };
        }
        // Positions and boxes are read before the shot, so the plain world later starts from the
        // same standing city and `moved` is measured from rest.
        const std::vector<Vec3> start = Positions(blocks);
        const std::vector<Box> boxes = BoxesOf(city);
        // The front building nearest the cannon's line, at a third of its height.
        Building* front = nullptr;
        for (const Ref<Building>& b : city.buildingList)
            if (!front || glm::length(b->transform().position()) < glm::length(front->transform().position())) front = b.get();
        // For a building 30 high the aim point is 10 above its position, and 2.5 towards the
        // muzzle along z.
        const Vec3 target = front->transform().position() + Vec3(0.0f, front->height() / 3.0f, -2.5f);
        const Vec3 muzzle(0.0f, 1.5f, 0.0f);
        const Vec3 velocity = AimVelocity(muzzle, target, ReferenceShell::SPEED, 9.81f);
        const GameObject* shellTemplate = Resources::Load("Prefabs/Shells/Shells");
        Shells* shell = shellTemplate ? Shells::Create(*shellTemplate) : nullptr;
        if (!shell) {
            state.SkipWithError("the shell template does not load");
            return;
        }
        // The game's shell, sized and driven as the reference shell.
        if (SphereCollider* ball = shell->sphereCollider()) ball->SetRadius(ReferenceShell::RADIUS);
        shell->Initialize(0, ReferenceShell::POWER, ReferenceShell::BLAST_RADIUS, muzzle, ReferenceShell::MASS);
        // Velocity times mass: the launch is handed over as a momentum, whereas the plain ball
        // below gets the velocity itself.
        shell->Fire(velocity * ReferenceShell::MASS, 10.0f, nullptr, nullptr);
        int flight = 0;
        // The flight is run untimed until the first block leaves the frozen state, so the window
        // opens with the collapse. A shell that never hits ends the wait at the limit, and the
        // released count below then rejects the run.
        while (flight++ < MAX_FLIGHT_FRAMES && Count(blocks, start).frozen == static_cast<int>(blocks.size()))
            run.scene().Frame(FRAME);
        std::vector<double> game;
        for (int f = 0; f < FRAMES; ++f) game.push_back(TimeMs([&] { run.scene().Frame(FRAME); }));
        const Census c = Count(blocks, start);

        std::vector<double> plainMs;
        {
            PlainWorld plain(boxes, true);
            btRigidBody* ball = plain.Add(muzzle, Vec3(0.0f), ReferenceShell::MASS, ReferenceShell::RADIUS);
            ball->setLinearVelocity(btVector3(velocity.x, velocity.y, velocity.z));
            // Continuous collision for the ball: when it moves more than 0.15 in a step, Bullet
            // sweeps a sphere of radius 0.24 along its path, so that a fast ball does not jump
            // through a box between two steps.
            ball->setCcdMotionThreshold(0.15f);
            ball->setCcdSweptSphereRadius(0.24f);
            // The flight is stepped without being recorded, as on the game's side.
            for (int f = 0; f < flight; ++f) plain.Step();
            for (int f = 0; f < FRAMES; ++f) plainMs.push_back(plain.Step());
            state.counters["plain_awake"] = plain.Awake();
        }
        Report(state, Summarise(game), Summarise(plainMs));
        // Everything no longer frozen, removed blocks included: 2000 blocks with 1900 frozen give
        // 100.
        const int released = static_cast<int>(blocks.size()) - c.frozen;
        state.counters["blocks"] = double(blocks.size());
        state.counters["released"] = released;
        // The sum counts no block twice, since Count stops at a removed block before it looks at
        // movement.
        state.counters["fallen_or_removed"] = c.moved + c.removed;
        state.counters["removed"] = c.removed;
        state.counters["breaked"] = city.breakedBlockNum;
        state.counters["coins"] = run.controller().playerCoin();
        // The city's own total is held against the blocks counted by state, then its break count
        // against the callbacks. Only the first failed check is reported.
        if (c.frozen + c.loose + c.breaking + c.removed != city.allBlockNum)
            state.SkipWithError("allBlockNum is not frozen + loose + breaking + removed");
        else if (city.breakedBlockNum != actions)
            state.SkipWithError("breakedBlockNum differs from the breaks counted");
        else if (released < 30 || c.moved + c.removed < 20)
            state.SkipWithError("the shell released fewer than 30 blocks or fewer than 20 fell");
        else if (c.nonFinite)
            state.SkipWithError("a block has a non-finite position");
    }
}

void BM_CityCollapseShell2000(benchmark::State& state) { Collapse(state, "City2000"); }
void BM_CityCollapseShell5000(benchmark::State& state) { Collapse(state, "City5000"); }

/// Time stamps around the physics layer's step: systems run in ORDER, so one just before the
/// physics world and one just after it bracket its step (contact callbacks included).
struct PhysicsClock {
    // `start` is the latest step's beginning; `stepMs` adds up over all steps until it is reset.
    std::chrono::steady_clock::time_point start;
    double stepMs = 0;
};
// One shared instance, because the two systems are constructed with nothing but the scene and have
// no other way to reach each other or the benchmark.
PhysicsClock& Clock() {
    static PhysicsClock clock;
    return clock;
}
class BeforePhysics final : public SceneSystem {
public:
    static constexpr int ORDER = PhysicsWorld::ORDER - 1;
    explicit BeforePhysics(Scene&) {}
    void FixedStep(float) override { Clock().start = std::chrono::steady_clock::now(); }
};
class AfterPhysics final : public SceneSystem {
public:
    static constexpr int ORDER = PhysicsWorld::ORDER + 1;
    explicit AfterPhysics(Scene&) {}
    void FixedStep(float) override {
        // Added rather than assigned: a frame can contain more than one fixed step.
        Clock().stepMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Clock().start).count();
    }
};

// Hits the boss core, waits until its blast has freed every block, then times the frames. It also
// splits the game's time into the physics step and everything around it.
void BM_CityReleaseAll2000(benchmark::State& state) {
    Content();
    for (auto _ : state) {
        Random::Seed(1);
        GameRandom::ClearScript();
        StageRun run;
        std::string error;
        if (!run.Load("Boss2000", City::StageType::BOSS_STAGE, false, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        run.controller().maxHaveCoin = 1 << 30;
        // Asking for the systems puts them into the scene; the returned references are not needed.
        run.scene().System<BeforePhysics>();
        run.scene().System<AfterPhysics>();
        run.Start();
        City& city = run.city();
        std::vector<Ref<BuildingBlock>> blocks = BlocksOf(city);
        const std::vector<Box> boxes = BoxesOf(city);
        if (city.targetBlocks.empty() || !city.targetBlocks[0]) {
            state.SkipWithError("the boss stage has no core");
            return;
        }
        // Read before the shot, since the core breaks; the plain world's blast uses the same
        // centre.
        const Vec3 core = GameManager::GetCenterPosition(*city.targetBlocks[0]->gameObject());
        const Vec3 muzzle(0.0f, 1.5f, 0.0f);
        const Vec3 velocity = AimVelocity(muzzle, core - Vec3(0.0f, 0.0f, 0.4f), ReferenceShell::SPEED, 9.81f);
        const GameObject* shellTemplate = Resources::Load("Prefabs/Shells/Shells");
        Shells* shell = shellTemplate ? Shells::Create(*shellTemplate) : nullptr;
        if (!shell) {
            state.SkipWithError("the shell template does not load");
            return;
        }
        if (SphereCollider* ball = shell->sphereCollider()) ball->SetRadius(ReferenceShell::RADIUS);
        shell->Initialize(0, ReferenceShell::POWER, ReferenceShell::BLAST_RADIUS, muzzle, ReferenceShell::MASS);
        shell->Fire(velocity * ReferenceShell::MASS, 10.0f, nullptr, nullptr);
        const std::vector<Vec3> start = Positions(blocks);
        // The charge lasts two seconds; the window opens when the core's blast frees the city.
        int waited = 0;
        while (waited++ < MAX_FLIGHT_FRAMES + 180 && Count(blocks, start).frozen > 0) run.scene().Frame(FRAME);
        double frames = 0;
        // Drops the steps of the flight and the charge, so the sum covers the same frames as
        // `game`.
        Clock().stepMs = 0;
        std::vector<double> game;
        for (int f = 0; f < FRAMES; ++f) game.push_back(TimeMs([&] { run.scene().Frame(FRAME); }));
        // `frames` is the window's total in milliseconds, not a number of frames.
        for (double ms : game) frames += ms;
        const double physics = Clock().stepMs;
        const Census c = Count(blocks, start);

        std::vector<double> plainMs;
        {
            PlainWorld plain(boxes, true);
            // No shell is fired in the plain world: the blast is applied once, directly, with its
            // force and radius derived from the city's own core power.
            const float power = city.bossCoreExplosionPower * StageLayout::BLOCK_MASS;
            const float radius = power * StageLayout::CORE_RADIUS_PER_POWER;
            plain.BlastAll(core, power - 100.0f, radius);
            for (int f = 0; f < FRAMES; ++f) plainMs.push_back(plain.Step());
        }
        Report(state, Summarise(game), Summarise(plainMs));
        state.counters["physics_sum_ms"] = physics;
        // What the frames cost outside the physics step. With 900 ms in all and 600 ms of physics
        // it is 300 ms, a share of 0.5.
        state.counters["game_layer_sum_ms"] = frames - physics;
        state.counters["game_layer_share"] = physics > 0 ? (frames - physics) / physics : 0;
        state.counters["blocks"] = double(blocks.size());
        state.counters["frozen"] = c.frozen;
        state.counters["removed"] = c.removed;
        state.counters["remainingTargetNum"] = city.remainingTargetNum();
        if (c.frozen != 0) state.SkipWithError("blocks stayed frozen after the core's blast");
        else if (city.remainingTargetNum() != 0) state.SkipWithError("the core's break did not count");
        else if (c.nonFinite) state.SkipWithError("a block has a non-finite position");
    }
}

// Times loading a stage up to its first frame, then the main game's initialisation with the frame
// after it, beside creating the same boxes as static bodies.
void BM_CityTemplateToFirstFrame2000(benchmark::State& state) {
    Content();
    for (auto _ : state) {
        StageRun run;
        std::string error;
        double first = 0, init = 0;
        first = TimeMs([&] {
            // This return leaves only the lambda; the error text is what tells the code after it
            // that the load failed.
            if (!run.Load("City2000", City::StageType::BREAKEGE_RATIO_STAGE, false, error)) return;
            run.scene().Frame(FRAME);
        });
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        init = TimeMs([&] {
            run.city().InitMainGame(0.0f);
            run.scene().Frame(FRAME);
        });
        const std::vector<Box> boxes = BoxesOf(run.city());
        // The world is a local of the lambda, so its destruction is part of the measured time as
        // well.
        double plain = TimeMs([&] { PlainWorld world(boxes, false); });
        // Counters are overwritten on each pass, so the report shows the last iteration's figures.
        state.counters["game_first_frame_ms"] = first;
        state.counters["game_init_and_link_ms"] = init;
        state.counters["plain_create_static_ms"] = plain;
        state.counters["ratio"] = plain > 0 ? first / plain : 0;
    }
}

// One iteration, because each already times a whole window of frames. The library's own time
// column covers the set-up too; the counters hold the figures to read.
BENCHMARK(BM_CityFrozen2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CityCollapseShell2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CityCollapseShell5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CityReleaseAll2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CityTemplateToFirstFrame2000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tt::bench

BENCHMARK_MAIN();
