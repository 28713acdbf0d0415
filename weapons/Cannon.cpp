#include "weapons/Cannon.h"

#include "game/GameManager.h"
#include "platform/data/ComponentRegistry.h"
#include "upgrades/LevelUpManager.h"
#include "weapons/FollowingCamera.h"

namespace tt {

TT_REGISTER_COMPONENT(Cannon);

void Cannon::InitTitle() {
    if (forecastParent) forecastParent->SetActive(false);
}

void Cannon::InitMainGame() {
    GameManager* gm = GameManager::Instance();
    if (gm) fireType = gm->nowFireType;
    canFire = true;
    SetMuzzle();
    remainingShells = initRemainingShells;
    if (fireType == FireType::STANDARD && gm && gm->levelUpManager)
        remainingShells += gm->levelUpManager->status_additionalShellsNum();
    FireInit();
    SetCameraFixedPoint();
}

void Cannon::FireInit() {
    SetCameraFixedPoint();
    if (forecastParent) forecastParent->SetActive(false);
    canFire = true;
}

void Cannon::Snipe(Vec2 /*touchPos*/, bool /*isFireNow*/) {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->scene != GameManager::Scene::MAIN_GAME || !canFire) return;
    if (snipingAction) snipingAction();
}

void Cannon::Fire() {
    if (remainingShells <= 0) return;
    --remainingShells;
    if (fireType != FireType::RAPID_FIRE) canFire = false;
}

void Cannon::CancelSnipe() {
    if (forecastParent) forecastParent->SetActive(false);
}

void Cannon::SetMuzzle(std::optional<FireType> setFireType) {
    if (setFireType) fireType = *setFireType;
    ChangeFireType(fireType);
}

void Cannon::ChangeFireType(FireType type) {
    if (muzzleRapid) muzzleRapid->SetActive(type == FireType::RAPID_FIRE);
    if (muzzleShotgun) muzzleShotgun->SetActive(type == FireType::RADIAL_FIRE);
    if (muzzlePenetrating) muzzlePenetrating->SetActive(type == FireType::PIERECE);
    fireType = type;
}

void Cannon::GameEndMethod() {
    SetCameraFixedPoint();
    std::function<void()> action = std::move(gameEndAction);
    gameEndAction = nullptr;
    if (action) action();
}

// The camera modes come with the camera's follow logic.
void Cannon::SetCameraFixedPoint() {}

int Cannon::GetCameraTypeNum(FireType type) {
    if (type == FireType::RAPID_FIRE) return RAPID_FIRE_CAMERA_TYPE_NUM;
    if (type == FireType::RADIAL_FIRE) return RADIAL_FIRE_CAMERA_TYPE_NUM;
    return 0;
}

}  // namespace tt
