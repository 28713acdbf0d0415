/*
 * Draws nothing: it keeps the frame's computed cost and counts the call.
 */
#include "platform/render/NullRenderer.h"

namespace tt {

void NullRenderer::Draw(const RenderFrame& frame) {
    stats_ = frame.Cost();
    ++frames_;
}

}  // namespace tt
