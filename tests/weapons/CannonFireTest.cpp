/*
 * Plays a whole shot through the HUD button and checks the cannon, the camera, the HUD state and
 * the shells at each stage of it. Play arms a stage for one fire type, wraps the cannon's end
 * callback with a counter and aims by a tap; a test then presses the button and lets frames run
 * until the counter moves. Tests that go through several fire types reset the scene between them,
 * so pointers taken before a reset must not be used after it. The last test leaves the fixture out
 * and drives a bare cannon before its Start has run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/EnumText.h"
#include "platform/core/Log.h"
#include "tests/weapons/WeaponsFixture.h"
#include "ui/MainGameUI.h"
#include "upgrades/LevelUpManager.h"
#include "weapons/RapidFireShells.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;
using UI = MainGameUI::UI_State;

/// A stage of each fire type, played through the controller: aim at the backdrop, press the
/// fire button, watch the shot end.
class CannonFireTest : public WeaponsFixture {
public:
    // Number of end reports since it was last zeroed. It belongs to the fixture and not to the
    // scene, so scene.reset() does not clear it.
    int ended = 0;

    // Leaves the cannon aimed and ready for the button. The short shell lifetime bounds the wait
    // for a shot's end, and the callback is wrapped only after Arm, which is when the controller's
    // handler is in place to be kept.
    void Play(FireType type) {
        Arm(MARKERS, type);
        cannon->shellsLifeTime = 0.5f;
        // A copy, since the member is overwritten on the next line. The wrapper counts first and
        // then calls it, so the controller still reacts to the end as it does in play.
        auto controllers = cannon->fireEndedAction;
        cannon->fireEndedAction = [this, controllers] {
            ++ended;
            if (controllers) controllers();
        };
        TapAt(Vec3(0, 8, 39.5f));
    }
    // Shells already marked for destruction can still be found in the scene, so they are left out
    // of the count.
    int ShellsAlive() {
        int n = 0;
        for (Shells* s : scene->FindObjectsOfType<Shells>()) n += !s->destroyFlg;
        return n;
    }
    FollowingCamera& camera() { return *gm->mainCamera; }
};

TEST_F(CannonFireTest, EachFireTypeLaunchesItsShotAndReportsItsEndOnce) {
    struct Case {
        FireType type;
        int shells;             // launched by the end of the shot
        bool canFireDuringShot;
        const char* cameraFollows;  // the object the camera's position follows after the press
    };
    const Case cases[] = {
        {FireType::STANDARD, 1, false, "Shells"},
        {FireType::RAPID_FIRE, 3, true, "Cannon"},
        {FireType::RADIAL_FIRE, 3, false, "Cannon"},
        {FireType::PIERECE, 1, false, "LookdownPoint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumText(c.type));
        Play(c.type);
        // Set after Play, since arming builds the stage that owns the manager, and before the
        // press that launches the shells. Both match the 3 in the table.
        gm->levelUpManager->rapidFireNumDefault = 3;
        gm->levelUpManager->shotGunShellsNumDefault = 3;
        const int before = cannon->remainingShells;
        hud().OnFireButton();
        // A press costs one shell whatever it launches: the rapid and radial types send out three
        // and still take one.
        EXPECT_EQ(cannon->remainingShells, before - 1);
        EXPECT_EQ(hud().uIState(), UI::Fire);
        EXPECT_EQ(cannon->canFire, c.canFireDuringShot);
        ASSERT_TRUE(camera().posFollowTarget);
        EXPECT_EQ(camera().posFollowTarget->name, c.cameraFollows);
        EXPECT_FALSE(cannon->forecastParent->activeSelf());
        EXPECT_FALSE(cannon->targetPoint->gameObject()->activeSelf());

        // RAPID_FIRE keeps canFire true during its shot, so the refusal of this press cannot rest
        // on that flag alone.
        hud().OnFireButton();  // a second press during the shot
        EXPECT_EQ(cannon->remainingShells, before - 1) << "uses nothing";

        ASSERT_TRUE(RunUntil([&] { return ended > 0; }, 200));
        EXPECT_EQ(ShellsAlive(), 0);
        // The list still counts shells that are gone, which is why it gives the number launched
        // while ShellsAlive is 0.
        EXPECT_EQ(static_cast<int>(gm->createdShellsList.size()), c.shells);
        EXPECT_EQ(hud().uIState(), UI::Wait);
        EXPECT_FALSE(cannon->canFire) << "no aiming until the next shot is prepared";
        // Time for a late second report to arrive before the count is checked.
        Seconds(1.0f);
        EXPECT_EQ(ended, 1);
        ended = 0;
        scene.reset();
    }
}

TEST_F(CannonFireTest, AStandardShotFollowsItsShellAndAPierceShotLooksDown) {
    Play(FireType::STANDARD);
    hud().OnFireButton();
    Shells* shell = scene->FindObjectOfType<Shells>();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(camera().posFollowTarget.get(), shell->gameObject());
    EXPECT_EQ(camera().lookTarget.get(), shell->gameObject());
    EXPECT_EQ(camera().positionFollowingScale, 25.0f);
    EXPECT_TRUE(camera().isStick);
    EXPECT_EQ(shell->followingCamera.get(), &camera());
    // A standard shell collides with what it meets, while the pierce shell further down is a
    // trigger, which overlaps bodies without being stopped by them.
    EXPECT_FALSE(shell->sphereCollider()->isTrigger());
    scene.reset();

    Play(FireType::PIERECE);
    hud().OnFireButton();
    // Looked up again, because the earlier pointer died with the scene.
    shell = scene->FindObjectOfType<Shells>();
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->sphereCollider()->isTrigger());
    EXPECT_EQ(camera().lookTarget.get(), nullptr);
    EXPECT_EQ(camera().lookVector, gm->city->lookdownPoint->transform.forward());
    EXPECT_EQ(camera().postitionOffset, Vec3(0.0f));
}

TEST_F(CannonFireTest, WithoutShellsThePressDoesNothing) {
    Play(FireType::STANDARD);
    cannon->remainingShells = 0;
    hud().OnFireButton();
    EXPECT_EQ(ShellsAlive(), 0);
    EXPECT_TRUE(cannon->canFire);
    EXPECT_TRUE(cannon->forecastParent->activeSelf()) << "the markers stay";
}

TEST_F(CannonFireTest, AdditionalShellsCountOnlyForTheStandardType) {
    for (FireType type : {FireType::STANDARD, FireType::RAPID_FIRE, FireType::RADIAL_FIRE, FireType::PIERECE}) {
        SCOPED_TRACE(EnumText(type));
        Play(type);
        const int bonus = type == FireType::STANDARD ? gm->levelUpManager->status_additionalShellsNum() : 0;
        EXPECT_EQ(cannon->remainingShells, cannon->initRemainingShells + bonus);
        scene.reset();
    }
}

TEST_F(CannonFireTest, AMissingTemplateStillEndsTheShotOnTheNextFrame) {
    Play(FireType::STANDARD);
    // This prefab loads but is no shell, so creation fails with one error line that names it.
    cannon->shellsPrefab = Resources::Load("Prefabs/Explosions/Explosion");
    ScopedLogCapture capture;
    hud().OnFireButton();
    EXPECT_EQ(capture.Count(Level::Error, "\"Explosion\""), 1);
    // The end must not be reported from inside the press; it follows on the next frame.
    EXPECT_EQ(ended, 0);
    Frames(1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(hud().uIState(), UI::Wait) << "the HUD does not hang in Fire";
}

TEST_F(CannonFireTest, TheStageEndStopsARapidSeriesOnce) {
    Play(FireType::RAPID_FIRE);
    // Five shells, so that the series is still under way 0.2 s after the press.
    gm->levelUpManager->rapidFireNumDefault = 5;
    hud().OnFireButton();
    Seconds(0.2f);
    RapidFireShells* launcher = scene->FindObjectOfType<RapidFireShells>();
    ASSERT_NE(launcher, nullptr);
    // The Ref turns empty when its object is destroyed, whereas the raw pointer would dangle. The
    // frame run before the check lets the destruction take effect.
    const Ref<RapidFireShells> ref(launcher);
    cannon->GameEndMethod();
    EXPECT_FALSE(cannon->gameEndAction) << "cleared, so a second call stops nothing";
    cannon->GameEndMethod();
    Frames(1);
    EXPECT_FALSE(ref);
    const int shells = ShellsAlive();
    Seconds(1.0f);
    // At most, not equal: shells already in the air may reach the end of their 0.5 s lifetime
    // meanwhile.
    EXPECT_LE(ShellsAlive(), shells) << "no more shells after the stop";
}

TEST(CannonStartTest, InitMainGameBeforeTheFirstFrameKeepsThePlaceAndAimsAhead) {
    Scene scene;
    GameObject* go = scene.CreateObject("Cannon");
    go->transform.SetPosition(Vec3(5, 0, 5));
    Cannon* cannon = go->AddComponent<Cannon>();
    GameObject* barrel = scene.CreateObject("Barrel", go);
    // Turned away from straight ahead, so that the reset to the identity rotation is visible.
    barrel->transform.SetRotation(math::Euler(-20, 30, 0));
    cannon->gunBarrel = barrel;
    // No frame has run, so no starting pose has been captured yet; the call must leave the cannon
    // at (5, 0, 5) and not send it to a default place.
    cannon->InitMainGame();
    EXPECT_EQ(go->transform.position(), Vec3(5, 0, 5));
    EXPECT_EQ(go->transform.rotation(), Quat(1, 0, 0, 0));
    EXPECT_EQ(barrel->transform.rotation(), Quat(1, 0, 0, 0));

    scene.Frame(1.0f / 60.0f);  // Start captures the pose
    go->transform.SetPosition(Vec3(1, 2, 3));
    cannon->InitMainGame();
    EXPECT_EQ(go->transform.position(), Vec3(5, 0, 5)) << "back to where it stood";
}

}  // namespace
}  // namespace tt::test
