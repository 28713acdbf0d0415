#pragma once
// The fire-type selection before a run: a row of fire-type icons, the ring of cannons with the
// chosen one in front, its name and bonus, new-type badges, a start and a back button.
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/tween/TweenHandle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/ChoisedFireCannons.h"
#include "ui/FireTypeIcon.h"
#include "weapons/FireType.h"

namespace tt {

class ChoisedFireUI : public Component {
    TT_COMPONENT(ChoisedFireUI)
public:
    /// Local y the panel slides in from.
    static constexpr float SLIDE_FROM_Y = 1500.0f;
    static constexpr float SLIDE_SECONDS = 0.5f;

    /// Status bars and unique-status parts; the selection leaves them as laid out.
    Ref<Image> powerBar;
    Ref<Image> speedBar;
    Ref<GameObject> uniquStatusParent;
    Ref<GameObject> rapidfireNameImage;
    Ref<GameObject> shotGunNameImage;
    Ref<GameObject> piereceNameImage;
    Ref<Image> uniquStatusBar;
    Ref<Text> bonusText;
    std::string standardBonus;
    std::string rapidBonus;
    std::string shotgunBonus;
    std::string piereceBonus;
    /// The types of the icon row, in order; icon, name label and badge i belong to entry i.
    std::vector<FireType> fireTypes;
    std::vector<Ref<FireTypeIcon>> buttons;
    std::vector<Ref<Text>> cannonNames;
    /// Not read by the selection.
    Vec3 nowSelectIconOffSet{0.0f};
    /// Parent of the new-type badges.
    Ref<RectTransform> newImageParent;
    /// Its direct children, collected at the first Show.
    std::vector<Ref<RectTransform>> newImageTransList;
    Ref<Button> gameStartButton;
    Ref<Button> backButton;
    /// The panel that slides in.
    Ref<RectTransform> bgImage;
    Ref<ChoisedFireCannons> choisedFireCannons;
    /// The click sound: the source on this object.
    Ref<AudioSource> choisedAudio;
    std::function<void()> showAction;
    std::function<void()> hideAction;
    std::function<void(FireType)> choicedAction;
    /// The owned types at the last Show.
    std::vector<FireType> haveFireList;
    /// The panel's resting local y.
    float defoulstPosY = 0.0f;

    template <class V>
    void Fields(V& v) {
        v("powerBar", powerBar);
        v("speedBar", speedBar);
        v("uniquStatusParent", uniquStatusParent);
        v("rapidfireNameImage", rapidfireNameImage);
        v("shotGunNameImage", shotGunNameImage);
        v("piereceNameImage", piereceNameImage);
        v("uniquStatusBar", uniquStatusBar);
        v("bonusText", bonusText);
        v("standardBonus", standardBonus);
        v("rapidBonus", rapidBonus);
        v("shotgunBonus", shotgunBonus);
        v("piereceBonus", piereceBonus);
        v("fireTypes", fireTypes);
        v("buttons", buttons);
        v("cannonNames", cannonNames);
        v("nowSelectIconOffSet", nowSelectIconOffSet);
        v("newImageParent", newImageParent);
        v("gameStartButton", gameStartButton);
        v("backButton", backButton);
        v("bgImage", bgImage);
        v("choisedFireCannons", choisedFireCannons);
    }

    void Awake() override;
    void Start() override;

    FireType choisedFireType() const;
    /// The icon of the chosen type; null when the row lacks it.
    FireTypeIcon* nowChoisedButton() const;

    void Show(std::function<void(FireType)> newChoicedAction);
    void Hide();
    /// Enables the name label of the chosen type only.
    void SetCannonName();
    void SwitchBonusText();
    /// A click on the icon of an owned type.
    void SelectFireType(FireType type);
    /// The start button: the main game begins with the chosen type.
    void OnGameStartButton();

    /// Whether the panel is sliding in.
    bool sliding() const { return slide_.IsActive(); }

private:
    void Select(size_t index);
    void PlaceBadges();
    bool Owns(FireType type) const;
    size_t RowLength() const;

    TweenHandle slide_;
};

}  // namespace tt
