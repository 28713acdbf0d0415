// Physics layer costs beside plain Bullet running the same bodies, settings and release rule
// in the same run. Each pair must end in the same state (a hash of rounded final positions),
// so neither side can be fast by doing less. Per-step times: p50, p95 and max in ms.
// Run on one core, the pairs interleaved so both meet the same machine noise:
//   taskset -c 3 tt_physics_bench --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ProjectSettings.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace tt::bench {
namespace {

// Steps in one run. Each benchmark iteration adds 600 samples to the percentiles, so a case with 5
// iterations gives 3,000 per repetition.
constexpr int STEPS = 600;
constexpr float DT = Time::FIXED_DELTA_TIME;
// Both runs must give the blocks this same drag, or their final positions, and so their hashes,
// drift apart.
constexpr float BLOCK_DRAG = 0.01f;

// --- scenarios ---

enum class Kind { Static, Kinematic, Dynamic };
// When frozen boxes come loose. The two contact rules act on touches found during a step, while
// AllAfterFirstStep acts just before step index 1, so one step runs with the boxes still frozen.
enum class Release { None, ByShell, ByAnyContact, AllAfterFirstStep };

// Size holds full edge lengths, which PlainRun halves for Bullet. The quaternion is written w
// first, so {1, 0, 0, 0} means no rotation.
struct BoxPlan {
    Vec3 position;
    Quat rotation{1, 0, 0, 0};
    Vec3 size{1.0f};
    Kind kind = Kind::Dynamic;
};

// One description that both runs build from. Box order matters: index 0 is left out of the
// measured positions, and the others are hashed in this order.
struct Scenario {
    std::vector<BoxPlan> boxes;  // the ground first
    bool shell = false;
    Vec3 shellPosition{0.0f};
    Vec3 shellVelocity{0.0f};
    float shellRadius = 0.5f;
    Release release = Release::None;
    PhysicsTuning tuning;
};

// The centre sits half a unit down and the slab is one unit thick, so its top face is at y = 0.
BoxPlan Ground() { return {{0, -0.5f, 0}, Quat(1, 0, 0, 0), {200, 1, 200}, Kind::Static}; }

/// A deterministic generator, the same on both sides.
struct Lcg {
    uint32_t s = 1;
    float Next() {
        s = s * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves a 24-bit integer, which a float holds exactly, so the
        // result is at least 0 and stays below 1.
        return float(s >> 8) / 16777216.0f;
    }
};

/// 2,000 boxes dropped in a 10 x 10 x 20 heap with jitter and random turns.
Scenario Pile() {
    Scenario s;
    s.boxes.push_back(Ground());
    Lcg rng;
    for (int i = 0; i < 2000; ++i) {
        // Layers of 100 fill from the bottom. Box 1234 gets x = 4, z = 3, y = 12, so its centre is
        // at height 2 + 12 * 1.3 = 17.6.
        int x = i % 10, z = (i / 10) % 10, y = i / 100;
        Vec3 p(float(x) * 1.3f - 6.0f + rng.Next() * 0.2f, 2.0f + float(y) * 1.3f, float(z) * 1.3f - 6.0f + rng.Next() * 0.2f);
        // The 0.01 keeps the axis from having zero length, which could not be normalized.
        Vec3 axis = glm::normalize(Vec3(rng.Next() + 0.01f, rng.Next(), rng.Next()));
        s.boxes.push_back({p, glm::normalize(glm::angleAxis(rng.Next() * 3.14f, axis)), Vec3(1.0f), Kind::Dynamic});
    }
    return s;
}

/// A 50 x 40 wall of touching one-unit boxes standing on the ground.
Scenario Wall(Kind kind) {
    Scenario s;
    s.boxes.push_back(Ground());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) s.boxes.push_back({{float(x) - 24.5f, float(y) + 0.5f, 0}, Quat(1, 0, 0, 0), Vec3(1.0f), kind});
    return s;
}

