// Contact and trigger events: once per touching pair, what they carry, triggers against
// solids, layers, destruction inside handlers and the velocity given back on release.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace tt::test {
namespace {

// Tests here build objects through PhysicsTest, hang an EventLog on those they watch, run whole
// frames with Step() and then read the recorded entries. Entries are not cleared between steps, so
// counts add up over the whole test.
class CollisionEventTest : public PhysicsTest {
protected:
    // Adds a new log on each call, so calling it twice on one object gives two separate components
    // that can be enabled or hooked independently.
    EventLog* Log(GameObject* go) { return go->AddComponent<EventLog>(); }
};

// The ground's top is at y = 0 and the crate starts with its bottom at 1.5, so the first touch
// happens during the fall. Going to sleep while resting must neither end the contact nor report it
// again, which is why the count is still 1 when IsSleeping() is checked.
TEST_F(CollisionEventTest, RestingBodyReportsEnterOnceUntilItSeparates) {
    GameObject* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, Kind::Static, GROUND);
    GameObject* crate = Box("Crate", {0, 2, 0}, Vec3(1.0f), Kind::Dynamic);
    EventLog* groundLog = Log(ground);
    EventLog* crateLog = Log(crate);
    Step(200);  // lands, settles and falls asleep
    EXPECT_EQ(crateLog->Count(false, "Ground"), 1);
    EXPECT_EQ(groundLog->Count(false, "Crate"), 1);
    ASSERT_TRUE(Body(crate)->IsSleeping());

    // Setting the transform of the sleeping body has to lift it off and wake it. The pair
    // separates and the landing counts as a new touch, so the running count goes from 1 to 2.
    crate->transform.SetPosition({0, 3, 0});
    Step(100);
    EXPECT_EQ(crateLog->Count(false, "Ground"), 2) << "lifted off and landed again";
    EXPECT_EQ(crateLog->Count(true), 0);
}

// The wall spans x = 4.5 to 5.5, so the ball of radius 0.5 touches it with its centre at 4.0 and
// the contact point at 4.5. Each side gets the event from its own view: the normal points from the
// other collider towards the receiver, and the relative velocity changes sign, +10 for the ball
// and -10 for the wall.
TEST_F(CollisionEventTest, EventCarriesOtherColliderContactsAndRelativeVelocity) {
    GameObject* wall = Box("Wall", {5, 0, 0}, {1, 4, 4});
    GameObject* ball = Ball("Ball", {0, 0, 0}, 0.5f);
    Body(ball)->SetUseGravity(false);
    Body(ball)->SetVelocity({10, 0, 0});
    EventLog* ballLog = Log(ball);
    EventLog* wallLog = Log(wall);
    Step(40);
    // Fatal on purpose: entry 0 is read right after, and a missing event would index an empty
    // vector.
    ASSERT_EQ(ballLog->entries.size(), 1u);
    const Collision& c = ballLog->entries[0].collision;
    EXPECT_EQ(c.collider.get(), wall->GetComponent<BoxCollider>());
    EXPECT_FALSE(c.rigidbody) << "the wall is static";
    ASSERT_GE(c.contactCount, 1);
    EXPECT_NEAR(c.GetContact(0).normal.x, -1.0f, 1e-3f) << "from the wall towards the ball";
    EXPECT_NEAR(c.GetContact(0).point.x, 4.5f, 0.05f);
    // This is the speed before the impact. By the time the handler runs the solver has already
    // pushed the ball back, so reading the body's current velocity would not give 10.
    EXPECT_NEAR(c.relativeVelocity.x, 10.0f, 1e-3f);
    EXPECT_LT(c.impulse.x, 0.0f) << "the wall pushed the ball back";

    ASSERT_EQ(wallLog->entries.size(), 1u);
    const Collision& w = wallLog->entries[0].collision;
    EXPECT_EQ(w.rigidbody.get(), Body(ball));
    EXPECT_NEAR(w.GetContact(0).normal.x, 1.0f, 1e-3f);
    EXPECT_NEAR(w.relativeVelocity.x, -10.0f, 1e-3f);
}

// The pair is switched off by the "ignoreCollisions" entry in GAME_SETTINGS. The floor's top is at
// y = 0, so a crate centre below -2 proves that it fell through instead of resting at 0.5.
TEST_F(CollisionEventTest, LayersThatDoNotCollidePassThroughSilently) {
    // The settings ignore Cannon against Building.
    GameObject* floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10}, Kind::Static, BUILDING);
    GameObject* crate = Box("Crate", {0, 1, 0}, Vec3(1.0f), Kind::Dynamic, CANNON);
    EventLog* log = Log(crate);
    Log(floor);
    Step(50);
    EXPECT_LT(crate->transform.position().y, -2.0f);
    EXPECT_TRUE(log->entries.empty());
}

