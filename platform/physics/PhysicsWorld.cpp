/*
 * Runs a Bullet world for one scene and keeps it matched with the game objects. The collider and
 * rigid body of an object share one slot in `bodies`, and Rebuild makes that slot's Bullet body
 * from whichever of the two it holds. Step takes in poses the game changed, applies queued moves,
 * simulates, writes poses back, finds new contacts and calls the handlers last. Queries gather
 * broadphase candidates and test the stored shapes with the geometry functions. Slot indices are
 * the lasting handles: components, Bullet user indices and `moving` refer to bodies by them.
 */
#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/ProjectSettings.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"

namespace tt {
namespace {

using geometry::ShapeKind;
using geometry::WorldShape;

btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 ToVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
// The quaternion constructor used here takes w first, while Bullet's takes it last.
Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// Follows from the rigid body: a slot without one is Static, one with isKinematic_ set is
// Kinematic, the rest are Dynamic.
enum class Motion : uint8_t { Static, Kinematic, Dynamic };

/// Contacts closer than this count as touching: Bullet keeps manifold points up to its
/// breaking threshold, so a body resting on another stays in touch without flickering.
constexpr float TOUCH_DISTANCE = 0.02f;

/// A point touches when it is close, or when the solver pushed on it: a fast body's
/// predictive point is met within the step although it was further out at the step's start.
bool Touches(const btManifoldPoint& p) { return p.getDistance() < TOUCH_DISTANCE || p.getAppliedImpulse() > 0.0f; }

/// Length that does not overflow for huge components.
float SafeLength(const Vec3& v) {
    // Dividing by the largest component first keeps the squares small: (3e30, 4e30, 0) becomes
    // (0.75, 1, 0) with length 1.25, giving 5e30, where squaring the raw values would overflow a
    // float.
    float m = std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
    return m > 0.0f ? m * glm::length(v / m) : 0.0f;
}
/// Shapes thinner than this along any axis stay out of the world.
constexpr float MIN_EXTENT = 1e-4f;

uint64_t PairKey(uint32_t a, uint32_t b) {
    // Ordering the serials gives a pair one key whichever body comes first: (7, 3) and (3, 7) both
    // put 3 in the upper half and 7 in the lower. Serials start at 1, so the key cannot be 0, the
    // empty mark.
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

/// The step in which each pair of bodies was last seen touching. One probe per touching
/// pair and step; pairs that have separated are dropped when the table fills up.
class PairStamps {
public:
    /// Records `key` as touching in step `now` and returns the step it touched before (0 if
    /// never, or if it separated and was dropped).
    uint32_t Touch(uint64_t key, uint32_t now) {
        // Makes room before the lookup, because Find returns a reference into entries_ that a
        // rehash would leave dangling. Keeping the table at most half full also guarantees that
        // Find meets an empty slot and stops.
        if ((count_ + 1) * 2 > entries_.size()) Rehash(now);
        Entry& e = Find(key);
        if (e.key == 0) {
            e.key = key;
            ++count_;
        }
        uint32_t before = e.stamp;
        e.stamp = now;
        return before;
    }
    void Prefetch(uint64_t key) const { __builtin_prefetch(&entries_[Slot(key)]); }

private:
    struct Entry {
        uint64_t key = 0;  // 0 marks an empty slot; serials start at 1
        uint32_t stamp = 0;
    };
    // The multiplication spreads the key over the high bits and the shift keeps as many as the
    // table has index bits: a shift of 54 leaves 10 bits, 0 to 1023.
    size_t Slot(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> shift_); }
    Entry& Find(uint64_t key) {
        // The mask wraps the probe around, which needs a table size that is a power of two. The
        // result is the key's own entry or the empty slot where it belongs.
        size_t mask = entries_.size() - 1;
        size_t i = Slot(key);
        while (entries_[i].key && entries_[i].key != key) i = (i + 1) & mask;
        return entries_[i];
    }
    /// Keeps the pairs touching in this or the last step; grows if they still fill half.
    void Rehash(uint32_t now) {
        std::vector<Entry> old = std::move(entries_);
        size_t live = 0;
        // In step 10 this keeps the stamps 9 and 10. Dropping an older pair loses nothing, since
        // it counts as newly touching the next time whether it is remembered or not.
        for (const Entry& e : old) live += e.key && e.stamp + 1 >= now;
        // Leaves the live pairs at most a quarter of the table, so rehashes stay rare. At size
        // 1024, 255 live pairs give 256 * 4 = 1024 and keep the size, while 256 give 1028 and
        // double it.
        size_t size = old.size();
        while ((live + 1) * 4 > size) size *= 2;
        entries_.assign(size, Entry{});
        shift_ = 64 - std::countr_zero(size);
        count_ = 0;
        for (const Entry& e : old) {
            if (!e.key || e.stamp + 1 < now) continue;
            // Probes the new table, so the cleared entries and the new shift have to be in place
            // before this loop.
            Find(e.key) = e;
            ++count_;
        }
    }

    std::vector<Entry> entries_ = std::vector<Entry>(1024);
    int shift_ = 64 - 10;
    size_t count_ = 0;
};

/// Layers decide which pairs may meet; of those, only pairs with a dynamic body are kept, so
/// the frozen blocks of a building never pair with each other.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // With a filter callback installed, Bullet leaves the decision to it, so the group and
        // mask test is made here. Both sides must accept the other; a body without a collider has
        // group and mask 0 and is turned down.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return !a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject();
    }
};

// Collects the slot index stored as user index on the objects whose broadphase boxes meet the
// tested box. Those boxes can be larger than the shapes, so the result is a list of candidates.
struct AabbCollector final : btBroadphaseAabbCallback {
    std::vector<int32_t>& out;
    explicit AabbCollector(std::vector<int32_t>& o) : out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex());
        return true;
    }
};

// The broadphase reads the inverse direction, the signs and the length straight from the callback,
// so the constructor has to fill them in.
struct RayCollector final : btBroadphaseRayCallback {
    std::vector<int32_t>& out;
    RayCollector(std::vector<int32_t>& o, const btVector3& from, const btVector3& to) : out(o) {
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a very large inverse in place of a division by zero.
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex());
        return true;
    }
};

// The squared length limit of 1e-12 refuses directions of length 1e-6 or less, which are too short
// to normalise dependably.
bool ValidDirection(const Vec3& d) { return math::IsFinite(d) && glm::dot(d, d) > 1e-12f; }

}  // namespace

struct PhysicsWorld::Impl {
    // One slot per object that takes part, with its collider, its rigid body or both. The
    // components refer back to it through body_.
    struct Body {
        // Given to one occupant and kept through rebuilds: a body rebuilt while touching another
        // does not enter that contact again, and a later occupant of the slot starts without
        // history.
        uint32_t serial = 0;  // 0 marks a free slot
        GameObject* object = nullptr;
        Collider* collider = nullptr;
        RigidBody* rigidbody = nullptr;
        Motion motion = Motion::Static;
        // A live slot can be out of the world while its shape is too thin; its Bullet body exists
        // then but takes no part.
        bool inWorld = false;
        bool trigger = false;
        bool degenerateReported = false;
        int reportedLayer = 0;  // a bad layer is reported once, not at every rebuild
        int layer = 0;        // the layer in use, 0-31
        int objectLayer = 0;  // the object's layer when it was read
        WorldShape shape;        // the pose the world has
        Vec3 offset{0.0f};       // shape centre from the object's origin, object axes, world units
        Vec3 seenPosition{0.0f};  // the object's pose when last read or written
        Quat seenRotation{1, 0, 0, 0};
        Vec3 seenScale{1.0f};
        // Bullet holds a raw pointer to the shape, so the slot keeps a share of it for its body.
        std::shared_ptr<btCollisionShape> btShape;  // boxes of one size share theirs
        std::unique_ptr<btRigidBody> bt;
        // State from before the step, taken by PrepareStep. The solver has changed the velocities
        // by the time events are made, and trigger sweeps need the centre they start from.
        Vec3 preVelocity{0.0f};
        Vec3 preAngularVelocity{0.0f};
        Vec3 preCenter{0.0f};
        // Set by a move and cleared by the first step without one, so a kinematic body stays in
        // `moving` for one step after its motion ends.
        bool kinematicAwake = false;
        bool movedThisStep = false;
        // Targets from MoveBody, waiting for the next PrepareStep; an empty one leaves that part
        // of the pose as it is.
        std::optional<Vec3> movePosition;
        std::optional<Quat> moveRotation;
        int32_t movingSlot = -1;  // place in `moving`, or -1

        bool live() const { return serial != 0; }
        /// Smallest half extent, the scale continuous collision works from.
        float minExtent() const {
            if (shape.kind == ShapeKind::Sphere) return shape.radius;
            return std::min({shape.halfExtents.x, shape.halfExtents.y, shape.halfExtents.z});
        }
    };