// The shell starts 20 units in front of the wall's centre plane. Less its radius and half a block,
// it has 19 units to cross, about 0.24 s at speed 80.
Scenario ShotWall(Kind kind, Release release) {
    Scenario s = Wall(kind);
    s.shell = true;
    s.shellPosition = {0.3f, 5.2f, -20.0f};
    s.shellVelocity = {0, 0, 80};
    s.release = release;
    return s;
}

/// A 10 x 10 x 20 building of frozen blocks, all released at rest after the first step.
Scenario Building(const PhysicsTuning& tuning) {
    Scenario s;
    s.boxes.push_back(Ground());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            for (int z = 0; z < 10; ++z) s.boxes.push_back({{float(x), float(y) + 0.5f, float(z)}, Quat(1, 0, 0, 0), Vec3(1.0f), Kind::Kinematic});
    s.release = Release::AllAfterFirstStep;
    s.tuning = tuning;
    return s;
}

// Only these two values go back to Bullet's own; the rest of the tuning stays as PhysicsTuning
// sets it.
PhysicsTuning BulletDefaults() {
    PhysicsTuning t;
    t.solverIterations = 10;
    t.deactivationTime = 2.0f;
    return t;
}

// --- results ---

struct Result {
    // Samples pile up over iterations and repetitions, while the other fields describe the last
    // run alone.
    std::vector<double> stepMs;
    uint64_t hash = 0;
    float maxMove = 0, maxTilt = 0;
    size_t awake = 0;
};

