#include "ui/UiMotion.h"

#include "platform/render/Screen.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"

namespace tt {

Rect UiMotion::CanvasRect(const GameObject& go) {
    const Canvas* rootCanvas = nullptr;
    for (const GameObject* g = &go; g; g = g->parent())
        if (const Canvas* c = g->GetComponent<Canvas>()) rootCanvas = c;
    const Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    if (!rootCanvas || screen.x <= 0 || screen.y <= 0)
        return {0, 0, static_cast<float>(Screen::REFERENCE_WIDTH), static_cast<float>(Screen::REFERENCE_HEIGHT)};
    // As the canvas lays itself out, but without waiting for the frame's layout: screens read
    // it as they are created.
    const Vec2 size = screen / rootCanvas->ComputeScaleFactor(screen);
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

void UiMotion::SetAnchoredX(RectTransform& rt, float x) {
    Vec2 p = rt.anchoredPosition();
    rt.SetAnchoredPosition({x, p.y});
}

void UiMotion::SetAnchoredY(RectTransform& rt, float y) {
    Vec2 p = rt.anchoredPosition();
    rt.SetAnchoredPosition({p.x, y});
}

TweenHandle UiMotion::MoveAnchoredX(RectTransform& rt, float end, float duration) {
    RectTransform* r = &rt;  // the tween stops once its owner (the element) is gone
    return Tween::Float(
        r, [r] { return AnchoredX(*r); }, [r](float x) { SetAnchoredX(*r, x); }, end, duration);
}

TweenHandle UiMotion::MoveAnchoredY(RectTransform& rt, float end, float duration) {
    RectTransform* r = &rt;
    return Tween::Float(
        r, [r] { return AnchoredY(*r); }, [r](float y) { SetAnchoredY(*r, y); }, end, duration);
}

Vec3 UiMotion::PixelsToLocal(const Transform& parent, Vec2 pixels) {
    // The 2D layer's world space is the window in pixels: the root canvas sits at its centre,
    // scaled to pixels per unit.
    return parent.InverseTransformPoint(Vec3(pixels, 0.0f));
}

}  // namespace tt