// Both logs sit on the same crate, so the enabled one shows that the contact did happen and that
// disabling works per component, not per object.
TEST_F(CollisionEventTest, DisabledComponentGetsNoEvent) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, Kind::Static, GROUND);
    GameObject* crate = Box("Crate", {0, 1, 0}, Vec3(1.0f), Kind::Dynamic);
    EventLog* off = Log(crate);
    EventLog* on = Log(crate);
    off->SetEnabled(false);
    Step(60);
    EXPECT_TRUE(off->entries.empty());
    EXPECT_EQ(on->entries.size(), 1u);
}

// A starts 0.02 above the ground, and its right face at x = 0.5 coincides with B's left face, so
// one step gives A two contacts. After the first handler calls Destroy, neither the second contact
// nor the second log on A may be told.
TEST_F(CollisionEventTest, BodyDestroyedInItsOwnEventGetsNoFurtherEvents) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, Kind::Static, GROUND);
    GameObject* a = Box("A", {0, 0.52f, 0}, Vec3(1.0f), Kind::Dynamic);
    Box("B", {1.0f, 0.52f, 0}, Vec3(1.0f), Kind::Dynamic);  // lands beside A, touching it
    // Counted out here: the logs go with A at the end of the frame.
    int toFirst = 0, toSecond = 0;
    Log(a)->onCollision = [&](EventLog& self, const Collision&) {
        ++toFirst;
        scene.Destroy(self.gameObject());
    };
    Log(a)->onCollision = [&](EventLog&, const Collision&) { ++toSecond; };
    Step(1);
    EXPECT_EQ(toFirst, 1) << "A touched the ground and B in the same step";
    EXPECT_EQ(toSecond, 0) << "its object was on its way out";
    Step(10);
    EXPECT_FALSE(scene.Find("A"));
    // The static ground counts as a body even though it has no RigidBody, so 2 means the ground
    // and B.
    EXPECT_EQ(world().bodyCount(), 2u);
}

// The shells fly at y = 0.35 and -0.35 with radius 0.3, so they miss each other by 0.1 while both
// meet the block's face at x = -0.5. They start level, with 1.2 units to cover at speed 60, and so
// arrive together.
TEST_F(CollisionEventTest, DestroyedInAnEarlierEventOfTheStepIsSeenAsGone) {
    // Two shells reach a frozen block in the same step; the first one told destroys it.
    GameObject* block = Box("Block", {0, 0, 0}, Vec3(1.0f), Kind::Kinematic, BUILDING);
    int toBlock = 0;  // counted out here: the block's log goes with it
    Log(block)->onCollision = [&](EventLog&, const Collision&) { ++toBlock; };
    std::vector<EventLog*> shells;
    for (int i = 0; i < 2; ++i) {
        GameObject* s = Ball("Shell" + std::to_string(i), {-2.0f, 0.35f - 0.7f * float(i), 0}, 0.3f);
        Body(s)->SetUseGravity(false);
        Body(s)->SetVelocity({60, 0, 0});
        EventLog* log = Log(s);
        log->onCollision = [&](EventLog&, const Collision& c) { scene.Destroy(c.gameObject.get()); };
        shells.push_back(log);
    }
    Step(5);
    // The sum is tested because the order in which the two shells are told is not fixed; either
    // may be the one that destroys the block.
    EXPECT_EQ(shells[0]->Count(false, "Block") + shells[1]->Count(false, "Block"), 1)
        << "the other shell's contact came after the block was destroyed";
    // The block's own log may be told before the shell's handler destroys it or not at all, so
    // both 0 and 1 are accepted.
    EXPECT_LE(toBlock, 1);
    EXPECT_FALSE(scene.Find("Block"));
}

// The crates are one unit wide and one unit apart, so neighbours touch each other as well as the
// ground. Handlers therefore remove objects that still have contacts waiting to be reported in the
// same step.
TEST_F(CollisionEventTest, DestroyImmediatelyInsideAnEventDoesNotCrash) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, Kind::Static, GROUND);
    for (int i = 0; i < 5; ++i) {
        GameObject* go = Box("Crate" + std::to_string(i), {float(i) * 1.0f, 0.52f, 0}, Vec3(1.0f), Kind::Dynamic);
        Log(go)->onCollision = [&](EventLog& self, const Collision& c) {
            // The other object may already be gone, so the reference is tested before its name is
            // read. The handler's own object goes last, because self is needed up to that call.
            if (c.gameObject && c.gameObject->name != "Ground") scene.DestroyImmediate(c.gameObject.get());
            scene.DestroyImmediate(self.gameObject());
        };
    }
    Step(5);
    // What remains is the ground; all five crates are gone.
    EXPECT_EQ(world().bodyCount(), 1u);
}

