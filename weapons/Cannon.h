#pragma once
// The player's cannon. Aiming, the trajectory forecast, launching and the camera modes come
// with the cannon's own part; here it keeps its shell count and the slots the game flow uses.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "weapons/FireType.h"
#include "weapons/FollowingCamera.h"

namespace tt {

class Cannon : public Component {
    TT_COMPONENT(Cannon)
public:
    static constexpr int32_t RAPID_FIRE_CAMERA_TYPE_NUM = 2;
    static constexpr int32_t RADIAL_FIRE_CAMERA_TYPE_NUM = 2;
    static constexpr int32_t OPERATION_TYPE_NUM = 2;

    FireType fireType = FireType::STANDARD;
    Vec3 initPos{0.0f};
    Quat initRotate{1, 0, 0, 0};
    float rotateDuration = 0.2f;
    int32_t maxAngle = 90;
    Vec3 lookAngle{0.0f};
    int32_t initRemainingShells = 3;
    int32_t remainingShells = 0;
    float shellsLifeTime = 10.0f;
    int32_t getCoinNum = 1;
    float firePower = 0.0f;
    float shellsWeight = 1.0f;
    bool canFire = false;
    float cantTouchDistance = 0.0f;
    Vec3 cameraPosOffset{0.0f};
    Vec3 cameraGazingPoint{0.0f};
    int32_t cameraTypeNumber = 0;
    Ref<GameObject> fireInitPos;
    Ref<GameObject> gunBarrel;
    Ref<GameObject> forecastParent;
    Ref<FollowingCamera> followingCamera;
    Ref<GameObject> shellsPrefab;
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

    FireType bulletType() const { return fireType; }
    int remainingShellsNum() const { return remainingShells; }

    void InitTitle();
    /// Prepares a stage: the controller's fire type, a full shell count, the first shot.
    void InitMainGame();
    /// Prepares the next shot.
    void FireInit();
    /// Aims at the tapped screen point (pixels); ignored outside the main game or between shots.
    void Snipe(Vec2 touchPos, bool isFireNow);
    /// Launches one shot; nothing without shells.
    void Fire();
    void CancelSnipe();
    void AddShellsNum() { ++remainingShells; }
    void SetMuzzle(std::optional<FireType> setFireType = std::nullopt);
    void ChangeFireType(FireType type);
    /// Stops the shot at a stage end: back to the fixed view, the end hook once.
    void GameEndMethod();
    void SetCameraFixedPoint();
    static int GetCameraTypeNum(FireType type);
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
    v("shellsPrefab", shellsPrefab);
    v("muzzleRapid", muzzleRapid);
    v("muzzleShotgun", muzzleShotgun);
    v("muzzlePenetrating", muzzlePenetrating);
}

}  // namespace tt