// Filled by RunCase and read by PrintTable once the benchmarks are done. The map also sorts the
// table by case name.
std::map<std::string, Result>& Results() {
    static std::map<std::string, Result> results;
    return results;
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

// Mixes in one byte at a time by xor and multiply, so the order of the positions changes the
// result. Both runs must list their boxes in the same order.
uint64_t HashPositions(const std::vector<Vec3>& positions) {
    uint64_t h = 1469598103934665603ull;
    for (const Vec3& p : positions)
        for (int i = 0; i < 3; ++i) {
            // Rounds to thousandths: 1.2341 and 1.2344 both become 1234, but 1.2346 becomes 1235,
            // so a tiny difference across a rounding edge still changes the hash. Going through
            // int32_t keeps negative values well defined.
            auto v = uint32_t(int32_t(std::lround(p[i] * 1000.0f)));
            for (int b = 0; b < 4; ++b) h = (h ^ ((v >> (8 * b)) & 0xFF)) * 1099511628211ull;
        }
    return h;
}

/// How far the blocks moved from where they started and the largest tilt, in degrees.
void MeasureDrift(const std::vector<Vec3>& start, const std::vector<Vec3>& end, const std::vector<Vec3>& up, Result& r) {
    // The maxima only grow, so the caller must zero them first. The three lists must match index
    // by index. Tilt is taken against world up, not the starting pose, so turning about the
    // vertical axis adds nothing.
    for (size_t i = 0; i < start.size(); ++i) {
        r.maxMove = std::max(r.maxMove, glm::length(end[i] - start[i]));
        r.maxTilt = std::max(r.maxTilt, math::Angle(up[i], math::UP));
    }
}

template <class F>
double TimeMs(F&& f) {
    auto a = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

// --- our layer ---

/// Frees a frozen box when it is touched: by the shell only, or by any loose body.
class ReleaseOnContact : public Component {
    TT_COMPONENT(ReleaseOnContact)
public:
    // Null means a touch by any body frees the box.
    Ref<GameObject> onlyBy;
    void OnCollisionEnter(const Collision& c) override {
        RigidBody* rb = GetComponent<RigidBody>();
        // A box that is already loose stops here, so later contacts do not release it again.
        if (!rb || !rb->isKinematic()) return;
        if (onlyBy && !(c.gameObject == onlyBy)) return;
        rb->SetKinematic(false);
    }
};

class OursRun {
public:
    explicit OursRun(const Scenario& s) : scenario_(s) {
        world_ = &scene_.System<PhysicsWorld>();
        // The tuning goes in before the first object joins, just as PlainRun sets up its world
        // before its first Add.
        world_->SetTuning(s.tuning);
        GameObject* shell = nullptr;
        std::unique_ptr<GameObject> shellOwned;
        if (s.shell) {
            // The shell is made before the boxes so that their release components can point at it,
            // but it joins the scene after them. PlainRun also adds its shell last, which keeps
            // the body order equal on both sides.
            shellOwned = std::make_unique<GameObject>("Shell");
            shell = shellOwned.get();
            shell->transform.SetPosition(s.shellPosition);
            shell->AddComponent<SphereCollider>()->SetRadius(s.shellRadius);
            shell->AddComponent<RigidBody>()->SetVelocity(s.shellVelocity);
        }
        // Made whole before they join, as loaded templates are: one body each.
        for (const BoxPlan& plan : s.boxes) {
            auto go = std::make_unique<GameObject>("Box");
            go->transform.SetPositionAndRotation(plan.position, plan.rotation);
            go->AddComponent<BoxCollider>()->SetSize(plan.size);
            // A static box gets a collider and no RigidBody. PlainRun mirrors this by giving the
            // ground no damping.
            if (plan.kind != Kind::Static) {
                auto* rb = go->AddComponent<RigidBody>();
                rb->SetDrag(BLOCK_DRAG);
                rb->SetKinematic(plan.kind == Kind::Kinematic);
                if (s.release == Release::ByShell || s.release == Release::ByAnyContact)
                    go->AddComponent<ReleaseOnContact>()->onlyBy = s.release == Release::ByShell ? shell : nullptr;
            }
            // The scene owns the objects; boxes_ only borrows them, in plan order.
            boxes_.push_back(scene_.Adopt(std::move(go)));
        }
        if (shellOwned) scene_.Adopt(std::move(shellOwned));
    }

    double Step(int index) {
        // The release happens outside the timed call, as in PlainRun::Step. The ground has no
        // RigidBody, so the inner test passes over it.
        if (index == 1 && scenario_.release == Release::AllAfterFirstStep)
            for (GameObject* b : boxes_)
                if (auto* rb = b->GetComponent<RigidBody>()) rb->SetKinematic(false);
        return TimeMs([&] { world_->FixedStep(DT); });
    }

    std::vector<Vec3> Positions() const {
        std::vector<Vec3> out;
        // Starts at 1 to leave out the ground. The shell is not in boxes_, so it is not part of
        // the hash either.
        for (size_t i = 1; i < boxes_.size(); ++i) out.push_back(boxes_[i]->transform.position());
        return out;
    }
    std::vector<Vec3> Ups() const {
        std::vector<Vec3> out;
        for (size_t i = 1; i < boxes_.size(); ++i) out.push_back(boxes_[i]->transform.up());
        return out;
    }
    size_t Awake() const { return world_->awakeBodyCount(); }

private:
    Scenario scenario_;
    Scene scene_;
    PhysicsWorld* world_;
    std::vector<GameObject*> boxes_;
};

// --- plain Bullet, the same calls in the same order ---

btVector3 Bt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// A filter callback replaces Bullet's own group and mask test, so that test is repeated here.
// Pairs in which neither body is dynamic are then dropped, which spares a frozen wall the contacts
// between its neighbours. A box that turns dynamic therefore needs its pairs built again, which
// MakeDynamic does by adding it back.
struct DynamicPairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return !a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject();
    }
};

// Ways to stand in for a frozen box. KinematicAsleep only sets the kinematic flag. The two static
// forms differ in whether bounds are refreshed for bodies that are not active. SleepingDynamic
// makes a real dynamic body, so the release code, which looks for kinematic ones, leaves it alone.
enum class PlainFrozen { KinematicAsleep, KinematicActive, Static, StaticForcedAabbs, SleepingDynamic };

