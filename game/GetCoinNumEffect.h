#pragma once
// A floating coin number where coins were earned: it rises and spins (or, for the UFO, is
// thrown), faces the camera, and plays a coin sound; at most five coin sounds overlap.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/physics/RigidBody.h"
#include "platform/tween/Sequence.h"
#include "platform/ui/TextMesh3D.h"

namespace tt {

class GetCoinNumEffect : public Component {
    TT_COMPONENT(GetCoinNumEffect)
public:
    static constexpr size_t MAX_OVERLAPPING_SOUNDS = 5;

    /// Coin sounds started most recently, oldest first; shared by every number.
    static inline std::vector<Ref<AudioSource>> nowPlayAudioList;

    float lifeTime = 0.8f;
    float rotateAnimDuration = 0.6f;
    int32_t rotationNum = 2;
    /// Exclusive upper bound of the random appearance delay, in frames.
    int32_t delayApearMaxFlame = 6;
    float moveDistance = 1.5f;
    Vec3 moveDirection{0.0f, 1.0f, 0.0f};
    float AddForcePower = 1.0f;
    Ref<AudioSource> audio;
    /// The running rise animation.
    Sequence anim;
    /// The number's own body; only the UFO variant moves it.
    Ref<RigidBody> rigidbody;
    /// Shows the amount, with the locale's group separators.
    Ref<TextMesh3D> value;
    /// The coin icon that spins.
    Ref<GameObject> iconTrans;
    /// The main camera, taken at creation.
    Ref<GameObject> cameraTrans;

    template <class V>
    void Fields(V& v) {
        v("lifeTime", lifeTime);
        v("rotateAnimDuration", rotateAnimDuration);
        v("rotationNum", rotationNum);
        v("delayApearMaxFlame", delayApearMaxFlame);
        v("moveDistance", moveDistance);
        v("moveDirection", moveDirection);
        v("AddForcePower", AddForcePower);
        v("rigidbody", rigidbody);
        v("value", value);
        v("iconTrans", iconTrans);
    }

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    int maxDelay() const { return delayApearMaxFlame; }
    void SetCoinNum(int coinNum);
    /// Rises by moveDistance over lifeTime while the icon makes rotationNum whole turns; the
    /// number removes itself when both have ended.
    void PlayNormalAnim();
    /// Thrown by `power`; the number removes itself lifeTime later.
    void PlayUFOAnim(Vec3 power);

private:
    void PlaySE();
};

}  // namespace tt
