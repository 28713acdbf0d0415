// Queries against brute force: random scenes of oriented boxes and spheres, each query
// checked against a fine march along its path. The march decides with a band of EPS around
// every surface: inside the shrunk shape is a sure hit, outside the grown one a sure miss,
// and the rest is left unjudged.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>

#include "PhysicsFixture.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"

namespace tt::test {
namespace {

// Must stay smaller than half the thinnest shape, or shrinking would turn the shape inside out.
// The smallest random box has a half size of 0.3 * 0.5 * 0.5 = 0.075.
constexpr float EPS = 0.01f;
// Must stay well below EPS: a path to a real surface first crosses at least 0.01 of the grown
// shell, which is five steps, so the march cannot jump over it.
constexpr float MARCH = 0.002f;

/// The test's own record of a collider, made from the values it was built with.
struct Truth {
    // Names link query results back to these records, so they must be unique within a scene.
    std::string name;
    bool box = true;
    Vec3 center{0.0f};
    Quat rotation{1, 0, 0, 0};
    // Half the world size, with the object's scale already worked in; the rotation is applied
    // separately.
    Vec3 half{0.5f};
    float radius = 0.5f;
    int layer = 0;
    bool trigger = false;
    bool hasBody = false;

    // The conjugate undoes the rotation just because the quaternion is of unit length.
    Vec3 Local(const Vec3& p) const { return glm::conjugate(rotation) * (p - center); }
    /// Distance from p to the shape grown by `grow` (negative grows inwards), 0 inside.
    float Distance(const Vec3& p, float grow = 0.0f) const {
        if (!box) return std::max(0.0f, glm::length(p - center) - (radius + grow));
        Vec3 l = Local(p);
        Vec3 h = half + Vec3(grow);
        // Clamping the local point to the box gives its nearest point. With a half size of 0.5, a
        // point 2 out along x is 1.5 away, or 1.49 when the box is grown by 0.01.
        return glm::length(l - glm::clamp(l, -h, h));
    }
    float BoundingRadius() const { return box ? glm::length(half) : radius; }
    /// True when nothing moving along the segment with this reach can come near the shape.
    bool FarFrom(const Vec3& from, const Vec3& dir, float length, float reach) const {
        // The point of the segment nearest to the centre; dir must be a unit vector for s to be a
        // distance. The extra 4 * EPS below keeps this shortcut from deciding cases that lie in
        // the uncertain band.
        float s = std::clamp(glm::dot(center - from, dir), 0.0f, length);
        return glm::length(from + dir * s - center) > BoundingRadius() + reach + 4 * EPS;
    }
    bool Inside(const Vec3& p, float grow) const {
        if (!box) return glm::length(p - center) <= radius + grow;
        // By symmetry one corner stands for all eight, so the test needs just the absolute local
        // coordinates.
        Vec3 l = glm::abs(Local(p));
        return l.x <= half.x + grow && l.y <= half.y + grow && l.z <= half.z + grow;
    }
};

/// Separating-axis overlap of two oriented boxes.
bool BoxesOverlap(const Vec3& ca, const Quat& qa, const Vec3& ha, const Vec3& cb, const Quat& qb, const Vec3& hb) {
    std::array<Vec3, 3> a{qa * Vec3(1, 0, 0), qa * Vec3(0, 1, 0), qa * Vec3(0, 0, 1)};
    std::array<Vec3, 3> b{qb * Vec3(1, 0, 0), qb * Vec3(0, 1, 0), qb * Vec3(0, 0, 1)};
    // Room for 3 + 3 face normals and 3 * 3 edge products; count tells how many are in use, as
    // some products are skipped.
    std::array<Vec3, 15> axes;
    int count = 0;
    for (const Vec3& x : a) axes[count++] = x;
    for (const Vec3& y : b) axes[count++] = y;
    for (const Vec3& x : a)
        for (const Vec3& y : b)
            if (glm::length(glm::cross(x, y)) > 1e-3f) axes[count++] = glm::normalize(glm::cross(x, y));
    Vec3 d = cb - ca;
    for (int k = 0; k < count; ++k) {
        const Vec3& l = axes[k];
        float ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += ha[i] * std::abs(glm::dot(a[i], l));
            rb += hb[i] * std::abs(glm::dot(b[i], l));
        }
        // A gap along one axis is enough to prove the boxes apart. With half sizes of 0.5 each and
        // centres 1.2 apart on an axis, 1.2 > 1.0 separates them; exact touching still counts as
        // overlap.
        if (std::abs(glm::dot(d, l)) > ra + rb) return false;
    }
    return true;
}

/// What the march says about one collider: a sure hit within [lo, hi], a sure miss, or
/// neither.
struct Verdict {
    // Unsure is the default, so an empty "{}" returned from March means that nothing can be said.
    enum { Hit, Miss, Unsure } kind = Unsure;
    float lo = 0, hi = 0;
};

/// Marches `touches(t, grow)` from 0 to `length`; `atStartCounts` says whether an overlap at
/// the start is a hit at distance 0 (sweeps) or no hit at all (rays).
template <class F>
Verdict March(F&& touches, float length, bool atStartCounts) {
    // Even the shrunk shape covers the start, so the overlap is certain and the kind of query
    // decides: a sweep hits at 0, a ray ignores the collider.
    if (touches(0.0f, -EPS)) return atStartCounts ? Verdict{Verdict::Hit, 0, 0} : Verdict{Verdict::Miss};
    // The start lies within the band around the surface, where rounding could decide either way.
    if (touches(0.0f, EPS)) return {};
    float grown = -1, shrunk = -1;
    for (float t = 0; t <= length; t += MARCH) {
        // Just the first entry into the grown shape is kept, as the earliest place where a hit
        // could be reported.
        if (grown < 0 && touches(t, EPS)) grown = t;
        if (touches(t, -EPS)) {
            shrunk = t;
            break;
        }
    }
    // The grown shape was entered somewhere after the previous sample, so the lower limit goes
    // back one step. For a face met head-on at 5.0 the window is about 4.988 to 5.01.
    if (shrunk >= 0) return {Verdict::Hit, grown - MARCH, shrunk};
    if (grown < 0) return {Verdict::Miss};
    // The path touched the grown shape but not the shrunk one: it grazed the surface or ended
    // close to it.
    return {};
}

// Pairs each random scene with a list of truths. A test computes one verdict per truth, in the
// same order, and passes them to Judge with the query's result; sureHits adds up over all queries
// so that the test can show at the end that it really compared hits.
class QueryScene : public PhysicsTest {
protected:
    /// Boxes and spheres at random poses in [-8, 8]^3 on random layers, some triggers, some
    /// with kinematic or (sleeping, gravity-free) dynamic bodies.
    void BuildRandom(Scene& into, unsigned seed, int count) {
        // Tests call this once per seed, and records of the previous scene would be looked for in
        // the new one.
        truths.clear();
        // The draws follow one sequence, so adding or removing one changes everything after it.
        // The standard fixes the engine's output but not that of the distributions, so scenes may
        // differ between standard libraries.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> pos(-8, 8), size(0.3f, 3.0f), unit(0, 1);
        const int layers[] = {0, BUILDING, GROUND, BACK_AREA};
        for (int i = 0; i < count; ++i) {
            Truth t;
            t.name = "S" + std::to_string(i);
            t.box = unit(rng) < 0.7f;
            t.layer = layers[rng() % 4];
            t.trigger = unit(rng) < 0.25f;
            Vec3 p(pos(rng), pos(rng), pos(rng));
            // Four components between -0.5 and 0.5, normalised into a rotation.
            Quat q = glm::normalize(Quat(unit(rng) - 0.5f, unit(rng) - 0.5f, unit(rng) - 0.5f, unit(rng) - 0.5f));
            Vec3 scale = unit(rng) < 0.3f ? Vec3(0.5f + unit(rng), 0.5f + unit(rng), 0.5f + unit(rng)) : Vec3(1.0f);
            Vec3 offset = unit(rng) < 0.3f ? Vec3(0.3f, -0.2f, 0.1f) : Vec3(0.0f);
            GameObject* go = into.CreateObject(t.name);
            go->layer = t.layer;
            // Pose and scale are set before the collider is added. The queries run without a frame
            // in between, and a later move would go unseen until the next sync.
            go->transform.SetPositionAndRotation(p, q);
            go->transform.SetLocalScale(scale);
            t.rotation = q;
            // The collider's offset is local: it is scaled first and then turned with the object.
            // An offset of 0.3 along x at scale 1.5 moves the centre 0.45 along the turned axis.
            t.center = p + q * (offset * scale);
            Collider* c;
            if (t.box) {
                Vec3 s(size(rng), size(rng), size(rng));
                auto* b = go->AddComponent<BoxCollider>();
                b->SetSize(s);
                t.half = s * scale * 0.5f;
                c = b;
            } else {
                float r = size(rng) * 0.5f;
                auto* sp = go->AddComponent<SphereCollider>();
                sp->SetRadius(r);
                // A sphere stays round under uneven scale and takes the largest axis: radius 0.5
                // at scale (0.5, 1, 1.5) gives 0.75.
                t.radius = r * std::max({scale.x, scale.y, scale.z});
                c = sp;
            }
            c->SetCenter(offset);
            c->SetTrigger(t.trigger);
            float kind = unit(rng);
            // One draw decides all: below 0.2 a kinematic body, from 0.2 to 0.3 a dynamic one, and
            // above that a plain static collider.
            if (kind < 0.3f) {
                auto* rb = go->AddComponent<RigidBody>();
                rb->SetUseGravity(false);
                rb->SetKinematic(kind < 0.2f);
                rb->Sleep();
                t.hasBody = true;
            }
            truths.push_back(t);
        }
    }

