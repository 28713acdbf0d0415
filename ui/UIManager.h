#pragma once
// Routes between the three screen layers: title, HUD and result. Each call leaves exactly one
// layer up. The debug overlays sit above them, hidden unless asked for.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "ui/MainGameUI.h"
#include "ui/ResultUI.h"
#include "ui/TitleUI.h"
#include "weapons/FireType.h"

namespace tt {

class DebugMenu;

class UIManager : public Component {
    TT_COMPONENT(UIManager)
public:
    Ref<TitleUI> titleUI;
    Ref<MainGameUI> maingameUI;
    Ref<ResultUI> resultUI;
    /// The debug information and menu, one object.
    Ref<GameObject> debugTools;

    /// The debug overlays are shown from the start (`--debug-ui`).
    static inline bool showDebugToolsAtStart = false;

    template <class V>
    void Fields(V& v) {
        v("titleUI", titleUI);
        v("maingameUI", maingameUI);
        v("resultUI", resultUI);
        v("debugTools", debugTools);
    }

    void Start() override;
    void OnDestroy() override;

    DebugMenu* debugMenu() const;
    bool debugToolsShown() const;
    void SetDebugToolsShown(bool shown);

    TitleUI* title() const { return titleUI.get(); }
    MainGameUI* main() const { return maingameUI.get(); }
    ResultUI* result() const { return resultUI.get(); }

    void ShowTitle();
    void ShowRatioMainGame(FireType fireType, float clearRatio, bool isAnimePlay, float animDuration,
                           std::function<void()> animEndAction, std::function<void()> clearAction);
    void ShowTargetMainGame(FireType fireType, std::vector<Ref<GameObject>> remainingTargetList, int allTargetNum,
                            bool isAnimePlay);
    void ShowRatioResult(float clearRatio, float remainingRatio, int getCoinInGame, std::function<void()> next,
                         std::function<void(bool)> end);
    void ShowTargetResult(int allTargetNum, int breakTargetNum, int getCoinInGame, std::function<void()> next,
                          std::function<void(bool)> end, bool isBossStage);

private:
    void SetLayerActive(Component* layer, bool active);
    void StoreResultCallbacks(std::function<void()> next, std::function<void(bool)> end);

    int debugToggleListener_ = 0;
};

}  // namespace tt
