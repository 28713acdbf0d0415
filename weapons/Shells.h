#pragma once
// One fired shell. Its flight, contacts and explosions come with the shell's own part; here
// it registers with the game controller and ends exactly once.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tt {

class Shells : public Component {
    TT_COMPONENT(Shells)
public:
    /// Set once the shell has ended.
    bool destroyFlg = false;
    /// Runs when the shell ends; cleared right after.
    std::function<void()> destroyAction;

    /// A live copy of `shellsPrefab`, registered with the game controller; null when the
    /// template carries no Shells.
    static Shells* Create(const GameObject& shellsPrefab);

    /// Ends the shell: once only; runs destroyAction, then removes the shell's object.
    void Destroy();
};

}  // namespace tt