    bool Passes(const Truth& t, const QueryFilter& f) const {
        // The layer must have its bit in the mask, and a trigger passes unless the filter ignores
        // triggers.
        return ((f.layerMask >> t.layer) & 1u) && !(t.trigger && f.triggers == QueryTriggers::Ignore);
    }

    /// Checks one all-hits result against the verdicts: every sure hit present with its
    /// distance in range, no sure miss present, nearest first.
    void Judge(const std::vector<RaycastHit>& hits, const std::vector<Verdict>& verdicts, const QueryFilter& f,
               const std::string& what) {
        std::map<std::string, const RaycastHit*> byName;
        for (const RaycastHit& h : hits) {
            ASSERT_TRUE(h.collider) << what;
            // A second hit on the same collider overwrites the first, so the size comparison below
            // reveals duplicates.
            byName[h.gameObject()->name] = &h;
            EXPECT_NEAR(glm::length(h.normal), 1.0f, 1e-3f) << what;
        }
        EXPECT_EQ(byName.size(), hits.size()) << what << ": a collider is reported twice";
        for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance) << what;
        for (size_t i = 0; i < truths.size(); ++i) {
            const Truth& t = truths[i];
            auto it = byName.find(t.name);
            // A collider that the filter rejects must be absent whatever its geometry, so an
            // unsure verdict is skipped just for those that pass.
            bool expected = verdicts[i].kind == Verdict::Hit && Passes(t, f);
            if (verdicts[i].kind == Verdict::Unsure && Passes(t, f)) continue;
            // A failure here returns from Judge, not from the calling test, which goes on with its
            // next query.
            ASSERT_EQ(it != byName.end(), expected) << what << ": " << t.name;
            if (!expected) continue;
            ++sureHits;
            // The small slack on both limits absorbs rounding in the reported distance.
            EXPECT_GE(it->second->distance, verdicts[i].lo - 1e-4f) << what << ": " << t.name;
            EXPECT_LE(it->second->distance, verdicts[i].hi + 1e-4f) << what << ": " << t.name;
            EXPECT_EQ(bool(it->second->rigidbody), t.hasBody) << what << ": " << t.name;
        }
    }

