/*
 * Shows the shell type and camera type as text and passes the clicks of two buttons on to actions
 * set from outside. The menu changes no game state itself: whoever handles a click must call the
 * setters to bring the labels up to date.
 */
#include "ui/DebugMenu.h"

#include <string>

#include "platform/data/ComponentRegistry.h"
#include "ui/ScreenCheck.h"
#include "weapons/FireType.h"

namespace tt {

TT_REGISTER_COMPONENT(DebugMenu);

void DebugMenu::Awake() {
    ScreenCheck::ReportMissing(*this, {{"bulletTypeText", static_cast<bool>(bulletTypeText)},
                                       {"bulletTypeChangeButton", static_cast<bool>(bulletTypeChangeButton)},
                                       {"cameraTypeText", static_cast<bool>(cameraTypeText)},
                                       {"cameraTypeChangeButton", static_cast<bool>(cameraTypeChangeButton)}});
}

void DebugMenu::Start() {
    // The actions are looked up at the click, not here, so they may be set or replaced after
    // Start; an empty one is skipped.
    Ref<DebugMenu> self = this;
    if (bulletTypeChangeButton)
        bulletTypeChangeButton->onClick.AddListener([self] {
            if (self && self->bulletChangeButtonAction) self->bulletChangeButtonAction();
        });
    if (cameraTypeChangeButton)
        cameraTypeChangeButton->onClick.AddListener([self] {
            if (self && self->cameraChangeButtonAction) self->cameraChangeButtonAction();
        });
}

const char* DebugMenu::BulletTypeName(int bulletType) {
    switch (bulletType) {
        case static_cast<int>(FireType::STANDARD): return "通常弾";
        case static_cast<int>(FireType::RAPID_FIRE): return "連射";
        case static_cast<int>(FireType::RADIAL_FIRE): return "散弾銃";
        default: return "";
    }
}

void DebugMenu::SetBulletTypeText(int bulletType) {
    if (bulletTypeText) bulletTypeText->text = BulletTypeName(bulletType);
    // For any other type both camera controls are hidden, and SetCameraType then changes a label
    // that is not on show.
    const bool cameras =
        bulletType == static_cast<int>(FireType::RAPID_FIRE) || bulletType == static_cast<int>(FireType::RADIAL_FIRE);
    if (cameraTypeText) cameraTypeText->gameObject()->SetActive(cameras);
    if (cameraTypeChangeButton) cameraTypeChangeButton->gameObject()->SetActive(cameras);
}

// Writes the number as given, so 2 reads タイプ2.
void DebugMenu::SetCameraType(int typeNumber) {
    if (cameraTypeText) cameraTypeText->text = "タイプ" + std::to_string(typeNumber);
}

}  // namespace tt
