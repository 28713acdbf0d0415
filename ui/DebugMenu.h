#pragma once
// The developer's menu: the current shell type and, for the two fire types with a choice of
// cameras, the camera type, each with a button to change it.
#include <functional>

#include "platform/core/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace tt {

class DebugMenu : public Component {
    TT_COMPONENT(DebugMenu)
public:
    Ref<Text> bulletTypeText;
    Ref<Button> bulletTypeChangeButton;
    Ref<Text> cameraTypeText;
    Ref<Button> cameraTypeChangeButton;
    /// Set by whoever drives the menu.
    std::function<void()> bulletChangeButtonAction;
    std::function<void()> cameraChangeButtonAction;
    /// No button of the menu invokes it.
    std::function<void()> tutorialSkipButtonAction;

    template <class V>
    void Fields(V& v) {
        v("bulletTypeText", bulletTypeText);
        v("bulletTypeChangeButton", bulletTypeChangeButton);
        v("cameraTypeText", cameraTypeText);
        v("cameraTypeChangeButton", cameraTypeChangeButton);
    }

    void Awake() override;
    void Start() override;

    /// Names the fire type `bulletType`; the camera controls show for rapid and radial fire.
    void SetBulletTypeText(int bulletType);
    void SetCameraType(int typeNumber);

    /// The label of each fire type value; empty for any other.
    static const char* BulletTypeName(int bulletType);
};

}  // namespace tt
