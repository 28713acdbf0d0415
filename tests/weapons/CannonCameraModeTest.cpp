// The cannon's four camera modes on the game camera, the controller's strong shake, and a city
// that lacks the look-down anchor.
#include <functional>
#include <string>

#include "platform/core/Log.h"
#include "tests/weapons/WeaponsFixture.h"
#include "weapons/FollowingCamera.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;

// Slack for rounding in the bounds of the shake test, where a jolt may land exactly on its limit.
constexpr float EPS = 1e-4f;

class CannonCameraModeTest : public WeaponsFixture {
public:
    FollowingCamera& cam() { return *gm->mainCamera; }
    // Puts distinct, non-zero offsets on the cannon, so that a mode using them can be told from a
    // mode that zeroes them. The look-down anchor is pitched by 60° so that its forward direction
    // cannot pass for a level view. Arm comes first, because the cannon and the city written to
    // here must already stand; after each scene.reset() this has to be called again.
    void ArmWithOffsets() {
        Arm();
        cannon->cameraPosOffset = Vec3(0, 2.5f, -7);
        cannon->cameraGazingPoint = Vec3(0, 0.5f, 10);
        gm->city->lookdownPoint->transform.SetPositionAndRotation(Vec3(0, 30, 10), math::Euler(60.0f, 0.0f, 0.0f));
    }
};

// One row of the table: the call that selects a mode and what the camera must hold afterwards. run
// has to be called before look, because the shell row's look reads the position target that run
// has just set.
struct Mode {
    const char* name;
    std::function<GameObject*(CannonCameraModeTest&)> run;  // returns the expected position target
    std::function<GameObject*(CannonCameraModeTest&)> look;  // the expected look target (null: none)
    // Smoothing speeds: a frame closes scale × frame time of the gap, so 5 at 1/60 s closes a
    // twelfth and 25 closes five twelfths. lookScale is compared only in rows whose look returns
    // an object.
    float posScale, lookScale;
    bool stick;
    bool ownOffsets;  // the cannon's captured offsets, else zero
};

// Both tests that walk this table start from a fresh stage for each row, so the order of the rows
// carries no meaning.
const Mode MODES[] = {
    {"fixed point", [](CannonCameraModeTest& f) { f.cannon->SetCameraFixedPoint(); return f.gm->city->fixedPoint.get(); },
     [](CannonCameraModeTest&) -> GameObject* { return nullptr; }, 5, 5, false, false},
    {"shell",
     [](CannonCameraModeTest& f) {
         // The shell is created straight from the prefab and not fired, so nothing but the mode
         // call can have changed the camera.
         Shells* shell = Shells::Create(*f.cannon->shellsPrefab);
         f.cannon->SetCameraTargetToShells(*shell);
         return shell->gameObject();
     },
     [](CannonCameraModeTest& f) { return f.cam().posFollowTarget.get(); }, 25, 25, true, true},
    {"behind the cannon", [](CannonCameraModeTest& f) { f.cannon->SetCameraTargetToCannon(); return f.cannon->gameObject(); },
     [](CannonCameraModeTest& f) { return f.cannon->fireInitPos.get(); }, 5, 25, false, true},
    {"look down", [](CannonCameraModeTest& f) { f.cannon->SetCameraLookDownPoint(); return f.gm->city->lookdownPoint.get(); },
     [](CannonCameraModeTest&) -> GameObject* { return nullptr; }, 5, 5, false, false},
};

TEST_F(CannonCameraModeTest, EachModeSetsItsTargetsScalesAndOffsets) {
    for (const Mode& mode : MODES) {
        SCOPED_TRACE(mode.name);
        ArmWithOffsets();
        cam().isStick = true;  // the fixed point leaves stick as it finds it; the others set it
        // No row expects a scale of 1, so a mode that forgets to write its scale fails instead of
        // passing on a leftover value.
        cam().SetBothFollowScale(1.0f);
        GameObject* target = mode.run(*this);
        EXPECT_EQ(cam().posFollowTarget.get(), target);
        EXPECT_TRUE(cam().isPositionFollow);
        EXPECT_TRUE(cam().isRotateFollow);
        EXPECT_FLOAT_EQ(cam().positionFollowingScale, mode.posScale);
        if (GameObject* look = mode.look(*this)) {
            EXPECT_EQ(cam().lookTarget.get(), look);
            EXPECT_FLOAT_EQ(cam().rotateFollowingScale, mode.lookScale);
        }
        if (std::string(mode.name) != "fixed point") {
            EXPECT_EQ(cam().isStick, mode.stick);
        }
        // Only the shell row's target carries this component; for the other rows the check is
        // skipped.
        if (const Shells* shell = target->GetComponent<Shells>()) {
            EXPECT_EQ(shell->followingCamera.get(), &cam()) << "an explosive shell hands this camera on";
        }
        EXPECT_EQ(cam().postitionOffset, mode.ownOffsets ? Vec3(0, 2.5f, -7) : Vec3(0.0f));
        EXPECT_EQ(cam().gazingPointOffset, mode.ownOffsets ? Vec3(0, 0.5f, 10) : Vec3(0.0f));
        scene.reset();
    }
}