    // Holds handles and copied numbers, because handlers may destroy either side, and its manifold
    // with it, before the other side is told.
    struct Event {
        bool trigger = false;
        Ref<Collider> a, b;
        Motion motionA = Motion::Static, motionB = Motion::Static;
        std::array<ContactPoint, Collision::MAX_CONTACTS> contacts{};  // normals from b towards a
        int contactCount = 0;
        Vec3 relativeVelocity{0.0f};  // a minus b
        Vec3 impulse{0.0f};           // on a
    };

    PhysicsTuning tuning;
    bool restoreVelocityOnRelease = true;
    // The world refers to the four objects above it, so they are declared first and outlive it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter pairFilter;
    // Growing this vector moves the slots, so a Body reference does not survive NewBody, while an
    // index does. The Bullet bodies sit behind pointers and keep their addresses.
    std::vector<Body> bodies;
    std::vector<int32_t> freeSlots;
    /// What the per-step poll compares, packed apart from the bodies so that looking at a
    /// standing building touches little memory: the object, its layer and world matrix when
    /// last seen. Indexed like `bodies`; a null object marks a free slot.
    struct Watch {
        const GameObject* object = nullptr;
        int layer = 0;
        Mat4 matrix{0.0f};
    };
    std::vector<Watch> watches;
    /// Bodies the per-step passes after the poll need: dynamic ones, and kinematic ones that
    /// move or are about to. A frozen building is not in it.
    std::vector<int32_t> moving;
    uint32_t nextSerial = 1;
    PairStamps pairs;
    // Starts at 1 so that the first walk is number 2: an unseen pair returns 0, and 0 + 1 is then
    // below the walk's number and counts as new.
    uint32_t stepStamp = 1;  // stamps of the last walk's touches
    /// Manifolds change only where a body is awake or the world was changed from outside;
    /// while neither holds, the walk over them is skipped and the stamps stay as they were.
    bool contactsDirty = true;
    // Counted on both sides of the simulation, because a body can fall asleep or be woken within
    // it, and either way the manifolds may have changed.
    size_t awakeBefore = 0, awakeAfter = 0;
    struct Touching {
        uint64_t key;
        btPersistentManifold* manifold;
    };
    std::vector<Touching> touchingNow;
    std::vector<Event> events;
    Vec3 gravity{0.0f};
    // The step length the damping was worked out for. ApplyForce also takes it as the length of
    // the coming step.
    float dampingStep = Time::FIXED_DELTA_TIME;
    bool aabbsStale = false;
    // Result buffer shared by GatherAabb and GatherRay. The next gather overwrites it, so a loop
    // over it must not start another.
    std::vector<int32_t> candidates;

    Impl() {
        // Bullet then refreshes the broadphase boxes of active bodies alone, which spares the
        // standing ones. Teleport updates a static or kinematic body's box itself for that reason.
        world.setForceUpdateAllAabbs(false);
        world.setLatencyMotionStateInterpolation(false);
        world.getPairCache()->setOverlapFilterCallback(&pairFilter);
        gravity = ProjectSettings::Get().gravity;
        world.setGravity(ToBt(gravity));
        ApplySolverTuning();
    }

    ~Impl() {
        // Bodies leave while the Bullet world still exists. Cutting the links of the components in
        // these slots keeps a collider destroyed later from calling into a world that is gone.
        for (Body& b : bodies) {
            if (!b.live()) continue;
            RemoveFromWorld(b);
            if (b.collider) {
                b.collider->body_ = -1;
                b.collider->world_ = nullptr;
            }
            if (b.rigidbody) {
                b.rigidbody->body_ = -1;
                b.rigidbody->world_ = nullptr;
            }
        }
    }

    void ApplySolverTuning() {
        btContactSolverInfo& info = world.getSolverInfo();
        // These settings belong to the world as a whole. Friction, damping, margins and sleep
        // speeds sit on the bodies and reach them through Rebuild.
        info.m_numIterations = std::max(1, tuning.solverIterations);
        info.m_splitImpulse = tuning.splitImpulse ? 1 : 0;
        info.m_splitImpulsePenetrationThreshold = tuning.splitImpulsePenetrationThreshold;
        info.m_erp2 = tuning.contactErp;
        gDeactivationTime = tuning.deactivationTime;
    }

    // --- bodies ---