    /// Towards a random collider's centre, give or take a unit, so most queries meet something.
    Vec3 AimedDirection(std::mt19937& rng, const Vec3& origin) {
        std::uniform_real_distribution<float> jitter(-1, 1);
        const Truth& t = truths[rng() % truths.size()];
        Vec3 d = t.center + Vec3(jitter(rng), jitter(rng), jitter(rng)) - origin;
        // Falls back to a fixed direction when the target is practically at the origin, where
        // normalising would divide by almost zero.
        return glm::length(d) > 1e-3f ? glm::normalize(d) : Vec3(0, 0, 1);
    }

    QueryFilter RandomFilter(std::mt19937& rng) {
        const uint32_t masks[] = {ALL_LAYERS, 1u << BUILDING, (1u << BUILDING) | (1u << BACK_AREA), 1u << GROUND,
                                  (1u << 0) | (1u << GROUND)};
        // Braces evaluate their items from left to right, so the mask is drawn before the trigger
        // choice on any compiler.
        return {masks[rng() % 5], rng() % 2 ? QueryTriggers::Collide : QueryTriggers::Ignore};
    }

    std::vector<Truth> truths;
    int sureHits = 0;
};

// --- rays ---

class RaycastTest : public QueryScene {};

TEST_F(RaycastTest, AllHitsMatchBruteForceWithMasksAndTriggers) {
    for (unsigned seed : {1u, 2u, 3u}) {
        Scene local;
        PhysicsWorld& w = local.System<PhysicsWorld>();
        BuildRandom(local, seed, 40);
        std::mt19937 rng(seed * 77);
        std::uniform_real_distribution<float> pos(-10, 10), len(5, 30);
        for (int q = 0; q < 100; ++q) {
            Vec3 origin(pos(rng), pos(rng), pos(rng));
            Vec3 dir = AimedDirection(rng, origin);
            float length = len(rng);
            QueryFilter f = RandomFilter(rng);
            std::vector<Verdict> verdicts;
            for (const Truth& t : truths) {
                // Saves time: a path of 30 units would take 15,000 march steps per collider. A
                // verdict is still added, because verdicts and truths are matched by index.
                if (t.FarFrom(origin, dir, length, 0.0f)) {
                    verdicts.push_back({Verdict::Miss});
                    continue;
                }
                // The ray is treated as a moving point. The false says that a ray starting inside
                // a collider does not hit it.
                verdicts.push_back(March([&](float s, float g) { return t.Inside(origin + dir * s, g); }, length, false));
            }
            auto hits = w.RaycastAll({origin, dir}, length, f);
            Judge(hits, verdicts, f, "seed " + std::to_string(seed) + " ray " + std::to_string(q));
            for (const RaycastHit& h : hits)
                EXPECT_NEAR(glm::length(h.point - (origin + dir * h.distance)), 0.0f, 1e-3f);
            auto first = w.Raycast({origin, dir}, length, f);
            // The single-hit query must agree with the full list, both in finding nothing and in
            // which collider is nearest.
            ASSERT_EQ(first.has_value(), !hits.empty());
            if (first) {
                EXPECT_EQ(first->collider, hits.front().collider);
            }
        }
    }
    // Guards against a test that passes because nearly all verdicts were misses or unsure.
    EXPECT_GT(sureHits, 60) << "the scenes should give the rays plenty to hit";
}

