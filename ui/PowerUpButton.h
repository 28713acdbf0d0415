#pragma once
// One upgrade button of the HUD: the upgrade it buys, its price of the next level, the level
// and the maximum mark.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "upgrades/LevelUpManager.h"

namespace tt {

class PowerUpButton : public Component {
    TT_COMPONENT(PowerUpButton)
public:
    using PowerUpType = LevelUpManager::PowerUpType;

    /// Seconds of the press animation.
    float levelUpAnimDuration = 0.3f;
    Ref<Button> button;
    Ref<Image> buttonImage;
    Ref<Text> costText;
    Ref<Image> costCoinIcon;
    Ref<Text> levelText;
    Ref<Image> adIcon;
    /// Mark shown at the maximum level.
    Ref<GameObject> max;
    /// The press sound: the source on this object.
    Ref<AudioSource> powerUpSE;
    PowerUpType powerUpType = PowerUpType::NONE_OR_NUM;
    Ref<LevelUpManager> levelUpManager;
    /// The button has been refreshed at the maximum level before.
    bool isMaxVisual = false;
    /// The face of a general upgrade (the fire-type one gets its face from the HUD): a
    /// template copy cannot set its child's sprite, so the copy names it here.
    Asset<Texture> faceSprite;

    template <class V>
    void Fields(V& v) {
        v("levelUpAnimDuration", levelUpAnimDuration);
        v("button", button);
        v("buttonImage", buttonImage);
        v("costText", costText);
        v("costCoinIcon", costCoinIcon);
        v("levelText", levelText);
        v("adIcon", adIcon);
        v("max", max);
        v("faceSprite", faceSprite);
    }

    void Awake() override;

    /// Makes this the button of `type`; a press buys a level, then runs `end`. `buttonSprite`,
    /// when given, becomes the face.
    void Initialize(PowerUpType type, std::function<void()> end, std::shared_ptr<Texture> buttonSprite);
    /// The balance covers the next level's price.
    bool isEnough() const;
    void ButtonOnClick();
    void CheckAndSetButtonVisual(bool mayBeAd, bool buttonTypeReset);
    void SetButtonVisual(bool enough, int64_t cost, int level, bool mayBeAd, bool buttonTypeReset);
    /// The ad form shows the ad icon in place of the price; switching to it sends the offer.
    void SwitchButtonType(bool isAd);
    void PlayPushAnim();
};

}  // namespace tt