    int32_t NewBody(GameObject& go) {
        int32_t index;
        // Takes the slot freed last, or grows bodies and watches together so that their indices
        // stay equal. The caller then sets the component links and calls Rebuild, since the slot
        // has no Bullet body yet.
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            index = static_cast<int32_t>(bodies.size());
            bodies.emplace_back();
            watches.emplace_back();
        }
        Body& b = bodies[static_cast<size_t>(index)];
        b = Body{};
        b.serial = nextSerial++;
        b.object = &go;
        watches[static_cast<size_t>(index)] = Watch{&go, go.layer, Mat4(0.0f)};
        return index;
    }

    void FreeBody(int32_t index) {
        Body& b = bodies[static_cast<size_t>(index)];
        // Bullet and `moving` refer to the body until this call, so it comes before the slot is
        // cleared. The components' own links are for the caller to cut.
        RemoveFromWorld(b);
        b = Body{};
        watches[static_cast<size_t>(index)] = Watch{};
        freeSlots.push_back(index);
    }

    Body* BodyOf(const Collider& c) { return c.body_ >= 0 ? &bodies[static_cast<size_t>(c.body_)] : nullptr; }
    Body* BodyOf(const RigidBody& rb) {
        return rb.body_ >= 0 ? &bodies[static_cast<size_t>(rb.body_)] : nullptr;
    }

    // Works by distance from the start of the vector, so it needs a reference to the element
    // itself and not to a copy.
    int32_t IndexOf(const Body& b) const { return static_cast<int32_t>(&b - bodies.data()); }

    void ReadPose(Body& b) {
        const Transform& t = b.object->transform;
        b.seenPosition = t.position();
        b.seenRotation = t.rotation();
        b.seenScale = t.lossyScale();
        Remember(b);
    }

    // Records what SyncPoses compares with. The layer comes from objectLayer, so that has to be
    // read from the object beforehand.
    void Remember(const Body& b) {
        Watch& w = watches[static_cast<size_t>(IndexOf(b))];
        w.layer = b.objectLayer;
        w.matrix = b.object->transform.localToWorld();
    }

    /// World shape for the seen pose; false when it is too thin to simulate.
    bool ComputeShape(Body& b) {
        // A rigid body alone is a point at the object's origin: it moves and falls, and there is
        // no thickness to check.
        if (!b.collider) {
            b.shape = WorldShape::Sphere(b.seenPosition, 0.0f);
            b.offset = Vec3(0.0f);
            return true;
        }
        b.shape = b.collider->WorldShapeAt(b.seenPosition, b.seenRotation, b.seenScale);
        // The scale is already included here, so a new position or rotation can be applied without
        // asking the collider again. A new scale makes the offset and the extents stale and takes
        // a Rebuild.
        b.offset = b.collider->center() * b.seenScale;
        return b.minExtent() >= MIN_EXTENT;
    }

    void PlaceShapeAtSeenPose(Body& b) {
        // With offset (0, 1, 0), position (5, 0, 0) and a quarter turn about z, the turned offset
        // is (-1, 0, 0) and the centre (4, 0, 0). WritePose does the reverse.
        b.shape.center = b.seenPosition + b.seenRotation * b.offset;
        b.shape.rotation = b.seenRotation;
    }

    btTransform ShapeTransform(const Body& b) const {
        return btTransform(ToBt(b.shape.rotation), ToBt(b.shape.center));
    }

    std::shared_ptr<btCollisionShape> MakeShape(const Body& b) {
        if (!b.collider) return std::make_shared<btEmptyShape>();
        if (b.shape.kind == ShapeKind::Sphere) return std::make_shared<btSphereShape>(b.shape.radius);
        // A thin box gets a smaller margin, so the rounding does not swallow it: with a limit of
        // 0.04, a smallest half extent of 0.05 gives 0.025, while 0.5 keeps 0.04.
        const float margin = std::min(tuning.boxMargin, 0.5f * b.minExtent());
        // A city is thousands of boxes of a handful of sizes: one shape per size keeps them
        // in cache. Shapes are never changed after creation, so sharing is safe.
        const BoxKey key{b.shape.halfExtents.x, b.shape.halfExtents.y, b.shape.halfExtents.z, margin};
        // The map holds weak pointers, so an entry can outlive its shape; an expired one falls
        // through and is replaced below.
        if (auto it = boxShapes.find(key); it != boxShapes.end())
            if (std::shared_ptr<btCollisionShape> shared = it->second.lock()) return shared;
        auto box = std::make_shared<btBoxShape>(ToBt(b.shape.halfExtents));
        if (margin != box->getMargin()) box->setMargin(margin);
        boxShapes[key] = box;
        return box;
    }

    size_t BoxShapeCount() const {
        return static_cast<size_t>(std::count_if(boxShapes.begin(), boxShapes.end(),
                                                 [](const auto& entry) { return !entry.second.expired(); }));
    }

    using BoxKey = std::array<float, 4>;  // half extents and margin
    // Keys compare floats exactly, so sizes that differ in the last bit get shapes of their own.
    std::map<BoxKey, std::weak_ptr<btCollisionShape>> boxShapes;

    // A mass of 0 is Bullet's sign for a body that forces do not move.
    float Mass(const Body& b) const { return b.motion == Motion::Dynamic ? b.rigidbody->mass_ : 0.0f; }

    btVector3 Inertia(const Body& b, float mass) const {
        btVector3 inertia(0, 0, 0);
        if (mass <= 0.0f) return inertia;
        // An empty shape has no inertia to offer, so the formula for a solid ball of radius 0.5 is
        // used: 0.4 * 0.5 * 0.5 = 0.1 per unit of mass.
        if (!b.collider) return btVector3(0.1f, 0.1f, 0.1f) * mass;  // a half-unit ball
        b.btShape->calculateLocalInertia(mass, inertia);
        return inertia;
    }

    // One bit per layer: layer 5 gives 32.
    int Group(const Body& b) const { return b.collider ? int(1u << b.layer) : 0; }
    int Mask(const Body& b) const {
        return b.collider ? int(ProjectSettings::Get().collisionMatrix[static_cast<size_t>(b.layer)]) : 0;
    }

    void ApplyMaterial(Body& b) {
        float linear = 0.0f, angular = 0.0f;
        if (b.rigidbody) {
            // With drag 1 and a step of 0.02 the result is 1 - 0.98^50, about 0.636. Bullet scales
            // the velocity by (1 - 0.636)^0.02 = 0.98 in a step, which is 1 - drag * dt. The value
            // depends on the step length, so UpdateDampingStep works it out again when that
            // changes.
            linear = PhysicsTuning::DampingForDrag(b.rigidbody->drag_, dampingStep);
            angular = PhysicsTuning::DampingForDrag(b.rigidbody->angularDrag_, dampingStep);
        }
        b.bt->setDamping(linear, angular);
        b.bt->setFriction(tuning.friction);
        b.bt->setRestitution(tuning.restitution);
        b.bt->setSleepingThresholds(tuning.linearSleepingThreshold, tuning.angularSleepingThreshold);
    }

    void ApplyFlags(Body& b) {
        int flags = b.bt->getCollisionFlags() &
                    ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (b.motion == Motion::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // Without a contact response Bullet still makes manifolds, which is how a trigger is
        // reported while pushing nothing.
        if (b.trigger || !b.collider) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        b.bt->setCollisionFlags(flags);
        // Keeps Bullet from giving the body the world's gravity, so that ApplyGravity alone
        // decides whether it falls.
        b.bt->setFlags(b.bt->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    }

    void ApplyCcd(Body& b) {
        // Triggers are not swept by Bullet; SweepTriggers() covers them.
        bool swept = b.motion == Motion::Dynamic && b.collider && !b.trigger;
        // A threshold of 0 turns continuous collision off. With the default ratios, a box whose
        // smallest half extent is 0.5 is swept once it moves more than 0.25 in a step, as a sphere
        // of radius 0.4.
        b.bt->setCcdMotionThreshold(swept ? tuning.ccdMotionRatio * b.minExtent() : 0.0f);
        b.bt->setCcdSweptSphereRadius(swept ? tuning.ccdSweptSphereRatio * b.minExtent() : 0.0f);
    }

    void ApplyGravity(Body& b) {
        bool falls = b.motion == Motion::Dynamic && b.rigidbody->useGravity_;
        // Bullet turns the acceleration into a force with the mass the body has at this moment, so
        // the mass properties have to be set earlier.
        b.bt->setGravity(falls ? ToBt(gravity) : btVector3(0, 0, 0));
    }

    void AddToWorld(Body& b) {
        // Bullet takes the group and mask when a body is added, so a change of layer means taking
        // it out and adding it again.
        world.addRigidBody(b.bt.get(), Group(b), Mask(b));
        b.inWorld = true;
        contactsDirty = true;
        ApplyGravity(b);
        // Cleared before UpdateMoving, so a kinematic body with no move queued stays out of
        // `moving`.
        b.kinematicAwake = false;
        UpdateMoving(b);
    }

    void RemoveFromWorld(Body& b) {
        if (!b.inWorld) return;
        world.removeRigidBody(b.bt.get());
        b.inWorld = false;
        contactsDirty = true;
        UpdateMoving(b);
    }

    void UpdateMoving(Body& b) {
        // Membership follows from these conditions, so this has to be called after code changes
        // one of them.
        bool wanted = b.live() && b.inWorld &&
                      (b.motion == Motion::Dynamic || b.kinematicAwake || b.movePosition || b.moveRotation);
        if (wanted == (b.movingSlot >= 0)) return;
        if (wanted) {
            b.movingSlot = static_cast<int32_t>(moving.size());
            moving.push_back(IndexOf(b));
            return;
        }
        // The last entry fills the gap, which keeps removal at constant cost. When the body is
        // itself the last one, the slot number written below is its own, so -1 has to be set at
        // the very end.
        int32_t last = moving.back();
        moving[static_cast<size_t>(b.movingSlot)] = last;
        bodies[static_cast<size_t>(last)].movingSlot = b.movingSlot;
        moving.pop_back();
        b.movingSlot = -1;
    }

    /// Makes the Bullet side of a body from its components, keeping a dynamic body's motion.
    void Rebuild(Body& b) {
        // Read before the body leaves the world and while b.motion still tells how it moved until
        // now. A body that was not simulated as dynamic starts from the velocity stored in its
        // rigid body, such as one set while it was outside.
        Vec3 v(0.0f), w(0.0f);
        if (b.bt && b.inWorld && b.motion == Motion::Dynamic) {
            v = ToVec(b.bt->getLinearVelocity());
            w = ToVec(b.bt->getAngularVelocity());
        } else if (b.rigidbody) {
            v = b.rigidbody->velocity_;
            w = b.rigidbody->angularVelocity_;
        }
        RemoveFromWorld(b);
        // Has to precede ReadPose, which stores this layer for SyncPoses. The clamped copy is what
        // serves as an index and a bit number: an object layer of 40 becomes 31.
        b.objectLayer = b.object->layer;
        b.layer = std::clamp(b.objectLayer, 0, ProjectSettings::LAYER_COUNT - 1);
        if (b.layer != b.objectLayer && b.reportedLayer != b.objectLayer)
            log::Error("{}: layer {} is not 0-31; physics uses {}", b.object->name, b.objectLayer, b.layer);
        b.reportedLayer = b.objectLayer;
        b.trigger = b.collider && b.collider->isTrigger_;
        b.motion = !b.rigidbody ? Motion::Static : b.rigidbody->isKinematic_ ? Motion::Kinematic : Motion::Dynamic;
        ReadPose(b);
        bool usable = ComputeShape(b);
        // Needs the shape just computed, and the inertia below needs this Bullet shape in turn.
        b.btShape = MakeShape(b);
        float mass = Mass(b);
        btVector3 inertia = Inertia(b, mass);
        if (!b.bt) {
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.btShape.get(), inertia);
            info.m_startWorldTransform = ShapeTransform(b);
            b.bt = std::make_unique<btRigidBody>(info);
            // The slot index leads from Bullet's callbacks and manifolds back to the body, and the
            // serial makes up pair keys. Both stay the same as long as this Bullet body exists.
            b.bt->setUserIndex(IndexOf(b));
            b.bt->setUserIndex2(int(b.serial));
        } else {
            b.bt->setCollisionShape(b.btShape.get());
            b.bt->setMassProps(mass, inertia);
            b.bt->updateInertiaTensor();
            b.bt->setWorldTransform(ShapeTransform(b));
            // With both transforms equal, Bullet sees no motion between the old place and the new
            // one.
            b.bt->setInterpolationWorldTransform(ShapeTransform(b));
            b.bt->clearForces();
        }
        ApplyFlags(b);
        ApplyMaterial(b);
        ApplyCcd(b);
        b.bt->setLinearVelocity(b.motion == Motion::Dynamic ? ToBt(v) : btVector3(0, 0, 0));
        b.bt->setAngularVelocity(b.motion == Motion::Dynamic ? ToBt(w) : btVector3(0, 0, 0));
        b.bt->setInterpolationLinearVelocity(b.bt->getLinearVelocity());
        b.bt->setInterpolationAngularVelocity(b.bt->getAngularVelocity());
        if (b.motion == Motion::Dynamic) {
            // Forced, so the body wakes whatever state it was in, and its sleep timer starts
            // afresh.
            b.bt->forceActivationState(ACTIVE_TAG);
            b.bt->setDeactivationTime(0);
        }
        // The slot stays live without joining the world. SyncPoses keeps watching the object, so a
        // later change of scale leads back here; the error appears once until the body has had
        // volume again.
        if (!usable) {
            if (!b.degenerateReported)
                log::Error("{}: {} has no volume (zero size or scale); it is left out of physics until it has one",
                           b.object->name, b.collider->TypeName());
            b.degenerateReported = true;
            return;
        }
        b.degenerateReported = false;
        AddToWorld(b);
    }

    /// Kinematic <-> dynamic in place: the body is taken out, given its new mass properties
    /// and flags, and put back, which is what makes Bullet simulate it (or stop).
    void SwitchMotion(Body& b) {
        Motion to = b.rigidbody->isKinematic_ ? Motion::Kinematic : Motion::Dynamic;
        // The short way needs a body that is in the world and really changes between the two
        // motions; other cases are built from the start.
        if (!b.inWorld || b.motion == Motion::Static || b.motion == to) {
            Rebuild(b);
            return;
        }
        // Taken out directly and not through RemoveFromWorld, because AddToWorld follows at once
        // and settles the place in `moving` and the contacts flag.
        world.removeRigidBody(b.bt.get());
        b.inWorld = false;
        b.motion = to;
        if (to == Motion::Dynamic) {
            ApplyFlags(b);
            float mass = b.rigidbody->mass_;
            btVector3 inertia(0, 0, 0);
            b.btShape->calculateLocalInertia(mass, inertia);
            b.bt->setMassProps(mass, inertia);
            b.bt->updateInertiaTensor();
            b.bt->setLinearVelocity(btVector3(0, 0, 0));
            b.bt->setAngularVelocity(btVector3(0, 0, 0));
            b.bt->forceActivationState(ACTIVE_TAG);
            b.bt->setDeactivationTime(0);
        } else {
            ApplyFlags(b);
            b.bt->setMassProps(0.0f, btVector3(0, 0, 0));
            b.bt->updateInertiaTensor();
            b.bt->setLinearVelocity(btVector3(0, 0, 0));
            b.bt->setAngularVelocity(btVector3(0, 0, 0));
            b.bt->clearForces();
        }
        // Continuous collision applies to dynamic bodies alone, so it is switched along with the
        // motion.
        ApplyCcd(b);
        AddToWorld(b);
    }

    /// Puts a body where its object now is, with no motion in between.
    void Teleport(Body& b) {
        // Moves the stored shape even for a body outside the world. The extents are kept, so the
        // scale must be unchanged.
        PlaceShapeAtSeenPose(b);
        if (!b.inWorld) return;
        contactsDirty = true;
        btTransform t = ShapeTransform(b);
        b.bt->setWorldTransform(t);
        // Bullet derives a kinematic body's velocity from the difference between the two
        // transforms; setting both makes this a jump and not a fast push.
        b.bt->setInterpolationWorldTransform(t);
        if (b.motion == Motion::Dynamic) {
            b.bt->activate(true);
            // Its broadphase box is left to the next step or query, so several teleports cost one
            // refresh. The dynamic body keeps its velocity.
            aabbsStale = true;
        } else {
            b.bt->setLinearVelocity(btVector3(0, 0, 0));
            b.bt->setAngularVelocity(btVector3(0, 0, 0));
            // A standing body is passed over by the refresh of active bodies, so without this call
            // queries and pairing would look for it at its old place.
            world.updateSingleAabb(b.bt.get());
        }
    }

    // --- the step ---

    /// Follows objects the game moved, re-laid out or re-layered since the last look.
    void SyncPoses() {
        for (size_t i = 0; i < watches.size(); ++i) {
            const Watch& w = watches[i];
            if (!w.object) continue;
            const GameObject& go = *w.object;
            // Bitwise: transforms refuse non-finite values, and this compiles to a few vector
            // compares where sixteen float compares with their NaN branches cost twice as much.
            if (go.layer == w.layer && std::memcmp(&go.transform.localToWorld(), &w.matrix, sizeof(Mat4)) == 0) continue;
            Body& b = bodies[i];
            const Transform& t = go.transform;
            // Layer and scale are built into the group, mask and shape, so a change in them takes
            // a rebuild; a new position or rotation can be applied in place.
            if (go.layer != b.objectLayer || t.lossyScale() != b.seenScale) {
                Rebuild(b);
                continue;
            }
            b.seenPosition = t.position();
            b.seenRotation = t.rotation();
            // Without this the matrix would differ again at the next look, and the body would be
            // teleported and woken every step.
            Remember(b);
            Teleport(b);
        }
    }

    void UpdateGravity() {
        Vec3 g = ProjectSettings::Get().gravity;
        if (g == gravity) return;
        gravity = g;
        world.setGravity(ToBt(g));
        // The bodies are shut off from the world's own gravity, so the new value is handed to them
        // one by one.
        for (Body& b : bodies)
            if (b.live() && b.bt) ApplyGravity(b);
    }

    void UpdateDampingStep(float dt) {
        if (dt == dampingStep) return;
        dampingStep = dt;
        for (Body& b : bodies)
            if (b.live() && b.bt) ApplyMaterial(b);
    }

    // The passes over `moving` walk it backwards: a body leaving it swaps in one already seen.
    void PrepareStep() {
        awakeBefore = 0;
        for (size_t i = moving.size(); i-- > 0;) {
            Body& b = bodies[static_cast<size_t>(moving[i])];
            // Comes before the readings below, so that they describe the body at the place the
            // step starts from.
            if (b.movePosition || b.moveRotation) ApplyMove(b);
            if (!b.bt->isActive()) {
                // Asleep it has no velocity, whatever it had when it was last awake.
                b.preVelocity = b.preAngularVelocity = Vec3(0.0f);
                b.preCenter = b.shape.center;
                continue;
            }
            ++awakeBefore;
            if (b.motion == Motion::Dynamic) {
                b.preVelocity = ToVec(b.bt->getLinearVelocity());
                b.preAngularVelocity = ToVec(b.bt->getAngularVelocity());
                b.preCenter = b.shape.center;
            }
        }
    }

    void ApplyMove(Body& b) {
        // A part without a target is filled in from the last known pose, so a move can set the
        // position or the rotation alone.
        Vec3 p = b.movePosition.value_or(b.seenPosition);
        Quat r = b.moveRotation.value_or(b.seenRotation);
        b.movePosition.reset();
        b.moveRotation.reset();
        contactsDirty = true;
        if (b.motion == Motion::Kinematic) {
            // The world transform moves now and the interpolation one stays, so Bullet gives
            // the body the velocity of the move for this step.
            b.shape.center = p + r * b.offset;
            b.shape.rotation = r;
            b.bt->setWorldTransform(ShapeTransform(b));
            b.bt->forceActivationState(ACTIVE_TAG);
            b.kinematicAwake = true;
            b.movedThisStep = true;
            UpdateMoving(b);
        } else if (b.motion == Motion::Dynamic) {
            // A dynamic body jumps to the target, and its object is moved at once as well.
            b.seenPosition = p;
            b.seenRotation = r;
            Teleport(b);
            b.object->transform.SetPositionAndRotation(p, r);
            ReadSeenPose(b);
        }
    }

    void ReadSeenPose(Body& b) {
        b.seenPosition = b.object->transform.position();
        b.seenRotation = b.object->transform.rotation();
        Remember(b);
    }

    /// Writes a body's world pose back to its object.
    void WritePose(Body& b, const btTransform& t) {
        Quat r = ToQuat(t.getRotation());
        Vec3 c = ToVec(t.getOrigin());
        b.shape.center = c;
        b.shape.rotation = r;
        // Takes the turned offset off the shape's centre to get the object's origin: centre (4, 0,
        // 0) with a turned offset of (-1, 0, 0) gives (5, 0, 0).
        b.object->transform.SetPositionAndRotation(c - r * b.offset, r);
        // Reads back what the transform now holds, which may differ by rounding from what was
        // written. SyncPoses would otherwise take the step's own result for a move by the game.
        ReadSeenPose(b);
    }

    bool FiniteState(const btRigidBody& bt) const {
        const btTransform& t = bt.getWorldTransform();
        return math::IsFinite(ToVec(t.getOrigin())) && math::IsFinite(ToQuat(t.getRotation())) &&
               math::IsFinite(ToVec(bt.getLinearVelocity())) && math::IsFinite(ToVec(bt.getAngularVelocity()));
    }

    void WriteBack() {
        awakeAfter = 0;
        for (size_t i = moving.size(); i-- > 0;) {
            Body& b = bodies[static_cast<size_t>(moving[i])];
            if (b.motion == Motion::Dynamic) {
                // A body at rest needs no write, which keeps the cost of large sleeping piles low.
                if (!b.bt->isActive()) continue;
                ++awakeAfter;
                if (!FiniteState(*b.bt)) {
                    log::Error("{}: the physics step gave a non-finite state; the body is put back at rest",
                               b.object->name);
                    // The seen pose is the last one known to be good, from before the step.
                    PlaceShapeAtSeenPose(b);
                    b.bt->setWorldTransform(ShapeTransform(b));
                    b.bt->setInterpolationWorldTransform(ShapeTransform(b));
                    b.bt->setLinearVelocity(btVector3(0, 0, 0));
                    b.bt->setAngularVelocity(btVector3(0, 0, 0));
                    // Leaves no distance between start and end, so SweepTriggers does not sweep
                    // over the failed motion.
                    b.preCenter = b.shape.center;
                    continue;
                }
                WritePose(b, b.bt->getWorldTransform());
            } else if (b.motion == Motion::Kinematic && b.kinematicAwake) {
                ++awakeAfter;
                if (b.movedThisStep) {
                    WritePose(b, b.bt->getWorldTransform());
                    b.movedThisStep = false;
                } else {
                    // A step without a move gave it zero velocity; it can sleep again.
                    b.bt->setLinearVelocity(btVector3(0, 0, 0));
                    b.bt->setAngularVelocity(btVector3(0, 0, 0));
                    b.bt->forceActivationState(ISLAND_SLEEPING);
                    b.kinematicAwake = false;
                    UpdateMoving(b);
                }
            }
        }
    }

    Vec3 StepVelocity(const Body& b) const {
        // Dynamic bodies report the speed they arrived with, since the solver has already changed
        // the current one. A kinematic body's velocity comes from its move and is not altered by
        // contacts, so it can be read after the step.
        if (b.motion == Motion::Dynamic) return b.preVelocity;
        if (b.motion == Motion::Kinematic) return ToVec(b.bt->getLinearVelocity());
        return Vec3(0.0f);
    }

    /// A pair enters when it touches in this step and did not in the last one. Every body in
    /// a manifold has a collider: bodies without one pair with nothing.
    void CollectContacts() {
        // Has to come before the early return: DeliverEvents hands its used buffer back with the
        // old entries still in it, and they would be delivered again.
        events.clear();
        if (!contactsDirty && awakeBefore == 0 && awakeAfter == 0) return;
        contactsDirty = false;
        // Advances with walks and not with steps, so pairs that rest through skipped steps still
        // count as touching in the previous walk.
        ++stepStamp;
        // First the touching manifolds in order, then the table, looked up a few ahead: the
        // lookups miss the cache, the walk does not.
        touchingNow.clear();
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            bool touches = false;
            for (int j = 0; j < points && !touches; ++j) touches = Touches(m->getContactPoint(j));
            if (touches)
                touchingNow.push_back({PairKey(uint32_t(m->getBody0()->getUserIndex2()),
                                               uint32_t(m->getBody1()->getUserIndex2())),
                                       m});
        }
        constexpr size_t AHEAD = 8;
        for (size_t i = 0; i < touchingNow.size(); ++i) {
            if (i + AHEAD < touchingNow.size()) pairs.Prefetch(touchingNow[i + AHEAD].key);
            // In walk 10, a stamp of 9 is a contact that goes on and a stamp of 8 or 0 is a new
            // one. A second manifold for the same pair finds stamp 10 and adds no second event.
            if (pairs.Touch(touchingNow[i].key, stepStamp) + 1 >= stepStamp) continue;
            btPersistentManifold* m = touchingNow[i].manifold;
            events.push_back(MakeEvent(bodies[static_cast<size_t>(m->getBody0()->getUserIndex())],
                                       bodies[static_cast<size_t>(m->getBody1()->getUserIndex())], m));
        }
        // Comes after the manifolds, so a pair they already reported is recognised by its stamp.
        SweepTriggers();
    }

    Event MakeEvent(const Body& a, const Body& b, const btPersistentManifold* m) const {
        Event e;
        e.trigger = a.trigger || b.trigger;
        e.a = a.collider;
        e.b = b.collider;
        e.motionA = a.motion;
        e.motionB = b.motion;
        e.relativeVelocity = StepVelocity(a) - StepVelocity(b);
        // A swept trigger has no manifold; its event carries the two sides and their velocities,
        // with no contact points.
        if (!m) return e;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (!Touches(p)) continue;
            // Bullet's normal points from its second body to the first, so the sum is the impulse
            // on a. It is added up before the limit below, which restricts the copied points and
            // not the total.
            e.impulse += ToVec(p.m_normalWorldOnB) * p.getAppliedImpulse();
            if (e.contactCount == Collision::MAX_CONTACTS) continue;
            ContactPoint& c = e.contacts[static_cast<size_t>(e.contactCount++)];
            c.point = ToVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
            c.normal = ToVec(p.m_normalWorldOnB);
            c.separation = p.getDistance();
        }
        return e;
    }

    /// A fast trigger can pass a thin collider between two steps without a manifold: sweep
    /// its shape over the step's motion and count what it crossed as touched in this step.
    void SweepTriggers() {
        const ProjectSettings& settings = ProjectSettings::Get();
        for (size_t i = moving.size(); i-- > 0;) {
            Body& self = bodies[static_cast<size_t>(moving[i])];
            if (!self.trigger || self.motion != Motion::Dynamic) continue;
            // PrepareStep stored the starting centre and WriteBack the final one. A sleeping
            // trigger has the same value in both and is passed over.
            Vec3 motion = self.shape.center - self.preCenter;
            float length = glm::length(motion);
            // Shorter moves are left to the ordinary manifolds. With the default ratio a trigger
            // of radius 0.1 is swept once it moves more than 0.05.
            if (length <= tuning.ccdMotionRatio * self.minExtent()) continue;
            RefreshAabbs();
            Vec3 dir = motion / length;
            // The copy already has the rotation from after the step, so the sweep covers the
            // change of position and holds the rotation fixed.
            WorldShape start = self.shape;
            start.center = self.preCenter;
            Bounds swept = geometry::ShapeBounds(start);
            swept.Encapsulate(geometry::ShapeBounds(self.shape));
            GatherAabb(swept);
            for (int32_t index : candidates) {
                Body& other = bodies[static_cast<size_t>(index)];
                if (&other == &self || !other.live() || !other.collider || !other.inWorld) continue;
                if (!settings.LayersCollide(self.layer, other.layer)) continue;
                if (!Cast(start, other.shape, dir, length)) continue;
                // Also stamps the pair, so a trigger that ends up inside the collider does not
                // enter it a second time in the next walk.
                if (pairs.Touch(PairKey(self.serial, other.serial), stepStamp) + 1 >= stepStamp) continue;
                events.push_back(MakeEvent(self, other, nullptr));
            }
        }
    }

    static bool Alive(const Ref<Collider>& ref) {
        // Checked again between calls to handlers, because a handler can destroy, disable or
        // deactivate either side.
        Collider* c = ref.get();
        return c && c->inWorld() && c->isActiveAndEnabled() && !c->isDestroying();
    }

    /// Calls `f` on each enabled component of the collider's object, stopping as soon as
    /// the object is on its way out.
    template <class F>
    static void Send(const Ref<Collider>& self, F&& f) {
        // The handle notices when a handler destroys the object. The loop goes by index and reads
        // the size afresh each round, because handlers may add or remove components.
        Ref<GameObject> object = self->gameObject();
        for (size_t i = 0;; ++i) {
            GameObject* go = object.get();
            if (!go || go->isDestroying() || !go->activeInHierarchy() || i >= go->components().size()) return;
            Component* c = go->components()[i].get();
            if (c->isActiveAndEnabled() && !c->isDestroying()) f(*c);
        }
    }

    Collision CollisionFor(const Event& e, bool forA) const {
        Collision c;
        const Ref<Collider>& other = forA ? e.b : e.a;
        c.collider = other;
        // Reads the other side as it is now, so callers check that it is alive first. If the first
        // side's handler changed something, the second side's record shows it.
        c.gameObject = other->gameObject();
        c.rigidbody = other->attachedRigidbody();
        c.contactCount = e.contactCount;
        c.contacts = e.contacts;
        // The stored values are from a's point of view. An impulse of (0, 5, 0) on a is handed to
        // b as (0, -5, 0), and normals and relative velocity turn round in the same way.
        float sign = forA ? 1.0f : -1.0f;
        for (int i = 0; i < c.contactCount; ++i) c.contacts[static_cast<size_t>(i)].normal *= sign;
        c.relativeVelocity = e.relativeVelocity * sign;
        c.impulse = e.impulse * sign;
        return c;
    }

    void DeliverEvents() {
        // Works on a list of its own, so the loop does not depend on `events` while handlers run.
        std::vector<Event> pending = std::move(events);
        events.clear();
        for (const Event& e : pending) {
            if (!Alive(e.a) || !Alive(e.b)) continue;
            if (e.trigger) {
                Send(e.a, [&](Component& c) { c.OnTriggerEnter(*e.b); });
                if (Alive(e.a) && Alive(e.b)) Send(e.b, [&](Component& c) { c.OnTriggerEnter(*e.a); });
                continue;
            }
            Collision forA = CollisionFor(e, true);
            Send(e.a, [&](Component& c) { c.OnCollisionEnter(forA); });
            if (Alive(e.a) && Alive(e.b)) {
                Collision forB = CollisionFor(e, false);
                Send(e.b, [&](Component& c) { c.OnCollisionEnter(forB); });
            }
            // Waits until both sides have had their handlers, since either may release a body. The
            // roles are tried both ways round, and the motions recorded in the step tell which one
            // was kinematic.
            if (restoreVelocityOnRelease) {
                RestoreIfReleased(e.a, e.motionA, e.b, e.motionB);
                RestoreIfReleased(e.b, e.motionB, e.a, e.motionA);
            }
        }
        // Hands the larger buffer back to save an allocation in the next step; CollectContacts
        // clears it before use.
        if (events.capacity() < pending.capacity()) events = std::move(pending);
    }

    /// `released` was kinematic in the step and is dynamic now: `hitter` hit an immovable
    /// body and bounced, so it gets its velocity from before the step back.
    void RestoreIfReleased(const Ref<Collider>& released, Motion releasedWas, const Ref<Collider>& hitter,
                           Motion hitterWas) {
        if (releasedWas != Motion::Kinematic || hitterWas != Motion::Dynamic) return;
        if (!Alive(released) || !Alive(hitter)) return;
        Body* r = BodyOf(*released);
        Body* h = BodyOf(*hitter);
        // Looks at the motion now, after the handlers, and compares it with the one recorded in
        // the step. A body that is still kinematic keeps the bounce.
        if (!r || !h || r->motion != Motion::Dynamic || h->motion != Motion::Dynamic || !h->inWorld) return;
        // A ball that flew at (10, 0, 0) into a frozen block goes on at that velocity once the
        // block's handler has set it free.
        h->bt->setLinearVelocity(ToBt(h->preVelocity));
        h->bt->setAngularVelocity(ToBt(h->preAngularVelocity));
    }

    void Step(float dt) {
        // Written so that NaN is refused together with zero and negative lengths.
        if (!(dt > 0.0f)) return;
        // Gravity and damping come first because a rebuild in SyncPoses uses them. Poses have to
        // be in before PrepareStep records the starting state.
        UpdateGravity();
        UpdateDampingStep(dt);
        SyncPoses();
        PrepareStep();
        // Zero substeps make Bullet advance by exactly dt in one go, without collecting or
        // splitting time.
        world.stepSimulation(dt, 0);
        aabbsStale = true;
        // The final poses are needed by the trigger sweeps and by the handlers. Handlers run last
        // because they may change or destroy bodies the earlier passes still walk over.
        WriteBack();
        CollectContacts();
        DeliverEvents();
    }

    // --- queries ---

    void RefreshAabbs() {
        // Bodies have moved since the broadphase last looked, so queries refresh it on demand; a
        // step without queries or sweeps does not pay for it.
        if (!aabbsStale) return;
        world.updateAabbs();
        aabbsStale = false;
    }

    void GatherAabb(const Bounds& bounds) {
        candidates.clear();
        AabbCollector collector(candidates);
        broadphase.aabbTest(ToBt(bounds.min()), ToBt(bounds.max()), collector);
    }

    void GatherRay(const Vec3& from, const Vec3& to) {
        candidates.clear();
        RayCollector collector(candidates, ToBt(from), ToBt(to));
        broadphase.rayTest(ToBt(from), ToBt(to), collector);
    }

    bool Accepts(const Body& b, const QueryFilter& filter) const {
        // Bit n of the mask admits layer n: a mask of 32 accepts layer 5 alone.
        return b.live() && b.collider && b.inWorld && ((filter.layerMask >> b.layer) & 1u) &&
               !(b.trigger && filter.triggers == QueryTriggers::Ignore);
    }

    static std::optional<geometry::CastHit> Cast(const WorldShape& cast, const WorldShape& target, const Vec3& dir,
                                                 float distance) {
        // The geometry functions take the still shape first and the moving one after it, the
        // reverse of this function's order.
        if (cast.kind == ShapeKind::Sphere)
            return geometry::SphereCast(target, cast.center, cast.radius, dir, distance);
        return geometry::BoxCast(target, cast.center, cast.halfExtents, cast.rotation, dir, distance);
    }

    RaycastHit MakeHit(const Body& b, const geometry::CastHit& h) const {
        RaycastHit hit;
        hit.collider = b.collider;
        hit.point = h.point;
        hit.normal = h.normal;
        hit.distance = h.distance;
        if (b.motion != Motion::Static) hit.rigidbody = b.rigidbody;
        return hit;
    }

    std::vector<RaycastHit> CastAll(const WorldShape& cast, const Vec3& dir, float distance,
                                    const QueryFilter& filter) {
        RefreshAabbs();
        // The box around start and end covers the whole straight path: a sphere of radius 1 moving
        // 10 along x from the origin spans -1 to 11. On a slanted path it takes in much more than
        // the path, hence the precise cast for each candidate.
        WorldShape end = cast;
        end.center += dir * distance;
        Bounds swept = geometry::ShapeBounds(cast);
        swept.Encapsulate(geometry::ShapeBounds(end));
        GatherAabb(swept);
        std::vector<RaycastHit> hits;
        for (int32_t index : candidates) {
            const Body& b = bodies[static_cast<size_t>(index)];
            if (!Accepts(b, filter)) continue;
            if (auto h = Cast(cast, b.shape, dir, distance)) hits.push_back(MakeHit(b, *h));
        }
        return hits;
    }

    std::vector<RaycastHit> RayAll(const Ray& ray, float distance, const QueryFilter& filter) {
        RefreshAabbs();
        // The geometry functions return distances along a unit direction, so the caller's
        // direction is normalised here.
        Vec3 dir = glm::normalize(ray.direction);
        GatherRay(ray.origin, ray.origin + dir * distance);
        std::vector<RaycastHit> hits;
        for (int32_t index : candidates) {
            const Body& b = bodies[static_cast<size_t>(index)];
            if (!Accepts(b, filter)) continue;
            if (auto h = geometry::RayCast(b.shape, ray.origin, dir, distance)) hits.push_back(MakeHit(b, *h));
        }
        return hits;
    }
};