// The boxes are created from the farthest, B0 at z = 17, to the nearest, B5 at z = 2, so simply
// keeping the first three found would return the wrong ones.
TEST_F(RaycastTest, MaxHitsKeepsTheNearestInEitherOrder) {
    for (int i = 0; i < 6; ++i) Box("B" + std::to_string(i), {0, 0, 2.0f + 3.0f * float(5 - i)});
    Ray ray{{0, 0, 0}, {0, 0, 1}};
    auto nearest = world().RaycastAll(ray, 100, {}, 3);
    ASSERT_EQ(nearest.size(), 3u);
    EXPECT_EQ(nearest[0].gameObject()->name, "B5");
    EXPECT_EQ(nearest[1].gameObject()->name, "B4");
    EXPECT_EQ(nearest[2].gameObject()->name, "B3");
    EXPECT_FLOAT_EQ(nearest[0].distance, 1.5f);

    // AsFound gives up the sorting but not the choice: the three nearest must still be the ones
    // kept. The names are sorted here because their order is not promised.
    auto found = world().RaycastAll(ray, 100, {}, 3, HitOrder::AsFound);
    std::vector<std::string> names;
    for (auto& h : found) names.push_back(h.gameObject()->name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B3", "B4", "B5"}));
}

// The origin is the centre of the first box, whose far wall at z = 2 must not be reported either.
// The second box begins at 6 - 0.5 = 5.5.
TEST_F(RaycastTest, RayStartingInsideAColliderDoesNotHitIt) {
    Box("Around", {0, 0, 0}, Vec3(4.0f));
    Box("Ahead", {0, 0, 6});
    auto hits = world().RaycastAll({{0, 0, 0}, {0, 0, 1}}, 20);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject()->name, "Ahead");
    EXPECT_FLOAT_EQ(hits[0].distance, 5.5f);
    EXPECT_EQ(hits[0].normal, Vec3(0, 0, -1));
}

