#pragma once
// The renderer behind the RenderSystem: the GL one in a window, the null one elsewhere.
#include "platform/render/RenderFrame.h"

namespace tt {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;
    /// False: the RenderSystem builds no frames (headless runs skip the work).
    virtual bool wantsFrames() const { return true; }
    virtual void Draw(const RenderFrame& frame) = 0;
    /// What the last Draw issued.
    virtual RenderStats lastStats() const = 0;
};

}  // namespace tt