namespace {

/// Checks a query's ray and length; logs once and returns false when they are unusable.
bool CheckRay(const char* query, const Ray& ray, float& maxDistance) {
    if (!math::IsFinite(ray.origin) || !ValidDirection(ray.direction) || std::isnan(maxDistance) ||
        maxDistance < 0.0f) {
        log::Error("{}: needs a finite origin, a non-zero direction and a length of 0 or more; no hits", query);
        return false;
    }
    // Changes the caller's value: the default of infinity becomes a finite length, without which
    // the end point of the ray could not be computed.
    maxDistance = std::min(maxDistance, PhysicsWorld::MAX_QUERY_DISTANCE);
    return true;
}

void Order(std::vector<RaycastHit>& hits, size_t maxHits, HitOrder order) {
    // Hits wanted as found and within the limit are left untouched.
    if (order == HitOrder::ByDistance || hits.size() > maxHits) {
        std::vector<size_t> found(hits.size());
        std::iota(found.begin(), found.end(), 0);
        // Sorts positions instead of hits, so the original order can be restored afterwards; equal
        // distances keep the order they were found in.
        std::stable_sort(found.begin(), found.end(),
                         [&](size_t a, size_t b) { return hits[a].distance < hits[b].distance; });
        if (found.size() > maxHits) found.resize(maxHits);
        // The nearest hits are chosen first and then put back in their found order. Distances 5,
        // 3, 1 with a limit of 2 give 1, 3 by distance and 3, 1 as found.
        if (order == HitOrder::AsFound) std::sort(found.begin(), found.end());
        std::vector<RaycastHit> out;
        out.reserve(found.size());
        for (size_t i : found) out.push_back(hits[i]);
        hits = std::move(out);
    }
}

}  // namespace