TEST_F(RaycastTest, GroundingRayFromABlockCentreSeesOnlyTheGroundLayer) {
    // A block resting on the ground casts down 0.55 of its height against "Ground" only.
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, Kind::Static, GROUND);
    Box("Block", {0, 0.5f, 0}, Vec3(1.0f), Kind::Kinematic, BUILDING);
    Box("Upper", {0, 1.5f, 0}, Vec3(1.0f), Kind::Kinematic, BUILDING);
    QueryFilter ground{1u << GROUND};
    // The block's centre is 0.5 above the ground, just within 0.55, while the upper block's centre
    // is 1.5 above it and so out of reach.
    EXPECT_TRUE(world().Raycast({{0, 0.5f, 0}, {0, -1, 0}}, 0.55f, ground));
    EXPECT_FALSE(world().Raycast({{0, 1.5f, 0}, {0, -1, 0}}, 0.55f, ground));
    // The ray starts inside the upper block, which is in the mask too, and passes it over; it hits
    // the top of the lower block at y = 1.
    EXPECT_TRUE(world().Raycast({{0, 1.5f, 0}, {0, -1, 0}}, 0.55f, {1u << BUILDING}));
}

TEST_F(RaycastTest, QueriesSeeDynamicBodiesWhereTheLastStepLeftThem) {
    GameObject* falling = Box("Falling", {0, 10, 0}, Vec3(1.0f), Kind::Dynamic);
    Step(50);
    float y = falling->transform.position().y;
    ASSERT_LT(y, 6.0f);
    auto hit = world().Raycast({{0, 20, 0}, {0, -1, 0}}, 40);
    ASSERT_TRUE(hit);
    // The top face lies half a unit above the object's position, so the query and the transform
    // must agree on where the step left the body.
    EXPECT_NEAR(hit->point.y, y + 0.5f, 1e-4f);
}

// Three states are told apart: moved but not synced, synced by a step, and synced by an explicit
// call.
TEST_F(RaycastTest, StaticAndKinematicCollidersFollowTheirObjectFromTheNextStep) {
    GameObject* wall = Box("Wall", {0, 0, 5});
    GameObject* block = Box("Block", {3, 0, 5}, Vec3(1.0f), Kind::Kinematic);
    wall->transform.SetPosition({0, 0, 8});
    block->transform.SetPosition({0, 0, 7});
    // In the old poses the wall is at z = 5 and the block is off the ray at x = 3. With the new
    // poses the block at z = 7 would be in front.
    EXPECT_EQ(world().Raycast({{0, 0, 0}, {0, 0, 1}}, 20)->gameObject()->name, "Wall")
        << "between steps queries see the last synced poses";
    Step();
    auto hit = world().Raycast({{0, 0, 0}, {0, 0, 1}}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject()->name, "Block");
    // The block's centre is now at 7, so its near face is 6.5 away.
    EXPECT_FLOAT_EQ(hit->distance, 6.5f);
    block->transform.SetPosition({0, 0, 20});
    world().SyncTransforms();
    EXPECT_EQ(world().Raycast({{0, 0, 0}, {0, 0, 1}}, 20)->gameObject()->name, "Wall");
}

