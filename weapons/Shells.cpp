#include "weapons/Shells.h"

#include "game/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(Shells);

Shells* Shells::Create(const GameObject& shellsPrefab) {
    if (!shellsPrefab.GetComponent<Shells>()) return nullptr;
    Scene* active = Scene::Active();
    if (!active) return nullptr;
    Shells* shells = active->Instantiate(shellsPrefab)->GetComponent<Shells>();
    if (GameManager* gm = GameManager::Instance()) gm->AddShellsList(shells);
    return shells;
}

void Shells::Destroy() {
    if (destroyFlg) return;
    destroyFlg = true;
    std::function<void()> action = std::move(destroyAction);
    destroyAction = nullptr;
    if (action) action();
    if (tt::Scene* s = scene()) s->Destroy(gameObject());
}

}  // namespace tt
