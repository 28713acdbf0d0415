/*
 * Fits a root canvas to the window. ApplyScreen turns the screen size into a scale factor, writes
 * centre, rotation and scale to the transform, then drives the RectTransform to the window's size
 * in canvas units. The factor is kept for scaleFactor() until the next ApplyScreen. Enabling and
 * disabling keep the scene's UISystem informed of which canvases exist.
 */
#include "platform/ui/Canvas.h"

#include "platform/ui/EventSystem.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace tt {

TT_REGISTER_COMPONENT(Canvas);

void Canvas::Awake() {
    // ApplyScreen sets the canvas rectangle through this component and skips that step without
    // one.
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    if (Scene* s = scene()) {
        s->System<UISystem>().Register(*this);
        s->System<EventSystem>();  // a canvas takes touches from its first frame
    }
}

void Canvas::OnDisable() {
    if (Scene* s = scene())
        if (UISystem* ui = s->FindSystem<UISystem>()) ui->Unregister(*this);
}

float Canvas::ComputeScaleFactor(Vec2 screen) const {
    // A zero, negative or non-finite size would make the ratios or their logarithms meaningless,
    // so constantScale takes over whatever the mode.
    bool usable = math::IsFinite(referenceResolution) && referenceResolution.x > 0 &&
                  referenceResolution.y > 0 && screen.x > 0 && screen.y > 0;
    if (scaleMode == CanvasScaleMode::ConstantPixelSize || !usable)
        return math::IsFinite(constantScale) && constantScale > 0 ? constantScale : 1.0f;
    // With a 1080x1920 reference and a 1080x2400 window these are 1 and 1.25. Expand takes 1, so
    // the canvas becomes 1080x2400 units and the reference area fits inside.
    float byWidth = screen.x / referenceResolution.x;
    float byHeight = screen.y / referenceResolution.y;
    if (scaleMode == CanvasScaleMode::Expand) return std::min(byWidth, byHeight);
    // A non-finite setting counts as 0, the width. Factors of 4 and 1 blended at 0.5 give 2, not
    // the 2.5 of a plain average.
    float m = math::Clamp01(math::IsFinite(matchWidthOrHeight) ? matchWidthOrHeight : 0.0f);
    // Blended in log space, so a window twice as wide and half as high keeps scale 1 at 0.5.
    return std::exp2(std::log2(byWidth) * (1.0f - m) + std::log2(byHeight) * m);
}

bool Canvas::isRootCanvas() const {
    for (GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::ApplyScreen() {
    Scene* s = scene();
    // Without a scene the reference resolution stands in for the window, which gives factor 1 in
    // the two matching modes when it is usable.
    ApplyScreen(s ? s->System<UISystem>().screenSize() : referenceResolution);
}

void Canvas::ApplyScreen(Vec2 screen) {
    scaleFactor_ = ComputeScaleFactor(screen);
    const float k = scaleFactor_;
    Transform& t = transform();
    Vec3 centre(screen * 0.5f, 0.0f);
    // Written only when different: every write marks the whole tree's cached matrices stale.
    if (!t.parent()) {
        if (t.localPosition() != centre) t.SetLocalPosition(centre);
        if (t.localRotation() != Quat(1, 0, 0, 0)) t.SetLocalRotation(Quat(1, 0, 0, 0));
        if (t.localScale() != Vec3(k)) t.SetLocalScale(Vec3(k));
    } else {
        // World values derived through a parent carry rounding error, so they are compared with a
        // tolerance; an exact test could write on every layout.
        if (glm::length(t.position() - centre) > 1e-3f) t.SetPosition(centre);
        if (glm::length(glm::vec4(t.rotation().x, t.rotation().y, t.rotation().z, t.rotation().w) -
                        glm::vec4(0, 0, 0, 1)) > 1e-6f)
            t.SetRotation(Quat(1, 0, 0, 0));
        Vec3 parentScale = t.parent()->lossyScale();
        // Cancels the parent's scale so the world scale comes out as k: k 2 under a parent of 4
        // gives 0.5. A parent scale of zero gives a non-finite result, and the old scale stays.
        Vec3 local(k / parentScale.x, k / parentScale.y, k / parentScale.z);
        if (math::IsFinite(local) && glm::length(t.localScale() - local) > 1e-6f)
            t.SetLocalScale(local);
    }
    if (RectTransform* rt = GetComponent<RectTransform>()) {
        // A 2160x3840 window at factor 2 gives 1080x1920 units, starting at (-540, -960) so that
        // the origin is the centre.
        Vec2 size = screen / k;
        rt->Drive({-size.x * 0.5f, -size.y * 0.5f, size.x, size.y});
    }
}

}  // namespace tt
