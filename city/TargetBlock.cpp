/*
 * Tints a block halfway towards the fade colour at the start, then swings it endlessly between
 * that midpoint and the full fade colour. Copy has to run before Start if the pulse is to use the
 * copied settings.
 */
#include "city/TargetBlock.h"

#include "platform/core/GameObject.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

namespace tt {

TT_REGISTER_COMPONENT(TargetBlock);

void TargetBlock::Copy(TargetBlock& target, const TargetBlock& origin) {
    target.fadeColor = origin.fadeColor;
    target.duration = origin.duration;
    target.easeType = origin.easeType;
}

void TargetBlock::Start() {
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    if (!renderer) return;
    Material& material = *renderer->material();
    const Color c = material.color;
    const Color f = fadeColor;
    // A channel of 0.2 with a fade value of 1.0 starts at 0.6, so the pulse runs between 0.6 and
    // 1.0.
    material.color = {(c.r + f.r) * 0.5f, (c.g + f.g) * 0.5f, (c.b + f.b) * 0.5f,
                      (c.a + f.a) * 0.5f};
    // Looked up on every step: a material swapped meanwhile must not be written through a
    // stale pointer.
    Ref<MeshRenderer> own = renderer;
    TweenHandle swing = Tween::ColorTo(
        own, [own] { return own ? own->material()->color : Color::White(); },
        [own](Color value) {
            if (own) own->material()->color = value;
        },
        fadeColor, duration);
    swing.SetEase(easeType);
    // Yoyo plays every second swing backwards: with a duration of 0.5, a full cycle takes 1
    // second.
    Sequence::Create(*scene()).Append(swing).SetLoops(-1, LoopType::Yoyo).SetLink(own);
}

}  // namespace tt
