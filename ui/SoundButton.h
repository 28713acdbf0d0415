#pragma once
// The sound switch. The setting lives in the game controller; every copy of the switch shows
// it again whenever it is enabled, so copies catch up with presses made on another.
#include "platform/core/Component.h"
#include "platform/data/Fields.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"

namespace tt {

class SoundButton : public Component {
    TT_COMPONENT(SoundButton)
public:
    Asset<Texture> soundButtonSpriteOn;
    Asset<Texture> soundButtonSpriteOff;
    /// The button on this object, found at creation.
    Ref<Button> buttonComp;

    template <class V>
    void Fields(V& v) {
        v("soundButtonSpriteOn", soundButtonSpriteOn);
        v("soundButtonSpriteOff", soundButtonSpriteOff);
    }

    void Awake() override;
    void OnEnable() override;
    /// The stored choice is read by the controller's start, which may come after this
    /// object's creation and enabling.
    void Start() override;

    /// Whether the face shows "on".
    bool showsOn() const { return showsOn_; }

private:
    void Toggle();
    void ShowSetting(bool on);
    static bool SoundIsOn();

    bool showsOn_ = true;
};

}  // namespace tt