class PlainRun {
public:
    PlainRun(const Scenario& s, PlainFrozen frozen = PlainFrozen::KinematicAsleep) : scenario_(s), tuning_(s.tuning) {
        bool forced = frozen == PlainFrozen::StaticForcedAabbs || frozen == PlainFrozen::KinematicActive;
        // When this is off, Bullet refreshes the bounds of active bodies only, so resting bodies
        // cost less per step.
        world_.setForceUpdateAllAabbs(forced);
        world_.setLatencyMotionStateInterpolation(false);
        // Must be in place before the first body is added, since adding a body can already create
        // pairs.
        world_.getPairCache()->setOverlapFilterCallback(&filter_);
        world_.setGravity(Bt(ProjectSettings::Get().gravity));
        btContactSolverInfo& info = world_.getSolverInfo();
        info.m_numIterations = tuning_.solverIterations;
        info.m_splitImpulse = tuning_.splitImpulse ? 1 : 0;
        info.m_splitImpulsePenetrationThreshold = tuning_.splitImpulsePenetrationThreshold;
        info.m_erp2 = tuning_.contactErp;
        // This is a Bullet global, not a world setting, so each run writes the value of its own
        // scenario.
        gDeactivationTime = tuning_.deactivationTime;
        // Room for the boxes and the shell, so the vector never reallocates and pointers to its
        // elements, such as shell_, stay valid.
        bodies_.reserve(s.boxes.size() + 1);
        for (const BoxPlan& plan : s.boxes) {
            Kind kind = plan.kind;
            if (kind == Kind::Kinematic && frozen == PlainFrozen::SleepingDynamic) kind = Kind::Dynamic;
            bool asStatic = kind == Kind::Kinematic && (frozen == PlainFrozen::Static || frozen == PlainFrozen::StaticForcedAabbs);
            Vec3 half = plan.size * 0.5f;
            // Drag follows the planned kind, not the one used here, so a frozen box stood in for
            // by a static body still carries block drag. The smallest half edge sets the scale for
            // continuous collision.
            Add(std::make_unique<btBoxShape>(Bt(half)), std::min({half.x, half.y, half.z}), plan.position, plan.rotation,
                asStatic ? Kind::Static : kind, plan.kind == Kind::Static ? 0.0f : BLOCK_DRAG, Vec3(0.0f));
            if (kind == Kind::Kinematic && frozen == PlainFrozen::KinematicActive)
                bodies_.back().bt->forceActivationState(DISABLE_DEACTIVATION);
            if (frozen == PlainFrozen::SleepingDynamic && plan.kind == Kind::Kinematic)
                bodies_.back().bt->forceActivationState(ISLAND_SLEEPING);
        }
        if (s.shell) {
            // Added after the boxes, so bodies_[i] matches scenario_.boxes[i] for each box.
            Add(std::make_unique<btSphereShape>(s.shellRadius), s.shellRadius, s.shellPosition, Quat(1, 0, 0, 0), Kind::Dynamic, 0.0f,
                s.shellVelocity);
            shell_ = &bodies_.back();
        }
    }
    ~PlainRun() {
        // The bodies are destroyed before world_, which is declared earlier, so the world must let
        // go of them first.
        for (auto& b : bodies_) world_.removeRigidBody(b.bt.get());
    }

    double Step(int index) {
        if (index == 1 && scenario_.release == Release::AllAfterFirstStep)
            for (size_t i = 1; i < scenario_.boxes.size(); ++i)
                if (bodies_[i].kind == Kind::Kinematic) MakeDynamic(bodies_[i]);
        return TimeMs([&] {
            for (Body& b : bodies_)
                if (b.kind == Kind::Dynamic) {
                    // The solver overwrites these during the step; Restore needs the values from
                    // before the impact. The copying counts towards the measured time.
                    b.preVelocity = b.bt->getLinearVelocity();
                    b.preAngular = b.bt->getAngularVelocity();
                }
            // With zero substeps Bullet takes exactly one step of length DT, with no time carried
            // over between calls.
            world_.stepSimulation(DT, 0);
            if (scenario_.release == Release::ByShell || scenario_.release == Release::ByAnyContact) ReleaseTouched();
        });
    }

