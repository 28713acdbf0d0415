#pragma once
// A perspective camera looking along its object's +z. It draws into its viewport rectangle
// of the window, or of `targetTexture` when one is set. Screen positions are pixels with the
// origin at the bottom left of that picture.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/math/Ray.h"
#include "platform/render/Texture.h"

namespace tt {

class RenderSystem;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

template <>
struct EnumNames<CameraClearFlags> {
    static constexpr const char* names[] = {"Skybox", "SolidColor", "Depth", "Nothing"};
};

class Camera : public Component {
    TT_COMPONENT(Camera)
public:
    /// Vertical field of view in degrees.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    /// Viewport as fractions of the picture: x, y (bottom left), width, height.
    Vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    /// Cameras draw in increasing depth; later ones draw over earlier ones.
    float depth = 0.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    /// Bit i set: objects on layer i are drawn.
    int32_t cullingMask = -1;
    /// Draw into this render target instead of the window.
    Asset<Texture> targetTexture;

    template <class V>
    void Fields(V& v) {
        v("fieldOfView", fieldOfView);
        v("nearClipPlane", nearClipPlane);
        v("farClipPlane", farClipPlane);
        v("rect", rect);
        v("depth", depth);
        v("clearFlags", clearFlags);
        v("backgroundColor", backgroundColor);
        v("cullingMask", cullingMask);
        v("targetTexture", targetTexture);
    }

    /// The enabled camera tagged "MainCamera" in the active scene, or null.
    static Camera* main();
    /// Enabled cameras of the active scene, in drawing order.
    static std::vector<Camera*> allCameras();

    /// Size in pixels of the picture this camera draws into (the window or its target).
    Vec2 targetSize() const;
    /// The viewport in pixels: x, y, width, height.
    Vec4 pixelRect() const;
    float aspect() const;

    /// The ray from the near plane through `screen` (pixels; z is ignored).
    Ray ScreenPointToRay(Vec2 screen) const;
    Ray ScreenPointToRay(const Vec3& screen) const { return ScreenPointToRay(Vec2(screen)); }
    /// Pixels from the bottom left, z = distance in front of the camera (negative behind).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    /// Inverse of WorldToScreenPoint: z is the distance in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;

    /// OpenGL-style matrices: the view looks down -z (the world's z is flipped here).
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    float SafeFov() const;
    int32_t renderIndex_ = -1;
};

}  // namespace tt