PhysicsWorld::PhysicsWorld(Scene&) : impl_(std::make_unique<Impl>()) {}
// Stands here because destroying the implementation needs its full definition.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }

// Queries use the poses the world took in last. An object moved since then is found at its old
// place until this is called or a step runs.
void PhysicsWorld::SyncTransforms() { impl_->SyncPoses(); }

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, QueryFilter filter) const {
    if (!CheckRay("Raycast", ray, maxDistance)) return std::nullopt;
    auto hits = impl_->RayAll(ray, maxDistance, filter);
    if (hits.empty()) return std::nullopt;
    // When distances are equal, the hit found first is returned.
    return *std::min_element(hits.begin(), hits.end(),
                             [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, QueryFilter filter,
                                                 size_t maxHits, HitOrder order) const {
    if (!CheckRay("RaycastAll", ray, maxDistance)) return {};
    auto hits = impl_->RayAll(ray, maxDistance, filter);
    Order(hits, maxHits, order);
    return hits;
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Ray& ray, float radius, float maxDistance,
                                                    QueryFilter filter, HitOrder order) const {
    if (!CheckRay("SphereCastAll", ray, maxDistance)) return {};
    if (!std::isfinite(radius) || radius <= 0.0f) {
        log::Error("SphereCastAll: radius must be positive and finite, not {}; no hits", radius);
        return {};
    }
    auto cast = geometry::WorldShape::Sphere(ray.origin, radius);
    auto hits = impl_->CastAll(cast, glm::normalize(ray.direction), maxDistance, filter);
    Order(hits, NO_HIT_LIMIT, order);
    return hits;
}

std::vector<RaycastHit> PhysicsWorld::BoxCastAll(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                                                 const Quat& orientation, float maxDistance, QueryFilter filter,
                                                 HitOrder order) const {
    if (!CheckRay("BoxCastAll", Ray{center, direction}, maxDistance)) return {};
    if (!math::IsFinite(halfExtents) || halfExtents.x <= 0 || halfExtents.y <= 0 || halfExtents.z <= 0 ||
        !math::IsFinite(orientation) || glm::dot(orientation, orientation) < 1e-12f) {
        log::Error("BoxCastAll: needs positive finite half extents and a valid orientation; no hits");
        return {};
    }
    // BoxFrame inverts a rotation by its conjugate, which holds for unit quaternions, so the
    // caller's orientation is normalised first.
    auto cast = geometry::WorldShape::Box(center, glm::normalize(orientation), halfExtents);
    auto hits = impl_->CastAll(cast, glm::normalize(direction), maxDistance, filter);
    Order(hits, NO_HIT_LIMIT, order);
    return hits;
}

std::vector<Ref<Collider>> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, QueryFilter filter) const {
    if (!math::IsFinite(center) || !std::isfinite(radius) || radius < 0.0f) {
        log::Error("OverlapSphere: needs a finite centre and a radius of 0 or more; nothing found");
        return {};
    }
    impl_->RefreshAabbs();
    // Bounds takes full sizes, hence twice the radius. The box includes corners the sphere does
    // not reach, which the overlap test below rules out.
    impl_->GatherAabb(Bounds(center, Vec3(2.0f * radius)));
    std::vector<Ref<Collider>> out;
    for (int32_t index : impl_->candidates) {
        const Impl::Body& b = impl_->bodies[static_cast<size_t>(index)];
        if (impl_->Accepts(b, filter) && geometry::OverlapsSphere(b.shape, center, radius))
            out.push_back(b.collider);
    }
    return out;
}

// The value the bodies use at present; a change in the project settings arrives with the next
// step.
Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

const PhysicsTuning& PhysicsWorld::tuning() const { return impl_->tuning; }

void PhysicsWorld::SetTuning(const PhysicsTuning& tuning) {
    impl_->tuning = tuning;
    impl_->ApplySolverTuning();
    // Margins, friction and sleep speeds are read while a body is built, so the live ones are made
    // again. Dynamic bodies keep their velocities.
    for (Impl::Body& b : impl_->bodies)
        if (b.live()) impl_->Rebuild(b);
}

void PhysicsWorld::SetRestoreVelocityOnRelease(bool restore) { impl_->restoreVelocityOnRelease = restore; }

size_t PhysicsWorld::boxShapeCount() const { return impl_->BoxShapeCount(); }

size_t PhysicsWorld::bodyCount() const {
    size_t n = 0;
    // Leaves out slots that are held by an object but have no volume.
    for (const Impl::Body& b : impl_->bodies) n += b.live() && b.inWorld;
    return n;
}

size_t PhysicsWorld::awakeBodyCount() const {
    size_t n = 0;
    for (const Impl::Body& b : impl_->bodies)
        n += b.live() && b.inWorld && b.motion != Motion::Static && b.bt->isActive();
    return n;
}

// --- entry points of the components ---

namespace {

/// An enabled component of the object whose own OnEnable has not run yet: it joins with the
/// one being added, so an object made with both becomes one body in one go.
template <class T>
T* PendingOn(GameObject& go) {
    T* c = go.GetComponent<T>();
    // Tells a component about to be enabled from one that stays out, using its own flag and the
    // object's state.
    return c && c->enabled() && !c->isDestroying() && go.activeInHierarchy() ? c : nullptr;
}

}  // namespace

void PhysicsWorld::AddCollider(Collider& collider) {
    // A collider brought in early by its rigid body gets its own OnEnable afterwards, and that
    // second call ends here.
    if (collider.body_ >= 0) return;
    collider.world_ = this;
    // Repairs the fields before the shape is computed from them.
    collider.ValidateFields();
    GameObject& go = *collider.gameObject();
    for (const auto& c : go.components()) {
        auto* other = dynamic_cast<Collider*>(c.get());
        // A collider already holding a slot keeps it. The one turned away has no slot, so
        // inWorld() is false for it.
        if (other && other != &collider && other->body_ >= 0) {
            log::Error("{}: only one collider per object takes part in physics; this {} is left out", go.name,
                       collider.TypeName());
            return;
        }
    }
    RigidBody* rb = go.GetComponent<RigidBody>();
    // The rigid body is already simulated as a point; the collider moves into its slot, and the
    // rebuild gives it a shape while keeping the motion.
    if (rb && rb->body_ >= 0) {
        Impl::Body& b = impl_->bodies[static_cast<size_t>(rb->body_)];
        b.collider = &collider;
        collider.body_ = rb->body_;
        impl_->Rebuild(b);
        return;
    }
    int32_t index = impl_->NewBody(go);
    Impl::Body& b = impl_->bodies[static_cast<size_t>(index)];
    b.collider = &collider;
    collider.body_ = index;
    // Joined before the rebuild, so the Bullet body is made once, already dynamic or kinematic.
    if (RigidBody* pending = PendingOn<RigidBody>(go)) JoinRigidBody(*pending, index);
    impl_->Rebuild(impl_->bodies[static_cast<size_t>(index)]);
}

void PhysicsWorld::JoinRigidBody(RigidBody& body, int32_t index) {
    GameObject& go = *body.gameObject();
    body.world_ = this;
    // Fields may hold loaded values nobody has checked. The mass is divided by in ApplyForce and
    // has to be above 0.
    if (!std::isfinite(body.mass_) || body.mass_ <= 0.0f) {
        log::Error("{}: rigid body mass must be positive and finite, not {}; using 1", go.name, body.mass_);
        body.mass_ = 1.0f;
    }
    if (!std::isfinite(body.drag_) || body.drag_ < 0.0f) {
        log::Error("{}: rigid body drag must be finite and not negative; using 0", go.name);
        body.drag_ = 0.0f;
    }
    if (!std::isfinite(body.angularDrag_) || body.angularDrag_ < 0.0f) {
        log::Error("{}: rigid body angular drag must be finite and not negative; using 0.05", go.name);
        body.angularDrag_ = 0.05f;
    }
    // Links both directions and stops there; callers follow with Rebuild, which reads the fields
    // repaired above.
    impl_->bodies[static_cast<size_t>(index)].rigidbody = &body;
    body.body_ = index;
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    Impl::Body* b = impl_->BodyOf(collider);
    if (!b) return;
    // Kept aside, since the collider's own index is cleared next while the slot may still have to
    // be freed.
    int32_t index = collider.body_;
    collider.body_ = -1;
    // What is left decides: with a rigid body the slot goes on as a point that touches nothing,
    // and without one it is freed.
    b->collider = nullptr;
    if (b->rigidbody)
        impl_->Rebuild(*b);
    else
        impl_->FreeBody(index);
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    // Shapes may be shared between bodies and are not edited, so even a small change makes the
    // body again. A collider without a slot is ignored.
    if (Impl::Body* b = impl_->BodyOf(collider)) impl_->Rebuild(*b);
}

RigidBody* PhysicsWorld::AttachedRigidbody(const Collider& collider) const {
    Impl::Body* b = impl_->BodyOf(collider);
    return b ? b->rigidbody : nullptr;
}

void PhysicsWorld::AddRigidBody(RigidBody& body) {
    if (body.body_ >= 0) return;
    body.world_ = this;
    GameObject& go = *body.gameObject();
    for (const auto& c : go.components()) {
        auto* other = dynamic_cast<RigidBody*>(c.get());
        if (other && other != &body && other->body_ >= 0) {
            log::Error("{}: a second rigid body on one object is left out of physics", go.name);
            return;
        }
    }
    for (const auto& c : go.components()) {
        auto* collider = dynamic_cast<Collider*>(c.get());
        if (!collider || collider->body_ < 0) continue;
        int32_t index = collider->body_;
        // The object's collider stands in the world as a static body; the rigid body takes over
        // its slot and makes it move.
        JoinRigidBody(body, index);
        impl_->Rebuild(impl_->bodies[static_cast<size_t>(index)]);
        return;
    }
    if (Collider* pending = PendingOn<Collider>(go)) {
        // Its OnEnable comes later in the same activation; let it bring this body in.
        AddCollider(*pending);
        if (body.body_ >= 0) return;
    }
    int32_t index = impl_->NewBody(go);
    JoinRigidBody(body, index);
    impl_->Rebuild(impl_->bodies[static_cast<size_t>(index)]);
}

void PhysicsWorld::RemoveRigidBody(RigidBody& body) {
    Impl::Body* b = impl_->BodyOf(body);
    if (!b) return;
    // Saves the motion in the component before the Bullet body changes, so enabling it again
    // carries on with the same velocity.
    if (b->inWorld && b->motion == Motion::Dynamic) {
        body.velocity_ = ToVec(b->bt->getLinearVelocity());
        body.angularVelocity_ = ToVec(b->bt->getAngularVelocity());
    }
    int32_t index = body.body_;
    body.body_ = -1;
    // Cut before the rebuild, which makes a slot without a rigid body static.
    b->rigidbody = nullptr;
    if (b->collider)
        impl_->Rebuild(*b);
    else
        impl_->FreeBody(index);
}

void PhysicsWorld::BodyPropertiesChanged(RigidBody& body) {
    Impl::Body* b = impl_->BodyOf(body);
    if (!b || !b->bt) return;
    // A kinematic body keeps mass 0 in Bullet; the new mass is picked up when it turns dynamic.
    if (b->inWorld && b->motion == Motion::Dynamic) {
        btVector3 inertia = impl_->Inertia(*b, body.mass_);
        b->bt->setMassProps(body.mass_, inertia);
        b->bt->updateInertiaTensor();
        b->bt->activate(true);
    }
    impl_->ApplyMaterial(*b);
    impl_->ApplyGravity(*b);
}

void PhysicsWorld::BodyKinematicChanged(RigidBody& body) {
    if (Impl::Body* b = impl_->BodyOf(body)) impl_->SwitchMotion(*b);
}

Vec3 PhysicsWorld::BodyVelocity(const RigidBody& body, bool angular) const {
    Impl::Body* b = impl_->BodyOf(body);
    // Outside the simulation the component's own fields hold the velocity, the same ones Rebuild
    // starts from.
    if (!b || !b->inWorld || b->motion == Motion::Static) return angular ? body.angularVelocity_ : body.velocity_;
    return ToVec(angular ? b->bt->getAngularVelocity() : b->bt->getLinearVelocity());
}

void PhysicsWorld::SetBodyVelocity(RigidBody& body, const Vec3& v, bool angular) {
    Vec3 value = v;
    float limit = impl_->tuning.maxSpeed;
    float size = SafeLength(value);
    if (size > limit) {
        log::Error("{}: {} of {} clamped to {}", body.gameObject()->name, angular ? "angular velocity" : "velocity",
                   size, limit);
        // Shortens the vector and keeps its direction: (3000, 4000, 0) has length 5000 and with a
        // limit of 1000 becomes (600, 800, 0).
        value = (value / size) * limit;
    }
    Impl::Body* b = impl_->BodyOf(body);
    if (!b || !b->inWorld || b->motion != Motion::Dynamic) {
        // Outside the world the value is stored for the next rebuild. On a kinematic body it is
        // dropped, since its velocity comes from its moves.
        if (!b || b->motion != Motion::Kinematic) (angular ? body.angularVelocity_ : body.velocity_) = value;
        return;
    }
    if (angular)
        b->bt->setAngularVelocity(ToBt(value));
    else
        b->bt->setLinearVelocity(ToBt(value));
    // A sleeping body would not act on its new velocity.
    b->bt->activate(true);
}

Vec3 PhysicsWorld::BodyPosition(const RigidBody& body) const {
    Impl::Body* b = impl_->BodyOf(body);
    if (!b || !b->inWorld) return body.transform().position();
    // Gives the pose the world has, worked back from the shape's centre; a queued move does not
    // show until a step has applied it.
    return b->shape.center - b->shape.rotation * b->offset;
}

Quat PhysicsWorld::BodyRotation(const RigidBody& body) const {
    Impl::Body* b = impl_->BodyOf(body);
    if (!b || !b->inWorld) return body.transform().rotation();
    return b->shape.rotation;
}

void PhysicsWorld::ApplyForce(RigidBody& body, const Vec3& force, ForceMode mode) {
    Impl::Body* b = impl_->BodyOf(body);
    if (!b || !b->inWorld || b->motion != Motion::Dynamic) return;
    const float mass = body.mass_;
    const float dt = impl_->dampingStep;
    // The limit concerns speed, so the force is first turned into the change of velocity it would
    // cause: 50 on a mass of 2 over 0.02 seconds gives 0.5, and as an impulse it gives 25.
    Vec3 change = force;
    switch (mode) {
        case ForceMode::Force: change = force * (dt / mass); break;
        case ForceMode::Acceleration: change = force * dt; break;
        case ForceMode::Impulse: change = force / mass; break;
        case ForceMode::VelocityChange: break;
    }
    Vec3 applied = force;
    float limit = impl_->tuning.maxSpeed;
    float size = SafeLength(change);
    if (size > limit) {
        log::Error("{}: a force that would change the velocity by {} is clamped to {}", body.gameObject()->name, size,
                   limit);
        // The change is proportional to the input in each of the modes, so scaling the input by
        // limit / size brings the change to the limit.
        applied = (applied / size) * limit;
    }
    switch (mode) {
        case ForceMode::Force: b->bt->applyCentralForce(ToBt(applied)); break;
        // Bullet divides a force by the mass, so multiplying here makes the result independent of
        // it.
        case ForceMode::Acceleration: b->bt->applyCentralForce(ToBt(applied * mass)); break;
        case ForceMode::Impulse: b->bt->applyCentralImpulse(ToBt(applied)); break;
        case ForceMode::VelocityChange:
            b->bt->setLinearVelocity(b->bt->getLinearVelocity() + ToBt(applied));
            break;
    }
    b->bt->activate(true);
}

void PhysicsWorld::MoveBody(RigidBody& body, const std::optional<Vec3>& position, const std::optional<Quat>& rotation) {
    Impl::Body* b = impl_->BodyOf(body);
    if (!b) return;
    if (!b->inWorld) {
        // Nothing to push on the way: the object is simply put there.
        if (position) body.transform().SetPosition(*position);
        if (rotation) body.transform().SetRotation(*rotation);
        return;
    }
    // Position and rotation are queued apart, so two calls before a step add up, and a later
    // target replaces an earlier one of the same kind.
    if (position) b->movePosition = position;
    if (rotation) b->moveRotation = rotation;
    // Puts a resting kinematic body into `moving`; PrepareStep looks nowhere else and would miss
    // the move.
    impl_->UpdateMoving(*b);
}

bool PhysicsWorld::BodySleeping(const RigidBody& body) const {
    Impl::Body* b = impl_->BodyOf(body);
    // A body that merely qualifies for sleep, with its island still awake, does not count.
    return b && b->inWorld && b->bt->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::SetBodySleeping(RigidBody& body, bool sleeping) {
    Impl::Body* b = impl_->BodyOf(body);
    if (!b || !b->inWorld || b->motion != Motion::Dynamic) return;
    if (sleeping) {
        // Velocities are cleared first, so the body does not resume its old motion when it is
        // woken.
        b->bt->setLinearVelocity(btVector3(0, 0, 0));
        b->bt->setAngularVelocity(btVector3(0, 0, 0));
        b->bt->forceActivationState(ISLAND_SLEEPING);
    } else {
        b->bt->activate(true);
    }
}

}  // namespace tt