    std::vector<Vec3> Positions() const {
        std::vector<Vec3> out;
        for (size_t i = 1; i < scenario_.boxes.size(); ++i) out.push_back(FromBt(bodies_[i].bt->getWorldTransform().getOrigin()));
        return out;
    }
    std::vector<Vec3> Ups() const {
        std::vector<Vec3> out;
        for (size_t i = 1; i < scenario_.boxes.size(); ++i)
            out.push_back(FromBt(bodies_[i].bt->getWorldTransform().getBasis().getColumn(1)));
        return out;
    }
    size_t Awake() const {
        size_t n = 0;
        // Kinematic bodies count too while they are active; only static ones are left out.
        for (const Body& b : bodies_) n += b.kind != Kind::Static && b.bt->isActive();
        return n;
    }

private:
    struct Body {
        // Declared before bt so that it is destroyed after the body that points to it.
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btRigidBody> bt;
        // The current kind, which MakeDynamic changes; the planned one stays in the scenario.
        Kind kind;
        float minHalf;
        btVector3 preVelocity{0, 0, 0}, preAngular{0, 0, 0};
    };

    void Add(std::unique_ptr<btCollisionShape> shape, float minHalf, const Vec3& position, const Quat& rotation, Kind kind,
             float drag, const Vec3& velocity) {
        Body b;
        b.kind = kind;
        b.minHalf = minHalf;
        b.shape = std::move(shape);
        // Bullet treats zero mass as immovable, which suits both static and kinematic bodies.
        float mass = kind == Kind::Dynamic ? 1.0f : 0.0f;
        btVector3 inertia(0, 0, 0);
        if (mass > 0) b.shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.shape.get(), inertia);
        Quat q = glm::normalize(rotation);
        // Bullet's quaternion takes w last, while Quat is built with w first.
        info.m_startWorldTransform = btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(position));
        // False only for a static body without drag, here the ground. The shell has zero drag but
        // still gets angular damping, and so does a frozen box added as static.
        bool hasBody = kind != Kind::Static || drag > 0;
        info.m_linearDamping = PhysicsTuning::DampingForDrag(hasBody ? drag : 0.0f, DT);
        info.m_angularDamping = PhysicsTuning::DampingForDrag(hasBody ? 0.05f : 0.0f, DT);
        info.m_friction = tuning_.friction;
        info.m_restitution = tuning_.restitution;
        info.m_linearSleepingThreshold = tuning_.linearSleepingThreshold;
        info.m_angularSleepingThreshold = tuning_.angularSleepingThreshold;
        b.bt = std::make_unique<btRigidBody>(info);
        // The flag has to be set before the body joins the world, because the pair filter reads
        // it.
        if (kind == Kind::Kinematic)
            b.bt->setCollisionFlags(b.bt->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        SetCcd(b);
        b.bt->setLinearVelocity(Bt(velocity));
        b.bt->setInterpolationLinearVelocity(Bt(velocity));
        // Every body has group 1 and a full mask, so the group test always passes and only the
        // dynamic test in the filter decides.
        world_.addRigidBody(b.bt.get(), 1, -1);
        bodies_.push_back(std::move(b));
    }

    // A motion threshold of zero turns continuous collision off, so only dynamic bodies are swept.
    // This depends on the kind and must run again whenever that changes.
    void SetCcd(Body& b) {
        bool swept = b.kind == Kind::Dynamic;
        b.bt->setCcdMotionThreshold(swept ? tuning_.ccdMotionRatio * b.minHalf : 0.0f);
        b.bt->setCcdSweptSphereRadius(swept ? tuning_.ccdSweptSphereRatio * b.minHalf : 0.0f);
    }

    /// The kinematic-to-dynamic sequence: out of the world, new mass properties, back in.
    void MakeDynamic(Body& b) {
        world_.removeRigidBody(b.bt.get());
        // Set before SetCcd below, which reads it.
        b.kind = Kind::Dynamic;
        b.bt->setCollisionFlags(b.bt->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        btVector3 inertia(0, 0, 0);
        b.shape->calculateLocalInertia(1.0f, inertia);
        b.bt->setMassProps(1.0f, inertia);
        // Setting the mass changes only the local inertia; the world-space tensor has to be worked
        // out again from it.
        b.bt->updateInertiaTensor();
        b.bt->setLinearVelocity(btVector3(0, 0, 0));
        b.bt->setAngularVelocity(btVector3(0, 0, 0));
        b.bt->forceActivationState(ACTIVE_TAG);
        b.bt->setDeactivationTime(0);
        SetCcd(b);
        // Adding the body back as dynamic gives it the world's gravity and lets the filter accept
        // pairs it refused while the box was frozen, such as those with the ground and its
        // neighbours.
        world_.addRigidBody(b.bt.get(), 1, -1);
    }

    // A contact point can exist while there is still a gap. A gap of 0.03 counts only if the
    // solver pushed on it; a gap of 0.01 counts either way.
    static bool Touches(const btManifoldPoint& p) { return p.getDistance() < 0.02f || p.getAppliedImpulse() > 0.0f; }

    // The object must belong to bodies_, since the search result is used unchecked. That holds
    // because Add is what puts bodies into this world. The search is linear and part of the timed
    // step.
    Body& Of(const btCollisionObject* o) {
        return *std::find_if(bodies_.begin(), bodies_.end(), [&](const Body& b) { return b.bt.get() == o; });
    }

    /// Touching pairs of this step in manifold order, first touches only, then the release:
    /// a frozen box touched (by the shell, or by anything loose) becomes dynamic, and the body
    /// that hit it gets its velocity from before the step back.
    void ReleaseTouched() {
        // Keeps both kinds as they were before any release in this step, because Restore must know
        // who was frozen at the moment of contact.
        struct Pair {
            Body* a;
            Body* b;
            Kind kindA, kindB;
        };
        std::vector<Pair> pairs;
        std::set<std::pair<const void*, const void*>> now;
        // This loop only collects. Releasing a box takes it out of the world and drops its
        // manifolds, which would change the list being walked.
        for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
            bool touches = false;
            for (int j = 0; j < m->getNumContacts() && !touches; ++j) touches = Touches(m->getContactPoint(j));
            if (!touches) continue;
            const void* x = m->getBody0();
            const void* y = m->getBody1();
            // Ordering the two pointers gives a pair the same key whichever body comes first.
            auto key = x < y ? std::make_pair(x, y) : std::make_pair(y, x);
            // The insert comes first, so a lasting touch is remembered for the next step even
            // though it is not reported again.
            if (!now.insert(key).second || before_.count(key)) continue;
            Body& a = Of(m->getBody0());
            Body& b = Of(m->getBody1());
            pairs.push_back({&a, &b, a.kind, b.kind});
        }
        // Replaced, not merged: a pair that parts for one step counts as a first touch when it
        // meets again.
        before_ = std::move(now);
        for (const Pair& p : pairs) {
            // Either side may be the frozen one, so both are tried. Both releases come before the
            // restores, which check that the box did come loose.
            ReleaseIfTouchedBy(*p.a, *p.b);
            ReleaseIfTouchedBy(*p.b, *p.a);
            Restore(*p.a, p.kindA, *p.b, p.kindB);
            Restore(*p.b, p.kindB, *p.a, p.kindA);
        }
    }
    void ReleaseIfTouchedBy(Body& box, const Body& other) {
        // Also stops a box already released by an earlier pair in the same step.
        if (box.kind != Kind::Kinematic) return;
        if (scenario_.release == Release::ByShell && &other != shell_) return;
        MakeDynamic(box);
    }
    static void Restore(const Body& released, Kind releasedWas, Body& hitter, Kind hitterWas) {
        // Acts only if the box was frozen at contact, the hitter was already loose and the release
        // took place. The solver met the frozen box as immovable, so a shell flying at 80 would
        // otherwise lose speed to a block that is now free. A shell touching several blocks just
        // gets the same saved velocity again.
        if (releasedWas != Kind::Kinematic || hitterWas != Kind::Dynamic || released.kind != Kind::Dynamic) return;
        hitter.bt->setLinearVelocity(hitter.preVelocity);
        hitter.bt->setAngularVelocity(hitter.preAngular);
    }

    Scenario scenario_;
    PhysicsTuning tuning_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    // Holds pointers to the four members above, so they must be declared before it.
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    DynamicPairFilter filter_;
    std::vector<Body> bodies_;
    Body* shell_ = nullptr;
    std::set<std::pair<const void*, const void*>> before_;  // pairs touching in the previous step
};