// With isCameraFollow off, each mode call must leave the targets, the follow flags and the look
// vector as they were.
TEST_F(CannonCameraModeTest, NoModeMovesTheCameraWhileTheControllerKeepsItStill) {
    for (const Mode& mode : MODES) {
        SCOPED_TRACE(mode.name);
        ArmWithOffsets();
        gm->isCameraFollow = false;
        // Arming leaves the camera following the fixed point, so targets and flags are cleared by
        // hand; otherwise the empty checks below would fail before any mode had a say.
        cam().posFollowTarget.reset();
        cam().lookTarget.reset();
        cam().isPositionFollow = cam().isRotateFollow = false;
        // Kept because the look-down mode works through the look vector and not through a look
        // target, so the empty target alone would not show that it did nothing.
        const Vec3 lookVector = cam().lookVector;
        mode.run(*this);
        EXPECT_FALSE(cam().posFollowTarget);
        EXPECT_FALSE(cam().lookTarget);
        EXPECT_FALSE(cam().isPositionFollow);
        EXPECT_EQ(cam().lookVector, lookVector);
        const Vec3 before = cam().transform().position();
        Frames(30);
        EXPECT_EQ(cam().transform().position(), before);
        scene.reset();
    }
}

// The cannon is yawed by 30° so that offsets applied along the world axes would end up in a
// visibly different place from offsets along the cannon's own axes.
TEST_F(CannonCameraModeTest, TheCameraGlidesBehindTheCannonAndLooksAlongItsMuzzle) {
    ArmWithOffsets();
    cannon->transform().SetRotation(math::Euler(0.0f, 30.0f, 0.0f));
    cannon->SetCameraTargetToCannon();
    // At scale 5 each frame leaves 11/12 of the gap, so after 600 frames nothing measurable
    // remains and the resting pose can be compared closely.
    Frames(600);
    const Transform& body = cannon->transform();
    // The offset (0, 2.5, -7) written out along the cannon's axes: 2.5 up and 7 back.
    const Vec3 behind = body.position() + 2.5f * body.up() - 7.0f * body.forward();
    EXPECT_NEAR(glm::length(cam().transform().position() - behind), 0.0f, 1e-3f);
    const Vec3 gaze = cam().offsetGazingPoint();
    EXPECT_NEAR(glm::length(cam().transform().forward() - glm::normalize(gaze - behind)), 0.0f, 1e-3f);
}

TEST_F(CannonCameraModeTest, LookingDownTurnsTheCameraAlongTheAnchorsForward) {
    ArmWithOffsets();
    cannon->SetCameraLookDownPoint();
    Frames(600);
    const Transform& anchor = gm->city->lookdownPoint->transform;
    EXPECT_NEAR(glm::length(cam().transform().position() - anchor.position()), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(cam().transform().forward() - anchor.forward()), 0.0f, 1e-3f);
}

TEST_F(CannonCameraModeTest, ACityWithoutALookDownAnchorKeepsTheFixedPointWithOneErrorLine) {
    ArmWithOffsets();
    GameObject* fixed = gm->city->fixedPoint.get();
    // The rest of the test proves that the target did not change, which means something only if
    // the fixed point is the target to begin with.
    ASSERT_EQ(cam().posFollowTarget.get(), fixed);
    gm->city->lookdownPoint.reset();
    ScopedLogCapture capture;
    // Called twice on purpose: the error belongs to the first call and the second must stay
    // silent, hence a count of 1.
    cannon->SetCameraLookDownPoint();
    cannon->SetCameraLookDownPoint();
    EXPECT_EQ(capture.Count(Level::Error, "lookdownPoint"), 1);
    EXPECT_EQ(cam().posFollowTarget.get(), fixed);
}

TEST_F(CannonCameraModeTest, TheControllersShakeJoltsAroundTheFixedPointAndSettlesBackThere) {
    ArmWithOffsets();
    GameObject* fixed = gm->city->fixedPoint.get();
    ASSERT_EQ(cam().posFollowTarget.get(), fixed);
    // Set by hand so that there is a look target for the shake to release.
    cam().lookTarget = cannon->gameObject();
    gm->CameraVeryShaking(2.0f, true);
    EXPECT_EQ(cam().posFollowTarget.get(), fixed);
    EXPECT_FALSE(cam().lookTarget) << "the boss's shake lets go of the look target";
    const Vec3 centre = fixed->transform.position();
    bool jolted = false;
    // Sixteen frames of 1/60 s last a little over a quarter of a second. Sideways the camera may
    // go 2 units either way, but vertically only upwards, so it never dips below the fixed point.
    for (int frame = 0; frame < 16; ++frame) {
        Frames(1);
        const Vec3 d = cam().transform().position() - centre;
        EXPECT_LE(std::abs(d.x), 2.0f + EPS) << frame;
        EXPECT_GE(d.y, -EPS) << frame;
        EXPECT_LE(d.y, 2.0f + EPS) << frame;
        // Without this a camera that never moved would satisfy all the bounds above.
        jolted = jolted || glm::length(d) > 0.05f;
    }
    EXPECT_TRUE(jolted);
    // The follow was running all along; once the jolts stop, 120 frames at a twelfth of the gap
    // each shrink it to about 0.00003 of its size.
    Frames(120);
    EXPECT_NEAR(glm::length(cam().transform().position() - centre), 0.0f, 1e-2f);
}

}  // namespace
}  // namespace tt::test
