#pragma once
// One icon of the selection's row: selected, not selected, or a type not owned yet.
#include <cstdint>
#include <functional>

#include "platform/core/Component.h"
#include "platform/data/Fields.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace tt {

class FireTypeIcon : public Component {
    TT_COMPONENT(FireTypeIcon)
public:
    enum class State : int32_t { SELECTED = 0, NON_SELECTED = 1, NOT_HAVE = 2 };

    Ref<Image> image;
    /// Its own rectangle, taken at creation.
    Ref<RectTransform> rect;
    Asset<Texture> selectIcon;
    Asset<Texture> nonSelectIcon;
    Asset<Texture> notHaveIcon;
    /// The button on its object, taken at creation.
    Ref<Button> button;
    std::function<void()> onClick;

    template <class V>
    void Fields(V& v) {
        v("image", image);
        v("selectIcon", selectIcon);
        v("nonSelectIcon", nonSelectIcon);
        v("notHaveIcon", notHaveIcon);
    }

    void Awake() override;
    void SetState(State state);
    void SwitchSelected(bool onOff) { SetState(onOff ? State::SELECTED : State::NON_SELECTED); }
    State state() const { return state_; }

private:
    State state_ = State::NON_SELECTED;
};

template <>
struct EnumNames<FireTypeIcon::State> {
    static constexpr const char* names[] = {"SELECTED", "NON_SELECTED", "NOT_HAVE"};
};

}  // namespace tt
