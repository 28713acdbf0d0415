#pragma once
// The player's cannon: the shells left in the stage, the turn of the body (yaw) and barrel
// (pitch) toward a tapped point, the forecast markers and aim sign, the launch of the fire
// type's shot and the camera's viewing modes. It never reads input: the game controller
// forwards taps to Snipe and the fire button to Fire.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/physics/RaycastHit.h"
#include "platform/tween/TweenHandle.h"
#include "weapons/FireType.h"
#include "weapons/FollowingCamera.h"
#include "weapons/TargetPointSign.h"

namespace tt {

class Camera;
class City;
class GameManager;
class Shells;

class Cannon : public Component {
    TT_COMPONENT(Cannon)
public:
    static constexpr int32_t RAPID_FIRE_CAMERA_TYPE_NUM = 2;
    static constexpr int32_t RADIAL_FIRE_CAMERA_TYPE_NUM = 2;
    static constexpr int32_t OPERATION_TYPE_NUM = 2;

    /// Aim rays reach this far.
    static constexpr float AIM_RAY_DISTANCE = 50000.0f;
    /// Aim rays keep at most this many hits.
    static constexpr size_t AIM_RAY_MAX_HITS = 16;
    /// Launch speed per unit of the fire type's speed ratio.
    static constexpr float BASE_FIRE_POWER = 50.0f;

    FireType fireType = FireType::STANDARD;
    /// The cannon's world position, captured before its first frame.
    Vec3 initPos{0.0f};
    /// The barrel's world rotation, captured before the first frame.
    Quat initRotate{1, 0, 0, 0};
    /// Seconds of the turn when aiming during a shot.
    float rotateDuration = 0.12f;
    /// Largest yaw in degrees to either side of world +z.
    int32_t maxAngle = 90;
    /// Euler angles (each in [0, 360)) of initRotate.
    Vec3 lookAngle{0.0f};
    int32_t initRemainingShells = 3;
    int32_t remainingShells = 0;
    float shellsLifeTime = 6.0f;
    /// Base coin award handed to each shell.
    int32_t getCoinNum = 10;
    /// Launch impulse: 50 × the fire type's speed ratio.
    float firePower = 0.0f;
    float shellsWeight = 1.0f;
    /// Aiming is accepted only while true.
    bool canFire = false;
    /// Aim points closer than this to the cannon are refused.
    float cantTouchDistance = 6.0f;
    /// The camera's offsets, captured before the first frame.
    Vec3 cameraPosOffset{0.0f};
    Vec3 cameraGazingPoint{0.0f};
    /// The sound source on the muzzle's object.
    Ref<AudioSource> fireAudio;
    /// Kept for the debug menu; not read.
    int32_t cameraTypeNumber = 0;
    /// Muzzle point: shells and launchers spawn here.
    Ref<GameObject> fireInitPos;
    /// Its forward axis is the launch direction.
    Ref<GameObject> gunBarrel;
    /// Parent of the forecast markers.
    Ref<GameObject> forecastParent;
    /// The direct children of forecastParent, in child order; rebuilt at every stage start.
    std::vector<Ref<GameObject>> forecastObjList;
    Ref<FollowingCamera> followingCamera;
    Ref<TargetPointSign> targetPoint;
    Ref<GameObject> shellsPrefab;
    Ref<GameObject> rapidShellsPrefab;
    Ref<GameObject> shotgunShellsPrefab;
    /// Launched by no fire type.
    Ref<GameObject> explosiveShellsPrefab;
    Ref<GameObject> muzzleRapid;
    Ref<GameObject> muzzleShotgun;
    Ref<GameObject> muzzlePenetrating;

    /// Invoked when every shell of a shot has ended; set by the game controller.
    std::function<void()> fireEndedAction;
    /// Invoked after every accepted aim; set by the game controller.
    std::function<void()> snipingAction;
    /// Set by a rapid-fire shot; GameEndMethod runs it once.
    std::function<void()> gameEndAction;

    template <class V>
    void Fields(V& v);

