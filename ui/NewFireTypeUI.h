#pragma once
// The presentation at the end of a cycle: a gift box shakes and opens on the cannon of the fire
// type the new cycle unlocks (or on a coin bonus once every type is owned), a banner names it,
// and a pulsing button closes it.
#include <functional>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/tween/Sequence.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "weapons/Cannon.h"
#include "weapons/FireType.h"

namespace tt {

class NewFireTypeUI : public Component {
    TT_COMPONENT(NewFireTypeUI)
public:
    /// Films the showcase cannon, which stands in a space of its own; both live in the main
    /// scene, not in this screen's template.
    Ref<Camera> newFireTypeCamera;
    Ref<Cannon> cannon;
    /// The coin picture of the bonus case.
    Ref<GameObject> coinObj;
    /// The gift box that opens, and its lower and upper halves.
    Ref<RectTransform> presentObj;
    Ref<RectTransform> presentBase;
    Ref<RectTransform> presentCover;
    /// Shows the picture of newFireTypeCamera.
    Ref<RawImage> cannonImage;
    /// The banner that slides in, and its text.
    Ref<RectTransform> obi;
    Ref<Text> obiText;
    /// Bonus base, and bonus per cycle beyond the number of fire types.
    int32_t standardGetCoin = 1000;
    int32_t oneClearGetCoin = 500;
    Ref<Button> toNextButton;
    /// The heading of a new cannon; the bonus case shows its own heading with the coin.
    Ref<GameObject> fireTypeHeading;

    template <class V>
    void Fields(V& v) {
        v("newFireTypeCamera", newFireTypeCamera);
        v("cannon", cannon);
        v("coinObj", coinObj);
        v("presentObj", presentObj);
        v("presentBase", presentBase);
        v("presentCover", presentCover);
        v("cannonImage", cannonImage);
        v("obi", obi);
        v("obiText", obiText);
        v("standardGetCoin", standardGetCoin);
        v("oneClearGetCoin", oneClearGetCoin);
        v("toNextButton", toNextButton);
        v("fireTypeHeading", fireTypeHeading);
    }

    void Awake() override;

    /// Presents `getFireType`, or the coin bonus for NONE_OR_NUM; `end` runs on the to-next
    /// press.
    void Show(FireType getFireType, std::function<void()> end);
    void Hide();

    /// The coin bonus of a cycle end with every type owned.
    int Bonus() const;

private:
    /// Shows the showcase film, or for `type` without one its icon; nothing for the bonus.
    void ShowCannonPicture(std::optional<FireType> type);
    void Present();
    void SetToNextShown(bool shown);

    Sequence sequence_;
    Sequence pulse_;
};

}  // namespace tt