// The calls name no world, so finding the box and the gravity from GAME_SETTINGS shows that they
// reach the fixture's scene.
TEST_F(RaycastTest, FacadeUsesTheActiveScene) {
    Box("Ahead", {0, 0, 4});
    auto hit = Physics::Raycast({{0, 0, 0}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject()->name, "Ahead");
    EXPECT_EQ(Physics::gravity(), Vec3(0, -9.81f, 0));
}

// --- sphere casts ---

class SphereCastTest : public QueryScene {};

TEST_F(SphereCastTest, AllHitsMatchBruteForce) {
    for (unsigned seed : {11u, 12u, 13u}) {
        Scene local;
        PhysicsWorld& w = local.System<PhysicsWorld>();
        BuildRandom(local, seed, 40);
        std::mt19937 rng(seed * 31);
        std::uniform_real_distribution<float> pos(-10, 10), len(3, 20), rad(0.05f, 1.5f);
        for (int q = 0; q < 80; ++q) {
            Vec3 origin(pos(rng), pos(rng), pos(rng));
            Vec3 dir = AimedDirection(rng, origin);
            float length = len(rng), r = rad(rng);
            QueryFilter f = RandomFilter(rng);
            std::vector<Verdict> verdicts;
            for (const Truth& t : truths) {
                if (t.FarFrom(origin, dir, length, r)) {
                    verdicts.push_back({Verdict::Miss});
                    continue;
                }
                // The sphere touches a collider when its centre is within r of it, so the growth
                // is applied to the cast radius instead of the shape.
                verdicts.push_back(March([&](float s, float g) { return t.Distance(origin + dir * s) <= r + g; },
                                         length, true));
            }
            auto hits = w.SphereCastAll({origin, dir}, r, length, f);
            Judge(hits, verdicts, f, "seed " + std::to_string(seed) + " cast " + std::to_string(q));
            for (const RaycastHit& h : hits) {
                // A cast that starts in overlap has no place where the sphere came to rest, so its
                // contact point is not checked.
                if (h.distance == 0.0f) continue;
                // The contact point lies on the collider and on the sphere where it stopped.
                const Truth& t = *std::find_if(truths.begin(), truths.end(),
                                              [&](const Truth& x) { return x.name == h.gameObject()->name; });
                // Distance() is 0 anywhere inside the collider, so this alone would accept a point
                // that lies too deep; the next check pins the point to the sphere's surface.
                EXPECT_LT(t.Distance(h.point), 2e-3f);
                EXPECT_NEAR(glm::length(h.point - (origin + dir * h.distance)), r, 2e-3f);
            }
        }
    }
    EXPECT_GT(sureHits, 60);
}

// The sphere's lowest point is 1.2 - 0.5 = 0.7, below the lower box's top at 1.0, so they overlap
// from the start. There is no surface normal to report then, and the hit carries the reversed cast
// direction.
TEST_F(SphereCastTest, OverlapAtTheStartIsAHitAtDistanceZero) {
    Box("Under", {0, 0, 0}, Vec3(2.0f));
    Box("Ahead", {0, 0, 5}, Vec3(3.0f));
    auto hits = world().SphereCastAll({{0, 1.2f, 0}, {0, 0, 1}}, 0.5f, 10);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject()->name, "Under");
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].normal, Vec3(0, 0, -1));
    EXPECT_EQ(hits[1].gameObject()->name, "Ahead");
}

TEST_F(SphereCastTest, ForecastStepStopsAtTheFirstFrozenBlockOnItsPath) {
    // The aim forecast: sphere casts between sampled points against blocks and the back area.
    Box("Near", {0, 0, 10}, Vec3(1.0f), Kind::Kinematic, BUILDING);
    Box("Far", {0, 0, 14}, Vec3(1.0f), Kind::Kinematic, BUILDING);
    Box("Back", {0, 0, 30}, {20, 20, 1}, Kind::Static, BACK_AREA);
    Box("Cannon", {0, 0, 1}, Vec3(1.0f), Kind::Static, CANNON);
    // The cannon stands on the path at z = 1 and would be hit first if the mask let it through.
    QueryFilter f{(1u << BUILDING) | (1u << BACK_AREA)};
    auto hits = world().SphereCastAll({{0, 0, 0}, {0, 0, 1}}, 0.15f, 40, f);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject()->name, "Near");
    // The near face is at 9.5 and the sphere stops one radius earlier: 9.5 - 0.15 = 9.35.
    EXPECT_NEAR(hits[0].distance, 9.35f, 1e-4f);
    EXPECT_EQ(hits[1].gameObject()->name, "Far");
    EXPECT_EQ(hits[2].gameObject()->name, "Back");
}

// --- box sweeps ---

class BoxSweepTest : public QueryScene {};

