/*
 * Shows and flips the sound setting, which GameManager holds. Awake, OnEnable and Start each read
 * it afresh; a press goes through Toggle, which writes the opposite value to the manager and then
 * redraws this button alone.
 */
#include "ui/SoundButton.h"

#include "game/GameManager.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/ui/Image.h"
#include "ui/ScreenCheck.h"

namespace tt {

TT_REGISTER_COMPONENT(SoundButton);

void SoundButton::Awake() {
    buttonComp = GetComponent<Button>();
    ScreenCheck::ReportMissing(*this, {{"buttonComp (a Button on its object)", static_cast<bool>(buttonComp)}});
    ShowSetting(SoundIsOn());
    Ref<SoundButton> self = this;
    if (buttonComp)
        buttonComp->onClick.SetListener([self] {
            if (self) self->Toggle();
        });
}

void SoundButton::OnEnable() { ShowSetting(SoundIsOn()); }

void SoundButton::Start() { ShowSetting(SoundIsOn()); }

bool SoundButton::SoundIsOn() {
    GameManager* gm = GameManager::Instance();
    // Without a manager the face shows "on", the same as the initial showsOn_.
    return !gm || gm->isSoundPlay();
}

void SoundButton::Toggle() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const bool on = !gm->isSoundPlay();
    gm->SoundOnOff(on);
    ShowSetting(on);
}

void SoundButton::ShowSetting(bool on) {
    showsOn_ = on;
    // This object's own Image is used only when there is no button or target graphic. A target
    // graphic of another type gives null: the picture stays, though showsOn_ has changed.
    Image* image = buttonComp && buttonComp->targetGraphic ? dynamic_cast<Image*>(buttonComp->targetGraphic.get())
                                                           : GetComponent<Image>();
    const Asset<Texture>& sprite = on ? soundButtonSpriteOn : soundButtonSpriteOff;
    if (image && sprite) image->SetSprite(sprite.ptr);
}

}  // namespace tt