    /// Reports and repairs odd tuning values.
    void Awake() override;
    /// Captures the start pose, the camera's offsets and the fire sound.
    void Start() override;

    FireType bulletType() const { return fireType; }
    int remainingShellsNum() const { return remainingShells; }

    void InitTitle();
    /// Prepares a stage: the controller's fire type, a full shell count, the first shot.
    void InitMainGame();
    /// Prepares the next shot.
    void FireInit();
    /// Aims at the tapped screen point (pixels, origin bottom left); ignored outside the main
    /// game or between shots. During a shot (`isFireNow`) the cannon turns over
    /// rotateDuration and neither the forecast nor the sign moves.
    void Snipe(Vec2 touchPos, bool isFireNow);
    /// Launches one shot: nothing without shells, and nothing more until the next FireInit,
    /// so a second press during a shot uses no shell.
    void Fire();
    void CancelSnipe();
    void AddShellsNum() { ++remainingShells; }
    void SetMuzzle(std::optional<FireType> setFireType = std::nullopt);
    void ChangeFireType(FireType type);
    /// Stops the shot at a stage end: back to the fixed view, the end hook once.
    void GameEndMethod();
    void SetCameraFixedPoint();
    static int GetCameraTypeNum(FireType type);
    /// Places the forecast markers along the barrel's flight and returns the predicted first
    /// strike on a resting block, or zero when the sampled flight strikes none.
    Vec3 Simulate();

    /// Camera modes used by Fire.
    void SetCameraTargetToShells(Shells& shells);
    void SetCameraTargetToCannon();
    void SetCameraLookDownPoint();

    /// A probe hit the forecast stops at: a block still resting in its building.
    static bool IsRestingBlock(const RaycastHit& hit);
    /// The layers the aim ray and the forecast probe.
    static uint32_t AimLayerMask();

private:
    /// The camera taps are cast from: the controller's main camera, else the scene's.
    Camera* AimCamera(const GameManager& gm) const;
    void StartAimTweens(const Quat& body, const Quat& barrel);
    /// The camera when the controller lets the cannon move it, else null.
    FollowingCamera* ModeCamera() const;
    /// The city's fixedPoint (or lookdownPoint); null with one error line per city that lacks it.
    GameObject* CameraAnchor(bool lookdown);
    /// Fires a standard or pierce shell.
    void FireShell(float power, float radius, bool pierce, std::function<void()> endAction);
    /// Runs `endAction` on the next frame: a shot whose shells could not be made still ends.
    void EndNextFrame(std::function<void()> endAction);
    /// The shot's end for the controller, once per shot.
    std::function<void()> ShotEnd(std::function<void(Cannon&)> extra = {});

    TweenHandle bodyTween_;
    TweenHandle barrelTween_;
    bool forecastMissingLogged_ = false;
    /// A shot has been launched since the last FireInit.
    bool shotLaunched_ = false;
    /// The city whose missing camera anchor was reported.
    Ref<City> anchorErrorCity_;
};

template <class V>
void Cannon::Fields(V& v) {
    v("rotateDuration", rotateDuration);
    v("maxAngle", maxAngle);
    v("initRemainingShells", initRemainingShells);
    v("shellsLifeTime", shellsLifeTime);
    v("getCoinNum", getCoinNum);
    v("cantTouchDistance", cantTouchDistance);
    v("cameraTypeNumber", cameraTypeNumber);
    v("fireInitPos", fireInitPos);
    v("gunBarrel", gunBarrel);
    v("forecastParent", forecastParent);
    v("followingCamera", followingCamera);
    v("targetPoint", targetPoint);
    v("shellsPrefab", shellsPrefab);
    v("rapidShellsPrefab", rapidShellsPrefab);
    v("shotgunShellsPrefab", shotgunShellsPrefab);
    v("explosiveShellsPrefab", explosiveShellsPrefab);
    v("muzzleRapid", muzzleRapid);
    v("muzzleShotgun", muzzleShotgun);
    v("muzzlePenetrating", muzzlePenetrating);
}

}  // namespace tt
