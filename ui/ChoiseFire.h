#pragma once
// A scrolling chooser of owned fire types: a strip of icons with a left and a right button.
// Offered to screens that call Initialize; no screen of the game does yet.
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "weapons/FireType.h"

namespace tt {

class ChoiseFire : public Component {
    TT_COMPONENT(ChoiseFire)
public:
    float scrollSpeed = 1.0f;
    /// Position of the chosen entry in haveFireList.
    int choiceFireTypeNumber = 0;
    std::vector<FireType> haveFireList;
    Ref<Button> rightButton;
    Ref<Button> leftButton;
    /// The strip whose children are the icon slots.
    Ref<RectTransform> contentsParent;
    /// The scroll view on this object.
    Ref<ScrollRect> scrollRect;
    float scrollInitPos = 0.0f;
    float scrollEndPos = 0.0f;
    float timeCount = 1.0f;
    float scrollRangeRatio = 1.0f;
    Ref<AudioSource> buttonPushAudio;

    template <class V>
    void Fields(V& v) {
        v("scrollSpeed", scrollSpeed);
        v("choiceFireTypeNumber", choiceFireTypeNumber);
        v("rightButton", rightButton);
        v("leftButton", leftButton);
        v("contentsParent", contentsParent);
    }

    void Update() override;

    FireType choiseFireType() const;
    void Initialize();
    void Setting();
    void ScrollStart();
    void ButtonSetting();

private:
    /// The strip position that centres entry `index` of `k`.
    float PositionOf(int index) const;
    int Owned() const { return static_cast<int>(haveFireList.size()); }
};

}  // namespace tt
