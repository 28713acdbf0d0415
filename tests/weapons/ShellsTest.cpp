/*
 * Follows single shells from launch to end and checks that each way of ending reports exactly
 * once, and that contacts wake blocks, pay coins and explode as expected. Each test clears the way
 * with Play, launches by hand with a known position and velocity, and places obstacles so that the
 * moment of contact follows from distance over speed. Time then advances in steps, frames or
 * seconds, and the end count, coins, explosions and block state are compared.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/Log.h"
#include "platform/physics/SphereCollider.h"
#include "tests/weapons/WeaponsFixture.h"
#include "upgrades/LevelUpManager.h"

namespace tt::test {
namespace {

using Kind = LevelUpManager::PowerUpType;
using log::Level;
using log::ScopedLogCapture;

class ShellsTest : public WeaponsFixture {
public:
    /// The main game with no coins, shells launched by hand and the solid backdrop out of
    /// their way.
    void Play() {
        // Arming comes first because the controller and the backdrop are used right after it.
        // Coins start at zero so that later checks read the payment directly.
        Arm();
        gm->haveCoin = 0;
        Find("Backdrop")->SetActive(false);
    }
};

TEST_F(ShellsTest, EveryEndPathRunsTheEndActionExactlyOnce) {
    struct Case {
        const char* name;
        float lifeTime;
        /// Sets the scene up around the shell launched at (0, 1, 0) along +z at 50 units/s.
        std::function<void(ShellsTest&, Shells&)> arrange;
        /// Seconds after the launch the end is due (none before it).
        float endsAfter;
    };
    // Due times follow from the speed of 50: a block at z = 10 is reached after 10 / 50 = 0.2 s,
    // and a deletion volume there adds its 1 s wait, giving 1.2 s.
    const Case cases[] = {
        {"fatal contact", 6.0f, [](ShellsTest& t, Shells&) { t.Block(Vec3(0, 1, 10)); }, 0.2f},
        {"lifetime", 0.3f, [](ShellsTest&, Shells&) {}, 0.3f},
        {"deletion volume, then 1 s", 6.0f,
         [](ShellsTest& t, Shells&) { t.DeleteSpace(Vec3(0, 1, 10), Vec3(20, 20, 2)); }, 1.2f},
        {"the controller's clear", 6.0f, [](ShellsTest& t, Shells&) { t.gm->DeleteShellsList(); }, 0.0f},
        {"destroyed by another path", 6.0f, [](ShellsTest& t, Shells& s) { t.scene->Destroy(s.gameObject()); },
         0.0f},
        {"contact and lifetime in one frame", 0.2f, [](ShellsTest& t, Shells&) { t.Block(Vec3(0, 1, 10.3f)); },
         0.2f},
        {"a contact cuts the deletion volume's wait", 6.0f,
         [](ShellsTest& t, Shells&) {
             // The volume is entered at about 0.1 s and alone would end the shell at about 1.1 s;
             // the block at z = 15 is hit at about 0.3 s and has to win.
             t.DeleteSpace(Vec3(0, 1, 5), Vec3(20, 20, 2));
             t.Block(Vec3(0, 1, 15));
         },
         0.3f},
        {"all three at once", 0.3f,
         [](ShellsTest& t, Shells&) {
             // The volume's wait is already running when the block, at about 15.3 / 50 ≈ 0.31 s,
             // and the 0.3 s lifetime fall due almost together, so several paths compete for one
             // end.
             t.DeleteSpace(Vec3(0, 1, 5), Vec3(20, 20, 2));
             t.Block(Vec3(0, 1, 15.3f));
         },
         0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play();
        EndCount count;
        Shells* shell = Launch(Vec3(0, 1, 0), Vec3(0, 0, 50), c.lifeTime, count);
        const Ref<Shells> ref(shell);
        c.arrange(*this, *shell);
        const int dueSteps = static_cast<int>(c.endsAfter / Time::FIXED_DELTA_TIME);
        // Cases that end at once have no earlier moment to check. The others stop two steps short,
        // which absorbs rounding in the division and the size of the colliders.
        if (dueSteps > 2) {
            Steps(dueSteps - 2);
            EXPECT_EQ(count.ends(), 0) << "not before it is due";
        }
        Steps(std::max(dueSteps, 0) + 8);
        EXPECT_EQ(count.ends(), 1);
        EXPECT_FALSE(ref) << "the shell's object is gone";
        // Long enough for a pending 1 s wait or a short lifetime to run out, so a second report
        // from a competing path would show here.
        Seconds(2.0f);
        EXPECT_EQ(count.ends(), 1) << "and it stays at one";
        // The next case builds its own scene. The count is still in scope here, so an end action
        // run during teardown would find it alive.
        scene.reset();
    }
}

TEST_F(ShellsTest, ABlockContactWakesItPaysOnceAtTheFactorOfThatMomentAndExplodesOnce) {
    Play();
    BuildingBlock* block = Block(Vec3(0, 1, 10));
    EndCount count;
    Launch(Vec3(0, 1, 0), Vec3(0, 0, 50), 6.0f, count);
    gm->levelUpManager->SetLevel(Kind::GET_COIN, 2);  // 1.1 after the launch, before the contact
    ASSERT_EQ(gm->levelUpManager->status_getCoin(), 1.1f);
    ASSERT_TRUE(RunUntil([&] { return count.ends() == 1; }, 60));
    EXPECT_FALSE(block->isKinematic()) << "the block was woken";
    // The stored 1.1f is slightly above 1.1. Multiplied by 10 in single precision it rounds to
    // exactly 11, whereas in double precision it stays just above 11 and the ceiling would give
    // 12.
    EXPECT_EQ(gm->haveCoin, 11) << "⌈1.1 × 10⌉ in single precision";
    EXPECT_EQ(Explosions(), 1);
}

TEST_F(ShellsTest, AShellThatHitsTheGroundFirstPaysNothingForALaterBlock) {
    Play();
    // The slab spans z 4 to 6 with its top at y = 0, so the descending shell meets it well before
    // the block at z = 12.
    Ground(Vec3(0, -0.5f, 5), Vec3(20, 1, 2));
    BuildingBlock* block = Block(Vec3(0, 0.5f, 12));
    EndCount count;
    Launch(Vec3(0, 3, 0), Vec3(0, -15, 20), 6.0f, count);
    ASSERT_TRUE(RunUntil([&] { return count.ends() == 1; }, 60));
    // Gives a late contact with the block time to show up after the end was counted.
    Frames(30);
    EXPECT_EQ(gm->haveCoin, 0);
    EXPECT_TRUE(block->isKinematic());
}

TEST_F(ShellsTest, TwoShellsTouchingLeaveEachOtherAlone) {
    Play();
    // Shells do not collide with shells: pass the check through a layer that does.
    const int probe = ProjectSettings::Get().NameToLayer("Default");
    EndCount a, b;
    Shells* left = Launch(Vec3(-3, 1, 0), Vec3(15, 0, 0), 6.0f, a);
    Shells* right = Launch(Vec3(3, 1, 0), Vec3(-15, 0, 0), 6.0f, b);
    left->gameObject()->layer = probe;
    right->gameObject()->layer = probe;
    left->rigid->SetUseGravity(false);
    right->rigid->SetUseGravity(false);
    scene->System<PhysicsWorld>().SyncTransforms();
    // The shells start 6 units apart and close at 30 units/s, so they meet at about 0.2 s, well
    // within this run.
    Seconds(0.5f);
    EXPECT_EQ(a.ends() + b.ends(), 0);
    EXPECT_FALSE(left->isDie);
    EXPECT_FALSE(right->isDie);
    EXPECT_EQ(Explosions(), 0);
}

TEST_F(ShellsTest, FastShellsOfEveryKindRegisterALoneBlock) {
    struct Case {
        const char* kind;
        float scale;
        bool pierce;
    };
    for (const Case& c : {Case{"standard", 1.0f, false}, Case{"pellet", 0.3f, false}, Case{"pierce", 1.0f, true}}) {
        for (float speed : {50.0f, 75.0f, 100.0f}) {
            SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(speed));
            Play();
            // At 50 to 100 units/s a 0.02 s step covers 1 to 2 units. The distance 17.3 is not a
            // whole number of such steps, so no shell is placed exactly on the block by a step.
            BuildingBlock* block = Block(Vec3(0, 1, 17.3f));
            EndCount count;
            Shells* shell = Launch(Vec3(0, 1, 0), Vec3(0, 0, speed), 6.0f, count, "Prefabs/Shells/Shells", c.pierce);
            shell->transform().SetLocalScale(Vec3(c.scale));
            shell->rigid->SetUseGravity(false);
            Seconds(0.5f);
            EXPECT_FALSE(block->isKinematic()) << "the block was reached";
            EXPECT_EQ(gm->haveCoin, 10);
            scene.reset();
        }
    }
}

TEST_F(ShellsTest, ATemplateWithoutShellsGivesNoneAndOneErrorLine) {
    Play();
    ScopedLogCapture capture;
    // The explosion template loads but carries no Shells, so Create returns null and logs the
    // template's name.
    EXPECT_EQ(Shells::Create(*Resources::Load("Prefabs/Explosions/Explosion")), nullptr);
    EXPECT_EQ(capture.Count(Level::Error, "\"Explosion\""), 1);
}

TEST_F(ShellsTest, HiddenShellsFlyOnWithoutContactsUntilTheirLifetime) {
    Play();
    Block(Vec3(0, 1, 10));
    EndCount count;
    Shells* shell = Launch(Vec3(0, 1, 0), Vec3(0, 0, 50), 0.5f, count);
    shell->Hide();
    Seconds(0.3f);
    EXPECT_EQ(count.ends(), 0);
    EXPECT_EQ(gm->haveCoin, 0);
    // At 50 units/s the shell is near z = 15 after 0.3 s, so it has passed through the block at z
    // = 10. The next 0.3 s take it beyond its 0.5 s lifetime.
    EXPECT_GT(shell->transform().position().z, 12.0f);
    Seconds(0.3f);
    EXPECT_EQ(count.ends(), 1);
}

}  // namespace
}  // namespace tt::test