// --- benchmark bodies ---

template <class Run>
void RunCase(benchmark::State& state, const std::string& name, std::function<std::unique_ptr<Run>()> make) {
    Result result;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration builds a fresh run, so no state carries over from the last one.
        auto run = make();
        state.ResumeTiming();
        double total = 0;
        std::vector<Vec3> start = run->Positions();
        for (int i = 0; i < STEPS; ++i) {
            double ms = run->Step(i);
            total += ms;
            result.stepMs.push_back(ms);
        }
        // Only the summed step times are reported, in seconds: 600 steps of 2 ms give 1.2.
        // Building, hashing and teardown stay out.
        state.SetIterationTime(total / 1000.0);
        state.PauseTiming();
        result.hash = HashPositions(run->Positions());
        result.awake = run->Awake();
        // MeasureDrift only raises these, so they start from zero for each iteration.
        result.maxMove = result.maxTilt = 0;
        MeasureDrift(start, run->Positions(), run->Ups(), result);
        run.reset();
        state.ResumeTiming();
    }
    state.counters["p50_ms"] = Percentile(result.stepMs, 0.50);
    state.counters["p95_ms"] = Percentile(result.stepMs, 0.95);
    state.counters["max_ms"] = *std::max_element(result.stepMs.begin(), result.stepMs.end());
    state.counters["awake"] = double(result.awake);
    state.counters["max_move"] = result.maxMove;
    // Repetitions (interleaved with --benchmark_enable_random_interleaving) pool their steps.
    Result& all = Results()[name];
    all.stepMs.insert(all.stepMs.end(), result.stepMs.begin(), result.stepMs.end());
    all.hash = result.hash;
    all.awake = result.awake;
    all.maxMove = result.maxMove;
    all.maxTilt = result.maxTilt;
}

