#pragma once
// Root of a 2D-layer tree drawn over the window. Layouts are authored at a reference
// resolution and scaled to the window.
#include <cstdint>

#include "platform/core/GameObject.h"
#include "platform/data/Fields.h"
#include "platform/math/Math.h"

namespace tt {

enum class CanvasScaleMode : int32_t {
    ConstantPixelSize,   // one unit is `constantScale` pixels
    MatchWidthOrHeight,  // blends width and height matching by `matchWidthOrHeight`
    Expand,              // matches width or height, whichever keeps the reference area whole
};
template <>
struct EnumNames<CanvasScaleMode> {
    static constexpr const char* names[] = {"ConstantPixelSize", "MatchWidthOrHeight", "Expand"};
};

class Canvas : public Component {
    TT_COMPONENT(Canvas)
public:
    Vec2 referenceResolution{1080.0f, 1920.0f};
    CanvasScaleMode scaleMode = CanvasScaleMode::Expand;
    /// MatchWidthOrHeight: 0 matches the width, 1 the height.
    float matchWidthOrHeight = 0.0f;
    float constantScale = 1.0f;
    /// Canvases draw in ascending order; equal orders in the order they were enabled.
    int32_t sortingOrder = 0;

    template <class V>
    void Fields(V& v) {
        v("referenceResolution", referenceResolution);
        v("scaleMode", scaleMode);
        v("matchWidthOrHeight", matchWidthOrHeight);
        v("constantScale", constantScale);
        v("sortingOrder", sortingOrder);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Window pixels per canvas unit for a window of `screen` pixels.
    float ComputeScaleFactor(Vec2 screen) const;
    /// Pixels per unit as of the last layout.
    float scaleFactor() const { return scaleFactor_; }
    /// True when no parent carries a canvas (nested canvases draw as part of their root).
    bool isRootCanvas() const;
    /// Puts a root canvas over the window of its scene's 2D layer: its centre at the window's
    /// centre, its rectangle the window in canvas units.
    void ApplyScreen();
    void ApplyScreen(Vec2 screen);

private:
    float scaleFactor_ = 1.0f;
};

}  // namespace tt
