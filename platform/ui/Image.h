#pragma once
// A sprite (or plain colour) in a rectangle, optionally filled part-way (the gauges) or
// sliced in nine so a stretched panel keeps its corners.
#include <cstdint>
#include <memory>

#include "platform/data/Fields.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace tt {

enum class ImageType : int32_t { Simple, Filled, Sliced };
template <>
struct EnumNames<ImageType> {
    static constexpr const char* names[] = {"Simple", "Filled", "Sliced"};
};

enum class FillMethod : int32_t { Horizontal, Vertical, Radial360 };
template <>
struct EnumNames<FillMethod> {
    static constexpr const char* names[] = {"Horizontal", "Vertical", "Radial360"};
};

class Image : public Graphic {
    TT_COMPONENT(Image)
public:
    /// The picture; none draws the colour alone.
    Asset<Texture> sprite;
    /// Not "type": data files name a component by that key.
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// Where filling starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    /// Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int32_t fillOrigin = 0;
    bool fillClockwise = true;
    /// Shrinks the drawn picture to the sprite's aspect ratio inside the rectangle.
    bool preserveAspect = false;
    /// Sliced: the sprite's unstretched borders in its pixels (left, bottom, right, top).
    Vec4 border{0.0f};
    /// Sliced: local units per sprite pixel of the borders.
    float borderScale = 1.0f;
    /// Sliced: false leaves the middle out (a frame).
    bool fillCenter = true;

    template <class V>
    void Fields(V& v) {
        GraphicFields(v);
        v("sprite", sprite);
        v("imageType", imageType);
        v("fillMethod", fillMethod);
        v("fillOrigin", fillOrigin);
        v("fillClockwise", fillClockwise);
        v("fillAmount", fillAmount_);
        v("preserveAspect", preserveAspect);
        v("border", border);
        v("borderScale", borderScale);
        v("fillCenter", fillCenter);
    }

    /// Share of the picture shown when imageType is Filled, 0..1.
    float fillAmount() const { return fillAmount_; }
    /// Clamped to 0..1; a NaN is refused with an error line.
    void SetFillAmount(float amount);
    void SetSprite(std::shared_ptr<Texture> texture);

    void PopulateMesh(UIMesh& mesh, float pixelsPerUnit) override;

private:
    void AddSliced(UIMesh& mesh, const Rect& r);

    float fillAmount_ = 1.0f;
};

}  // namespace tt
