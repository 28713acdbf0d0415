/*
 * Keeps the state of one icon, shows the matching picture and passes its button's clicks to
 * onClick, which is read at each click and so may be set after Awake.
 */
#include "ui/FireTypeIcon.h"

#include "platform/data/ComponentRegistry.h"
#include "ui/ScreenCheck.h"

namespace tt {

TT_REGISTER_COMPONENT(FireTypeIcon);

void FireTypeIcon::Awake() {
    button = GetComponent<Button>();
    rect = GetComponent<RectTransform>();
    ScreenCheck::ReportMissing(*this, {{"image", static_cast<bool>(image)}});
    Ref<FireTypeIcon> self = this;
    if (button)
        button->onClick.SetListener([self] {
            if (self && self->onClick) self->onClick();
        });
}

void FireTypeIcon::SetState(State state) {
    state_ = state;
    const Asset<Texture>& face = state == State::SELECTED       ? selectIcon
                                 : state == State::NON_SELECTED ? nonSelectIcon
                                                                : notHaveIcon;
    // With no picture for the state the old one stays, though state_ has already changed.
    if (image && face) image->SetSprite(face.ptr);
}

}  // namespace tt
