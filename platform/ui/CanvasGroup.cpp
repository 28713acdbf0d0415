/*
 * Answers what the groups on an object and its parents amount to, by walking up from the object on
 * each call. Alphas multiply along the way, while the two flags end the walk at the first false.
 * Nothing is cached, so a changed group counts from the next query.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/math/Math.h"

namespace tt {

TT_REGISTER_COMPONENT(CanvasGroup);

namespace {

// Calls `f` on enabled groups, nearest object first, until it returns false.
template <class F>
void ForEachGroupUp(const GameObject& go, F&& f) {
    for (const GameObject* g = &go; g; g = g->parent()) {
        // Acted on only after all components of this object, so a second group beside an ignoring
        // one still counts.
        bool stop = false;
        // Compared by type name: controls ask this every frame, and the class is final.
        for (const auto& c : g->components()) {
            if (c->TypeName() != CanvasGroup::TYPE_NAME || !c->enabled()) continue;
            auto* group = static_cast<CanvasGroup*>(c.get());
            if (!f(*group)) return;
            stop = stop || group->ignoreParentGroups;
        }
        if (stop) return;
    }
}

}  // namespace

float CanvasGroup::AlphaAt(const GameObject& go) {
    float a = 1.0f;
    ForEachGroupUp(go, [&](CanvasGroup& g) {
        // A non-finite alpha counts as 1 so it cannot spoil the product; 0.5 under 0.5 gives 0.25.
        a *= math::Clamp01(math::IsFinite(g.alpha) ? g.alpha : 1.0f);
        return true;
    });
    return a;
}

bool CanvasGroup::InteractableAt(const GameObject& go) {
    bool ok = true;
    // The assignment is also the return value: a false both records the answer and stops the walk.
    ForEachGroupUp(go, [&](CanvasGroup& g) { return ok = g.interactable; });
    return ok;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject& go) {
    bool ok = true;
    ForEachGroupUp(go, [&](CanvasGroup& g) { return ok = g.blocksRaycasts; });
    return ok;
}

}  // namespace tt
