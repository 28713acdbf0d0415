/*
 * Stands the cannons on a circle with the selected fire type in slot 0, turns the ring when the
 * selection changes and spins the selected cannon. Align places them at once, while AlignAnimation
 * starts a task that turns the ring over several frames and then calls Align and PlayRotateAnim.
 * CalcAlignmentPos must run before PlaceCannons, which reads the slot positions it leaves in
 * alignmentPosList.
 */
#include "ui/ChoisedFireCannons.h"

#include <algorithm>

#include "game/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/ProjectSettings.h"
#include "platform/tween/Tween.h"

namespace tt {

TT_REGISTER_COMPONENT(ChoisedFireCannons);

namespace {
constexpr const char* CANNON_LAYER = "Cannon";
}  // namespace

int ChoisedFireCannons::ControllerFireType() {
    GameManager* gm = GameManager::Instance();
    return gm ? static_cast<int>(gm->nowFireType) : 0;
}

void ChoisedFireCannons::Awake() {
    // The first cannon's rotation serves as the rest pose of the whole list.
    if (!cannonList.empty() && cannonList.front()) defoultRotate = cannonList.front()->transform.localRotation();
}

void ChoisedFireCannons::Start() { Align(); }

void ChoisedFireCannons::CalcAlignmentPos(float time) {
    const int n = static_cast<int>(cannonList.size());
    alignmentPosList.clear();
    for (int s = 1; s <= n; ++s) {
        // `time` is counted in slots. With four cannons, slot 0 has angle 0 at time 0, and slot 1
        // reaches that same angle at time 1.
        const float alpha = (static_cast<float>(s) - time) * (-360.0f / static_cast<float>(n)) + 90.0f;
        alignmentPosList.push_back(math::Euler(0.0f, alpha, 0.0f) * Vec3(0.0f, 0.0f, -1.0f) * radius);
    }
}

void ChoisedFireCannons::PlaceCannons(int front) {
    const int n = static_cast<int>(cannonList.size());
    if (n == 0) return;
    for (int i = 0; i < n; ++i) {
        // The slot is i - front wrapped into 0 to n - 1; the second modulo handles a negative
        // remainder. With four cannons and front 2, cannon 2 gets slot 0 and cannon 0 gets slot 2.
        const int slot = ((i + n - front) % n + n) % n;
        if (cannonList[static_cast<size_t>(i)])
            cannonList[static_cast<size_t>(i)]->transform.SetLocalPosition(alignmentPosList[static_cast<size_t>(slot)]);
    }
}

void ChoisedFireCannons::Align() {
    CalcAlignmentPos(0.0f);
    nowFireTypeNo = ControllerFireType();
    PlaceCannons(nowFireTypeNo);
}

int ChoisedFireCannons::TurnSteps(int before, int next, int typeNum) {
    int m = next - before;
    // Whole-number halves, truncating: with four types a turn of two goes forwards.
    if (m >= typeNum / 2) m -= typeNum;
    // With four types, a difference of 3 became -1 above and stays, -3 becomes 1 here, and 2
    // became -2 above and returns to 2.
    if (-typeNum / 2 >= m) m += typeNum;
    return m;
}

void ChoisedFireCannons::AlignAnimation() {
    if (nowFireTypeNo == ControllerFireType()) return;
    StopTask(rotateCroutine);
    rotateCroutine = StartTask(AlignAnimationCroutine());
    rotateTween.Kill();
}

FrameTask ChoisedFireCannons::AlignAnimationCroutine() {
    const int before = nowFireTypeNo;
    const int next = ControllerFireType();
    // Stored at the start of the turn, so further AlignAnimation calls for the same type do not
    // restart it.
    nowFireTypeNo = next;
    GameManager* gm = GameManager::Instance();
    const int typeNum = gm && gm->fireTypeManager ? gm->fireTypeManager->typeNum() : static_cast<int>(cannonList.size());
    const int m = TurnSteps(before, next, typeNum);
    float t = 0.0f;
    while (t < animDuration) {
        CalcAlignmentPos(t / animDuration * static_cast<float>(m));
        // The cannons keep their old slots while the slot positions themselves rotate by up to m
        // steps.
        PlaceCannons(before);
        co_await NextFrame{};
        t += scene()->time().deltaTime;
    }
    // The loop ends before drawing the full turn, so Align sets the final places.
    Align();
    PlayRotateAnim(next);
}

void ChoisedFireCannons::PlayRotateAnim(int index) {
    // All cannons return to the rest pose, so the one that spun before does not stay at an odd
    // angle.
    for (const Ref<GameObject>& c : cannonList)
        if (c) c->transform.SetLocalRotation(defoultRotate);
    rotateTween.Kill();
    if (index < 0 || static_cast<size_t>(index) >= cannonList.size() || !cannonList[static_cast<size_t>(index)]) return;
    const float yaw = math::EulerAngles(defoultRotate).y;
    // One full turn at linear speed, restarted endlessly, reads as a steady spin.
    rotateTween = Tween::LocalRotate(cannonList[static_cast<size_t>(index)]->transform, Vec3(0.0f, yaw + 360.0f, 0.0f),
                                     SPIN_SECONDS, RotateMode::FullTurn)
                      .SetEase(Ease::Linear)
                      .SetLoops(-1, LoopType::Restart);
}

// Only the spin stops here; the object's active state is left alone.
void ChoisedFireCannons::Hide() {
    rotateTween.Kill();
    for (const Ref<GameObject>& c : cannonList)
        if (c) c->transform.SetLocalRotation(defoultRotate);
}

void ChoisedFireCannons::CheckAndSetCannonVisible() {
    GameManager* gm = GameManager::Instance();
    std::vector<FireType> owned;
    if (gm && gm->fireTypeManager) owned = gm->fireTypeManager->GetHaveFireTypeList(gm->clearCount);
    // An unknown layer name falls back to layer 0, which is also where cannons not owned go.
    const int cannonLayer = std::max(ProjectSettings::Get().NameToLayer(CANNON_LAYER), 0);
    for (size_t i = 0; i < cannonList.size(); ++i) {
        if (!cannonList[i]) continue;
        // The position in cannonList is taken as the FireType value, so the list must follow the
        // order of that enum.
        const bool have = std::find(owned.begin(), owned.end(), static_cast<FireType>(i)) != owned.end();
        const int layer = have ? cannonLayer : 0;
        cannonList[i]->layer = layer;
        std::vector<Ref<GameObject>> children;
        GameManager::GetChildren(*cannonList[i], children);
        for (const Ref<GameObject>& c : children)
            if (c) c->layer = layer;
    }
}

}  // namespace tt