TEST_F(BoxSweepTest, OrientedSweepsMatchBruteForce) {
    for (unsigned seed : {21u, 22u, 23u}) {
        Scene local;
        PhysicsWorld& w = local.System<PhysicsWorld>();
        BuildRandom(local, seed, 40);
        std::mt19937 rng(seed * 13);
        std::uniform_real_distribution<float> pos(-10, 10), len(2, 12), ext(0.1f, 1.2f), unit(0, 1);
        for (int q = 0; q < 60; ++q) {
            Vec3 origin(pos(rng), pos(rng), pos(rng));
            Vec3 dir = AimedDirection(rng, origin);
            Vec3 half(ext(rng), ext(rng), ext(rng));
            Quat orient = glm::normalize(Quat(unit(rng) - 0.5f, unit(rng) - 0.5f, unit(rng) - 0.5f, unit(rng) - 0.5f));
            float length = len(rng);
            QueryFilter f = RandomFilter(rng);
            std::vector<Verdict> verdicts;
            for (const Truth& t : truths) {
                // The half diagonal is the farthest any corner of the swept box can reach, however
                // it is turned.
                if (t.FarFrom(origin, dir, length, glm::length(half))) {
                    verdicts.push_back({Verdict::Miss});
                    continue;
                }
                verdicts.push_back(March(
                    [&](float s, float g) {
                        Vec3 c = origin + dir * s;
                        // The swept box is grown and the target left alone, which shifts the
                        // moment of contact just as growing the target would.
                        if (t.box) return BoxesOverlap(c, orient, half + Vec3(g), t.center, t.rotation, t.half);
                        // Against a sphere the roles are swapped: the cast box becomes a Truth at
                        // its current place and the distance to the sphere's centre is compared
                        // with the radius. The values are given by position, so reordering the
                        // first fields of Truth would break this line.
                        Truth cast{"", true, c, orient, half};
                        return cast.Distance(t.center, g) <= t.radius;
                    },
                    length, true));
            }
            auto hits = w.BoxCastAll(origin, half, dir, orient, length, f);
            Judge(hits, verdicts, f, "seed " + std::to_string(seed) + " sweep " + std::to_string(q));
        }
    }
    EXPECT_GT(sureHits, 60);
}

TEST_F(BoxSweepTest, SupportSearchFindsTheBlockBelowAndNotTheDiagonalOne) {
    // A block sweeps 90% of itself a tenth of its height downwards: it reaches the block it
    // rests on and none beside it. The building is turned, so the sweep is oriented.
    Quat turn = math::Euler(0, 30, 0);
    // The building's own sideways direction, so that the neighbours stand flush with the turned
    // blocks.
    Vec3 right = turn * Vec3(1, 0, 0);
    Box("Below", Vec3(0, 0.5f, 0), {1, 1, 1}, Kind::Kinematic, BUILDING, turn);
    Box("Self", Vec3(0, 1.5f, 0), {1, 1, 1}, Kind::Kinematic, BUILDING, turn);
    Box("Beside", Vec3(0, 1.5f, 0) + right, {1, 1, 1}, Kind::Kinematic, BUILDING, turn);
    Box("Diagonal", Vec3(0, 0.5f, 0) + right, {1, 1, 1}, Kind::Kinematic, BUILDING, turn);
    // The half size of 0.45 leaves a gap of 0.05 to the neighbours at the side, so "Beside" and
    // "Diagonal" stay clear. Downwards the box starts at 1.5 - 0.45 = 1.05 and meets the lower
    // block's top at 1.0 after 0.05 of its 0.1 path.
    auto hits = world().BoxCastAll({0, 1.5f, 0}, Vec3(0.45f), {0, -1, 0}, turn, 0.1f, {1u << BUILDING});
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.gameObject()->name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Below", "Self"}));
    for (auto& h : hits) {
        if (h.gameObject()->name == "Below") {
            EXPECT_NEAR(h.distance, 0.05f, 1e-4f);
            EXPECT_NEAR(h.normal.y, 1.0f, 1e-4f);
        } else {
            EXPECT_EQ(h.distance, 0.0f) << "the sweep starts inside its own block";
        }
    }
}

// --- overlaps ---

class OverlapTest : public QueryScene {};

