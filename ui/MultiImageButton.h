#pragma once
// A button whose state tint goes to every graphic under its target graphic (face, price, coin
// icon and level of an upgrade button), not to one.
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace tt {

class MultiImageButton : public Button {
    TT_COMPONENT(MultiImageButton)
public:
    MultiImageButton();

    template <class V>
    void Fields(V& v) {
        Button::Fields(v);
    }

    /// The graphics tinted: collected on first use from the target graphic's object and its
    /// descendants active at that moment; graphics that come later stay untinted.
    const std::vector<Ref<Graphic>>& Graphics();

    void DoStateTransition(SelectionState state, bool instant) override;
    /// Cross-fades every graphic of Graphics() to `targetColor`, on the unscaled clock.
    void ColorTween(const Color& targetColor, bool instant);

private:
    std::vector<Ref<Graphic>> m_graphics;
    bool collected_ = false;
    bool unsupportedReported_ = false;
};

}  // namespace tt
