#pragma once
// The ring of 3D cannons of the selection: one per fire type, the chosen one in front and
// spinning; choosing another turns the ring the short way round.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/tween/TweenHandle.h"

namespace tt {

class ChoisedFireCannons : public Component {
    TT_COMPONENT(ChoisedFireCannons)
public:
    /// Seconds of one spin of the chosen cannon.
    static constexpr float SPIN_SECONDS = 6.0f;

    float radius = 3.0f;
    /// Entry i shows the fire type of value i.
    std::vector<Ref<GameObject>> cannonList;
    /// Editor drawing only.
    Color gizmoColor{1, 1, 0, 1};
    /// Slot positions, slot 1 first.
    std::vector<Vec3> alignmentPosList;
    /// The type the ring shows in front.
    int nowFireTypeNo = 0;
    /// Seconds of the ring's turn to a newly chosen type.
    float animDuration = 0.4f;
    TaskHandle rotateCroutine;
    TweenHandle rotateTween;
    /// The first cannon's local rotation at creation.
    Quat defoultRotate{1, 0, 0, 0};

    template <class V>
    void Fields(V& v) {
        v("radius", radius);
        v("cannonList", cannonList);
        v("gizmoColor", gizmoColor);
        v("animDuration", animDuration);
    }

    void Awake() override;
    void Start() override;

    /// Lays the ring out for the controller's current type.
    void Align();
    void CalcAlignmentPos(float time);
    /// Turns the ring to the controller's current type.
    void AlignAnimation();
    /// Owned types' cannons go on the layer the ring's camera sees, the others on layer 0.
    void CheckAndSetCannonVisible();
    void PlayRotateAnim(int index);
    void Hide();

    /// Slots the ring turns from `before` to `next` among `typeNum` types: the short way, a
    /// tie forwards.
    static int TurnSteps(int before, int next, int typeNum);

private:
    FrameTask AlignAnimationCroutine();
    void PlaceCannons(int front);
    static int ControllerFireType();
};

}  // namespace tt
