#pragma once
// Fades, locks or lets touches through a whole 2D-layer subtree at once.
#include "platform/core/GameObject.h"

namespace tt {

class CanvasGroup final : public Component {
    TT_COMPONENT(CanvasGroup)
public:
    /// Multiplies the alpha of every graphic below (clamped to 0..1 when drawn).
    float alpha = 1.0f;
    /// False makes every control below non-interactable.
    bool interactable = true;
    /// False lets touches pass through every graphic below.
    bool blocksRaycasts = true;
    /// Groups above this one no longer apply to its subtree.
    bool ignoreParentGroups = false;

    template <class V>
    void Fields(V& v) {
        v("alpha", alpha);
        v("interactable", interactable);
        v("blocksRaycasts", blocksRaycasts);
        v("ignoreParentGroups", ignoreParentGroups);
    }

    /// The product of the enabled groups' alphas on `go` and its parents.
    static float AlphaAt(const GameObject& go);
    /// Whether the enabled groups on `go` and its parents allow interaction.
    static bool InteractableAt(const GameObject& go);
    /// Whether the enabled groups on `go` and its parents let `go` take touches.
    static bool BlocksRaycastsAt(const GameObject& go);
};

}  // namespace tt
