/*
 * Finds the active scene's cameras and converts between world space, screen pixels and clip space.
 * The conversions and the projection matrix share aspect() and SafeFov(), so a picked pixel agrees
 * with the drawn picture. Enabling a camera adds it to the scene's RenderSystem and disabling
 * removes it, and the static lookups read that list.
 */
#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"

namespace tt {

TT_REGISTER_COMPONENT(Camera);

Camera* Camera::main() {
    Scene* s = Scene::Active();
    RenderSystem* rs = s ? s->FindSystem<RenderSystem>() : nullptr;
    if (!rs) return nullptr;
    // The list is walked in the render system's own order, not by depth; with several tagged
    // cameras the first one found wins.
    for (Camera* c : rs->cameras())
        if (c->gameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    Scene* s = Scene::Active();
    RenderSystem* rs = s ? s->FindSystem<RenderSystem>() : nullptr;
    return rs ? rs->SortedCameras() : std::vector<Camera*>{};
}

Vec2 Camera::targetSize() const {
    if (targetTexture.ptr) return Vec2(static_cast<float>(targetTexture->width), static_cast<float>(targetTexture->height));
    return Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

Vec4 Camera::pixelRect() const {
    Vec2 size = targetSize();
    float x0 = math::Clamp01(rect.x), y0 = math::Clamp01(rect.y);
    // The far edge is clamped rather than the width, so a viewport hanging over the side is cut
    // off: x = -0.25 with width 0.5 covers 0 to 0.25.
    float x1 = math::Clamp01(rect.x + rect.z), y1 = math::Clamp01(rect.y + rect.w);
    return {x0 * size.x, y0 * size.y, std::max(x1 - x0, 0.0f) * size.x, std::max(y1 - y0, 0.0f) * size.y};
}

float Camera::aspect() const {
    Vec4 r = pixelRect();
    // An empty viewport gives 1, which keeps the divisions by the aspect finite.
    return r.w > 0 && r.z > 0 ? r.z / r.w : 1.0f;
}

float Camera::SafeFov() const {
    return math::IsFinite(fieldOfView) ? math::Clamp(fieldOfView, 0.01f, 179.0f) : 60.0f;
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    Quat rot = transform().rotation();
    Vec3 pos = transform().position();
    Vec4 r = pixelRect();
    if (!math::IsFinite(screen) || r.z <= 0 || r.w <= 0) {
        log::Error("Camera::ScreenPointToRay: no ray through ({}, {}); using the view axis", screen.x, screen.y);
        return {pos, rot * math::FORWARD};
    }
    float t = std::tan(SafeFov() * 0.5f * math::DEG2RAD);
    float nx = (screen.x - r.x) / r.z * 2.0f - 1.0f;
    float ny = (screen.y - r.y) / r.w * 2.0f - 1.0f;
    Vec3 local(nx * t * aspect(), ny * t, 1.0f);
    // The local direction has z = 1, so multiplying it by the near distance lands exactly on the
    // near plane.
    return {pos + rot * (local * std::max(nearClipPlane, 0.0f)), glm::normalize(rot * local)};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    Vec4 r = pixelRect();
    float t = std::tan(SafeFov() * 0.5f * math::DEG2RAD);
    // A point in the camera's plane has no screen position; keep the result finite.
    float z = std::abs(local.z) < 1e-6f ? (local.z < 0 ? -1e-6f : 1e-6f) : local.z;
    float nx = local.x / (z * t * aspect());
    float ny = local.y / (z * t);
    // The true depth is returned, not the nudged one, so ScreenToWorldPoint can undo the
    // projection with it.
    return {r.x + (nx * 0.5f + 0.5f) * r.z, r.y + (ny * 0.5f + 0.5f) * r.w, local.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    Vec4 r = pixelRect();
    if (r.z <= 0 || r.w <= 0) return transform().position();
    float t = std::tan(SafeFov() * 0.5f * math::DEG2RAD);
    float nx = (screen.x - r.x) / r.z * 2.0f - 1.0f;
    float ny = (screen.y - r.y) / r.w * 2.0f - 1.0f;
    Vec3 local(nx * t * aspect() * screen.z, ny * t * screen.z, screen.z);
    return transform().position() + transform().rotation() * local;
}

Mat4 Camera::viewMatrix() const {
    Mat4 cameraToWorld = glm::translate(Mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
    // The object's scale is left out. Flipping z after the inverse turns a point 5 units ahead
    // into z = -5, where OpenGL looks.
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
}

Mat4 Camera::projectionMatrix() const {
    float n = std::max(nearClipPlane, 1e-4f);
    // glm::perspective divides by f - n, so the far plane is kept slightly beyond the near one.
    float f = std::max(farClipPlane, n * 1.001f);
    return glm::perspective(SafeFov() * math::DEG2RAD, aspect(), n, f);
}

void Camera::OnEnable() { scene()->System<RenderSystem>().Add(*this); }

void Camera::OnDisable() {
    if (RenderSystem* rs = scene()->FindSystem<RenderSystem>()) rs->Remove(*this);
}

}  // namespace tt
