#pragma once
// The volume the UFO roams: a box of `activeSpace` along the volume's own axes, centred on
// its position. Its object carries the UFO and stays hidden until the UFO is brought in.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

namespace tt {

class UFO;

class UFO_Space : public Component {
    TT_COMPONENT(UFO_Space)
public:
    Ref<UFO> ufo;
    Vec3 activeSpace{10.0f, 4.0f, 10.0f};
    Color gizmoColor{0.2f, 0.8f, 1.0f, 1.0f};

    template <class V>
    void Fields(V& v) {
        v("ufo", ufo);
        v("activeSpace", activeSpace);
        v("gizmoColor", gizmoColor);
    }

    /// A random point for the UFO's centre, at least its radius inside every face. An axis too
    /// short for that keeps the centre.
    Vec3 GetRandomPos() const;
};

}  // namespace tt

// The field lists of the two need each other complete.
#include "city/UFO.h"
