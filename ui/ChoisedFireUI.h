#pragma once
// The fire-type selection before a run. The icon row and the ring of cannons come with the 2D
// layer; opening, closing, the choice and the start of the game are here.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "weapons/FireType.h"

namespace tt {

class ChoisedFireUI : public Component {
    TT_COMPONENT(ChoisedFireUI)
public:
    std::vector<FireType> fireTypes;
    std::function<void()> showAction;
    std::function<void()> hideAction;
    std::function<void(FireType)> choicedAction;
    /// The owned types at the last Show.
    std::vector<FireType> haveFireList;

    template <class V>
    void Fields(V& v) {
        v("fireTypes", fireTypes);
    }

    FireType choisedFireType() const;

    void Show(std::function<void(FireType)> newChoicedAction);
    void Hide();
    /// A click on the icon of an owned type.
    void SelectFireType(FireType type);
    /// The start button: the main game begins with the chosen type.
    void OnGameStartButton();
};

}  // namespace tt
