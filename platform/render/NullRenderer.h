#pragma once
// Draws nothing. Headless runs use it as is (no frames are even built); tests switch
// `collectFrames` on to see what a real renderer would be asked to draw.
#include "platform/render/RenderBackend.h"

namespace tt {

class NullRenderer : public RenderBackend {
public:
    explicit NullRenderer(bool collect = false) : collectFrames(collect) {}
    const char* name() const override { return "null"; }
    bool wantsFrames() const override { return collectFrames; }
    void Draw(const RenderFrame& frame) override;
    RenderStats lastStats() const override { return stats_; }
    int framesDrawn() const { return frames_; }

    bool collectFrames;

private:
    RenderStats stats_;
    int frames_ = 0;
};

}  // namespace tt
