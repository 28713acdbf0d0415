#pragma once
// Clips the graphics below this object, and the touches on them, to its rectangle (a scroll
// view's viewport).
#include "platform/core/GameObject.h"
#include "platform/ui/Rect.h"

namespace tt {

class RectMask2D : public Component {
    TT_COMPONENT(RectMask2D)
public:
    /// The window-pixel bounds of this object's rectangle.
    Rect screenClip() const;
};

}  // namespace tt