// The scenario is passed as a function and called for each new run, so both sides build from equal
// data.
void Ours(benchmark::State& state, std::string name, Scenario (*scenario)()) {
    RunCase<OursRun>(state, name, [&] { return std::make_unique<OursRun>(scenario()); });
}
void Plain(benchmark::State& state, std::string name, Scenario (*scenario)(), PlainFrozen frozen) {
    RunCase<PlainRun>(state, name, [&] { return std::make_unique<PlainRun>(scenario(), frozen); });
}

Scenario FrozenStage() { return Wall(Kind::Kinematic); }
Scenario WallShell() { return ShotWall(Kind::Kinematic, Release::ByShell); }
Scenario WallContact() { return ShotWall(Kind::Kinematic, Release::ByAnyContact); }
// The blocks are dynamic from the start and nothing forces them to sleep, so they begin awake. The
// shell hits loose bodies and no release rule applies.
Scenario WallSleepingDynamic() { return ShotWall(Kind::Dynamic, Release::None); }
Scenario BuildingChosen() { return Building(PhysicsTuning{}); }
Scenario BuildingBulletDefaults() { return Building(BulletDefaults()); }

void Register(const std::string& name, std::function<void(benchmark::State&)> fn, int iterations) {
    benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& s) { fn(s); })
        ->Iterations(iterations)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void RegisterAll() {
    using P = PlainFrozen;
    // PrintTable finds twins by the _Ours and _Bullet endings, so these must stay in step with it.
    // The lambdas capture by value because they run after RegisterAll has returned.
    auto pair = [](const std::string& name, Scenario (*scenario)(), int iterations) {
        Register(name + "_Ours", [=](benchmark::State& s) { Ours(s, name + "_Ours", scenario); }, iterations);
        Register(name + "_Bullet", [=](benchmark::State& s) { Plain(s, name + "_Bullet", scenario, P::KinematicAsleep); },
                 iterations);
    };
    // Names passed here need text after _Bullet, as in Frozen_BulletStatic, for PrintTable to list
    // them as references.
    auto reference = [](const std::string& name, Scenario (*scenario)(), P frozen, int iterations) {
        Register(name, [=](benchmark::State& s) { Plain(s, name, scenario, frozen); }, iterations);
    };
    pair("Pile", Pile, 1);
    pair("Frozen", FrozenStage, 5);
    reference("Frozen_BulletStatic", FrozenStage, P::StaticForcedAabbs, 5);
    reference("Frozen_BulletStaticNoAabbUpdate", FrozenStage, P::Static, 5);
    reference("Frozen_BulletKinematicActive", FrozenStage, P::KinematicActive, 5);
    reference("Frozen_BulletSleepingDynamic", FrozenStage, P::SleepingDynamic, 5);
    pair("WallShellRelease", WallShell, 3);
    pair("WallContactRelease", WallContact, 1);
    reference("Wall_BulletSleepingDynamic", WallSleepingDynamic, P::KinematicAsleep, 1);
    pair("Settle2000", BuildingChosen, 1);
    pair("Settle2000BulletDefaults", BuildingBulletDefaults, 1);
}