// An overlap has no path, so no march is needed: the exact distance from the centre to each shape
// is compared with the radius, and distances within EPS of it are left unjudged.
TEST_F(OverlapTest, SphereOverlapMatchesBruteForce) {
    BuildRandom(scene, 31, 60);
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(-9, 9), rad(0.2f, 4.0f);
    int sure = 0;
    std::uniform_real_distribution<float> jitter(-2, 2);
    for (int q = 0; q < 80; ++q) {
        // Centres are drawn near a random collider, so that most queries overlap something.
        Vec3 c = truths[rng() % truths.size()].center + Vec3(jitter(rng), jitter(rng), jitter(rng));
        float r = rad(rng);
        QueryFilter f = RandomFilter(rng);
        auto found = world().OverlapSphere(c, r, f);
        std::set<std::string> names;
        for (auto& ref : found) names.insert(ref->gameObject()->name);
        // The set drops repeated names, so equal sizes mean that no collider was returned twice.
        EXPECT_EQ(names.size(), found.size());
        for (const Truth& t : truths) {
            float d = t.Distance(c);
            // The filter comes first: a rejected collider must be absent even if it lies well
            // within the radius.
            if (!Passes(t, f)) {
                EXPECT_FALSE(names.count(t.name)) << t.name;
            } else if (d < r - EPS) {
                EXPECT_TRUE(names.count(t.name)) << "query " << q << ": " << t.name;
                ++sure;
            } else if (d > r + EPS) {
                EXPECT_FALSE(names.count(t.name)) << "query " << q << ": " << t.name;
            }
        }
    }
    EXPECT_GT(sure, 100);
}

// The loose block's centre is 2.2 away but its near face is at 1.7, so it is found by its shape
// and not by its position. "Hidden" and "Off" are just as close and are left out for two different
// reasons: an inactive object and a disabled collider.
TEST_F(OverlapTest, ExplosionFindsFrozenAndLooseBlocksButNotDisabledOnes) {
    Box("Frozen", {1, 0, 0}, Vec3(1.0f), Kind::Kinematic, BUILDING);
    GameObject* loose = Box("Loose", {0, 0, 2.2f}, Vec3(1.0f), Kind::Dynamic, BUILDING);
    Body(loose)->SetUseGravity(false);
    GameObject* hidden = Box("Hidden", {-1, 0, 0}, Vec3(1.0f), Kind::Kinematic, BUILDING);
    hidden->SetActive(false);
    GameObject* off = Box("Off", {0, -1, 0}, Vec3(1.0f), Kind::Kinematic, BUILDING);
    off->GetComponent<BoxCollider>()->SetEnabled(false);
    Box("Outside", {5, 0, 0});
    auto found = world().OverlapSphere({0, 0, 0}, 2.0f);
    std::vector<std::string> names;
    for (auto& ref : found) names.push_back(ref->gameObject()->name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Frozen", "Loose"}));
    hidden->SetActive(true);
    // Activating the object puts its collider back at once, with no step in between.
    EXPECT_EQ(world().OverlapSphere({0, 0, 0}, 2.0f).size(), 3u);
}

// --- bounds ---

class ColliderBoundsTest : public PhysicsTest {};

// Bounds are read straight from the collider without running a frame, so they must follow the
// current transform.
TEST_F(ColliderBoundsTest, FollowScaleRotationAndCentre) {
    GameObject* go = scene.CreateObject("Box");
    go->transform.SetPositionAndRotation({1, 2, 3}, math::Euler(0, 90, 0));
    go->transform.SetLocalScale({2, 1, 1});
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({1, 2, 3});
    box->SetCenter({0.5f, 0, 0});
    Bounds b = box->bounds();
    // Local x (scaled to 2) turns onto world -z; local z (3) onto world x.
    EXPECT_NEAR(b.center.x, 1.0f, 1e-5f);
    // The local centre 0.5 is doubled by the scale to 1 and turned onto -z, giving 3 - 1 = 2.
    EXPECT_NEAR(b.center.z, 2.0f, 1e-5f);
    // The world x extent is the box's local depth of 3, while its width of 1 * 2 appears as the z
    // extent below.
    EXPECT_NEAR(b.size.x, 3.0f, 1e-5f);
    EXPECT_NEAR(b.size.y, 2.0f, 1e-5f);
    EXPECT_NEAR(b.size.z, 2.0f, 1e-5f);

    auto* ball = scene.CreateObject("Ball")->AddComponent<SphereCollider>();
    // The scale is changed after the collider was added and must still count: the diameter 2 * 0.5
    // times the largest axis 3 gives 3 on each side.
    ball->transform().SetLocalScale({1, 3, 2});
    ball->SetRadius(0.5f);
    EXPECT_EQ(ball->bounds().size, Vec3(3.0f)) << "a sphere scales with the largest axis";
}

}  // namespace
}  // namespace tt::test
