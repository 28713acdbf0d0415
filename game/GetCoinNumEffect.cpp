/*
 * Animates a coin number and removes it when its time is up. The creator sets the amount and
 * starts one of the two animations; each schedules the object's own destruction. Start plays the
 * sound through a list shared by all numbers, which limits the overlap, while LateUpdate keeps the
 * text turned to the camera.
 */
#include "game/GetCoinNumEffect.h"

#include <algorithm>

#include "game/GameManager.h"
#include "platform/core/Locale.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/physics/RigidBody.h"
#include "platform/tween/Tween.h"

namespace tt {

TT_REGISTER_COMPONENT(GetCoinNumEffect);

void GetCoinNumEffect::Awake() {
    // A body assigned in the stored fields wins over the lookup.
    if (!rigidbody) rigidbody = GetComponent<RigidBody>();
    GameManager* gm = GameManager::Instance();
    cameraTrans = gm && gm->mainCamera ? gm->mainCamera->gameObject() : nullptr;
}

void GetCoinNumEffect::Start() {
    audio = GetComponent<AudioSource>();
    PlaySE();
}

void GetCoinNumEffect::LateUpdate() {
    // Copies the camera's rotation instead of looking at its position, so the text stays parallel
    // to the screen.
    if (cameraTrans) transform().SetRotation(cameraTrans->transform.rotation());
}

void GetCoinNumEffect::SetCoinNum(int coinNum) {
    if (value) value->text = Locale::FormatNumberGrouped(coinNum);
}

void GetCoinNumEffect::PlayNormalAnim() {
    // The callback holds a Ref, not `this`, so it can tell whether the object still exists.
    Ref<GameObject> self = gameObject();
    anim = Sequence::Create(*scene());
    anim.Append(Tween::Move(transform(), transform().position() + moveDirection * moveDistance, lifeTime));
    if (iconTrans) {
        // Whole turns about y: the full-turn mode goes past 360 degrees.
        const Vec3 turns(0.0f, static_cast<float>(rotationNum) * 360.0f, 0.0f);
        anim.Join(Tween::LocalRotate(iconTrans->transform, turns, rotateAnimDuration, RotateMode::FullTurn));
    }
    anim.OnComplete([self] {
        if (self && self->scene()) self->scene()->Destroy(self.get());
    });
}

// Stops the tweens when the object is removed early; they would otherwise go on moving a destroyed
// transform.
void GetCoinNumEffect::OnDestroy() { anim.Kill(); }

void GetCoinNumEffect::PlayUFOAnim(Vec3 power) {
    if (rigidbody) {
        rigidbody->SetUseGravity(true);
        // Must come before AddForce, since a kinematic body does not respond to forces.
        rigidbody->SetKinematic(false);
        rigidbody->AddForce(power * AddForcePower);
    }
    Ref<GameObject> self = gameObject();
    Invoke(
        "DestroySelf",
        [self] {
            if (self && self->scene()) self->scene()->Destroy(self.get());
        },
        lifeTime);
}

void GetCoinNumEffect::PlaySE() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->PlaySe(audio.get())) return;
    nowPlayAudioList.push_back(audio);
    // A sixth sound makes the size 6, so the oldest is stopped and dropped, leaving 5.
    if (nowPlayAudioList.size() > MAX_OVERLAPPING_SOUNDS) {
        // The oldest source may have been destroyed with its number.
        if (nowPlayAudioList.front()) nowPlayAudioList.front()->Stop();
        nowPlayAudioList.erase(nowPlayAudioList.begin());
    }
}

}  // namespace tt
