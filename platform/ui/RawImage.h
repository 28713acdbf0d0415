#pragma once
// A texture shown as it is, such as a camera's render target.
#include <memory>

#include "platform/data/Fields.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace tt {

class RawImage : public Graphic {
    TT_COMPONENT(RawImage)
public:
    Asset<Texture> texture;
    /// The part of the texture shown: x, y, width, height in 0..1.
    Vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    template <class V>
    void Fields(V& v) {
        GraphicFields(v);
        v("texture", texture);
        v("uvRect", uvRect);
    }

    void SetTexture(std::shared_ptr<Texture> t);
    void PopulateMesh(UIMesh& mesh, float pixelsPerUnit) override;
};

}  // namespace tt
