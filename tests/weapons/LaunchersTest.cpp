/*
 * Drives the three multi-shell launchers in the running game and checks how many shells leave,
 * when, in which direction and how their ends are reported. A test sets its counts on the level-up
 * manager or on the loaded template, creates the launcher or shell from that template, fires it,
 * then lets simulated frames pass and inspects what is flying. The counts have to be in place
 * before firing. For rapid fire and shotgun, the end action is shared by the whole group and runs
 * once, after the last shell has ended. Random deviations are scripted, so the expected angles are
 * exact up to a small tolerance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"
#include "tests/weapons/WeaponsFixture.h"
#include "upgrades/LevelUpManager.h"
#include "weapons/ExplosiveShells.h"
#include "weapons/RapidFireShells.h"
#include "weapons/ShotGunShells.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;

/// The main game with the launchers' counts set by hand and nothing in the shells' way.
class LauncherTest : public WeaponsFixture {
public:
    // The backdrop is solid, so it is switched off after arming; otherwise shells could end on it
    // before a test has counted them.
    void Play() {
        Arm();
        Find("Backdrop")->SetActive(false);
    }
    // Leaves out shells whose destroyFlg is set, so one that is already ending but can still be
    // found in the scene does not count as flying.
    std::vector<Shells*> Flying() {
        std::vector<Shells*> out;
        for (Shells* s : scene->FindObjectsOfType<Shells>())
            if (!s->destroyFlg) out.push_back(s);
        return out;
    }
    static float DegreesBetween(const Vec3& a, const Vec3& b) { return math::Angle(a, b); }
};

class RapidFireShellsTest : public LauncherTest {
public:
    RapidFireShells* launcher = nullptr;
    // Held by the fixture and not by Start, because the end action is called long after Start has
    // returned.
    EndCount count;

    /// A series of `shells` from the muzzle, 0.2 s apart, along the barrel.
    void Start(int shells) {
        Play();
        gm->levelUpManager->rapidFireNumDefault = shells;
        auto* tmpl = Resources::Load("Prefabs/Shells/RapidFireShells");
        // Written to the loaded template, so it has to come before Create, which builds the
        // launcher from it.
        tmpl->GetComponent<RapidFireShells>()->rapidFireSpan = 0.2f;
        launcher = RapidFireShells::Create(*tmpl, *cannon->fireInitPos);
        ASSERT_NE(launcher, nullptr);
        launcher->Initialize(10, 20.0f, 1.0f, 1.0f);
        launcher->Fire(50.0f, 6.0f, nullptr, count.Action(), nullptr);
    }
};

TEST_F(RapidFireShellsTest, FiveShellsLeaveAFifthOfASecondApartAndTheLauncherGoesAtOneSecond) {
    Start(5);
    const Ref<RapidFireShells> ref(launcher);
    // Sampled half-way between the launches: 0.05 s, 0.15 s … 1.05 s.
    std::vector<int> flyingAt;
    // Three frames shift sampling to 0.05 s, and each later round adds 0.1 s. Launches fall at 0,
    // 0.2, 0.4, 0.6 and 0.8 s, so every sample is 0.05 s clear of a launch and a frame of jitter
    // cannot change a count.
    scene->RunFrames(3, 1.0f / 60.0f);
    for (int tenth = 0; tenth <= 10; ++tenth) {
        flyingAt.push_back(static_cast<int>(Flying().size()));
        // This is the sample at 0.95 s: the fifth shell left at 0.8 s, but the launcher still
        // waits out one more span before it is removed at 1.0 s.
        if (tenth == 9) {
            EXPECT_TRUE(ref) << "still waiting after the last shell";
        }
        scene->RunFrames(6, 1.0f / 60.0f);
    }
    EXPECT_EQ(flyingAt, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5}));
    EXPECT_FALSE(ref) << "removed after its last wait";
    EXPECT_EQ(count.ends(), 0);

    std::vector<Shells*> shells = Flying();
    ASSERT_EQ(shells.size(), 5u);
    // A shuffled order that leaves out index 2 shows that the shared end depends on how many
    // shells are left, not on the last one launched.
    for (size_t i : {3u, 0u, 4u, 1u}) {
        shells[i]->Destroy();
        EXPECT_EQ(count.ends(), 0);
    }
    shells[2]->Destroy();
    EXPECT_EQ(count.ends(), 1) << "once the last one, whichever it is, has ended";
}

TEST_F(RapidFireShellsTest, ReAimingMidSeriesBendsTheLaterShells) {
    Start(3);
    // One frame lets the first shell leave along the old aim before the barrel turns.
    Frames(1);
    const Vec3 first = Flying().front()->rigid->velocity();
    cannon->gunBarrel->transform.SetRotation(math::Euler(0, 30, 0));
    // Covers the launches at 0.2 and 0.4 s, both after the turn.
    Seconds(0.45f);
    std::vector<Shells*> shells = Flying();
    ASSERT_EQ(shells.size(), 3u);
    EXPECT_NEAR(DegreesBetween(first, Vec3(0, 0, 1)), 0.0f, 1.0f);
    for (size_t i = 1; i < 3; ++i) {
        const Vec3 v = shells[i]->rigid->velocity();
        // The vertical part is dropped so that only the 30° yaw is compared, whatever the shell's
        // fall has added by now.
        EXPECT_NEAR(DegreesBetween(Vec3(v.x, 0, v.z), math::Euler(0, 30, 0) * Vec3(0, 0, 1)), 0.0f, 1.0f) << i;
    }
}

TEST_F(RapidFireShellsTest, StopEndsTheSeriesWithoutItsEnd) {
    Start(5);
    // By 0.3 s the launches at 0 and 0.2 s have happened, which gives the two shells expected
    // below.
    Seconds(0.3f);
    const Ref<RapidFireShells> ref(launcher);
    launcher->Stop();
    Seconds(1.0f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(gm->createdShellsList.size(), 2u) << "no more shells";
    // Even with both launched shells gone the count stays at zero, since the stopped series never
    // reached its full number.
    for (Shells* s : Flying()) s->Destroy();
    EXPECT_EQ(count.ends(), 0) << "a stopped series never reports its end";
}

TEST_F(RapidFireShellsTest, ACountOfZeroFiresOneShellAndEnds) {
    // Capturing begins before Start, because the error is logged somewhere within it.
    ScopedLogCapture capture;
    Start(0);
    EXPECT_EQ(capture.Count(Level::Error, "status_rapidFireNum"), 1);
    Seconds(0.5f);
    std::vector<Shells*> shells = Flying();
    ASSERT_EQ(shells.size(), 1u);
    shells[0]->Destroy();
    EXPECT_EQ(count.ends(), 1);
}

class ShotGunShellsTest : public LauncherTest {};

TEST_F(ShotGunShellsTest, AConeOfFourLeavesInOneFrameEachToItsOwnSideWithinTheRadius) {
    Play();
    gm->levelUpManager->shotGunShellsNumDefault = 4;
    random.values = {1.0f, 0.5f, 1.0f, 0.25f};  // deviations 10°, 5°, 10°, 2.5°
    auto* tmpl = Resources::Load("Prefabs/Shells/ShotGunShells");
    tmpl->GetComponent<ShotGunShells>()->FireMaxRadius = 10.0f;
    ShotGunShells* launcher = ShotGunShells::Create(*tmpl);
    ASSERT_NE(launcher, nullptr);
    // Taken before firing, since the launcher removes itself and the raw pointer must not be used
    // afterwards.
    const Ref<ShotGunShells> ref(launcher);
    EndCount count;
    launcher->Initialize(10, 20.0f, 1.0f, Vec3(0, 5, 0), 1.0f);
    const Vec3 aim(0, 0, 50);
    launcher->Fire(aim, 6.0f, nullptr, count.Action());
    std::vector<Shells*> shells = Flying();
    ASSERT_EQ(shells.size(), 4u) << "all in the call itself";
    Frames(1);
    EXPECT_FALSE(ref) << "the launcher's object goes once the cone is out";

    const float expected[] = {10.0f, 5.0f, 10.0f, 2.5f};
    // φ = 0°, 90°, 180°, 270°: yaw right, pitch down, yaw left, pitch up.
    const Vec3 side[] = {{1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 1, 0}};
    // Shell i is matched with expected[i] and side[i]. The angle alone would accept a deviation to
    // the wrong side, so the dot product checks the direction too: at 2.5° and speed 50 it is
    // still about 50 × sin 2.5° ≈ 2.2, clearly above zero.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Vec3 v = shells[i]->rigid->velocity();
        EXPECT_NEAR(DegreesBetween(v, aim), expected[i], 0.5f);
        EXPECT_GT(glm::dot(v, side[i]), 0.0f);
        EXPECT_NEAR(shells[i]->transform().localScale().x, 0.3f, 1e-6f) << "small shells";
    }
    for (size_t i : {2u, 0u, 3u}) shells[i]->Destroy();
    EXPECT_EQ(count.ends(), 0);
    shells[1]->Destroy();
    EXPECT_EQ(count.ends(), 1);
}

TEST_F(ShotGunShellsTest, ACountOfZeroFiresOneStraightShell) {
    Play();
    gm->levelUpManager->shotGunShellsNumDefault = 0;
    // A deviation of zero keeps the single shell on the aim line.
    random.values = {0.0f};
    ShotGunShells* launcher = ShotGunShells::Create(*Resources::Load("Prefabs/Shells/ShotGunShells"));
    EndCount count;
    launcher->Initialize(10, 20.0f, 1.0f, Vec3(0, 5, 0), 1.0f);
    // Opened just before Fire, so the one error line counted is the one that Fire itself logs.
    ScopedLogCapture capture;
    launcher->Fire(Vec3(0, 0, 50), 6.0f, nullptr, count.Action());
    EXPECT_EQ(capture.Count(Level::Error, "status_shotGumShellsNum"), 1);
    std::vector<Shells*> shells = Flying();
    ASSERT_EQ(shells.size(), 1u);
    shells[0]->Destroy();
    EXPECT_EQ(count.ends(), 1);
}

class ExplosiveShellsTest : public LauncherTest {};

TEST_F(ExplosiveShellsTest, ABurstOfOneMakesOneStraightDebrisHidesItselfAndHandsOverTheCamera) {
    Play();
    auto* tmpl = Resources::Load("Prefabs/Shells/ExplosiveShells");
    // Set on the template before Launch makes its copy, so the launched shell bursts into a single
    // piece.
    tmpl->GetComponent<ExplosiveShells>()->radialFireNum = 1;
    EndCount count;
    Shells* shell = Launch(Vec3(0, 5, 0), Vec3(0, 10, 50), 6.0f, count, "Prefabs/Shells/ExplosiveShells");
    FollowingCamera* camera = gm->mainCamera.get();
    shell->followingCamera = camera;
    // At 0.2 s the burst must still be pending; the wait below then gives it a bounded number of
    // frames to happen.
    Seconds(0.2f);
    EXPECT_EQ(Flying().size(), 1u) << "not yet";
    ASSERT_TRUE(RunUntil([&] { return Flying().size() > 1; }, 30));
    std::vector<Shells*> shells = Flying();
    ASSERT_EQ(shells.size(), 2u);
    // The order of the list is not relied on here: the debris is whichever entry is not the
    // launched shell.
    Shells* debris = shells[0] == shell ? shells[1] : shells[0];
    EXPECT_EQ(debris->GetComponent<ExplosiveShells>(), nullptr);
    EXPECT_NEAR(DegreesBetween(debris->rigid->velocity(), shell->rigid->velocity()), 0.0f, 0.5f);
    EXPECT_FALSE(shell->sphereCollider()->enabled()) << "the shell flies on hidden";
    EXPECT_EQ(camera->posFollowTarget.get(), debris->gameObject());
    EXPECT_EQ(camera->lookTarget.get(), debris->gameObject());
    EXPECT_EQ(debris->followingCamera.get(), camera);

    const Ref<Shells> debrisRef(debris);
    // The debris was never registered by the test, so its disappearance shows that the burst added
    // it to the controller's list.
    gm->DeleteShellsList();
    Frames(1);
    EXPECT_FALSE(debrisRef) << "debris are registered, so a clear removes them";
}

TEST_F(ExplosiveShellsTest, DebrisFanOutWithinTheRadius) {
    Play();
    random.valueFallback = 1.0f;  // every piece at the full 12°
    EndCount count;
    Shells* shell = Launch(Vec3(0, 5, 0), Vec3(0, 0, 50), 6.0f, count, "Prefabs/Shells/ExplosiveShells");
    // Without gravity the shell keeps flying along +z, so the debris angles can be measured
    // against that fixed axis.
    shell->rigid->SetUseGravity(false);
    ASSERT_TRUE(RunUntil([&] { return Flying().size() > 1; }, 40));
    std::vector<Shells*> shells = Flying();
    ASSERT_EQ(shells.size(), 7u) << "the shell and six debris";
    int straight = 0;
    for (Shells* s : shells) {
        if (s == shell) continue;
        const float angle = DegreesBetween(s->rigid->velocity(), Vec3(0, 0, 1));
        EXPECT_LE(angle, 12.0f + 0.5f);
        // With every random deviation at the full 12°, a piece under 0.5° can only be the
        // deliberately straight one, which makes the count of exactly one meaningful.
        straight += angle < 0.5f;
    }
    EXPECT_EQ(straight, 1);
}

}  // namespace
}  // namespace tt::test
