#pragma once
// A one-digit number picture (the stage number of the clear panel).
#include <vector>

#include "platform/core/Component.h"
#include "platform/data/Fields.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"

namespace tt {

class NumberUI : public Component {
    TT_COMPONENT(NumberUI)
public:
    static constexpr size_t DIGITS = 10;

    /// The picture of each digit, index = digit.
    std::vector<Asset<Texture>> numberSprite;
    /// Its own image, found at creation.
    Ref<Image> image;

    template <class V>
    void Fields(V& v) {
        v("numberSprite", numberSprite);
    }

    void Awake() override;
    /// Shows the last decimal digit of `number` (of its magnitude when negative).
    void SetNumber(int number);
    /// The digit shown last; -1 before the first SetNumber.
    int shownDigit() const { return shownDigit_; }

private:
    int shownDigit_ = -1;
};

}  // namespace tt