// Each pass uses its own Scene, so the restore setting and the bodies of one pass cannot affect
// the other. The objects are made by hand because Box() and Ball() create theirs in the fixture's
// scene. Both bodies keep the default mass, so sharing the momentum turns a speed of 50 into about
// 25, which is where the limit of 20 comes from.
TEST_F(CollisionEventTest, ShellThatReleasesABlockKeepsItsVelocity) {
    for (bool restore : {true, false}) {
        Scene local;
        local.System<PhysicsWorld>().SetRestoreVelocityOnRelease(restore);
        GameObject* block = local.CreateObject("Block");
        block->transform.SetPosition({0, 0, 0});
        block->AddComponent<BoxCollider>();
        block->AddComponent<RigidBody>()->SetKinematic(true);
        block->AddComponent<EventLog>()->onCollision = [](EventLog& self, const Collision&) {
            self.GetComponent<RigidBody>()->SetKinematic(false);
        };
        GameObject* shell = local.CreateObject("Shell");
        shell->transform.SetPosition({-3, 0, 0});
        shell->AddComponent<SphereCollider>()->SetRadius(0.3f);
        auto* rb = shell->AddComponent<RigidBody>();
        rb->SetUseGravity(false);
        rb->SetVelocity({50, 0, 0});
        for (int i = 0; i < 6; ++i) local.Frame(STEP);
        ASSERT_FALSE(block->GetComponent<RigidBody>()->isKinematic());
        // Sharing its momentum with the block, the shell goes on at about half its speed;
        // without the restore it had already been stopped by the block while it was frozen.
        if (restore)
            EXPECT_GT(rb->velocity().x, 20.0f);
        else
            EXPECT_LT(rb->velocity().x, 10.0f);
    }
}

// --- triggers ---

class TriggerTest : public CollisionEventTest {};

// The zone spans x = 4 to 6, so the ball overlaps it while its centre goes from 3.5 to 6.5. Each
// side records one entry for the whole passage, and the unchanged speed of 5 shows that the
// overlap applied no force.
TEST_F(TriggerTest, TriggerReportsBothSidesOnceAndPushesNothing) {
    GameObject* zone = Box("Zone", {5, 0, 0}, {2, 4, 4});
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    GameObject* ball = Ball("Ball", {0, 0, 0}, 0.5f);
    Body(ball)->SetUseGravity(false);
    Body(ball)->SetVelocity({5, 0, 0});
    EventLog* zoneLog = Log(zone);
    EventLog* ballLog = Log(ball);
    Step(150);  // through the zone and out
    EXPECT_EQ(ballLog->Count(true, "Zone"), 1);
    EXPECT_EQ(zoneLog->Count(true, "Ball"), 1);
    EXPECT_EQ(ballLog->Count(false), 0);
    EXPECT_FLOAT_EQ(Body(ball)->velocity().x, 5.0f);
}

TEST_F(TriggerTest, SolidAgainstSolidIsACollisionNotATrigger) {
    GameObject* wall = Box("Wall", {3, 0, 0}, {1, 4, 4});
    GameObject* ball = Ball("Ball", {0, 0, 0}, 0.5f);
    Body(ball)->SetUseGravity(false);
    Body(ball)->SetVelocity({5, 0, 0});
    EventLog* log = Log(ball);
    Log(wall);
    Step(60);
    EXPECT_EQ(log->Count(false, "Wall"), 1);
    EXPECT_EQ(log->Count(true), 0);
}

// The collider has already joined the world as a solid when it becomes a trigger, so the switch
// must reach the live body. The blocks at x = 3, 5 and 7 are separate pairs and give one event
// each.
TEST_F(TriggerTest, ShellTurnedIntoATriggerAtRunTimePassesThroughBlocks) {
    GameObject* shell = Ball("Shell", {0, 0, 0}, 0.3f);
    shell->GetComponent<SphereCollider>()->SetTrigger(true);
    Body(shell)->SetUseGravity(false);
    Body(shell)->SetVelocity({20, 0, 0});
    EventLog* log = Log(shell);
    for (int i = 0; i < 3; ++i) Box("Block" + std::to_string(i), {3.0f + 2.0f * float(i), 0, 0}, Vec3(1.0f),
                                    Kind::Kinematic, BUILDING);
    Step(50);
    EXPECT_EQ(log->Count(true), 3);
    EXPECT_GT(shell->transform.position().x, 15.0f);
}

// All four blocks lie well inside the zone, which reaches 5 units each way. The last check makes
// sure that these standing overlaps keep no body awake either.
TEST_F(TriggerTest, StaticTriggerAgainstFrozenBlocksReportsNothing) {
    // A deletion volume around a standing building: no pair without a dynamic body.
    GameObject* zone = Box("Zone", {0, 0, 0}, Vec3(10.0f));
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    EventLog* log = Log(zone);
    for (int i = 0; i < 4; ++i) Box("Block" + std::to_string(i), {float(i), 0, 0}, Vec3(1.0f), Kind::Kinematic, BUILDING);
    Step(20);
    EXPECT_TRUE(log->entries.empty());
    EXPECT_EQ(world().awakeBodyCount(), 0u);
}

}  // namespace
}  // namespace tt::test
