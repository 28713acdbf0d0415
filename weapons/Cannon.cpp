/*
 * Aims and fires the player's gun and steers the camera around each shot. Start records the
 * initial pose and camera offsets, which InitMainGame and the camera methods later rely on. Snipe
 * turns a screen tap into body and barrel rotations, with a forecast or a timed turn; Fire then
 * spends a shell and launches what the fire type calls for. The launched object reports back
 * through the callback from ShotEnd, which runs fireEndedAction. Two flags order this: canFire
 * admits aiming, shotLaunched_ blocks a second Fire, and FireInit resets both for the next shot.
 */
#include "weapons/Cannon.h"

#include <algorithm>
#include <cmath>

#include "city/BuildingBlock.h"
#include "city/City.h"
#include "city/SurvivableSpace.h"
#include "game/EnumText.h"
#include "game/GameManager.h"
#include "game/RayDistanceCompare.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/ProjectSettings.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "upgrades/LevelUpManager.h"
#include "weapons/Ballistics.h"
#include "weapons/FireTypeManager.h"
#include "weapons/RapidFireShells.h"
#include "weapons/Shells.h"
#include "weapons/ShotGunShells.h"
#include "weapons/TrajectoryForecast.h"

namespace tt {

TT_REGISTER_COMPONENT(Cannon);

namespace {
constexpr float MIN_DIRECTION_LENGTH = 0.00001f;
// The square of MIN_DIRECTION_LENGTH, so that squared and plain lengths are cut off at the same
// size.
constexpr float MIN_SQUARED_LENGTH = 1e-10f;

// Zero vectors serve as "no value" here, both for initPos and for the result of Simulate. A vector
// containing NaN also counts as zero, since the comparison fails.
bool NonZero(const Vec3& v) { return glm::dot(v, v) >= MIN_SQUARED_LENGTH; }

void RepairNonNegative(const GameObject* go, const char* field, float& value) {
    // The finite test is needed because positive infinity would pass the comparison with 0.
    if (std::isfinite(value) && value >= 0.0f) return;
    log::Error("Cannon \"{}\": {} = {} is not a non-negative number; using 0", go ? go->name : "", field, value);
    value = 0.0f;
}
}  // namespace

// Shared by the tap ray in Snipe and the probe in Simulate, so the point aimed at and the forecast
// path are tested against the same layers.
uint32_t Cannon::AimLayerMask() {
    return ProjectSettings::Get().GetMask({"Building", "ShellsDeleteSpaceAndBackTouchAria"});
}

// Passed to TrajectoryForecast::Sample by Simulate. The layer, the BuildingBlock component and a
// kinematic body must all be present; a block whose body is moved by the simulation does not
// qualify.
bool Cannon::IsRestingBlock(const RaycastHit& hit) {
    GameObject* go = hit.gameObject();
    if (!go || go->layer != ProjectSettings::Get().NameToLayer("Building")) return false;
    if (!go->GetComponent<BuildingBlock>()) return false;
    const RigidBody* body = go->GetComponent<RigidBody>();
    return body && body->isKinematic();
}

void Cannon::Awake() {
    RepairNonNegative(gameObject(), "rotateDuration", rotateDuration);
    RepairNonNegative(gameObject(), "shellsLifeTime", shellsLifeTime);
    RepairNonNegative(gameObject(), "cantTouchDistance", cantTouchDistance);
    // Ballistics::LimitYaw measures the angle to each side of straight ahead, so 180 already
    // leaves the full circle open and 0 pins the cannon forward.
    if (maxAngle < 0 || maxAngle > 180) {
        const int32_t clamped = std::clamp(maxAngle, 0, 180);
        log::Error("Cannon \"{}\": maxAngle = {} is outside 0..180; using {}", gameObject()->name, maxAngle, clamped);
        maxAngle = clamped;
    }
}

void Cannon::Start() {
    initPos = transform().position();
    if (gunBarrel) initRotate = gunBarrel->transform.rotation();
    lookAngle = math::EulerAngles(initRotate);
    if (followingCamera) {
        // Kept because the fixed and look-down camera modes zero the camera's own offsets. The
        // shell and cannon modes restore them from these copies, so they have to be taken before
        // the first SetCameraFixedPoint.
        cameraPosOffset = followingCamera->postitionOffset;
        cameraGazingPoint = followingCamera->gazingPointOffset;
    }
    if (fireInitPos) fireAudio = fireInitPos->GetComponent<AudioSource>();
}

void Cannon::InitTitle() {
    if (forecastParent) forecastParent->SetActive(false);
}

void Cannon::InitMainGame() {
    GameManager* gm = GameManager::Instance();
    if (gm) fireType = gm->nowFireType;
    FireTypeManager* catalogue = gm ? gm->fireTypeManager.get() : nullptr;
    // The fallback has to come before SetMuzzle, the speed ratio and the shell bonus, since each
    // of them depends on fireType.
    if (catalogue && !catalogue->fireTypeIDList.contains(fireType)) {
        log::Error("Cannon: the catalogue has no {}; the stage is played as STANDARD", EnumText(fireType));
        fireType = FireType::STANDARD;
    }
    canFire = true;
    if (targetPoint) targetPoint->gameObject()->SetParent(nullptr, true);
    SetMuzzle();
    firePower = (catalogue ? catalogue->GetSpeedRatio(fireType) : 1.0f) * BASE_FIRE_POWER;
    shellsWeight = 1.0f;
    if (targetPoint) targetPoint->cameraTrans = followingCamera ? followingCamera->gameObject() : nullptr;
    // Rebuilt from the children on each stage start, otherwise markers from an earlier call would
    // be listed twice. Their number also sets how many steps Simulate samples.
    forecastObjList.clear();
    if (forecastParent) {
        forecastParent->SetActive(true);
        for (const auto& child : forecastParent->children()) forecastObjList.emplace_back(child.get());
    }
    remainingShells = initRemainingShells;
    // Only STANDARD turns its upgrade into extra shells: 5 initial shells and a status of 2 start
    // the stage with 7.
    if (fireType == FireType::STANDARD && gm && gm->levelUpManager)
        remainingShells += gm->levelUpManager->status_additionalShellsNum();
    // A start position at the origin is taken as not recorded, and the cannon then stays where it
    // is.
    if (NonZero(initPos)) transform().SetPosition(initPos);
    lookAngle = math::EulerAngles(initRotate);
    // The body takes just the yaw and so stays upright, while the barrel takes the full recorded
    // rotation.
    transform().SetRotation(math::Euler(0.0f, lookAngle.y, 0.0f));
    if (gunBarrel) gunBarrel->transform.SetRotation(math::Euler(lookAngle));
    FireInit();
    SetCameraFixedPoint();
}

// Has to run between shots: Fire leaves shotLaunched_ set, and without this reset the next Fire
// would return at once. The shell count is not touched.
void Cannon::FireInit() {
    shotLaunched_ = false;
    SetCameraFixedPoint();
    if (forecastParent) forecastParent->SetActive(false);
    canFire = true;
    if (targetPoint) targetPoint->gameObject()->SetActive(false);
}

Camera* Cannon::AimCamera(const GameManager& gm) const {
    if (gm.mainCamera)
        if (Camera* camera = gm.mainCamera->cameraComp()) return camera;
    return Camera::main();
}

void Cannon::Snipe(Vec2 touchPos, bool isFireNow) {
    GameManager* gm = GameManager::Instance();
    // canFire drops as soon as a single or radial shot leaves, but during a rapid series it stays
    // true until the end callback, so taps can still turn the gun.
    if (!gm || gm->scene != GameManager::Scene::MAIN_GAME || !canFire) return;
    if (!gunBarrel || !fireInitPos) {
        log::Error("Cannon \"{}\": cannot aim without gunBarrel and fireInitPos", gameObject()->name);
        return;
    }
    const Camera* camera = AimCamera(*gm);
    if (!camera) {
        log::Error("Cannon \"{}\": no camera to cast the tap from", gameObject()->name);
        return;
    }

    const Ray ray = camera->ScreenPointToRay(Vec3(touchPos, 0.0f));
    std::vector<RaycastHit> hits = Physics::RaycastAll(ray, AIM_RAY_DISTANCE, QueryFilter{AimLayerMask()},
                                                       AIM_RAY_MAX_HITS, HitOrder::ByDistance);
    if (hits.empty()) return;
    // The stable sort keeps the order of the query for hits that compare equal.
    std::stable_sort(hits.begin(), hits.end(), RayDistanceCompare{});
    const Vec3 target = hits.front().point;

    const Vec3 cannonPos = transform().position();
    // Points more than one unit below the cannon are ignored: with the cannon at height 3, a tap
    // at 1.9 does nothing and one at 2.5 goes on.
    if (target.y < cannonPos.y - 1.0f) return;
    if (math::Distance(target, cannonPos) < cantTouchDistance) return;

    const Vec3 toTarget = target - cannonPos;
    log::Info("toTargetVec({:.2f}, {:.2f}, {:.2f})", toTarget.x, toTarget.y, toTarget.z);

    const float gravityY = Physics::gravity().y;
    // Written as a negation so that NaN is refused along with zero and upward gravity.
    if (!(gravityY < 0.0f)) {
        log::Error("Cannon: gravity y = {} does not pull shells down; no aim", gravityY);
        return;
    }
    // The same power-to-weight ratio as in Simulate, so the solved elevation and the forecast
    // describe the same flight.
    const float speed = firePower / shellsWeight;
    const float horizontal = std::sqrt(toTarget.x * toTarget.x + toTarget.z * toTarget.z);
    const std::optional<float> elevation = Ballistics::SolveElevation(speed, gravityY, horizontal, toTarget.y);
    // An unreachable point leaves the previous aim and markers as they were, and snipingAction is
    // not called.
    if (!elevation) return;

    const float length = glm::length(toTarget);
    // Avoids dividing by a length near zero when the target coincides with the cannon.
    const Vec3 direction = length > MIN_DIRECTION_LENGTH ? toTarget / length : Vec3(0.0f);
    const Vec3 look = math::EulerAngles(math::LookRotation(direction));
    // With maxAngle 60, a yaw of 100 becomes 60 and a yaw of 200 becomes 300, the nearer edge in
    // each case.
    const float yaw = Ballistics::LimitYaw(look.y, maxAngle);
    const Quat body = math::Euler(0.0f, yaw, 0.0f);
    // A negative pitch raises the barrel.
    const Quat barrel = math::Euler(-*elevation, yaw, look.z);

    if (isFireNow) {
        StartAimTweens(body, barrel);
    } else {
        // The rotations are set at once here because Simulate reads the barrel's forward vector
        // and the muzzle position; with a tween still running it would forecast the old pose.
        transform().SetRotation(body);
        gunBarrel->transform.SetRotation(barrel);
        const Vec3 strike = Simulate();
        if (targetPoint) {
            // A zero strike means no hit or no forecast, so the marker falls back to the tapped
            // point and is passed false.
            if (NonZero(strike))
                targetPoint->Targeting(strike, true);
            else
                targetPoint->Targeting(target, false);
        }
    }
    if (snipingAction) snipingAction();
}

// Both running turns are stopped before new ones start, otherwise two tweens would drive the same
// transform.
void Cannon::StartAimTweens(const Quat& body, const Quat& barrel) {
    // A new tap during a series turns from wherever the last turn has got to.
    bodyTween_.Kill(false);
    barrelTween_.Kill(false);
    bodyTween_ = Tween::Rotate(transform(), body, rotateDuration);
    barrelTween_ = Tween::Rotate(gunBarrel->transform, barrel, rotateDuration);
}

// Returns the last point of the sampled path when it hit something, and the zero vector otherwise.
// As a side effect it shows and lays out the markers.
Vec3 Cannon::Simulate() {
    if (!forecastParent || forecastObjList.empty() || !gunBarrel || !fireInitPos) {
        if (!forecastMissingLogged_)
            log::Error("Cannon \"{}\": no forecast without forecastParent, its markers, gunBarrel and fireInitPos",
                       gameObject()->name);
        // Set once and not cleared here, so repeated taps do not fill the log with the same
        // message.
        forecastMissingLogged_ = true;
        return Vec3(0.0f);
    }
    forecastParent->SetActive(true);
    TrajectoryForecast::Flight flight;
    flight.start = fireInitPos->transform.position();
    flight.velocity = gunBarrel->transform.forward() * firePower / shellsWeight;
    flight.gravityY = Physics::gravity().y;
    flight.fixedStep = scene() ? scene()->time().fixedDeltaTime : 0.0f;
    // The probe is as wide as the standard shell flies (its template at scale 1 has radius 0.5).
    flight.probeRadius = 0.5f * (shellsPrefab ? shellsPrefab->transform.localScale().x : 1.0f);
    flight.layerMask = AimLayerMask();
    // One step per marker, so adding children to forecastParent lengthens the forecast.
    const int steps = static_cast<int>(forecastObjList.size());
    const TrajectoryForecast::Path path = TrajectoryForecast::Sample(flight, steps, IsRestingBlock);
    TrajectoryForecast::Layout(flight.start, path.points, forecastObjList);
    return path.hit ? path.points.back() : Vec3(0.0f);
}

void Cannon::Fire() {
    if (remainingShells <= 0 || shotLaunched_) return;
    if (!gunBarrel || !fireInitPos) {
        log::Error("Cannon \"{}\": cannot fire without gunBarrel and fireInitPos", gameObject()->name);
        return;
    }
    // The shell is spent and the shot marked before anything is created, so a missing prefab still
    // uses up the shot. Its end is then reported through EndNextFrame.
    --remainingShells;
    shotLaunched_ = true;
    GameManager* gm = GameManager::Instance();
    const LevelUpManager* levels = gm ? gm->levelUpManager.get() : nullptr;
    // Read at the moment of firing and passed on as plain numbers, with 0 for both when there is
    // no upgrade manager.
    const float power = levels ? levels->GetPowerStatus(fireType) : 0.0f;
    const float radius = levels ? levels->GetBlastStatus(fireType) : 0.0f;
    const Vec3 forward = gunBarrel->transform.forward();
    const Vec3 muzzle = fireInitPos->transform.position();
    // The callback below may run after the cannon is gone, so it holds a Ref and tests it instead
    // of capturing this.
    const Ref<Cannon> self(this);

    switch (fireType) {
        case FireType::STANDARD:
        case FireType::PIERECE:
            FireShell(power, radius, fireType == FireType::PIERECE, ShotEnd());
            break;
        case FireType::RAPID_FIRE: {
            SetCameraTargetToCannon();
            // Aiming stayed open during the series, so its end closes canFire and hides whatever
            // marker or forecast a late tap brought up.
            std::function<void()> end = ShotEnd([](Cannon& c) {
                c.SetCameraFixedPoint();
                c.canFire = false;
                c.CancelSnipe();
            });
            RapidFireShells* launcher =
                rapidShellsPrefab ? RapidFireShells::Create(*rapidShellsPrefab, *fireInitPos) : nullptr;
            if (!launcher) {
                if (!rapidShellsPrefab) log::Error("Cannon \"{}\": no rapidShellsPrefab", gameObject()->name);
                // The end callback still has to run, or whoever waits for fireEndedAction would
                // not hear of this shot.
                EndNextFrame(std::move(end));
                break;
            }
            launcher->Initialize(getCoinNum, power, radius, shellsWeight);
            launcher->Fire(firePower, shellsLifeTime, nullptr, std::move(end), fireAudio);
            const Ref<RapidFireShells> series(launcher);
            // The series may already be gone when the game ends, so the Ref is tested before Stop.
            // GameEndMethod is what runs this action.
            gameEndAction = [series] {
                if (series) series->Stop();
            };
            break;
        }
        case FireType::RADIAL_FIRE: {
            SetCameraTargetToCannon();
            std::function<void()> end = ShotEnd();
            ShotGunShells* launcher = shotgunShellsPrefab ? ShotGunShells::Create(*shotgunShellsPrefab) : nullptr;
            if (launcher) {
                launcher->Initialize(getCoinNum, power, radius, muzzle, shellsWeight);
                launcher->Fire(forward * firePower, shellsLifeTime, [self] { if (self) self->SetCameraFixedPoint(); },
                               std::move(end));
            } else {
                if (!shotgunShellsPrefab) log::Error("Cannon \"{}\": no shotgunShellsPrefab", gameObject()->name);
                EndNextFrame(std::move(end));
            }
            if (gm) gm->PlaySe(fireAudio.get());
            // Closed right at launch, unlike the rapid series, because no further aiming is wanted
            // once the shells are out.
            canFire = false;
            break;
        }
        case FireType::NONE_OR_NUM:
            break;
    }
    if (forecastParent) forecastParent->SetActive(false);
    if (targetPoint) targetPoint->gameObject()->SetActive(false);
}

void Cannon::FireShell(float power, float radius, bool pierce, std::function<void()> endAction) {
    GameManager* gm = GameManager::Instance();
    Shells* shell = shellsPrefab ? Shells::Create(*shellsPrefab) : nullptr;
    if (shell) {
        shell->Initialize(getCoinNum, power, radius, fireInitPos->transform.position(), shellsWeight);
        // As a trigger the collider reports overlaps without a physical response, so the shell is
        // not stopped by what it meets.
        if (pierce)
            if (SphereCollider* collider = shell->sphereCollider()) collider->SetTrigger(true);
        const Ref<Cannon> self(this);
        std::function<void()> enter;
        // A piercing shell gets no enter callback: its camera goes to the look-down point below,
        // and a first contact should not pull it back.
        if (!pierce) enter = [self] { if (self) self->SetCameraFixedPoint(); };
        shell->Fire(gunBarrel->transform.forward() * firePower, shellsLifeTime, std::move(enter),
                    std::move(endAction));
        if (!pierce) SetCameraTargetToShells(*shell);
    } else {
        if (!shellsPrefab) log::Error("Cannon \"{}\": no shellsPrefab", gameObject()->name);
        EndNextFrame(std::move(endAction));
    }
    if (gm) gm->PlaySe(fireAudio.get());
    canFire = false;
    if (pierce) SetCameraLookDownPoint();
}

std::function<void()> Cannon::ShotEnd(std::function<void(Cannon&)> extra) {
    // The flag is shared because std::function copies its target; a flag held by value would let
    // each copy report once.
    auto reported = std::make_shared<bool>(false);
    return [self = Ref<Cannon>(this), reported, extra = std::move(extra)] {
        Cannon* cannon = self.get();
        if (!cannon || *reported) return;
        *reported = true;
        // Runs before fireEndedAction so that a FireInit called from that action has the last
        // word; in the opposite order the rapid series would set canFire back to false.
        if (extra) extra(*cannon);
        if (cannon->fireEndedAction) cannon->fireEndedAction();
    };
}

void Cannon::EndNextFrame(std::function<void()> endAction) {
    // The callback is a coroutine parameter, not a capture. Parameters are kept in the coroutine
    // frame, while captures live in the temporary lambda, which is destroyed before the next frame
    // resumes the body.
    StartTask([](std::function<void()> end) -> FrameTask {
        co_await NextFrame{};
        end();
    }(std::move(endAction)));
}

void Cannon::CancelSnipe() {
    if (targetPoint) targetPoint->gameObject()->SetActive(false);
    if (forecastParent) forecastParent->SetActive(false);
}

// Without an argument it reapplies the current fire type, which is how InitMainGame brings the
// muzzle models in line.
void Cannon::SetMuzzle(std::optional<FireType> setFireType) {
    if (setFireType) fireType = *setFireType;
    ChangeFireType(fireType);
}

// STANDARD matches none of the three comparisons, so all the special muzzles are switched off.
void Cannon::ChangeFireType(FireType type) {
    if (muzzleRapid) muzzleRapid->SetActive(type == FireType::RAPID_FIRE);
    if (muzzleShotgun) muzzleShotgun->SetActive(type == FireType::RADIAL_FIRE);
    if (muzzlePenetrating) muzzlePenetrating->SetActive(type == FireType::PIERECE);
    fireType = type;
}

void Cannon::GameEndMethod() {
    SetCameraFixedPoint();
    // Taken out of the member before the call, so a second GameEndMethod finds nothing to run and
    // the action may set a new one. The explicit null is needed because a moved-from std::function
    // has an unspecified state.
    std::function<void()> action = std::move(gameEndAction);
    gameEndAction = nullptr;
    if (action) action();
}

// Null means the camera is not to be steered, and each camera mode method then returns without
// changing anything.
FollowingCamera* Cannon::ModeCamera() const {
    const GameManager* gm = GameManager::Instance();
    if (!followingCamera || !gm || !gm->isCameraFollow) return nullptr;
    return followingCamera.get();
}

GameObject* Cannon::CameraAnchor(bool lookdown) {
    GameManager* gm = GameManager::Instance();
    City* city = gm ? gm->city.get() : nullptr;
    if (!city) return nullptr;
    GameObject* anchor = lookdown ? city->lookdownPoint.get() : city->fixedPoint.get();
    // Remembering the city limits the message to one per city, although this runs on every camera
    // change; a different city is reported anew.
    if (!anchor && !(anchorErrorCity_ == city)) {
        log::Error("Cannon: city \"{}\" has no {}; that camera mode is skipped", city->gameObject()->name,
                   lookdown ? "lookdownPoint" : "fixedPoint");
        anchorErrorCity_ = city;
    }
    return anchor;
}

void Cannon::SetCameraFixedPoint() {
    FollowingCamera* camera = ModeCamera();
    if (!camera) return;
    GameObject* fixed = CameraAnchor(false);
    if (!fixed) return;
    camera->SettingPosTarget(fixed, 5.0f, true);
    // Dereferenced without tests because CameraAnchor returns an anchor only when both the game
    // manager and its city exist.
    const City* city = GameManager::Instance()->city.get();
    if (city->survivableSpace) camera->SettingLookTarget(city->survivableSpace->gameObject(), 5.0f, true, false);
    camera->postitionOffset = Vec3(0.0f);
    camera->gazingPointOffset = Vec3(0.0f);
}

void Cannon::SetCameraTargetToShells(Shells& shells) {
    FollowingCamera* camera = ModeCamera();
    if (!camera) return;
    camera->SettingPosTarget(shells.gameObject(), 25.0f, true);
    camera->SettingLookTarget(shells.gameObject(), 25.0f, true, true);
    camera->postitionOffset = cameraPosOffset;
    camera->gazingPointOffset = cameraGazingPoint;
    shells.followingCamera = camera;
}

void Cannon::SetCameraTargetToCannon() {
    FollowingCamera* camera = ModeCamera();
    if (!camera) return;
    camera->SettingPosTarget(gameObject(), 5.0f, true);
    camera->SettingLookTarget(fireInitPos.get(), 25.0f, true, false);
    camera->postitionOffset = cameraPosOffset;
    camera->gazingPointOffset = cameraGazingPoint;
}

void Cannon::SetCameraLookDownPoint() {
    FollowingCamera* camera = ModeCamera();
    if (!camera) return;
    GameObject* lookdown = CameraAnchor(true);
    if (!lookdown) return;
    camera->SettingPosTarget(lookdown, 5.0f, true, false);
    // With no object to look at, the view direction comes from the anchor's own forward vector.
    camera->lookTarget = nullptr;
    camera->lookVector = lookdown->transform.forward();
    camera->postitionOffset = Vec3(0.0f);
    camera->gazingPointOffset = Vec3(0.0f);
}

int Cannon::GetCameraTypeNum(FireType type) {
    if (type == FireType::RAPID_FIRE) return RAPID_FIRE_CAMERA_TYPE_NUM;
    if (type == FireType::RADIAL_FIRE) return RADIAL_FIRE_CAMERA_TYPE_NUM;
    return 0;
}

}  // namespace tt
