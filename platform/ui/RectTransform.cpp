/*
 * Computes a rectangle from its parent's and keeps the anchored offset in step with the position
 * held in the Transform. Layout writes that position and remembers it with the anchor reference
 * point; the offset's getter and setter work from these two. rect() depends on the parent
 * rectangle given to the last Layout, so LayoutNow lays out the ancestors first.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/ui/Canvas.h"

namespace tt {

TT_REGISTER_COMPONENT(RectTransform);

namespace {

bool Repair(Vec2& value, Vec2 fallback, const char* field, const GameObject& go) {
    if (math::IsFinite(value)) return false;
    log::Error("{}: RectTransform.{} is not a finite number; using ({}, {})", go.name, field,
               fallback.x, fallback.y);
    value = fallback;
    return true;
}

}  // namespace

Vec2 RectTransform::anchoredPosition() const {
    Vec2 local(transform().localPosition());
    // A transform moved by other code wins over the stored offset: with the reference at 50 and
    // the position now 90, the offset reads 40.
    if (synced_ && local != writtenLocal_) return local - appliedRef_;
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    if (!math::IsFinite(position)) {
        log::Error("{}: anchored position is not a finite number; ignored", gameObject()->name);
        return;
    }
    anchoredPosition_ = position;
    // Without a layout to go by there is no reference point, so the offset only waits for Layout
    // to apply it.
    if (!synced_) return;
    Vec3 local = transform().localPosition();
    Vec2 target = appliedRef_ + position;
    transform().SetLocalPosition({target, local.z});
    writtenLocal_ = target;
}

Rect RectTransform::rect() const {
    if (driven_) return drivenRect_;
    // Anchors 0.25 and 0.75 in an 800-wide parent span 400; a sizeDelta of 20 makes 420, and a
    // pivot of 0.5 puts x at -210.
    Vec2 size = parentRect_.size() * (anchorMax - anchorMin) + sizeDelta;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    int a = axis == 0 ? 0 : 1;
    sizeDelta[a] = size - parentRect_.size()[a] * (anchorMax[a] - anchorMin[a]);
}

std::array<Vec2, 4> RectTransform::ScreenCorners() const {
    Rect r = rect();
    const Mat4& m = transform().localToWorld();
    auto at = [&](float x, float y) { return Vec2(m * Vec4(x, y, 0, 1)); };
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height),
            at(r.x + r.width, r.y)};
}

Rect RectTransform::screenRect() const {
    auto c = ScreenCorners();
    Vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
    Vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
    return Rect::FromMinMax(lo, hi);
}

bool RectTransform::ScreenPointToLocal(Vec2 screen, Vec2& local) const {
    const Mat4& m = transform().localToWorld();
    Vec3 axisX(m[0]), axisY(m[1]), origin(m[3]);
    Vec3 normal = glm::cross(axisX, axisY);
    // The window looks along +z: find where that line through the pixel meets the plane.
    if (std::abs(normal.z) < 1e-6f * std::max(glm::length(normal), 1e-12f) ||
        glm::length(normal) < 1e-12f)
        return false;
    // Solves dot(normal, p - origin) = 0 for z; the check above keeps normal.z from being zero.
    float z =
        origin.z - (normal.x * (screen.x - origin.x) + normal.y * (screen.y - origin.y)) / normal.z;
    Vec3 d = Vec3(screen, z) - origin;
    // Solve d = u * axisX + v * axisY in the plane (least squares, exact on the plane).
    float xx = glm::dot(axisX, axisX), xy = glm::dot(axisX, axisY), yy = glm::dot(axisY, axisY);
    float det = xx * yy - xy * xy;
    if (std::abs(det) < 1e-12f) return false;
    float dx = glm::dot(d, axisX), dy = glm::dot(d, axisY);
    // Cramer's rule; the xy terms matter when the axes are not at right angles, as after uneven
    // scaling above a rotated object.
    local = {(dx * yy - dy * xy) / det, (dy * xx - dx * xy) / det};
    return math::IsFinite(local);
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    Vec2 local;
    return ScreenPointToLocal(screen, local) && rect().Contains(local);
}

void RectTransform::Layout(const Rect& parentRect) {
    const GameObject& go = *gameObject();
    Repair(anchorMin, Vec2(0.5f), "anchorMin", go);
    Repair(anchorMax, Vec2(0.5f), "anchorMax", go);
    Repair(pivot, Vec2(0.5f), "pivot", go);
    Repair(sizeDelta, Vec2(100.0f), "sizeDelta", go);
    Repair(anchoredPosition_, Vec2(0.0f), "anchoredPosition", go);

    driven_ = false;
    parentRect_ = parentRect;
    // The pivot also picks the reference point inside the anchor box: with pivot 0 it is the box's
    // lower-left corner, with pivot 1 its upper right.
    Vec2 ref = parentRect.min() + parentRect.size() * glm::mix(anchorMin, anchorMax, pivot);
    Vec3 local = transform().localPosition();
    // An outside move is taken into the offset before the new position is written, and measured
    // from the old reference point; after appliedRef_ changes the result would be shifted.
    if (synced_ && Vec2(local) != writtenLocal_) anchoredPosition_ = Vec2(local) - appliedRef_;
    Vec2 target = ref + anchoredPosition_;
    if (target != Vec2(local)) transform().SetLocalPosition({target, local.z});
    appliedRef_ = ref;
    writtenLocal_ = target;
    synced_ = true;
}

void RectTransform::LayoutNow() {
    GameObject& go = *gameObject();
    if (!go.scene()) return;
    if (Canvas* canvas = go.GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
        canvas->ApplyScreen();
        return;
    }
    RectTransform* parent = go.parent() ? Of(*go.parent()) : nullptr;
    if (parent) parent->LayoutNow();
    Layout(parent ? parent->rect() : Rect{});
}

void RectTransform::Drive(const Rect& rect) {
    driven_ = true;
    drivenRect_ = rect;
    // The next Layout then keeps the stored offset and does not read the transform's position as
    // an outside move.
    synced_ = false;
}

}  // namespace tt
