#pragma once
// The OpenGL 3.3 core / OpenGL ES 3.0 renderer (through libepoxy): instanced meshes with one
// directional light, soft shadows, hemisphere ambient and reflections, the sky, particles,
// render targets and the 2D overlay.
#include <memory>
#include <string>

#include "platform/render/RenderBackend.h"
#include "platform/render/Texture.h"

namespace tt {

class GLRenderer : public RenderBackend {
public:
    /// Needs a current context. Null, with one error line naming what failed (a shader's
    /// line quotes the driver's log), when the context is too old or a shader fails.
    static std::unique_ptr<GLRenderer> Create(bool gles);
    ~GLRenderer() override;

    const char* name() const override { return "gl"; }
    void Draw(const RenderFrame& frame) override;
    RenderStats lastStats() const override;

    /// The window's back buffer, `width` x `height` from the bottom left (after Draw, before
    /// the swap); alpha is set opaque.
    std::shared_ptr<Texture> ReadPixels(int width, int height) const;
    /// GL_RENDERER and GL_VERSION, e.g. "llvmpipe (LLVM 15.0.6, 256 bits), 4.5 (Core Profile)".
    std::string description() const;
    /// Blocks until the GPU has finished (benchmarks separate submission from drawing).
    void Finish() const;

    struct Impl;

private:
    explicit GLRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tt