/// The side-by-side table: each case with its plain-Bullet twin, the p95 ratio and whether
/// both ended in the same state.
void PrintTable() {
    auto& r = Results();
    std::printf("\n%-32s %28s %28s %8s  %s\n", "case", "ours p50 / p95 / max ms", "Bullet p50 / p95 / max ms",
                "p95 x", "final state");
    for (auto& [name, ours] : r) {
        // The length test keeps the subtraction from wrapping below zero. Pile_Ours passes and
        // gives the base name Pile.
        if (name.size() < 5 || name.substr(name.size() - 5) != "_Ours") continue;
        std::string base = name.substr(0, name.size() - 5);
        auto it = r.find(base + "_Bullet");
        // A case whose twin did not run, for example because of a benchmark filter, is left out.
        if (it == r.end()) continue;
        const Result& plain = it->second;
        // The printed ratio is ours over Bullet, so 1.25 means our p95 step takes a quarter
        // longer.
        double o95 = Percentile(ours.stepMs, 0.95), p95 = Percentile(plain.stepMs, 0.95);
        std::printf("%-32s %8.3f / %7.3f / %7.3f   %8.3f / %7.3f / %7.3f   %7.2f  %s\n", base.c_str(),
                    Percentile(ours.stepMs, 0.5), o95, *std::max_element(ours.stepMs.begin(), ours.stepMs.end()),
                    Percentile(plain.stepMs, 0.5), p95, *std::max_element(plain.stepMs.begin(), plain.stepMs.end()),
                    p95 > 0 ? o95 / p95 : 0.0, ours.hash == plain.hash ? "same" : "DIFFERENT");
        // A prefix test: the building cases also show how far our blocks drifted while settling.
        if (base.rfind("Settle", 0) == 0)
            std::printf("%-32s moved at most %.3f, tilted at most %.2f deg, %zu awake at the end\n", "", ours.maxMove,
                        ours.maxTilt, ours.awake);
    }
    for (auto& [name, res] : r) {
        // Keeps names with _Bullet in the middle and skips those ending in it, which the first
        // table already covers.
        if (name.find("_Bullet") == std::string::npos || name.substr(name.size() - 7) == "_Bullet") continue;
        std::printf("%-32s %28s   %8.3f / %7.3f / %7.3f   (reference)\n", name.c_str(), "",
                    Percentile(res.stepMs, 0.5), Percentile(res.stepMs, 0.95),
                    *std::max_element(res.stepMs.begin(), res.stepMs.end()));
    }
}

}  // namespace
}  // namespace tt::bench

int main(int argc, char** argv) {
    tt::log::SetStderr(false);
    // Runs before any world is built, since PlainRun reads gravity from these settings.
    tt::ProjectSettings::Get().Reset();
    tt::bench::RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Must follow the benchmark run, which fills the results.
    tt::bench::PrintTable();
    return 0;
}
