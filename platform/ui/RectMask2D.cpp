/*
 * Finds a mask's clip from the RectTransform beside it; without one it is a zero-size rectangle.
 */
#include "platform/ui/RectMask2D.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"

namespace tt {

TT_REGISTER_COMPONENT(RectMask2D);

Rect RectMask2D::screenClip() const {
    RectTransform* rt = RectTransform::Of(*gameObject());
    return rt ? rt->screenRect() : Rect{};
}

}  // namespace tt
